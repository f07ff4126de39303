/*
 * Loads a picture at once and its "@2x" variant only when a paint on a dense screen first asks for
 * it. The layout follows the ordinary picture alone, so the variant changes the detail, not the
 * size.
 */
#include "ui/qt/picture_box.h"

#include "ui/frame/layout_rules.h"

#include <QPainter>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent) { }

void PictureBox::setSource(const QString &source)
{
    m_source = source;
    m_picture = QPixmap(source);
    // Drops the old source's variant, so the next dense paint looks for the new one.
    m_picture2x = QPixmap();
    m_picture2xTried = false;
    update();
}

void PictureBox::setProportional(bool proportional)
{
    m_proportional = proportional;
    update();
}

QRect PictureBox::pictureRect() const
{
    const QSize own = m_picture.size();
    if (!m_proportional)
        return { QPoint(0, 0), own };
    const frame::Size drawn =
            frame::ProportionalSize({ own.width(), own.height() }, { width(), height() });
    return { 0, 0, drawn.width, drawn.height };
}

QSize PictureBox::sizeHint() const
{
    return m_picture.isNull() ? QWidget::sizeHint() : m_picture.size();
}

const QPixmap &PictureBox::PictureFor(qreal devicePixelRatio)
{
    if (devicePixelRatio < 2)
        return m_picture;
    if (!m_picture2xTried) {
        // Set before loading, so a missing variant is looked for once, not at each paint.
        m_picture2xTried = true;
        const qsizetype dot = m_source.lastIndexOf(u'.');
        const QString source2x = dot > 0
                ? m_source.left(dot) + QStringLiteral("@2x") + m_source.mid(dot)
                : m_source + QStringLiteral("@2x");
        m_picture2x = QPixmap(source2x);
        if (!m_picture2x.isNull())
            m_picture2x.setDevicePixelRatio(2);
    }
    return m_picture2x.isNull() ? m_picture : m_picture2x;
}

void PictureBox::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(pictureRect(), PictureFor(devicePixelRatioF()));
}

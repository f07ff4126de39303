#include "ui/qt/picture_box.h"

#include <QPainter>

QSize PictureDrawSize(QSize picture, QSize control, bool proportional)
{
    if (!proportional || picture.isEmpty()
        || (picture.width() <= control.width() && picture.height() <= control.height()))
        return picture;
    const double a = double(picture.width()) / double(picture.height());
    int width;
    int height;
    if (picture.width() > picture.height()) {
        width = control.width();
        height = int(control.width() / a);
        if (height > control.height()) {
            height = control.height();
            width = int(control.height() * a);
        }
    } else {
        height = control.height();
        width = int(control.height() * a);
        if (width > control.width()) {
            width = control.width();
            height = int(control.width() / a);
        }
    }
    return { width, height };
}

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{
}

void PictureBox::setSource(const QString& source)
{
    m_source = source;
    m_picture = QPixmap(source);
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
    return { QPoint(0, 0), PictureDrawSize(m_picture.size(), size(), m_proportional) };
}

QSize PictureBox::sizeHint() const
{
    return m_picture.isNull() ? QWidget::sizeHint() : m_picture.size();
}

const QPixmap& PictureBox::PictureFor(qreal devicePixelRatio)
{
    if (devicePixelRatio < 2)
        return m_picture;
    if (!m_picture2xTried) {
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

void PictureBox::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(pictureRect(), PictureFor(devicePixelRatioF()));
}

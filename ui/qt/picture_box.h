#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

// A picture control: draws its picture opaque at the top-left corner and paints nothing else, so
// the parent's background shows around it. The picture is loaded from `source`, or from its
// "@2x" variant on a screen of device pixel ratio 2 or more.
class PictureBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource)
    Q_PROPERTY(bool proportional READ proportional WRITE setProportional)

public:
    explicit PictureBox(QWidget *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &source);
    bool proportional() const { return m_proportional; }
    void setProportional(bool proportional);

    // The picture's own size in device-independent pixels; empty when it could not be loaded.
    QSize pictureSize() const { return m_picture.size(); }
    // The rectangle the picture covers in the control.
    QRect pictureRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QPixmap &PictureFor(qreal devicePixelRatio);

    QString m_source;
    bool m_proportional = false;
    QPixmap m_picture;
    QPixmap m_picture2x;
    bool m_picture2xTried = false;
};

/*
 * Checks the form's layout when text is larger than at 96 dots per inch. The density is set before
 * the application object exists, then each test row gets a freshly built and shown form, which is
 * destroyed afterwards. Expected rectangles are computed from the design rows and the text height
 * measured on the live form, so the geometry checks follow the font actually in use.
 */
#include "design_layout.h"

#include "ui/qt/Unit1.h"
#include "ui/qt/application.h"
#include "ui/qt/picture_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// v * t / 13 rounded half up, in whole numbers.
int Scaled(int v, int t)
{
    // Doubling both parts keeps the added half whole: v = 8, t = 16 gives (256 + 13) / 26 = 10,
    // for 9.85. Division truncates towards zero, so the rounding holds for products that are not
    // negative.
    return (2 * v * t + 13) / 26;
}

QRect Scaled(const QRect& r, int t)
{
    // The edges are scaled and the size is their difference. With t = 16, x = 2 and width 2 give
    // edges 2 and 5, so the width is 3, where scaling the width alone would give 2.
    const int left = Scaled(r.x(), t);
    const int top = Scaled(r.y(), t);
    return { left, top, Scaled(r.x() + r.width(), t) - left, Scaled(r.y() + r.height(), t) - top };
}

} // namespace

// The window on a screen of 120 dots per inch (QT_FONT_DPI=120): the font grows to 14 pixels,
// every control by T / 13, the pictures keep their own size, the window its size.
class TstScaling : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void screenDensity();
    void controls_data();
    void controls();
    void picturesKeepTheirSize();
    void windowAndScrollReach();

private:
    int TextHeight() const { return QFontMetrics(m_form->font()).height(); }
    std::unique_ptr<TForm1> m_form;
};

void TstScaling::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TstScaling::cleanup()
{
    m_form.reset();
}

void TstScaling::screenDensity()
{
    QCOMPARE(m_form->screen()->logicalDotsPerInchY(), 120.0);
    QCOMPARE(m_form->screen()->devicePixelRatio(), 1.0);
    // -11 * 120 / 96 = -13.75, rounded to -14.
    QCOMPARE(m_form->font().pixelSize(), 14);
    // With a height of 13, Scaled would return its input unchanged.
    QVERIFY2(TextHeight() > 13, "the text must be higher than at 96 dpi");
}

void TstScaling::controls_data()
{
    AddDesignLayoutRows();
}

void TstScaling::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, design);
    const int t = TextHeight();
    auto* control = m_form->findChild<QWidget*>(name);
    QVERIFY(control);
    const QRect expected = Scaled(design, t);
    if (qobject_cast<QLabel*>(control)) {
        // Labels keep their scaled corner and fit their text again.
        QCOMPARE(control->pos(), expected.topLeft());
        QCOMPARE(control->size(), control->sizeHint());
    } else if (qobject_cast<QLineEdit*>(control)) {
        // Input boxes take the height of their font's cell and borders.
        QCOMPARE(control->geometry(), QRect(expected.topLeft(), QSize(expected.width(), t + 8)));
    } else {
        QCOMPARE(control->geometry(), expected);
    }
    // A row must not pass merely because nothing was scaled.
    QVERIFY(control->geometry() != design);
}

void TstScaling::picturesKeepTheirSize()
{
    const QImage client = m_form->findChild<QWidget*>("ClientArea")->grab().toImage();
    for (const DesignPicture& picture : kDesignPictures) {
        auto* box = m_form->findChild<PictureBox*>(picture.name);
        QVERIFY(box);
        QVERIFY(box->width() > picture.size.width() + 4);
        QCOMPARE(box->pictureRect(), QRect(QPoint(0, 0), picture.size));
        // A picture w pixels wide ends at offset w - 1. The box positions serve as coordinates in
        // the grabbed image, which needs the boxes to be direct children of ClientArea.
        const QPoint last
            = box->pos() + QPoint(picture.size.width() - 1, picture.size.height() - 1);
        QCOMPARE(client.pixelColor(box->pos()), QColor(Qt::white));
        QCOMPARE(client.pixelColor(last), QColor(Qt::white));
        // One pixel further along the diagonal the picture must have ended, which shows that it
        // was not stretched to the box.
        QCOMPARE(client.pixelColor(last + QPoint(1, 1)), QColor(0, 255, 255));
    }
}

void TstScaling::windowAndScrollReach()
{
    const int t = TextHeight();
    QCOMPARE(m_form->size(), QSize(348, 300));
    QCOMPARE(m_form->findChild<QWidget*>("ClientArea")->minimumSize(),
             QSize(Scaled(265, t), Scaled(225, t)));
}

int main(int argc, char* argv[])
{
    // Qt reads this variable while the application object is constructed, so it has to be set
    // first.
    qputenv("QT_FONT_DPI", "120");
    TApplication application(argc, argv);
    TstScaling test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaling.moc"

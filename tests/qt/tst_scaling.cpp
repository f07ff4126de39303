#include "ui/frame/form_design.h"
#include "ui/qt/Unit1.h"
#include "ui/qt/application.h"
#include "ui/qt/picture_box.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// The window font, "MS Sans Serif", resolves to DejaVu Sans (fonts-dejavu-core), whose ascender
// and descender are 1901 and 483 units of its 2048 per em. At 14 pixels that is 12.99 and 3.30
// pixels, each rounded to a whole pixel: a text height T of 13 + 3 = 16.
constexpr int kTextHeightAt120 = 16;

} // namespace

// The window on a screen of 120 dots per inch (QT_FONT_DPI=120): the font grows to 14 pixels,
// every control by T / 13, the pictures keep their own size, the window its size.
class TstScaling : public QObject
{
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
    QCOMPARE(QFontInfo(m_form->font()).family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(QFontMetrics(m_form->font()).height(), kTextHeightAt120);
}

void TstScaling::controls_data()
{
    // The design table's edges times T / 13 = 16 / 13, each rounded to the nearest pixel: Label1's
    // corners (48, 104) and (64, 117) become (59, 128) and (79, 144).
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("Label1") << "Label1" << QRect(59, 128, 20, 16);
    QTest::newRow("Label2") << "Label2" << QRect(187, 128, 20, 16);
    QTest::newRow("Image1") << "Image1" << QRect(128, 30, 100, 60);
    QTest::newRow("Image2") << "Image2" << QRect(246, 49, 80, 31);
    // The input boxes then take their font's cell height and borders, 16 + 8.
    QTest::newRow("Edit1") << "Edit1" << QRect(89, 118, 89, 24);
    QTest::newRow("Edit2") << "Edit2" << QRect(217, 118, 89, 24);
    QTest::newRow("Button1") << "Button1" << QRect(108, 187, 179, 31);
    QTest::newRow("Memo1") << "Memo1" << QRect(98, 246, 199, 31);
}

void TstScaling::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, expected);
    auto *control = m_form->findChild<QWidget *>(name);
    QVERIFY(control);
    if (qobject_cast<QLabel *>(control)) {
        // Labels keep their scaled corner and fit their text again.
        QCOMPARE(control->pos(), expected.topLeft());
        QCOMPARE(control->size(), control->sizeHint());
    } else {
        QCOMPARE(control->geometry(), expected);
    }
}

void TstScaling::picturesKeepTheirSize()
{
    const QImage client = m_form->findChild<QWidget *>("ClientArea")->grab().toImage();
    for (const frame::ControlDesign &design : frame::kFormDesign.controls) {
        if (design.kind != frame::ControlKind::Picture)
            continue;
        const QSize size(design.picture.size.width, design.picture.size.height);
        auto *box = m_form->findChild<PictureBox *>(std::string(design.name).c_str());
        QVERIFY(box);
        QVERIFY(box->width() > size.width() + 4);
        QCOMPARE(box->pictureRect(), QRect(QPoint(0, 0), size));
        const QPoint last = box->pos() + QPoint(size.width() - 1, size.height() - 1);
        QCOMPARE(client.pixelColor(box->pos()), QColor(Qt::white));
        QCOMPARE(client.pixelColor(last), QColor(Qt::white));
        QCOMPARE(client.pixelColor(last + QPoint(1, 1)), QColor(0, 255, 255));
    }
}

void TstScaling::windowAndScrollReach()
{
    QCOMPARE(m_form->size(), QSize(348, 300));
    // Image2's right edge 265 and Memo1's bottom edge 225, times 16 / 13.
    QCOMPARE(m_form->findChild<QWidget *>("ClientArea")->minimumSize(), QSize(326, 277));
}

int main(int argc, char *argv[])
{
    qputenv("QT_FONT_DPI", "120");
    TApplication application(argc, argv);
    TstScaling test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaling.moc"

// Runs the typesetting tool into a temporary directory and checks what it draws, and what is
// committed under resources/, against the layout of the two formula pictures and the icons.

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// A pixel counts as ink when it is darker than this; anti-aliased fringes lighter than this
// are left out of the ink extent.
constexpr int kInkBelow = 224;

// The darkest pixel inside a glyph's box must be at least this dark: the glyph is drawn in
// black, not only as grey fringe.
constexpr int kBlackBelow = 48;

const QString kCommitted = QStringLiteral(COMMITTED_RESOURCES);

// The pixels of r, given at 1x, in a picture drawn at `scale`.
QRect Scaled(const QRect &r, int scale)
{
    return QRect(r.topLeft() * scale, r.size() * scale);
}

// The bounding rectangle of the ink in a grey picture.
QRect InkExtent(const QImage &grey)
{
    QRect extent;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (line[x] < kInkBelow)
                extent |= QRect(x, y, 1, 1);
        }
    }
    return extent;
}

int Darkest(const QImage &grey, const QRect &area)
{
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            darkest = std::min<int>(darkest, grey.constScanLine(y)[x]);
    return darkest;
}

} // namespace

class TstTypeset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formulaPictures_data();
    void formulaPictures();
    void doubleSizeMatchesSingle_data();
    void doubleSizeMatchesSingle();
    void icons_data();
    void icons();
    void smallIconsAreSharp_data();
    void smallIconsAreSharp();
    void committedIsToolOutput_data();
    void committedIsToolOutput();
    void scalableIconIsTheSamePicture();
    void committedScalableIconIsToolOutput();

private:
    QTemporaryDir m_out;
};

void TstTypeset::initTestCase()
{
    QVERIFY(m_out.isValid());
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(TYPESET_TOOL), { m_out.path() });
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);
}

void TstTypeset::formulaPictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("ink"); // at 1x, edges included
    QTest::addColumn<QList<QRect>>("glyphs"); // at 1x, each must hold black ink

    // The square root of F² + F: ink from the radical's tick at column 9 (or 8 for its
    // serif) and the bar at row 15 to the end of the bar at column 69 and the radical's
    // lowest point at row 35.
    const QList<QRect> resultGlyphs = {
        QRect(QPoint(17, 15), QPoint(69, 16)), // the bar
        QRect(QPoint(19, 24), QPoint(31, 34)), // F
        QRect(QPoint(31, 20), QPoint(37, 27)), // 2
        QRect(QPoint(44, 27), QPoint(53, 34)), // +
        QRect(QPoint(58, 24), QPoint(69, 34)), // F
        QRect(QPoint(12, 32), QPoint(15, 35)), // the radical's lowest point
    };
    // F = x * y: the line fills the width, the y's arm touching the right edge.
    const QList<QRect> productGlyphs = {
        QRect(QPoint(0, 4), QPoint(10, 13)), // F
        QRect(QPoint(15, 7), QPoint(24, 10)), // =
        QRect(QPoint(27, 7), QPoint(35, 13)), // x
        QRect(QPoint(41, 4), QPoint(47, 8)), // *
        QRect(QPoint(50, 7), QPoint(60, 16)), // y
    };
    const struct
    {
        const char *name;
        QSize size;
        QRect ink;
        QList<QRect> glyphs;
    } pictures[] = {
        { "image1", QSize(77, 46), QRect(QPoint(9, 15), QPoint(69, 35)), resultGlyphs },
        { "image2", QSize(61, 20), QRect(QPoint(0, 4), QPoint(60, 16)), productGlyphs },
    };
    for (const auto &p : pictures) {
        for (int scale : { 1, 2 }) {
            const QString file = QStringLiteral("images/%1%2.png")
                                         .arg(QLatin1String(p.name),
                                              scale == 2 ? QStringLiteral("@2x") : QString());
            for (const auto &[origin, dir] :
                 { std::pair{ "drawn", m_out.path() }, std::pair{ "committed", kCommitted } }) {
                QTest::addRow("%s %s", origin, qPrintable(file))
                        << dir + QLatin1Char('/') + file << scale << p.size * scale << p.ink
                        << p.glyphs;
            }
        }
    }
}

void TstTypeset::formulaPictures()
{
    QFETCH(QString, path);
    QFETCH(int, scale);
    QFETCH(QSize, size);
    QFETCH(QRect, ink);
    QFETCH(QList<QRect>, glyphs);

    const QImage picture(path);
    QVERIFY2(!picture.isNull(), qPrintable(path));
    QCOMPARE(picture.size(), size);
    QVERIFY(!picture.hasAlphaChannel());
    QVERIFY2(picture.allGray(), "black on white with grey edges only");

    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    for (QPoint corner : { QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                           QPoint(size.width() - 1, size.height() - 1) })
        QCOMPARE(grey.pixelColor(corner), QColor(Qt::white));

    // The ink reaches to within one pixel (at 1x) of the layout's margins on every side.
    const QRect extent = InkExtent(grey);
    const QRect outer = Scaled(ink.adjusted(-1, -1, 1, 1), scale) & QRect(QPoint(0, 0), size);
    const QRect inner = Scaled(ink.adjusted(1, 1, -1, -1), scale);
    QVERIFY2(outer.contains(extent) && extent.contains(inner),
             qPrintable(QStringLiteral("ink %1,%2 to %3,%4")
                                .arg(extent.left())
                                .arg(extent.top())
                                .arg(extent.right())
                                .arg(extent.bottom())));

    for (const QRect &g : glyphs) {
        QVERIFY2(Darkest(grey, Scaled(g, scale)) < kBlackBelow,
                 qPrintable(QStringLiteral("no black in %1,%2 to %3,%4")
                                    .arg(g.left())
                                    .arg(g.top())
                                    .arg(g.right())
                                    .arg(g.bottom())));
    }
}

void TstTypeset::doubleSizeMatchesSingle_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    for (const char *name : { "image1", "image2" }) {
        QTest::addRow("drawn %s", name) << m_out.path() << QString::fromLatin1(name);
        QTest::addRow("committed %s", name) << kCommitted << QString::fromLatin1(name);
    }
}

// The 2x picture is the same drawing: halved, it differs from the 1x picture only by the
// sampling, never by a shifted or missing glyph.
void TstTypeset::doubleSizeMatchesSingle()
{
    QFETCH(QString, dir);
    QFETCH(QString, name);
    const QImage single = QImage(dir + QStringLiteral("/images/") + name + QStringLiteral(".png"))
                                  .convertToFormat(QImage::Format_Grayscale8);
    const QImage doubled =
            QImage(dir + QStringLiteral("/images/") + name + QStringLiteral("@2x.png"))
                    .convertToFormat(QImage::Format_Grayscale8);
    QCOMPARE(doubled.size(), single.size() * 2);

    int largest = 0;
    qint64 total = 0;
    for (int y = 0; y < single.height(); ++y) {
        for (int x = 0; x < single.width(); ++x) {
            const int mean =
                    (doubled.constScanLine(2 * y)[2 * x] + doubled.constScanLine(2 * y)[2 * x + 1]
                     + doubled.constScanLine(2 * y + 1)[2 * x]
                     + doubled.constScanLine(2 * y + 1)[2 * x + 1] + 2)
                    / 4;
            const int difference = std::abs(mean - single.constScanLine(y)[x]);
            largest = std::max(largest, difference);
            total += difference;
        }
    }
    const double meanDifference = double(total) / (single.width() * single.height());
    QVERIFY2(meanDifference < 5 && largest < 128,
             qPrintable(QStringLiteral("mean difference %1, largest %2")
                                .arg(meanDifference)
                                .arg(largest)));
}

void TstTypeset::icons_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    for (const auto &[origin, dir] :
         { std::pair{ "drawn", m_out.path() }, std::pair{ "committed", kCommitted } }) {
        QTest::addRow("%s formula.png", origin) << dir + QStringLiteral("/icons/formula.png") << 32;
        for (int size : { 16, 24, 48, 64, 128, 256 })
            QTest::addRow("%s formula-%d.png", origin, size)
                    << dir + QStringLiteral("/icons/formula-%1.png").arg(size) << size;
    }
}

// Each icon has its nominal size, a transparent surround (the tile's rounded corners) and an
// opaque tile.
void TstTypeset::icons()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    const QImage icon(path);
    QVERIFY2(!icon.isNull(), qPrintable(path));
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
    QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(icon.pixelColor(size - 1, size - 1).alpha(), 0);
    QCOMPARE(icon.pixelColor(size / 2, size / 2).alpha(), 255);
    QCOMPARE(icon.pixelColor(size / 2, size - 1 - size / 16).alpha(), 255);
}

void TstTypeset::smallIconsAreSharp_data()
{
    QTest::addColumn<QString>("path");
    for (const auto &[origin, dir] :
         { std::pair{ "drawn", m_out.path() }, std::pair{ "committed", kCommitted } }) {
        for (int size : { 16, 24 })
            QTest::addRow("%s formula-%d.png", origin, size)
                    << dir + QStringLiteral("/icons/formula-%1.png").arg(size);
    }
}

// The small icons are drawn for their pixel grid: each pixel is wholly transparent or wholly
// one of the drawing's colours (no soft, half-transparent border, no blended edge), and the
// radical is one unbroken stroke, its black pixels each touching another, side or corner.
void TstTypeset::smallIconsAreSharp()
{
    QFETCH(QString, path);
    const QImage icon = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!icon.isNull(), qPrintable(path));
    const QList<QRgb> colours{ qRgb(0x2f, 0x3e, 0x4c), qRgb(0x00, 0xff, 0xff), qRgb(0, 0, 0),
                               qRgb(0xe6, 0xe9, 0xec), qRgb(0xff, 0x98, 0x00) };
    QList<QPoint> black;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb pixel = icon.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            QVERIFY2(qAlpha(pixel) == 255,
                     qPrintable(QStringLiteral("pixel %1, %2 is half transparent").arg(x).arg(y)));
            QVERIFY2(colours.contains(pixel | 0xff000000u),
                     qPrintable(QStringLiteral("pixel %1, %2 is #%3, a blend")
                                        .arg(x)
                                        .arg(y)
                                        .arg(pixel & 0xffffffu, 6, 16, QLatin1Char('0'))));
            if ((pixel & 0xffffffu) == 0)
                black.append(QPoint(x, y));
        }
    }
    QVERIFY(black.size() > icon.width() / 2);
    // One 8-connected piece: everything reached from the first black pixel.
    QList<QPoint> reached{ black.first() };
    QList<QPoint> rest = black.mid(1);
    for (qsizetype k = 0; k < reached.size(); ++k) {
        const QPoint from = reached[k];
        for (qsizetype j = rest.size() - 1; j >= 0; --j) {
            if (std::abs(rest[j].x() - from.x()) <= 1 && std::abs(rest[j].y() - from.y()) <= 1)
                reached.append(rest.takeAt(j));
        }
    }
    QVERIFY2(rest.isEmpty(),
             qPrintable(QStringLiteral("%1 of the radical's %2 pixels apart from it")
                                .arg(rest.size())
                                .arg(black.size())));
}

void TstTypeset::committedIsToolOutput_data()
{
    QTest::addColumn<QString>("file");
    for (const char *file :
         { "images/image1.png", "images/image1@2x.png", "images/image2.png", "images/image2@2x.png",
           "icons/formula.png", "icons/formula-16.png", "icons/formula-24.png",
           "icons/formula-48.png", "icons/formula-64.png", "icons/formula-128.png",
           "icons/formula-256.png" })
        QTest::newRow(file) << QString::fromLatin1(file);
}

// The tool draws outlines from the font files, so its output depends only on those files and
// on Qt's rasteriser, which each picture names. Where they are the ones the committed files
// were drawn with, the committed files must be exactly what the tool draws now.
void TstTypeset::committedIsToolOutput()
{
    QFETCH(QString, file);
    const QImage drawn(m_out.filePath(file));
    const QImage committed(kCommitted + QLatin1Char('/') + file);
    QVERIFY(!drawn.isNull());
    QVERIFY(!committed.isNull());
    const QString source = drawn.text(QStringLiteral("Source"));
    QVERIFY(!source.isEmpty());
    if (committed.text(QStringLiteral("Source")) != source)
        QSKIP(qPrintable(QStringLiteral("committed with %1, drawn here with %2")
                                 .arg(committed.text(QStringLiteral("Source")), source)));
    QVERIFY2(committed == drawn, "the committed file is stale: run the typeset_resources target");
}

namespace {

// The shapes of an SVG file as the tool writes them: each <path> with its fill colour, fill
// rule and path data of absolute M, L and C commands. Returns nothing for anything else.
std::vector<std::pair<QPainterPath, QColor>> SvgShapes(const QByteArray &svg)
{
    std::vector<std::pair<QPainterPath, QColor>> shapes;
    static const QRegularExpression element(QStringLiteral(
            "<path fill=\"(#[0-9a-f]{6})\" fill-rule=\"(evenodd|nonzero)\" d=\"([^\"]*)\"/>"));
    for (const QRegularExpressionMatch &match : element.globalMatch(QString::fromUtf8(svg))) {
        QPainterPath path;
        path.setFillRule(match.captured(2) == QLatin1String("evenodd") ? Qt::OddEvenFill
                                                                       : Qt::WindingFill);
        const QStringList words = match.captured(3).split(QLatin1Char(' '));
        std::vector<qreal> numbers;
        QChar command;
        const auto flush = [&] {
            if (command == u'M' && numbers.size() == 2)
                path.moveTo(numbers[0], numbers[1]);
            else if (command == u'L' && numbers.size() == 2)
                path.lineTo(numbers[0], numbers[1]);
            else if (command == u'C' && numbers.size() == 6)
                path.cubicTo(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4],
                             numbers[5]);
            else if (!command.isNull())
                return false;
            numbers.clear();
            return true;
        };
        for (QString word : words) {
            if (!word.isEmpty() && word.front().isLetter()) {
                if (!flush())
                    return {};
                command = word.front();
                word.remove(0, 1);
            }
            bool ok = false;
            numbers.push_back(word.toDouble(&ok));
            if (!ok)
                return {};
        }
        if (!flush())
            return {};
        shapes.emplace_back(path, QColor(match.captured(1)));
    }
    return shapes;
}

} // namespace

// The scalable icon, drawn at 256 pixels the way the tool draws the pictures, is the 256-pixel
// picture: the same shapes in the same colours, to within the rounding of its coordinates.
void TstTypeset::scalableIconIsTheSamePicture()
{
    QFile file(kCommitted + QStringLiteral("/icons/formula.svg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    QVERIFY(svg.contains("viewBox=\"0 0 32 32\""));
    const auto shapes = SvgShapes(svg);
    QCOMPARE(int(shapes.size()), int(svg.count("<path ")));
    QVERIFY(!shapes.empty());

    const QImage picture(kCommitted + QStringLiteral("/icons/formula-256.png"));
    QVERIFY(!picture.isNull());
    QImage drawn(256, 256, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(256 / 32.0, 256 / 32.0);
        for (const auto &[path, colour] : shapes)
            painter.fillPath(path, colour);
    }
    drawn = drawn.convertToFormat(QImage::Format_ARGB32);
    const QImage expected = picture.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            worst = std::max({ worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                               std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b)) });
        }
    }
    QVERIFY2(worst <= 8, qPrintable(QStringLiteral("largest difference %1 of 255").arg(worst)));
}

// The scalable icon holds the shapes as the tool computes them with this Qt; with another, the
// strokes' outlines may come out a little different.
void TstTypeset::committedScalableIconIsToolOutput()
{
    const QImage drawnPng(m_out.filePath(QStringLiteral("icons/formula.png")));
    const QImage committedPng(kCommitted + QStringLiteral("/icons/formula.png"));
    const QString source = drawnPng.text(QStringLiteral("Source"));
    if (committedPng.text(QStringLiteral("Source")) != source)
        QSKIP(qPrintable(QStringLiteral("committed with %1, drawn here with %2")
                                 .arg(committedPng.text(QStringLiteral("Source")), source)));
    QFile drawn(m_out.filePath(QStringLiteral("icons/formula.svg")));
    QFile committed(kCommitted + QStringLiteral("/icons/formula.svg"));
    QVERIFY(drawn.open(QIODevice::ReadOnly));
    QVERIFY(committed.open(QIODevice::ReadOnly));
    QVERIFY2(committed.readAll() == drawn.readAll(),
             "the committed file is stale: run the typeset_resources target");
}

QTEST_GUILESS_MAIN(TstTypeset)
#include "tst_typeset.moc"

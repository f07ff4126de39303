// Typesets the two formula pictures and draws the application icon.
//
//   formula_typeset [--regular FILE] [--italic FILE] <resources dir>
//
// writes images/image1.png, images/image1@2x.png, images/image2.png, images/image2@2x.png,
// icons/formula.png (32 x 32), icons/formula-<n>.png for the other icon sizes and the same icon
// as a scalable picture, icons/formula.svg.
//
// Each glyph is taken as an unhinted outline from the font file and fitted into the pixel box
// the layout gives it, so the pictures come out the same for the same font files whatever the
// font configuration of the machine. The 2x variants draw the same outlines at twice the scale.

#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdio>
#include <cstdlib>

namespace {

// Outlines are taken at this pixel size and scaled down: large enough that rounding inside the
// font engine does not show at the sizes drawn.
constexpr qreal kOutlinePixelSize = 1000;

// A glyph may be widened by at most this factor relative to its vertical scale (or narrowed by
// its inverse) to fill its box; beyond that it keeps its shape and is aligned in the box.
constexpr qreal kMaxStretch = 1.1;

// Every outline is thickened by this many device pixels in all (an outline stroke of this
// width, half of it outside) so that the hairlines of the type stay visible at these small
// sizes, as hinted screen type shows them. The box is inset by half of it so that the ink still
// meets the box edges.
constexpr qreal kEmbolden = 0.3;

// 96 dots per inch in dots per metre (96 / 0.0254), as stored in the PNG pHYs chunk.
constexpr int kDotsPerMeter96 = 3780;

enum class Face { Upright, Italic };

// One character and the pixel box its ink covers, edges included (columns left..right,
// rows top..bottom). A centred glyph may be nudged by up to half a pixel so that its centre
// falls on a pixel centre: the single strokes of + then cover whole pixels.
struct Glyph
{
    QChar character;
    Face face;
    int left, top, right, bottom;
    Qt::Alignment alignment = Qt::AlignHCenter;
    bool onPixelCentre = false;
};

struct Fonts
{
    QRawFont upright;
    QRawFont italic;
    QString source; // font files and renderer, stored in every picture
};

// Returns the outline of c in font, at kOutlinePixelSize, with the baseline at y = 0.
QPainterPath GlyphOutline(const QRawFont &font, QChar c)
{
    const QList<quint32> indexes = font.glyphIndexesForString(QString(c));
    if (indexes.size() != 1 || indexes.front() == 0) {
        std::fprintf(stderr, "formula_typeset: the font has no glyph for U+%04X\n", c.unicode());
        std::exit(1);
    }
    return font.pathForGlyph(indexes.front());
}

// Maps the outline's ink onto the glyph's pixel box: the ink's top and bottom edges onto the
// box's, its width onto the box's as far as kMaxStretch allows, the rest by the alignment.
// The result is in picture pixels, emboldened for drawing at `scale` device pixels each.
QPainterPath FitGlyph(const Fonts &fonts, int scale, const Glyph &g)
{
    const QPainterPath outline =
            GlyphOutline(g.face == Face::Italic ? fonts.italic : fonts.upright, g.character);
    const QRectF ink = outline.boundingRect();
    const qreal embolden = kEmbolden / scale;
    const qreal inset = embolden / 2;
    const QRectF box = QRectF(g.left, g.top, g.right - g.left + 1, g.bottom - g.top + 1)
                               .adjusted(inset, inset, -inset, -inset);

    const qreal sy = box.height() / ink.height();
    const qreal sx = std::clamp(box.width() / ink.width(), sy / kMaxStretch, sy * kMaxStretch);
    qreal dx = 0;
    qreal dy = box.top() - ink.top() * sy;
    if (g.alignment & Qt::AlignLeft) {
        dx = box.left() - ink.left() * sx;
    } else if (g.alignment & Qt::AlignRight) {
        dx = box.right() - ink.right() * sx;
    } else {
        dx = box.center().x() - ink.center().x() * sx;
    }
    if (g.onPixelCentre) {
        // Nearest pixel centre below and to the left on a tie: floor(c) + 0.5.
        const QPointF centre(ink.center().x() * sx + dx, ink.center().y() * sy + dy);
        dx += std::floor(centre.x() - 1e-9) + 0.5 - centre.x();
        dy += std::floor(centre.y() - 1e-9) + 0.5 - centre.y();
    }
    const QPainterPath fitted = QTransform(sx, 0, 0, sy, dx, dy).map(outline);
    QPainterPathStroker stroker;
    stroker.setWidth(embolden);
    stroker.setJoinStyle(Qt::RoundJoin);
    return fitted.united(stroker.createStroke(fitted));
}

// Returns a straight stroke of the given width from a to b with flat ends.
QPainterPath Stroke(QPointF a, QPointF b, qreal width)
{
    QPainterPath line(a);
    line.lineTo(b);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::FlatCap);
    return stroker.createStroke(line);
}

// The square root of F² + F, in 77 x 46 pixel units.
QPainterPath ResultFormula(const Fonts &fonts, int scale)
{
    // The radical: a short heavy stroke from column 9, row 28 down to the lowest point at
    // column 14, row 35, the long hairline up to column 17, row 15, and a bar of two rows
    // (15 and 16) from column 17 to column 69 over the whole radicand.
    QPainterPath radical = Stroke({ 9.9, 28.5 }, { 14.2, 35.2 }, 1.7);
    radical = radical.united(Stroke({ 14.0, 35.6 }, { 17.6, 15.4 }, 1.0));
    radical = radical.united(Stroke({ 8.9, 29.3 }, { 10.3, 28.2 }, 0.8)); // the entry tick
    QPainterPath bar;
    bar.addRect(QRectF(17.0, 15.0, 53.0, 2.0));
    radical = radical.united(bar);

    QPainterPath formula = radical;
    formula.addPath(FitGlyph(fonts, scale, { u'F', Face::Italic, 19, 24, 31, 34 }));
    formula.addPath(FitGlyph(fonts, scale, { u'2', Face::Upright, 31, 20, 37, 27 }));
    formula.addPath(FitGlyph(fonts, scale,
                             { u'+', Face::Upright, 44, 27, 53, 34, Qt::AlignHCenter, true }));
    formula.addPath(FitGlyph(fonts, scale, { u'F', Face::Italic, 58, 24, 69, 34 }));
    return formula;
}

// F = x * y, in 61 x 20 pixel units; the line fills the width, the arm of the y touching the
// right edge.
QPainterPath ProductFormula(const Fonts &fonts, int scale)
{
    QPainterPath formula;
    formula.addPath(FitGlyph(fonts, scale, { u'F', Face::Italic, 0, 4, 10, 13, Qt::AlignLeft }));
    formula.addPath(FitGlyph(fonts, scale, { u'=', Face::Upright, 15, 7, 24, 10 }));
    formula.addPath(FitGlyph(fonts, scale, { u'x', Face::Italic, 27, 7, 35, 13 }));
    formula.addPath(FitGlyph(fonts, scale, { u'*', Face::Upright, 41, 4, 47, 8 }));
    formula.addPath(FitGlyph(fonts, scale, { u'y', Face::Italic, 50, 7, 60, 16, Qt::AlignRight }));
    return formula;
}

// Draws the formula black on white with anti-aliased edges, `scale` pixels per unit, as an
// 8-bit grey picture.
QImage RenderFormula(const QPainterPath &formula, QSize size, int scale, const QString &source)
{
    QImage image(size * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        painter.fillPath(formula, Qt::black);
    }
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    grey.setDotsPerMeterX(kDotsPerMeter96 * scale);
    grey.setDotsPerMeterY(kDotsPerMeter96 * scale);
    grey.setText(QStringLiteral("Source"), source);
    return grey;
}

// One filled shape of the icon.
struct IconShape
{
    QPainterPath path;
    QColor colour;
};

QPainterPath RoundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The application icon: a calculator-like tile with an aqua display that shows a radical
// sign, over two rows of keys, as shapes painted in order on a 32 x 32 grid. The tile, the
// display and the keys have their edges on whole units, so that the 32-pixel icon is crisp;
// the other sizes and the scalable icon scale the same drawing.
std::vector<IconShape> IconShapes()
{
    std::vector<IconShape> shapes;
    shapes.push_back({ RoundedRect(QRectF(1, 1, 30, 30), 4), QColor(0x2f, 0x3e, 0x4c) });
    shapes.push_back({ RoundedRect(QRectF(4, 4, 24, 11), 1.5), QColor(0x00, 0xff, 0xff) });

    QPainterPath radical = Stroke({ 6.6, 11.4 }, { 8.6, 10.2 }, 1.2);
    radical = radical.united(Stroke({ 8.4, 10.0 }, { 11.4, 14.0 }, 2.2));
    radical = radical.united(Stroke({ 10.9, 14.2 }, { 14.8, 6.0 }, 1.3));
    QPainterPath bar;
    bar.addRect(QRectF(14.2, 6, 11.8, 2));
    shapes.push_back({ radical.united(bar), Qt::black });

    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const bool equals = row == 1 && column == 2;
            shapes.push_back({ RoundedRect(QRectF(4 + 9 * column, 18 + 6 * row, 6, 4), 1),
                               equals ? QColor(0xff, 0x98, 0x00) : QColor(0xe6, 0xe9, 0xec) });
        }
    }
    return shapes;
}

// The icon drawn for the pixel grid of a small size, where the 32-unit drawing scaled down
// would put edges between pixels (a soft, half-transparent border) and break the radical into
// blobs: every shape is whole pixels of the drawing's colours, the tile's corners are cut in
// steps, and the radical is one line of pixels, each touching the next, from the short upstroke
// over the vee to the end of its bar.
struct PixelIcon
{
    int size;
    std::vector<int> cornerCuts; // transparent pixels at each end of the first rows
    QRect display;
    std::vector<QRect> keys; // left to right, top row first; the last is the equals key
    std::vector<QPoint> radical; // in order along the stroke
    QRect bar;
};

const PixelIcon *PixelIconFor(int size)
{
    static const PixelIcon icons[] = {
        { 16,
          { 2, 1 },
          QRect(1, 2, 14, 6),
          { QRect(1, 9, 4, 2), QRect(6, 9, 4, 2), QRect(11, 9, 4, 2), QRect(1, 12, 4, 2),
            QRect(6, 12, 4, 2), QRect(11, 12, 4, 2) },
          { { 2, 5 }, { 3, 4 }, { 4, 5 }, { 5, 6 }, { 6, 5 }, { 6, 4 }, { 7, 3 } },
          QRect(8, 3, 6, 1) },
        { 24,
          { 3, 1, 1 },
          QRect(3, 3, 18, 8),
          { QRect(3, 13, 4, 3), QRect(10, 13, 4, 3), QRect(17, 13, 4, 3), QRect(3, 18, 4, 3),
            QRect(10, 18, 4, 3), QRect(17, 18, 4, 3) },
          { { 4, 8 },
            { 5, 7 },
            { 6, 7 },
            { 6, 8 },
            { 7, 8 },
            { 7, 9 },
            { 8, 9 },
            { 9, 8 },
            { 9, 7 },
            { 10, 6 },
            { 10, 5 },
            { 11, 4 } },
          QRect(12, 4, 8, 2) },
    };
    for (const PixelIcon &icon : icons) {
        if (icon.size == size)
            return &icon;
    }
    return nullptr;
}

void PaintPixelIcon(QImage &image, const PixelIcon &icon)
{
    const std::vector<IconShape> shapes = IconShapes();
    // The colours of the drawing: tile, display, radical, then the keys in order.
    const QColor tile = shapes[0].colour;
    const QColor display = shapes[1].colour;
    const QColor ink = shapes[2].colour;
    const int n = icon.size;
    for (int y = 0; y < n; ++y) {
        const int row = std::min(y, n - 1 - y);
        const int cut = row < int(icon.cornerCuts.size()) ? icon.cornerCuts[std::size_t(row)] : 0;
        for (int x = cut; x < n - cut; ++x)
            image.setPixelColor(x, y, tile);
    }
    QPainter painter(&image);
    painter.fillRect(icon.display, display);
    for (std::size_t k = 0; k < icon.keys.size(); ++k)
        painter.fillRect(icon.keys[k], shapes[3 + k].colour);
    for (const QPoint &point : icon.radical)
        painter.fillRect(QRect(point, QSize(1, 1)), ink);
    painter.fillRect(icon.bar, ink);
}

QImage RenderIcon(int size, const QString &source)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (const PixelIcon *pixels = PixelIconFor(size)) {
        PaintPixelIcon(image, *pixels);
    } else {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 32.0, size / 32.0);
        for (const IconShape &shape : IconShapes())
            painter.fillPath(shape.path, shape.colour);
    }
    QImage icon = image.convertToFormat(QImage::Format_ARGB32);
    icon.setText(QStringLiteral("Source"), source);
    return icon;
}

QString SvgNumber(qreal value)
{
    // Four decimals: with three, some edge pixels of the radical's slanted strokes differ from
    // the 256-pixel picture by a tenth of the full scale.
    QString text = QString::number(value, 'f', 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// The path as SVG path data: absolute moves, lines and cubic curves, as Qt holds them.
QString SvgPathData(const QPainterPath &path)
{
    QString data;
    const auto point = [](const QPainterPath::Element &e) {
        return SvgNumber(e.x) + QLatin1Char(' ') + SvgNumber(e.y);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!data.isEmpty())
            data += QLatin1Char(' ');
        if (e.isMoveTo()) {
            data += QLatin1String("M") + point(e);
        } else if (e.isLineTo()) {
            data += QLatin1String("L") + point(e);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            data += QLatin1String("C") + point(e) + QLatin1Char(' ') + point(path.elementAt(i + 1))
                    + QLatin1Char(' ') + point(path.elementAt(i + 2));
            i += 2;
        }
    }
    return data;
}

// The scalable icon: the same shapes as the pictures of every size, on the 32-unit grid.
QByteArray IconSvg()
{
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" "
                                 "height=\"32\" viewBox=\"0 0 32 32\">\n");
    for (const IconShape &shape : IconShapes()) {
        svg += QStringLiteral("  <path fill=\"%1\" fill-rule=\"%2\" d=\"%3\"/>\n")
                       .arg(shape.colour.name(),
                            shape.path.fillRule() == Qt::OddEvenFill ? QStringLiteral("evenodd")
                                                                     : QStringLiteral("nonzero"),
                            SvgPathData(shape.path));
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

// Loads a font file and adds its family, style and the first bytes of its SHA-256 to `source`.
QRawFont LoadFont(const QString &path, QString &source)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "formula_typeset: cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    const QByteArray data = file.readAll();
    QRawFont font(data, kOutlinePixelSize, QFont::PreferNoHinting);
    if (!font.isValid()) {
        std::fprintf(stderr, "formula_typeset: %s is not a usable font\n", qPrintable(path));
        std::exit(1);
    }
    const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    source += QStringLiteral("%1 %2 (sha256 %3), ")
                      .arg(font.familyName(), font.styleName(),
                           QString::fromLatin1(digest.toHex().left(16)));
    return font;
}

void Save(const QImage &image, const QString &path)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "formula_typeset: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char *argv[])
{
    // The tool draws into images only; it needs no display, whatever the session offers.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Typesets the formula pictures and draws the application icon."));
    parser.addHelpOption();
    const QCommandLineOption regular(QStringLiteral("regular"),
                                     QStringLiteral("Upright serif font file."),
                                     QStringLiteral("file"), QStringLiteral(FORMULA_SERIF_REGULAR));
    const QCommandLineOption italic(QStringLiteral("italic"),
                                    QStringLiteral("Italic serif font file."),
                                    QStringLiteral("file"), QStringLiteral(FORMULA_SERIF_ITALIC));
    parser.addOption(regular);
    parser.addOption(italic);
    parser.addPositionalArgument(QStringLiteral("resources"),
                                 QStringLiteral("Directory that receives images/ and icons/."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    Fonts fonts;
    fonts.upright = LoadFont(parser.value(regular), fonts.source);
    fonts.italic = LoadFont(parser.value(italic), fonts.source);
    fonts.source += QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion()));

    const QDir out(parser.positionalArguments().front());
    if (!out.mkpath(QStringLiteral("images")) || !out.mkpath(QStringLiteral("icons"))) {
        std::fprintf(stderr, "formula_typeset: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }

    const struct
    {
        const char *name;
        QPainterPath (*formula)(const Fonts &, int);
        QSize size;
    } pictures[] = {
        { "image1", ResultFormula, QSize(77, 46) },
        { "image2", ProductFormula, QSize(61, 20) },
    };
    for (const auto &p : pictures) {
        const QString base = out.filePath(QStringLiteral("images/") + QLatin1String(p.name));
        for (int scale : { 1, 2 }) {
            const QString suffix = scale == 1 ? QStringLiteral(".png") : QStringLiteral("@2x.png");
            Save(RenderFormula(p.formula(fonts, scale), p.size, scale, fonts.source),
                 base + suffix);
        }
    }

    const QString iconSource = QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion()));
    Save(RenderIcon(32, iconSource), out.filePath(QStringLiteral("icons/formula.png")));
    for (int size : { 16, 24, 48, 64, 128, 256 })
        Save(RenderIcon(size, iconSource),
             out.filePath(QStringLiteral("icons/formula-%1.png").arg(size)));
    const QString svgPath = out.filePath(QStringLiteral("icons/formula.svg"));
    QFile svg(svgPath);
    if (!svg.open(QIODevice::WriteOnly) || svg.write(IconSvg()) < 0) {
        std::fprintf(stderr, "formula_typeset: cannot write %s\n", qPrintable(svgPath));
        return 1;
    }
    std::printf("%s\n", qPrintable(svgPath));
    return 0;
}

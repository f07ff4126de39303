#include "ui/frame/form_design.h"

#include <QColor>
#include <QFile>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace {

// An element of the .ui file with its attributes, its own text and its child elements.
struct Element
{
    QString tag;
    QXmlStreamAttributes attributes;
    QString text;
    QList<Element> children;

    QString attribute(const char *name) const { return attributes.value(name).toString(); }

    // The first child element of this tag, whose attribute `key` (when given) is `value`.
    const Element *child(const QString &tag, const char *key = nullptr,
                         const QString &value = {}) const
    {
        for (const Element &c : children) {
            if (c.tag == tag && (!key || c.attribute(key) == value))
                return &c;
        }
        return nullptr;
    }

    // The value element of the property `name`: <property name="..."><rect>...</rect></property>.
    const Element *property(const QString &name) const
    {
        const Element *p = child(QStringLiteral("property"), "name", name);
        return p && !p->children.isEmpty() ? &p->children.front() : nullptr;
    }

    QString childText(const QString &tag) const
    {
        const Element *c = child(tag);
        return c ? c->text : QString();
    }
};

Element ReadElement(QXmlStreamReader &reader)
{
    Element element{ reader.name().toString(), reader.attributes(), {}, {} };
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement())
            element.children.append(ReadElement(reader));
        else if (reader.isCharacters())
            element.text += reader.text();
        else if (reader.isEndElement())
            break;
    }
    // An element that holds others has only the blanks between them as its text.
    if (!element.children.isEmpty())
        element.text.clear();
    return element;
}

QRect Rect(const Element *rect)
{
    if (!rect)
        return {};
    return { rect->childText(QStringLiteral("x")).toInt(),
             rect->childText(QStringLiteral("y")).toInt(),
             rect->childText(QStringLiteral("width")).toInt(),
             rect->childText(QStringLiteral("height")).toInt() };
}

QRect Rect(const frame::Rect &box)
{
    return { box.left, box.top, box.width, box.height };
}

QString Text(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The widget class Unit1.ui gives each kind of control.
QString WidgetClass(frame::ControlKind kind)
{
    switch (kind) {
    case frame::ControlKind::Label:
        return QStringLiteral("QLabel");
    case frame::ControlKind::Picture:
        return QStringLiteral("PictureBox");
    case frame::ControlKind::Edit:
        return QStringLiteral("EditBox");
    case frame::ControlKind::Button:
        return QStringLiteral("QPushButton");
    case frame::ControlKind::Memo:
        return QStringLiteral("MemoBox");
    }
    return {};
}

// The widgets below `parent`, at any depth, in the order of the file.
void CollectWidgets(const Element &parent, std::vector<const Element *> &out)
{
    for (const Element &c : parent.children) {
        if (c.tag == QLatin1String("widget")) {
            out.push_back(&c);
            CollectWidgets(c, out);
        } else if (c.tag == QLatin1String("layout") || c.tag == QLatin1String("item")) {
            CollectWidgets(c, out);
        }
    }
}

} // namespace

// Unit1.ui, which the build turns into the Qt window, against the window's definition that every
// program shares: the window's place, size, caption, font and colour, and each control's class,
// box, text, name for screen readers and place in the tab order.
class TstFormDesign : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void window();
    void controlsInTheirOrder();
    void control_data();
    void control();
    void tabOrder();

private:
    const Element *Widget(const QString &name) const;

    Element m_ui;
    std::vector<const Element *> m_widgets;
};

void TstFormDesign::initTestCase()
{
    QFile file(QStringLiteral(FORMULA_UNIT1_UI));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QXmlStreamReader reader(&file);
    QVERIFY(reader.readNextStartElement());
    m_ui = ReadElement(reader);
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(m_ui.tag, QStringLiteral("ui"));
    CollectWidgets(m_ui, m_widgets);
}

const Element *TstFormDesign::Widget(const QString &name) const
{
    for (const Element *widget : m_widgets) {
        if (widget->attribute("name") == name)
            return widget;
    }
    return nullptr;
}

void TstFormDesign::window()
{
    const frame::FormDesign &design = frame::kFormDesign;
    const Element *form = Widget(Text(design.name));
    QVERIFY(form);
    // The top-left corner of the outer window and the client size the frame leaves inside.
    QCOMPARE(Rect(form->property(QStringLiteral("geometry"))),
             QRect(design.bounds.left, design.bounds.top, design.clientSize.width,
                   design.clientSize.height));
    const Element *title = form->property(QStringLiteral("windowTitle"));
    QVERIFY(title);
    QCOMPARE(title->text, Text(design.caption));
    const Element *font = form->property(QStringLiteral("font"));
    QVERIFY(font);
    QCOMPARE(font->childText(QStringLiteral("family")), Text(design.fontFace));

    // The client area is filled with the window's colour, active, inactive and disabled alike.
    const Element *client = Widget(QStringLiteral("ClientArea"));
    QVERIFY(client);
    const Element *palette = client->property(QStringLiteral("palette"));
    QVERIFY(palette);
    const QColor expected(design.color.red, design.color.green, design.color.blue);
    for (const char *group : { "active", "inactive", "disabled" }) {
        const Element *role = palette->child(QString::fromLatin1(group));
        QVERIFY2(role, group);
        role = role->child(QStringLiteral("colorrole"), "role", QStringLiteral("Window"));
        QVERIFY2(role, group);
        const Element *color = role->child(QStringLiteral("brush"));
        color = color ? color->child(QStringLiteral("color")) : nullptr;
        QVERIFY2(color, group);
        QCOMPARE(QColor(color->childText(QStringLiteral("red")).toInt(),
                        color->childText(QStringLiteral("green")).toInt(),
                        color->childText(QStringLiteral("blue")).toInt()),
                 expected);
    }
}

void TstFormDesign::controlsInTheirOrder()
{
    // The client area holds the definition's controls, no other, in the definition's order
    // (the order in which they are created and stacked).
    const Element *client = Widget(QStringLiteral("ClientArea"));
    QVERIFY(client);
    QStringList seen;
    for (const Element &c : client->children) {
        if (c.tag == QLatin1String("widget"))
            seen << c.attribute("name");
    }
    QStringList expected;
    for (const frame::ControlDesign &control : frame::kFormDesign.controls)
        expected << Text(control.name);
    QCOMPARE(seen, expected);
}

void TstFormDesign::control_data()
{
    QTest::addColumn<QString>("name");
    for (const frame::ControlDesign &control : frame::kFormDesign.controls)
        QTest::newRow(Text(control.name).toUtf8().constData()) << Text(control.name);
}

void TstFormDesign::control()
{
    QFETCH(QString, name);
    const frame::ControlDesign *design = frame::FindControl(name.toStdString());
    QVERIFY(design);
    const Element *widget = Widget(name);
    QVERIFY(widget);
    QCOMPARE(widget->attribute("class"), WidgetClass(design->kind));
    QCOMPARE(Rect(widget->property(QStringLiteral("geometry"))), Rect(design->box));

    const auto stringProperty = [widget](const char *property) {
        const Element *value = widget->property(QString::fromLatin1(property));
        return value ? value->text : QString();
    };
    switch (design->kind) {
    case frame::ControlKind::Label: {
        QCOMPARE(stringProperty("text"), Text(design->text));
        // A box is named by its label: the label's buddy is the box the definition names.
        const Element *buddy = widget->property(QStringLiteral("buddy"));
        QVERIFY(buddy);
        QCOMPARE(buddy->text, Text(design->labelFor));
        const frame::ControlDesign *box = frame::FindControl(design->labelFor);
        QVERIFY(box);
        QCOMPARE(Text(box->accessibleName), Text(design->text));
        break;
    }
    case frame::ControlKind::Picture:
        QCOMPARE(stringProperty("source"), QStringLiteral(":/") + Text(design->picture.file));
        QCOMPARE(stringProperty("accessibleName"), Text(design->accessibleName));
        break;
    case frame::ControlKind::Edit:
        // Named by its label (see the label's row), with no text and no name of its own.
        QVERIFY(Text(design->text).isEmpty());
        QVERIFY(stringProperty("accessibleName").isEmpty());
        QVERIFY(stringProperty("text").isEmpty());
        break;
    case frame::ControlKind::Button:
        // Named by its text.
        QCOMPARE(stringProperty("text"), Text(design->text));
        QCOMPARE(Text(design->accessibleName), Text(design->text));
        QVERIFY(stringProperty("accessibleName").isEmpty());
        break;
    case frame::ControlKind::Memo:
        QCOMPARE(stringProperty("plainText"), Text(design->text));
        QCOMPARE(stringProperty("accessibleName"), Text(design->accessibleName));
        break;
    }
}

void TstFormDesign::tabOrder()
{
    std::vector<const frame::ControlDesign *> stops;
    for (const frame::ControlDesign &control : frame::kFormDesign.controls) {
        if (control.tabOrder != frame::kNoTabStop)
            stops.push_back(&control);
    }
    std::sort(stops.begin(), stops.end(),
              [](const auto *a, const auto *b) { return a->tabOrder < b->tabOrder; });
    QStringList expected;
    for (const frame::ControlDesign *stop : stops)
        expected << Text(stop->name);
    const Element *tabstops = m_ui.child(QStringLiteral("tabstops"));
    QVERIFY(tabstops);
    QStringList seen;
    for (const Element &c : tabstops->children)
        seen << c.text;
    QCOMPARE(seen, expected);
}

QTEST_APPLESS_MAIN(TstFormDesign)

#include "tst_form_design.moc"

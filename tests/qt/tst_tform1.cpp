/*
 * Runs the real main window and checks what a person would notice: texts, focus, carets,
 * selection, geometry, scroll bars, message boxes, menus and wrapping. Before each test function,
 * and again for each row of its _data function, init() builds and activates a new TForm1, and
 * cleanup() destroys it, so that no test sees another's texts or focus. Input goes to the window
 * or to a widget as key and mouse events, helped by Press(), Type() and FocusByTab(), and the
 * results are read back from widgets that Control() looks up by object name. The blink time of the
 * caret belongs to the whole application, so it is saved once and put back after each test. main()
 * creates the application object first, because the windows need it.
 */
#include "box_watch.h"

#include "ui/frame/form_design.h"
#include "ui/qt/Unit1.h"
#include "ui/qt/application.h"
#include "ui/qt/picture_box.h"
#include "ui/qt/text_boxes.h"

#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>

#include <memory>

namespace {

// The result for x = 2 and y = 3: F = 2 * 3 = 6, and the root of 6² + 6 = 42 with 15 significant
// digits. It is 16 characters long, which is also where the caret is expected after a click.
const QString kSqrt42 = QStringLiteral("6.48074069840786");
// The result for x = 1 and y = 1: F = 1 and the root of 1 + 1 = 2. To 15 significant digits that
// is 1.41421356237310, and the closing zero is not shown. It differs from kSqrt42, so it can also
// stand for an earlier result that a click replaces.
const QString kSqrt2 = QStringLiteral("1.4142135623731");

} // namespace

// The main window as a person uses it: keys and clicks go through the window, as from the
// keyboard and the mouse.
class TstTForm1 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startState();
    void designLayout_data();
    void designLayout();
    void picturesAtTheirOwnSize();
    void keyboard_data();
    void keyboard();
    void mouse_data();
    void mouse();
    void tabSelectsAllClickSelectsNothing();
    void firstLine_data();
    void firstLine();
    void wrappedFirstLine();
    void resultCannotBeUndone();
    void errorPath_data();
    void errorPath();
    void scrollBars_data();
    void scrollBars();
    void labelsNameTheirBoxes();
    void contextMenuOfABox();
    void caretStandsStillForLongTexts_data();
    void caretStandsStillForLongTexts();
    void lineBreakKeys_data();
    void lineBreakKeys();
    void pastedLineBreaks_data();
    void pastedLineBreaks();
    void firstLineEndsAtALineSeparator();
    void navigationKeysStayInTheirControl_data();
    void navigationKeysStayInTheirControl();
    void slowToWrapAtWords_data();
    void slowToWrapAtWords();
    void longWordsWrapAnywhere();
    void caretFollowsTypingAcrossTheLimit();

private:
    // Searches all descendants of the window for this type and object name. Callers use the result
    // without a null check, so name and type must match a widget of the form. The window owns the
    // widget, and the pointer is good until cleanup().
    template <typename T>
    T *Control(const char *name) const
    {
        T *control = m_form->findChild<T *>(name);
        Q_ASSERT(control);
        return control;
    }
    // The focus widget of the whole application, null while none of its windows has the focus.
    QWidget *Focused() const { return QApplication::focusWidget(); }
    // Gives an empty name when nothing has the focus, so that a comparison fails with a readable
    // message and no null pointer is followed.
    QString FocusedName() const { return Focused() ? Focused()->objectName() : QString(); }
    // Sends the key to the native window and not to a widget, so that Qt itself finds the receiver
    // and handles Tab, shortcuts and default buttons on the way. The modifiers are an int because
    // the data tables hold them in int columns.
    void Press(int key, int modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_form->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }
    // Types the characters one by one up to the closing zero, each as its own key press and
    // release for whatever control has the focus. Meant for plain ASCII text, since each char is
    // sent as one key.
    void Type(const char *text)
    {
        for (; *text; ++text)
            QTest::keyClick(m_form->windowHandle(), *text);
    }
    // Walks the tab order until the named control has the focus and presses nothing if it already
    // has it. The window has four tab stops, so three presses reach any of them from any other,
    // and the limit ends the loop for a wrong name. Tab selects the text of an input box it
    // enters, so carets must be placed after this call.
    void FocusByTab(const QString &name)
    {
        for (int i = 0; i < 4 && FocusedName() != name; ++i)
            Press(Qt::Key_Tab);
        QCOMPARE(FocusedName(), name);
    }

    // The window under test, alive from init() to cleanup().
    std::unique_ptr<TForm1> m_form;
    // The application's caret blink time in milliseconds before any test ran.
    int m_cursorFlashTime = 0;
};

// Runs once, before the first init(). The blink time must be read here, while no window exists
// that could have set it to 0.
void TstTForm1::initTestCase()
{
    m_cursorFlashTime = QApplication::cursorFlashTime();
}

// Runs before each test function and before each data row, so that all of them start with empty
// boxes and the focus in Edit1.
void TstTForm1::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    m_form->activateWindow();
    // Key events sent to the window need a focus widget, and there is none until the window is
    // active. If this fails, Qt Test does not run the test body.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

// The window goes first and the blink time is set afterwards, so that nothing the window still
// does can change it again for the next test.
void TstTForm1::cleanup()
{
    m_form.reset();
    // A window that ends with a long text in a box leaves the caret standing still.
    QApplication::setCursorFlashTime(m_cursorFlashTime);
}

// Checks the window as init() leaves it, before any input. The other tests build on this state,
// above all on the empty boxes and the focus in Edit1.
void TstTForm1::startState()
{
    QCOMPARE(m_form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Функция"));
    QVERIFY(Control<QPlainTextEdit>("Memo1")->toPlainText().isEmpty());
    QVERIFY(Control<QLineEdit>("Edit1")->text().isEmpty());
    QVERIFY(Control<QLineEdit>("Edit2")->text().isEmpty());
    QCOMPARE(FocusedName(), QStringLiteral("Edit1"));
    QCOMPARE(m_form->size(), QSize(348, 300));
    QCOMPARE(Control<QLabel>("Label1")->text(), QStringLiteral("X ="));
    QCOMPARE(Control<QLabel>("Label2")->text(), QStringLiteral("Y ="));
    QCOMPARE(Control<QPushButton>("Button1")->text(), QStringLiteral("Вычислить"));
    // The layout is made for a text height of 13; the window font must give it at 96 dpi.
    QCOMPARE(QFontMetrics(m_form->font()).height(), 13);
    QCOMPARE(Control<QWidget>("ClientArea")->palette().color(QPalette::Window),
             QColor(0, 255, 255));
    // A palette colour alone paints nothing in a plain widget. Qt fills the background with it
    // when this flag is set.
    QVERIFY(Control<QWidget>("ClientArea")->autoFillBackground());
}

// Makes one row for each control of the shared definition, so that a control added there is tested
// without a change here.
void TstTForm1::designLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("design");
    for (const frame::ControlDesign &control : frame::kFormDesign.controls) {
        // The name is a string view, which need not end in a zero, so its length is passed along.
        const QString name = QString::fromUtf8(control.name.data(), qsizetype(control.name.size()));
        // The temporary byte array lives to the end of the statement, which is enough because
        // newRow copies the tag.
        QTest::newRow(name.toUtf8().constData())
                << name
                << QRect(control.box.left, control.box.top, control.box.width, control.box.height);
    }
}

// Compares each control's place in the running window with its box in the definition. Labels are
// the exception: just their top-left corner must match.
void TstTForm1::designLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, design);
    auto *control = Control<QWidget>(name.toUtf8().constData());
    if (auto *label = qobject_cast<QLabel *>(control)) {
        // Labels size themselves to their text and keep their left and top edges.
        QCOMPARE(control->pos(), design.topLeft());
        QCOMPARE(control->size(), control->sizeHint());
        // A label's width follows the font and may differ from the definition. Its right end must
        // still not reach into the input box it belongs to, which is its buddy.
        QVERIFY2(control->x() + control->width() <= label->buddy()->x(),
                 "a label must end before its box");
    } else {
        QCOMPARE(control->geometry(), design);
    }
}

// Paints the client area into an image and examines single pixels, because a picture that is
// stretched or centred in its box would not show in the box's geometry.
void TstTForm1::picturesAtTheirOwnSize()
{
    // The image covers the client area from its top-left corner, so a control's position can be
    // used directly as a pixel position.
    const QImage client = Control<QWidget>("ClientArea")->grab().toImage();
    for (const frame::ControlDesign &design : frame::kFormDesign.controls) {
        if (design.kind != frame::ControlKind::Picture)
            continue;
        const QSize size(design.picture.size.width, design.picture.size.height);
        // The copy into a std::string supplies the closing zero that the lookup by name needs.
        auto *box = Control<PictureBox>(std::string(design.name).c_str());
        QCOMPARE(box->pictureSize(), size);
        QCOMPARE(box->pictureRect(), QRect(QPoint(0, 0), size));
        // White at the picture's corners, aqua just right of and below it.
        const QPoint origin = box->pos();
        // The last pixel lies at size - 1: a picture 10 pixels wide that starts at x = 20 ends at
        // x = 29, and x = 30 must already show the background.
        const QPoint last = origin + QPoint(size.width() - 1, size.height() - 1);
        const QColor aqua(0, 255, 255);
        QCOMPARE(client.pixelColor(origin), QColor(Qt::white));
        QCOMPARE(client.pixelColor(last), QColor(Qt::white));
        QCOMPARE(client.pixelColor(last + QPoint(1, 0)), aqua);
        QCOMPARE(client.pixelColor(last + QPoint(0, 1)), aqua);
        // The box's own far corner shows the background too, so the picture is not scaled up to
        // fill its box.
        QCOMPARE(client.pixelColor(origin + QPoint(box->width() - 1, box->height() - 1)), aqua);
    }
}

// Each row names the control with the focus, the key, the control that must have the focus
// afterwards and the text then expected in Memo1. The boxes hold 2 and 3, so a pressed button
// shows as kSqrt42 and an unpressed one as an empty memo.
void TstTForm1::keyboard_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("memo");

    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    // Qt Test demands that each value has exactly the type of its column. The lambda turns the C
    // strings into QString and the key into int in one place.
    const auto row = [](const char *name, const char *from, Qt::Key key, int modifiers,
                        const char *to, const QString &memo) {
        QTest::newRow(name) << QString(from) << int(key) << modifiers << QString(to) << memo;
    };
    row("Tab from Edit1 to Edit2", "Edit1", Qt::Key_Tab, none, "Edit2", "");
    row("Tab from Edit2 to Button1", "Edit2", Qt::Key_Tab, none, "Button1", "");
    row("Tab from Button1 to Memo1", "Button1", Qt::Key_Tab, none, "Memo1", "");
    row("Tab from Memo1 wraps to Edit1", "Memo1", Qt::Key_Tab, none, "Edit1", "");
    // Shift+Tab reaches an application as the separate key Backtab with Shift held, not as Tab
    // with Shift.
    row("Shift+Tab from Edit1 wraps to Memo1", "Edit1", Qt::Key_Backtab, shift, "Memo1", "");
    row("Shift+Tab from Memo1 to Button1", "Memo1", Qt::Key_Backtab, shift, "Button1", "");
    row("Shift+Tab from Button1 to Edit2", "Button1", Qt::Key_Backtab, shift, "Edit2", "");
    row("Shift+Tab from Edit2 to Edit1", "Edit2", Qt::Key_Backtab, shift, "Edit1", "");
    row("Enter on Button1 presses it", "Button1", Qt::Key_Return, none, "Button1", kSqrt42);
    row("keypad Enter on Button1 presses it", "Button1", Qt::Key_Enter, none, "Button1", kSqrt42);
    row("Space on Button1 presses it", "Button1", Qt::Key_Space, none, "Button1", kSqrt42);
    row("Enter in Edit1 presses nothing", "Edit1", Qt::Key_Return, none, "Edit1", "");
    row("Enter in Edit2 presses nothing", "Edit2", Qt::Key_Return, none, "Edit2", "");
    row("Enter in Memo1 inserts a line break", "Memo1", Qt::Key_Return, none, "Memo1", "\n");
    row("Escape in Edit1 does nothing", "Edit1", Qt::Key_Escape, none, "Edit1", "");
    row("Escape on Button1 does nothing", "Button1", Qt::Key_Escape, none, "Button1", "");
    row("Escape in Memo1 does nothing", "Memo1", Qt::Key_Escape, none, "Memo1", "");
    // On the button the arrow keys move the focus: Right and Down to the next stop, Left and Up to
    // the one before. In the text controls, as the last two rows show, they belong to the caret
    // and the focus stays.
    row("Right on Button1 to Memo1", "Button1", Qt::Key_Right, none, "Memo1", "");
    row("Down on Button1 to Memo1", "Button1", Qt::Key_Down, none, "Memo1", "");
    row("Left on Button1 to Edit2", "Button1", Qt::Key_Left, none, "Edit2", "");
    row("Up on Button1 to Edit2", "Button1", Qt::Key_Up, none, "Edit2", "");
    row("Left in Edit1 stays there", "Edit1", Qt::Key_Left, none, "Edit1", "");
    row("Down in Memo1 stays there", "Memo1", Qt::Key_Down, none, "Memo1", "");
}

// Sets the same inputs for each row, brings the focus to the starting control, presses one key and
// then checks everything the key could have touched: window, focus, memo, inputs and the button's
// default state.
void TstTForm1::keyboard()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, to);
    QFETCH(QString, memo);

    auto *edit1 = Control<QLineEdit>("Edit1");
    auto *edit2 = Control<QLineEdit>("Edit2");
    auto *button1 = Control<QPushButton>("Button1");
    edit1->setText("2");
    edit2->setText("3");
    FocusByTab(from);
    // Checked before the key as well, so that the check after it proves a change of state and not
    // a value that was there all along.
    QCOMPARE(button1->isDefault(), from == "Button1");
    // setText leaves the caret at the end, which is 1 for the text "2". The value is used just in
    // the row where Left is pressed in Edit1.
    const int caret = qobject_cast<QLineEdit *>(Focused()) ? edit1->cursorPosition() : 0;

    Press(key, modifiers);

    // Escape and Enter can close a dialog, but this window has to stay open.
    QVERIFY(m_form->isVisible());
    QCOMPARE(FocusedName(), to);
    QCOMPARE(Control<QPlainTextEdit>("Memo1")->toPlainText(), memo);
    QCOMPARE(edit1->text(), QStringLiteral("2"));
    QCOMPARE(edit2->text(), QStringLiteral("3"));
    // Drawn as the default button exactly while it has the focus.
    QCOMPARE(button1->isDefault(), to == "Button1");
    // True for one row, "Left in Edit1 stays there": the caret must go from 1 to 0, which proves
    // that the box got the key and did not merely keep the focus.
    if (key == Qt::Key_Left && to == "Edit1")
        QCOMPARE(edit1->cursorPosition(), caret - 1);
}

// Each row names the widget to click, the control with the focus afterwards and the memo's text.
// Where the click does nothing, the focus stays in Edit1, where the window starts.
void TstTForm1::mouse_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("memo");
    QTest::newRow("Button1 takes the focus and is pressed") << "Button1"
                                                            << "Button1" << kSqrt42;
    QTest::newRow("Edit2 takes the focus") << "Edit2"
                                           << "Edit2"
                                           << "";
    QTest::newRow("Memo1 takes the focus") << "Memo1"
                                           << "Memo1"
                                           << "";
    QTest::newRow("Label1 does nothing") << "Label1"
                                         << "Edit1"
                                         << "";
    QTest::newRow("Image1 does nothing") << "Image1"
                                         << "Edit1"
                                         << "";
    QTest::newRow("Image2 does nothing") << "Image2"
                                         << "Edit1"
                                         << "";
    QTest::newRow("the aqua background does nothing") << "ClientArea"
                                                      << "Edit1"
                                                      << "";
}

// Clicks once with the left button and checks the focus and the memo. Just the click on Button1
// may compute.
void TstTForm1::mouse()
{
    QFETCH(QString, target);
    QFETCH(QString, focus);
    QFETCH(QString, memo);
    Control<QLineEdit>("Edit1")->setText("2");
    Control<QLineEdit>("Edit2")->setText("3");
    auto *widget = Control<QWidget>(target.toUtf8().constData());
    // The centre of the client area lies close to the controls. The point (300, 250) is clear of
    // them all, since they end at x = 265 and y = 225.
    const QPoint point = target == "ClientArea" ? QPoint(300, 250) : widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
    QCOMPARE(FocusedName(), focus);
    QCOMPARE(Control<QPlainTextEdit>("Memo1")->toPlainText(), memo);
}

// The two ways into an input box differ: Tab selects the whole text, so that typing replaces it,
// while a click just places the caret.
void TstTForm1::tabSelectsAllClickSelectsNothing()
{
    auto *edit2 = Control<QLineEdit>("Edit2");
    edit2->setText("12345");
    Press(Qt::Key_Tab);
    QCOMPARE(FocusedName(), QStringLiteral("Edit2"));
    QCOMPARE(edit2->selectedText(), QStringLiteral("12345"));

    // The focus has to leave Edit2 first, so that the click is what brings it back.
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    // Four pixels from the left edge is before the middle of the first digit, so the caret must
    // land at 0.
    QTest::mouseClick(edit2, Qt::LeftButton, {}, QPoint(4, edit2->height() / 2));
    QCOMPARE(FocusedName(), QStringLiteral("Edit2"));
    QVERIFY(!edit2->hasSelectedText());
    QCOMPARE(edit2->cursorPosition(), 0);
}

// Each row gives the memo's text, the selection before the click as two character positions, and
// the text after it. A line break counts as one position, and equal positions mean a bare caret.
void TstTForm1::firstLine_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<QString>("after");
    QTest::newRow("empty box gets exactly the result") << "" << 0 << 0 << kSqrt42;
    QTest::newRow("second line stays") << "old\nsecond" << 0 << 0 << kSqrt42 + "\nsecond";
    // An empty first line is still the line to replace. The break after it must survive, or the
    // result would run into "second".
    QTest::newRow("empty first line: result goes before the break")
            << "\nsecond" << 0 << 0 << kSqrt42 + "\nsecond";
    QTest::newRow("earlier result replaced") << kSqrt2 << 0 << 0 << kSqrt42;
    QTest::newRow("several later lines stay") << "a\n\nb\nc" << 0 << 0 << kSqrt42 + "\n\nb\nc";
    // In "old\nsecond" the break is at position 3 and the second line starts at 4. The selection
    // from 1 to 7 thus covers "ld", the break and "sec", and none of it may steer what is
    // replaced.
    QTest::newRow("former selection across the break is lost")
            << "old\nsecond" << 1 << 7 << kSqrt42 + "\nsecond";
    // Position 9 is just before the last letter of "second". The first line is replaced all the
    // same, not the line that holds the caret.
    QTest::newRow("caret in a later line") << "old\nsecond" << 9 << 9 << kSqrt42 + "\nsecond";
}

// Places a selection in the memo, computes by key and checks that just the first line changed,
// whatever was selected.
void TstTForm1::firstLine()
{
    QFETCH(QString, before);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(QString, after);

    auto *memo = Control<QPlainTextEdit>("Memo1");
    memo->setPlainText(before);
    // This cursor is separate from the one the memo shows. Moving it has no visible effect until
    // setTextCursor hands it over.
    QTextCursor selection(memo->document());
    selection.setPosition(selectionStart);
    // KeepAnchor leaves the other end at selectionStart. With equal positions nothing is selected.
    selection.setPosition(selectionEnd, QTextCursor::KeepAnchor);
    memo->setTextCursor(selection);
    Control<QLineEdit>("Edit1")->setText("2");
    Control<QLineEdit>("Edit2")->setText("3");
    FocusByTab("Button1");

    Press(Qt::Key_Space);

    QCOMPARE(memo->toPlainText(), after);
    // The caret must stand right behind the result, at position 16, with the kept lines after it.
    QCOMPARE(memo->textCursor().position(), int(kSqrt42.size()));
    QVERIFY(!memo->textCursor().hasSelection());
    QCOMPARE(FocusedName(), QStringLiteral("Button1"));
}

// A long paragraph is shown on several lines, and a click replaces the first displayed one, not
// the whole paragraph. The test works out what was removed from what is left, so it does not need
// to know where the font breaks the line.
void TstTForm1::wrappedFirstLine()
{
    auto *memo = Control<QPlainTextEdit>("Memo1");
    const QString paragraph =
            QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa");
    memo->setPlainText(paragraph + "\nnext");
    Control<QLineEdit>("Edit1")->setText("1");
    Control<QLineEdit>("Edit2")->setText("1");
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);

    const QString text = memo->toPlainText();
    QVERIFY2(text.startsWith(kSqrt2) && text.endsWith("\nnext"), qPrintable(text));
    // Cuts off the result in front and the five characters of "\nnext" at the end. What remains is
    // the part of the paragraph that was kept.
    const QString rest = text.mid(kSqrt2.size()).chopped(5);
    // The kept part is a tail of the paragraph, so its length tells how much was removed in front
    // of it.
    const QString removed = paragraph.left(paragraph.size() - rest.size());
    QVERIFY2(paragraph.endsWith(rest), qPrintable(rest));
    QVERIFY2(!removed.isEmpty() && !rest.isEmpty(), qPrintable(removed));
    // What was removed is what the box showed as its first line: whole words that fit its
    // width, where one more word would not have fitted.
    const QFontMetrics metrics(memo->font());
    // The document keeps a margin on both sides, which the text cannot use.
    const int width = memo->viewport()->width() - 2 * int(memo->document()->documentMargin());
    // The blank at which the line wraps belongs to the removed line but takes no part in whether
    // it fits, so it is trimmed before measuring.
    QVERIFY(removed.endsWith(u' '));
    QVERIFY(metrics.horizontalAdvance(removed.trimmed()) <= width);
    // Adds the first word of what was kept. If the line had been "alpha beta gamma ", then "alpha
    // beta gamma delta" would have to be wider than the box.
    QVERIFY(metrics.horizontalAdvance(removed + rest.section(u' ', 0, 0)) > width);
}

// Writing the result clears the way back: undo can neither remove it nor bring back what was typed
// before it.
void TstTForm1::resultCannotBeUndone()
{
    auto *memo = Control<QPlainTextEdit>("Memo1");
    Control<QLineEdit>("Edit1")->setText("2");
    Control<QLineEdit>("Edit2")->setText("3");
    FocusByTab("Memo1");
    // Typing gives the memo an undo step, without which the first undo below would prove nothing.
    QTest::keyClicks(memo, "typed");
    QCOMPARE(memo->toPlainText(), QStringLiteral("typed"));
    FocusByTab("Button1");
    Press(Qt::Key_Return);
    QCOMPARE(memo->toPlainText(), kSqrt42);

    FocusByTab("Memo1");
    Press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo->toPlainText(), kSqrt42);
    // Typing after the result can be undone as usual. The undo takes back the "!" and must stop at
    // the result.
    QTest::keyClicks(memo, "!");
    Press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo->toPlainText(), kSqrt42);
}

// Each row gives both inputs, whether the button is pressed by key or by mouse, and the exact
// message. The message quotes the text as it was typed.
void TstTForm1::errorPath_data()
{
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("message");
    const QString abc = QStringLiteral("'abc' is not a valid integer value.");
    QTest::newRow("invalid x by mouse") << "abc"
                                        << "5" << false << abc;
    QTest::newRow("invalid x by keyboard") << "abc"
                                           << "5" << true << abc;
    QTest::newRow("empty x") << ""
                             << "5" << false << "'' is not a valid integer value.";
    // Blanks around the digits make the value invalid, and the message shows them inside the
    // quotes.
    QTest::newRow("valid x, invalid y")
            << "5"
            << " 12 " << false << "' 12 ' is not a valid integer value.";
    // x is read first and its error ends the attempt, so "zzz" is not reported.
    QTest::newRow("both invalid: only x is examined")
            << "1.5"
            << "zzz" << false << "'1.5' is not a valid integer value.";
    // One more than 2147483647, the largest signed 32-bit integer. It is refused as invalid and
    // does not wrap to a negative number.
    QTest::newRow("out of range x") << "2147483648"
                                    << "1" << true << "'2147483648' is not a valid integer value.";
    // The text must be taken neither as a format string nor as rich text.
    QTest::newRow("percent and markup stay as typed")
            << "50%<b>"
            << "1" << false << "'50%<b>' is not a valid integer value.";
}

// Bad input must lead to exactly one message box and leave both inputs, their carets and the memo
// as they were. After that the same window has to compute again.
void TstTForm1::errorPath()
{
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(bool, byKey);
    QFETCH(QString, message);

    auto *edit1 = Control<QLineEdit>("Edit1");
    auto *edit2 = Control<QLineEdit>("Edit2");
    auto *memo = Control<QPlainTextEdit>("Memo1");
    auto *button1 = Control<QPushButton>("Button1");
    // The memo starts with two lines and the caret inside the first, so that a partly done
    // replacement would show.
    memo->setPlainText("earlier\nsecond");
    QTextCursor caret(memo->document());
    caret.setPosition(3);
    memo->setTextCursor(caret);
    edit1->setText(x);
    edit2->setText(y);
    edit1->setCursorPosition(1);
    edit2->setCursorPosition(0);

    // The message box is modal, so the test code is not back in control until the box is closed.
    // The key press or click is therefore passed in as a function, and what was seen of the box
    // comes back as a record for the checks below.
    const SeenBoxes seen = CloseBoxesDuring([&] {
        if (byKey) {
            FocusByTab("Button1");
            Press(Qt::Key_Space);
        } else {
            QTest::mouseClick(button1, Qt::LeftButton);
        }
    });

    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.caption, Application->Title());
    QCOMPARE(seen.text, message);
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen.buttonCount, 1);
    // With automatic text detection "50%<b>" could be drawn as markup. Plain text shows it as
    // typed.
    QCOMPARE(seen.textFormat, Qt::PlainText);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QVERIFY(seen.wasActiveModal);

    QCOMPARE(edit1->text(), x);
    QCOMPARE(edit2->text(), y);
    // The caret was set to 1, but an empty text holds it at 0. Edit2's caret is not compared,
    // because the keyboard path tabs through that box, which selects its text and moves its caret.
    QCOMPARE(edit1->cursorPosition(), std::min(1, int(x.size())));
    QVERIFY(!edit1->hasSelectedText() && !edit2->hasSelectedText());
    QCOMPARE(memo->toPlainText(), QStringLiteral("earlier\nsecond"));
    QCOMPARE(memo->textCursor().position(), 3);
    // The window becomes active again through an event that may arrive after the box has closed,
    // so this check waits.
    QTRY_VERIFY(m_form->isActiveWindow());
    QCOMPARE(FocusedName(), QStringLiteral("Button1"));

    // The window stays usable: corrected input computes.
    edit1->setText("2");
    edit2->setText("3");
    // No Tab is needed: the button kept the focus, so Space presses it again.
    Press(Qt::Key_Space);
    QCOMPARE(memo->toPlainText(), kSqrt42 + "\nsecond");
}

// The controls reach to x = 265 and y = 225, the edges of Image2 and Memo1. A scroll bar is
// expected in a direction as soon as the window is smaller than that.
void TstTForm1::scrollBars_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("design size: none") << QSize(348, 300) << false << false;
    QTest::newRow("exactly the reach: none") << QSize(265, 225) << false << false;
    // The height stays ample on purpose of this row: a bar takes room from the other direction, so
    // a window of 264 by 225 would need both bars.
    QTest::newRow("one pixel too narrow: horizontal") << QSize(264, 300) << true << false;
    QTest::newRow("one pixel too low: vertical") << QSize(348, 224) << false << true;
    QTest::newRow("small: both") << QSize(200, 150) << true << true;
    QTest::newRow("no size limit: tiny, both") << QSize(60, 40) << true << true;
    QTest::newRow("large: none") << QSize(1000, 800) << false << false;
}

// Resizes the window and checks which bars appear, that the controls stay put, and that scrolling
// to the end shows the rightmost control in full.
void TstTForm1::scrollBars()
{
    QFETCH(QSize, client);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    auto *scroll = Control<QScrollArea>("ScrollBox");
    m_form->resize(client);
    // The window system may apply the new size later, so the test waits for it before looking at
    // the bars.
    QTRY_COMPARE(scroll->size(), client);
    // The scroll area shows or hides its bars from a queued call: wait for them, then let every
    // event still pending run and look again, so that a late change is seen too.
    QTRY_COMPARE(scroll->horizontalScrollBar()->isVisible(), horizontal);
    QTRY_COMPARE(scroll->verticalScrollBar()->isVisible(), vertical);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(scroll->horizontalScrollBar()->isVisible(), horizontal);
    QCOMPARE(scroll->verticalScrollBar()->isVisible(), vertical);
    // The controls never move or grow with the window.
    QCOMPARE(Control<QWidget>("Memo1")->geometry(), QRect(80, 200, 161, 25));
    QCOMPARE(Control<QWidget>("Image2")->geometry(), QRect(200, 40, 65, 25));
    QCOMPARE(Control<QWidget>("ClientArea")->pos(), QPoint(0, 0));
    if (horizontal) {
        // Scrolling moves all controls together.
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
        const QPoint moved = Control<QWidget>("ClientArea")->pos();
        QVERIFY(moved.x() < 0);
        // Image2 is 65 wide and ends where the content ends, so after scrolling fully its right
        // edge meets the right edge of the view. In a window 264 wide the content moves by 1: 199
        // + 65 = 264.
        QCOMPARE(Control<QWidget>("Image2")->mapTo(scroll, QPoint(0, 0)).x() + 65,
                 scroll->viewport()->width());
    }
}

// Reads the window through the accessibility interfaces, as a screen reader does. The input boxes
// are named by their labels, the other controls by a name of their own.
void TstTForm1::labelsNameTheirBoxes()
{
    struct Pair
    {
        const char *label;
        const char *box;
    };
    for (const Pair &pair : { Pair{ "Label1", "Edit1" }, Pair{ "Label2", "Edit2" } }) {
        QAccessibleInterface *box =
                QAccessible::queryAccessibleInterface(Control<QWidget>(pair.box));
        QVERIFY(box);
        // Asks from the box's side which objects label it. Each entry is a pair of an interface
        // and the relation, and exactly one label may be there.
        const auto labels = box->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->object(), Control<QLabel>(pair.label));
    }
    // What a screen reader reads for the window, the output box and the two pictures.
    struct Named
    {
        QWidget *control;
        QString name;
        QAccessible::Role role;
    };
    for (const Named &named :
         { Named{ m_form.get(), QStringLiteral("Функция"), QAccessible::Window },
           Named{ Control<QWidget>("Memo1"), QStringLiteral("Результат"),
                  QAccessible::EditableText },
           Named{ Control<QWidget>("Image1"), QStringLiteral("√(F² + F)"), QAccessible::Graphic },
           Named{ Control<QWidget>("Image2"), QStringLiteral("F = x * y"),
                  QAccessible::Graphic } }) {
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(named.control);
        QVERIFY(control);
        QCOMPARE(control->text(QAccessible::Name), named.name);
        QCOMPARE(control->role(), named.role);
    }
}

// Opens the context menu of an input box and compares it item by item with the standard menu:
// text, shortcut, separators and which items are enabled.
void TstTForm1::contextMenuOfABox()
{
    auto *edit2 = Control<QLineEdit>("Edit2");
    edit2->setText("12");
    // A menu is a top-level widget of its own, not a child found through the form. Returns null
    // while none is visible, so the caller can poll it.
    const auto openMenu = []() -> QMenu * {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *menu = qobject_cast<QMenu *>(widget); menu && menu->isVisible())
                return menu;
        }
        return nullptr;
    };
    // Through the window, as the mouse does it: the press opens the menu.
    QTest::mouseClick(m_form->windowHandle(), Qt::RightButton, {},
                      edit2->mapTo(m_form.get(), edit2->rect().center()));
    // Waits for the menu to appear, after which the pointer fetched below cannot be null.
    QTRY_VERIFY(openMenu());
    QMenu *menu = openMenu();
    // The standard editing menu of an input box, in the user's language, with the standard keys.
    // Just after setText the box has nothing to undo or redo and nothing selected.
    struct Item
    {
        const char *text; // nullptr for a separator
        QKeySequence::StandardKey key;
        int enabled; // -1: whether Paste is enabled depends on the clipboard
    };
    // The items in the order of the menu. Nothing is selected, so Cut, Copy and Delete are
    // disabled, while Select All is enabled because the box holds "12".
    const Item expected[] = {
        { "&Undo", QKeySequence::Undo, 0 },           { "&Redo", QKeySequence::Redo, 0 },
        { nullptr, QKeySequence::UnknownKey, 1 },     { "Cu&t", QKeySequence::Cut, 0 },
        { "&Copy", QKeySequence::Copy, 0 },           { "&Paste", QKeySequence::Paste, -1 },
        { "Delete", QKeySequence::UnknownKey, 0 },    { nullptr, QKeySequence::UnknownKey, 1 },
        { "Select All", QKeySequence::SelectAll, 1 },
    };
    QStringList shown;
    for (QAction *action : menu->actions())
        shown << action->text();
    // The lengths must agree before the loop, which uses one index for both lists.
    QCOMPARE(menu->actions().size(), int(std::size(expected)));
    for (int i = 0; i < int(std::size(expected)); ++i) {
        const Item &item = expected[i];
        QAction *action = menu->actions().at(i);
        QString text;
        if (item.text) {
            // Looks the text up in the QLineEdit context, where Qt's own menu gets it, so the test
            // holds in any language.
            text = QCoreApplication::translate("QLineEdit", item.text);
            // A shortcut stands after a tab character in the item's text, and just on platforms
            // that show shortcuts in context menus. Delete has no standard key here, so it gets
            // none.
            if (item.key != QKeySequence::UnknownKey
                && QGuiApplication::styleHints()->showShortcutsInContextMenus())
                text += u'\t' + QKeySequence(item.key).toString(QKeySequence::NativeText);
        }
        // A separator has an empty text, so for it both sides of the comparison are empty and the
        // flag decides.
        QVERIFY2(action->text() == text && action->isSeparator() == !item.text,
                 qPrintable(QStringLiteral("item %1 of %2").arg(i).arg(shown.join(u'|'))));
        QVERIFY(!action->menu());
        if (item.enabled >= 0)
            QVERIFY2(action->isEnabled() == bool(item.enabled), qPrintable(action->text()));
    }
    menu->close();
    // The focus returns to the box through events after the menu has closed, so the check waits.
    QTRY_COMPARE(FocusedName(), QStringLiteral("Edit2"));
    QCOMPARE(edit2->text(), QStringLiteral("12"));
}

void TstTForm1::caretStandsStillForLongTexts_data()
{
    // The caret of both boxes stands still while either box holds more than 10000 characters.
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("steady");
    // The limit applies to either box, so the same four lengths are tried in both. The rows at
    // 10000 and 10001 pin the limit to the exact character.
    for (const char *box : { "Edit1", "Edit2" }) {
        const auto row = [box](const char *what, int length, bool steady) {
            QTest::addRow("%s: %s", box, what) << QString(box) << length << steady;
        };
        row("9999 characters, the caret blinks", 9999, false);
        row("10000 characters, the caret blinks", 10000, false);
        row("10001 characters, the caret stands still", 10001, true);
        // 1 << 20 is 1048576 characters.
        row("a pasted megabyte, the caret stands still", 1 << 20, true);
    }
}

// Fills one box with a long text, then shortens it again, and follows the application's blink
// time, where 0 means a caret that stands still.
void TstTForm1::caretStandsStillForLongTexts()
{
    QFETCH(QString, box);
    QFETCH(int, length);
    QFETCH(bool, steady);
    const int flashTime = QApplication::cursorFlashTime();
    // With a blink time of 0 from the start, a steady caret could not be told from a blinking one.
    QVERIFY(flashTime > 0);
    auto *edit = Control<QLineEdit>(box.toLatin1().constData());
    auto *other = Control<QLineEdit>(box == "Edit1" ? "Edit2" : "Edit1");
    other->setText(QStringLiteral("12"));
    edit->setText(QString(length, u'7'));
    // A plain QLineEdit cuts its text at 32767 characters by default. The box must hold the full
    // length, or the megabyte row would test something else.
    QCOMPARE(edit->text().size(), length);
    QCOMPARE(QApplication::cursorFlashTime(), steady ? 0 : flashTime);
    // A short text in the other box changes nothing while this one is long.
    other->setText(QStringLiteral("34"));
    QCOMPARE(QApplication::cursorFlashTime(), steady ? 0 : flashTime);
    // The box that was long is short again, and the original blink time has to come back, not some
    // default.
    edit->setText(QStringLiteral("12"));
    QCOMPARE(QApplication::cursorFlashTime(), flashTime);
}

// The keypad's Enter is a different key code from the main one and carries the keypad modifier, so
// each combination with Shift and Ctrl is listed for its own key.
void TstTForm1::lineBreakKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+Enter")
            << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Shift+keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::ShiftModifier | Qt::KeypadModifier);
    QTest::newRow("Ctrl+keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier);
}

// Every Enter key makes the same line break in the output box, a new paragraph, and a click
// keeps it and the line after it.
void TstTForm1::lineBreakKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    auto *memo = Control<QPlainTextEdit>("Memo1");
    Control<QLineEdit>("Edit1")->setText("2");
    Control<QLineEdit>("Edit2")->setText("3");
    FocusByTab("Memo1");
    Type("abc");
    Press(key, modifiers);
    Type("def");

    // A plain QPlainTextEdit turns Shift+Enter into a line separator inside the same paragraph,
    // which would leave one block here and not two.
    QCOMPARE(memo->document()->blockCount(), 2);
    // The raw text keeps paragraph and line separators apart. toPlainText would show both as "\n"
    // and hide the difference.
    QCOMPARE(memo->document()->toRawText(),
             QStringLiteral("abc") + QChar::ParagraphSeparator + "def");
    FocusByTab("Button1");
    Press(Qt::Key_Space);
    QCOMPARE(memo->document()->toRawText(), kSqrt42 + QChar::ParagraphSeparator + "def");
    QCOMPARE(memo->toPlainText(), kSqrt42 + "\ndef");
}

// Each row gives the clipboard text and the memo after the paste and a click, which replaces "abc"
// with the result.
void TstTForm1::pastedLineBreaks_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    const QString rest = QStringLiteral("\ndef\nghi");
    QTest::newRow("line separator") << QStringLiteral("abc\u2028def\u2028ghi") << kSqrt42 + rest;
    QTest::newRow("paragraph separator")
            << QStringLiteral("abc\u2029def\u2029ghi") << kSqrt42 + rest;
    QTest::newRow("line feed") << QStringLiteral("abc\ndef\nghi") << kSqrt42 + rest;
    // The pair counts as one break, so no empty lines appear between the words.
    QTest::newRow("carriage return and line feed")
            << QStringLiteral("abc\r\ndef\r\nghi") << kSqrt42 + rest;
    // Four separators in a row, of three kinds, become four breaks, which leaves three empty lines
    // before "def".
    QTest::newRow("all kinds, empty lines between")
            << QStringLiteral("abc\u2028\u2029\n\u2028def") << kSqrt42 + "\n\n\n\ndef";
}

// A line separator or paragraph separator in pasted text becomes the line break Enter makes.
void TstTForm1::pastedLineBreaks()
{
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    auto *memo = Control<QPlainTextEdit>("Memo1");
    Control<QLineEdit>("Edit1")->setText("2");
    Control<QLineEdit>("Edit2")->setText("3");
    QApplication::clipboard()->setText(pasted);
    FocusByTab("Memo1");
    Press(Qt::Key_V, Qt::ControlModifier);

    QVERIFY2(!memo->document()->toRawText().contains(QChar::LineSeparator),
             qPrintable(memo->document()->toRawText()));
    // A text with n breaks has n + 1 paragraphs: "\ndef\nghi" has two breaks, so three blocks. The
    // count is taken before the click, which replaces the first line but removes no break.
    QCOMPARE(memo->document()->blockCount(), int(after.count(u'\n')) + 1);
    FocusByTab("Button1");
    Press(Qt::Key_Space);
    QCOMPARE(memo->toPlainText(), after);
}

// A line separator that reaches the box other than by the keyboard or the clipboard still ends
// the first displayed line and stays when the line is replaced.
void TstTForm1::firstLineEndsAtALineSeparator()
{
    auto *memo = Control<QPlainTextEdit>("Memo1");
    // setPlainText leaves the separator inside a single paragraph, unlike a paste, so this is one
    // block shown on two lines.
    memo->setPlainText(QStringLiteral("abc\u2028def"));
    Control<QLineEdit>("Edit1")->setText("2");
    Control<QLineEdit>("Edit2")->setText("3");
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    QCOMPARE(memo->document()->toRawText(), kSqrt42 + QChar::LineSeparator + "def");
    QCOMPARE(memo->textCursor().position(), int(kSqrt42.size()));
}

// Lists for each key where the caret must stand and what must be selected afterwards. The same
// keys are tried in both input boxes.
void TstTForm1::navigationKeysStayInTheirControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("selected");
    // The input boxes hold "12 45" with the caret after "1"; Memo1 holds three lines with the
    // caret at the start of the middle one. A caret of -1 is not checked.
    const int none = Qt::NoModifier;
    const auto row = [](const char *name, const char *control, Qt::Key key, int modifiers,
                        int caret, const char *selected) {
        QTest::newRow(name) << QString(control) << int(key) << modifiers << caret
                            << QString(selected);
    };
    for (const char *box : { "Edit1", "Edit2" }) {
        const QByteArray b(box);
        row(b + ": Up moves the caret left", box, Qt::Key_Up, none, 0, "");
        row(b + ": Down moves the caret right", box, Qt::Key_Down, none, 2, "");
        row(b + ": Shift+Down selects to the right", box, Qt::Key_Down, Qt::ShiftModifier, 2, "2");
        row(b + ": Shift+Up selects to the left", box, Qt::Key_Up, Qt::ShiftModifier, 0, "1");
        // The next word, "45", starts at position 3, after the blank.
        row(b + ": Ctrl+Down moves a word right", box, Qt::Key_Down, Qt::ControlModifier, 3, "");
        row(b + ": keypad Down moves the caret right", box, Qt::Key_Down, Qt::KeypadModifier, 2,
            "");
        row(b + ": Page Down does nothing", box, Qt::Key_PageDown, none, 1, "");
        row(b + ": Page Up does nothing", box, Qt::Key_PageUp, none, 1, "");
        row(b + ": Left", box, Qt::Key_Left, none, 0, "");
        row(b + ": Right", box, Qt::Key_Right, none, 2, "");
        row(b + ": Home", box, Qt::Key_Home, none, 0, "");
        row(b + ": End", box, Qt::Key_End, none, 5, "");
        row(b + ": Ctrl+Home to the start", box, Qt::Key_Home, Qt::ControlModifier, 0, "");
        row(b + ": Ctrl+End to the end", box, Qt::Key_End, Qt::ControlModifier, 5, "");
        row(b + ": Shift+Ctrl+Home selects to the start", box, Qt::Key_Home,
            Qt::ShiftModifier | Qt::ControlModifier, 0, "1");
        // From position 1 to the end at 5, the selection is "2 45".
        row(b + ": Shift+Ctrl+End selects to the end", box, Qt::Key_End,
            Qt::ShiftModifier | Qt::ControlModifier, 5, "2 45");
        row(b + ": keypad Ctrl+End to the end", box, Qt::Key_End,
            Qt::ControlModifier | Qt::KeypadModifier, 5, "");
    }
    // In "ab\nc\nd" the breaks are at 2 and 4, so the lines start at 0, 3 and 5 and the text ends
    // at 6. From 3, Down leads to 5 and Up to 0.
    row("Memo1: Ctrl+End to the end", "Memo1", Qt::Key_End, Qt::ControlModifier, 6, "");
    row("Memo1: Ctrl+Home to the start", "Memo1", Qt::Key_Home, Qt::ControlModifier, 0, "");
    row("Memo1: Down to the last line", "Memo1", Qt::Key_Down, none, 5, "");
    row("Memo1: Page Down", "Memo1", Qt::Key_PageDown, none, -1, "");
    row("Memo1: Up to the first line", "Memo1", Qt::Key_Up, none, 0, "");
    row("Memo1: Page Up", "Memo1", Qt::Key_PageUp, none, -1, "");
    row("Button1: Page Down", "Button1", Qt::Key_PageDown, none, -1, "");
    row("Button1: Page Up", "Button1", Qt::Key_PageUp, none, -1, "");
}

// With the window small enough to show both scroll bars, no key scrolls it: arrow keys and
// Page Up/Down act in the focused control only.
void TstTForm1::navigationKeysStayInTheirControl()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, caret);
    QFETCH(QString, selected);
    auto *scroll = Control<QScrollArea>("ScrollBox");
    m_form->resize(200, 150);
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible()
                && scroll->horizontalScrollBar()->isVisible());
    // Both boxes get the same text, so one set of expected carets serves for either.
    for (const char *box : { "Edit1", "Edit2" })
        Control<QLineEdit>(box)->setText("12 45");
    auto *memo = Control<QPlainTextEdit>("Memo1");
    memo->setPlainText("ab\nc\nd");
    FocusByTab(control);
    // Tabbing into a box selects its text: the caret is placed afterwards.
    for (const char *box : { "Edit1", "Edit2" })
        Control<QLineEdit>(box)->setCursorPosition(1);
    QTextCursor start(memo->document());
    start.setPosition(3);
    memo->setTextCursor(start);
    // Tabbing to a control can scroll it into view, so the view is put back to its origin before
    // the key is pressed.
    scroll->horizontalScrollBar()->setValue(0);
    scroll->verticalScrollBar()->setValue(0);
    const QPoint clientAt = Control<QWidget>("ClientArea")->pos();

    Press(key, modifiers);

    QCOMPARE(scroll->verticalScrollBar()->value(), 0);
    QCOMPARE(scroll->horizontalScrollBar()->value(), 0);
    QCOMPARE(Control<QWidget>("ClientArea")->pos(), clientAt);
    QCOMPARE(FocusedName(), control);
    // Just the input boxes have their selection compared. For Memo1 the caret is enough, and the
    // rows with -1 are about the view and the focus.
    if (auto *edit = qobject_cast<QLineEdit *>(Focused())) {
        QCOMPARE(edit->cursorPosition(), caret);
        QCOMPARE(edit->selectedText(), selected);
        QCOMPARE(edit->text(), QStringLiteral("12 45"));
    } else if (caret >= 0) {
        QCOMPARE(memo->textCursor().position(), caret);
    }
}

// Rows for the decision whether a text would be slow to wrap at words. What counts is the
// characters in long stretches without a place to break, not the length of the text.
void TstTForm1::slowToWrapAtWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("slow");
    // Repeats 0 to 9, which gives a stretch of the wanted length without any place to break.
    const auto digits = [](int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(u'0' + i % 10);
        return text;
    };
    QTest::newRow("empty") << QString() << false;
    // Each seven letters become "word ", so 100000 letters shrink to 14285 words and 5 letters
    // left over. The text is long, but its stretches are short.
    QTest::newRow("words") << QString(100000, u'w').replace(QRegularExpression("w{7}"), "word ")
                           << false;
    // This row and the next put the change from quick to slow between 19,000 and 21,000
    // characters.
    QTest::newRow("one stretch of 19,000 digits") << digits(19000) << false;
    QTest::newRow("one stretch of 21,000 digits") << digits(21000) << true;
    QTest::newRow("300,000 digits") << digits(300000) << true;
    // Neither stretch is long enough by itself, but together they have 30,000 characters.
    QTest::newRow("two stretches of 15,000 that add up")
            << digits(15000) + " " + digits(15000) << true;
    // Nine letters become eight and a no-break space, so the length stays 30000. The space offers
    // no place to break, and the whole text is one stretch.
    QTest::newRow("no-break spaces do not break")
            << QString(30000, u'a')
                       .replace(QRegularExpression("a{9}"), QStringLiteral("aaaaaaaa\u00a0"))
            << true;
    // Lines may break between two ideographs, so even 300,000 in a row form no long stretch.
    QTest::newRow("ideographs break anywhere") << QString(300000, QChar(0x6587)) << false;
}

void TstTForm1::slowToWrapAtWords()
{
    QFETCH(QString, text);
    QFETCH(bool, slow);
    QCOMPARE(MemoBox::SlowToWrapAtWords(text), slow);
}

// A paragraph with a long unbreakable stretch wraps anywhere, so that laying it out stays quick;
// the first displayed line is still what a click replaces. Once no such paragraph is left, lines
// wrap at words again.
void TstTForm1::longWordsWrapAnywhere()
{
    auto *memo = Control<QPlainTextEdit>("Memo1");
    QCOMPARE(memo->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QString digits;
    for (int i = 0; i < 300000; ++i)
        digits += QChar(u'0' + i % 10);
    // A short paragraph with blanks comes first, so the test can show that the wrap mode holds for
    // the whole memo and not just for the long paragraph.
    QApplication::clipboard()->setText(QStringLiteral("alpha beta gamma delta epsilon zeta\n")
                                       + digits);
    FocusByTab("Memo1");
    Press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(memo->wordWrapMode(), QTextOption::WrapAnywhere);
    // The paste must bring in all the digits, with none cut off.
    QCOMPARE(memo->document()->lastBlock().text().size(), digits.size());

    // The first paragraph now wraps anywhere too: its first displayed line is as many
    // characters as fit, and a click replaces just those.
    Control<QLineEdit>("Edit1")->setText("1");
    Control<QLineEdit>("Edit2")->setText("1");
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    const QString first = memo->document()->firstBlock().text();
    QVERIFY2(first.startsWith(kSqrt2), qPrintable(first));
    // What follows the result must be a tail of the old paragraph. It may begin in the middle of a
    // word, since the line no longer has to end at a blank.
    QVERIFY2(QStringLiteral("alpha beta gamma delta epsilon zeta")
                     .endsWith(first.mid(kSqrt2.size())),
             qPrintable(first));
    QCOMPARE(memo->document()->lastBlock().text(), digits);

    // Typing into the long paragraph keeps the mode; removing it brings word wrapping back.
    FocusByTab("Memo1");
    memo->moveCursor(QTextCursor::End);
    Press(Qt::Key_7);
    QCOMPARE(memo->wordWrapMode(), QTextOption::WrapAnywhere);
    QTextCursor paragraph = memo->textCursor();
    // The caret is at the end of the document, so moving to the start of the block with the anchor
    // kept selects the whole last paragraph.
    paragraph.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    memo->setTextCursor(paragraph);
    Press(Qt::Key_Delete);
    QCOMPARE(memo->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    // And undo brings the long paragraph, and wrapping anywhere, back.
    Press(Qt::Key_Z, Qt::ControlModifier);
    // The digits come back together with the 7 typed after them, so the undo took back the
    // deletion and not the typing.
    QCOMPARE(memo->document()->lastBlock().text(), digits + "7");
    QCOMPARE(memo->wordWrapMode(), QTextOption::WrapAnywhere);
}

// Crosses the limit by single key presses, where the other test sets whole texts. The caret must
// stop at 10001 characters and blink again at 10000.
void TstTForm1::caretFollowsTypingAcrossTheLimit()
{
    const int flashTime = QApplication::cursorFlashTime();
    auto *edit1 = Control<QLineEdit>("Edit1");
    edit1->setText(QString(10000, u'7'));
    QCOMPARE(FocusedName(), QStringLiteral("Edit1"));
    // Puts the caret at the end, so that the 8 is added there and Backspace removes that same 8.
    Press(Qt::Key_End);
    Press(Qt::Key_8);
    QCOMPARE(edit1->text().size(), 10001);
    QCOMPARE(QApplication::cursorFlashTime(), 0);
    Press(Qt::Key_Backspace);
    QCOMPARE(edit1->text().size(), 10000);
    QCOMPARE(QApplication::cursorFlashTime(), flashTime);
}

// The tests need a TApplication, so main is written out here and no Qt Test macro makes the
// application. It is declared before the test object and thus outlives it. The value returned is 0
// when no test failed.
int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    TstTForm1 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tform1.moc"

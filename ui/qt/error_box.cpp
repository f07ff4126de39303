#include "ui/qt/error_box.h"

#include "ui/frame/frame_rules.h"
#include "ui/frame/utf16.h"
#include "ui/qt/text_boxes.h"
#include "ui/qt/window_name.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The view's text area: at most this wide, and at most this many lines high before it scrolls.
constexpr int kMaxTextWidth = 400;
constexpr int kMaxLines = 15;
// Longer texts are not measured: they fill the widest and highest view and scroll.
constexpr qsizetype kMeasuredLength = 4000;
// Shaping is most of the time a text longer than this takes to lay out.
constexpr qsizetype kShapedLength = 20000;

// Returns whether c changes the direction in which the text around it is laid out: the
// embeddings, overrides and isolates with their pops, and the three directional marks.
bool IsDirectionalControl(QChar c)
{
    return frame::IsBidiControl(c.unicode());
}

// Returns text with each directional control replaced by a word joiner, which is invisible,
// keeps the words around it together and has no direction: so the control is not drawn and
// reorders nothing, and every character keeps its position.
QString WithoutDirectionalControls(QString text)
{
    for (QChar &c : text) {
        if (IsDirectionalControl(c))
            c = QChar(0x2060);
    }
    return text;
}

// The box's text view. It lays the message out without its directional controls, so that a
// control in the quoted user text cannot reorder the sentence around it; what is selected and
// copied is the message itself, controls included.
class MessageView : public QPlainTextEdit
{
public:
    MessageView(const QString &text, QWidget *parent) : QPlainTextEdit(parent), m_text(text)
    {
        // The view holds a carriage return and line feed as one line break: the copy's text
        // keeps each character where the view has it.
        m_text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &, int dy) {
            if (dy != 0)
                AlignToLines();
        });
    }

    void ShowText() { setPlainText(WithoutDirectionalControls(m_text)); }

protected:
    QMimeData *createMimeDataFromSelection() const override
    {
        const QTextCursor cursor = textCursor();
        auto *data = new QMimeData;
        data->setText(m_text.mid(cursor.selectionStart(),
                                 qsizetype(cursor.selectionEnd()) - cursor.selectionStart()));
        return data;
    }

private:
    // A scroll that ends inside a wrapped paragraph can leave the view a fraction of a pixel off
    // its lines, rounded to a whole pixel: a strip of the line above then shows at the top, and
    // the bottom line loses as much. The view is put back onto the line it stands on, with no
    // fraction, without being drawn in between.
    void AlignToLines()
    {
        QScrollBar *bar = verticalScrollBar();
        const int value = bar->value();
        const int other = value > bar->minimum() ? value - 1 : value + 1;
        if (other > bar->maximum())
            return;
        viewport()->setUpdatesEnabled(false);
        bar->setValue(other);
        bar->setValue(value);
        viewport()->setUpdatesEnabled(true);
        viewport()->update();
    }

    QString m_text;
};

QTextOption TextOption(const QString &text)
{
    // The message is a left-to-right sentence that quotes the user's text: its base direction
    // stays left to right whatever script the quote is in.
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setTextDirection(Qt::LeftToRight);
    // Lines break between words, and inside a word only where it is wider than a line. Qt's
    // word-boundary breaking takes minutes for a megabyte without a break opportunity, though:
    // a text with such long stretches breaks anywhere, as the output box does.
    option.setWrapMode(MemoBox::SlowToWrapAtWords(text)
                               ? QTextOption::WrapAnywhere
                               : QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Returns the width and the number of lines the text takes when laid out with option at most
// maxWidth wide; for a text too long to measure, maxWidth and more lines than the view shows.
QSize Measured(const QString &text, const QFont &font, const QTextOption &option, int maxWidth)
{
    if (text.size() > kMeasuredLength)
        return { maxWidth, kMaxLines + 1 };
    int width = 0;
    int lines = 0;
    for (const QString &paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(maxWidth);
            width = qMax(width, int(std::ceil(line.naturalTextWidth())));
            ++lines;
        }
        layout.endLayout();
    }
    return { width, qMax(lines, 1) };
}

// Returns the height of one line of text in font, as a text view lays it out.
qreal LineHeight(const QFont &font)
{
    QTextLayout layout(QStringLiteral("0"), font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    qreal height = QFontMetricsF(font).height();
    if (line.isValid()) {
        line.setLineWidth(kMaxTextWidth);
        height = line.height();
    }
    layout.endLayout();
    return height;
}

QPlainTextEdit *TextView(QMessageBox &box, const QString &text)
{
    auto *view = new MessageView(text, &box);
    view->setObjectName(QStringLiteral("ErrorText"));
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The message is selected with the mouse; Tab and the arrow keys keep the focus on the
    // button, as in a system message box.
    view->setFocusPolicy(Qt::ClickFocus);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundVisible(false);
    view->viewport()->setAutoFillBackground(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view->setLayoutDirection(Qt::LeftToRight);
    view->document()->setDocumentMargin(0);
    if (text.size() > kShapedLength) {
        // Scripts that need shaping are still shaped.
        QFont font = view->font();
        font.setStyleStrategy(QFont::PreferNoShaping);
        view->setFont(font);
    }
    const QTextOption option = TextOption(text);
    view->document()->setDefaultTextOption(option);

    // The view is as wide as the text needs, up to kMaxTextWidth, and as high as its lines, up to
    // kMaxLines; beyond that it scrolls. A few pixels of slack leave room for the caret.
    constexpr int kSlack = 4;
    const QSize measured =
            Measured(WithoutDirectionalControls(text), view->font(), option, kMaxTextWidth);
    const bool whole = measured.height() <= kMaxLines;
    // The height of a line as the view lays it out, which can exceed the font's line spacing:
    // with the spacing the view would be too low for its lines, show a scroll bar and wrap the
    // text again in what the bar leaves.
    const qreal lineHeight = LineHeight(view->font());
    if (whole) {
        // No scroll bar: one shown while the view is not yet at its size would take its width
        // from the text, which would wrap into more lines than the view holds and keep the bar.
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setFixedSize(measured.width() + kSlack,
                           int(std::ceil(measured.height() * lineHeight)) + kSlack);
    } else {
        // Exactly kMaxLines lines high, as the view lays each line out: the view scrolls by whole
        // lines, so no part of a further line shows below them.
        view->setFixedSize(kMaxTextWidth + kSlack
                                   + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                           int(std::lround(kMaxLines * lineHeight)));
    }
    view->ShowText();
    if (whole) {
        // Tabs are measured a little differently by the view's own layout; once it has laid the
        // text out at its width, a text that should fit but scrolls gets the size it needs.
        QTimer::singleShot(0, view, [view] {
            if (view->verticalScrollBar()->maximum() == 0)
                return;
            qreal width = 0;
            qreal height = 0;
            for (QTextBlock block = view->document()->firstBlock(); block.isValid();
                 block = block.next()) {
                height += view->document()->documentLayout()->blockBoundingRect(block).height();
                const QTextLayout *layout = block.layout();
                for (int i = 0; i < layout->lineCount(); ++i)
                    width = qMax(width, layout->lineAt(i).naturalTextWidth());
            }
            view->setFixedSize(qMin(int(std::ceil(width)) + kSlack, kMaxTextWidth + kSlack),
                               int(std::ceil(height)) + kSlack);
        });
    }
    return view;
}

// Puts view where the box's own label stands, which stays hidden: the label keeps the text, so
// the box reads back as any message box does, but would lay a long text out for seconds and
// cut a word wider than the box.
void ShowInView(QMessageBox &box, const QString &text)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!label || !grid)
        return;
    const int index = grid->indexOf(label);
    if (index < 0)
        return;
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    label->hide();
    grid->addWidget(TextView(box, text), row, column, rows, columns, Qt::AlignTop);
}

// Returns a button's text as it is shown: a single ampersand marks the next character as the
// mnemonic and is not shown, a double one shows as one.
QString ShownText(const QString &text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && ++i == text.size())
            break;
        shown += text[i];
    }
    return shown;
}

// The text a copy of the whole box gives: its caption, message and buttons between dashed lines,
// each button's text followed by three blanks, as system message boxes copy themselves.
QString WholeBoxText(const QMessageBox &box, const QString &text)
{
    std::vector<std::u16string> buttons;
    for (const QAbstractButton *button : box.buttons())
        buttons.push_back(ShownText(button->text()).toStdU16String());
    return QString::fromStdU16String(frame::CopiedBoxText(box.windowTitle().toStdU16String(),
                                                          text.toStdU16String(), buttons, u"\n"));
}

// Copies the whole box on the copy key (Ctrl+C) that no control in it used: the message view
// copies its selection itself, so this happens with the focus on a button or with nothing
// selected.
class CopyWholeBox : public QObject
{
public:
    CopyWholeBox(QMessageBox &box, const QString &text) : QObject(&box), m_box(box), m_text(text)
    {
        box.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_box && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
            QApplication::clipboard()->setText(WholeBoxText(m_box, m_text));
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMessageBox &m_box;
    QString m_text;
};

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection, 0, std::uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Asks the window manager, through the Motif hints Qt has set, for moving and closing the box
// only, as for a message box, with no resize handles: the box's size is fixed, but Qt asks for
// resizing all the same.
void LimitBoxFunctions(xcb_connection_t *connection, xcb_window_t window)
{
    // Flags, functions, decorations, input mode, status.
    constexpr std::uint32_t kFunctionsGiven = 1;
    constexpr std::uint32_t kDecorationsGiven = 2;
    constexpr std::uint32_t kMove = 0x04;
    constexpr std::uint32_t kClose = 0x20;
    constexpr std::uint32_t kResizeHandles = 0x04;
    constexpr std::uint32_t kMinimizeButton = 0x20;
    constexpr std::uint32_t kMaximizeButton = 0x40;
    const xcb_atom_t atom = Atom(connection, "_MOTIF_WM_HINTS");
    std::uint32_t hints[5] = { 0, 0, 0, 0, 0 };
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, atom, atom, 0, 5), nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 20)
        std::memcpy(hints, xcb_get_property_value(reply), sizeof hints);
    std::free(reply);
    hints[0] |= kFunctionsGiven;
    hints[1] = kMove | kClose;
    if (hints[0] & kDecorationsGiven)
        hints[2] &= ~(kResizeHandles | kMinimizeButton | kMaximizeButton);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom, atom, 32, 5, hints);
}

// On X11: the box gets no entry of its own in taskbars, window lists and pagers, is transient
// for owner, and shows an empty caption as empty (Qt would put the application name there).
// Qt merges the window states it sets when the box is mapped with those already set.
void MarkBoxOnX11(QMessageBox &box, QWidget *owner)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const auto window = xcb_window_t(box.winId());
    if (owner && owner->windowHandle())
        box.windowHandle()->setTransientParent(owner->windowHandle());

    const xcb_atom_t states[] = { Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                  Atom(connection, "_NET_WM_STATE_SKIP_PAGER") };
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, Atom(connection, "_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 2, states);
    LimitBoxFunctions(connection, window);
    WriteLegacyWindowName(&box);
    if (box.windowTitle().isEmpty()) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                            Atom(connection, "_NET_WM_NAME"), Atom(connection, "UTF8_STRING"), 8, 0,
                            "");
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, 0, "");
    }
    xcb_flush(connection);
}

} // namespace

void ShowErrorBox(const QString &text, const QString &caption)
{
    const QPointer<QWidget> active = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    QMessageBox box(QMessageBox::Critical, caption, QString(), QMessageBox::Ok);
    // User text is never read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowModality(Qt::ApplicationModal);
    ShowInView(box, text);
    new CopyWholeBox(box, text);
    box.button(QMessageBox::Ok)->setFocus();
    // The box stands over the active window, or else over the first shown main window.
    QWidget *owner = active;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (owner)
            break;
        if (widget != &box && widget->isVisible() && widget->windowType() == Qt::Window)
            owner = widget;
    }
    MarkBoxOnX11(box, owner);
    box.exec();
    // Without a window manager (and offscreen) nothing hands the activation back.
    if (active) {
        active->activateWindow();
        if (focus && focus->window() == active)
            focus->setFocus(Qt::ActiveWindowFocusReason);
    }
}

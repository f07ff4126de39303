#include "ui/qt/Unit1.h"

#include "ui_Unit1.h"

#include "calc/formula.h"
#include "calc/integer_input.h"
#include "ui/frame/layout_rules.h"
#include "ui/qt/accessibility.h"
#include "ui/qt/application.h"
#include "ui/qt/first_line.h"
#include "ui/qt/outer_size.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScreen>

#include <cstdint>

TForm1* Form1 = nullptr;

namespace {

// The design of the window definition: its position, its density, the height of its font, and
// the height of the text "0" in that font at that density.
constexpr QPoint kDesignPosition { 228, 198 };
// The outer size of the window, frame and caption bar included.
constexpr QSize kDesignOuterSize { 356, 327 };
constexpr int kDesignDensity = 96;
constexpr int kDesignFontHeight = 11;
constexpr int kDesignTextHeight = 13;
// Texts longer than this keep the input boxes' caret from blinking.
constexpr qsizetype kSteadyCaretLength = 10000;
// An input box is as high as its font's character cell and its borders, 8 pixels in all.
constexpr int kEditBorders = 8;

// x and y of the click in progress.
std::int32_t X;
std::int32_t Y;

// Keeps the keys that a scroll area scrolls by from scrolling the window: such a key reaches the
// scroll area only when the focused control did not use it (Page Down on the button, say), and
// the window scrolls only by its scroll bars and the mouse.
class KeepKeysFromScrolling : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
        }
    }
};

QRect ScaledRect(const QRect& rect, int textHeight)
{
    const frame::Rect scaled = frame::ScaledRect(
        { rect.x(), rect.y(), rect.width(), rect.height() }, textHeight, kDesignTextHeight);
    return { scaled.left, scaled.top, scaled.width, scaled.height };
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    move(kDesignPosition);
    AdaptLayoutToScreen();
    // The definition's client size, 348 x 300, is what a frame of 4 pixels on each side and a
    // caption bar of 19 leave of the outer size; where the window system tells its own frame
    // beforehand, the client takes what that frame leaves.
    FitOuterSize(this, kDesignOuterSize);
    ui->ScrollBox->installEventFilter(new KeepKeysFromScrolling(this));
    connect(ui->Button1, &QPushButton::clicked, this, Guarded(this, &TForm1::Button1Click));
    KeepCaretSteadyForLongTexts();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() { ui->Memo1->clear(); }

void TForm1::Button1Click()
{
    X = calc::ParseInputInteger(ui->Edit1->text().toStdString());
    Y = calc::ParseInputInteger(ui->Edit2->text().toStdString());
    const std::string result = calc::FormatResultText(calc::FormulaValue(X, Y));
    ReplaceFirstLine(ui->Memo1, QString::fromStdString(result));
    // The focus stays where it is, on the button: the new result is read out as a notice.
    Announce(ui->Memo1, QString::fromStdString(result));
}

void TForm1::KeepCaretSteadyForLongTexts()
{
    // An input box lays out and draws its whole line on every repaint, so a blinking caret in a
    // box that holds a pasted megabyte would keep the program busy: the caret stands still while
    // either box holds a long text.
    const int flashTime = QApplication::cursorFlashTime();
    const auto fitCaret = [this, flashTime] {
        const bool longText = ui->Edit1->text().size() > kSteadyCaretLength
            || ui->Edit2->text().size() > kSteadyCaretLength;
        QApplication::setCursorFlashTime(longText ? 0 : flashTime);
    };
    connect(ui->Edit1, &QLineEdit::textChanged, this, fitCaret);
    connect(ui->Edit2, &QLineEdit::textChanged, this, fitCaret);
}

void TForm1::AdaptLayoutToScreen()
{
    // Qt scales by whole device pixel ratios itself; the rest of the screen's density is applied
    // here as the definition asks: a font height in proportion to it, then every control moved and
    // sized by T / 13.
    const QScreen* screen = this->screen();
    const qreal logicalDensity = screen->logicalDotsPerInchY();
    QFont font = this->font();
    int fontHeight = kDesignFontHeight;
    if (qRound(logicalDensity * screen->devicePixelRatio()) != kDesignDensity)
        fontHeight = frame::FontHeight(kDesignFontHeight, qRound(logicalDensity), kDesignDensity);
    font.setPixelSize(fontHeight);
    setFont(font);

    const int textHeight = QFontMetrics(font).height();
    if (textHeight != kDesignTextHeight) {
        for (QWidget* control : ui->ClientArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            control->setGeometry(ScaledRect(control->geometry(), textHeight));
        for (QLineEdit* edit : { ui->Edit1, ui->Edit2 })
            edit->resize(edit->width(), textHeight + kEditBorders);
    }
    for (QLabel* label : { ui->Label1, ui->Label2 })
        label->adjustSize();
    FitScrollRange();
}

void TForm1::FitScrollRange()
{
    QSize reach;
    for (const QWidget* control :
        ui->ClientArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        reach = reach.expandedTo(
            QSize(control->x() + control->width(), control->y() + control->height()));
    ui->ClientArea->setMinimumSize(reach);
}

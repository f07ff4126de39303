#include "ui/qt/Unit1.h"

#include "ui_Unit1.h"

#include "calc/formula.h"
#include "calc/integer_input.h"
#include "ui/frame/form_design.h"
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

TForm1 *Form1 = nullptr;

namespace {

using frame::kFormDesign;

// Texts longer than this keep the input boxes' caret from blinking.
constexpr qsizetype kSteadyCaretLength = 10000;

// x and y of the click in progress.
std::int32_t X;
std::int32_t Y;

// Keeps the keys that a scroll area scrolls by from scrolling the window: such a key reaches the
// scroll area only when the focused control did not use it (Page Down on the button, say), and
// the window scrolls only by its scroll bars and the mouse.
class KeepKeysFromScrolling : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        switch (static_cast<QKeyEvent *>(event)->key()) {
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

QRect ScaledRect(const QRect &rect, int textHeight)
{
    const frame::Rect scaled =
            frame::ScaledRect({ rect.x(), rect.y(), rect.width(), rect.height() }, textHeight,
                              kFormDesign.textHeight);
    return { scaled.left, scaled.top, scaled.width, scaled.height };
}

} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    move(kFormDesign.bounds.left, kFormDesign.bounds.top);
    AdaptLayoutToScreen();
    // The definition's client size, 348 x 300, is what a frame of 4 pixels on each side and a
    // caption bar of 19 leave of the outer size; where the window system tells its own frame
    // beforehand, the client takes what that frame leaves.
    FitOuterSize(this, { kFormDesign.bounds.width, kFormDesign.bounds.height });
    ui->ScrollBox->installEventFilter(new KeepKeysFromScrolling(this));
    connect(ui->Button1, &QPushButton::clicked, this, Guarded(this, &TForm1::Button1Click));
    KeepCaretSteadyForLongTexts();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    ui->Memo1->clear();
}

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
    const QScreen *screen = this->screen();
    const qreal logicalDensity = screen->logicalDotsPerInchY();
    QFont font = this->font();
    // The definition's font height is negative: a character height in pixels.
    const int designFontHeight = -kFormDesign.fontHeight;
    int fontHeight = designFontHeight;
    if (qRound(logicalDensity * screen->devicePixelRatio()) != kFormDesign.designDensity)
        fontHeight = frame::FontHeight(designFontHeight, qRound(logicalDensity),
                                       kFormDesign.designDensity);
    font.setPixelSize(fontHeight);
    setFont(font);

    const int textHeight = QFontMetrics(font).height();
    if (textHeight != kFormDesign.textHeight) {
        for (QWidget *control : ui->ClientArea->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            control->setGeometry(ScaledRect(control->geometry(), textHeight));
        for (QLineEdit *edit : { ui->Edit1, ui->Edit2 })
            edit->resize(edit->width(), textHeight + kFormDesign.editBorders);
    }
    for (QLabel *label : { ui->Label1, ui->Label2 })
        label->adjustSize();
    FitScrollRange();
}

void TForm1::FitScrollRange()
{
    QSize reach;
    for (const QWidget *control :
         ui->ClientArea->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        reach = reach.expandedTo(
                QSize(control->x() + control->width(), control->y() + control->height()));
    ui->ClientArea->setMinimumSize(reach);
}

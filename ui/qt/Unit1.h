#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TForm1;
}

// The main window: two formula pictures, the boxes for x and y, the button that computes
// Z = sqrt(F^2 + F) for F = x * y, and the output box whose first line shows Z.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The creation handler: empties the output box.
    void FormCreate();
    // The click handler of Button1: converts the text of Edit1, then that of Edit2, and writes the
    // result text into the first line of Memo1. A text that is not a whole number ends the click
    // with calc::EConvertError before anything changes.
    void Button1Click();

private:
    void KeepCaretSteadyForLongTexts();
    void AdaptLayoutToScreen();
    void FitScrollRange();

    std::unique_ptr<Ui::TForm1> ui;
};

extern TForm1 *Form1;

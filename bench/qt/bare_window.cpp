// The baseline of the start-up benchmark: a plain Qt window with the formula window's controls
// at the same places and of the same kinds, made in code, with nothing of the program around it
// (no window definition, pictures, translations, error guard or scaling).

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Функция"));
    window.setGeometry(228, 198, 348, 300);

    auto place = [](QWidget *control, int left, int top, int width, int height) {
        control->setGeometry(left, top, width, height);
    };
    place(new QLabel(QStringLiteral("X ="), &window), 48, 104, 16, 13);
    place(new QLabel(QStringLiteral("Y ="), &window), 152, 104, 16, 13);
    // Empty labels hold the places of the two pictures.
    place(new QLabel(&window), 104, 24, 81, 49);
    place(new QLabel(&window), 200, 40, 65, 25);
    place(new QLineEdit(&window), 72, 96, 73, 21);
    place(new QLineEdit(&window), 176, 96, 73, 21);
    place(new QPushButton(QStringLiteral("Вычислить"), &window), 88, 152, 145, 25);
    place(new QPlainTextEdit(&window), 80, 200, 161, 25);

    window.show();
    return application.exec();
}

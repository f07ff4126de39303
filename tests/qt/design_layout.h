#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QTest>

// The controls' places in the window definition, in client pixels at 96 dpi: one row per
// control, columns "name" and "design".
// The two formula pictures and their own sizes.
struct DesignPicture {
    const char* name;
    QSize size;
};
inline const DesignPicture kDesignPictures[] = {
    { "Image1", { 77, 46 } },
    { "Image2", { 61, 20 } },
};

inline void AddDesignLayoutRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("design");
    QTest::newRow("Label1") << "Label1" << QRect(48, 104, 16, 13);
    QTest::newRow("Label2") << "Label2" << QRect(152, 104, 16, 13);
    QTest::newRow("Image1") << "Image1" << QRect(104, 24, 81, 49);
    QTest::newRow("Image2") << "Image2" << QRect(200, 40, 65, 25);
    QTest::newRow("Edit1") << "Edit1" << QRect(72, 96, 73, 21);
    QTest::newRow("Edit2") << "Edit2" << QRect(176, 96, 73, 21);
    QTest::newRow("Button1") << "Button1" << QRect(88, 152, 145, 25);
    QTest::newRow("Memo1") << "Memo1" << QRect(80, 200, 161, 25);
}

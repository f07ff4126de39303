/*
 * Checks that a few texts of Qt's own widgets come out in Russian once the program's application
 * object exists. Each data row pairs a translation context with an English source text, and the
 * test looks the pair up and judges what comes back. The order in main matters: TApplication is
 * built before the test runs, because the lookup goes through the translators installed on the
 * application object.
 */
#include "ui/qt/application.h"

#include <QRegularExpression>
#include <QTest>

// Qt's own translation follows the user's language, so the standard editing menu of the boxes
// speaks it (run with LANG=ru_RU.UTF-8).
class TstTranslation : public QObject
{
    Q_OBJECT

private slots:
    void editingMenuSpeaksRussian_data();
    void editingMenuSpeaksRussian();
};

void TstTranslation::editingMenuSpeaksRussian_data()
{
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("english");
    QTest::newRow("input box Undo") << QByteArray("QLineEdit") << QByteArray("&Undo");
    QTest::newRow("input box Paste") << QByteArray("QLineEdit") << QByteArray("&Paste");
    QTest::newRow("output box Select All")
            << QByteArray("QWidgetTextControl") << QByteArray("Select All");
    QTest::newRow("message box Show Details")
            << QByteArray("QMessageBox") << QByteArray("Show Details...");
}

void TstTranslation::editingMenuSpeaksRussian()
{
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, english);
    const QString shown = QCoreApplication::translate(context.constData(), english.constData());
    // translate() hands back the source text when it finds no translation, so an unchanged string
    // means that the lookup failed. The check below then rules out a translation into a language
    // not written in Cyrillic.
    QVERIFY2(shown != QString::fromLatin1(english), qPrintable(shown));
    QVERIFY2(shown.contains(QRegularExpression("\\p{Cyrillic}")), qPrintable(shown));
}

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    TstTranslation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translation.moc"

#pragma once

// An editor form under the application style sheet takes its dark theme from
// that sheet alone: its own sheet, if any, restates none of the application's
// rules for text size and the code view, and the form still shows its code
// view black and its text at 14 px.

#include "StyleSheet.h"

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>

// Sets the application style sheet for as long as it lives.
struct AppSheet
{
    AppSheet() { qApp->setStyleSheet(readAppStyleSheet()); }
    ~AppSheet() { qApp->setStyleSheet(QString()); }
};

// Checks form, already shown; a failure is left to the caller's test.
inline void checkFormTheme(QWidget* form, QPlainTextEdit* codeView)
{
    const QString own = form->styleSheet();
    QVERIFY2(!own.contains("font-size") && !own.contains(codeView->objectName()), qPrintable(own));
    QVERIFY(!qApp->styleSheet().isEmpty());
    QWidget* page = codeView->viewport();
    // A corner below any line the view may show.
    const QImage shown = page->grab().toImage();
    QCOMPARE(shown.pixelColor(shown.width() - 2, shown.height() - 2), QColor(Qt::black));
    QCOMPARE(codeView->font().pixelSize(), 14);
    QCOMPARE(form->font().pixelSize(), 14);
}

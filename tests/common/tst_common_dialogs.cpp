// The result, question and colour dialogs and their Ulbo entry points, and the
// tests' closer of them.
#include "AlertCloser.h"
#include "AlertCorrect.h"
#include "AlertErr.h"
#include "AlertInfo.h"
#include "AlertSelect.h"
#include "ColorSelect.h"
#include "ModalCatcher.h"
#include "Ulbo.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace
{
// Searches nested children too and returns the first exact match, or null when no button has that
// text.
QPushButton* buttonWithText(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
    {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// QIcon has no comparison of its own, so icons are rendered at one fixed size and compared by
// their pixels.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(32, 32).toImage();
}

// Indexed by the same kind numbers as makeResultDialog, so the order of the two must agree.
const char* kDialogKinds[] = { "info", "correct", "err" };
}

// The Ulbo entry points block in a modal loop until their dialog closes. Tests of them therefore
// set up a ModalCatcher first, let its handler inspect and answer the dialog from inside that
// loop, and compare the recorded values once the call has returned. The tests of looks build the
// dialogs directly and use show(), which does not block.
class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void alertMsgShowsDialogByType_data();
    void alertMsgShowsDialogByType();
    void alertMsgIgnoresUnknownType_data();
    void alertMsgIgnoresUnknownType();
    void resultDialogLooks_data();
    void resultDialogLooks();
    void resultDialogIcon_data();
    void resultDialogIcon();
    void longTextWrapsInFixedSize();
    void selectRunsCallbackOnlyOnOk_data();
    void selectRunsCallbackOnlyOnOk();
    void selectLooks();
    void colourReportsEveryChangeButNotTheStart();
    void colourDialogSetup();
    void closerRecordsQuestionLeftOpenOnce();
};

void TestDialogs::alertMsgShowsDialogByType_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("info") << int(ALERT_INFO);
    QTest::newRow("correct") << int(ALERT_CORRECT);
    QTest::newRow("err") << int(ALERT_ERR);
}

// The dialog is created inside AlertMsg and the test never gets a pointer to it, so type, title
// and text are copied out by the handler while the dialog is open. shownType stays -1 if none of
// the three classes matches, which no row expects.
void TestDialogs::alertMsgShowsDialogByType()
{
    QFETCH(int, type);
    int shownType = -1;
    QString title, text;
    ModalCatcher catcher([&](QWidget* modal) {
        if (dynamic_cast<AlertInfo*>(modal))
            shownType = ALERT_INFO;
        else if (dynamic_cast<AlertCorrect*>(modal))
            shownType = ALERT_CORRECT;
        else if (dynamic_cast<AlertErr*>(modal))
            shownType = ALERT_ERR;
        title = modal->windowTitle();
        if (QLabel* label = modal->findChild<QLabel*>())
            text = label->text();
        // Without an OK button the dialog is closed all the same; otherwise AlertMsg would not
        // return and the test would hang.
        if (QPushButton* ok = buttonWithText(modal, "OK"))
            ok->click();
        else
            modal->close();
    });
    Ulbo::AlertMsg(static_cast<AlertType>(type), "Failed to connect to the device correctly", "Hint");
    QCOMPARE(catcher.count(), 1);
    QCOMPARE(shownType, type);
    QCOMPARE(title, QString("Hint"));
    QCOMPARE(text, QString("Failed to connect to the device correctly"));
}

void TestDialogs::alertMsgIgnoresUnknownType_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("3") << 3;
    QTest::newRow("-1") << -1;
    QTest::newRow("100") << 100;
}

void TestDialogs::alertMsgIgnoresUnknownType()
{
    QFETCH(int, type);
    ModalCatcher catcher([](QWidget* modal) { modal->close(); });
    // A box would run this call in its event loop; returning at once, the
    // call ran no event loop at all.
    bool pumped = false;
    // The queued call can only run when events are processed, which makes it a probe for an event
    // loop started inside AlertMsg.
    QMetaObject::invokeMethod(this, [&pumped] { pumped = true; }, Qt::QueuedConnection);
    Ulbo::AlertMsg(static_cast<AlertType>(type), "text", "title");
    QVERIFY(!pumped);
    // Shows that the probe does fire once events are processed; without this, the check above
    // would also pass with a call that was never delivered.
    QCoreApplication::processEvents();
    QVERIFY(pumped);
    QCOMPARE(catcher.count(), 0);
    QVERIFY(QApplication::topLevelWidgets().isEmpty()
            || std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                            [](QWidget* w) { return w->isVisible(); }));
}

void TestDialogs::resultDialogLooks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("hover");
    QTest::newRow("info") << 0 << "#126498" << "#1296db";
    QTest::newRow("correct") << 1 << "#19e927" << "#1afa29";
    QTest::newRow("err") << 2 << "#ff3333" << "#ff0000";
}

// Any kind other than 0 or 1 gives the error dialog, so the question dialog, kind 3 in the icon
// table, has to be built by the caller. The dialog gets no parent and belongs to the returned
// pointer alone.
static std::unique_ptr<QDialog> makeResultDialog(int kind, const QString& text, const QString& title)
{
    switch (kind)
    {
    case 0:
        return std::make_unique<AlertInfo>(text, title);
    case 1:
        return std::make_unique<AlertCorrect>(text, title);
    default:
        return std::make_unique<AlertErr>(text, title);
    }
}

void TestDialogs::resultDialogLooks()
{
    QFETCH(int, kind);
    QFETCH(QString, colour);
    QFETCH(QString, hover);
    std::unique_ptr<QDialog> dialog = makeResultDialog(kind, "save successfully!", "Hint");

    QCOMPARE(dialog->parentWidget(), nullptr);
    QCOMPARE(dialog->windowTitle(), QString("Hint"));
    // Equal minimum and maximum sizes are what makes the dialog impossible to resize.
    QCOMPARE(dialog->minimumSize(), QSize(240, 140));
    QCOMPARE(dialog->maximumSize(), QSize(240, 140));

    QLabel* label = dialog->findChild<QLabel*>();
    QVERIFY(label);
    QCOMPARE(label->text(), QString("save successfully!"));
    QVERIFY(label->wordWrap());

    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons[0]->text(), QString("OK"));
    QCOMPARE(buttons[0]->minimumWidth(), 100);
    QCOMPARE(buttons[0]->maximumWidth(), 100);
    QCOMPARE(buttons[0]->cursor().shape(), Qt::PointingHandCursor);

    // simplified() turns each run of white space into one blank, so line breaks and indentation in
    // the sheet do not matter. The order of the properties and the blanks around colons still do:
    // "font-size:16px" is expected without one.
    const QString sheet = dialog->styleSheet().simplified();
    QVERIFY(sheet.contains("background-color: #f5f5f5; border: 2px solid #dcdcdc; font-size:16px"));
    QVERIFY(sheet.contains("QDialog QLabel { color: #333333; font-size:16px; font-weight:bold"));
    QVERIFY(sheet.contains("QDialog QPushButton { background-color: " + colour
                           + "; color: #ffffff; padding: 8px; border-radius: 4px"));
    QVERIFY(sheet.contains("QDialog QPushButton:hover { background-color: " + hover));

    // Shown without exec(), the dialog leaves control with the test, and since it is only hidden
    // by the click its result can still be read afterwards.
    dialog->show();
    QVERIFY(dialog->isVisible());
    buttons[0]->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

void TestDialogs::resultDialogIcon_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("icon");
    QTest::newRow("info") << 0 << ":/Resources/Icons/hint.png";
    QTest::newRow("correct") << 1 << ":/Resources/Icons/success.png";
    QTest::newRow("err") << 2 << ":/Resources/Icons/error.png";
    QTest::newRow("select") << 3 << ":/Resources/Icons/hint.png";
}

void TestDialogs::resultDialogIcon()
{
    QFETCH(int, kind);
    QFETCH(QString, icon);
    // Icons come from compiled-in resources; a build without them skips the row instead of failing
    // it.
    if (!QFile::exists(icon))
        QSKIP("dialog icons not compiled in");
    std::unique_ptr<QDialog> dialog = kind < 3 ? makeResultDialog(kind, "t", "t")
                                               : std::make_unique<AlertSelect>("t", nullptr, "t");
    const QImage shown = iconImage(dialog->windowIcon());
    // Two null images compare equal, so an icon that failed to load on both sides would pass the
    // next comparison without this check.
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, iconImage(QIcon(icon)));
    // Matching the right icon proves little if the pictures look alike, so the shown one must also
    // differ from the others. For "err" that means hint and success; "info" and "select" share the
    // hint picture, which is skipped by its path.
    for (const char* other : { ":/Resources/Icons/hint.png", ":/Resources/Icons/success.png",
                               ":/Resources/Icons/error.png" })
    {
        if (icon != other && QFile::exists(other))
            QVERIFY(shown != iconImage(QIcon(other)));
    }
}

// The text is far too wide for one line at 240 pixels. The size is checked only after the window
// is exposed, when the layout has been applied and could have stretched the dialog or its label.
void TestDialogs::longTextWrapsInFixedSize()
{
    const QString text = QString("A rather long result message that cannot fit on one line ").repeated(3);
    for (int kind = 0; kind < 3; ++kind)
    {
        std::unique_ptr<QDialog> dialog = makeResultDialog(kind, text, kDialogKinds[kind]);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(dialog->size(), QSize(240, 140));
        QLabel* label = dialog->findChild<QLabel*>();
        QVERIFY(label->wordWrap());
        QVERIFY(label->width() <= 240);
        dialog->close();
    }
}

// Only the OK button may run the callback; Cancel, Escape and closing the window each count as a
// refusal. The last row passes an empty std::function, which OK has to accept without calling it.
void TestDialogs::selectRunsCallbackOnlyOnOk_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("withCallback");
    QTest::addColumn<int>("calls");
    QTest::newRow("ok") << "ok" << true << 1;
    QTest::newRow("cancel") << "cancel" << true << 0;
    QTest::newRow("escape") << "escape" << true << 0;
    QTest::newRow("close button") << "close" << true << 0;
    QTest::newRow("ok without callback") << "ok" << false << 0;
}

void TestDialogs::selectRunsCallbackOnlyOnOk()
{
    QFETCH(QString, action);
    QFETCH(bool, withCallback);
    QFETCH(int, calls);

    int called = 0;
    bool openDuringCallback = false;
    QString title;
    std::function<void()> onOk;
    if (withCallback)
    {
        // Runs inside the dialog's OK handling. Looking up the active modal widget at that moment
        // tells whether the question is still on screen while the callback works, which
        // closerRecordsQuestionLeftOpenOnce relies on as well.
        onOk = [&]() {
            ++called;
            QWidget* modal = QApplication::activeModalWidget();
            openDuringCallback = modal && modal->isVisible() && dynamic_cast<AlertSelect*>(modal);
        };
    }

    ModalCatcher catcher([&](QWidget* modal) {
        title = modal->windowTitle();
        if (action == "ok")
            buttonWithText(modal, "OK")->click();
        else if (action == "cancel")
            buttonWithText(modal, "Cancel")->click();
        else if (action == "escape")
            QTest::keyClick(modal, Qt::Key_Escape);
        else
            modal->close();
    });
    Ulbo::AlerSelectMsg("Continue to Config to factory setting ?", onOk, "Revert");

    QCOMPARE(catcher.count(), 1);
    QCOMPARE(title, QString("Revert"));
    QCOMPARE(called, calls);
    // With one call the flag must have been set by the callback; with none it must still have its
    // initial false.
    QCOMPARE(openDuringCallback, calls > 0);
}

// An empty title has to stay empty rather than be replaced by a default, and a null callback must
// be accepted.
void TestDialogs::selectLooks()
{
    AlertSelect dialog("Question?", nullptr, "");
    QCOMPARE(dialog.windowTitle(), QString());
    QCOMPARE(dialog.minimumSize(), QSize(240, 140));
    QCOMPARE(dialog.maximumSize(), QSize(240, 140));
    QLabel* label = dialog.findChild<QLabel*>();
    QVERIFY(label);
    QCOMPARE(label->text(), QString("Question?"));
    QVERIFY(label->wordWrap());
    for (const char* text : { "OK", "Cancel" })
    {
        QPushButton* button = buttonWithText(&dialog, text);
        QVERIFY(button);
        QCOMPARE(button->maximumWidth(), 100);
        QCOMPARE(button->minimumWidth(), 100);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    }
    dialog.show();
    // Button positions mean something only after the layout has run, so the window has to be up
    // before the x values are compared.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // OK sits left of Cancel.
    QVERIFY(buttonWithText(&dialog, "OK")->x() < buttonWithText(&dialog, "Cancel")->x());
    // These are the normal and hover colours that the info row of resultDialogLooks expects, so a
    // change of that blue affects both tests.
    QVERIFY(dialog.styleSheet().contains("#126498"));
    QVERIFY(dialog.styleSheet().contains("#1296db"));
}

void TestDialogs::colourReportsEveryChangeButNotTheStart()
{
    QList<QColor> reported;
    int reportedBeforeChanges = -1;
    QColor shownAtClose;
    QString title;
    ModalCatcher catcher([&](QWidget* modal) {
        ColorSelect* dialog = dynamic_cast<ColorSelect*>(modal);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        // Taken before the first change: a report of the starting colour 10, 20, 30 would already
        // make this 1.
        reportedBeforeChanges = reported.size();
        // Each colour differs from the one before it, so each call is a real change and should
        // give one report. The last has three different channel values, which would expose swapped
        // channels.
        dialog->setCurrentColor(QColor(255, 0, 0));
        dialog->setCurrentColor(QColor(0, 128, 0));
        dialog->setCurrentColor(QColor(1, 2, 3));
        shownAtClose = dialog->currentColor();
        dialog->close();
    });
    Ulbo::AlertColorSelect(10, 20, 30, [&](unsigned char r, unsigned char g, unsigned char b) {
        reported.append(QColor(r, g, b));
    });

    QCOMPARE(catcher.count(), 1);
    QCOMPARE(title, QString("Color selection"));
    QCOMPARE(reportedBeforeChanges, 0);
    QCOMPARE(reported, QList<QColor>({ QColor(255, 0, 0), QColor(0, 128, 0), QColor(1, 2, 3) }));
    QCOMPARE(reported.last(), shownAtClose);
}

void TestDialogs::colourDialogSetup()
{
    ColorSelect dialog(10, 20, 30, nullptr);
    QCOMPARE(dialog.currentColor(), QColor(10, 20, 30));
    // Without OK and Cancel there is nothing to confirm, so the change reports are the only way a
    // choice reaches the caller.
    QVERIFY(dialog.testOption(QColorDialog::NoButtons));
    // No callback: changes are simply not reported.
    dialog.setCurrentColor(QColor(4, 5, 6));
    QCOMPARE(dialog.currentColor(), QColor(4, 5, 6));
}

// The question stays open while its OK runs, and what that runs shows a result
// box: the closer finds the question again after the result has gone.
void TestDialogs::closerRecordsQuestionLeftOpenOnce()
{
    // Has to exist before exec(), which blocks until something answers the question.
    AlertCloser closer;
    bool foundAgain = false;
    int runs = 0;
    AlertSelect question(
        "Revert to factory Settings?",
        [&] {
            // A second answer would start this function again while the first run is still
            // waiting. Returning at once keeps it from nesting further, and runs, already raised
            // to 2, makes the test fail.
            if (++runs > 1)
                return;  // answered twice
            AlertInfo result("Done", "Tip");
            result.exec();
            // Until the closer has found the question open three more times.
            const int seen = closer.sightings();
            // qWait processes events, which lets the closer go on looking while this callback
            // holds the question open. If seen is 2, the loop ends at 5 sightings, or earlier if
            // the question disappears.
            while (question.isVisible() && closer.sightings() < seen + 3)
                QTest::qWait(5);
            // Tells the two ways out of the loop apart: still visible means that the further
            // sightings happened, hidden means that the question was closed too early.
            foundAgain = question.isVisible();
        },
        "Revert");
    question.exec();

    QVERIFY(foundAgain);
    QCOMPARE(runs, 1);
    // The question was sighted again after the result box had gone, yet its text may appear only
    // once, ahead of the box that its OK opened.
    QCOMPARE(closer.texts(), (QStringList{"Revert to factory Settings?", "Done"}));
}

QTEST_MAIN(TestDialogs)
#include "tst_common_dialogs.moc"

// Start-up and shutdown of the whole program, each case with its own
// application object made by runApplication.

#include "AppTestRig.h"
#include "Application.h"
#include "FileDialogAnswer.h"
#include "BaseProductView.h"
#include "ImageTextWidget.h"
#include "MainView.h"
#include "MidiService.h"
#include "SimController.h"
#include "VirtualMidiService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSharedMemory>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QSettings>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTextCodec>
#include <QTimer>

#include <cstdio>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The program's own guard with a key no other process holds, so a running
// Velmora on the machine changes nothing here.
const QString kKey = QString("velmora-test-%1").arg(getpid());

struct SeenBox
{
    QString title;
    QString text;
    bool styled = false;   // the application style sheet was set
    bool withIcon = false; // the application icon was set
    bool anyMainView = false;
};
QList<SeenBox> s_boxes;
bool s_answerBoxes = true; // false while a case answers its boxes itself
VirtualMidiService* s_service = nullptr;

MainView* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* view = qobject_cast<MainView*>(w))
            return view;
    return nullptr;
}

// Every application object gets a timer that closes message boxes as they
// show up, so no box is left blocking.
void watchForBoxes()
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A box before the main window (another instance runs) is always answered.
        if (!box || (!s_answerBoxes && mainWindow()))
            return;
        SeenBox seen;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.styled = !qApp->styleSheet().isEmpty();
        seen.withIcon = !qApp->windowIcon().isNull();
        for (QWidget* w : QApplication::topLevelWidgets())
            seen.anyMainView = seen.anyMainView || qobject_cast<MainView*>(w);
        s_boxes << seen;
        box->done(QMessageBox::Ok);
    });
    timer->start(20);
}
Q_COREAPP_STARTUP_FUNCTION(watchForBoxes)

int run(const std::function<void()>& afterShow = {})
{
    static int argc = 1;
    static char name[] = "velmora";
    static char* argv[] = {name, nullptr};
    return runApplication(argc, argv, afterShow, kKey);
}

// A normal start: records what the running program looks like, then closes
// the main window, which ends it.
struct NormalStart
{
    bool shown = false;
    QString title;
    QByteArray codec;
    bool styled = false;
    int result = -1;
};

NormalStart startAndClose()
{
    NormalStart start;
    start.result = run([&] {
        MainView* w = mainWindow();
        start.shown = w && w->isVisible();
        start.title = w ? w->windowTitle() : QString();
        start.codec = QTextCodec::codecForLocale()->name();
        start.styled = !qApp->styleSheet().isEmpty();
        QTimer::singleShot(0, w, [w] { w->close(); });
        QTimer::singleShot(10000, [] { qApp->exit(99); }); // never hang
    });
    return start;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsBesideARunningProgram();
    void segmentOfKilledInstanceDoesNotBlock();
    void runningInstanceIsLeftAlone();
    void closingAnEditorKeepsTheProgram();
    void escapeOnTheMainWindowEndsTheProgram();
    void closingABoxInAnEditorKeepsTheProgram_data();
    void closingABoxInAnEditorKeepsTheProgram();
    void filesUnderANonAsciiFolder();
    void portChangesPrintNothing();
    void fileDialogStateStaysOutOfTheHome();
};

void TestStartup::initTestCase()
{
    s_service = new VirtualMidiService; // outlives the port-watch threads
    MidiService::setCurrent(s_service);
}

void TestStartup::startsBesideARunningProgram()
{
    QCOMPARE(QString(kInstanceKey), QString("XfuitclTauhvzoxoizUlw"));
    // The program's own key is held, by a Velmora running here or else by us.
    QSharedMemory program;
    program.setKey(kInstanceKey);
    QVERIFY(program.attach() || program.create(1));

    s_boxes.clear();
    const NormalStart start = startAndClose();
    QCOMPARE(start.result, 0);
    QVERIFY(s_boxes.isEmpty());
    QVERIFY(start.shown);
    QVERIFY(program.isAttached());
}

void TestStartup::segmentOfKilledInstanceDoesNotBlock()
{
    // A child makes the segment and dies without detaching.
    const pid_t child = fork();
    if (child == 0) {
        QSharedMemory segment;
        segment.setKey(kKey);
        _exit(segment.create(1) ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The next start runs as if nothing had been left behind.
    s_boxes.clear();
    const QByteArray systemCodec = QTextCodec::codecForLocale()->name();
    const NormalStart start = startAndClose();
    QCOMPARE(start.result, 0);
    QVERIFY(s_boxes.isEmpty());
    QVERIFY(start.shown);
    QCOMPARE(start.title, QString("Velmora"));
    QCOMPARE(start.codec, systemCodec); // file names as the system spells them
    QVERIFY(start.styled);
}

void TestStartup::runningInstanceIsLeftAlone()
{
    QSharedMemory running;
    running.setKey(kKey);
    QVERIFY(running.create(1));

    s_boxes.clear();
    QCOMPARE(run([] { qApp->exit(98); }), 0);
    QCOMPARE(s_boxes.size(), 1);
    QCOMPARE(s_boxes.at(0).title, QString("Error"));
    QCOMPARE(s_boxes.at(0).text, QString("Another instance of the application is already running."));
    QVERIFY(s_boxes.at(0).styled);
    QVERIFY(s_boxes.at(0).withIcon);
    QVERIFY(!s_boxes.at(0).anyMainView);
    QVERIFY(running.isAttached());
    QSharedMemory other;
    other.setKey(kKey);
    QVERIFY(other.attach());
    other.detach();
    running.detach();

    // Once it has gone, a start runs and releases the key again when it ends.
    QCOMPARE(startAndClose().result, 0);
    QSharedMemory after;
    after.setKey(kKey);
    QVERIFY(!after.attach());
}

void TestStartup::closingAnEditorKeepsTheProgram()
{
    bool editorClosed = false;
    bool stillRunning = false;
    const int result = run([&] {
        MainView* w = mainWindow();
        // An editor's run as the main window does it: the window hides and
        // only the editor is visible; its close button must not end the program.
        auto* editor = new BaseProductView(nullptr);
        w->hide();
        editor->show();
        QTimer::singleShot(50, editor, [&, editor] { editorClosed = editor->close(); });
        QTimer::singleShot(400, w, [&, w, editor] {
            stillRunning = true;
            delete editor;
            w->show();
            w->close(); // the main window's close ends it
        });
        QTimer::singleShot(10000, [] { qApp->exit(99); });
    });
    QCOMPARE(result, 0);
    QVERIFY(editorClosed);
    QVERIFY(stillRunning);
}

void TestStartup::escapeOnTheMainWindowEndsTheProgram()
{
    bool pressed = false;
    const int result = run([&] {
        MainView* w = mainWindow();
        QTimer::singleShot(0, w, [&, w] {
            pressed = true;
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QTimer::singleShot(10000, [] { qApp->exit(99); });
    });
    QVERIFY(pressed);
    QCOMPARE(result, 0);
}

namespace {

enum class CloseBy { Button, Return, TitleBar };

} // namespace

void TestStartup::closingABoxInAnEditorKeepsTheProgram_data()
{
    QTest::addColumn<QString>("command");  // the editor's button
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<QString>("text");     // the box it shows
    QTest::addColumn<int>("answer");       // the box's button pressed
    QTest::addColumn<int>("closeBy");

    const QString save = "m_btnSaveConfig";
    const int ok = QMessageBox::Ok;
    QTest::newRow("saved, OK") << save << false << "Save Config Succeed!" << ok << int(CloseBy::Button);
    QTest::newRow("saved, Return") << save << false << "Save Config Succeed!" << ok << int(CloseBy::Return);
    QTest::newRow("saved, title bar") << save << false << "Save Config Succeed!" << ok << int(CloseBy::TitleBar);
    QTest::newRow("write failed, OK") << save << true << "Write data failed !" << ok << int(CloseBy::Button);
    QTest::newRow("factory question, No") << "m_btnResetFactory" << false << "Continue to Config to factory setting ?"
                                          << int(QMessageBox::No) << int(CloseBy::Button);
}

void TestStartup::closingABoxInAnEditorKeepsTheProgram()
{
#if !defined(VELMORA_HAVE_ORVIK)
    QSKIP("the 25-key editor is not part of this build");
#endif
    QFETCH(QString, command);
    QFETCH(bool, saveFails);
    QFETCH(QString, text);
    QFETCH(int, answer);
    QFETCH(int, closeBy);

    SimController orvik(*s_service, SimModel::Orvik, "ORVIK_1", "Keys");
    QVERIFY(orvik.plug());
    if (saveFails)
        orvik.addFault(SimController::Fault::NoReply, SimController::RequestKind::Save);

    // Each step waits for the state the one before it leads to.
    enum Step { Connect, Command, Box, Editor, MainWindow, Done };
    Step step = Connect;
    QString shownText;
    bool askedToEnd = false;
    bool endedUnasked = false;
    s_answerBoxes = false;
    const int result = run([&] {
        MainView* w = mainWindow();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, w, [&] { endedUnasked = !askedToEnd; });
        auto* driver = new QTimer(w);
        QObject::connect(driver, &QTimer::timeout, w, [&, w] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* editor = qobject_cast<BaseProductView*>(modal);
            if (step == Connect) {
                auto* card = w->findChild<ImageTextWidget*>();
                if (card && w->isVisible()) {
                    step = Command;
                    clickConnect(card);
                }
            } else if (step == Command && editor) {
                step = Box;
                // The box runs inside the click: clicked from an event of its own.
                auto* button = editor->findChild<QPushButton*>(command);
                QTimer::singleShot(0, button, [button] { button->click(); });
            } else if (step == Box) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                if (!box || !box->isVisible())
                    return;
                shownText = box->text();
                step = Editor;
                if (closeBy == int(CloseBy::Return))
                    QTest::keyClick(box, Qt::Key_Return);
                else if (closeBy == int(CloseBy::TitleBar))
                    box->close();
                else
                    box->button(QMessageBox::StandardButton(answer))->click();
            } else if (step == Editor && editor && !editor->isHidden()) {
                step = MainWindow;
                editor->reject();
            } else if (step == MainWindow && !modal && w->isVisible()) {
                step = Done;
                askedToEnd = true;
                w->close();
            }
        });
        driver->start(20);
        QTimer::singleShot(60000, [] { qApp->exit(99); }); // never hang
    });
    s_answerBoxes = true;
    orvik.unplug();
    QCOMPARE(shownText, text);
    QCOMPARE(int(step), int(Done));
    QVERIFY(!endedUnasked);
    QCOMPARE(result, 0);
}

namespace {

// Runs steps one after the other from the event loop: each is asked again on
// every tick until it reports that it is done.
void runSteps(QObject* owner, QList<std::function<bool()>> steps)
{
    auto* driver = new QTimer(owner);
    auto remaining = std::make_shared<QList<std::function<bool()>>>(std::move(steps));
    QObject::connect(driver, &QTimer::timeout, owner, [driver, remaining] {
        if (remaining->isEmpty())
            driver->stop();
        else if (remaining->first()())
            remaining->removeFirst();
    });
    driver->start(20);
}

// The file system's own bytes for a path: UTF-8, whatever codec Qt uses.
QByteArray onDisk(const QString& path)
{
    QByteArray bytes;
    if (FILE* f = std::fopen(path.toUtf8().constData(), "rb")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, int(n));
        std::fclose(f);
    }
    return bytes;
}

} // namespace

void TestStartup::filesUnderANonAsciiFolder()
{
#if !defined(VELMORA_HAVE_ORVIK)
    QSKIP("the 25-key editor is not part of this build");
#endif
    // A folder and a preset file made by the system, named in UTF-8.
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString folder = temp.path() + QString::fromUtf8("/jos\u00e9/Pr\u00e9r\u00e9glages \u4e50\u5668");
    QVERIFY(::mkdir((temp.path() + QString::fromUtf8("/jos\u00e9")).toUtf8().constData(), 0700) == 0);
    QVERIFY(::mkdir(folder.toUtf8().constData(), 0700) == 0);
    const QString imported = folder + QString::fromUtf8("/a\u00f1o.zeph");
    const QByteArray preset(474, char(0x01));
    {
        FILE* f = std::fopen(imported.toUtf8().constData(), "wb");
        QVERIFY(f);
        QCOMPARE(std::fwrite(preset.constData(), 1, size_t(preset.size()), f), size_t(preset.size()));
        std::fclose(f);
    }
    const QString exported = folder + QString::fromUtf8("/s\u00fc\u00df.zeph");

    SimController orvik(*s_service, SimModel::Orvik, "ORVIK_1", "Keys");
    QVERIFY(orvik.plug());
    s_boxes.clear();
    std::size_t requestsBeforeImport = 0;
    bool done = false;
    const int result = run([&] {
        MainView* w = mainWindow();
        auto editor = [] { return qobject_cast<BaseProductView*>(QApplication::activeModalWidget()); };
        auto command = [editor](const char* name) {
            QPushButton* button = editor()->findChild<QPushButton*>(name);
            // The command's dialogs run inside the click: clicked from an event of its own.
            QTimer::singleShot(0, button, [button] { button->click(); });
        };
        auto answer = [](const QString& path) {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog)
                answerFileDialog(dialog, path);
            return dialog != nullptr;
        };
        runSteps(w, {
            [w] {
                auto* card = w->findChild<ImageTextWidget*>();
                if (card && w->isVisible())
                    clickConnect(card);
                return card != nullptr;
            },
            [=] {
                if (editor())
                    command("m_btnExportConfig");
                return editor() != nullptr;
            },
            [=] { return answer(exported); },
            [=] { return editor() != nullptr && s_boxes.size() == 1; },
            [=, &orvik, &requestsBeforeImport] {
                requestsBeforeImport = orvik.requestCount();
                command("m_btnImportConfig");
                return true;
            },
            [=] { return answer(imported); },
            [=] {
                if (!editor() || s_boxes.size() != 2)
                    return false;
                editor()->reject();
                return true;
            },
            [w, &done] {
                if (QApplication::activeModalWidget() || !w->isVisible())
                    return false;
                done = true;
                w->close();
                return true;
            },
        });
        QTimer::singleShot(60000, [] { qApp->exit(99); }); // never hang
    });
    QStringList texts;
    for (const SeenBox& box : qAsConst(s_boxes))
        texts << box.text;
    QVERIFY2(done, qPrintable(texts.join(" | ")));
    QCOMPARE(result, 0);
    QCOMPARE(s_boxes.size(), 2);
    QCOMPARE(s_boxes.at(0).text, QString("Export success!"));
    QCOMPARE(s_boxes.at(1).text, QString("Import success!"));
    QCOMPARE(onDisk(exported).size(), 474);

    // The file's bytes went to the device as the preset.
    const std::vector<SimController::Request> log = orvik.requests();
    bool written = false;
    for (std::size_t i = requestsBeforeImport; i < log.size(); ++i)
        written = written || (log[i].kind == SimController::RequestKind::Write && log[i].data == preset);
    QVERIFY(written);
    orvik.unplug();
}

namespace {

// Everything that passes the program's logging rules, from any thread.
std::mutex s_printedMutex;
QStringList s_printed;
QtMessageHandler s_passOn = nullptr;

void recordPrinted(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        std::lock_guard<std::mutex> lock(s_printedMutex);
        s_printed << text;
    }
    s_passOn(type, context, text);
}

} // namespace

void TestStartup::portChangesPrintNothing()
{
    s_passOn = qInstallMessageHandler(recordPrinted);
    const auto restore = qScopeGuard([] { qInstallMessageHandler(s_passOn); });
    SimController orvik(*s_service, SimModel::Orvik, "ORVIK_1", "Keys");
    bool listed = false;
    const int result = run([&] {
        MainView* w = mainWindow();
        // Plugged once the program runs: only the port watch, which has its
        // debug line for a change, makes it list the controller.
        orvik.plug();
        runSteps(w, {[&, w] {
            listed = w->findChild<ImageTextWidget*>() != nullptr;
            if (listed)
                w->close();
            return listed;
        }});
        QTimer::singleShot(60000, [] { qApp->exit(99); }); // never hang
    });
    orvik.unplug();
    QVERIFY(listed);
    QCOMPARE(result, 0);
    std::lock_guard<std::mutex> lock(s_printedMutex);
    QVERIFY2(!s_printed.contains("Thread detect MIDI out dev changed ...."), qPrintable(s_printed.join('\n')));
}

void TestStartup::fileDialogStateStaysOutOfTheHome()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString kept;
    bool answered = false;
    const int result = run([&] {
        MainView* w = mainWindow();
        kept = QSettings(QSettings::UserScope, "QtProject").fileName();
        {
            QFileDialog dialog(nullptr, "Exporting configuration", dir.path());
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            answerFileDialog(&dialog, dir.filePath("chosen.zeph"));
            answered = dialog.exec() == QDialog::Accepted;
        }  // the dialog keeps its state as it goes
        QTimer::singleShot(0, w, [w] { w->close(); });
        QTimer::singleShot(10000, [] { qApp->exit(99); }); // never hang
    });
    QCOMPARE(result, 0);
    QVERIFY(answered);
    for (const QString& home : {QDir::homePath(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)})
        QVERIFY2(!kept.startsWith(home + '/'), qPrintable(kept));
    QVERIFY(!QFileInfo::exists(kept));
}

QTEST_APPLESS_MAIN(TestStartup)
#include "tst_startup.moc"

#include "AppTestRig.h"

#include "CUSBConnect.h"
#include "ImageTextWidget.h"
#include "MaskWidget.h"
#include "MidiDetectThread.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QTimerEvent>

CountingService::CountingService()
    : m_guiThread(std::this_thread::get_id())
{
}

std::unique_ptr<MidiInput> CountingService::createInput(const std::string& clientName, unsigned int queueSizeLimit)
{
    // The GUI thread is the one that constructed the service, so the first call of testService has
    // to come from there. Inputs made on other threads are passed on uncounted.
    if (std::this_thread::get_id() == m_guiThread)
        ++m_guiInputs;
    return m_inner.createInput(clientName, queueSizeLimit);
}

std::unique_ptr<MidiOutput> CountingService::createOutput(const std::string& clientName)
{
    return m_inner.createOutput(clientName);
}

CountingService& testService()
{
    // Made and installed on the first call. Nothing deletes it, so clients that live until the
    // process ends still have their service.
    static CountingService* s_service = [] {
        auto* service = new CountingService;
        MidiService::setCurrent(service);
        return service;
    }();
    return *s_service;
}

BarePort::BarePort(const std::string& name, Kind kind)
{
    VirtualMidiService& service = testService().virtualService();
    // The kinds are bits, so one BarePort can offer both. A destination needs an input client and
    // a source an output client. Both are made on the inner service and so stay out of
    // m_guiInputs.
    if (kind & Destination) {
        m_destination = service.createInput("bare " + name, 100);
        m_destination->ignoreTypes(false, false, false);
        // Set before the port opens, so no message can arrive without a callback to take it.
        m_destination->setCallback(&BarePort::callback, this);
        m_destination->openVirtualPort(name);
    }
    if (kind & Source) {
        m_source = service.createOutput("bare " + name);
        m_source->openVirtualPort(name);
    }
}

BarePort::~BarePort()
{
    // Waits for a callback in progress, which still uses this object.
    m_destination.reset();
    m_source.reset();
}

void BarePort::callback(double, std::vector<unsigned char>*, void* self)
{
    auto* port = static_cast<BarePort*>(self);
    // Runs on the service's dispatcher thread. The count rises only after the hook has returned.
    if (port->onReceive)
        port->onReceive();
    ++port->m_received;
}

ModalCatcher::ModalCatcher()
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Editors are dialogs too, and are left open for the test to drive.
        if (!dialog || qobject_cast<BaseProductView*>(dialog))
            return;
        Box box;
        box.title = dialog->windowTitle();
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                box.texts << label->text();
        boxes << box;
        dialog->done(QDialog::Accepted);
    });
    m_timer.start();
}

TestEditor::TestEditor(CUSBConnect* conn, int userBlocks)
    : BaseProductView(conn, nullptr, Qt::WindowFlags())
    , m_userBlocks(userBlocks)
{
    resize(640, 400);
    readAll();
    startTimer(100);
}

void TestEditor::ConnectStateChange()
{
    stateChanges.push_back(m_bConnected);
    if (m_bConnected)
        readAll();
}

void TestEditor::timerEvent(QTimerEvent*)
{
    // While unplugged or with polling off the timer keeps ticking but reads nothing.
    if (m_bConnected && polling)
        readDevice();
}

void TestEditor::readDevice()
{
    unsigned char buffer[16];
    ++reads;
    if (m_pUsbConnect->flash_read(FLASH_GLOBAL, 0, buffer, sizeof buffer, nullptr))
        global = QByteArray(reinterpret_cast<const char*>(buffer), int(sizeof buffer));
    else
        ++failedReads;
}

bool TestEditor::readAsEditor()
{
    unsigned char buffer[16];
    return deviceRead(FLASH_GLOBAL, 0, buffer, sizeof buffer);
}

void TestEditor::readAll()
{
    readDevice();
    if (m_userBlocks <= 0)
        return;
    QByteArray buffer(m_userBlocks * int(CUSBConnect::READ_BLOCK), '\0');
    const bool ok = m_pUsbConnect->flash_read(FLASH_USER, 0, reinterpret_cast<unsigned char*>(buffer.data()),
                                              unsigned(buffer.size()), nullptr);
    user = ok ? buffer : QByteArray();
}

ImageTextWidget* TestMainView::card(int index) const
{
    QLayout* layout = findChild<QWidget*>("w_deviceList")->layout();
    QLayoutItem* item = layout->itemAt(index);
    // Null for an index out of range and for an item that holds no ImageTextWidget.
    return item ? qobject_cast<ImageTextWidget*>(item->widget()) : nullptr;
}

int TestMainView::cardCount() const
{
    return findChild<QWidget*>("w_deviceList")->layout()->count();
}

void TestMainView::postPortChange()
{
    g_boMidiDevChanged = true;
    // Handled later by the event loop, which then owns and deletes the event. The id is the one
    // timerEvent saw last.
    QCoreApplication::postEvent(this, new QTimerEvent(watchTimerId));
}

void TestMainView::rescanNow()
{
    g_boMidiDevChanged = true;
    QTimerEvent tick(watchTimerId);
    // Runs the handler directly, so it has finished when this returns.
    MainView::timerEvent(&tick);
}

void TestMainView::timerEvent(QTimerEvent* e)
{
    watchTimerId = e->timerId();
    MainView::timerEvent(e);
}

BaseProductView* TestMainView::createView(const QString& name, CUSBConnect* conn)
{
    requested << name;
    if (onCreate)
        onCreate();
    BaseProductView* view = shippedEditors ? MainView::createView(name, conn) : new TestEditor(conn, userBlocks);
    builtClass = view ? QString(view->metaObject()->className()) : QString();
    return view;
}

EditorCloser::EditorCloser()
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (auto* editor = qobject_cast<BaseProductView*>(QApplication::activeModalWidget())) {
            editor->reject();
            ++closed;
        }
    });
    m_timer.start();
}

ShowWatch::ShowWatch()
{
    qApp->installEventFilter(this);
}

bool ShowWatch::eventFilter(QObject* watched, QEvent* e)
{
    auto* view = qobject_cast<BaseProductView*>(watched);
    if (view && e->type() == QEvent::Show && !seen) {
        seen = true;
        connected = view->m_bConnected;
        masked = view->m_pMaskWidget->isVisibleTo(view);
    }
    return false;
}

bool runInEditor(const std::function<void()>& start, const std::function<void(TestEditor*)>& script, int timeoutMs)
{
    bool ran = false;
    bool ended = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* editor = qobject_cast<TestEditor*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        // Stopped first, so an event loop run by the script cannot start the script a second time.
        poll.stop();
        ran = true;
        script(editor);
        editor->reject();
    });
    poll.start();
    start();
    // The editor runs inside this wait; it ends when the script closed it.
    QElapsedTimer clock;
    // The time limit starts only after start has returned. If no editor appears within it, the
    // result is false.
    clock.start();
    while (!(ran && !qobject_cast<TestEditor*>(QApplication::activeModalWidget())) && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    ended = ran && !qobject_cast<TestEditor*>(QApplication::activeModalWidget());
    return ended;
}

void clickConnect(ImageTextWidget* card)
{
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(card, &enter);
    QTest::mouseClick(card->connectButton(), Qt::LeftButton);
}

int requestsOf(const SimController& controller, SimController::RequestKind kind)
{
    int count = 0;
    for (const SimController::Request& r : controller.requests())
        count += r.kind == kind;
    return count;
}

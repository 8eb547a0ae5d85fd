// Application directory, event pumping, the busy wait and the "Message" box.
#include "MessageBoxRecord.h"
#include "Ulbo.h"

#include <QAbstractEventDispatcher>
#include <QtTest>

#include <ctime>

namespace {

// CPU time the calling thread has used. A busy wait spends its whole length
// there; time the thread waits for a processor is not counted.
qint64 threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    void appDirEndsInOneSlash();
    void pumpRunsPendingEvents();
    void sleepWaitsWithoutEvents_data();
    void sleepWaitsWithoutEvents();
    void messageBox_data();
    void messageBox();
};

void TestMessages::appDirEndsInOneSlash()
{
    const QString first = Ulbo::GetAppDir();
    QCOMPARE(first, QCoreApplication::applicationDirPath() + '/');
    QVERIFY(first.endsWith('/'));
    QVERIFY(!first.endsWith("//"));
    QCOMPARE(Ulbo::GetAppDir(), first);
}

void TestMessages::pumpRunsPendingEvents()
{
    bool ran = false;
    QMetaObject::invokeMethod(this, [&ran]() { ran = true; }, Qt::QueuedConnection);
    // The dispatcher says when it is about to sleep until events come; woken
    // at once, a pump that waits returns instead of hanging the test.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    int waits = 0;
    const QMetaObject::Connection watch =
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&waits, dispatcher] {
            ++waits;
            dispatcher->wakeUp();
        });
    QVERIFY(Ulbo::PeekAndPump());
    QVERIFY(ran);
    // Nothing pending: returns without waiting for events.
    QVERIFY(Ulbo::PeekAndPump());
    disconnect(watch);
    QCOMPARE(waits, 0);
}

void TestMessages::sleepWaitsWithoutEvents_data()
{
    QTest::addColumn<unsigned>("ms");
    QTest::newRow("0") << 0u;
    QTest::newRow("1") << 1u;
    QTest::newRow("5") << 5u;
    QTest::newRow("30") << 30u;
}

void TestMessages::sleepWaitsWithoutEvents()
{
    QFETCH(unsigned, ms);
    bool ran = false;
    QMetaObject::invokeMethod(this, [&ran]() { ran = true; }, Qt::QueuedConnection);

    QElapsedTimer timer;
    timer.start();
    const qint64 cpuBefore = threadCpuMs();
    Ulbo::Sleep(ms);
    const qint64 cpu = threadCpuMs() - cpuBefore;
    const qint64 elapsed = timer.elapsed();

    QVERIFY2(elapsed >= qint64(ms), qPrintable(QString("waited %1 ms").arg(elapsed)));
    // Not longer than asked: the thread spun at most about ms, whatever time
    // it lost to other work on a loaded machine.
    QVERIFY2(cpu < qint64(ms) + 500, qPrintable(QString("spun %1 ms").arg(cpu)));
    QVERIFY(!ran);
    QCoreApplication::processEvents();
    QVERIFY(ran);
}

enum MessageCall
{
    CallText,
    CallInt,
    CallFormatHex,
    CallFormatDecimal,
    CallFormatUtf8,
    CallFormatPlain
};

void TestMessages::messageBox_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text with percent signs") << int(CallText) << "100% done %d %s %1" << 0 << "100% done %d %s %1";
    QTest::newRow("negative number") << int(CallInt) << "" << -5 << "-5";
    QTest::newRow("zero") << int(CallInt) << "" << 0 << "0";
    QTest::newRow("large number") << int(CallInt) << "" << 123456 << "123456";
    QTest::newRow("hex two digits") << int(CallFormatHex) << "" << 10 << "Checksum error,calc=0A, got=FF";
    QTest::newRow("decimal") << int(CallFormatDecimal) << "" << 0
                             << "Data length error,need 34 bytes,got 12 bytes";
    QTest::newRow("utf-8 format") << int(CallFormatUtf8) << "" << 0
                                  << QString::fromUtf8("读取回复码长度错误,需要8字节,收到3字节");
    QTest::newRow("plain literal") << int(CallFormatPlain) << "" << 0 << "Cmd type error";
}

void TestMessages::messageBox()
{
    QFETCH(int, call);
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(QString, shown);

    MessageBoxRecord record;
    ModalCatcher catcher(recordAndAccept(record));
    switch (call)
    {
    case CallText:
        Ulbo::AfxMessageBox(text);
        break;
    case CallInt:
        Ulbo::AfxMessageBox(value);
        break;
    case CallFormatHex:
        Ulbo::AfxMessageBox("Checksum error,calc=%.2X, got=%.2X", value, 255);
        break;
    case CallFormatDecimal:
        Ulbo::AfxMessageBox("Data length error,need %d bytes,got %d bytes", 34, 12);
        break;
    case CallFormatUtf8:
        Ulbo::AfxMessageBox("读取回复码长度错误,需要%d字节,收到%d字节", 8, 3);
        break;
    case CallFormatPlain:
        Ulbo::AfxMessageBox("Cmd type error");
        break;
    }

    QCOMPARE(record.count, 1);
    QCOMPARE(record.title, QString("Message"));
    QCOMPARE(record.text, shown);
    QCOMPARE(record.icon, QMessageBox::Information);
    QCOMPARE(record.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

QTEST_MAIN(TestMessages)
#include "tst_common_messages.moc"

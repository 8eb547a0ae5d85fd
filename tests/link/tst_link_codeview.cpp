/*
 * Sends raw MIDI bytes from a simulated controller and checks the text, colour and size of the
 * lines that Ulbo::showSysEx adds to a text view. Bytes go from sendRaw through the in-process
 * service into the connection, and showSysEx takes them from there. The link has to be open before
 * anything is sent, and settle has to run before showSysEx, or the view could be filled from only
 * part of the bytes.
 */
#include "MidiCodeView.h"
#include "SimLink.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QtTest>

namespace {

// "text|colour|point size" per line of the view.
QStringList linesOf(QPlainTextEdit& view)
{
    QStringList lines;
    // An empty document still holds one block, so without this check an empty view would count as
    // one line.
    if (view.document()->isEmpty())
        return lines;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        // The first fragment stands for the whole line; a format that changes further along is not
        // noticed.
        const QTextCharFormat format = block.begin().fragment().charFormat();
        lines << QString("%1|%2|%3")
                     .arg(block.text(), format.foreground().color().name())
                     .arg(format.fontPointSize());
    }
    return lines;
}

} // namespace

class TestCodeView : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void emptyHandOverLeavesTheView();
    void messageSplitAcrossCalls();
};

void TestCodeView::lines_data()
{
    QTest::addColumn<QList<QByteArray>>("messages");
    QTest::addColumn<QStringList>("lines");

    // Each byte is followed by a blank, the last one too, hence the blank before the first bar.
    QTest::newRow("note on") << QList<QByteArray>{hexBytes("90 3C 7F")}
                             << QStringList{"Note ON - 90 3C 7F |#00ff00|8"};
    QTest::newRow("program change then note off")
        << QList<QByteArray>{hexBytes("C5 0A"), hexBytes("80 3C 00")}
        << QStringList{"Program Change - C5 0A |#00ffff|8", "Note OFF - 80 3C 00 |#ff0000|8"};
    QTest::newRow("sysex") << QList<QByteArray>{hexBytes("F0 00 59 11 F7")}
                           << QStringList{"SyeEx - F0 00 59 11 F7 |#70ff70|8"};
    // Neither the unfinished SysEx nor the note that breaks it off gives a line.
    QTest::newRow("sysex cancelled by a status")
        << QList<QByteArray>{hexBytes("F0 01 02 90 3C 7F")} << QStringList{};
    QTest::newRow("note cut by the end") << QList<QByteArray>{hexBytes("90 3C")} << QStringList{};
    QTest::newRow("system bytes") << QList<QByteArray>{hexBytes("F8"), hexBytes("FE")} << QStringList{};
    QTest::newRow("digits and case")
        << QList<QByteArray>{hexBytes("B0 05 7F"), hexBytes("E1 00 40"), hexBytes("AB 3C 10"), hexBytes("D3 7F")}
        << QStringList{"Control/Mode Change - B0 05 7F |#ff00f0|8", "Pitch Bend - E1 00 40 |#ffff00|8",
                       "Poly Aftertouch - AB 3C 10 |#0f0fff|8", "Channel Aftertouch - D3 7F |#ff00ff|8"};
    // The 3E 7F after the complete note is not read as a second Note ON, and a lone F7 shows
    // nothing.
    QTest::newRow("no running status")
        << QList<QByteArray>{hexBytes("90 3C 7F 3E 7F"), hexBytes("F7"), hexBytes("C0 01")}
        << QStringList{"Note ON - 90 3C 7F |#00ff00|8", "Program Change - C0 01 |#00ffff|8"};
    // The 91 that cuts off the first note does not start a message of its own; display resumes
    // with the 80.
    QTest::newRow("note interrupted by a note")
        << QList<QByteArray>{hexBytes("90 3C 91 3D 7F 80 3C 00")}
        << QStringList{"Note OFF - 80 3C 00 |#ff0000|8"};
}

void TestCodeView::lines()
{
    QFETCH(QList<QByteArray>, messages);
    QFETCH(QStringList, lines);

    SimLink link;
    QVERIFY(link.open());
    for (const QByteArray& m : messages)
        QVERIFY(link.device.sendRaw(m));
    link.settle();

    QPlainTextEdit view;
    Ulbo::showSysEx(link.conn.get(), &view);
    QCOMPARE(linesOf(view), lines);
    if (!lines.isEmpty()) {
        QVERIFY(view.textCursor().atEnd());
        QVERIFY(!view.textCursor().hasSelection());
    }
}

void TestCodeView::emptyHandOverLeavesTheView()
{
    SimLink link;
    QPlainTextEdit view;
    view.setPlainText("first\nsecond");
    QTextCursor start = view.textCursor();
    // At position 0 with text behind it, a cursor moved to the end would be noticed.
    start.movePosition(QTextCursor::Start);
    view.setTextCursor(start);

    Ulbo::showSysEx(link.conn.get(), &view); // closed connection
    QVERIFY(link.open());
    Ulbo::showSysEx(link.conn.get(), &view); // nothing received
    QCOMPARE(view.toPlainText(), QString("first\nsecond"));
    QCOMPARE(view.textCursor().position(), 0);
}

// A SysEx cut by the end of one hand-over shows as far as it goes; its rest
// shows nothing with the next call.
void TestCodeView::messageSplitAcrossCalls()
{
    SimLink link;
    QVERIFY(link.open());
    // 602 bytes in all: F0, 600 data bytes and F7. One hand-over holds 520, so the first call
    // shows F0 and 519 data bytes. The remaining 81 data bytes and F7 come ahead of the note in
    // the second call.
    QByteArray longSysEx = hexBytes("F0");
    longSysEx += QByteArray(600, '\x11');
    longSysEx += hexBytes("F7");
    QVERIFY(link.device.sendRaw(longSysEx));
    QVERIFY(link.device.sendRaw(hexBytes("90 3C 7F")));
    link.settle();

    QPlainTextEdit view;
    Ulbo::showSysEx(link.conn.get(), &view);
    QString first = "SyeEx - F0 ";
    for (int i = 0; i < 519; ++i)
        first += "11 ";
    QCOMPARE(linesOf(view), QStringList{first + "|#70ff70|8"});

    Ulbo::showSysEx(link.conn.get(), &view);
    QCOMPARE(linesOf(view).size(), 2);
    QCOMPARE(linesOf(view).last(), QString("Note ON - 90 3C 7F |#00ff00|8"));
}

QTEST_MAIN(TestCodeView)
#include "tst_link_codeview.moc"

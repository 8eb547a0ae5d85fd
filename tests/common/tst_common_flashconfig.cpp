// Flash layout file reader of the device link.
#include "CFlashConfig.h"

#include <QtTest>

namespace
{
// The fields hold the text exactly as it goes into the file, so a row can include comments, odd
// notations or an empty value that stands for a missing key.
struct Group
{
    QString type, start, end, size;
};

// Writes "[FLASH n]" groups; an empty field leaves its key out.
QString writeLayout(const QTemporaryDir& dir, const QList<Group>& groups)
{
    const QString path = dir.filePath("layout.ini");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    // The stream is declared after the file and so is destroyed first, flushing its text while the
    // file is still open. The layout is complete on disk by the time the caller uses the returned
    // path.
    QTextStream out(&file);
    for (int i = 0; i < groups.size(); ++i)
    {
        const Group& g = groups[i];
        // Groups are numbered from 1, which is the number that appears in error texts such as
        // "FLASH 2 sector size is zero".
        out << "[FLASH " << i + 1 << "]\n";
        if (!g.type.isEmpty())
            out << "TYPE=" << g.type << "\n";
        if (!g.start.isEmpty())
            out << "Start Address=" << g.start << "\n";
        if (!g.end.isEmpty())
            out << "End Address=" << g.end << "\n";
        if (!g.size.isEmpty())
            out << "Sector Size=" << g.size << "\n";
    }
    return path;
}

using Sectors = QList<QPair<quint32, quint32>>;   // address, size

// Turns the sectors into pairs that QCOMPARE can compare as a list. The type is left out here and
// checked separately in load().
Sectors sectorsOf(const CFlashConfig& config)
{
    Sectors sectors;
    for (const t_flash_sector& s : config.m_vecSector)
        sectors.append({ s.addr, s.size });
    return sectors;
}

// The range 0x0 to 0x1000 in steps of 0x400 gives four sectors. The end address is exclusive, so a
// following group has to start at 0x1000.
const Group kFlash1 = { "1", "0x0", "0x1000", "0x400" };
const Sectors kFlash1Sectors = { { 0x0, 0x400 }, { 0x400, 0x400 }, { 0x800, 0x400 }, { 0xC00, 0x400 } };
}

// Needed to pass the list through a test column. It has to stand outside the unnamed namespace
// because it specialises a Qt template.
Q_DECLARE_METATYPE(QList<Group>)

class TestFlashConfig : public QObject
{
    Q_OBJECT

private slots:
    void load_data();
    void load();
    void missingFileKeepsState();
    void parseNumber_data();
    void parseNumber();
    void sectorCount_data();
    void sectorCount();
};

void TestFlashConfig::load_data()
{
    QTest::addColumn<QList<Group>>("groups");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<Sectors>("sectors");
    QTest::addColumn<quint32>("total");

    QTest::newRow("first group without TYPE") << QList<Group>{ { "", "0x0", "0x1000", "0x400" } } << true << ""
                                              << Sectors() << 0u;
    QTest::newRow("one group") << QList<Group>{ kFlash1 } << true << "" << kFlash1Sectors << 0x1000u;
    QTest::newRow("two adjoining groups")
        << QList<Group>{ kFlash1, { "1", "0x1000", "0x3000", "0x800" } } << true << ""
        << kFlash1Sectors + Sectors{ { 0x1000, 0x800 }, { 0x1800, 0x800 }, { 0x2000, 0x800 }, { 0x2800, 0x800 } }
        << 0x3000u;
    QTest::newRow("gap between groups")
        << QList<Group>{ kFlash1, { "1", "0x1100", "0x3000", "0x800" } } << false
        << "FLASH 2 address not follow the last flash" << kFlash1Sectors << 0x1000u;
    QTest::newRow("type differs")
        << QList<Group>{ kFlash1, { "2", "0x1000", "0x3000", "0x800" } } << false
        << "All FLASH should be same type!" << kFlash1Sectors << 0x1000u;
    QTest::newRow("type checked before start")
        << QList<Group>{ kFlash1, { "2", "", "0x3000", "0x800" } } << false
        << "All FLASH should be same type!" << kFlash1Sectors << 0x1000u;
    QTest::newRow("start empty") << QList<Group>{ { "1", "", "0x1000", "0x400" } } << false
                                 << "FLASH start address is empty" << Sectors() << 0u;
    QTest::newRow("end empty") << QList<Group>{ { "1", "0x0", "", "0x400" } } << false
                               << "FLASH end address is empty" << Sectors() << 0u;
    QTest::newRow("end not beyond start") << QList<Group>{ { "1", "0x100", "0x100", "0x10" } } << true << ""
                                          << Sectors() << 0u;
    QTest::newRow("last sector reaches past end") << QList<Group>{ { "1", "0", "0x500", "0x400" } } << true << ""
                                                  << Sectors{ { 0x0, 0x400 }, { 0x400, 0x400 } } << 0x500u;
    QTest::newRow("comments and decimal")
        << QList<Group>{ { "1", "0 ; first", "0X1000 ; end, page 4", "1024" } } << true << "" << kFlash1Sectors
        << 0x1000u;
    QTest::newRow("sector size zero stops")
        << QList<Group>{ kFlash1, { "1", "0x1000", "0x2000", "0" } } << false << "FLASH 2 sector size is zero"
        << kFlash1Sectors << 0x1000u;
    QTest::newRow("group ending near 4 GiB")
        << QList<Group>{ { "1", "0xFFFFF000", "0xFFFFFFFF", "0x800" } } << true << ""
        << Sectors{ { 0xFFFFF000, 0x800 }, { 0xFFFFF800, 0x800 } } << 0xFFFu;
    QTest::newRow("16 MiB in four sectors")
        << QList<Group>{ { "1", "0", "0x1000000", "0x400000" } } << true << ""
        << Sectors{ { 0x0, 0x400000 }, { 0x400000, 0x400000 }, { 0x800000, 0x400000 }, { 0xC00000, 0x400000 } }
        << 0x1000000u;
    QTest::newRow("4 GiB of one-byte sectors")
        << QList<Group>{ { "1", "0", "0xFFFFFFFF", "1" } } << false << "FLASH 1 has too many sectors" << Sectors()
        << 0u;
    QTest::newRow("a sector past 16 MiB")
        << QList<Group>{ { "1", "0", "0x1000001", "0x400000" } } << false << "FLASH 1 has too many sectors"
        << Sectors() << 0u;
    QTest::newRow("second group past 16 MiB")
        << QList<Group>{ kFlash1, { "1", "0x1000", "0x1000400", "0x400" } } << false
        << "FLASH 2 has too many sectors" << kFlash1Sectors << 0x1000u;
    Sectors most;
    for (quint32 addr = 0; addr < 0x1000000; addr += 0x400)
        most.append({ addr, 0x400 });
    QTest::newRow("16,384 sectors") << QList<Group>{ { "1", "0", "0x1000000", "0x400" } } << true << "" << most
                                    << 0x1000000u;
    QTest::newRow("16 MiB of one-byte sectors")
        << QList<Group>{ { "1", "0", "0x1000000", "1" } } << false << "FLASH 1 has too many sectors" << Sectors()
        << 0u;
    QTest::newRow("16,385 sectors over two groups")
        << QList<Group>{ kFlash1, { "1", "0x1000", QString("0x%1").arg(0x1000 + 16381 * 0x10, 0, 16), "0x10" } }
        << false << "FLASH 2 has too many sectors" << kFlash1Sectors << 0x1000u;
    QTest::newRow("sector larger than 16 MiB")
        << QList<Group>{ { "1", "0", "0x1000", "0x80000000" } } << false << "FLASH 1 has too many sectors"
        << Sectors() << 0u;
}

void TestFlashConfig::load()
{
    QFETCH(QList<Group>, groups);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(Sectors, sectors);
    QFETCH(quint32, total);

    QTemporaryDir dir;
    CFlashConfig config;
    config.m_vecSector.push_back({ 9, 9, 9 });   // a previous load is replaced
    QCOMPARE(config.load_flash_config(writeLayout(dir, groups)), ok);
    QCOMPARE(config.m_strError, error);
    QCOMPARE(sectorsOf(config), sectors);
    QCOMPARE(config.m_nTotalSize, total);
    // Every row that yields sectors uses type 1, so a leftover of the type 9 sector would show
    // here as well.
    for (const t_flash_sector& s : config.m_vecSector)
        QCOMPARE(s.type, 1u);
}

// A missing file returns false without touching the error text or the sectors, unlike a faulty
// layout. After such a failure m_strError may still describe an earlier load.
void TestFlashConfig::missingFileKeepsState()
{
    QTemporaryDir dir;
    CFlashConfig config;
    config.m_strError = "earlier";
    config.m_vecSector.push_back({ 1, 0, 0x400 });
    QVERIFY(!config.load_flash_config(dir.filePath("none.ini")));
    QCOMPARE(config.m_strError, QString("earlier"));
    QCOMPARE(config.m_vecSector.size(), size_t(1));
}

// Text that is no number gives 0, so the result cannot tell a typing error from a real zero. One
// bad digit spoils the whole number: "0x1G" is 0, not 1.
void TestFlashConfig::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("value");
    QTest::newRow("hex upper X with comment") << "0X1000 ; comment" << 4096u;
    QTest::newRow("decimal") << "4096" << 4096u;
    QTest::newRow("0x alone") << "0x" << 0u;
    QTest::newRow("blanks around") << "  12  " << 12u;
    QTest::newRow("not a number") << "abc" << 0u;
    QTest::newRow("bad hex digit") << "0x1G" << 0u;
    QTest::newRow("comment only") << "; 55" << 0u;
    // This value does not fit a signed 32-bit integer, so parsing through int would lose it.
    QTest::newRow("largest") << "0xFFFFFFFF" << 0xFFFFFFFFu;
}

void TestFlashConfig::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(quint32, value);
    QCOMPARE(CFlashConfig::parse_flash_number(text), value);
}

// Counts how many sectors, taken from the first one on, are needed to hold the given number of
// bytes.
void TestFlashConfig::sectorCount_data()
{
    QTest::addColumn<QList<quint32>>("sizes");
    QTest::addColumn<unsigned>("size");
    QTest::addColumn<unsigned>("count");
    const QList<quint32> sizes = { 0x400, 0x400, 0x800 };
    QTest::newRow("no sectors") << QList<quint32>() << 0x100u << 0u;
    // Zero bytes still count as one sector, provided there are sectors at all.
    QTest::newRow("zero") << sizes << 0u << 1u;
    QTest::newRow("inside first") << sizes << 0x400u << 1u;
    QTest::newRow("into second") << sizes << 0x500u << 2u;
    QTest::newRow("exactly two") << sizes << 0x800u << 2u;
    // The first two sectors hold 0x800 bytes, so one byte more reaches into the third.
    QTest::newRow("into third") << sizes << 0x801u << 3u;
    // The count stops at the number of sectors. 0x4000 bytes exceed the 0x1000 available, yet the
    // result is 3 and does not show that the data will not fit.
    QTest::newRow("more than all") << sizes << 0x4000u << 3u;
}

void TestFlashConfig::sectorCount()
{
    QFETCH(QList<quint32>, sizes);
    QFETCH(unsigned, size);
    QFETCH(unsigned, count);
    CFlashConfig config;
    quint32 addr = 0;
    for (quint32 s : sizes)
    {
        // Each address follows from the sizes before it, giving 0, 0x400 and 0x800 without gaps.
        config.m_vecSector.push_back({ 1, addr, s });
        addr += s;
    }
    QCOMPARE(config.envaluate_sector_count_to_save_data(size), count);
}

QTEST_APPLESS_MAIN(TestFlashConfig)
#include "tst_common_flashconfig.moc"

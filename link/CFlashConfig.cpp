#include "CFlashConfig.h"

#include <QFile>
#include <QSettings>
#include <QStringList>

namespace
{
// No device's flash spans more than this or has more sectors than that; a
// layout asking for more is refused rather than allocated, so that any layout
// read costs little (16 MiB of one-byte sectors would be 16 million records).
constexpr quint64 kFlashRange = 16u * 1024 * 1024;
constexpr quint64 kMaxSectors = 16384;

// A value holding a ',' comes back from QSettings as a list; rejoin it.
QString valueText(const QSettings& ini, const QString& key)
{
    return ini.value(key).toStringList().join(',');
}
}

CFlashConfig::CFlashConfig() = default;

CFlashConfig::~CFlashConfig() = default;

quint32 CFlashConfig::parse_flash_number(const QString& text)
{
    // The comment is cut before trimming, so "0x1000 ; boot" reads as 4096. Text that does not
    // convert, including a value beyond 32 bits, gives 0.
    QString number = text;
    const int comment = number.indexOf(';');
    if (comment >= 0)
        number.truncate(comment);
    number = number.trimmed();

    bool ok = false;
    quint32 value = 0;
    if (number.startsWith("0x", Qt::CaseInsensitive))
        value = number.mid(2).toUInt(&ok, 16);
    else
        value = number.toUInt(&ok, 10);
    return ok ? value : 0;
}

bool CFlashConfig::load_flash_config(const QString& path)
{
    if (!QFile::exists(path))
        return false;

    QSettings ini(path, QSettings::IniFormat);
    m_vecSector.clear();
    m_nTotalSize = 0;

    quint64 covered = 0;   // bytes the sectors so far span
    bool hasPrevType = false;
    quint32 prevType = 0;
    quint32 prevEnd = 0;

    for (int i = 1; i <= 99; ++i)
    {
        const QString group = QString("FLASH %1").arg(i);
        ini.beginGroup(group);
        if (!ini.contains("TYPE"))
        {
            ini.endGroup();
            break;
        }

        const quint32 type = valueText(ini, "TYPE").trimmed().toUInt();
        if (hasPrevType && type != prevType)
        {
            m_strError = "All FLASH should be same type!";
            return false;
        }
        hasPrevType = true;
        prevType = type;

        const QString startText = valueText(ini, "Start Address");
        if (startText.isEmpty())
        {
            m_strError = "FLASH start address is empty";
            return false;
        }
        const quint32 start = parse_flash_number(startText);
        if (prevEnd != 0 && prevEnd != start)
        {
            m_strError = QString("%1 address not follow the last flash").arg(group);
            return false;
        }

        const QString endText = valueText(ini, "End Address");
        if (endText.isEmpty())
        {
            m_strError = "FLASH end address is empty";
            return false;
        }
        const quint32 end = parse_flash_number(endText);
        prevEnd = end;

        const quint32 size = parse_flash_number(valueText(ini, "Sector Size"));
        if (start < end)
        {
            // A zero sector size would never reach the end.
            if (size == 0)
            {
                m_strError = QString("%1 sector size is zero").arg(group);
                return false;
            }
            const quint64 count = (quint64(end) - start + size - 1) / size;
            if (count > (kFlashRange - covered) / size || count > kMaxSectors - m_vecSector.size())
            {
                m_strError = QString("%1 has too many sectors").arg(group);
                return false;
            }
            covered += count * size;
            // Counted in 64 bits so a group ending near 4 GiB cannot wrap around.
            for (quint64 addr = start; addr < end; addr += size)
                m_vecSector.push_back({ type, static_cast<quint32>(addr), size });
        }
        m_nTotalSize += end - start;
        ini.endGroup();
    }
    return true;
}

// With 4096-byte sectors, 5000 bytes need 2. If all sectors together are too small, the result is
// simply their number, so it does not prove that the data fits.
unsigned CFlashConfig::envaluate_sector_count_to_save_data(unsigned size)
{
    quint64 sum = 0;
    unsigned count = 0;
    for (const t_flash_sector& sector : m_vecSector)
    {
        sum += sector.size;
        ++count;
        if (sum >= size)
            break;
    }
    return count;
}

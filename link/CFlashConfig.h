#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <vector>

// One sector of a device's flash memory.
struct t_flash_sector
{
    quint32 type;   // memory type of the group it belongs to
    quint32 addr;   // start address
    quint32 size;   // the group's sector size
};

static_assert(sizeof(t_flash_sector) == 12, "t_flash_sector layout");
static_assert(offsetof(t_flash_sector, type) == 0 && offsetof(t_flash_sector, addr) == 4
              && offsetof(t_flash_sector, size) == 8,
              "t_flash_sector layout");

// Reader of a flash layout file: INI groups "FLASH 1" .. "FLASH 99", each with
// "TYPE", "Start Address", "End Address" and "Sector Size", adjoining in address;
// the sectors together span at most 16 MiB in at most 16,384 sectors.
class CFlashConfig
{
public:
    CFlashConfig();
    ~CFlashConfig();

    // False when the file is missing or a check fails (text in m_strError);
    // sectors of the groups before a failing one are kept.
    bool load_flash_config(const QString& path);
    // Number of sectors, from the first, whose sizes add up to at least size.
    unsigned envaluate_sector_count_to_save_data(unsigned size);

    // Number text: ';' starts a comment, "0x"/"0X" means hex, otherwise decimal; no number reads 0.
    static quint32 parse_flash_number(const QString& text);

    std::vector<t_flash_sector> m_vecSector;
    quint32 m_nTotalSize = 0;
    QString m_strError;
};

#include "SysText.h"

#include <cstring>

QString midiCodeToQString(t_sys s)
{
    const int n = qMin<int>(s.len, sizeof(s.data));
    QString text;
    text.reserve(n * 3);
    for (int i = 0; i < n; ++i)
        text += QString("%1 ").arg(s.data[i], 2, 16, QChar('0')).toUpper();
    return text;
}

void qStringToMidiCode(QString text, t_sys* target)
{
    std::memset(target->data, 0, sizeof(target->data));

    // Tab, LF, VT, FF, CR and blank are blanks, nothing else: a regular
    // expression's \v would take every vertical space, and one does not match
    // at all in a text holding a lone surrogate.
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : qAsConst(text))
    {
        const ushort u = c.unicode();
        if (u != ' ' && (u < '\t' || u > '\r'))
            kept += c;
    }
    text = kept.toUpper().left(64);

    int count = 0;
    int high = -1;   // pending half-byte, -1 when none
    for (const QChar c : text)
    {
        int digit = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;

        if (digit < 0)
            high = -1;              // a non-digit (U+0000 included) breaks the pair
        else if (high < 0)
            high = digit;
        else
        {
            target->data[count++] = static_cast<uint8_t>(high * 16 + digit);
            high = -1;
        }
    }
    target->len = static_cast<uint8_t>(count);
}

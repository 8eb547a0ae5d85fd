#pragma once

#include <QColor>
#include <QCursor>

class QPen;

// Process-wide pen cache: drawing code asking for the same colour, width and
// line style shares one pen. GUI thread only.
class CGlobalData
{
public:
    static CGlobalData* get_instance();

    QPen* get_pen(const QColor& color, unsigned int width, int style);

    void init_coursor();
    void init_font();

private:
    CGlobalData();
    ~CGlobalData();

    QCursor m_cursor;
};

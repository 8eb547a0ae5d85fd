#include "CGlobalData.h"

#include <QBrush>
#include <QPen>

#include <map>
#include <tuple>

namespace {

struct PenKey
{
    QColor color;
    unsigned int width;
    int style;
};

// Width first, then style, then the opaque RGB value: colours that share red,
// green and blue share a pen whatever their alpha or colour model.
struct PenKeyLess
{
    bool operator()(const PenKey& a, const PenKey& b) const
    {
        return std::make_tuple(a.width, a.style, a.color.rgb()) < std::make_tuple(b.width, b.style, b.color.rgb());
    }
};

using PenMap = std::map<PenKey, QPen*, PenKeyLess>;

// The map and its pens live until the process ends; neither is ever freed.
PenMap& penMap()
{
    static PenMap* s_pMap = new PenMap;
    return *s_pMap;
}

} // namespace

CGlobalData* CGlobalData::get_instance()
{
    static CGlobalData* s_pInstance = new CGlobalData;
    return s_pInstance;
}

CGlobalData::CGlobalData() = default;

CGlobalData::~CGlobalData() = default;

QPen* CGlobalData::get_pen(const QColor& color, unsigned int width, int style)
{
    PenMap& m_mapPen = penMap();
    const PenKey key{color, width, style};
    auto it = m_mapPen.find(key);
    if (it == m_mapPen.end()) {
        auto* pen = new QPen(QBrush(color, Qt::SolidPattern), static_cast<qreal>(width),
                             static_cast<Qt::PenStyle>(style), Qt::SquareCap, Qt::BevelJoin);
        it = m_mapPen.emplace(key, pen).first;
    }
    return it->second;
}

void CGlobalData::init_coursor()
{
}

void CGlobalData::init_font()
{
}

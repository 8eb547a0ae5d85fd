// The hot spots over the device picture of OrvikDlg: pointing at one outlines
// its group white, clicking it opens the group's tab (a second click switches
// between bank A, cyan, and bank B, blue), and a click on the tab bar outlines
// the group of the clicked tab.

#include "OrvikDlg.h"

#include <QEvent>

namespace
{
// A group of hot spots in m_listPicBtn and the tabs of m_tabAlone that edit it.
struct PicGroup
{
    int first;
    int count;
    int tabA;   // bank A, outlined cyan
    int tabB;   // bank B, outlined blue; -1 when the group has one bank
};

const PicGroup s_arrPicGroup[] = {
    {0, 4, 0, 2},    // pads 1 to 4
    {4, 4, 1, 3},    // pads 5 to 8
    {8, 4, 5, 7},    // knobs 1 to 4
    {12, 4, 6, 8},   // knobs 5 to 8
    {16, 3, 10, -1}, // transport
    {19, 2, 9, -1},  // strips
    {21, 1, 4, -1},  // keybed
};

const PicGroup* groupOfButton(int position)
{
    for (const PicGroup& g : s_arrPicGroup)
        if (position >= g.first && position < g.first + g.count)
            return &g;
    return nullptr;
}

bool isOwnTab(const PicGroup& g, int tab)
{
    return tab == g.tabA || (g.tabB >= 0 && tab == g.tabB);
}

// An empty style removes the outline.
void outline(const QList<QPushButton*>& buttons, const PicGroup& g, const QString& style)
{
    for (int i = g.first; i < g.first + g.count; ++i)
        buttons[i]->setStyleSheet(style);
}
}

bool OrvikDlg::eventFilter(QObject* watched, QEvent* event)
{
    const int position = m_listPicBtn.indexOf(qobject_cast<QPushButton*>(watched));
    const QEvent::Type type = event->type();
    const PicGroup* group = position >= 0 ? groupOfButton(position) : nullptr;
    if (!group || (type != QEvent::HoverEnter && type != QEvent::HoverLeave && type != QEvent::MouseButtonPress))
        return BaseProductView::eventFilter(watched, event);

    const int current = ui.m_tabAlone->currentIndex();

    if (type == QEvent::HoverEnter)
    {
        if (!isOwnTab(*group, current))
            outline(m_listPicBtn, *group, m_strBorderWhite);
    }
    else if (type == QEvent::HoverLeave)
    {
        if (!isOwnTab(*group, current))
            outline(m_listPicBtn, *group, QString());
    }
    else
    {
        // Any mouse button; the press never reaches the button, so it emits no click.
        for (QPushButton* btn : m_listPicBtn)
            btn->setStyleSheet(QString());
        if (group->tabB >= 0 && current == group->tabA)
        {
            ui.m_tabAlone->setCurrentIndex(group->tabB);
            outline(m_listPicBtn, *group, m_strBorderBlue);
        }
        else
        {
            ui.m_tabAlone->setCurrentIndex(group->tabA);
            outline(m_listPicBtn, *group, m_strBorderCyan);
        }
    }
    return true;
}

void OrvikDlg::tabAloneToggle(int index)
{
    for (QPushButton* btn : m_listPicBtn)
        btn->setStyleSheet(QString());
    for (const PicGroup& g : s_arrPicGroup)
    {
        if (!isOwnTab(g, index))
            continue;
        outline(m_listPicBtn, g, index == g.tabA ? m_strBorderCyan : m_strBorderBlue);
    }
}

#pragma once

#include <QEvent>
#include <QtGlobal>

// A Qt event carrying two unsigned values.
class CEventBase : public QEvent
{
public:
    CEventBase(int type, unsigned param1, unsigned param2);
    ~CEventBase() override;

    quint64 m_nParam1;
    quint64 m_nParam2;
};

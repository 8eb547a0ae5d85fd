/*
 * Stores the event type and widens both unsigned parameters to 64 bits.
 */
#include "CEventBase.h"

CEventBase::CEventBase(int type, unsigned param1, unsigned param2)
    : QEvent(static_cast<QEvent::Type>(type))
    , m_nParam1(param1)
    , m_nParam2(param2)
{
}

CEventBase::~CEventBase() = default;

#pragma once

#include <QObject>

class QAbstractButton;

// The keyboard's click on the hot spots over a device picture. Some editors
// act on a hot spot's mouse press in their event filter, others on its
// clicked signal; the keyboard gives neither. Space, Return or Enter on a hot
// spot that has the focus reaches it as a click of the left mouse button at
// its centre, so it does what a click does, in every editor alike. A held key
// clicks once.
class HotSpotKeys : public QObject
{
public:
    // Takes the keys of hotSpot from now on.
    static void watch(QAbstractButton* hotSpot);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HotSpotKeys(QObject* parent) : QObject(parent) {}
};

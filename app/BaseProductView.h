#pragma once

#include <QDialog>

class CUSBConnect;
class MaskWidget;

// Base of every editor window. The main window supervises an editor through
// these members: it sets and clears m_bConnected, shows and hides the mask and
// calls ConnectStateChange() right after the flag changed.
class BaseProductView : public QDialog
{
    Q_OBJECT

public:
    BaseProductView(CUSBConnect* conn, QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~BaseProductView() override;

    // Called by the main window after m_bConnected changed; an editor re-reads
    // the device when the flag is set. Does nothing here.
    virtual void ConnectStateChange();

    CUSBConnect* m_pUsbConnect; // shared connection, not owned
    bool m_bConnected;          // the device is present and may be talked to
    MaskWidget* m_pMaskWidget;  // child overlay, hidden until the device goes missing
};

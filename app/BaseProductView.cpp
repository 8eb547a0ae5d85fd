#include "BaseProductView.h"

#include "MaskWidget.h"

BaseProductView::BaseProductView(CUSBConnect* conn, QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f)
    , m_pUsbConnect(conn)
    , m_bConnected(true)
    , m_pMaskWidget(nullptr)
{
    // Every editor is a window with minimize and close buttons only,
    // whatever the caller passed.
    setWindowFlags(Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The main window is hidden while an editor runs; closing the editor must
    // not count as closing the application's last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_pMaskWidget = new MaskWidget(this);
}

BaseProductView::~BaseProductView() = default;

void BaseProductView::ConnectStateChange()
{
}

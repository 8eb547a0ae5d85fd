/*
 * Limits the MIDI code view to its newest lines and feeds it from the USB link while the editor is
 * connected.
 */
#include "EditorTimers.h"

#include "BaseProductView.h"
#include "MidiCodeView.h"

#include <QPlainTextEdit>

namespace EditorTimers
{
void setupMidiCodeView(QPlainTextEdit* view)
{
    view->setReadOnly(true);
    view->setMaximumBlockCount(kMidiCodeViewLines);
}

void feedMidiCodeView(const BaseProductView* editor, QPlainTextEdit* view)
{
    if (editor->m_bConnected)
        Ulbo::showSysEx(editor->m_pUsbConnect, view);
}
}

// The preset rows of OrvikDlg: pads, knobs, transport buttons and keys, built
// in code on the tab pages, with the views that follow each row's type and the
// slots that store a row's edits.

#include "OrvikDlg.h"

#include "CustomMessage.h"
#include "EditorIo.h"
#include "Ulbo.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

namespace
{
// The list is built once, by the lambda, and later calls return the same object. An item's index
// is the channel number minus 1: index 0 reads "Channel 1" and index 15 "Channel 16". The channel
// slots hand that index to storeField as it is.
const QStringList& channelItems()
{
    static const QStringList items = [] {
        QStringList list;
        for (int i = 1; i <= 16; ++i)
            list << QString("Channel %1").arg(i);
        return list;
    }();
    return items;
}

// The page becomes the label's parent, so it owns and deletes the label; the coordinates are
// relative to the page.
QLabel* makeLabel(QWidget* page, const QString& text, int x, int y, int w, int h)
{
    auto* label = new QLabel(text, page);
    label->setGeometry(x, y, w, h);
    return label;
}

// x is the left edge of the column, not of the title: column 1 of a page, at x = 330, gets its
// title at 350.
QLabel* makeTitle(QWidget* page, const QString& text, int x)
{
    QLabel* title = makeLabel(page, text, 20 + x, 10, 270, 30);
    title->setStyleSheet("font-size:20px;\n");
    title->setAlignment(Qt::AlignCenter);
    return title;
}

// Adding items to an empty combo makes item 0 current. The item order matters to callers, since
// the update views switch on the index and the slots store it.
QComboBox* makeCombo(QWidget* page, const QStringList& items, int x, int y)
{
    auto* combo = new QComboBox(page);
    combo->addItems(items);
    combo->setGeometry(x, y, 200, 30);
    return combo;
}

// The range 0 to 127 keeps each value within seven bits, so the views and slots can cast it to
// unsigned char without loss.
QSpinBox* makeSpin(QWidget* page, int x, int y)
{
    auto* spin = new QSpinBox(page);
    spin->setRange(0, 127);
    spin->setGeometry(x, y, 200, 30);
    return spin;
}

// Shows only the widgets that are hidden: showing a widget polishes it, and
// one on a page not shown yet waits for its page.
void setRowVisible(std::initializer_list<QWidget*> widgets, bool visible)
{
    // Hiding is applied unconditionally, showing only where needed. isHidden() looks at the
    // widget's own state, not at whether it is on screen, so a row on a tab behind another one
    // does not count as hidden.
    for (QWidget* w : widgets)
        if (!visible || w->isHidden())
            w->setVisible(visible);
}

// Position of the row whose member widget sent the signal, -1 when none did.
template <typename Row, typename Widget>
int rowOf(const QList<Row>& rows, Widget* Row::*member, const QObject* sender)
{
    // Compares the sender with one chosen member of each row, so no widget has to carry its own
    // index. With &PodWidgets::cbType and the type combo of pad 6 as sender, the result is 5.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].*member == sender)
            return i;
    return -1;
}
}

// Fills the four row lists. Rows are appended in the order of the record's arrays, so position k
// in m_listPod or m_listKnob is also the index into pads or knobs of a preset, and the slots and
// views rely on that. The tab pages of the form must exist before this runs.
void OrvikDlg::buildRows()
{
    QWidget* padPages[] = {ui.pads1, ui.pads2, ui.pads3, ui.pads4};
    QWidget* knobPages[] = {ui.knobs1, ui.knobs2, ui.knobs3, ui.knobs4};

    // Widgets are created in an order that puts each name label above the
    // spin box whose value it names.
    for (int k = 0; k < 16; ++k)
    {
        // Four pages hold four columns each, 330 pixels apart. Pad 6 has k = 5: page 5 / 4 = 1,
        // which is pads2, and column 5 % 4 = 1, so x = 330.
        QWidget* page = padPages[k / 4];
        const int x = 330 * (k % 4);
        makeTitle(page, tr("Pad %1").arg(k + 1), x);
        PodWidgets pad;
        pad.lblType = makeLabel(page, tr("Type"), 16 + x, 50, 70, 30);
        // updatePodView switches on these positions, 0 for Note up to 4 for MCP, and
        // podData1Changed stores the position. An item put in between would change what the later
        // values mean.
        pad.cbType = makeCombo(page, {tr("Note"), tr("CC Toggle"), tr("Momentary"), tr("Program"), tr("MCP")}, 90 + x, 50);
        pad.lblChannel = makeLabel(page, tr("Channel"), 16 + x, 90, 70, 30);
        pad.cbChannel = makeCombo(page, channelItems(), 90 + x, 90);
        pad.lblValue1 = makeLabel(page, tr("Note"), 16 + x, 130, 70, 30);
        pad.sbValue1 = makeSpin(page, 90 + x, 130);
        pad.lblName = makeLabel(page, QString(), 140 + x, 130, 130, 30);
        pad.lblValue2 = makeLabel(page, tr("Fixed"), 16 + x, 170, 70, 30);
        pad.sbValue2 = makeSpin(page, 90 + x, 170);
        pad.lblValue3 = makeLabel(page, tr("Curve"), 16 + x, 210, 70, 30);
        pad.sbValue3 = makeSpin(page, 90 + x, 210);
        pad.lblColor = makeLabel(page, tr("Color"), 16 + x, 250, 70, 30);
        pad.btnColor = new QPushButton(page);
        pad.btnColor->setGeometry(90 + x, 250, 200, 30);
        m_listPod.append(pad);

        // From here on page is the knob page; x is kept, because knobs use the same grid of
        // columns as pads.
        page = knobPages[k / 4];
        makeTitle(page, tr("Knob %1").arg(k + 1), x);
        KnobWidgets knob;
        knob.lblType = makeLabel(page, tr("Type"), 16 + x, 50, 70, 30);
        // The positions 0 to 3 are the cases of updateKnobView, so the two must change together.
        knob.cbType = makeCombo(page, {tr("CC"), tr("Aftertouch"), tr("MCP"), tr("CW")}, 90 + x, 50);
        knob.lblSpeed = makeLabel(page, tr("Speed"), 16 + x, 90, 70, 30);
        knob.cbSpeed = makeCombo(page, {tr("Lowest"), tr("Low"), tr("Normal"), tr("Fast"), tr("Fastest")}, 90 + x, 90);
        knob.lblChannel = makeLabel(page, tr("Channel"), 16 + x, 130, 70, 30);
        knob.cbChannel = makeCombo(page, channelItems(), 90 + x, 130);
        knob.lblCc = makeLabel(page, tr("CC"), 16 + x, 170, 70, 30);
        knob.sbCc = makeSpin(page, 90 + x, 170);
        knob.lblName = makeLabel(page, QString(), 140 + x, 170, 130, 30);
        knob.lblMin = makeLabel(page, tr("Min"), 16 + x, 210, 70, 30);
        knob.sbMin = makeSpin(page, 90 + x, 210);
        knob.lblMax = makeLabel(page, tr("Max"), 16 + x, 250, 70, 30);
        knob.sbMax = makeSpin(page, 90 + x, 250);
        m_listKnob.append(knob);
    }

    // PLAY, STOP, REC is the order of the transport array in the preset record, so title i stands
    // over the row that edits transport[i].
    const QString transportNames[] = {tr("PLAY"), tr("STOP"), tr("REC")};
    for (int i = 0; i < 3; ++i)
        makeTitle(ui.m_ppr, transportNames[i], 330 * i);
    for (int i = 0; i < 3; ++i)
    {
        QWidget* page = ui.m_ppr;
        const int x = 330 * i;
        PprWidgets btn;
        btn.lblMode = makeLabel(page, tr("Mode"), 20 + x, 50, 65, 30);
        // The positions are the modes updatePprView tests by number; pprCcChanged also relies on
        // MCP being 5.
        btn.cbMode = makeCombo(page, {tr("CC Single"), tr("CC Toggle"), tr("CC Push"), tr("Program"), tr("Custom"),
                                      tr("MCP")},
                               90 + x, 50);
        btn.lblChannel = makeLabel(page, tr("Channel"), 20 + x, 90, 65, 30);
        btn.cbChannel = makeCombo(page, channelItems(), 90 + x, 90);
        btn.lblCc = makeLabel(page, tr("CC"), 20 + x, 130, 65, 30);
        btn.sbCc = makeSpin(page, 90 + x, 130);
        btn.lblName = makeLabel(page, QString(), 140 + x, 130, 130, 30);
        btn.lblValue1 = makeLabel(page, tr("Value1"), 20 + x, 170, 65, 30);
        btn.sbValue1 = makeSpin(page, 90 + x, 170);
        btn.lblValue2 = makeLabel(page, tr("Value2"), 20 + x, 210, 65, 30);
        btn.sbValue2 = makeSpin(page, 90 + x, 210);
        // The SysEx label and text box cover the area from y = 90 to 240, the same as the channel,
        // CC and value rows. updatePprView therefore has to show one set and hide the other.
        btn.lblSysEx = makeLabel(page, tr("SysEx"), 20 + x, 90, 270, 30);
        btn.lblSysEx->setAlignment(Qt::AlignCenter);
        btn.teSysEx = new QTextEdit(page);
        btn.teSysEx->setGeometry(20 + x, 120, 270, 120);
        m_listPpr.append(btn);
    }

    // The 25 keys form a grid of five columns and five rows. Key 8 has j = 7: column 2 and row 1,
    // so x = 360 and y = 59.
    for (int j = 0; j < 25; ++j)
    {
        QWidget* page = ui.KEYBED;
        const int x = 180 * (j % 5);
        const int y = 59 * (j / 5);
        KeyPodWidgets key;
        // This text and the styles below last only until updateKeyPodText sets the real state of
        // the key.
        key.btnOnOff = new QPushButton(QString("[%1] [ON] %2").arg(j + 1).arg(s_arrNoteName[j]), page);
        key.btnOnOff->setStyleSheet(m_strBtnOff);
        key.btnOnOff->setGeometry(450 + x, 10 + y, 115, 21);
        key.sbNote = new QSpinBox(page);
        key.sbNote->setRange(0, 127);
        key.sbNote->setStyleSheet(m_strSpinOn);
        key.sbNote->setGeometry(450 + x, 31 + y, 115, 20);
        key.lblNumber = makeLabel(page, QString::number(j + 1), 420 + x, 10 + y, 30, 41);
        key.lblNumber->setStyleSheet(m_strLabelOn);
        // A new spin box with this range holds 0, so the first name shown is that of note 0. The
        // label lies over the right part of the spin box.
        key.lblNote = makeLabel(page, s_arrNoteName[key.sbNote->value()], 500 + x, 31 + y, 50, 20);
        key.lblNote->setStyleSheet("QLabel{qproperty-alignment:AlignCenter;}");
        m_listKeyPod.append(key);
    }
}

// --- views ---

void OrvikDlg::updatePodView(int k)
{
    // Works from the row's widgets, not from the preset image, so the type and value must already
    // be in them when it is called. With no current type (index -1) the captions stay as they
    // were.
    const PodWidgets& row = m_listPod[k];
    // Made visible before the switch so that a pad leaving MCP gets its rows back; the MCP case
    // hides them again.
    setRowVisible({row.lblChannel, row.cbChannel, row.lblValue2, row.sbValue2, row.lblValue3, row.sbValue3}, true);
    const unsigned char value = static_cast<unsigned char>(row.sbValue1->value());
    switch (row.cbType->currentIndex())
    {
    case 0: // Note
        row.lblValue1->setText(tr("Note"));
        row.lblValue2->setText(tr("MinVel"));
        row.lblValue3->setText(tr("MaxVel"));
        setRowVisible({row.lblName}, true);
        Ulbo::setOctaveStr(row.lblName, value);
        break;
    case 1: // CC Toggle
        row.lblValue1->setText(tr("CC"));
        row.lblValue2->setText(tr("Value1"));
        row.lblValue3->setText(tr("Value2"));
        setRowVisible({row.lblName}, true);
        Ulbo::setCcStr(row.lblName, value);
        break;
    case 2: // Momentary
        row.lblValue1->setText(tr("CC"));
        row.lblValue2->setText(tr("Up"));
        row.lblValue3->setText(tr("Down"));
        setRowVisible({row.lblName}, true);
        Ulbo::setCcStr(row.lblName, value);
        break;
    case 3: // Program
        row.lblValue1->setText(tr("LSB"));
        row.lblValue2->setText(tr("MSB"));
        row.lblValue3->setText(tr("Program"));
        // For Program the first value is the LSB, neither a note nor a controller, so there is no
        // name to show over the spin box.
        row.lblName->hide();
        break;
    case 4: // MCP
        row.lblValue1->setText(tr("Note"));
        // An MCP pad keeps only its note: channel and both further values go out of sight, but
        // their stored values are not touched.
        setRowVisible({row.lblChannel, row.cbChannel, row.lblValue2, row.sbValue2, row.lblValue3, row.sbValue3}, false);
        setRowVisible({row.lblName}, true);
        Ulbo::setOctaveStr(row.lblName, value);
        break;
    default:
        break;
    }
}

// Like updatePodView, this reads the widgets of the row. The plain captions are set first, so a
// knob that leaves CW loses "Left" and "Right".
void OrvikDlg::updateKnobView(int k)
{
    const KnobWidgets& row = m_listKnob[k];
    row.lblMin->setText(tr("Min"));
    row.lblMax->setText(tr("Max"));
    switch (row.cbType->currentIndex())
    {
    case 3: // CW
        row.lblMin->setText(tr("Left"));
        row.lblMax->setText(tr("Right"));
        // CW needs the same controller row as CC and differs only in the two captions just set.
        Q_FALLTHROUGH();
    case 0: // CC
        setRowVisible({row.lblCc, row.sbCc, row.lblName}, true);
        Ulbo::setCcStr(row.lblName, static_cast<unsigned char>(row.sbCc->value()));
        break;
    case 1: // Aftertouch
    case 2: // MCP
        // Only the controller number is dropped for these types; channel, speed and the two limits
        // stay visible.
        setRowVisible({row.lblCc, row.sbCc, row.lblName}, false);
        break;
    default:
        break;
    }
}

// Arranges one transport row by its mode. Each branch sets both the shown and the hidden widgets,
// so the result does not depend on the mode the row had before.
void OrvikDlg::updatePprView(int i)
{
    const PprWidgets& row = m_listPpr[i];
    const unsigned char cc = static_cast<unsigned char>(row.sbCc->value());
    const int mode = row.cbMode->currentIndex();
    switch (mode)
    {
    case 4: // Custom: the message takes the place of the value rows
        setRowVisible({row.lblSysEx, row.teSysEx}, true);
        setRowVisible({row.lblChannel, row.cbChannel, row.lblCc, row.sbCc, row.lblValue1, row.sbValue1, row.lblValue2,
                       row.sbValue2, row.lblName},
                      false);
        row.lblCc->setText(tr("CC"));
        row.lblValue1->setText(tr("Value1"));
        row.lblValue2->setText(tr("Value2"));
        break;
    case 5: // MCP
        setRowVisible({row.lblCc, row.sbCc, row.lblName}, true);
        setRowVisible({row.lblChannel, row.cbChannel, row.lblValue1, row.sbValue1, row.lblValue2, row.sbValue2,
                       row.lblSysEx, row.teSysEx},
                      false);
        // In this mode sbCc holds a note, so its caption and its name change from controller to
        // note. pprCcChanged makes the same choice while the value is edited.
        row.lblCc->setText(tr("Note"));
        Ulbo::setOctaveStr(row.lblName, cc);
        break;
    default: // 0 CC Single, 1 CC Toggle, 2 CC Push, 3 Program, or no current item
        setRowVisible({row.lblChannel, row.cbChannel, row.lblCc, row.sbCc, row.lblValue1, row.sbValue1}, true);
        // CC Single is the one mode of this branch without a second value. With no current item,
        // mode is -1 and the second value is shown.
        setRowVisible({row.lblValue2, row.sbValue2}, mode != 0);
        setRowVisible({row.lblSysEx, row.teSysEx}, false);
        // A Program button uses the three number boxes as LSB, MSB and program number, so the
        // controller name is hidden.
        if (mode == 3)
        {
            row.lblCc->setText(tr("LSB"));
            row.lblValue1->setText(tr("MSB"));
            row.lblValue2->setText(tr("Program"));
            row.lblName->hide();
        }
        else
        {
            row.lblCc->setText(tr("CC"));
            row.lblValue1->setText(tr("Value1"));
            row.lblValue2->setText(tr("Value2"));
            setRowVisible({row.lblName}, true);
            Ulbo::setCcStr(row.lblName, cc);
        }
        break;
    }
}

// Redraws a key from the image of the current preset, so the new byte must be stored before the
// call. It does not set the value of sbNote.
void OrvikDlg::updateKeyPodText(int j)
{
    const KeyPodWidgets& row = m_listKeyPod[j];
    unsigned char split[2];
    // split[0] receives the on flag and split[1] the note. For 0xBC that is bit 7 set and 0x3C, so
    // the key is on with note 60.
    Ulbo::bit8ToBitN(m_usr[currentPreset()].keys[j], 1, split);
    const bool on = split[0] != 0;
    row.btnOnOff->setText(on ? tr("ON") : tr("OFF"));
    row.btnOnOff->setStyleSheet(on ? m_strBtnOn : m_strBtnOff);
    // The note can be edited only while the key is on; an off key still shows the name of its
    // stored note.
    row.sbNote->setEnabled(on);
    row.sbNote->setStyleSheet(on ? m_strSpinOn : m_strSpinOff);
    row.lblNumber->setStyleSheet(on ? m_strLabelOn : m_strLabelOff);
    Ulbo::setOctaveStr(row.lblNote, split[1]);
}

// Paints whatever pad it is given and does not check the preset. A caller holding a pad of a
// chosen preset has to make sure the rows show that preset, as colorChanged does.
void OrvikDlg::showPadColor(int k, const t_pod& pad)
{
    m_listPod[k].btnColor->setStyleSheet(
        QString("QPushButton{background-color:rgb(%1,%2,%3)}").arg(pad.red).arg(pad.green).arg(pad.blue));
}

void OrvikDlg::updateMpsText()
{
    ui.m_lblSutainUp->setText(tr("Min"));
    ui.m_lblSutainDown->setText(tr("Max"));
}

void OrvikDlg::updateModView()
{
}

// --- row slots: store the edit in the selected preset and write it ---

void OrvikDlg::podData1Changed(int index)
{
    // The sender decides the pad. The captions and visible rows follow only when storeField
    // reports success, otherwise the view stays as it was. The other type slots work the same way.
    const int k = rowOf(m_listPod, &PodWidgets::cbType, sender());
    if (k >= 0 && storeField(sender(), index))
        updatePodView(k);
}

void OrvikDlg::podData2Changed(int index)
{
    // A channel changes no caption and no visibility, so storing it is enough.
    if (rowOf(m_listPod, &PodWidgets::cbChannel, sender()) >= 0)
        storeField(sender(), index);
}

void OrvikDlg::podData3Changed(int index)
{
    const int k = rowOf(m_listPod, &PodWidgets::sbValue1, sender());
    if (k < 0)
        return;
    const PodWidgets& row = m_listPod[k];
    // Types 0 (Note) and 4 (MCP) hold a note in the first value, so 60 is named as a note there
    // and as a controller for the other types.
    const int type = row.cbType->currentIndex();
    if (type == 0 || type == 4)
        Ulbo::setOctaveStr(row.lblName, static_cast<unsigned char>(index));
    else
        Ulbo::setCcStr(row.lblName, static_cast<unsigned char>(index));
    storeField(sender(), index);
}

void OrvikDlg::podData4Changed(int index)
{
    if (rowOf(m_listPod, &PodWidgets::sbValue2, sender()) >= 0)
        storeField(sender(), index);
}

void OrvikDlg::podData5Changed(int index)
{
    if (rowOf(m_listPod, &PodWidgets::sbValue3, sender()) >= 0)
        storeField(sender(), index);
}

void OrvikDlg::knobData1Changed(int index)
{
    const int k = rowOf(m_listKnob, &KnobWidgets::cbType, sender());
    if (k >= 0 && storeField(sender(), index))
        updateKnobView(k);
}

void OrvikDlg::knobData2Changed(int value)
{
    if (rowOf(m_listKnob, &KnobWidgets::cbSpeed, sender()) >= 0)
        storeField(sender(), value);
}

void OrvikDlg::knobData3Changed(int index)
{
    if (rowOf(m_listKnob, &KnobWidgets::cbChannel, sender()) >= 0)
        storeField(sender(), index);
}

void OrvikDlg::knobData4Changed(int value)
{
    // No test of the type is needed, because CC and CW, the types that show this box, both hold a
    // controller number in it.
    const int k = rowOf(m_listKnob, &KnobWidgets::sbCc, sender());
    if (k >= 0 && storeField(sender(), value))
        Ulbo::setCcStr(m_listKnob[k].lblName, static_cast<unsigned char>(value));
}

void OrvikDlg::knobData5Changed(int value)
{
    if (rowOf(m_listKnob, &KnobWidgets::sbMin, sender()) >= 0)
        storeField(sender(), value);
}

void OrvikDlg::knobData6Changed(int value)
{
    if (rowOf(m_listKnob, &KnobWidgets::sbMax, sender()) >= 0)
        storeField(sender(), value);
}

void OrvikDlg::pprTypeChanged(int index)
{
    // Changing to or from Custom swaps the number rows for the message box, which updatePprView
    // does once the mode is stored.
    const int i = rowOf(m_listPpr, &PprWidgets::cbMode, sender());
    if (i >= 0 && storeField(sender(), index))
        updatePprView(i);
}

void OrvikDlg::pprChanChanged(int index)
{
    if (rowOf(m_listPpr, &PprWidgets::cbChannel, sender()) >= 0)
        storeField(sender(), index);
}

void OrvikDlg::pprCcChanged(int value)
{
    const int i = rowOf(m_listPpr, &PprWidgets::sbCc, sender());
    if (i < 0)
        return;
    const PprWidgets& row = m_listPpr[i];
    if (row.cbMode->currentIndex() == 5)
        Ulbo::setOctaveStr(row.lblName, static_cast<unsigned char>(value));
    else
        Ulbo::setCcStr(row.lblName, static_cast<unsigned char>(value));
    storeField(sender(), value);
}

void OrvikDlg::pprData1Changed(int value)
{
    if (rowOf(m_listPpr, &PprWidgets::sbValue1, sender()) >= 0)
        storeField(sender(), value);
}

void OrvikDlg::pprData2Changed(int value)
{
    if (rowOf(m_listPpr, &PprWidgets::sbValue2, sender()) >= 0)
        storeField(sender(), value);
}

// The message is text that has to be parsed into a t_sys, so it does not go through storeField
// like the other edits. The whole t_sys is written, not just the changed bytes.
void OrvikDlg::pprCustomMidiChanged()
{
    const int i = rowOf(m_listPpr, &PprWidgets::teSysEx, sender());
    if (i < 0)
        return;
    // Taken once, so that the image that is edited and the address that is written belong to the
    // same preset.
    const int p = selectedPreset();
    t_sys& sys = m_usr[p].transport[i].sys;
    // Asked before parsing, because parseCustomMessage works directly on the image.
    if (EditorIo::refusedWhileMissing(*this, m_listPpr[i].teSysEx, sys))
        return;
    // Keystrokes that leave the parsed message as it was write nothing.
    if (!parseCustomMessage(m_listPpr[i].teSysEx->toPlainText(), sys))
        return;
    // Preset start, transport array, button, then the message within the button. For preset 2 and
    // STOP (i = 1) that is 948 + 30 + 70, plus the offset of sys.
    const unsigned address = ORVIK_PRESET_SIZE * p + offsetof(t_user_config, transport) + sizeof(t_btn) * i
                             + offsetof(t_btn, sys);
    sendDataToDevice(FLASH_USER, address, reinterpret_cast<const unsigned char*>(&sys), sizeof(t_sys));
}

void OrvikDlg::keypadSpinBoxChange(int value)
{
    // updateKeyPodText takes the note from the image, so it can run only after storeField has put
    // the value there.
    const int j = rowOf(m_listKeyPod, &KeyPodWidgets::sbNote, sender());
    if (j >= 0 && storeField(sender(), value))
        updateKeyPodText(j);
}

void OrvikDlg::keypadBtnClick()
{
    const int j = rowOf(m_listKeyPod, &KeyPodWidgets::btnOnOff, sender());
    // Pressed under the mask (the button kept the focus) it changes nothing.
    if (j < 0 || !m_bConnected)
        return;
    const int p = selectedPreset();
    unsigned char& key = m_usr[p].keys[j];
    // Flips the on bit alone and keeps the note: 0x3C becomes 0xBC, and the next press turns it
    // back to 0x3C.
    key ^= 0x80;
    // Redrawn before the write, since the write lets events through and another preset may be
    // current afterwards.
    updateKeyPodText(j);
    // One byte goes out. For preset 1 and the third key (j = 2) the address is 474 + 5 + 2 = 481.
    sendDataToDevice(FLASH_USER, ORVIK_PRESET_SIZE * p + offsetof(t_user_config, keys) + j, &key, 1);
}

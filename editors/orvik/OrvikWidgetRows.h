#pragma once

// The rows of controls that OrvikDlg builds in code for the repeated parts of
// a preset. The widgets belong to the form's tab pages; a row only points to them.

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTextEdit;

// One pad.
struct PodWidgets
{
    QLabel* lblType;
    QLabel* lblChannel;
    QLabel* lblValue1;
    QLabel* lblValue2;
    QLabel* lblValue3;
    QLabel* lblColor;
    QLabel* lblName;        // note or controller name of sbValue1
    QComboBox* cbType;
    QComboBox* cbChannel;
    QSpinBox* sbValue1;
    QSpinBox* sbValue2;
    QSpinBox* sbValue3;
    QPushButton* btnColor;
};

// One knob.
struct KnobWidgets
{
    QLabel* lblType;
    QLabel* lblSpeed;
    QLabel* lblChannel;
    QLabel* lblCc;
    QLabel* lblMin;
    QLabel* lblMax;
    QLabel* lblName;        // controller name of sbCc
    QComboBox* cbType;
    QComboBox* cbSpeed;
    QComboBox* cbChannel;
    QSpinBox* sbCc;
    QSpinBox* sbMin;
    QSpinBox* sbMax;
};

// One transport button (PLAY, STOP, REC).
struct PprWidgets
{
    QLabel* lblMode;
    QLabel* lblChannel;
    QLabel* lblCc;
    QLabel* lblValue1;
    QLabel* lblValue2;
    QLabel* lblSysEx;
    QLabel* lblName;        // note or controller name of sbCc
    QComboBox* cbMode;
    QComboBox* cbChannel;
    QSpinBox* sbCc;
    QSpinBox* sbValue1;
    QSpinBox* sbValue2;
    QTextEdit* teSysEx;     // the custom message as hex text
};

// One key of the keybed.
struct KeyPodWidgets
{
    QPushButton* btnOnOff;
    QSpinBox* sbNote;
    QLabel* lblNumber;
    QLabel* lblNote;
};

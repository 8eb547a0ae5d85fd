#pragma once

#include "Defines.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <functional>

class QFile;
class QLabel;

// Free utility functions shared by the device link and the editors; GUI thread only.
namespace Ulbo
{
// --- application directory, event pumping, waiting, message boxes ---

// Executable directory with one '/' appended; computed once, then cached.
QString GetAppDir();
// Folder of the factory-settings files with one '/' appended: "bin/" beside the
// program, as in the build folder; for an installed program, which has no such
// folder, the data folder the install put them in.
QString GetFactoryDir();
// Whether the program runs installed: from a folder of programs it shares.
bool IsInstalled();
// Processes pending events of the calling thread once; always true.
bool PeekAndPump();
// Busy wait of at least ms milliseconds; processes no events.
void Sleep(unsigned int ms);

// Modal "Message" box. The format is always a literal of the program's own;
// outside text goes through the QString form, which shows it unchanged.
void AfxMessageBox(const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
void AfxMessageBox(const QString& text);
void AfxMessageBox(int n);

// --- result, question and colour dialogs (modal, parentless) ---

// Shows AlertInfo, AlertCorrect or AlertErr by type; any other type shows nothing.
void AlertMsg(AlertType type, const QString& text, const QString& title);
// OK / Cancel question; onOk runs only when OK is pressed.
void AlerSelectMsg(const QString& text, std::function<void()> onOk, const QString& title);
// Colour picker starting at (r, g, b); onChange is called for every later colour change.
void AlertColorSelect(unsigned char r, unsigned char g, unsigned char b,
                      std::function<void(unsigned char, unsigned char, unsigned char)> onChange);

// --- settings file "AppConfig.ini" beside the executable, keys "/Config/<name>" ---

QString readConfig(const QString& key);
void writeConfig(const QString& key, const QString& value);
QVariant read_config(const QString& key, const QVariant& fallback);
void write_config(const QString& key, const QVariant& value);

// --- files and paths ---

// Opens path in mode; on failure with showError non-zero shows the "Message" box.
// Only a regular file is opened, to read or to write (a missing one is created
// to write); anything else, and a file that cannot be reached or has no
// permission, is refused with a text naming the file and why it cannot be read
// or written. Nothing that is not a regular file is ever opened.
bool OpenFile(QFile* file, const QString& path, QIODevice::OpenMode mode, int showError);
bool ReadFile(const QString& path, unsigned offset, unsigned length, char* buffer);
QByteArray ReadFile(const QString& path);
bool WriteFile(const QString& path, const char* data, unsigned length);
bool remove_if_exist(const QString& path);
bool is_path_file_exist(const QString& path);
// Whether nothing is at path; false also when that cannot be told: a folder on
// the way without search permission, a loop of symbolic links.
bool is_path_missing(const QString& path);
// Absolute folder containing path, with a trailing '/'.
QString get_folder_from_path(const QString& path);
void get_folder_from_path(const QString& path, QString& folder);

// --- device names and labels ---

// Row of s_arrDevice whose name equals name ignoring case, or -1.
int CompDeviceName(const QString& name);
// Whether name contains any device row's name, ignoring case.
bool IsKarvoDevice(const QString& name);
void setCcStr(QLabel* label, unsigned char cc);
void setOctaveStr(QLabel* label, unsigned char note);

// --- bytes, numbers and text ---

// out[0] = top n bits of value, out[1] = the low 8 - n bits.
void bit8ToBitN(unsigned char value, unsigned char n, unsigned char out[2]);
quint32 GetChecksumByByte(unsigned char* data, int length);
quint32 GetChecksumByWord(unsigned char* data, int length);
quint16 get_random_word();
quint32 get_random_dword();
QString convert_version_to_str(unsigned version);
quint32 convert_str_to_version(const QString& text);
QString getStringByU8Array(unsigned char* data, int size);
QString u8PToQString(unsigned char* data, int size);
void QStringToU8(QString text, char* buffer, int size);
}

#pragma once
#include <QByteArray>
#include "common/DiagnosisKinds.h"
#include <QString>
#include <QStringList>

class QCheckBox;
class QDate;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QWidget;

// The small routines the record page's files share: its controls as the form builds them,
// its dates and digits, and its sections as stored.
namespace RecordPageParts {

// The masks of the visit date: to the minute, or to the hour.
inline constexpr const char* kToMinuteMask = "0000年90月90日90时90分;_";
inline constexpr const char* kToHourMask = "0000年90月90日90时;_";

QLabel* RpLabel(QWidget* parent, const QString& text);
// A vital-sign edit: the characters of the pattern, at most maxLength of them.
QLineEdit* RpVital(QWidget* parent, const QString& name, const char* pattern, int maxLength);
// A date edit of the record page: "YYYY.MM.DD" or empty.
QLineEdit* RpDateEdit(QWidget* parent, const char* name);
QString RpDateText(const QDate& d);
QString RpDigits(const QString& text);
// A section as stored: shown, and kept byte for byte until the doctor edits it.
void RpSetRich(QTextEdit* edit, const QByteArray& rtf);
QByteArray RpRich(const QTextEdit* edit);
// The trimmed text of a value read into an edit (null as empty).
QString RpValue(const QString& v);
// The entry of an appointment kind stored as YYLBID: the kinds' codes are texts ("02")
// while the registration keeps the number the save cast them to (2).
int RpKindIndex(const QStringList& codes, const QString& stored);
// The infectious-disease card controls start hidden: the window's layout shows them.
QCheckBox* RpCardBox(QWidget* parent, const char* name);
QPushButton* RpCardButton(QWidget* parent, const char* name, const QString& text);
// The TCM category a new row starts with, and the other one.
TcmCategory RpDefaultTcmCategory();
TcmCategory RpOtherTcmCategory();

}  // namespace RecordPageParts

#pragma once
#include <QString>
#include <QStringList>

class DbSession;

// The employee's own settings of the workstation (rows of XT_YHCS00, one per key): the
// lookup edits' input method and search, prescription-entry aids, which common lists feed
// the pickers, the read-only colour, the automatic call of the next patient and the
// printers. A setting is stored by deleting the employee's row of its key and inserting
// it again; the running program's WsParams take the stored values at once.

// What the settings dialog stores, every value as its row holds it.
struct UserSettings {
    QString inputMethod;         // HZSRF0
    QString searchField;         // FZSRF0: "编码", "名称", "拼音码", "五笔码" or "所有"
    QString rowCount;            // RTNRUM
    QString matchDirection;      // IPTDRT: "Y", "N" or "X"
    QString directCode;          // YS_INPUTBMDIRECT "Y"/"N"
    QString dictionaryDefaults;  // YS_YPMRSZ "Y"/"N"
    QString drugManual;          // YS_XSYPSC "Y"/"N"
    QString tcmRecord;           // YS_ZYGSBL "Y"/"N"
    int readOnlyColour = 0;      // YS_READONLYCOLOR, $00BBGGRR
    // The common-list scopes, "0" none, "1" the department's, "2" the user's own.
    QString westernScope, herbalScope, labScope, examScope, diagnosisScope;
    // Written only when the dialog shows their boxes.
    bool simpleModeShown = false;
    QString simpleMode;  // YH_YS_JJMS "Y"/"N"
    bool classificationShown = false;
    QString classification;  // YH_YS_JCZLFL "Y"/"N"
    bool autoCall = true;    // YS_zdjz00 "1"/"0"
};

// The five search fields of the lookup edits, in the order of their list.
QStringList SearchFieldNames();
// The three captions of the match direction and their stored codes ("Y", "N", "X").
QStringList MatchDirectionNames();
QString MatchDirectionCode(const QString& caption);  // any other text: "X"
QString MatchDirectionCaption(const QString& code);  // any other code: "完全模糊匹配"
// The three entries of a common-list scope; the entry's position is its stored digit.
QStringList ScopeNames();

// The input methods the settings may name. The workstation's desktop keeps no list a
// program can read, so the login ini names them ("[输入法] 已安装", comma text); without
// it the one input method every workstation is set up with.
QStringList InstalledInputMethods();

// The settings as the running program holds them now (WsParams).
UserSettings CurrentUserSettings();
// Whether the employee switched the automatic call off (a YS_zdjz00 row of "0"): it is on
// unless switched off. Throws DbError.
bool AutoCallSwitchedOff(DbSession& db, int empNo);

// Stores every setting of the dialog in one unit of work (the rows, then SP_BQ_YHCS00 for
// the four input settings) and commits; on a failure nothing of it stays. Throws DbError.
void StoreUserSettings(DbSession& db, int empNo, const UserSettings& s);
// The running program takes the stored settings.
void ApplyUserSettings(const UserSettings& s);

// Stores the record printer (its row also when the name is blank) and the prescription
// printer (no row when blank) in one unit of work; WsParams take both. Throws DbError.
void StoreUserPrinters(DbSession& db, int empNo, const QString& recordPrinter, const QString& prescriptionPrinter);

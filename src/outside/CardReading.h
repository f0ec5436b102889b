#pragma once
#include "core/CardSource.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class DbSession;
class QVariant;

// Card reading: staff and patient chip cards through the reader library
// ICK_DLL.dll over up to four configured readers, insurance cards through the insurance
// exchange (InsuranceCardExchange.h), the checks of the number read and the look-ups in
// the card tables. Every routine works on the data module's working connection
// (frmDB->DBHis); the library-version row goes through its journal connection. Card
// numbers, read or typed, are always bound. Messages go through ShowCardMessage with the
// display mode of Login.INI [ICK] CWXSFS, except those are named warnings.

// ---- run-time card settings (built from Login.INI [ICK]) ----------------------------------
using taICKJ = std::array<QString, 4>;       // reader model code per reader
using taICKL = std::array<QString, 4>;       // the whole BRKL segment per reader
using taaICKL = std::array<QStringList, 4>;  // card-type codes per reader, each ending "END"

// At most this many card types per reader (after the group words are expanded): the old
// working list has ten slots and needs room for its end markers. ParseCardTypeLists cuts a
// longer list here.
inline constexpr int MaxCardTypesPerReader = 8;
// The marker that ends a reader's card-type list.
inline constexpr const char* CardTypeListEnd = "END";

// The card reading's run-time state: the reader settings built from Login.INI [ICK]
// (BuildCardSettings), the reader being tried, the magnetic card's last key time and the
// insurance exchange's programs. One object of the card reader, changed by the card
// routines between calls; the settings window rebuilds it when it saves.
struct CardReaderValues {
    int CardReaderCount = 0;         // 1 to 4 (0 when COM holds no entry)
    std::array<int, 4> CardPorts{};  // 1 to 4 a COM port, 100 a USB reader
    taICKJ CardReaders;
    taICKL CardTypeTexts;
    taaICKL CardTypeLists;
    QStringList CardTypeQueue;  // the list ReadCardNo walks; ends with "END"
    int CurCardPort = 0;        // the reader being tried
    QString CurCardReader;
    qint64 LastCardKeyTime = 0;  // the magnetic card's last key (MagneticCard.h)
    // "Y" while the insurance exchange's first or second program runs (InsuranceCardExchange.h).
    QString InsProgramRunning = QStringLiteral("N");
    QString Ins2ProgramRunning = QStringLiteral("N");
};
CardReaderValues& CardReaderState();

// What a chip-card read gives.
struct ChipCardRead {
    QString number;                        // the card number
    QString innerNumber;                   // the inner number
    QString type;                          // the card type read (IC_KLDM00.KLDH00)
    CardSource source = CardSource::Chip;  // how it was read: always by a chip-card reader
};

// Puts the card reading's state back to its start values (tests, user switch).
void ResetCardGlobals();

// The working connection every card routine (magnetic cards too) reads through; a DbError
// when there is no data module.
DbSession& CardSession();

// ---- parsing the settings ------------------------------------------------------------------
// Each text holds ";"-terminated entries, as the start-up routine keeps COM, ICKJ and BRKL.
// ParsePortList: at most four entries in order, each converted to an integer (an entry
// that is not a number gives 1); CardReaderCount := the number of entries taken, which is
// also returned. Ports beyond the count are 0.
int ParsePortList(const QString& text, std::array<int, 4>& ports);
// At most four entries as they stand; the others empty.
void ParseReaderTypes(const QString& text, taICKJ& readers);
void ParseCardTypes(const QString& text, taICKL& texts);
// Walks the text: every "," or ";" ends a word; a word is a card-type code (its in-use
// row of IC_KLDM00 is looked up, the word bound) or a group word ("ALL" every in-use
// type, "YY-ALL" those of the hospital, "YB-ALL" the insurance types, in display order;
// never the group words and magnetic types themselves). ";" closes the reader's list with
// "END" and moves to the next reader; only four readers are kept. When the first two lists
// are both empty the warning "该ICKL卡类型在数据库中不存在". Database errors reach the caller.
void ParseCardTypeLists(const QString& text, taaICKL& lists);
// Builds every run-time setting from IckSettings (core/LoginIni.h), as at login and when
// the reader settings window saves: the four parsers, then CurCardPort, CurCardReader and
// CardTypeQueue from the first reader.
void BuildCardSettings();

// ---- reading ---------------------------------------------------------------------------------
// Reads one card through the configured readers. Mode "0" a staff card (YGKL, then YGKL2),
// "1" a patient card (the reader's BRKL types). The numbers and the type read; nothing when
// no card was read. A call made while a read waits for the insurance exchange (from a
// timer) gives nothing at once, without a message.
std::optional<ChipCardRead> ReadCardNo(const QString& mode);
// ReadCardNo, then the holder row of IC_YHXX00.
bool ReadCardHolder(const QString& mode, QString& cardNo, int& empNo, QString& BRID00, QString& faceNo, int& state);
// ReadCardHolder, accepting only a valid card (state 1).
bool ReadICCard(const QString& mode, QString& cardNo, int& empNo, QString& BRID00, QString& faceNo);
// 1 when the card read belongs to the patient or the patient has no valid card, else 0.
int CheckCardOwner(const QString& mode, const QString& BRID00);
// 0 no valid card, 2 the valid card is magnetic ("CK", "JMCK"), 1 another card.
int GetPatientCardKind(const QString& BRID00);
// A valid card row exists for the patient.
bool PatientHasCard(const QString& BRID00);
// IC_KLDM00 holds a type other than the magnetic types and the group words.
bool HasPatientICCardTypes();
// The warning for a card state: 0 blank … 4 invalid, other "请找管理员求助".
void ShowCardStateMessage(int state);
QString CardStateText(int state);
// The library's version against the system parameter IC_BBH: a missing row is written
// with the library's version through the journal connection; a library below the row's
// version is refused with a warning.
bool CheckReaderLibraryVersion();

// The check of step 4 of ReadCardNo: whether a number read by the reader library is one
// of the blank or unprogrammed patterns are refused.
bool IsRefusedCardNumber(const QString& number);
// The position (zero-based) of the first character of Number that is not a digit, an
// upper-case letter A to Z or "@"; -1 when all are.
int FirstIllegalCardChar(const QString& number);

// A patient id column (numeric) as text: whole numbers without a fraction or exponent;
// empty for NULL.
QString PatientIdText(const QVariant& v);

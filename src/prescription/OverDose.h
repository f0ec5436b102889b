#pragma once
#include <QString>
#include <QStringList>

class DbSession;
class IPrescriptionDialogs;
class CachedRowsModel;

// A dose above the drug's maximum single dose (BM_YD0000.ZDXL00). WsParams.YS_CDJLSFTCZF
// decides what happens: "N" the line checks refuse it; "M" the logged-in doctor confirms
// it with the login password and then gives a reason; any other value the reason only.
// The reason (a usage note of BM_YPYFSM with DJLTS0 "1") joins the line's instruction.

// Whether a drug's maximum single dose (ZDXL00) limits its dose: an empty maximum and one
// of 0 or less (a drug nobody set one for) do not.
bool HasMaximumDose(const QString& maximum);

// The check of the confirmation window's button: empty when the password is the one the
// login accepts for the badge number shown (the employee the badge names), else the error
// to show: "请输入用户名（胸卡号）！" without a badge number, "      无此用户      " when no
// employee (in "IC" login mode: no employee with an active staff card) has that badge,
// "密码错误!" otherwise. The password is checked by the login's own rules against its
// stored form (AuthenticateUser): never compared as clear text here, never logged.
QString OverDosePasswordRefusal(DbSession& db, const QString& loginMode, const QString& systemCode,
                                const QString& userText, const QString& password);

// The over-dose reasons the reason window offers, in the order of their codes.
QStringList OverDoseReasons(DbSession& db);

// The instruction YYZF00 with a reason added: the trimmed instruction, two blanks and the
// reason, or the reason alone for an empty instruction; unchanged when it already is the
// reason.
QString InstructionWithReason(const QString& instruction, const QString& reason);

// TfrmYS_CFLR.CheckLineMaxDose after a change of a line's single dose (western and
// narcotic lines): nothing under "N", for a line without a drug or a quoted line
// (CFMXZT "1"), or a dose within the maximum. Over it: with "M" the information
// "该药品每次剂量超过最大限量：" + maximum and the confirmation (cancelled: the dose is
// emptied); then the reason: a reason chosen joins the instruction, none empties the dose.
// A dose emptied empties the line's total with it.
// What it did to the line.
enum class OverDoseOutcome { Nothing, DoseEmptied, ReasonAdded };
OverDoseOutcome CheckLineMaxDose(DbSession& db, CachedRowsModel& lines, int row, IPrescriptionDialogs& dialogs);

// TfrmYS_CFLR.CheckOverDose for a line about to be quoted (its drug id and dose): the
// drug's monitoring text shown first when it has one; over the maximum (not under "N"):
// overDose true and, with "M", the information and the confirmation (cancelled: no
// reason, done), then the reason window. The caller adds a reason to the line's
// instruction, or empties the dose when overDose is set and the reason is empty.
struct OverDoseAnswer {
    bool overDose = false;
    QString reason;
};
OverDoseAnswer CheckOverDose(DbSession& db, const QString& drugId, const QString& dose, IPrescriptionDialogs& dialogs);

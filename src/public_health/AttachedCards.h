#pragma once
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>

class DbSession;

// The attached cards of an infectious-disease report card (YS_CRBFK0, joined to the card
// by DJID00): the hepatitis-B card (CRBBS0 "1") and the AIDS and STD card ("2"). Their
// rows, checks and saves as plain routines; the windows TfrmYS_CRBFK0 and
// TFrmZS_CRBDJ0_FK hold the controls. Every value is bound.

// ---- hepatitis B -----------------------------------------------------------------------
// The inputs of TfrmYS_CRBFK0: the choice numbers of the four radio groups (-1 none),
// the month of the first symptoms, the "无症状" box and the ALT.
struct HepatitisCard {
    int hbsAgTime = -1;       // rgHBsAg → YXSJ00
    QDate firstSymptoms;      // edCXYGSJ → CXYGSJ "YYYYMM"
    bool noSymptoms = false;  // ChBYGTZ00 → YGTZ00 "0" ticked, else "1"
    QString alt;              // edALT → ALT000, trimmed
    int antiHBc = -1;         // rgHBCJG0 → HBCJG0
    int liverBiopsy = -1;     // rgYGJCJG → YGJCJG
    int recovery = -1;        // rgHBSJC0 → HBSJC0
};

// A stored hepatitis-B card: its FKID00 and inputs. Found false when there is none.
struct StoredHepatitisCard {
    bool found = false;
    QString attachedCardId;
    HepatitisCard card;
};
StoredHepatitisCard LoadHepatitisCardOfReport(DbSession& db, const QString& reportCardId);
StoredHepatitisCard LoadHepatitisCard(DbSession& db, const QString& attachedCardId);

// The checks of 保存 in their order; the first failing one's message and the control it
// concerns ("edALT" for the ALT), or an empty message when the card may be saved.
struct HepatitisCheck {
    QString message;
    QString focus;
};
HepatitisCheck CheckHepatitisCard(const HepatitisCard& card, const QDateTime& now);

// Writes the card in a unit of work of its own: an update of the stored attached card
// (attachedCardId set), else an insert under a new FKID00, taking a new DJID00 for a
// report card never saved (reportCardId empty), which it then holds. Database errors
// reach the caller with nothing written.
void SaveHepatitisCard(DbSession& db, const HepatitisCard& card, const QString& attachedCardId, QString& reportCardId);

// ---- AIDS and sexually transmitted diseases ------------------------------------------------
// The AIDS card of a report card as VW_YS_AZBFKXX gives it (also before one is stored).
struct AidsCard {
    QString FKID00;  // "0" while none is stored
    QString ZYGHID;
    QString BRXM00, JZXM00, BRMZ00, HYZK00, WHCD00;
    QString DZSF00, DZDJS0, DZXQ00, DZXZJD, DZC000, DZMPH0;
    QString BGYSXM;
    QDate QZRQ00, JCYXRQ, TKRQ00;
    // FK0001 … FK0063 by column name; FK0016/18/21 the counts, FK0027/40/61 the texts.
    QMap<QString, QString> answers;
    bool loaded = false;
};
AidsCard LoadAidsCard(DbSession& db, const QString& reportCardId);
// The column of an answer: "FK" and the number left-padded to four digits.
QString AidsAnswerColumn(int n);
// Whether a stored answer shows its box ticked: not empty and not "0".
bool AidsAnswerTicked(const QString& value);
// The six answers that hold a text or a count rather than a tick.
bool AidsAnswerIsText(int n);

// Stores the card under the report card: a stored one is deleted and written again under
// its FKID00, else a new FKID00 is taken; both in one unit of work. The texts are bound,
// so a quote typed into one is stored as typed. Database errors reach the caller with
// nothing changed.
void SaveAidsCard(DbSession& db, const AidsCard& card, const QString& reportCardId);

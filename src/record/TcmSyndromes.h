#pragma once
#include "db/DbId.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class DbSession;
class CachedRowsModel;

// The rules of the TCM syndrome dialogs that follow a prescription's save: the choice of
// the syndrome-differentiation service (TFrmYS_ZYBZLZ) and the syndrome diagnoses the
// drugs of a western/patent prescription point to (TFrm_ZYZXLZDXZ). Plain classes: the
// dialogs hold widgets over them.

// One syndrome-differentiation item of VW_YS_ZYBZLZ.
struct SyndromeItem {
    QString ZLXMID;
    QString ZLXMJC;
    QString MRGHLB;
};
// The items in display order, and the entry to preselect: the last item that is the
// default of the registration class (index into the items, -1 for the empty entry).
QList<SyndromeItem> ReadSyndromeItems(DbSession& db);
int DefaultSyndromeItem(const QList<SyndromeItem>& items, int defaultRegistrationClass);

// Whether the save offers the syndrome-differentiation service after a herbal
// prescription: WsParams.YS_XZZYBZLZ "Y", the visit's registration class not in
// "YS_TDGHLBBSZYBZF", and no such service requested for the visit yet (nor cancelled).
bool SyndromeServiceOffered(DbSession& db, DbId ghid, const QString& registrationClass);
// Whether a western/patent prescription has drugs that point to syndromes.
bool PrescriptionWantsSyndromes(DbSession& db, const QString& prescriptionNo);

// Who asks for the syndrome-differentiation service: the login (employee, the code the
// execution is signed with, department) and the visit's patient.
struct SyndromeServiceOrder {
    DbId GHID00;
    DbId BRID00;
    QString ZLXMID;  // the item chosen in TFrmYS_ZYBZLZ
    qint64 empNo = 0;
    QString userCode;
    qint64 deptNo = 0;
};
// The chosen service requested (SP_YS_JCSQWH_SF: one of it, ordered and executed by the
// login department) and executed at once by that department (SP_YJ_YWZX00), both in one
// unit of work of their own. Answers the request number. A database error reaches the
// caller with nothing of it kept.
QString RequestSyndromeService(DbSession& db, const SyndromeServiceOrder& order);

// The writer of syndrome rows: the logged-in doctor.
struct SyndromeWriter {
    qint64 empNo = 0;
    QString empName;
    qint64 deptNo = 0;
};

// TFrm_ZYZXLZDXZ's lists and its saving step.
class SyndromeChoice {
public:
    SyndromeChoice();
    ~SyndromeChoice();

    // One suggestion of Query_select: tick XZ0000, syndrome, drug; recorded marks a
    // syndrome the visit already has (shown in blue, kept ticked).
    struct Suggestion {
        bool ticked = false;
        QString ZHBH00;
        QString ZHMC00;
        bool recorded = false;
        QString YPMC00;
    };

    // On show: the visit's registration number, its recorded syndromes (Query_haved) and
    // the suggestions of the prescription's drugs, ticked when WsParams.YS_ZYZXXZSFQBMR is
    // "Y" or recorded. Saved false, a choice required. Database errors reach the caller.
    void Load(DbSession& db, DbId visitId, const QString& prescriptionNo);

    DbId VisitId;
    QString PrescriptionNo;
    QString RegistrationNo;
    bool Saved = false;
    bool ChoiceRequired = true;

    QList<Suggestion>& Suggestions() { return m_suggestions; }
    CachedRowsModel& Recorded() { return *m_recorded; }
    // A new recorded row with the visit and the doctor (Query_havedNewRecord).
    int AppendRecorded(const SyndromeWriter& writer);

    // A click on a cell other than the tick column toggles the row's tick.
    void Toggle(int row);
    // A click on the tick column's title: "全选" ticks every row not recorded and gives
    // "全弃"; "全弃" unticks them and gives "全选". Recorded rows keep their tick.
    QString TitleClicked(const QString& title);

    // The saving step, in its own unit of work: the recorded rows' edits applied, the
    // ticked suggestions not yet recorded written (never a syndrome twice). Returns false
    // when the dialog must stay open: nothing written while a choice is required ("请选择上
    // 面列表里面具体的中医证型类诊断后再操作！" is shown), or a suggestion whose row failed: it
    // is told in the detail box after the others are stored, counts as not written and
    // stays ticked for the next try. An error of the recorded rows' edits rolls the step
    // back and reaches the caller.
    bool SaveStep(DbSession& db, const SyndromeWriter& writer);

private:
    QList<Suggestion> m_suggestions;
    std::unique_ptr<CachedRowsModel> m_recorded;
};

/*
 * Decides whether the order that the page in front would start may go on. The page and the kind
 * combo become a kind code for SP_YS_XZCFTSXZ, whose answer either refuses ("N"), asks about a
 * missing diagnosis (contains "ASK") or lets the order pass. A refusal on the western/patent page
 * can turn into an offer to switch the combo to the other kind. A normal return means go on, while
 * SilentAbort ends the caller after the doctor has seen the message or answered the question.
 */
#include "prescription/OrderGate.h"
#include "common/WsParams.h"
#include "common/VisitContext.h"
#include "common/EncounterState.h"
#include "common/VisitRecords.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/StoredProc.h"

namespace {

// The procedure puts this marker into its message to say that the refusal depends on the
// diagnoses. It steers the code below and is cut out of the text the doctor sees.
const QString kDiagnosisMarker = QStringLiteral("YS_LRZDXZ=9");
const QString kWesternStopped = QStringLiteral("不能对该病人继续西药处方的新增");

bool GateIsRequestPage(PageTag tag)
{
    return tag == PageTag::Exam || tag == PageTag::Lab || tag == PageTag::Other || tag == PageTag::Summary ||
           tag == PageTag::LabLN || tag == PageTag::ExamLN;
}

// Does not return, so statements placed after a call don't run: changes to the view have to be
// made before it.
[[noreturn]] void GateWarnAndAbort(const QString& text)
{
    ShowWarning(text);
    throw SilentAbort();
}

// The "询问" box of the diagnosis questions: Yes and No under the information icon.
bool GateAsk(const QString& text)
{
    return MessageBoxes().informationQuestion(text, QStringLiteral("询问")) == IMessageBoxes::Yes;
}

}  // namespace

// The combo matters on the western/patent page alone: item 1 gives "YN", 0 gives "X", and -1 gives
// "N", the same code as a page without a rule of its own.
QString OrderKindOfPage(PageTag tag, int westernKindItem)
{
    switch (tag) {
    case PageTag::Herbal:
        return QStringLiteral("Y");
    case PageTag::Western:
        return westernKindItem == 1   ? QStringLiteral("YN")
               : westernKindItem == 0 ? QStringLiteral("X")
                                      : QStringLiteral("N");
    case PageTag::Narcotic:
        return QStringLiteral("D");
    default:
        return GateIsRequestPage(tag) ? QStringLiteral("JYJC") : QStringLiteral("N");
    }
}

void CheckNewOrderAllowed(DbSession& db, const VisitContext& visit, IOrderGateView& view, const QString& allowedKinds,
                          const QString& origin)
{
    // Read once, before a dialog opens or the view changes, so the whole decision is about the
    // page for which the order was started.
    const PageTag tag = view.ActiveTag();
    TStoredProc sp(QStringLiteral("SP_YS_XZCFTSXZ"), "SP_YS_XZCFTSXZ", false,
                   {{"V_BRID00", TStoredProc::In, TStoredProc::Number},
                    {"V_GHID00", TStoredProc::In, TStoredProc::Number},
                    {"V_ZYCFBZ", TStoredProc::In, TStoredProc::Text},
                    {"V_YSGZH0", TStoredProc::In, TStoredProc::Number},
                    {"V_RETURN", TStoredProc::Out, TStoredProc::Text},
                    {"V_MESSAGE", TStoredProc::Out, TStoredProc::Text}});
    // The rules only read: asked outside a transaction they leave the session out of one.
    sp.setOpensTransaction(false);
    sp.setParam(QStringLiteral("V_BRID00"), visit.CurBrxx.BRID00.toDb());
    sp.setParam(QStringLiteral("V_GHID00"), visit.CurGhxx.GHID00.toDb());
    sp.setParam(QStringLiteral("V_ZYCFBZ"), OrderKindOfPage(tag, view.WesternKindItem()));
    sp.setParam(QStringLiteral("V_YSGZH0"), Login().CurEmpNo);
    sp.ExecProc(db);
    const QString answer = sp.ParamByName(QStringLiteral("V_RETURN")).asString();
    const QString message = sp.ParamByName(QStringLiteral("V_MESSAGE")).asString();
    // Works on a copy because the tests below still look for the marker in message.
    const QString shown = QString(message).remove(kDiagnosisMarker);
    const bool western = tag == PageTag::Western;

    if (answer == QStringLiteral("N")) {
        // The refusal is tied to the diagnoses, so the visit's are counted: SFXYZD '0' as TCM, '1'
        // as western. The counts tell whether the other kind of prescription has a diagnosis to
        // rest on.
        if (message.contains(kDiagnosisMarker) && western) {
            auto q = db.exec({QStringLiteral("select (select count(*) from YS_BRZDXX where GHID00=? and SFXYZD='0') as "
                                             "ZYZDSL,(select count(*) from YS_BRZDXX where GHID00=? and SFXYZD='1') "
                                             "as XYZDSL"),
                              {visit.CurGhxx.GHID00.toDb(), visit.CurGhxx.GHID00.toDb()}});
            // A select of two counts without a from clause yields exactly one row, with 0 where
            // nothing matches, so the result of next() needs no test.
            q.next();
            const bool hasTcm = q.value(0).toInt() > 0;
            const bool hasWestern = q.value(1).toInt() > 0;
            const int item = view.WesternKindItem();
            // The combo has just been switched to a refused kind, so it goes back to the other
            // one: 1 becomes 0, anything else becomes 1. This must precede the warning, which
            // throws.
            if (origin == QStringLiteral("1")) {
                view.SetWesternKindItem(item == 1 ? 0 : 1);
                GateWarnAndAbort(shown);
            }
            if (item == 1) {
                // Example: a patent prescription is refused, allowedKinds is "01" and one western
                // diagnosis exists. The doctor is asked, Yes sets the combo to 0 and the order
                // goes on as a western one; No ends it. Without the right or the diagnosis there
                // is nothing to offer, and the plain refusal follows.
                if (allowedKinds.contains(u'0') && hasWestern) {
                    if (!ShowYesNo(shown + QStringLiteral("\r\n请问是否进行西药处方的开具？"),
                                   QStringLiteral("处方选择")))
                        throw SilentAbort();
                    view.SetWesternKindItem(0);
                    return;
                }
                GateWarnAndAbort(shown);
            }
            if (item == 0) {
                if (allowedKinds.contains(u'1') && hasTcm) {
                    if (!ShowYesNo(shown + QStringLiteral("\r\n请问是否进行成药处方的开具？"),
                                   QStringLiteral("处方选择")))
                        throw SilentAbort();
                    view.SetWesternKindItem(1);
                    return;
                }
                GateWarnAndAbort(shown);
            }
            return;  // the combo shows neither kind
        }
        // A stop of western prescriptions without the diagnosis marker: the offer of a patent one
        // depends on the doctor's right alone, not on the diagnoses.
        if (message.contains(kWesternStopped) && western && origin == QStringLiteral("0") &&
            allowedKinds.contains(u'1')) {
            if (!ShowYesNo(message + QStringLiteral("\r\n  请问是否进行成药处方的开具？"), QStringLiteral("处方选择")))
                throw SilentAbort();
            view.SetWesternKindItem(1);
            return;
        }
        if (GateIsRequestPage(tag) && origin == QStringLiteral("0"))
            GateWarnAndAbort(shown);
        // After a switch of the combo there is no question: the combo is set to patent, and then
        // the refusal is shown.
        if (message.contains(kWesternStopped) && western && origin == QStringLiteral("1"))
            view.SetWesternKindItem(1);
        GateWarnAndAbort(shown);
    }

    // An answer that is neither "N" nor contains "ASK" lets the order start without a message.
    if (!answer.contains(QStringLiteral("ASK")))
        return;
    struct Key {
        const char* name;  // as the answer names the rule
        bool tcmGrid;
        bool givesUpEdit;
        bool declineEnds;  // the setting of the rule: a declined diagnosis ends the order
    };
    // The settings are read anew at each call. The first rule named in the answer settles the
    // matter, since both replies to its question leave the function; the order of the rows
    // therefore counts when an answer names several.
    const Key keys[] = {{"YS_ZYCFKJSBXTXZYZHZD", true, false, WsParams.TcmRxNeedsTcmDiagnosis},
                        {"YS_XYCFKJSBXTXZYZHZD", false, true, WsParams.WesternRxNeedsTcmDiagnosis},
                        {"YS_CYCFKJSBXTXZYZHZD", true, true, WsParams.HerbalRxNeedsTcmDiagnosis}};
    for (const Key& key : keys) {
        if (!answer.contains(QString::fromLatin1(key.name)))
            continue;
        // Yes sends the doctor to enter the diagnosis and ends this order. The pending edit has to
        // be given up first, because that brings the edited page forward and would otherwise cover
        // the record page.
        if (GateAsk(message)) {
            if (key.givesUpEdit)
                view.GiveUpPendingEdit();
            view.OpenRecordForDiagnosis(key.tcmGrid);
            throw SilentAbort();
        }
        // No ends the order just when the rule's setting demands the diagnosis; with the setting
        // off, the function returns and the order goes on with its edit untouched.
        if (key.declineEnds) {
            if (key.givesUpEdit)
                view.GiveUpPendingEdit();
            throw SilentAbort();
        }
        return;
    }
}

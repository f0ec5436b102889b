#pragma once
#include "history/HistoryRules.h"

#include <QString>

class DbSession;

// The rules of the history's orders tab that need no screen: the statements of its lists,
// which of the popup's actions a row offers, and the ordering doctor's after-the-fact
// writes (void, reversal request and its withdrawal, the special disease). Each write is
// one unit of work of its own, committed before it returns; database errors reach the
// caller with the unit rolled back.

// ---- the lists ------------------------------------------------------------------------------

// The one-patient history's orders: of the visit GHH000, or with allVisits of every visit
// of the patient BRID00, unticked ("N" in YYBZ00), oldest first.
SqlStatement PatientOrdersStatement(const QString& ghh000, const QString& brid00, bool allVisits);
// The other members' orders of one visit (its GHID00), prescriptions first.
SqlStatement VisitOrdersListStatement(const QString& ghid);
// The lines of one order: a prescription's drugs or a request's items.
SqlStatement OrderLinesStatement(bool prescription, const QString& number);

// ---- the popup --------------------------------------------------------------------------------

// What the popup decides by: the current row of the orders list.
struct HistoryOrderRow {
    QString CFBZ00;         // "1" a prescription, "2" a request
    QString ZT0000;         // the order's state
    QString CFLB00;         // the category ("4" a lab request)
    QString KDYS00;         // the ordering doctor
    QString KDJGTS;         // days since it was ordered
    bool Reversed = false;  // CXCFH0 holds a reversal's number
};

// The workstation's settings the popup reads.
struct OrderPopupSettings {
    bool RefundHere = true;          // not the one-patient window with WsParams.YS_brcx "Y"
    QString ReversalDaysLimit;       // WsParams.YS_BSCXJMXMCXYXTS ("0": none)
    bool LabResultsOffered = false;  // the laboratory connected and its interface not "N"
};

// The items shown for a row; the others are hidden.
struct OrderPopupShown {
    bool ImageTextReport = false;     // 图文报告
    bool ImageBrowse = false;         // 图象浏览
    bool TextReport = false;          // 文字报告
    bool ExamResult = false;          // 查看检查结果
    bool Reversal = false;            // 冲消申请
    bool ReversalWithdrawal = false;  // 撤销冲消申请
    bool Void = false;                // 作废
    bool SpecialDisease = false;      // 修改特殊病种
    bool LabReport = false;           // 检验报告查看, where the laboratory's report is offered at all
    bool SaveAsTemplate = false;      // 处方另存为模版
    bool LabResults = false;          // 查看检验结果
    bool Refresh = false;             // 刷新(&R)
};

// The popup's items for a row of the member's list, the employee empNo asking; listFocused
// when the list holds the focus (the report items need it). Only the ordering doctor acts
// on an order, except in the one-patient history, which shows the patient's whole history.
OrderPopupShown OrderPopupItems(HistoryMember member, const HistoryOrderRow& row, int empNo, bool listFocused,
                                const OrderPopupSettings& settings);

// The popup over the visit grids (the same menu): 退号申请 on a visit of the asking doctor
// that he has seen ("已诊" in THBZ00; the item asks nothing of anyone yet), and 刷新(&R) in
// the one-patient history, where it shows every visit again.
struct VisitPopupShown {
    bool CancelRequest = false;  // 退号申请
    bool Refresh = false;        // 刷新(&R)
};
VisitPopupShown VisitPopupItems(HistoryMember member, const QString& jzys00, const QString& thbz00, int empNo);

// ---- the writes -------------------------------------------------------------------------------

// 作废 of an unpaid order, in one unit of work that reads the order's state under its lock:
// a prescription whose pharmacy copy is still uncharged ("0") is voided in both copies (the
// pharmacy copy "3", the doctor's "2"); one the cashier has charged, dispensed or refunded
// meanwhile is refused with the prescription pages' text and nothing changes. A request is
// voided ("6") only while requested or priced ("0", "1"); otherwise refused the same way.
// An order gone meanwhile changes nothing. Returns the refusal to show (empty: done or
// nothing to do). Database errors reach the caller, the unit rolled back.
QString VoidHistoryOrder(DbSession& db, bool prescription, const QString& number, const QString& name);

// 冲消申请 of a prescription: SP_YS_CFTY over every line of it, in one unit of work.
void RequestPrescriptionReversal(DbSession& db, const QString& number, int empNo);
// 冲消申请 of a request: SP_YS_YJYWCX, in one unit of work.
void RequestOrderReversal(DbSession& db, const QString& number, int empNo, int deptNo);
// 撤销冲消申请 of a request: SP_YJ_CXCX00, committed at once.
void WithdrawOrderReversal(DbSession& db, const QString& number, int empNo, int deptNo);

// 修改特殊病种: whether the patient (BRID00) is an insurance patient (fee class "3"), the
// only ones with special diseases.
bool HasSpecialDiseases(DbSession& db, const QString& patientId);
// The special disease an order carries now (its code; empty for none).
QString OrderSpecialDisease(DbSession& db, bool request, const QString& number);
// Stores the chosen disease: a request takes its code and name, a prescription its code in
// both copies.
void SetOrderSpecialDisease(DbSession& db, bool request, const QString& number, const QString& code,
                            const QString& name);

// ---- the template ------------------------------------------------------------------------------

// 处方另存为模版: which order template a prescription of a category becomes, and for a
// herbal one its doses (the number before "剂" of the quantity, three when it names none).
enum class OrderTemplateKind { None, Western, Herbal };
struct OrderTemplateSave {
    OrderTemplateKind Kind = OrderTemplateKind::None;
    QString Doses;
};
OrderTemplateSave OrderTemplateSaveOf(const QString& category, const QString& quantity);

#pragma once
#include "common/PageTag.h"
#include <QString>

class DbSession;
class VisitContext;

// What the order gate needs of the encounter window: the page in front, the kind combo
// of the western/patent page and the way to the record page's diagnoses.
class IOrderGateView {
public:
    virtual ~IOrderGateView() = default;
    // The tag of the page in front (PgConCF).
    virtual PageTag ActiveTag() const = 0;
    // ECmbYplb of the western/patent page: 0 "西药处方", 1 "成药处方", -1 neither.
    virtual int WesternKindItem() const = 0;
    virtual void SetWesternKindItem(int item) = 0;
    // A pending edit given up: while the save command is enabled the edited page comes
    // forward and its edit is cancelled.
    virtual void GiveUpPendingEdit() = 0;
    // The record page to the front and into edit (its modify command when enabled), the
    // TCM diagnosis grid DbGridEhZyzd focused on its second column (tcm) or the western
    // grid DbgridEhXyzd on ZDMC00, when visible and enabled.
    virtual void OpenRecordForDiagnosis(bool tcm) = 0;
};

// The kind of order SP_YS_XZCFTSXZ is asked about for the page in front: herbal "Y",
// western/patent "YN" for a patent and "X" for a western prescription, narcotic "D", the
// request pages (4, 5, 6, 7, 8, 10) "JYJC", anything else "N".
QString OrderKindOfPage(PageTag tag, int westernKindItem);

// TfrmYS_CFLR.CheckNewOrderAllowed: asks the database's rules (SP_YS_XZCFTSXZ) whether the
// visit (its CurGhxx and CurBrxx) may have the order the page in front would start. Origin "0"
// a new order is being started, "1" the western/patent kind combo was just switched.
// Returns when the start may go on (possibly after switching the kind combo); otherwise
// shows the refusal or question and throws SilentAbort, which ends the caller. The
// doctor's allowed kinds (FAllowedCfKinds: "0" western, "1" patent) decide which switch
// is offered. Database errors reach the caller.
void CheckNewOrderAllowed(DbSession& db, const VisitContext& visit, IOrderGateView& view, const QString& allowedKinds,
                          const QString& origin);

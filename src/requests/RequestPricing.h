#pragma once
#include "widgets/CachedRowsModel.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

class DbSession;
class TStoredProc;

// The price lines of requests (YJ_YWJJ00) as the pricing windows edit them: the lines of
// one request (TfrmYs_XmjjSingle, "诊疗申请单定价") or of several (TfrmYs_XmjjMulti). The
// doctor fills in the amounts of charge items without a dictionary price within their
// limits, adds and removes lines of the single request and saves; a saved request is
// priced ("1"). The model keeps the lines with their changes until the save applies them.
class PriceLines {
public:
    explicit PriceLines(bool single);
    ~PriceLines();

    CachedRowsModel& model() { return *m_model; }
    const CachedRowsModel& model() const { return *m_model; }
    bool single() const { return m_single; }
    // The requests whose lines are held (one for the single window).
    const QStringList& requests() const { return m_requests; }

    // Reads the lines of the requests (the statement of the window, the requests bound as
    // one array), in the order they were written. Database errors reach the caller.
    void Load(DbSession& db, const QStringList& requests);
    int lineCount() const { return m_model->rowCount(); }
    QString text(int row, const char* field) const;

    // Whether a cell may be typed into: the amount only while the line's dictionary price
    // is zero or empty; the multiple and quantity always; the charge item's name only in
    // the single window and not on a fixed line (GDBZ00 "Y").
    bool CellEditable(int row, const QString& field) const;
    // A line may be removed (Delete) or its item replaced: the single window, not fixed.
    bool LineRemovable(int row) const;

    // A new line of the single request: multiple "1", not fixed, no group.
    int AppendLine();
    // The charge item chosen for a line (the single window): its name, price, amount =
    // price, multiple "1", quantity 1, limits, the class and national code from BM_YYSFXM,
    // not fixed, MXID00 -1. False (nothing changed) when the item does not exist.
    // Database errors reach the caller.
    bool FillChargeItem(DbSession& db, int row, const QString& SFXMID);

    struct Problem {
        int row = -1;
        QString message;  // empty: the lines may be saved
    };
    // The checks of the save, in line order: a line without a charge item is dropped, an
    // empty multiple becomes "1"; then "定价金额不能为空", "定价金额低于下限" (below the
    // lower limit) or "定价金额超过了上限" (above an upper limit other than 0). An amount
    // equal to a limit passes.
    Problem CheckLines();

    // Writes the line changes in one unit of work and ends it with commit: inserts (new
    // ids, FJFYBZ "N"), updates and deletions by ID0000; in the single window the national
    // codes of the request's item's add-on and material charge links (XT_ZLSFGX) that are
    // shorter than nine characters take the code of the standard link they belong to;
    // every line's cash share is its amount × quantity × multiple, each request's total
    // their sum and its state "1". A request that is no longer open ("0", "1", "5") is
    // refused (DbError) with nothing written. Database errors reach the caller after the
    // rollback.
    void Save(DbSession& db);

    // "恢复": prices the request again from its item's links (SP_YJ_YWJJ00 with PCXJJ00 1)
    // and commits, then reloads the lines. Database errors reach the caller after the
    // rollback, the lines unchanged.
    void Restore(DbSession& db, TStoredProc& SP_YJ_YWJJ00);
    // The names of the lines without an amount, one after the other.
    QString LinesWithoutAmount() const;

    // The filter of the charge-item picker when WsParams.YS_XMJJCLFXZ is "Y": standard items,
    // add-on items whose national code begins one of the request's standard national codes,
    // material items whose code's first six characters occur in the request's material
    // lists (LSCL00). Every code is bound: Values holds them in placeholder order.
    struct PickerFilter {
        QString filter;
        QVariantList values;
    };
    // The filter for the loaded lines. Database errors reach the caller.
    PickerFilter ChargeItemFilter(DbSession& db) const;

private:
    std::unique_ptr<CachedRowsModel> m_model;
    bool m_single;
    QStringList m_requests;
};

// TfrmYS_CFLR.RequestNeedsPricing: the line was ordered by Doctor, it is open ("0" or "1"),
// its amount is 0, and its item has a charge link of the outpatients (XT_ZLSFGX, MZZYBZ
// "0" or "2") whose price is 0 or empty. Database errors reach the caller.
bool RequestNeedsPricing(DbSession& db, const QString& KDYS00, const QString& XMZT00, const QString& ZJE000,
                         const QString& ZLXMID, int doctor);

// ---- detail items (TfrmYJ_Ywmx, "申请项目明细项") ------------------------------------------

// One possible detail item of a request's item: ticked (GDXMBZ) and already present
// (YYXM00), with its name, result text, unit and reference value.
struct DetailItem {
    QString ZLXMID;
    QString ZLXMJC;
    bool ticked = false;
    bool present = false;
    QString JGMS00;
    QString JGDW00;
    QString CKZ000;
};

class DetailItems {
public:
    enum class Access { Writable, Missing, Closed };
    // Reads the request's possible detail items in their order, ticked where the request
    // has them, and whether the request may be changed. Database errors reach the caller.
    void Load(DbSession& db, const QString& YJDJH0);
    std::vector<DetailItem>& items() { return m_items; }
    Access access() const { return m_access; }
    const QString& request() const { return m_request; }

    enum class SaveResult { NothingTicked, Missing, Closed, Saved };
    // The save of the window: nothing ticked refuses; otherwise the removed and added
    // detail items (bound as arrays; added ones marked "手工添加") and the re-pricing of
    // the request (SP_YJ_YWJJ00_NOCOMMIT, PCXJJ00 1) in one unit of work that ends with
    // commit. A request gone or no longer open ("0", "1") refuses before anything is
    // written. Database errors reach the caller after the rollback; Step tells which step
    // failed ("detail" or "pricing").
    SaveResult Save(DbSession& db, TStoredProc& SP_YJ_YWJJ00, QString* step = nullptr);

private:
    std::vector<DetailItem> m_items;
    Access m_access = Access::Missing;
    QString m_request;
};

#pragma once
#include "db/DbResult.h"
#include "core/Money.h"

#include <QString>
#include <optional>

class DbSession;
struct t_Brxx;
struct t_Ghxx;

// The totals of the summary page tsJZHZ: the visit's prescriptions, its requests, the
// registration fee and their sum.
struct VisitSummaryTotals {
    Money prescriptions;
    Money requests;
    Money fee;
    Money total;
};

// What the summary page lists and totals: every prescription and request of the open visit
// (VW_YS_CFZL00), the lines of the one chosen, the supplement the patient still has to pay
// in and the deletion of a prescription from the list. The page shows; this reads and
// decides.
class VisitSummary {
public:
    explicit VisitSummary(DbSession& db) : m_db(db) {}

    // GetRegistrationFee: 0 for a cash registration ("0", "-1" or empty), else the fee
    // of the registration row (its total fee, GHJE00 here).
    static Money GetRegistrationFee(DbSession& db, const QString& GHID00);
    // The amount as the totals show it: the shortest plain decimal text.
    static QString AmountText(Money m);

    // Reads the visit's documents (no visit: none) and totals them with the fee.
    VisitSummaryTotals Load(const QString& GHID00);
    void Clear();
    const DbResult& Rows() const { return m_rows; }
    int RowCount() const { return m_rows.size(); }
    QString Text(int row, const char* field) const;
    // A prescription row (CFBZ00 "1"); every other row is a request.
    bool IsPrescription(int row) const;
    // The lines of a row: a prescription's drugs (VW_YS_BSCFMX) or a request's items
    // (VW_YS_BSZLMX).
    DbResult Lines(int row) const;

    // The amount still to pay in, when the usable amount does not cover the unpaid one
    // (only for a patient named by a card with a usable amount known, and only with
    // MZYS_CFLR_TSBJJE 'Y'); "0" while the request details are maintained. nullopt when the
    // pair is hidden; the outer nullopt leaves the pair as it is.
    static std::optional<std::optional<QString>> Supplement(const t_Ghxx& ghxx, const t_Brxx& brxx, Money unpaid,
                                                            bool detailMaintenance);

    // Deletes the prescription of a row (the summary's delete): another doctor's or a
    // charged one is refused with the system's message, one whose reversing document
    // exists too; anything but an uncharged prescription is passed over. Asks first (No
    // the default). Every table goes in one unit of work. True when deleted.
    bool DeletePrescription(int row, const QString& doctorId, const QString& GHH000);

private:
    DbSession& m_db;
    DbResult m_rows;
};

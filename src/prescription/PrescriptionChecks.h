#pragma once
#include "common/VisitSaveParts.h"
#include "common/WsParams.h"
#include "db/DbResult.h"
#include "core/Money.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class DbSession;
class IPrescriptionDialogs;
struct PrescriptionDraft;

// The checks of a prescription page (western/patent tag 1, herbal 2, narcotic 3) before
// its save and while its lines are typed: the pharmacy, the required cells, sane totals,
// the duration limits and their reasons, the stock of the chosen pharmacy, the number of
// drug kinds, the mixing rules of drug classes and narcotic categories, the amount limits,
// the insurance questions, the specialist and abortion-control lists, the doctor's levels.
//
// Each check shows its own message (or asks) in the system's words, sends the doctor to
// the offending cell or control through the draft, and answers false to refuse. None of
// them writes: what a check learns for the save (an ID number, a patient's identity) is
// left in the draft for the writer. The checks work on the page's lines model by field
// name, so every prescription page uses them the same way. A statement of a check that
// fails is the check's refusal: the save shows the cause and stops (BeforeSave).
class PrescriptionChecks {
public:
    // Params: the prescription settings the checks read (the process's WsParams, or a
    // test's own set), kept by reference for the checks' short life.
    PrescriptionChecks(DbSession& db, PrescriptionDraft& draft, const PrescriptionParams& params);

    // The patient and doctor of the visit (insurance class, retirement state, identity).
    void SetVisit(const SaveVisitValues& visit);

    // The checks of the save in their order, before anything is written (the maximum
    // dose of the current line, the narcotic diagnosis and herbal doses, the stock, the
    // narcotic categories, the specialist drugs, the insurance limit, the lines, the kind
    // limit, the retirement notice, no lines, the abortion-control drugs, the doctor's
    // levels). A database error ends them with the cause shown (ShowDBError). True: the
    // save may write.
    bool BeforeSave();

    // The single checks (Part of the save's order and of line entry).
    bool CheckCurrentLineMaxDose(int row);
    bool CheckPrescriptionLines();
    bool CheckHerbalPrescriptionLines();
    bool CheckPharmacyStock();
    bool CheckDrugKindLimit();
    bool CheckPrescriptionDrugCategories();
    bool CheckSpecialistDrugControl();
    bool CheckAbortionControlDrugs();
    bool CheckDrugPermission();
    void ShowRetirementNotice();

    // Line entry: TfrmYS_CFLR.CheckLineOnEntry (kinds, maximum dose, stock of the line)
    // and TfrmYS_CFLR.CheckPrescriptionLine (required cells, duration limits, total) for a
    // finished line; selectedColumn is the grid's column when Enter was pressed.
    bool CheckLineOnEntry(int row);
    bool CheckPrescriptionLine(int row, int selectedColumn);

    // The total of the lines as the checks work it out (CFZJE0).
    Money Total() const { return m_total; }
    // The save's read of the drugs' levels (AskDrugLevels), sent with the checks' reads for
    // the drugs the lines held then; none when the save's ids are not those.
    std::optional<DbResult> PrefetchedLevels(const QStringList& ids) const;

private:
    struct DrugFacts {
        bool found = false;
        QString YPMC00, ZDXL00, NDJCTS, LBBH00, SJDJ00;
        int needsIdentity = 0;
    };
    struct StockRow {
        bool found = false;
        QString LBBH00, SJKCSL, YKKCSL, M2J000;
    };
    const DrugFacts& facts(const QString& drugId);
    void prefetch();
    void loadFacts();
    const StockRow& stock(const QString& drugId);
    void loadStock();
    QStringList drugIds() const;
    bool refuse(const QString& text, int row = -1, const QString& field = {});
    bool refuseAt(const QString& control, const QString& text, bool error = false);
    bool amountLimitRule(const Money& total);
    bool totalBelowMinimum(int row, bool recompute);
    bool pharmacyMissing(const QString& control, const QString& text);
    IPrescriptionDialogs& dialogs() const;

    DbSession& m_db;
    PrescriptionDraft& m_draft;
    const PrescriptionParams& m_params;
    SaveVisitValues m_visit;
    Money m_total;
    bool m_advicePending = true;
    bool m_factsLoaded = false;
    bool m_stockLoaded = false;
    QMap<QString, DrugFacts> m_facts;
    QMap<QString, StockRow> m_stock;
    // The reads of the save's checks, sent together before the first of them (prefetch);
    // a check takes its rows from here while the lines' drugs are still those read.
    struct Prefetched {
        bool valid = false;
        QStringList ids;
        QString pharmacy;
        DbResult facts, stock, abortion;
        QStringList levelIds;
        DbResult levels;
    } m_pre;
};

// Stock in prescription units: the stock (smallest units) divided by the units of one
// prescription unit, rounded half to even to a whole number; nothing for a factor of 0 or
// none (the line then counts as short of stock).
std::optional<qint64> StockInPrescriptionUnits(const QString& stock, const QString& unitsPerPrescriptionUnit);
// The amounts and limits of the messages: plain decimals without trailing zeros.
QString AmountText(double value);

#pragma once
#include "db/DbSession.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

// The rules of the executing departments' windows without their widgets: the patient of
// the header, the work list's statement, the execution and write-off calls and the texts
// the windows build from the rows.

// The patient SP_YJ_GETBRXX gives for a number or a patient id.
struct MedTechPatient {
    qint64 BRID00 = 0;
    qint64 ZYGHID = 0;
    QString Number;    // registration or inpatient number
    QString Category;  // "0" outpatient, "1" inpatient, anything else neither
    QString Name, Sex, Age, Bed, Dept;
    QString InsuranceClassName;  // PYBMC00
    QString FeeClassName;        // PFBMC00
    QString YBLB00, YBBRLB, FBBH00;
    QString OutpatientBalance, InpatientBalance;  // as the database wrote them
};

// By a typed number of the category ("1" inpatient, else outpatient). Throws DbError.
MedTechPatient GetMedTechPatientByNumber(DbSession& db, const QString& number, const QString& category);
// By the patient id a card gave. Throws DbError.
MedTechPatient GetMedTechPatientById(DbSession& db, qint64 brid);

// What the work list shows.
struct WorkListFilter {
    bool Executed = false;  // "已执行" down: states 3 and 4, else 0 to 2
    QString Category;       // "0", "1" or empty for both
    qint64 BRID00 = 0;      // above 0: that patient only
    int Dept = 0;           // the login department
    int Emp = 0;            // the operator
    bool NoCardCharging = false;
    bool MergedScope = true;                   // YJ_RHXMLYKSZX other than "N"
    QString DeptList = QStringLiteral(",0,");  // YJ_ZDKSYXQXMZX
    QString From, To;                          // "yyyyMMdd", swapped when From is later
    QString Ward;                              // inpatients: the ordering ward's number, empty for every ward
    QString Arrears;                           // with a ward: "欠费", "未欠费" or empty (the open list only)
};
// The statement of the work list with its values.
QString WorkListSql(const WorkListFilter& f, QVariantList& values);

// The detail items of a request for the detail page.
QString WorkListDetailSql();

// One row of the work list as the execution rules read it.
struct MedTechRow {
    QString YJDJH0, XMZT00, MZZYBZ, ZLXMJC, BRXM00, XB0000, ZYHGHH;
    qint64 BRID00 = 0;
    int YJKSBH = 0;
    int KDYS00 = 0;
    double SL0000 = 0;
    double ZXSL00 = 0;
    bool ZXSL00Empty = false;
};

// The visit's other requests related to a request's item through XT_ZLDCZL (the related
// items whose derived item is the request's item), not reversed; bound: the visit
// (ZYGHID), its category (MZZYBZ), the request's item twice and its number.
QString RelatedRequestsSql();

// The card rule of an execution without a card in the reader (card state 0): the refusal
// for a row that is not charged and not an inpatient's, or empty when it may go on.
QString NoCardRefusal(const MedTechRow& row, bool noCardCharging, int loginDept);

// The count a number shows, as the list and the messages write it ("2", "1.5").
QString CountText(double v);

// The question of a multiple execution: the selected rows summed per item.
QString MultiExecSummary(const std::vector<MedTechRow>& rows);

// Runs SP_YJ_YWZX00 for a request and commits it. An empty detail item executes the
// whole request. Throws DbError (the work rolled back).
void ExecuteMedTechRequest(DbSession& db, const QString& yjdjh0, double count, const QString& detailItem,
                           const QString& userCode, int dept);

// Whether the request is to be executed per detail item (FBZXBZ not "N", nothing executed
// yet) and, when some detail line has already been executed, that the count becomes the
// whole quantity.
struct SubItemDecision {
    bool PerDetail = false;
    bool WholeCount = false;
};
SubItemDecision DecideSubItems(DbSession& db, const MedTechRow& row);

// The failures of a multiple execution, one entry per failed request, and the executed
// numbers: what the result list shows.
struct ExecFailure {
    QString Name, Item, Error, Number, Sex, Category, VisitNumber;
};

// ---- write-off --------------------------------------------------------------------------
struct WriteOffFilter {
    bool WrittenOff = false;  // "已冲销" down
    qint64 BRID00 = 0;
    int Dept = 0;
    QString From, To;
};
QString WriteOffListSql(const WriteOffFilter& f, QVariantList& values);
// SP_YJ_YWCX and commit; throws DbError.
void WriteOffRequest(DbSession& db, const QString& yjdjh0, int emp, int dept, bool requestAgain);
// SP_YJ_CXCX00 and commit; throws DbError.
void UndoWriteOff(DbSession& db, const QString& yjdjh0, int emp, int dept);

// Dates of the lists: From and To as "yyyyMMdd", swapped when From is the later one.
void OrderDates(QString& from, QString& to);

// ---- request edit by the executing department ----------------------------------------
// What the request editor saves: the request's new values and its ticked detail items.
struct RequestEditValues {
    QString Number;
    QString ItemId;
    double Quantity = 0;
    QString Name, Sex, BirthDate;  // birth date "YYYYMMDD" or empty
    QString Baby;
    bool Urgent = false;
    QString BodyPart;
    QString DiagnosisCode;
    QString Remark;
    QString DeptId, DoctorId;
    QString OperatorName;
    QString Ward;  // inpatients: the ward's number
    struct Detail {
        QString ItemId;
        QString Quantity;  // empty: 1
    };
    std::vector<Detail> Details;
};
// SP_YJ_XMWH with the values, the request's detail items written anew, one commit. Throws
// DbError after the rollback.
void SaveRequestEdit(DbSession& db, const RequestEditValues& e);
// The request priced again from its item (SP_YJ_YWJJ00, PCXJJ00 1) and committed; a
// failure is rolled back and gives false.
bool RepriceRequest(DbSession& db, const QString& number);

// ---- the department's pricing of requests -------------------------------------------------
// One price line (YJ_YWJJ00 with its charge item's name and dictionary price). A line
// added in the window has no ID0000 until it is saved (New).
struct MedTechPriceLine {
    QString ID0000, YJDJH0, YJFZH0, SFXMID, XMMC00;
    QString JJJE00, SFCS00, SL0000, SFXX00, SFSX00, SFJE00;
    QString GDBZ00, GJBM00, SFLB00, ZFBL00;
    QString GFJE00, JZJE00, YBBZ00, MXID00;
    bool Deleted = false;
    bool New = false;
    // The amount may be typed only when the dictionary has no price.
    bool AmountEditable() const;
    // The charge item of a fixed line stays.
    bool NameEditable() const { return GDBZ00 != QLatin1String("Y"); }
    // Only add-on and material lines carry a national code of their own choosing.
    bool CodeEditable() const { return SFLB00 != QLatin1String("0"); }
};
// The patient's insurance keys the charge-item lookup filters by; "0" each without a row.
struct PriceInsurance {
    QString YBZXLB = QStringLiteral("0"), YBBRLB = QStringLiteral("0"), FBBH00 = QStringLiteral("0");
};
PriceInsurance ReadPriceInsurance(DbSession& db, qint64 patient);
// A lookup's filter with its bound values.
struct PriceLookupFilter {
    QString filter;
    QVariantList values;
};
// The price lines of a request, or of its whole same-specimen group when Group is above 0.
class MedTechPriceLines {
public:
    void Load(DbSession& db, const QString& number, qint64 group);
    // The request's item and quantity: the standard items a line may pick are those of
    // the item, and a new line is charged the request's quantity.
    void SetRequestItem(const QString& item, const QString& quantity);
    std::vector<MedTechPriceLine>& lines() { return m_lines; }
    const QString& number() const { return m_number; }
    qint64 group() const { return m_group; }
    // A line may be removed unless it is fixed (GDBZ00 "Y").
    bool Remove(int row);
    // A new line at the end (multiple "1", not fixed); its index.
    int AppendLine();
    // The national codes and charge items of the standard lines that have a name and a code.
    QStringList StandardCodes() const;
    QStringList StandardItems() const;
    // What the charge-item lookup offers: the patient's insurance key and, once a standard
    // line exists, standard items of the request's item, add-on items whose code is a
    // prefix of a standard line's code, materials whose code begins with one of the
    // standard items' material prefixes.
    PriceLookupFilter ChargeItemFilter(DbSession& db, const PriceInsurance& ins) const;
    // What the national-code lookup of line row offers.
    PriceLookupFilter NationalCodeFilter(int row) const;
    // Fills line row from the charge item (read again from BM_YYSFXM). Throws DbError.
    void FillChargeItem(DbSession& db, int row, const QString& sfxmid);
    // The checks of the save in line order: a line without a name is dropped, an empty
    // multiple becomes "1", with codes an add-on or material line without a valid national
    // code gets one (read there); then "估价金额不能为空", "估价金额低于下限", "估价金额超过了上限" (an upper limit
    // of 0 is none). Empty when the lines may be saved. Throws DbError.
    QString Check(DbSession* codes = nullptr);
    // Writes the lines (new, changed and removed ones), marks the request or the group
    // priced ("1") with its total from its lines and commits. A request charged or voided
    // meanwhile is refused (DbError, nothing written). Throws DbError after the rollback.
    void Save(DbSession& db);
    // The names of the lines without an amount, one per line.
    QString LinesWithoutAmount() const;
    // The index of the row-th line shown (lines not removed), -1 when none.
    int IndexOfShown(int row) const;

private:
    std::vector<MedTechPriceLine> m_lines;
    QString m_number;
    qint64 m_group = 0;
    QString m_item, m_quantity;
};

// The department's pricing list: requests in state "0" or "1" of the date range, the
// patient's only when BRID00 is above 0, within the department's scope unless every
// department's requests are shown (YS_ZLSQDGJSFXSQTZXKSSJ other than "N").
struct PricingFilter {
    qint64 BRID00 = 0;
    int Dept = 0;
    bool AllDepartments = false;
    QString From, To;
};
QString PricingListSql(const PricingFilter& f, QVariantList& values);
// SP_YJ_YWJJ00 with PCXJJ00 and commit; throws DbError after the rollback.
void PriceRequest(DbSession& db, const QString& number, int mode);
// "删单": the request entered by this department goes with its detail items; the group's
// price lines go and its other open requests are requested again ("0"). Decided under the
// locks of the request and its group: nothing is done when the request was entered by
// another department (YJLRBZ "N"), is gone or no longer "0"/"1", or a request of its group
// is charged. Database errors reach the caller with nothing written.
enum class OwnDeleteResult { Deleted, OtherDepartment, Changed };
OwnDeleteResult DeleteOwnRequest(DbSession& db, const QString& number, qint64 group);

// The charge without card (SP_YJ_YWSF00) and its commit: true when charged. A refusal
// of the routine throws DbError after the rollback.
bool ChargeWithoutCard(DbSession& db, const QString& yjdjh0, int dept, int emp);

// The charge items a request's (or its group's) treatment items link to but its lines
// lack: the links of its items, of the items its detail items stand for, and of the item
// one level up; for an inpatient not those the ward charges. Columns: the charge item's
// (BM_YYSFXM), BQSFBZ, SFCS00, FJFYBZ, GDBZ00 of the link and ZXSL00 1.
DbResult AddableChargeItems(DbSession& db, const QString& number, qint64 group, bool inpatient);
// One line to add.
struct ChargeToAdd {
    QString SFXMID, SFCS00, GDBZ00, FJFYBZ, ZXSL00;
};
// SP_YJ_YWJJ_ADDSFXM for every line in one unit of work that ends with commit. Throws
// DbError after the rollback (nothing added).
void AddChargeItems(DbSession& db, const QString& number, const std::vector<ChargeToAdd>& items);

#pragma once
#include "common/VisitRecords.h"
#include "common/WsParamValues.h"
#include "db/DbId.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class DbSession;

// The allergies and special physiological states of one visit (BM_BRGMXX, outpatient rows
// MZBZ00 '0'), as the window "过敏及病生理处理" edits them. Record classes JLFL00: '0'
// pathophysiological state, '1' allergy class, '2' allergen, '3' allergy drug, '4' special
// physiological state (the six check boxes, codes "001" to "006"). Only valid rows
// (SFYX00 'Y') of a known operator count. Every value reaches SQL bound.
//
// The grid is edited in memory: new rows (from "增加", Enter past the last row or "提取"),
// changed rows and deleted rows are written by SaveGrid in one unit of work and nowhere
// else, so no transaction stays open while the doctor types.

// The six check boxes in code order: their captions are the names stored in MC0000.
const QStringList& PhysiologicalStateNames();

struct AllergyRow {
    enum State { Stored, New, Changed };
    DbId ID0000;     // none for a row not yet written
    QString JLFL00;  // class
    QString DM0000;  // code from the lookup
    QString MC0000;  // name from the lookup
    QString SFYX00 = QStringLiteral("Y");
    QString LRRQ00, LRSJ00;  // entry date and time
    QString CZY000;          // entering employee
    QString ZWXM00;          // the entering employee's name (shown)
    State state = New;
};

// What a refused grid save names: the row and the column to go to.
struct AllergyRefusal {
    int row = -1;
    QString column;  // "DM0000" or "MC0000"
    QString text;    // the warning
};

class AllergyRecords {
public:
    // physiology: the visit's special physiology (its CurTSBSL), which the saved states set.
    AllergyRecords(DbSession& db, DbId brid, DbId ghid, qint64 employee, t_TSBSL& physiology);

    // The classes the "类别" list offers and the class of a row added with "增加": with
    // the DT review in its outside-library form ("M") the three allergy classes, '1'
    // first; otherwise allergen '2' and pathophysiological state '0'.
    static QStringList OfferedClasses(YesNoM reviewSwitch);
    static QString ClassName(const QString& code);

    // The hidden "查询": the six states and the grid rows of the visit read again; the
    // pending grid changes are dropped.
    void Refresh();
    const std::array<bool, 6>& States() const { return m_states; }
    std::vector<AllergyRow>& Rows() { return m_rows; }
    const std::vector<AllergyRow>& Rows() const { return m_rows; }
    // Removes a grid row; a stored one is deleted at the next SaveGrid.
    void RemoveRow(int row);

    // SavePhysiologicalStates: for each box in code order, a checked state keeps (its
    // change columns touched) or gets a valid row; an unchecked one revokes its valid
    // rows. One unit of work, committed here; then the visit's physiology follows the boxes. Database
    // errors reach the caller with nothing written.
    void SavePhysiologicalStates(const std::array<bool, 6>& checked);
    // The grid's changes written in one unit of work: an empty last row dropped first,
    // then refused (with nothing written) on a row repeating an earlier code and name, a
    // row without code or name. Every row written carries the saving employee and time
    // as its last change. Database errors reach the caller with nothing written.
    bool SaveGrid(AllergyRefusal& refusal);

    // "提取": the valid rows (not class '4') of the patient's latest other visit whose codes
    // the visit does not hold yet, as new grid rows; the next save writes them, "取消"
    // drops them. Returns how many rows were added.
    int CopyFromLatestVisit();

    // The allergy history the review services send: the names of the visit's valid rows of
    // the given classes (e.g. "123" allergies, "2" allergens), in entry order.
    static QStringList VisitAllergies(DbSession& db, DbId ghid, const QString& classes);

private:
    DbSession& m_db;
    DbId m_brid;
    DbId m_ghid;
    qint64 m_employee;
    t_TSBSL& m_physiology;
    std::array<bool, 6> m_states{};
    std::vector<AllergyRow> m_rows;
    std::vector<DbId> m_deleted;
};

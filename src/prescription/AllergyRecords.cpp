/*
 * Loads, edits and saves the allergy rows and the six physiological states of one patient visit.
 * Both live in BM_BRGMXX, where JLFL00 '4' marks a state and other values an allergy class.
 * Refresh fills m_states and m_rows; RemoveRow and CopyFromLatestVisit then change m_rows in
 * memory, with m_deleted holding the IDs of stored rows to delete. SaveGrid writes those changes
 * in one unit of work, and Refresh should follow it to read the new IDs and empty m_deleted.
 * SavePhysiologicalStates writes the states separately.
 */
#include "prescription/AllergyRecords.h"
#include "common/VisitRecords.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

#include <QDateTime>
#include <set>

namespace {

QString GmText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// The visit's valid outpatient rows of a known operator (alias a, the operator b).
const char* const kGmVisitRows = "from BM_BRGMXX a join BM_YGBM00 b on b.YGBH00 = a.CZY000 "
                                 "where a.BRID00 = ? and a.GHID00 = ? and a.MZBZ00 = '0' and a.SFYX00 = 'Y' ";

}  // namespace

// The order is a contract: index i belongs to checked[i] and m_states[i] and to the stored code i
// + 1. The texts are also stored in MC0000 and compared on reading, so changing one leaves
// existing rows unrecognised.
const QStringList& PhysiologicalStateNames()
{
    static const QStringList names{QStringLiteral("孕妇"),       QStringLiteral("哺乳期"),
                                   QStringLiteral("肝功能不全"), QStringLiteral("肝功能严重不全"),
                                   QStringLiteral("肾功能不全"), QStringLiteral("肾功能严重不全")};
    return names;
}

AllergyRecords::AllergyRecords(DbSession& db, DbId brid, DbId ghid, qint64 employee, t_TSBSL& physiology)
    : m_db(db), m_brid(brid), m_ghid(ghid), m_employee(employee), m_physiology(physiology)
{
}

// Class "4" is in neither list, because Refresh keeps those rows out of the grid and
// SavePhysiologicalStates maintains them.
QStringList AllergyRecords::OfferedClasses(YesNoM reviewSwitch)
{
    if (reviewSwitch == YesNoM::M)
        return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    return {QStringLiteral("2"), QStringLiteral("0")};
}

// The digit is the index into names: "3" gives 过敏药品. An empty code, "7" or "12" comes back
// unchanged.
QString AllergyRecords::ClassName(const QString& code)
{
    static const char* const names[] = {"病生理状态", "过敏分类", "过敏成份", "过敏药品", "特殊病生理"};
    if (code.size() == 1 && code[0] >= u'0' && code[0] <= u'4')
        return QString::fromUtf8(names[code[0].unicode() - u'0']);
    return code;
}

void AllergyRecords::Refresh()
{
    // A state without a valid row is not visited by the loop below, so all have to start as false.
    m_states.fill(false);
    const QStringList& names = PhysiologicalStateNames();
    auto states = m_db.exec({QStringLiteral("select a.DM0000, a.MC0000 ") + QString::fromLatin1(kGmVisitRows) +
                                 QStringLiteral("and a.JLFL00 = '4'"),
                             {m_brid.toDb(), m_ghid.toDb()}});
    while (states.next()) {
        bool ok = false;
        const int n = GmText(states.value(0)).toInt(&ok);
        // Code and name must agree: "002" gives n = 2 and sets m_states[1] if the stored name is
        // 哺乳期. Codes that are not numbers or lie outside 1 to 6 are skipped, which also keeps the
        // index in range.
        if (ok && n >= 1 && n <= 6)
            m_states[size_t(n - 1)] = GmText(states.value(1)) == names[n - 1];
    }
    m_rows.clear();
    m_deleted.clear();
    auto rows = m_db.exec({QStringLiteral("select a.ID0000, a.JLFL00, a.DM0000, a.MC0000, a.SFYX00, a.LRRQ00, "
                                          "a.LRSJ00, a.CZY000, b.ZWXM00 ") +
                               QString::fromLatin1(kGmVisitRows) +
                               QStringLiteral("and a.JLFL00 <> '4' order by a.JLFL00, a.LRRQ00, a.LRSJ00, a.ID0000"),
                           {m_brid.toDb(), m_ghid.toDb()}});
    while (rows.next()) {
        AllergyRow r;
        r.ID0000 = DbId::fromDb(rows.value(0));
        r.JLFL00 = GmText(rows.value(1));
        r.DM0000 = GmText(rows.value(2));
        r.MC0000 = GmText(rows.value(3));
        r.SFYX00 = GmText(rows.value(4));
        r.LRRQ00 = GmText(rows.value(5));
        r.LRSJ00 = GmText(rows.value(6));
        r.CZY000 = GmText(rows.value(7));
        r.ZWXM00 = GmText(rows.value(8));
        r.state = AllergyRow::Stored;
        m_rows.push_back(r);
    }
}

// Nothing is written here. A stored row leaves its ID in m_deleted for SaveGrid to delete, a row
// not yet stored just vanishes, and an index out of range is ignored.
void AllergyRecords::RemoveRow(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    if (!m_rows[size_t(row)].ID0000.isNone())
        m_deleted.push_back(m_rows[size_t(row)].ID0000);
    m_rows.erase(m_rows.begin() + row);
}

// A ticked state refreshes the change stamp of its valid row or gets a new row. An unticked one
// has its valid row set to 'N' and not deleted, so ticking it again later inserts a fresh row
// beside the old one.
void AllergyRecords::SavePhysiologicalStates(const std::array<bool, 6>& checked)
{
    const QStringList& names = PhysiologicalStateNames();
    const QString serverDate = QStringLiteral("to_char(localtimestamp,'YYYYMMDD')");
    const QString serverTime = QStringLiteral("to_char(localtimestamp,'HH24:MI:SS')");
    const QDateTime now = ServerNow();
    // Shared by the lookup and both updates; its three placeholders are filled by key, in the
    // order patient, visit, name. The trim lets a name stored with padding match.
    const QString where = QStringLiteral(" where BRID00 = ? and GHID00 = ? and MZBZ00 = '0' and JLFL00 = '4' "
                                         "and SFYX00 = 'Y' and trim(MC0000) = ?");
    {
        UnitOfWork work(m_db);
        for (int i = 0; i < 6; ++i) {
            const QVariantList key{m_brid.toDb(), m_ghid.toDb(), names[i]};
            if (checked[size_t(i)]) {
                const bool exists = m_db.exec({QStringLiteral("select 1 from BM_BRGMXX") + where, key}).size() > 0;
                if (exists) {
                    // The employee goes before key because the placeholder of XGR000 stands ahead
                    // of those in where.
                    m_db.exec({QStringLiteral("update BM_BRGMXX set XGRQ00 = ") + serverDate +
                                   QStringLiteral(", XGSJ00 = ") + serverTime + QStringLiteral(", XGR000 = ?") + where,
                               QVariantList{m_employee} + key});
                } else {
                    // The code is i + 1 padded to three digits: i = 0 stores "001", which Refresh
                    // turns back into index 0.
                    m_db.exec({QStringLiteral("insert into BM_BRGMXX (ID0000, BRID00, GHID00, MZBZ00, JLFL00, DM0000, "
                                              "MC0000, LRRQ00, LRSJ00, CZY000, SFYX00) values "
                                              "(nextval('SQ_BM_BRGMXX_ID0000'), ?, ?, '0', '4', ?, ?, ?, ?, ?, 'Y')"),
                               {m_brid.toDb(), m_ghid.toDb(), QStringLiteral("%1").arg(i + 1, 3, 10, QChar(u'0')),
                                names[i], now.toString(QStringLiteral("yyyyMMdd")),
                                now.toString(QStringLiteral("HH:mm:ss")), m_employee}});
                }
            } else {
                m_db.exec({QStringLiteral("update BM_BRGMXX set SFYX00 = 'N', XGRQ00 = ") + serverDate +
                               QStringLiteral(", XGSJ00 = ") + serverTime + QStringLiteral(", XGR000 = ?") + where,
                           QVariantList{m_employee} + key});
            }
        }
        work.commit();
    }
    // Set after the commit, so an exception from a statement above leaves the flags and m_states
    // as they were. The two liver states share one flag, and so do the two kidney states.
    m_physiology.Pregnant = checked[0];
    m_physiology.Lactating = checked[1];
    m_physiology.LiverImpaired = checked[2] || checked[3];
    m_physiology.KidneyImpaired = checked[4] || checked[5];
    m_states = checked;
}

// All checks run before the first statement, so a refusal leaves the database untouched. The
// refusal names the row, the column and the message; a false return can still have removed the
// blank last row from m_rows.
bool AllergyRecords::SaveGrid(AllergyRefusal& refusal)
{
    // A last row without a code counts as an unfinished entry and is dropped silently. A row
    // without a code further up is refused below.
    if (!m_rows.empty() && m_rows.back().DM0000.isEmpty())
        RemoveRow(int(m_rows.size()) - 1);
    // Each row is compared with those before it, so the refusal points at the later of two equal
    // rows: if rows 0 and 2 match, it names row 2.
    for (int i = 0; i < int(m_rows.size()); ++i)
        for (int j = 0; j < i; ++j)
            if (m_rows[size_t(i)].DM0000 + m_rows[size_t(i)].MC0000 ==
                m_rows[size_t(j)].DM0000 + m_rows[size_t(j)].MC0000) {
                refusal = {i, QStringLiteral("DM0000"),
                           QStringLiteral("记录\"%1\"重复！").arg(m_rows[size_t(i)].MC0000)};
                return false;
            }
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const AllergyRow& r = m_rows[size_t(i)];
        if (r.DM0000.isEmpty()) {
            refusal = {i, QStringLiteral("DM0000"), QStringLiteral("代码不能为空！")};
            return false;
        }
        if (r.MC0000.isEmpty()) {
            refusal = {i, QStringLiteral("MC0000"), QStringLiteral("名称不能为空！")};
            return false;
        }
    }
    // One reading serves the whole save, so all rows written by it carry the same stamp.
    const QDateTime now = ServerNow();
    const QString date = now.toString(QStringLiteral("yyyyMMdd"));
    const QString time = now.toString(QStringLiteral("HH:mm:ss"));
    UnitOfWork work(m_db);
    // Deletes go first, so a row that was removed and entered again is gone before its replacement
    // is inserted.
    for (const DbId& id : m_deleted)
        m_db.exec({QStringLiteral("delete from BM_BRGMXX where ID0000 = ?"), {id.toDb()}});
    // Only empty fields are filled, so a stored row keeps its operator and validity. Its entry
    // date and time are not part of the update at all; the change goes into XGRQ00, XGSJ00 and
    // XGR000.
    for (AllergyRow& r : m_rows) {
        if (r.LRRQ00.isEmpty())
            r.LRRQ00 = date;
        if (r.LRSJ00.isEmpty())
            r.LRSJ00 = time;
        if (r.CZY000.isEmpty())
            r.CZY000 = QString::number(m_employee);
        if (r.SFYX00.isEmpty())
            r.SFYX00 = QStringLiteral("Y");
        // The sequence gives the new ID inside the database and r does not learn it, so the row
        // still counts as new here until Refresh reloads it.
        if (r.ID0000.isNone()) {
            m_db.exec({QStringLiteral("insert into BM_BRGMXX (ID0000, BRID00, GHID00, MZBZ00, JLFL00, DM0000, MC0000, "
                                      "LRRQ00, LRSJ00, CZY000, SFYX00, XGRQ00, XGSJ00, XGR000) values "
                                      "(nextval('SQ_BM_BRGMXX_ID0000'), ?, ?, '0', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {m_brid.toDb(), m_ghid.toDb(), r.JLFL00, r.DM0000, r.MC0000, r.LRRQ00, r.LRSJ00,
                        NumberOrNull(r.CZY000), r.SFYX00, date, time, m_employee}});
        } else {
            m_db.exec(
                {QStringLiteral("update BM_BRGMXX set JLFL00 = ?, DM0000 = ?, MC0000 = ?, CZY000 = ?, SFYX00 = ?, "
                                "XGRQ00 = ?, XGSJ00 = ?, XGR000 = ? where ID0000 = ?"),
                 {r.JLFL00, r.DM0000, r.MC0000, NumberOrNull(r.CZY000), r.SFYX00, date, time, m_employee,
                  r.ID0000.toDb()}});
        }
    }
    work.commit();
    return true;
}

// Adds to m_rows only; SaveGrid has to store the result. Returns the number of rows added, 0 when
// no other visit of the patient has a valid allergy row.
int AllergyRecords::CopyFromLatestVisit()
{
    // The visit of the patient's newest valid row elsewhere.
    const QVariant from =
        m_db.scalar({QStringLiteral("select GHID00 from BM_BRGMXX where BRID00 = ? and GHID00 <> ? and SFYX00 = 'Y' "
                                    "and JLFL00 <> '4' order by LRRQ00 desc, LRSJ00 desc, ID0000 desc limit 1"),
                     {m_brid.toDb(), m_ghid.toDb()}});
    if (from.isNull())
        return 0;
    // Codes this visit already has, from the database and from valid rows in the grid, so that
    // unsaved entries are not doubled either.
    std::set<QString> held;
    auto present =
        m_db.exec({QStringLiteral("select DM0000 from BM_BRGMXX where BRID00 = ? and GHID00 = ? and SFYX00 = 'Y'"),
                   {m_brid.toDb(), m_ghid.toDb()}});
    while (present.next())
        held.insert(GmText(present.value(0)));
    for (const AllergyRow& r : m_rows)
        if (r.SFYX00 == QStringLiteral("Y"))
            held.insert(r.DM0000);
    auto rows =
        m_db.exec({QStringLiteral("select JLFL00, DM0000, MC0000 from BM_BRGMXX where BRID00 = ? and GHID00 = ? "
                                  "and SFYX00 = 'Y' and JLFL00 <> '4' order by JLFL00, LRRQ00, LRSJ00, ID0000"),
                   {m_brid.toDb(), from}});
    int added = 0;
    while (rows.next()) {
        const QString code = GmText(rows.value(1));
        if (held.count(code))
            continue;
        // Recorded at once, so a code that occurs twice in the source visit is copied once, from
        // the first row in class and entry order.
        held.insert(code);
        // Class, code and name alone are taken over. The source row's ID stays out, so saving the
        // copy cannot overwrite the other visit's record.
        AllergyRow r;
        r.JLFL00 = GmText(rows.value(0));
        r.DM0000 = code;
        r.MC0000 = GmText(rows.value(2));
        m_rows.push_back(r);
        ++added;
    }
    return added;
}

// Classes is a string of class codes, and strpos keeps a row whose JLFL00 occurs in it: "23" takes
// classes 2 and 3 and leaves out 1. An empty string matches no class code. It reads the database
// directly, so unsaved grid changes do not show.
QStringList AllergyRecords::VisitAllergies(DbSession& db, DbId ghid, const QString& classes)
{
    QStringList out;
    auto q = db.exec({QStringLiteral("select MC0000 from BM_BRGMXX where GHID00 = ? and MZBZ00 = '0' and SFYX00 = 'Y' "
                                     "and strpos(?, JLFL00) > 0 order by LRRQ00, LRSJ00, ID0000"),
                      {ghid.toDb(), classes}});
    while (q.next())
        out << GmText(q.value(0));
    return out;
}

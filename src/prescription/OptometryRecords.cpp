/*
 * Reads and writes optometry prescriptions in YS_YGCFB0 and holds the tables that tie its columns
 * to the boxes of the window. Save picks the frame or the contact-lens table by the kind, adds the
 * common one and looks up the texts by column name, the same upper-case names under which Load
 * returns them. For a new prescription the number comes from NextNumber and goes into Save through
 * its facts. Save, Delete and MarkPrinted run in a UnitOfWork of their own and take effect with
 * its commit.
 */
#include "prescription/OptometryRecords.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "prescription/PrescriptionRecords.h"

namespace {

using F = OptometryField;

// A database null and a blank text both come out empty, so a reader of the result can't tell them
// apart.
QString YgText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

}  // namespace

// Built at the first call and kept for the life of the program, so the returned reference stays
// valid. In a FarNear row one column stands for two boxes: YYSLFX has ChBTJYYY as the far box and
// ChBTJYYJ as the near one. The columns Save adds by itself (YGLSH0, CFZT00, GHID00 and so on)
// must stay out of these tables, or the insert would name a column twice.
const std::vector<OptometryField>& FrameFields()
{
    static const std::vector<F> f = {
        {"YYQJ00", "EditYYQJ", F::Edit, nullptr},       {"YYZJ00", "EditYYZJ", F::Edit, nullptr},
        {"YYZX00", "EditYYZX", F::Edit, nullptr},       {"YYJZSL", "EditYYJZSL", F::Edit, nullptr},
        {"YYSLFX", "ChBTJYYY", F::FarNear, "ChBTJYYJ"}, {"YYTJ00", "EditYYYSTJ", F::Edit, nullptr},
        {"YYJSTJ", "EditYYJSTJ", F::Edit, nullptr},     {"YYZFJ", "EditYYZFJ", F::Edit, nullptr},
        {"YYLJ00", "EditYYLJ", F::Edit, nullptr},       {"YYDX00", "EcmbYYDX", F::Combo, nullptr},
        {"ZYQJ00", "EditZYQJ", F::Edit, nullptr},       {"ZYZJ00", "EditZYZJ", F::Edit, nullptr},
        {"ZYZX00", "EditZYZX", F::Edit, nullptr},       {"ZYJZSL", "EditZYJZSL", F::Edit, nullptr},
        {"ZYSLFX", "ChBTJZYY", F::FarNear, "ChBTJZYJ"}, {"ZYTJ00", "EditZYYSTJ", F::Edit, nullptr},
        {"ZYJSTJ", "EditZYJSTJ", F::Edit, nullptr},     {"ZYZFJ", "EditZYZFJ", F::Edit, nullptr},
        {"ZYLJ00", "EditZYLJ", F::Edit, nullptr},       {"ZYDX00", "EcmbZYDX", F::Combo, nullptr},
        {"SYSLFX", "ChBSYTJY", F::FarNear, "ChBSYTJJ"}, {"SYTJ00", "EditSYYSTJ", F::Edit, nullptr},
        {"SYJSTJ", "EditSYJSTJ", F::Edit, nullptr},     {"ZDY000", "EcmbZDY", F::Combo, nullptr},
        {"GXCD00", "EditGXCD", F::Edit, nullptr},       {"GXGD00", "EditGXGD", F::Edit, nullptr},
        {"SZHC00", "EditSZHC", F::Edit, nullptr},       {"JWHC00", "EditJWHC", F::Edit, nullptr},
        {"ZPZL00", "EditZPZL", F::Edit, nullptr},       {"ZX0000", "EditZX", F::Edit, nullptr},
        {"JHZXJ0", "EditJHZXJ", F::Edit, nullptr},      {"DDCC00", "EditDDCC", F::Edit, nullptr},
        {"DDGD00", "EditDDGD", F::Edit, nullptr},       {"ZJ0000", "EditZJ", F::Edit, nullptr},
        {"JH0000", "EditJH", F::Edit, nullptr},         {"QGD000", "EditQGD", F::Edit, nullptr},
        {"BZ0000", "EditBZ", F::Edit, nullptr},
    };
    return f;
}

// BZ0000 stands here and in FrameFields, with a different box in each (EditBZ1 and EditBZ), so the
// two tables can't be joined into one save. Near-equal names are different columns: YYZJ01 belongs
// to EditYYZJ00, while the frame page's YYZJ00 belongs to EditYYZJ.
const std::vector<OptometryField>& ContactFields()
{
    static const std::vector<F> f = {
        {"YYLX00", "EcmbYYLX", F::Combo, nullptr},  {"YYSJ00", "EcmbYYSJ", F::Combo, nullptr},
        {"YYZJ01", "EditYYZJ00", F::Edit, nullptr}, {"YYQLBJ", "EditYYQLBJ", F::Edit, nullptr},
        {"YYQGDS", "EditYYQGDS", F::Edit, nullptr}, {"YYSL00", "EditYYSL", F::Edit, nullptr},
        {"ZYLX00", "EcmbZYLX", F::Combo, nullptr},  {"ZYSJ00", "EcmbZYSJ", F::Combo, nullptr},
        {"ZYZJ01", "EditZYZJ00", F::Edit, nullptr}, {"ZYQLBJ", "EditZYQLBJ", F::Edit, nullptr},
        {"ZYQGDS", "EditZYQGDS", F::Edit, nullptr}, {"ZYSL00", "EditZYSL", F::Edit, nullptr},
        {"BZ0000", "EditBZ1", F::Edit, nullptr},
    };
    return f;
}

const std::vector<OptometryField>& CommonFields()
{
    static const std::vector<F> f = {
        {"LXDH00", "EditLXDH", F::Edit, nullptr},
        {"ADD000", "EditDZ", F::Edit, nullptr},
    };
    return f;
}

// The test for both boxes has to come first, since either single test would also be true then and
// "3" could not be reached.
QString FarNearCode(bool farTicked, bool nearTicked)
{
    if (farTicked && nearTicked)
        return QStringLiteral("3");
    if (farTicked)
        return QStringLiteral("1");
    if (nearTicked)
        return QStringLiteral("0");
    return QStringLiteral("2");
}

// Undoes FarNearCode together with NearTicked: "3" ticks both boxes, "1" this one alone. An empty
// or unknown code ticks neither, just as "2" does.
bool FarTicked(const QString& code)
{
    return code == QStringLiteral("1") || code == QStringLiteral("3");
}

bool NearTicked(const QString& code)
{
    return code == QStringLiteral("0") || code == QStringLiteral("3");
}

// The visit is found through the registration view and joined by GHID00, not by the GHH000 stored
// in the prescription, so a visit missing from the view gives an empty list. A CFLX00 other than
// '0' or '1' gives an empty kind name.
std::vector<OptometryEntry> OptometryRecords::OpenPrescriptions(const QString& ghh000)
{
    std::vector<OptometryEntry> out;
    auto q = m_db.exec({QStringLiteral("select a.YGLSH0, a.KDRQ00, a.KDSJ00, case a.CFLX00 when '0' then '框架镜' "
                                       "when '1' then '非框架镜' end, a.CFLX00 from YS_YGCFB0 a "
                                       "join VW_YS_YXGH00_YS b on b.GHID00 = a.GHID00 "
                                       "where a.CFZT00 = '0' and b.GHH000 = ? order by a.YGLSH0"),
                        {PadKey(ghh000.trimmed(), RegistrationNoWidth)}});
    // The values fill OptometryEntry by position, so the order of the select list and of the
    // struct's members must change together.
    while (q.next())
        out.push_back(
            {YgText(q.value(0)), YgText(q.value(1)), YgText(q.value(2)), YgText(q.value(3)), YgText(q.value(4))});
    return out;
}

bool OptometryRecords::HasValidRegistration(const QString& ghh000)
{
    return m_db.exec({QStringLiteral("select 1 from VW_YS_YXGH00_YS where GHH000 = ? limit 1"),
                      {PadKey(ghh000.trimmed(), RegistrationNoWidth)}})
               .size() > 0;
}

// The number is drawn from the sequence at once, before a row exists; one that is drawn and then
// not saved leaves a gap.
QString OptometryRecords::NextNumber()
{
    return QString::number(GetSeqNextVal(m_db, QStringLiteral("SQ_YS_YGCFB0_YGLSH0")));
}

// A blank number gives the same empty map as a missing row, without asking the database.
QMap<QString, QString> OptometryRecords::Load(const QString& number)
{
    QMap<QString, QString> row;
    if (number.trimmed().isEmpty())
        return row;
    auto q = m_db.exec({QStringLiteral("select * from YS_YGCFB0 where YGLSH0 = ?"), {NumberOrNull(number.trimmed())}});
    if (!q.next())
        return row;
    // PostgreSQL reports unquoted column names in lower case; upper case makes the keys match the
    // names in the field tables.
    for (int c = 0; c < q.columnCount(); ++c)
        row.insert(q.columnName(c).toUpper(), YgText(q.value(c)));
    return row;
}

// Columns and binds grow in step through put, and both statements rely on that: the value at a
// position belongs to the column at the same position.
void OptometryRecords::Save(bool adding, const SaveFacts& facts, const QMap<QString, QString>& values)
{
    QStringList columns;
    QVariantList binds;
    auto put = [&](const QString& column, const QVariant& value) {
        columns << column;
        binds << value;
    };
    // The page's columns and the common ones, from the boxes.
    const auto& page = facts.kind == QStringLiteral("1") ? ContactFields() : FrameFields();
    // A column missing from values is still written, as an empty text, so in modify mode the
    // caller has to pass the whole page or stored entries are cleared. A kind other than "1" means
    // the frame page.
    for (const auto* set : {&page, &CommonFields()})
        for (const OptometryField& f : *set)
            put(QString::fromLatin1(f.column), values.value(QString::fromLatin1(f.column)).trimmed());
    // These are written in modify mode too, so the facts must be complete there as well: the
    // patient, doctor and department columns are replaced along with the boxes.
    put(QStringLiteral("GHID00"), NumberOrNull(facts.ghid));
    put(QStringLiteral("GHH000"), facts.ghh000.trimmed());
    put(QStringLiteral("BRID00"), NumberOrNull(facts.brid));
    put(QStringLiteral("BRXM00"), facts.brxm);
    put(QStringLiteral("XB0000"), facts.xb);
    put(QStringLiteral("CSRQ00"), facts.csrq);
    put(QStringLiteral("YSGZH0"), NumberOrNull(facts.doctor.YGBH00));
    put(QStringLiteral("YSXM00"), facts.doctor.ZWXM00);
    put(QStringLiteral("SSKS00"), NumberOrNull(facts.doctor.BMBH00));
    put(QStringLiteral("GHKS00"), NumberOrNull(facts.loginDept));
    put(QStringLiteral("CZY000"), NumberOrNull(facts.employee));
    UnitOfWork work(m_db);
    // Two of the five leading columns are bound, the number and the kind, so these go before the
    // collected binds. A contact-lens page has 13 columns of its own, 2 common ones and 11 facts:
    // 26 marks from the list and 28 bound values in all.
    if (adding) {
        QStringList marks(columns.size(), QStringLiteral("?"));
        m_db.exec({QStringLiteral("insert into YS_YGCFB0 (YGLSH0, CFZT00, CFLX00, KDRQ00, KDSJ00, ") +
                       columns.join(u',') +
                       QStringLiteral(") values (?, '0', ?, to_char(localtimestamp,'YYYYMMDD'), "
                                      "to_char(localtimestamp,'HH24:MI:SS'), ") +
                       marks.join(u',') + u')',
                   QVariantList{NumberOrNull(facts.number), facts.kind} + binds});
    } else {
        // The kind is not among the updated columns but has already chosen the page, so facts.kind
        // must match the stored CFLX00; otherwise the other page's columns are written. The number
        // is bound last because its mark stands in the where clause.
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral("=?");
        m_db.exec({QStringLiteral("update YS_YGCFB0 set ") + sets.join(u',') + QStringLiteral(" where YGLSH0 = ?"),
                   binds + QVariantList{NumberOrNull(facts.number)}});
    }
    work.commit();
}

// Locks the prescription first and then looks for a pharmacy copy in state '1', '2' or '5'; a copy
// in another state does not stop the delete. The refusal leaves before the commit with nothing
// changed. True also comes back when no row had the number.
bool OptometryRecords::Delete(const QString& number)
{
    UnitOfWork work(m_db);
    // The optical shop may charge it while the doctor is asked: the state is read again
    // under a lock, so a charge either waits for the delete or stops it.
    m_db.exec({QStringLiteral("select YGLSH0 from YS_YGCFB0 where YGLSH0 = ? for update"), {NumberOrNull(number)}});
    if (m_db.exec({QStringLiteral("select 1 from YF_MZCF00 where YGLSH0 = ? and CFZT00 in ('1','2','5') for update"),
                   {NumberOrNull(number)}})
            .size() > 0)
        return false;
    m_db.exec({QStringLiteral("delete from YS_YGCFB0 where YGLSH0 = ?"), {NumberOrNull(number)}});
    work.commit();
    return true;
}

// Touches the printed flag alone and commits by itself, apart from the unit of work of a Save.
void OptometryRecords::MarkPrinted(const QString& number)
{
    UnitOfWork work(m_db);
    m_db.exec({QStringLiteral("update YS_YGCFB0 set SFYDY0 = 'Y' where YGLSH0 = ?"), {NumberOrNull(number)}});
    work.commit();
}

/*
 * Turns the choices made in the history windows into SQL with bound values, and reads the patients
 * and choice lists these windows need. VisitListStatement is the centre: it starts from a select
 * list ending in "where 1=1", lets each filter append an "and" condition, and closes with the
 * order. Values are bound by position, so a condition and its value must be added together and in
 * the same order. The statement builders don't touch the database; the readers run their query at
 * once and give an empty optional when no row is found.
 */
#include "history/HistoryRules.h"
#include "common/PatientCover.h"
#include "history/HistoryControls.h"

#include "db/DbSession.h"
#include "db/SqlRoutines.h"
#include "core/TextRoutines.h"
#include "outside/CardReading.h"

#include <QRegularExpression>

namespace {

// The select list of the department's, the hospital's and this doctor's lists; the
// hospital's names the infectious class after the contact person.
QString historyListColumns(bool withInfectiousClass)
{
    // The state code is turned into words by the query, and a code other than 0, 1 or 2 comes out
    // as null. Several columns are renamed here, such as jzsj00 to jzrqsj, so a reader of the rows
    // must use the new names.
    return QStringLiteral(
               " select ghid00,  brblh0,  ghh000,  ghlb00, "
               "         brid00,  sfcz00,  xm0000,  xb0000,  csrq00,"
               "         fbbh00,  lbbh00,  ghrq00,  ghsj00,"
               "         ghyxm0,  ghks00,  jzrq00,  jzsj00 jzrqsj,"
               "         jzks00,  jzys00,  jzysxm,  "
               "         case thbz00 when '0' then '退号' when '1' then '未诊' when '2' then '已诊' end thbz00,  "
               "         substr(brnl00,1,10) brnl00,  brjtdz,BRLXDZ,"
               "         brdh00,  brzy00,  yqbgbz, "
               "         lbmc00,  jzksmc as BMMC00,fbrq00,JBMC00 ,zdrq00, BRLXXM,") +
           (withInfectiousClass ? QStringLiteral("SFCRB0,") : QString()) + QStringLiteral("BRXY00,TYDWMC");
}

QString exportListColumns()
{
    // xz0000 is a constant and not a column of the view: each row starts with "N" whenever the
    // list is opened.
    return QStringLiteral(" select 'N' xz0000, ghid00, brblh0, ghh000, ghlb00, "
                          "   brid00, sfcz00, xm0000, xb0000, csrq00,"
                          "   fbbh00, lbbh00, ghrq00, ghsj00,"
                          "   ghyxm0, ghks00, jzrq00, jzsj00 jzrqsj,"
                          "   jzks00, jzys00, jzysxm,  "
                          "   case thbz00 when '0' then '退号' when '1' then '未诊' when '2' then '已诊' end thbz00,  "
                          "   substr(brnl00,1,10) brnl00,  brjtdz,"
                          "   brdh00, brzy00, yqbgbz, "
                          "   lbmc00, jzksmc BMMC00, fbrq00, JBMC00, zdrq00, BRLXXM, BRLXDZ ");
}

// "0" is the code that allFirst gives to "全部", so a box left on it adds no condition, just like an
// empty one.
bool chosen(const QString& code)
{
    const QString c = code.trimmed();
    return !c.isEmpty() && c != QStringLiteral("0");
}

// The result must already stand on a row; the callers have stepped to it with next.
HistoryPatientRow patientRowOf(const DbResult& q)
{
    HistoryPatientRow row;
    row.Brxx = t_Brxx::fromRow(q);
    row.BRLXDZ = CellText(q.value(QStringLiteral("BRLXDZ")));
    return row;
}

QList<QPair<QString, QString>> allFirst()
{
    // The code must stay the "0" that chosen treats as no choice.
    return {{QStringLiteral("全部"), QStringLiteral("0")}};
}

// "全部" first, then each row's name (column nameAt) with its code (column codeAt).
QList<QPair<QString, QString>> allFirstThen(DbSession& db, const QString& sql, const QVariantList& values, int nameAt,
                                            int codeAt)
{
    // nameAt and codeAt are positions in the select list of the given statement, so changing its
    // columns means changing these too. The "全部" entry is there even if the query gives no rows.
    QList<QPair<QString, QString>> items = allFirst();
    DbResult q = db.exec({sql, values});
    while (q.next())
        items.append({CellText(q.value(nameAt)), CellText(q.value(codeAt))});
    return items;
}

}  // namespace

QString HistoryDateText(const QDate& date)
{
    // Year first and fixed width, so comparing the texts orders them like the dates: 3 May 2024
    // gives 20240503. An invalid date gives an empty text.
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// Takes the numbers out of a comma list that may carry quotes: "'1', x,,-3" gives 1 and -3. Other
// parts are dropped, because the result is cast to a numeric array and a single bad element would
// make the whole statement fail.
QStringList FreeRegistrationClasses(const QString& parameter)
{
    QStringList classes;
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+$"));
    for (QString part : parameter.split(u',')) {
        part = part.trimmed();
        part.remove(u'\'');
        part.remove(u'"');
        // Trimmed again, since taking the quotes off can bare blanks inside them, as in "' 5 '".
        part = part.trimmed();
        if (number.match(part).hasMatch())
            classes << part;
    }
    return classes;
}

// Makes the typed text match literally anywhere in a value: "5%_a" becomes "%5\%\_a%".
QString ContainsPattern(const QString& text)
{
    QString escaped = text;
    // The backslash must go first; done later, it would double the backslashes put before % and _.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'%', QStringLiteral("\\%"));
    escaped.replace(u'_', QStringLiteral("\\_"));
    return u'%' + escaped + u'%';
}

namespace {

// The hospital, fee class and insurance class chosen in the filter boxes.
void addClassFilters(SqlStatement& st, const VisitFilter& f)
{
    QString& sql = st.sql;
    QVariantList& v = st.values;
    // The hospital counts only if its filter is switched on as well. The visit is tied to it
    // through the department of its registration, which must be one of that hospital's.
    if (f.HospitalFilter && chosen(f.HospitalId)) {
        sql += QStringLiteral(" and ghks00 in (select bmbh00 from bm_bmbm00 where yyid00=?)");
        v << f.HospitalId.trimmed();
    }
    if (chosen(f.FeeClass)) {
        sql += QStringLiteral(" and FBBH00=?");
        v << f.FeeClass.trimmed();
    }
    if (chosen(f.InsuranceClass)) {
        sql += QStringLiteral(" and YBLB00=?");
        v << f.InsuranceClass.trimmed();
    }
}

// Whose visits the window lists: the department, hospital or doctor window's scope.
void addMemberScope(SqlStatement& st, HistoryMember member, const VisitFilter& f)
{
    QString& sql = st.sql;
    QVariantList& v = st.values;
    switch (member) {
    case HistoryMember::Dept:
        // A window whose scope was never set lists its department: never more than asked.
        if (f.QueryMode == QString::fromUtf8(kScopeHospital)) {
            // Adds no limit: the hospital scope lists the visits of all departments.
            sql += QStringLiteral(" and 1=1");
        } else if (f.QueryMode == QString::fromUtf8(kScopeDoctor)) {
            sql += QStringLiteral(" and  JZYS00=?");
            v << f.EmpNo;
        } else {
            sql += QStringLiteral(" and    jzks00=?");
            v << f.DeptNo;
        }
        break;
    case HistoryMember::Hospital:
        // Without a doctor the hospital's list covers everyone's visits.
        if (!f.DoctorId.trimmed().isEmpty()) {
            sql += QStringLiteral(" AND JZYS00=?");
            v << NumberOrNull(f.DoctorId);
        }
        break;
    case HistoryMember::Doctor:
        sql += QStringLiteral(" and  JZYS00=?");
        v << f.EmpNo;
        break;
    default:
        // VisitListStatement deals with the patient and export members before it comes here, so no
        // scope is added for them.
        break;
    }
}

}  // namespace

// Builds the list of one window. The patient's own history leaves at once and ignores all the
// other filters, the export list has its own columns and conditions, and the remaining three share
// the rest and differ in scope and order.
SqlStatement VisitListStatement(HistoryMember member, const VisitFilter& f)
{
    SqlStatement st;
    if (member == HistoryMember::Patient) {
        st.sql = QStringLiteral("select * from vw_ys_ghh000 where brid00=? order by ghid00 desc");
        st.values << NumberOrNull(f.PatientId);
        return st;
    }
    QString& sql = st.sql;
    QVariantList& v = st.values;
    // Both an empty id and "-1" stand for no patient chosen.
    const bool hasPatient = f.PatientId.trimmed() != QStringLiteral("-1") && !f.PatientId.trimmed().isEmpty();
    // Both ends of the range are included. The column goes into the text directly, so it must be a
    // name fixed in the code; only the dates are bound.
    auto dates = [&](const char* column, const QDate& from, const QDate& to) {
        sql += QStringLiteral(" and %1 between ? and ?").arg(QLatin1String(column));
        v << HistoryDateText(from) << HistoryDateText(to);
    };
    // The patient, registration dates and name filter both lists alike.
    auto patientDatesAndName = [&] {
        if (hasPatient) {
            sql += QStringLiteral(" and brid00=?");
            v << NumberOrNull(f.PatientId);
        }
        if (f.RegDates)
            dates("ghrq00", f.RegFrom, f.RegTo);
        if (!f.Name.trimmed().isEmpty()) {
            // The stored name is trimmed as well, so padding doesn't stop a match, but the name
            // must be given in full.
            sql += QStringLiteral(" and trim(xm0000)=?");
            v << f.Name.trimmed();
        }
    };

    if (member == HistoryMember::Export) {
        sql = exportListColumns() + QStringLiteral(" from vw_ys_brjbdj where 1=1 ");
        patientDatesAndName();
        if (f.OwnVisitsOnly) {
            sql += QStringLiteral(" and JZYS00=?");
            v << f.EmpNo;
        }
        if (!f.Diagnosis.trimmed().isEmpty()) {
            // The export list wants the exact diagnosis, while the other lists below accept a part
            // of it.
            sql += QStringLiteral(" and JBMC00=?");
            v << f.Diagnosis.trimmed();
        }
        if (f.OnsetDates)
            dates("fbrq00", f.OnsetFrom, f.OnsetTo);
        sql += QStringLiteral(" order by ghh000");
        return st;
    }

    // "where 1=1" lets each later condition begin with "and", whichever filters are set.
    sql = historyListColumns(member == HistoryMember::Hospital) + QStringLiteral(" from vw_ys_brjbdj where 1=1 ");
    addClassFilters(st, f);
    addMemberScope(st, member, f);
    patientDatesAndName();
    if (!f.Diagnosis.trimmed().isEmpty()) {
        sql += QStringLiteral(" and JBMC00 LIKE ?");
        v << ContainsPattern(f.Diagnosis.trimmed());
    }
    if (f.OnsetDates)
        dates("fbrq00", f.OnsetFrom, f.OnsetTo);
    if (f.SkipFreeNumbers && f.FreeNumberClasses.trimmed() != QStringLiteral("N")) {
        // The parameter "N" switches this whole block off. With any other value visits without a
        // diagnosis are left out, even if the parameter holds no number at all. For "1,2" the
        // visits of the classes 1 and 2 go too; the list is bound as one array, so the text stays
        // the same for any number of classes.
        const QStringList classes = FreeRegistrationClasses(f.FreeNumberClasses);
        if (!classes.isEmpty()) {
            sql += QStringLiteral(" and GHLB00 <> ALL(?::numeric[])");
            v << classes;
        }
        sql += QStringLiteral(" and JBMC00 is not null ");
    }
    // jzsj00 is renamed in the select list, but PostgreSQL also lets the order name a column of
    // the view itself.
    sql += member == HistoryMember::Doctor ? QStringLiteral(" order by JZSJ00") : QStringLiteral(" order by ghh000");
    return st;
}

// Gives planner settings meant to go with the statement built from the same filter; an empty
// result leaves the server's own. The limit counts the days between the dates: 1 January to 4
// March 2023 is 62 and still gets the setting, 5 March doesn't.
TPlanSettings VisitListPlan(HistoryMember member, const VisitFilter& f)
{
    // The hospital's day is some 2,700 visits of a million, their patients 2,700 of
    // 300,000. Priced by the server's defaults, the planner reads the whole patient table
    // and hashes the day's visits against it: 72-110 ms, against 55-60 ms looking each
    // patient up by key (a cold cache: 223 against 144 ms). Over a week or a month it looks
    // them up by key either way; beyond two months the pass pays.
    if (member == HistoryMember::Patient || !f.RegDates || !f.RegFrom.isValid() || !f.RegTo.isValid() ||
        f.RegFrom.daysTo(f.RegTo) > 62)
        return {};
    // PostgreSQL's default here is 4. Close to 1, a scattered page read costs about as much as one
    // in sequence, which makes lookups by key look cheaper to the planner.
    return {{QStringLiteral("random_page_cost"), QStringLiteral("1.1")}};
}

SqlStatement PatientVisitsStatement(HistoryMember member, const QString& patientId)
{
    SqlStatement st;
    // Takes the visits of all doctors whichever window asks; the member decides nothing but the
    // order, newest first by JZRQSJ for the doctor's window and by registration number for the
    // others.
    st.sql = QStringLiteral("select * from vw_ys_ghh000 where brid00=?");
    st.sql += member == HistoryMember::Doctor ? QStringLiteral(" order by JZRQSJ desc")
                                              : QStringLiteral(" order by ghh000 desc");
    st.values << NumberOrNull(patientId);
    return st;
}

SqlStatement VisitOrdersStatement(const QVariant& visitId)
{
    return {QStringLiteral("select * from VW_YS_MZYZXX where GHID00=?"), {visitId}};
}

std::optional<QString> PatientOfRegistration(DbSession& db, const QString& regNo)
{
    // The number is padded to 12 places to compare with the stored key, so a short entry can be
    // passed as typed.
    DbResult q = db.exec({QStringLiteral("select BRID00 from SF_BRXXB0 where GHH000=?"), {PadKey(regNo, 12)}});
    if (!q.next())
        return std::nullopt;
    return PatientIdText(q.value(0));
}

// Rows whose record number is stored as "0" are ruled out, so that value can't pick a patient. If
// several rows match, the first one read is taken.
std::optional<QString> PatientOfRecordNo(DbSession& db, const QString& recordNo)
{
    DbResult q = db.exec(
        {QStringLiteral("select BRID00 from BM_BRXXB0 where BRBLH0=? and BRBLH0<>'0' "), {PadKey(recordNo, 30)}});
    if (!q.next())
        return std::nullopt;
    return PatientIdText(q.value(0));
}

std::optional<HistoryPatientRow> ReadHistoryPatient(DbSession& db, const QString& patientId)
{
    // A blank id answers without asking the database.
    if (patientId.trimmed().isEmpty())
        return std::nullopt;
    DbResult q = db.exec({QStringLiteral("select * from VW_YS_BRXXB0 a where BRID00=?"), {NumberOrNull(patientId)}});
    if (!q.next())
        return std::nullopt;
    return patientRowOf(q);
}

std::optional<HistoryPatientRow> ReadHistoryPatientByRecordNo(DbSession& db, const QString& recordNo)
{
    DbResult q = db.exec(
        {QStringLiteral("select * from VW_YS_BRXXB0 a where BRBLH0=? and BRBLH0<>'0'"), {PadKey(recordNo, 30)}});
    if (!q.next())
        return std::nullopt;
    return patientRowOf(q);
}

// Builds one to three lines: the patient's history gets the first alone, the export window adds
// the home address and phone, and the other windows also a contact address if there is one. Lines
// are parted by a line feed, so the label showing them must have room for three.
QString PatientLineText(const HistoryPatientRow& row, HistoryMember member)
{
    const t_Brxx& b = row.Brxx;
    QString text =
        QStringLiteral("姓名:") + b.BRXM00 + QStringLiteral(" 性别:") + b.BRXB00 + QStringLiteral(" 年龄:") + b.BRNL00;
    if (member == HistoryMember::Hospital)
        text += QStringLiteral("  职业:") + b.BRXX00;
    // An insured patient is shown with the insurance class, anyone else with the fee class, never
    // both.
    if (PatientCover::Of(b).IsInsured())
        text += QStringLiteral(" 医保:") + b.YBMC00;
    else
        text += QStringLiteral(" 费别:") + b.FBMC00;
    if (member == HistoryMember::Patient)
        return text;
    text += u'\n' + QStringLiteral("家庭地址：") + b.BRJTDZ + QStringLiteral(" 电话：") + b.BRDH00;
    if (member != HistoryMember::Export && !row.BRLXDZ.isEmpty())
        text += u'\n' + QStringLiteral("联系地址：") + row.BRLXDZ;
    return text;
}

QList<QPair<QString, QString>> HospitalChoices(DbSession& db)
{
    // The short name in column 2 is shown; the full name in column 1 is read but not used.
    return allFirstThen(db, QStringLiteral("select YYID00,YYQC00,YYJC00 from xt_yyxx00"), {}, 2, 0);
}

QList<QPair<QString, QString>> FeeClassChoices(DbSession& db)
{
    return allFirstThen(db, QStringLiteral("select FBBH00,FBMC00 from bm_brfbb0"), {}, 1, 0);
}

QList<QPair<QString, QString>> InsuranceClassChoices(DbSession& db, const QString& feeClass)
{
    // The classes depend on the fee class, so the list must be read again when that choice
    // changes.
    return allFirstThen(db, QStringLiteral("select YBLB00,YBMC00 from ic_ybbrlb where FBBH00 =?"), {feeClass.trimmed()},
                        1, 0);
}

SqlStatement OptometryListStatement(const QString& patientId, const QString& ghh000, bool allVisits)
{
    SqlStatement st{QStringLiteral("select * from vw_ys_ygcfdy where BRID00=?"), {NumberOrNull(patientId)}};
    // Without allVisits the list keeps to one visit, whose number is padded to 12 places like the
    // stored one.
    if (!allVisits) {
        st.sql += QStringLiteral(" and GHH000=?");
        st.values << PadKey(ghh000.trimmed(), 12);
    }
    st.sql += QStringLiteral(" order by KDRQ00 desc,GHH000");
    return st;
}

std::optional<QHash<QString, QString>> ReadOptometryPrescription(DbSession& db, const QString& number)
{
    DbResult q = db.exec({QStringLiteral("select * from YS_YGCFB0 where YGLSH0=?"), {NumberOrNull(number.trimmed())}});
    if (!q.next())
        return std::nullopt;
    QHash<QString, QString> row;
    // Names are put in capitals, so look fields up as "YGLSH0" whatever case the database reports.
    // A null becomes an empty text and can't be told from one afterwards.
    for (int c = 0; c < q.columnCount(); ++c)
        row.insert(q.columnName(c).toUpper(), q.isNull(c) ? QString() : q.text(c));
    return row;
}

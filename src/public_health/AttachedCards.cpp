/*
 * Loads, checks and saves the hepatitis and AIDS attached cards, which share the table YS_CRBFK0
 * and are told apart by CRBBS0, '1' and '2'. A stored hepatitis card is updated in place, while a
 * stored AIDS card is deleted and inserted again under its old FKID00. Each save does its writes
 * in one UnitOfWork and commits last. SaveHepatitisCard does not call CheckHepatitisCard, so the
 * caller has to run the check first.
 */
#include "public_health/AttachedCards.h"

#include "db/DbResult.h"
#include "db/DbSession.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

namespace {

// Gives -1 for a null, blank or non-numeric column, which CheckHepatitisCard reports as not
// chosen. A stored "0" stays 0 and counts as an answer.
int attachedChoice(const QVariant& v)
{
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : -1;
}

// Takes the first row only; without one, the default card goes back before found is set. CXYGSJ
// holds a month as yyyyMM, so "01" is appended to parse it; an empty column leaves just "01",
// which gives an invalid date, meaning no month.
StoredHepatitisCard hepatitisFrom(DbResult& q)
{
    StoredHepatitisCard out;
    if (!q.next())
        return out;
    out.found = true;
    out.attachedCardId = q.text(QStringLiteral("FKID00")).trimmed();
    HepatitisCard& c = out.card;
    c.hbsAgTime = attachedChoice(q.value(QStringLiteral("YXSJ00")));
    // The month comes back as its first day.
    c.firstSymptoms = QDate::fromString(q.text(QStringLiteral("CXYGSJ")).trimmed() + QStringLiteral("01"),
                                        QStringLiteral("yyyyMMdd"));
    c.alt = q.text(QStringLiteral("ALT000")).trimmed();
    // The flag is stored inverted: "0" means no symptoms, and any other content, empty included,
    // reads as symptoms. SaveHepatitisCard writes it the same way round.
    c.noSymptoms = q.text(QStringLiteral("YGTZ00")).trimmed() == QStringLiteral("0");
    c.antiHBc = attachedChoice(q.value(QStringLiteral("HBCJG0")));
    c.liverBiopsy = attachedChoice(q.value(QStringLiteral("YGJCJG")));
    c.recovery = attachedChoice(q.value(QStringLiteral("HBSJC0")));
    return out;
}

// Text that is no number becomes a null of the 64-bit type: in a where clause it equals no row, in
// an insert it stores null.
QVariant attachedNumber(const QString& id)
{
    bool ok = false;
    const qint64 n = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(QMetaType(QMetaType::LongLong));
}

QString attachedDate(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}

}  // namespace

// When a report has several hepatitis cards, the one with the lowest FKID00 is loaded.
StoredHepatitisCard LoadHepatitisCardOfReport(DbSession& db, const QString& reportCardId)
{
    DbResult q =
        db.exec({QStringLiteral("select * from YS_CRBFK0 where DJID00=? and CRBBS0='1' order by FKID00 limit 1"),
                 {attachedNumber(reportCardId)}});
    return hepatitisFrom(q);
}

// The key alone picks the row and CRBBS0 is not looked at, so the id must be that of a hepatitis
// card.
StoredHepatitisCard LoadHepatitisCard(DbSession& db, const QString& attachedCardId)
{
    DbResult q = db.exec({QStringLiteral("select * from YS_CRBFK0 where FKID00=?"), {attachedNumber(attachedCardId)}});
    return hepatitisFrom(q);
}

// Stops at the first rule broken and returns its message with the name of the field concerned; a
// default result means the card passed.
HepatitisCheck CheckHepatitisCard(const HepatitisCard& c, const QDateTime& now)
{
    if (c.hbsAgTime < 0)
        return {QStringLiteral("请选择HBsAg阳性时间！"), QStringLiteral("rgHBsAg")};
    // An unset month is accepted. A set date counts from its midnight, so today passes at any
    // hour.
    if (c.firstSymptoms.isValid() && c.firstSymptoms.startOfDay() > now)
        return {QStringLiteral("所选日期比系统日期大，请选择正确的日期！"), QStringLiteral("edCXYGSJ")};
    if (c.alt.trimmed().isEmpty())
        return {QStringLiteral("ALT值不能为空！"), QStringLiteral("edALT")};
    if (c.antiHBc < 0)
        return {QStringLiteral("请选择抗-HBc IgM 1:1000检测结果！"), QStringLiteral("rgHBCJG0")};
    if (c.liverBiopsy < 0)
        return {QStringLiteral("请选择肝穿检测结果！"), QStringLiteral("rgYGJCJG")};
    if (c.recovery < 0)
        return {QStringLiteral("请选择恢复期血清HBsAg阴转，抗HBs阳转！"), QStringLiteral("rgHBSJC0")};
    return {};
}

// With an attachedCardId the row is updated and reportCardId is neither read nor changed. Without
// one a new row is inserted, and reportCardId receives the report number used.
void SaveHepatitisCard(DbSession& db, const HepatitisCard& c, const QString& attachedCardId, QString& reportCardId)
{
    // The order must match the column lists of both statements below, which bind these seven
    // values by position. The update adds the key after them, the insert puts FKID00 and DJID00
    // before them.
    const QVariantList answers{QString::number(c.hbsAgTime),
                               c.firstSymptoms.isValid() ? c.firstSymptoms.toString(QStringLiteral("yyyyMM"))
                                                         : QString(),
                               c.noSymptoms ? QStringLiteral("0") : QStringLiteral("1"),
                               c.alt.trimmed(),
                               QString::number(c.antiHBc),
                               QString::number(c.liverBiopsy),
                               QString::number(c.recovery)};
    UnitOfWork work(db);
    QString newReport;
    if (!attachedCardId.trimmed().isEmpty()) {
        db.exec({QStringLiteral("update YS_CRBFK0 set YXSJ00=?, CXYGSJ=?, YGTZ00=?, ALT000=?, HBCJG0=?, YGJCJG=?, "
                                "HBSJC0=? where FKID00=?"),
                 answers + QVariantList{attachedNumber(attachedCardId)}});
    } else {
        const qint64 fkid = GetSeqNextVal(db, QStringLiteral("SQ_YS_CRBFK0_FKID00"));
        newReport = reportCardId.trimmed();
        // A blank report id draws a new number from the sequence; no report row is written here.
        if (newReport.isEmpty())
            newReport = QString::number(GetSeqNextVal(db, QStringLiteral("SQ_YS_CRBDJ0_DJID00")));
        db.exec(
            {QStringLiteral("insert into YS_CRBFK0 (FKID00, DJID00, YXSJ00, CXYGSJ, YGTZ00, ALT000, HBCJG0, YGJCJG, "
                            "HBSJC0, CRBBS0) values (?, ?, ?, ?, ?, ?, ?, ?, ?, '1')"),
             QVariantList{fkid, attachedNumber(newReport)} + answers});
    }
    work.commit();
    // Set only after the commit, so a save that throws leaves the caller's id as it was.
    if (!newReport.isEmpty())
        reportCardId = newReport;
}

// Pads the number to four digits: 7 gives FK0007 and 63 gives FK0063.
QString AidsAnswerColumn(int n)
{
    return QStringLiteral("FK%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Blank and "0" are unticked; any other text counts as ticked.
bool AidsAnswerTicked(const QString& value)
{
    const QString v = value.trimmed();
    return !v.isEmpty() && v != QStringLiteral("0");
}

bool AidsAnswerIsText(int n)
{
    return n == 16 || n == 18 || n == 21 || n == 27 || n == 40 || n == 61;
}

AidsCard LoadAidsCard(DbSession& db, const QString& reportCardId)
{
    AidsCard c;
    DbResult q = db.exec(
        {QStringLiteral("select * from VW_YS_AZBFKXX where CRBBS0='2' and DJID00=?"), {attachedNumber(reportCardId)}});
    if (!q.next())
        return c;
    c.loaded = true;
    c.FKID00 = q.text(QStringLiteral("FKID00")).trimmed();
    c.ZYGHID = q.text(QStringLiteral("ZYGHID")).trimmed();
    c.BRXM00 = q.text(QStringLiteral("BRXM00"));
    c.JZXM00 = q.text(QStringLiteral("JZXM00"));
    c.BRMZ00 = q.text(QStringLiteral("BRMZ00"));
    c.HYZK00 = q.text(QStringLiteral("HYZK00"));
    c.WHCD00 = q.text(QStringLiteral("WHCD00"));
    c.DZSF00 = q.text(QStringLiteral("DZSF00"));
    c.DZDJS0 = q.text(QStringLiteral("DZDJS0"));
    c.DZXQ00 = q.text(QStringLiteral("DZXQ00"));
    c.DZXZJD = q.text(QStringLiteral("DZXZJD"));
    c.DZC000 = q.text(QStringLiteral("DZC000"));
    c.DZMPH0 = q.text(QStringLiteral("DZMPH0"));
    c.BGYSXM = q.text(QStringLiteral("BGYSXM"));
    c.QZRQ00 = q.value(QStringLiteral("QZRQ00")).toDate();
    c.JCYXRQ = q.value(QStringLiteral("JCYXRQ")).toDate();
    c.TKRQ00 = q.value(QStringLiteral("TKRQ00")).toDate();
    // This loop has to run before the next one, which replaces the answers 27, 40 and 61 under the
    // same keys, FK0027 for instance taking the text of FK0027a. SaveAidsCard then writes those
    // texts to the plain columns.
    for (int n = 1; n <= 63; ++n)
        c.answers.insert(AidsAnswerColumn(n), q.text(AidsAnswerColumn(n)));
    // The three other-texts come again under their edits' names.
    for (int n : {27, 40, 61})
        c.answers.insert(AidsAnswerColumn(n), q.text(AidsAnswerColumn(n) + u'a'));
    return c;
}

// Replaces the whole row, so a column missing from the list below does not keep its old value. A
// blank or "0" FKID00 marks a card not stored yet, which gets a new number.
void SaveAidsCard(DbSession& db, const AidsCard& c, const QString& reportCardId)
{
    UnitOfWork work(db);
    qint64 fkid = 0;
    const QString stored = c.FKID00.trimmed();
    if (!stored.isEmpty() && stored != QStringLiteral("0")) {
        fkid = stored.toLongLong();
        db.exec({QStringLiteral("delete from YS_CRBFK0 where FKID00=?"), {fkid}});
    } else {
        fkid = GetSeqNextVal(db, QStringLiteral("SQ_YS_CRBFK0_FKID00"));
    }
    // Names and values are paired by position, so a column added here needs its value at the same
    // place below.
    QStringList columns{QStringLiteral("FKID00"), QStringLiteral("DJID00"), QStringLiteral("CRBBS0"),
                        QStringLiteral("MZZYBZ"), QStringLiteral("ZYGHID"), QStringLiteral("WHCD00"),
                        QStringLiteral("HYZK00"), QStringLiteral("JCYXRQ"), QStringLiteral("QZRQ00"),
                        QStringLiteral("TKRQ00"), QStringLiteral("JZXM00"), QStringLiteral("BGYSXM")};
    // PrintAidsAttachedCard searches for exactly this CRBBS0 "2" and MZZYBZ "0".
    QVariantList values{fkid,
                        attachedNumber(reportCardId),
                        QStringLiteral("2"),
                        QStringLiteral("0"),
                        attachedNumber(c.ZYGHID),
                        c.WHCD00,
                        c.HYZK00,
                        attachedDate(c.JCYXRQ),
                        attachedDate(c.QZRQ00),
                        attachedDate(c.TKRQ00),
                        c.JZXM00,
                        c.BGYSXM};
    // Column names come from the numbers, not from the keys in answers, so other keys are ignored
    // and a missing answer is written as an empty value.
    for (int n = 1; n <= 63; ++n) {
        columns << AidsAnswerColumn(n);
        values << c.answers.value(AidsAnswerColumn(n));
    }
    // One mark for each column: 12 fixed ones and 63 answers make 75.
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    db.exec({QStringLiteral("insert into YS_CRBFK0 (") + columns.join(u',') + QStringLiteral(") values (") +
                 marks.join(u',') + u')',
             values});
    work.commit();
}

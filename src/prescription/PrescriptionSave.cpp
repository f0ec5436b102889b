#include "prescription/PrescriptionSave.h"
#include "common/PageTag.h"
#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "core/TextRoutines.h"
#include "db/UnitOfWork.h"
#include "prescription/PrescriptionChecks.h"
#include "prescription/DrugPermissions.h"
#include "prescription/PrescriptionDialogs.h"
#include "prescription/PrescriptionLines.h"

#include <QMap>
#include <algorithm>

namespace {

// The numeric columns of YS_CFMX00 the line writer fills (the others are texts).
bool RxNumericColumn(const QString& c)
{
    static const QStringList numeric{QStringLiteral("YPNM00"), QStringLiteral("LSDJ00"), QStringLiteral("CSL000"),
                                     QStringLiteral("YYSJ00"), QStringLiteral("ZQCS00"), QStringLiteral("YPZSL0"),
                                     QStringLiteral("ZHL000"), QStringLiteral("ZFBL00"), QStringLiteral("ZXCS00"),
                                     QStringLiteral("TSYS00"), QStringLiteral("F2J000")};
    return numeric.contains(c);
}

const QStringList& HerbalWrittenFields()
{
    static const QStringList fields{QStringLiteral("YPNM00"), QStringLiteral("YPMC00"), QStringLiteral("YPGG00"),
                                    QStringLiteral("LSDJ00"), QStringLiteral("YFID00"), QStringLiteral("PCID00"),
                                    QStringLiteral("CSL000"), QStringLiteral("JLDW00"), QStringLiteral("ZJYFID"),
                                    QStringLiteral("XMYFMC"), QStringLiteral("YYZF00"), QStringLiteral("SFZBY0"),
                                    QStringLiteral("YPZSL0"), QStringLiteral("CFDW00"), QStringLiteral("ZHL000"),
                                    QStringLiteral("ZFBL00"), QStringLiteral("YBLB00"), QStringLiteral("THBZ00"),
                                    QStringLiteral("TSYS00"), QStringLiteral("CQLY00"), QStringLiteral("ZFFSBZ")};
    return fields;
}

// A line's value as the text its array carries; NULL and blank become "" (NULLIF → NULL).
QString RxArrayText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    return v.toString().trimmed();
}

QString RxColumnExpr(const QString& column, const QString& slot)
{
    return RxNumericColumn(column) ? QStringLiteral("NULLIF(%1,'')::numeric").arg(slot)
                                   : QStringLiteral("NULLIF(%1,'')").arg(slot);
}

int RxLevel(const QVariant& v)
{
    return v.toString().trimmed().toInt();
}

}  // namespace

DbResult SavePrescriptionLines(DbSession& db, PageTag kind, const QString& cflsh0,
                               const std::vector<QVariantMap>& lines, bool existing)
{
    const QString no = PadKey(cflsh0.trimmed(), PrescriptionNoWidth);
    const QStringList& columns =
        kind == PageTag::Herbal ? HerbalWrittenFields() : PrescriptionLinesModel::WrittenFields();
    QStringList kept;
    std::vector<const QVariantMap*> updates, inserts;
    for (const QVariantMap& line : lines) {
        const QString id = RxArrayText(line.value(QStringLiteral("CFID00")));
        if (id.isEmpty()) {
            inserts.push_back(&line);
        } else {
            kept << id;
            updates.push_back(&line);
        }
    }
    if (existing)
        db.exec({QStringLiteral("delete from YS_CFMX00 where CFLSH0=? and CFID00 <> ALL(?::numeric[])"), {no, kept}});

    // One array per column; a herbal line's usage is its whole-prescription usage.
    auto arrays = [&](const std::vector<const QVariantMap*>& rows) {
        QVariantList values;
        for (const QString& c : columns) {
            const QString from =
                kind == PageTag::Herbal && c == QStringLiteral("YFID00") ? QStringLiteral("ZJYFID") : c;
            QStringList a;
            for (const QVariantMap* r : rows)
                a << RxArrayText(r->value(from));
            values << QVariant(a);
        }
        return values;
    };
    QStringList colNames, types;
    for (int i = 0; i < columns.size(); ++i) {
        colNames << QStringLiteral("c%1").arg(i);
        types << QStringLiteral("?::text[]");
    }
    if (!updates.empty()) {
        QStringList sets;
        for (int i = 0; i < columns.size(); ++i)
            sets << columns[i] + u'=' + RxColumnExpr(columns[i], QStringLiteral("t.c%1").arg(i));
        QStringList ids;
        for (const QVariantMap* r : updates)
            ids << RxArrayText(r->value(QStringLiteral("CFID00")));
        QVariantList values{QVariant(ids)};
        values << arrays(updates);
        values << no;
        db.exec({QStringLiteral("update YS_CFMX00 a set ") + sets.join(u',') +
                     QStringLiteral(" from unnest(?::text[],") + types.join(u',') + QStringLiteral(") as t(id,") +
                     colNames.join(u',') + QStringLiteral(") where a.CFID00=t.id::numeric and a.CFLSH0=?"),
                 values});
    }
    DbResult newIds;
    if (!inserts.empty()) {
        QStringList exprs;
        for (int i = 0; i < columns.size(); ++i)
            exprs << RxColumnExpr(columns[i], QStringLiteral("t.c%1").arg(i));
        QVariantList values{no};
        values << arrays(inserts);
        newIds = db.exec({QStringLiteral("insert into YS_CFMX00 (CFID00,CFLSH0,") + columns.join(u',') +
                              QStringLiteral(") select nextval('SQ_YS_CFMX00_CFID00'),?,") + exprs.join(u',') +
                              QStringLiteral(" from (select * from unnest(") + types.join(u',') +
                              QStringLiteral(") with ordinality as u(") + colNames.join(u',') +
                              QStringLiteral(",n) order by n) t returning CFID00"),
                          values});
    }
    return newIds;
}

QString DrugPermissionRefusal(const PrescriberLevels& doctor, const std::vector<QVariantMap>& lines,
                              const QMap<QString, QVariantMap>& levelsOf)
{
    const int antibiotic = doctor.KSSJB0.trimmed().toInt();
    const int prescription = doctor.CFJB00.trimmed().toInt();
    const int poison = doctor.DPDJ00.trimmed().toInt();
    const int narcotic = doctor.MZDJ00.trimmed().toInt();
    const int psychotropic = doctor.SJDJ00.trimmed().toInt();
    const int valuable = doctor.GZDJ00.trimmed().toInt();
    for (const QVariantMap& line : lines) {
        const QVariantMap d = levelsOf.value(RxArrayText(line.value(QStringLiteral("YPNM00"))));
        const QString name =
            QStringLiteral("[") + d.value(QStringLiteral("YPMC00")).toString().trimmed() + QStringLiteral("]!");
        if (RxLevel(d.value(QStringLiteral("KSSJB0"))) > antibiotic)
            return QStringLiteral("抗生素权限不足：") + name;
        if (RxLevel(d.value(QStringLiteral("CFJB00"))) > prescription)
            return QStringLiteral("处方级别权限不足：") + name;
        if (RxLevel(d.value(QStringLiteral("DPDJ00"))) > poison)
            return QStringLiteral("毒品等级权限不足：") + name;
        if (RxLevel(d.value(QStringLiteral("MZDJ00"))) > narcotic)
            return QStringLiteral("麻醉药品权限不足：") + name;
        const int s = RxLevel(d.value(QStringLiteral("SJDJ00")));
        if (psychotropic > 0 && s > 0 && s < psychotropic)
            return QStringLiteral("神经药品权限不足：") + name;
        if (RxLevel(d.value(QStringLiteral("GZDJ00"))) > valuable)
            return QStringLiteral("贵重药品权限不足：") + name;
    }
    return {};
}

SaveStep PrescriptionSavePart::Step() const
{
    return m_draft.tag == PageTag::Herbal     ? SaveStep::Herbal
           : m_draft.tag == PageTag::Narcotic ? SaveStep::Narcotic
                                              : SaveStep::Western;
}

bool PrescriptionSavePart::TakesPart(const SaveRun&) const
{
    return m_draft.editFlag != 0;
}

bool PrescriptionSavePart::refuse(const QString& text, int row, const QString& field)
{
    ShowWarning(text);
    if (row >= 0 && m_draft.focusCell)
        m_draft.focusCell(row, field);
    return false;
}

bool PrescriptionSavePart::CheckBeforeSave(SaveRun& run)
{
    if (m_draft.collect)
        m_draft.collect();
    PrescriptionLinesModel& lines = m_draft.lines;
    DbSession& db = run.db();
    m_draft.confirmedIdNumber.clear();
    m_draft.confirmedIdentity.reset();
    // Lines without a drug name are left out of the save (and of the grid).
    int current = m_draft.currentRow;
    for (int r = lines.rowCount() - 1; r >= 0; --r)
        if (lines.text(r, QStringLiteral("YPMC00")).trimmed().isEmpty()) {
            lines.deleteRow(r);
            if (current == r)
                current = -1;
            else if (current > r)
                --current;
        }
    m_draft.currentRow = current;

    PrescriptionChecks checks(db, m_draft, WsParams);
    checks.SetVisit(run.visit());
    if (!checks.BeforeSave())
        return false;

    // Every drug must still be in the dictionary (the pharmacy copy takes only those), and
    // within the doctor's levels.
    try {
        std::vector<QVariantMap> rows = lines.Rows();
        QStringList ids;
        for (QVariantMap& r : rows) {
            // Drug ids as plain digits, however the grid holds them.
            const QString id = DrugLevelId(r.value(QStringLiteral("YPNM00")));
            r.insert(QStringLiteral("YPNM00"), id);
            ids << id;
        }
        // Sent with the checks' reads when the lines' drugs are still those.
        std::optional<DbResult> prefetched = checks.PrefetchedLevels(ids);
        const QMap<QString, QVariantMap> levels = prefetched ? DrugLevelsOf(*prefetched) : ReadDrugLevels(db, ids);
        for (int r = 0; r < int(rows.size()); ++r)
            if (!levels.contains(ids[r]))
                return refuse(QStringLiteral("药品“") + lines.text(r, QStringLiteral("YPMC00")).trimmed() +
                                  QStringLiteral("”已不在药品字典中，不能保存！"),
                              r, QStringLiteral("YPMC00"));
        const QString refusal = DrugPermissionRefusal(m_draft.levels, rows, levels);
        if (!refusal.isEmpty())
            return refuse(refusal);
    } catch (const DbError& e) {
        ShowDBError(run.visit().windowCaption, e);
        return false;
    }

    // Quoted and template lines become lines of this prescription.
    for (int r = 0; r < lines.rowCount(); ++r) {
        if (lines.text(r, QStringLiteral("CFMXZT")) != QStringLiteral("0"))
            lines.setValue(r, QStringLiteral("CFMXZT"), QStringLiteral("0"));
        if (lines.text(r, QStringLiteral("THBZ00")) != QStringLiteral("0"))
            lines.setValue(r, QStringLiteral("THBZ00"), QStringLiteral("0"));
    }
    m_draft.header.CFLSH0 = m_draft.number.trimmed();
    m_draft.header.CFZJE0 = lines.Amount();
    return true;
}

void PrescriptionSavePart::Write(UnitOfWork&, SaveRun& run)
{
    DbSession& db = run.db();
    const QString no = m_draft.number.trimmed();
    const bool modify = m_draft.editFlag == 1;
    QString supplemented;
    if (modify) {
        const auto lockStop = [](const DbError& e) {
            // A row merely held by another workstation's open work is no charge: its own
            // words say so, and the doctor saves again once it is released.
            if (e.sqlState() == QStringLiteral("55P03"))
                throw SaveStopped(SaveStop::database(QString(), e));
            throw SaveStopped(SaveStop::database(QStringLiteral("处方保存出错,该处方已被收费或发药无法保存!"), e));
        };
        DbSession::OnFailure onLockFailure(db, lockStop);
        try {
            // The desk may have charged it (or the pharmacy dispensed it) since the
            // modify began: then the pharmacy's copy is no longer the doctor's to rebuild.
            auto q = db.exec({QStringLiteral("select CFZT00 from YF_MZCF00 where CFLSH0=? for update"),
                              {PadKey(no, PrescriptionNoWidth)}});
            if (q.next() && !PharmacyStateAllowsChange(q.value(0).toString().trimmed()))
                throw SaveStopped(
                    SaveStop::warning(QStringLiteral("对不起！该处方已发药或已收费，你无法进行修改操作！")));
            supplemented = RemovePharmacyCopy(db, no);
        } catch (const DbError& e) {
            lockStop(e);
        }
    }
    const char* failure = m_draft.tag == PageTag::Herbal     ? "中药处方保存出错!"
                          : m_draft.tag == PageTag::Narcotic ? "毒麻处方保存出错!"
                                                             : "西药处方保存出错!";
    // What the checks learnt of the patient goes with the prescription: stored when it is.
    SaveVisitValues visit = run.visit();
    // A statement that fails where the save's statements are sent together (at the commit)
    // is told in the words of the step that queued it.
    const auto patientStop = [](const DbError& e) {
        throw SaveStopped(SaveStop::detailBox(QStringLiteral("保存数据出错!"), QStringLiteral("保存失败！"), e));
    };
    const auto linesStop = [failure](const DbError& e) {
        throw SaveStopped(SaveStop::detailBox(QStringLiteral("保存数据出错!"), QString::fromUtf8(failure), e));
    };
    const auto copyStop = [](const DbError& e) {
        throw SaveStopped(
            SaveStop::detailBox(QStringLiteral("保存数据出错!"), QStringLiteral("向药房提交处方时出错!"), e));
    };
    try {
        DbSession::OnFailure onFailure(db, patientStop);
        if (!m_draft.confirmedIdNumber.isEmpty()) {
            db.exec({QStringLiteral("update BM_BRXXB0 set BRZJBH=? where BRID00=?"),
                     {m_draft.confirmedIdNumber, visit.BRID00.toDb()}});
            visit.BRZJBH = m_draft.confirmedIdNumber;
        }
        if (const auto& id = m_draft.confirmedIdentity) {
            db.exec({QStringLiteral("update BM_BRXXB0 set BRZJBH=?,BRLXXM=?,LXRXB0=?,BRLXDH=?,LXRSFZ=?,BRLXDZ=?"
                                    " where BRID00=?"),
                     {id->BRZJBH, id->BRLXXM, id->LXRXB0, id->BRLXDH, id->LXRSFZ, id->BRLXDZ, visit.BRID00.toDb()}});
            visit.BRZJBH = id->BRZJBH;
        }
    } catch (const DbError& e) {
        patientStop(e);
    }
    try {
        DbSession::OnFailure onFailure(db, linesStop);
        // The lines before the header, as always.
        m_newIds = SavePrescriptionLines(db, m_draft.tag, no, m_draft.lines.Rows(), modify);
        WritePrescriptionHeader(db, m_draft.tag, m_draft.editFlag, m_draft.header, visit);
    } catch (const DbError& e) {
        linesStop(e);
    }
    // A modified prescription's copy was taken away above: it is made again whichever page
    // the save was started from, so the pharmacy never loses a prescription it had.
    if (modify || run.activeTag() == m_draft.tag) {
        PharmacyCopyFacts facts;
        facts.CFLSH0 = no;
        facts.anyPageModified = modify;
        facts.herbalUnderReview = m_draft.tag == PageTag::Herbal && m_draft.herbalUnderReview;
        facts.birthDate = run.visit().BRCSRQ;
        facts.employeeName = run.visit().empName;
        try {
            DbSession::OnFailure onFailure(db, copyStop);
            CopyToPharmacy(db, facts, supplemented);
        } catch (const DbError& e) {
            copyStop(e);
        }
        // The requests its usages bring (an infusion its 静脉输液, a skin test its fee) are
        // written in this unit too, so the desk charges them and the department executes
        // them like any other request; they stand or fall with the prescription. They come
        // after the visit's request restriction, which does not count them
        // (DerivedRequestsPart).
        QVariantMap derive = run.shared().value(DerivedRequestsKey()).toMap();
        derive.insert(no, m_draft.tag == PageTag::Herbal);
        run.shared().insert(DerivedRequestsKey(), derive);
    }
    // The follow-ups of the save are those of the page it was pressed on.
    if (run.activeTag() == m_draft.tag)
        run.shared().insert(QStringLiteral("CFLSH0"), no);
}

void PrescriptionSavePart::AfterCommit(SaveRun& run)
{
    PrescriptionLinesModel& lines = m_draft.lines;
    const QStringList newIds = AscendingIds(m_newIds);
    int next = 0;
    for (int r = 0; r < lines.rowCount() && next < newIds.size(); ++r)
        if (lines.text(r, QStringLiteral("CFID00")).trimmed().isEmpty())
            lines.setValue(r, QStringLiteral("CFID00"), newIds[next++]);
    for (int r = 0; r < lines.rowCount(); ++r)
        lines.setValue(r, QStringLiteral("CFLSH0"), m_draft.number.trimmed());
    m_newIds = DbResult();
    lines.commitUpdates();
    if (!m_draft.confirmedIdNumber.isEmpty() && m_draft.patientIdStored)
        m_draft.patientIdStored(m_draft.confirmedIdNumber);
    else if (m_draft.confirmedIdentity && m_draft.patientIdStored)
        m_draft.patientIdStored(m_draft.confirmedIdentity->BRZJBH);
    m_draft.confirmedIdNumber.clear();
    m_draft.confirmedIdentity.reset();
    const QString no = m_draft.number.trimmed();
    // Reminders once the prescription is stored (they read what was written and refuse
    // nothing, so they wait for the commit instead of showing inside the save).
    if (WsParams.YS_CFBCSZDXXQSTS.toUpper() == QStringLiteral("Y"))
        CheckDiagnosisForDrugKinds(run.db(), no);
    if (m_draft.tag == PageTag::Herbal) {
        const int seconds = WsParams.YS_ZYCFBCBTSBRNY.trimmed().toInt();
        if (seconds > 0)
            (m_draft.dialogs ? *m_draft.dialogs : ProgramPrescriptionDialogs()).ShowHerbalPickupNotice(seconds);
    }
    if (m_draft.saved)
        m_draft.saved();
}

void DerivedRequestsPart::Write(UnitOfWork&, SaveRun& run)
{
    const SaveVisitValues& visit = run.visit();
    const QVariantMap derive = run.shared().value(DerivedRequestsKey()).toMap();
    try {
        for (auto it = derive.cbegin(); it != derive.cend(); ++it)
            DeriveRequests(run.db(), it.key(), visit.GHH000, visit.GHLBMC, visit.empName, it.value().toBool());
    } catch (const DbError& e) {
        throw SaveStopped(SaveStop::database(visit.windowCaption, e));
    }
}

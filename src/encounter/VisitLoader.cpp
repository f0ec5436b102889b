#include "encounter/VisitLoader.h"
#include "common/PatientCover.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "encounter/DeskChecks.h"
#include "encounter/EncounterPages.h"
#include "encounter/VisitView.h"
#include "outside/CardReading.h"
#include "outside/OutsideLibraries.h"

namespace {

// A column the routine copies; a row without it ends the handler, as a data set without
// the field did.
QVariant loaderColumn(const DbResult& row, const char* name)
{
    const QString n = QString::fromLatin1(name);
    if (row.indexOf(n) < 0)
        throw DbError(QStringLiteral("字段 ") + n + QStringLiteral(" 不存在"), QStringLiteral("42703"), n);
    return row.value(n);
}
QString loaderText(const DbResult& row, const char* name)
{
    const QVariant v = loaderColumn(row, name);
    // A NULL reads as an empty text, as the data sets gave it.
    return v.isNull() ? QString() : v.toString();
}
QString loaderTrimmed(const DbResult& row, const char* name)
{
    return loaderText(row, name).trimmed();
}

// The columns every registration row carries, whichever way the visit was found.
void loadRegistrationColumns(t_Ghxx& g, const DbResult& r)
{
    g.GHLB00 = loaderText(r, "GHLB00");
    g.GHH000 = loaderText(r, "GHH000");
    g.GHID00 = DbId::fromText(loaderText(r, "GHID00"));
    g.GHKS00 = loaderText(r, "GHKS00");
    g.JZYS00 = loaderText(r, "JZYS00");
    g.JZYSXM = loaderText(r, "JZYSXM");
    g.JZKS00 = loaderText(r, "JZKS00");
    g.GHKSMC = loaderText(r, "GHKSMC");
    g.SFCZ00 = loaderText(r, "SFCZ00");
    g.GHLBMC = loaderText(r, "GHLBMC");
}

}  // namespace

VisitLoader::VisitLoader(DbSession& db, VisitContext& visit, IVisitView& view, EncounterPages& pages)
    : m_db(db), m_visit(visit), m_state(visit.State), m_view(view), m_pages(pages)
{
}

// ---- the patient ---------------------------------------------------------------------------

void VisitLoader::LoadPatientHeader(DbResult* row)
{
    // The category chosen for the last patient does not narrow the next one's items.
    for (IEncounterPage* page : m_pages.Pages())
        page->ResetItemCategory();
    if (!row || !row->isValid())
        return;
    const DbResult& r = *row;
    t_Brxx& p = m_visit.CurBrxx;
    p = t_Brxx::fromRow(r);
    m_state.CurPatientOccupation = loaderTrimmed(r, "brzy00");
    m_state.CurPatientSocialCardNo = loaderText(r, "YBSBK0");
    m_view.SetFieldText(VisitField::EditBRFB, p.FBMC00);
    m_view.SetFieldText(VisitField::EditBLH, p.BRBLH0);
    m_view.SetStatusPanel(9, p.BRLX00);

    m_view.ShowPatientCaption();

    auto card = m_db.exec(
        {QStringLiteral("select kmh000,ickh00 from ic_yhxx00 where zt0000='1' and brid00=?"), {p.BRID00.toDb()}});
    if (card.next()) {
        p.KMH000 = card.value(0).toString().trimmed();
        p.ICKH00 = card.value(1).toString().trimmed();
    } else {
        p.KMH000.clear();
        p.ICKH00.clear();
    }

    SetItemPickerFilters();
    m_view.SetCommandEnabled(EncounterCommand::TBtnBS, true);
    ApplyPrescriptionDayLimits(p, m_view.PageSettings());
    m_view.ApplyPageSettings();
}

void VisitLoader::ApplyPrescriptionDayLimits(const t_Brxx& p, EncounterPageSettings& s)
{
    bool readOnly = false;
    int maximum = 99;
    if ((WsParams.YS_SFXZFNHYBBRZDTS != QStringLiteral("0") && PatientCover::Of(p).InsuredDayLimited()) ||
        WsParams.YS_CFXZZDTS != QStringLiteral("0")) {
        readOnly = true;
    } else {
        const QString list = u';' + WsParams.YS_SFXZJTFBCFKJTS + u';';
        const QString key = u';' + p.FBBH00 + u',';
        const int at = list.indexOf(key);
        if (at >= 0) {
            const int from = at + int(key.size());
            const QString daysText = list.mid(from, list.indexOf(u';', from) - from).trimmed();
            bool ok = false;
            const int days = daysText.toInt(&ok);
            if (ok && days != 0) {
                readOnly = true;
                maximum = days;
            }
        }
    }
    s.totalReadOnlyWestern = readOnly;
    s.totalReadOnlyNarcotic = readOnly || WsParams.YS_DMCFXZZDTS != QStringLiteral("0");
    s.herbalDoseMax = maximum;
    if (WsParams.YS_TSBZBRZDTS != QStringLiteral("0")) {
        s.totalReadOnlyWestern = true;
        s.totalReadOnlyNarcotic = true;
    }
}

// ---- the registration ----------------------------------------------------------------------

void VisitLoader::LoadRegistration(DbResult& r)
{
    t_Ghxx& g = m_visit.CurGhxx;
    // The visit is read again from the database: a save found stored after its commit lost
    // its answer no longer stands between the doctor and the next save.
    m_db.forgetCommitInDoubt();
    loadRegistrationColumns(g, r);
    g.HZLBMC = loaderText(r, "HZLBMC");
    g.SFNLYD = loaderText(r, "SFNLYD") == QStringLiteral("Y");
    g.RegistrationValid = true;

    // The card of the registration's own patient: a way in that loads the registration
    // before the patient has none in CurBrxx yet.
    const QString patient =
        r.indexOf(QStringLiteral("BRID00")) >= 0 ? loaderTrimmed(r, "BRID00") : m_visit.CurBrxx.BRID00.toString();
    // A registration paid in cash is opened as one without a card. The row is the
    // registration's own row of SF_BRXXB0 (the view carries its every column, and
    // GHH000 is unique there): its LBBH00 answers without reading that row again.
    if (loaderTrimmed(r, "LBBH00") == QStringLiteral("0"))
        g.CardKind = '0';
    else
        g.CardKind = char('0' + GetPatientCardKind(patient));

    g.FeeCollected = true;
    g.FeeTotal = Money::fromDb(loaderColumn(r, "GHFZJE"));
    g.VisitClosed = loaderText(r, "THBZ00") == QStringLiteral("2");
    g.LBBH00 = loaderTrimmed(r, "LBBH00");
    g.ZDFF00 = loaderTrimmed(r, "ZDFF00");
    g.ZLFA00 = loaderTrimmed(r, "ZLFA00");
    g.SFZRZY = loaderTrimmed(r, "SFZRZY");
    m_view.SetRegistrationCheckLists(g.ZDFF00, g.ZLFA00);

    m_view.SetStatusPanel(12, g.FeeTotal.toDb().toString());
    m_view.SetStatusPanel(14, loaderText(r, "GHYXM0"));

    if (WsParams.XT_SFSYTYTYYSCXT)
        LoadPhysiologicalStates(m_visit.CurTSBSL, m_visit.CurBrxx.BRID00, g.GHID00);

    m_view.SetCommandEnabled(EncounterCommand::TBtnBS, true);
    m_view.SetCommandEnabled(EncounterCommand::TBtnZJ, true);
    DeskChecks::PassSendPatientInfo(m_visit);
    SetExcludedItemIds();
}

void VisitLoader::LoadValidRegistration(DbResult& r, bool withSFZRZY)
{
    t_Ghxx& g = m_visit.CurGhxx;
    loadRegistrationColumns(g, r);
    g.FeeTotal = Money::fromDb(loaderColumn(r, "GHJE00"));
    g.LBBH00 = loaderText(r, "LBBH00");
    g.ZDFF00 = loaderTrimmed(r, "ZDFF00");
    g.ZLFA00 = loaderTrimmed(r, "ZLFA00");
    if (withSFZRZY)
        g.SFZRZY = loaderText(r, "SFZRZY");
    m_view.SetRegistrationCheckLists(g.ZDFF00, g.ZLFA00);
    g.RegistrationValid = true;
    g.FeeCollected = true;
    g.HZLBMC.clear();
    g.SFNLYD = false;
}

void VisitLoader::SetExcludedItemIds()
{
    QString ids = WsParams.ItemsWithoutRecord;
    if (ids.isEmpty())
        ids = QStringLiteral("-1");
    if (!WsParams.CategoriesWithoutSyndrome.contains(u',' + m_visit.CurGhxx.GHLB00.trimmed() + u','))
        ids = QStringLiteral("-1");
    m_state.FExcludedItemIds = ids;
    // A path that loads the patient before the registration built the pickers with the
    // previous visit's exclusion: they follow this registration's.
    BuildFilters();
}

// ---- the clears ------------------------------------------------------------------------------

void VisitLoader::ClearPatientHeader()
{
    t_Brxx& p = m_visit.CurBrxx;
    p.BRID00 = DbId::none();
    for (QString* f :
         {&p.BRXM00, &p.BRXB00, &p.BRCSRQ, &p.BRNL00, &p.BRBLH0, &p.FBBH00, &p.FBMC00, &p.YBLB00, &p.ybzxlb, &p.YBBRLB,
          &p.YBMC00, &p.BRLX00, &p.BRZY00, &p.KMH000, &p.BRXX00, &p.BRTZ00, &p.BRZTQK})
        f->clear();
    p.ZYE000 = Money();
    p.ZYE001 = Money();
    p.KYJE00 = Money();
    p.BRSS00 = 0;
    p.SFXNH0 = QStringLiteral("N");
    for (VisitField f :
         {VisitField::EditBLH, VisitField::EditBRXX, VisitField::EditBRFB, VisitField::EdtBRDZ0, VisitField::edBRDZSF,
          VisitField::edBRDZS0, VisitField::edBRDZZ0, VisitField::edBRDZC0, VisitField::edBRZY00, VisitField::EditBRDH})
        m_view.SetFieldText(f, QString());
    m_view.SetRegionIndex(0);
    m_view.SetAthlete(false);
    // The report window must not open the previous patient's card for the next one.
    m_visit.ReportCard.CardId = DbId::none();
    m_visit.ReportCard.CardBrowseOnly = false;
    // Nor take the previous patient's card read for the next one's.
    m_visit.CardRead = CardSource::None;
    m_state.FWalletBalance = Money();
    m_state.FChargeDocNo = 0;
    if (IEncounterPage* record = m_pages.Page(PageTag::Record))
        record->ResetPage();
    if (WsParams.YS_SFSYDTPASSXT == YesNoM::M)
        DrugReviewDtywzx(3, 0, QString());
}

void VisitLoader::ClearRegistrationHeader()
{
    m_view.SetRegistrationCheckLists(QString(), QString());
    ClearCurGhxx(m_visit.CurGhxx);
    m_view.SetFieldText(VisitField::EditGHH, QString());
    m_view.SetStatusPanel(9, QString());
    // The category panel goes back to the workstation's own category, as the window shows it.
    m_view.SetStatusPanel(10, WsParams.DefaultGhlbMc);
    m_view.SetStatusPanel(12, QStringLiteral("0.00元"));
    m_view.SetStatusPanel(14, QString());
    m_state.FChargeDocNo = 0;
    // The unpaid totals belong to the registration they were computed for: the next
    // patient's shortfall never counts the previous one's orders.
    m_state.FVisitUnpaid = Money();
    m_state.FEndUnpaid = Money();
    m_state.FRegisteredAtCardRead = false;
}

void VisitLoader::SetRecordImeNames()
{
    m_view.PageSettings().recordImeName = WsParams.HZSRF0;
}

// ---- the item pickers ----------------------------------------------------------------------

void VisitLoader::BuildFilters()
{
    const t_Brxx& p = m_visit.CurBrxx;
    ItemPickerInputs in;
    in.ybzxlb = p.ybzxlb;
    in.YBBRLB = p.YBBRLB;
    in.FBBH00 = p.FBBH00;
    in.excludedItemIds = m_state.FExcludedItemIds;
    in.excludedItemKinds = WsParams.YS_JCYPCZLXMLB;
    in.diseaseNarrowsItems = WsParams.YS_TSBZXZCFXM == YesNoM::Yes;
    in.labEntryLN = WsParams.YS_JYXMLRFS;
    in.labPanel = WsParams.YS_JYXMLRFS_HB;
    in.deptHospitalId = Login().DeptHospitalID;
    // The pages' own choices (lab specialty, special diseases) start empty for a new
    // patient: the combos are emptied or refilled below with nothing selected.
    m_state.FItemPickerFilters = BuildItemPickerFilters(in);
}

void VisitLoader::SetItemPickerFilters()
{
    const t_Brxx& p = m_visit.CurBrxx;
    BuildFilters();
    m_state.VisitSpecialDiseaseCode.clear();
    SpecialDiseaseControls& c = m_state.FSpecialDiseaseControls;
    const bool labPanel = WsParams.YS_JYXMLRFS_HB == LabPanel::Combined || WsParams.YS_JYXMLRFS;
    const bool supplementary = WsParams.YS_YBBRBGH == YesNoM::M;
    const QString category = p.ybzxlb.trimmed();
    if (!PatientCover::Of(p).InScheme()) {
        c.visibility = SpecialDiseaseControls::Hidden;
        c.entries = SpecialDiseaseControls::Clear;
        c.names.clear();
        c.codes.clear();
        c.labEntryPanel = labPanel;
        m_view.SetCommandEnabled(EncounterCommand::btnLISJYJGCK, supplementary);
        return;
    }
    // Categories listed in YS_BTTSBZYBZXLB are never offered special diseases.
    const bool listed = (u',' + WsParams.YS_BTTSBZYBZXLB + u',').contains(u',' + category + u',');
    m_state.FSpecialDiseaseCatalogue =
        !listed && m_db.exec({QStringLiteral("select 1 from BM_TSBZB0 where YBZXLB=? limit 1"), {category}}).next();
    if (WsParams.MZYS_YBTSBZ && m_state.FSpecialDiseaseCatalogue) {
        c.visibility = SpecialDiseaseControls::Shown;
        c.entries = SpecialDiseaseControls::Refill;
        c.labEntryPanel = true;
        m_view.SetCommandEnabled(EncounterCommand::btnLISJYJGCK, true);
        // The department's own list of special diseases, when it keeps one.
        QStringList departmentCodes;
        auto dept =
            m_db.exec({QStringLiteral("select MC0000 from BM_TYZD00 where ZDMC00='科室特殊病种目录' and BH0000=?"),
                       {QString::number(Login().CurDeptNo)}});
        while (dept.next())
            departmentCodes << dept.value(0).toString();
        QString sql = QStringLiteral("select MC0000, BH0000 from BM_TSBZB0 where YBZXLB=?");
        QVariantList values{category};
        if (!departmentCodes.isEmpty()) {
            sql += QStringLiteral(" and BH0000 = ANY(?)");
            values << QVariant(departmentCodes);
        }
        sql += QStringLiteral(" ORDER BY PXZD00");
        c.names = QStringList{QString()};
        c.codes = QStringList{QString()};
        auto rows = m_db.exec({sql, values});
        while (rows.next()) {
            c.names << rows.value(0).toString();
            c.codes << rows.value(1).toString();
        }
        return;
    }
    c.visibility = SpecialDiseaseControls::OtherKeeps;
    c.entries = SpecialDiseaseControls::Keep;
    c.labEntryPanel = labPanel;
    m_view.SetCommandEnabled(EncounterCommand::btnLISJYJGCK, supplementary);
}

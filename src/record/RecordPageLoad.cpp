/*
 * Moves one visit's record between the database, the form and the composed text, and puts the form
 * into editing. ShowVisitRecord empties the form, has LoadVisitRecord fill it and then sets the
 * window's commands; it refuses to run during an edit. The composed text is built from the form's
 * fields, so a visit must be loaded before ComposeRecordText runs, and that method also stores its
 * result. BeginRecordEdit starts from what the load left behind: the visible tabs, the diagnosis
 * lists in m_lists and the window state's FRecordExists. The open visit and its edit flag are
 * shared through visit().
 */
#include "record/RecordPage.h"
#include "common/PageTag.h"
#include "common/DiagnosisKinds.h"
#include "record/RecordPageParts.h"
#include "common/VisitContext.h"

#include "common/DbErrorText.h"
#include "common/ReportCardOpening.h"
#include "common/SharedRoutines.h"
#include "common/RecordTemplates.h"
#include "common/UnpaidPrescriptions.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "core_ui/FieldFocus.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "print/PageModel.h"
#include "print/PrintRoutines.h"
#include "print/RecordPrintPreview.h"
#include "record/DiagnosisGrids.h"
#include "record/RecordDocuments.h"
#include "record/RecordRules.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/InputControls.h"
#include "common/RecordText.h"
#include "widgets/RecordTextDocument.h"
#include "widgets/RichTextToolbar.h"
#include "widgets/RtfCodec.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The record page's visit: loading, clearing and resetting it, the composed record text,
// and the start of its editing.

using namespace RecordPageParts;

// ---- loading, clearing, resetting ---------------------------------------------------------

void RecordPage::scrollToTopFor(DbId GHID)
{
    // Reloading the same visit keeps the reader's scroll position; a different visit id sends both
    // scroll boxes back to the top left.
    if (GHID == m_scrolledFor)
        return;
    m_scrolledFor = GHID;
    for (QScrollArea* area : {ui.ScrollBox2, ui.ScrollBox1})
        if (area) {
            area->verticalScrollBar()->setValue(0);
            area->horizontalScrollBar()->setValue(0);
        }
}

// Nothing is emptied here, and without a stored record the method returns before the record fields
// are written. ShowVisitRecord therefore calls ClearRecordPage first, or the previous visit's text
// would stay on the page.
void RecordPage::LoadVisitRecord(DbId GHID)
{
    DbSession* db = session();
    if (!db)
        return;
    scrollToTopFor(GHID);
    // The tick comes from the open visit's registration, even when GHID names another visit.
    ui.ChkBoxZRZY->setChecked(visit().CurGhxx.SFZRZY.trimmed() == QStringLiteral("Y"));
    ui.ChkBoxZRZY->setEnabled(editing());
    // Diagnoses: while the record is written another visit's diagnoses come in as new rows
    // of the open visit (a quote).
    if (editing()) {
        // The parameter is optional; when it is blank, the early date 19000101 stands in as the
        // starting day.
        const QString since =
            WsParams.YS_XSSCGHZDRQ.trimmed().isEmpty() ? QStringLiteral("19000101") : WsParams.YS_XSSCGHZDRQ.trimmed();
        m_lists.Load(*db, GHID, since, true);
    } else {
        m_lists.Load(*db, GHID);
    }
    // This has to follow the load: with the parameter off, the TCM panels still appear if the
    // visit brought TCM rows with it.
    setTcmPanels(WsParams.YS_ZYGSBL || m_lists.TcmCount() > 0);

    loadRegistration(*db, GHID);

    const std::optional<CaseRecord> rec = ReadCaseRecord(*db, GHID.toDb());
    m_recordVersion = rec ? rec->version : QString();
    if (m_frame)
        m_frame->State().FRecordExists = rec.has_value();
    const bool simple = WsParams.YS_SFXSJJMS;
    const int cz = ui.PgConBl->indexOf(ui.TsCz);
    const int fz = ui.PgConBl->indexOf(ui.TsFz);
    // A visit without a record leaves both tabs open, except that the simple mode does not open
    // the follow-up tab. BeginRecordEdit later reads "both tabs visible" as "kind of visit not
    // decided yet". The heading gets the server's time and the logged-in doctor and department.
    if (!rec) {
        ui.PgConBl->setTabVisible(cz, true);
        if (!simple)
            ui.PgConBl->setTabVisible(fz, true);
        const QDateTime now = ServerNow();
        setDateTimeMask(true);
        ui.MEdtJzrq->setText(now.toString(QStringLiteral("yyyyMMddhhmm")));
        ui.MEdtJzsj->setText(now.toString(QStringLiteral("hh:mm:ss")));
        ui.EdtJzksmc->setText(Login().CurDeptName);
        ui.EdtJzysmc->setText(Login().CurEmpName);
        return;
    }
    // During an edit the heading keeps the values it already has. Otherwise the mask depends on
    // the stored length: ten characters, as in 2026-12-18, are taken as a date alone, and anything
    // longer as a date with a time. The department comes from the open registration, the doctor
    // from the record.
    if (!editing()) {
        setDateTimeMask(rec->JZRQSJ.trimmed().size() > 10);
        ui.MEdtJzrq->setText(rec->JZRQSJ.trimmed());
        ui.EdtJzksmc->setText(visit().CurGhxx.GHKSMC);
        ui.EdtJzysmc->setText(rec->JZYSXM);
    }
    // Both tabs are shown before one is selected and the other hidden, because Qt picks a new
    // current tab itself when the current one is hidden. While the record text is being browsed,
    // the selection is left alone.
    ui.PgConBl->setTabVisible(cz, true);
    if (!simple)
        ui.PgConBl->setTabVisible(fz, true);
    const bool first = rec->SFCZ00.trimmed() == QStringLiteral("1");
    if (!browseActive())
        ui.PgConBl->setCurrentWidget(first ? ui.TsCz : ui.TsFz);
    ui.PgConBl->setTabVisible(cz, first);
    if (!simple)
        ui.PgConBl->setTabVisible(fz, !first);
    // This test reads the registration's SFCZ00, not the record's, and overrides the choice made
    // above. A record marked "1" under a registration marked "1" then ends up on the follow-up tab
    // when the parameter is on.
    if (WsParams.YS_FZHBXSFZBL && visit().CurGhxx.SFCZ00.trimmed() == QStringLiteral("1")) {
        ui.PgConBl->setTabVisible(fz, true);
        ui.PgConBl->setCurrentWidget(ui.TsFz);
        ui.PgConBl->setTabVisible(cz, false);
    }
    // The visible tab, not the record's own flag, decides which set of fields is filled, so the
    // override above is respected. The diagnosis lists must be loaded by now, since the follow-up
    // branch counts their rows.
    showRecordFields(*rec, ui.PgConBl->isTabVisible(cz));
    placeGrids();
    showSectionModified();
}

// The two tabs have their own copies of the observation tick, the kind and the date, and both
// copies are filled so that either tab can be shown. If no registration is found, the ticks are
// removed and no kind is selected. appointmentChanged runs last, when kind and date are in place.
void RecordPage::loadRegistration(DbSession& db, DbId GHID)
{
    const RecordRegistration reg = ReadRecordRegistration(db, GHID);
    for (QCheckBox* b : {ui.Check_CZ_LGBZ, ui.Check_FZ_LGBZ})
        b->setChecked(reg.found && reg.observed);
    for (TExpandComboBox* kind : {ui.ExCBox_CZ_YYLB, ui.ExCBox_FZ_YYLB}) {
        if (!reg.found) {
            kind->setCurrentIndex(-1);
            continue;
        }
        kind->setCurrentIndex(RpKindIndex(kind->Values, reg.YYLBID));
    }
    if (reg.found && !reg.YYKBRQ.isEmpty()) {
        const QString day = RpDateText(QDate::fromString(reg.YYKBRQ, QStringLiteral("yyyyMMdd")));
        ui.DateEdit_CZ_YYRQ->setText(day);
        ui.DateEdit_FZ_YYRQ->setText(day);
    }
    appointmentChanged(true);
    appointmentChanged(false);
}

// Both kinds of visit use the same record columns but different controls: BS0000 goes to REdtBs on
// a first visit and to REdtBqbh on a follow-up. ZS0000 and SYSJC0 are shown on a first visit only.
void RecordPage::showRecordFields(const CaseRecord& record, bool firstVisit)
{
    const CaseRecord* rec = &record;
    const QString onset = RpDateText(QDate::fromString(rec->FBRQ00, QStringLiteral("yyyyMMdd")));
    if (firstVisit) {
        ui.REdtZs->setText(rec->ZS0000.trimmed());
        ui.UEdtWd->setText(RpValue(rec->TW0000));
        ui.UEdtXl->setText(RpValue(rec->XTCS00));
        ui.UEdtHx->setText(RpValue(rec->HXCS00));
        ui.UEdtSsy->setText(RpValue(rec->SSY000));
        ui.UEdtSzy->setText(RpValue(rec->SZY000));
        ui.ECmbSz->setEditText(rec->SZ0000);
        ui.ECmbSt->setEditText(rec->ST0000);
        ui.EcmbMx->setEditText(rec->MX0000);
        ui.edtFBRQ00->setText(onset);
        RpSetRich(ui.REdtBs, rec->BS0000);
        RpSetRich(ui.REdtTgjc, rec->TGJC00);
        RpSetRich(ui.REdtJyjc, rec->SYSJC0);
        RpSetRich(ui.REdtCl, rec->ZDCLNR);
    } else {
        ui.UEdtFzWd->setText(RpValue(rec->TW0000));
        ui.UEdtFzXl->setText(RpValue(rec->XTCS00));
        ui.UEdtFzHx->setText(RpValue(rec->HXCS00));
        ui.UEdtFzSsy->setText(RpValue(rec->SSY000));
        ui.UEdtFzSzy->setText(RpValue(rec->SZY000));
        ui.ECmbFzSz->setEditText(rec->SZ0000);
        ui.ECmbFzst->setEditText(rec->ST0000);
        ui.ECmbFzMx->setEditText(rec->MX0000);
        ui.DateEdit1->setText(onset);
        // The eight values are joined so that one test covers them: a temperature of 36.8 with the
        // other seven blank sets the tick, and eight blanks remove it. composeInput passes this
        // tick on to the record text.
        const bool vitals = !(rec->TW0000 + rec->XTCS00 + rec->HXCS00 + rec->SSY000 + rec->SZY000 + rec->SZ0000 +
                              rec->ST0000 + rec->MX0000)
                                 .trimmed()
                                 .isEmpty();
        ui.ChkTgjc->setChecked(vitals);
        ui.ChkBczd->setChecked(m_lists.WesternCount() + m_lists.TcmCount() > 0);
        RpSetRich(ui.REdtBqbh, rec->BS0000);
        RpSetRich(ui.REdtFztgjc, rec->TGJC00);
        RpSetRich(ui.REdtFzcl, rec->ZDCLNR);
    }
}

void RecordPage::ClearRecordPage()
{
    const QDateTime now = ServerNow();
    // The digits are shown under the date's mask ("2026年12月18日01时17分"), never bare.
    setDateTimeMask(true);
    ui.MEdtJzrq->setText(now.toString(QStringLiteral("yyyyMMddhhmm")));
    ui.EdtJzksmc->setText(Login().CurDeptName);
    ui.EdtJzysmc->setText(Login().CurEmpName);
    ui.REdtZs->clear();
    for (QTextEdit* e : {ui.REdtBs, ui.REdtTgjc, ui.REdtJyjc})
        e->clear();
    // The first-visit handling starts as a single blank.
    ui.REdtCl->setPlainText(QStringLiteral(" "));
    for (QLineEdit* e : {ui.UEdtWd, ui.UEdtXl, ui.UEdtHx, ui.UEdtSsy, ui.UEdtSzy})
        e->clear();
    // These boxes accept free text, and loading sets their text without choosing an entry, so the
    // index and the text are both reset.
    for (TExpandComboBox* c : {ui.ECmbSz, ui.ECmbSt, ui.EcmbMx}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    // The onset date starts as today on the first-visit tab, while the follow-up tab's date starts
    // empty.
    ui.edtFBRQ00->setText(RpDateText(now.date()));
    for (QTextEdit* e : {ui.REdtBqbh, ui.REdtFztgjc, ui.REdtFzcl})
        e->clear();
    for (QLineEdit* e : {ui.UEdtFzWd, ui.UEdtFzXl, ui.UEdtFzHx, ui.UEdtFzSsy, ui.UEdtFzSzy})
        e->clear();
    for (TExpandComboBox* c : {ui.ECmbFzSz, ui.ECmbFzst, ui.ECmbFzMx}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    ui.DateEdit1->clear();
    ui.Check_CZ_LGBZ->setChecked(false);
    ui.Check_FZ_LGBZ->setChecked(false);
    ui.ExCBox_CZ_YYLB->setCurrentIndex(ui.ExCBox_CZ_YYLB->count() > 0 ? 0 : -1);
    ui.ExCBox_FZ_YYLB->setCurrentIndex(ui.ExCBox_FZ_YYLB->count() > 0 ? 0 : -1);
    ui.redtBLNR->clear();
    // Diagnosis rows that are being edited survive a clearing of the page.
    if (!m_lists.Editing())
        m_lists.Clear();
    setTcmPanels(WsParams.YS_ZYGSBL);
    // The flags are reset after the last field has been emptied, so that the clearing itself does
    // not count as a change by the doctor.
    for (QTextEdit* e : m_sections)
        e->document()->setModified(false);
    showSectionModified();
}

// False means the page was refused (no registration number, or an edit in progress) or that
// another page of the window is being edited. In that last case the record has been loaded, but
// the commands and the record id stay as they were. An id that is none, zero or negative gives a
// blank page with the record commands off.
bool RecordPage::ShowVisitRecord(DbId GHID)
{
    if (visit().CurGhxx.GHH000.trimmed().isEmpty() || editing())
        return false;
    ClearRecordPage();
    using C = EncounterCommand;
    if (!GHID.isNone() && GHID.value() > 0) {
        LoadVisitRecord(GHID);
        // If the text tab is already in front, its text is composed now, after the load, because
        // composing reads the form's fields.
        if (browseActive())
            TsBlnrShow();
        if (m_frame)
            m_frame->SetMainStatusText(QString());
        if (m_frame && m_frame->IsAnyPageEditing())
            return false;
        if (m_frame) {
            for (C c : {C::TBtnAdd, C::TBtnSave, C::TBtnCancel, C::TBtnCXCF, C::TBtnRefrnd})
                m_frame->SetCommandEnabled(c, false);
            m_frame->SetCommandEnabled(C::TBtnEdit, true);
            const bool saving = m_frame->CommandEnabled(C::TBtnSave);
            m_frame->SetCommandEnabled(C::TBtnReadICK, !saving);
            m_frame->SetCommandEnabled(C::TBtnRefresh, !visit().CurGhxx.GHH000.trimmed().isEmpty() && !saving);
            // 上一诊/下一诊 as far as the patient has another visit with a record.
            const DbId patient = visit().CurBrxx.BRID00;
            // This also guards the session: the && below stops before *session() is dereferenced
            // when there is no session.
            const bool known = session() && !patient.isNone();
            m_frame->SetCommandEnabled(C::TBtnPrev,
                                       known && !NeighbourRecordVisit(*session(), patient, GHID, false).isNone());
            m_frame->SetCommandEnabled(C::TBtnLast,
                                       known && !NeighbourRecordVisit(*session(), patient, GHID, true).isNone());
            m_frame->SetPageReadOnly(true, PageTag::Record);
            m_frame->FocusCardNumber();
        }
        // Without a record id, TsBlnrShow falls back to the open visit, and BeginRecordEdit sees
        // no foreign record to replace.
        visit().CurOperYwdh.RecordId = DbId();
        return true;
    }
    if (m_frame) {
        for (C c : {C::TBtnAdd, C::TBtnEdit, C::TBtnSave, C::TBtnCancel, C::TBtnPrev, C::TBtnLast, C::TBtnRefrnd,
                    C::TBtnCXCF})
            m_frame->SetCommandEnabled(c, false);
        const bool saving = m_frame->CommandEnabled(C::TBtnSave);
        m_frame->SetCommandEnabled(C::TBtnReadICK, !saving);
        m_frame->SetCommandEnabled(C::TBtnRefresh, !visit().CurGhxx.GHH000.trimmed().isEmpty() && !saving);
        m_frame->SetPageReadOnly(true, PageTag::Record);
    }
    return true;
}

// The target is emptied before the source is read, so the two must be different editors. An empty
// source leaves the target empty.
void RecordPage::CopyRichText(const QTextEdit* Source, QTextEdit* Target)
{
    Target->clear();
    if (Source->document()->isEmpty())
        return;
    QTextCursor c(Target->document());
    InsertRichDocument(c, *Source->document());
}

// ---- the record text --------------------------------------------------------------------

RecordTextInput RecordPage::composeInput(bool includeNarrative) const
{
    // The sections of both tabs are collected from the form, whichever tab is showing. The ids and
    // the registration number are those of the open visit; ComposeRecordText corrects them for
    // another visit.
    RecordTextInput in;
    in.form.encounter = true;
    in.visitId = openVisit().toDb();
    in.regNo = visit().CurGhxx.GHH000;
    in.dateDigits = RpDigits(ui.MEdtJzrq->text());
    in.deptName = ui.EdtJzksmc->text();
    // The names are compared exactly, without trimming, so the flag is set only when the
    // registration's department is the one the user is logged in to.
    in.deptInDateLine = visit().CurGhxx.GHKSMC == Login().CurDeptName;
    in.history = RecordSectionOf(*ui.REdtBs->document());
    in.examination = RecordSectionOf(*ui.REdtTgjc->document());
    in.auxiliary = RecordSectionOf(*ui.REdtJyjc->document());
    in.handling = RecordSectionOf(*ui.REdtCl->document());
    in.change = RecordSectionOf(*ui.REdtBqbh->document());
    in.followUpExamination = RecordSectionOf(*ui.REdtFztgjc->document());
    in.followUpHandling = RecordSectionOf(*ui.REdtFzcl->document());
    in.followUpExaminationTicked = ui.ChkTgjc->isChecked();
    in.includeNarrative = includeNarrative;
    in.patient = visit().CurBrxx;
    in.userName = Login().CurEmpName;
    return in;
}

// Composing also writes: the text is saved as RTF for the visit each time, even when the caller
// only wants to display it. It does nothing without a visit or a session.
void RecordPage::ComposeRecordText(DbId GHID, bool IncludeNarrative)
{
    DbSession* db = session();
    if (GHID.isNone() || !db)
        return;
    ui.redtBLNR->setReadOnly(false);
    // The destructor makes the text read-only again on every way out, including a database error
    // thrown by the reads below, which are outside the try block.
    struct ReadOnlyAgain {
        QTextEdit* edit;
        ~ReadOnlyAgain() { edit->setReadOnly(true); }
    } readOnlyAgain{ui.redtBLNR};
    RecordTextInput in = composeInput(IncludeNarrative);
    in.visitId = GHID.toDb();
    // composeInput filled in the open visit's registration number, which must not be stored with
    // another visit's text.
    if (GHID != openVisit())
        in.regNo.clear();
    in.record = ReadCaseRecord(*db, in.visitId);
    if (m_frame)
        m_frame->State().FRecordExists = in.record.has_value();
    ui.redtBLNR->clear();
    AppendRecordText(*ui.redtBLNR->document(), ComposeRecordLines(*db, in));
    // A failure to store is reported, but the composed text stays on screen, so it can still be
    // read or printed.
    try {
        UnitOfWork work(*db);
        StoreVisitRecordText(*db, in.visitId, in.regNo, visit().CurBrxx.BRID00.toDb(),
                             m_frame ? m_frame->State().FDoctorId : QString::number(Login().CurEmpNo),
                             DocumentToRtf(*ui.redtBLNR->document()));
        work.commit();
    } catch (const DbError& e) {
        ShowDBError(caption(), e);
    }
}

// During an edit the text is left empty and nothing is composed or stored. Callers test for an
// empty document before they print or save.
void RecordPage::ShowRecordText(DbId GHID, bool IncludeNarrative)
{
    ui.redtBLNR->clear();
    if (editing())
        return;
    ComposeRecordText(GHID, IncludeNarrative);
    // A heading that comes twice means a composition over a half-filled page: once more.
    const QString text = ui.redtBLNR->toPlainText();
    for (const char* heading : {"姓名:", "地址:", "科别：", "主诉：", "病史：", "体格检查：", "辅助检查：",
                                "初步诊断：", "西医诊断：", "中医诊断：", "处理："}) {
        const QString h = QString::fromUtf8(heading);
        const qsizetype first = text.indexOf(h);
        // The second search starts two characters after the first hit, inside that heading, so it
        // cannot find the same one again: a hit at 10 is searched from 12. There is one repeat at
        // most, and its result is kept even if a heading still comes twice. A heading typed into
        // the doctor's own text also sets this off.
        if (first >= 0 && text.indexOf(h, first + 2) >= 0) {
            ui.redtBLNR->clear();
            ComposeRecordText(GHID, IncludeNarrative);
            return;
        }
    }
}

void RecordPage::TsBlnrShow()
{
    if (!m_frame || visit().CurGhxx.GHH000.trimmed().isEmpty())
        return;
    // A record chosen for viewing takes precedence over the open visit.
    const DbId shown = !visit().CurOperYwdh.RecordId.isNone() ? visit().CurOperYwdh.RecordId : openVisit();
    try {
        ShowRecordText(shown, true);
    } catch (const DbError& e) {
        ShowDBError(caption(), e);
    }
    // Both flags are cleared even after a database error, because the catch above does not return.
    m_frame->State().FLabSpecialDiseaseAsked = false;
    m_frame->State().FExamSpecialDiseaseAsked = false;
}

// An incomplete print leaves the narrative out. A database error or an empty text ends the method,
// and then neither the lab requests nor the prescriptions are offered.
void RecordPage::PrintButtonClick(bool incomplete)
{
    if (editing() || !m_frame)
        return;
    try {
        ShowRecordText(openVisit(), !incomplete);
    } catch (const DbError& e) {
        ShowDBError(caption(), e);
        return;
    }
    if (ui.redtBLNR->document()->isEmpty())
        return;
    // The hospital's own layout beside the program, else the record's page preview; both
    // on the workstation's record printer.
    if (QFileInfo::exists(ProgramFile(QStringLiteral("MZYS_BLDY.fr3")))) {
        PrintOutpatientRecord(*ui.redtBLNR->document(), QStringLiteral("V"), WsParams.YS_BLPrinter.trimmed());
    } else {
        TfrmYs_printCzjl form;
        form.PageWidth = WsParams.YS_BLPAGEWIDTH;
        form.PageLength = WsParams.YS_BLPAGEHEIGHT;
        form.Printer = WsParams.YS_BLPrinter.trimmed();
        form.SetRecordText(*ui.redtBLNR->document());
        form.Preview(window());
    }
    // PrintLabRequests is a hook that may be unset, so it is tested before the call.
    if (WsParams.MZYS_SFDYJYSQD == Yn::Yes && PrintLabRequests)
        PrintLabRequests();
    if (ShowYesNo(QStringLiteral("是否打印处方"), QStringLiteral("询问")))
        PrintVisitUnpaidPrescriptions(m_frame->Session(), openVisit());
}

// Characters that Windows forbids in file names are removed from the patient's name before it is
// proposed: registration 1001 with the name A/B gives 1001AB.rtf.
void RecordPage::N1Click()
{
    if (editing() || !m_frame)
        return;
    ShowRecordText(openVisit(), true);
    if (ui.redtBLNR->document()->isEmpty())
        return;
    // The doctor names the file; the patient's name only proposes it.
    const QString proposed =
        ProgramFile(visit().CurGhxx.GHH000.trimmed() +
                    visit().CurBrxx.BRXM00.trimmed().remove(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]"))) +
                    QStringLiteral(".rtf"));
    QFileDialog dialog(window(), QStringLiteral("病历另存"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Rich Text Files (*.rtf)"));
    dialog.setDefaultSuffix(QStringLiteral("rtf"));
    dialog.setDirectory(ProgramFolder());
    dialog.selectFile(proposed);
    if (RunModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().first();
    QFile out(file);
    // Truncate replaces the whole content of an existing file, so no remainder of a longer old
    // text is left behind.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ShowWarning(QStringLiteral("文件") + file + QStringLiteral("无法写入！"));
        return;
    }
    out.write(DocumentToRtf(*ui.redtBLNR->document()));
}

// ---- editing ----------------------------------------------------------------------------

void RecordPage::applyFirstVisitDefaults()
{
    // Each list gets a first row before row 0 is read. The default category is set only while that
    // row has no diagnosis name, so a diagnosis already entered keeps its own.
    CachedRowsModel& w = m_lists.Western();
    if (w.rowCount() == 0)
        m_lists.AppendWestern();
    if (w.text(0, QStringLiteral("ZDMC00")).trimmed().isEmpty())
        w.setValue(0, QStringLiteral("ZZDBZ0"), WesternDiagnosisCode(WesternDiagnosisKind::Main));
    CachedRowsModel& t = m_lists.Tcm();
    if (t.rowCount() == 0)
        m_lists.AppendTcm();
    if (t.text(0, QStringLiteral("ZDMC00")).trimmed().isEmpty())
        t.setValue(0, QStringLiteral("ZZDBZ0"), TcmCategoryCode(RpDefaultTcmCategory()));
}

void RecordPage::BeginRecordEdit()
{
    if (!m_frame)
        return;
    EncounterWindowState& st = m_frame->State();
    const QString registrationDoctor = visit().CurGhxx.JZYS00.trimmed();
    // Unless the parameter lets other doctors edit, the registration's doctor must be the current
    // one. A blank or "0" means no doctor is assigned yet, and anyone may write.
    if (!WsParams.YS_SFYXQTYSXGBLZD && !registrationDoctor.isEmpty() && registrationDoctor != QStringLiteral("0") &&
        registrationDoctor != st.FDoctorId.trimmed()) {
        ShowWarning(QStringLiteral("非本医师书写的病历,无权修改！"));
        return;
    }
    setWriter();
    const int cz = ui.PgConBl->indexOf(ui.TsCz);
    const int fz = ui.PgConBl->indexOf(ui.TsFz);
    if (WsParams.YS_FZHBXSFZBL && visit().CurGhxx.SFCZ00.trimmed() == QStringLiteral("1")) {
        ui.PgConBl->setTabVisible(fz, true);
        ui.PgConBl->setCurrentWidget(ui.TsFz);
        ui.PgConBl->setTabVisible(cz, false);
        st.FRecordExists = true;
    }
    ui.ChkBoxZRZY->setEnabled(true);
    // Both tabs are visible when no record has decided the kind of visit. A patient taken from the
    // queue then starts on the follow-up tab; one who was not starts on the first-visit tab. With
    // a single tab visible, that tab is used.
    const bool bothTabs = ui.PgConBl->isTabVisible(cz) && ui.PgConBl->isTabVisible(fz);
    if (!st.FTakenFromQueue || !bothTabs) {
        if (ui.PgConBl->isTabVisible(cz)) {
            ui.PgConBl->setCurrentWidget(ui.TsCz);
            // List editing is switched on before the defaults because they may append rows; the
            // call further down covers the other branches.
            m_lists.SetEditing(true);
            applyFirstVisitDefaults();
        } else {
            ui.PgConBl->setCurrentWidget(ui.TsFz);
        }
    } else {
        ui.PgConBl->setCurrentWidget(ui.TsFz);
        m_frame->SetStatusPanel(9, QStringLiteral("复诊"));
    }
    ui.ChkBczd->setChecked(true);
    ui.PnlFzzd->setVisible(true);
    m_lists.SetEditing(true);
    m_frame->SetPageReadOnly(false, PageTag::Record);
    m_frame->SetButtonState(OperMode::Modify);
    if (st.FRecordExists && !visit().CurOperYwdh.RecordId.isNone() && visit().CurOperYwdh.RecordId != openVisit()) {
        // The page showed another visit's record: the open visit's comes back, and the
        // record id stays one below the open visit (the diagnosis rules read it so).
        visit().EditFlagRecord = 0;
        // This load must run outside the edit state, or the heading would be skipped and the
        // diagnoses would come in as quoted rows; hence the flag of 0 before it. List editing is
        // switched on again afterwards.
        LoadVisitRecord(openVisit());
        m_lists.SetEditing(true);
        visit().CurOperYwdh.RecordId = DbId(openVisit().value() - 1);
    }
    applyAppointmentDefaults();
    // The flag is set after the possible reload, which needs it at 0 and also reads FRecordExists
    // anew.
    visit().EditFlagRecord = st.FRecordExists ? 1 : 2;
    // prefillFollowUp gives up while REdtBqbh is read-only, so the page has to be made writable
    // before this point.
    if (followUpActive())
        prefillFollowUp(true);
    if (WsParams.YS_BLJMMRZD || WsParams.YS_SFXSJJMS)
        m_grids->FocusWestern(0, m_lists.Western().columnOf(QStringLiteral("ZDMC00")));
    if (WsParams.RecordScrollsToTop)
        (followUpActive() ? ui.ScrollBox1 : ui.ScrollBox2)->verticalScrollBar()->setValue(0);
    const YesNoM rule = WsParams.TcmDiagnosisPairRule;
    if ((rule == YesNoM::Yes || rule == YesNoM::M) && firstVisitActive())
        appendTcmPair();
}

// Only what is missing is added, counting the row that applyFirstVisitDefaults may have made. A
// row whose category code is not recognised counts as neither disease nor syndrome.
void RecordPage::appendTcmPair()
{
    CachedRowsModel& t = m_lists.Tcm();
    bool disease = false, syndrome = false;
    for (int r = 0; r < t.rowCount(); ++r) {
        const std::optional<TcmCategory> kind = TcmCategoryOf(t.text(r, QStringLiteral("ZZDBZ0")));
        disease = disease || kind == TcmCategory::Disease;
        syndrome = syndrome || kind == TcmCategory::Syndrome;
    }
    if (!disease) {
        const int r = m_lists.AppendTcm();
        t.setValue(r, QStringLiteral("ZZDBZ0"), TcmCategoryCode(RpDefaultTcmCategory()));
    }
    if (!syndrome) {
        const int r = m_lists.AppendTcm();
        t.setValue(r, QStringLiteral("ZZDBZ0"), TcmCategoryCode(RpOtherTcmCategory()));
    }
}

void RecordPage::applyAppointmentDefaults()
{
    const QString& kind = WsParams.DefaultPaymentKind;
    // isHidden asks whether the panel itself was hidden; isVisible would also be false when merely
    // its tab is not in front. A kind already chosen is kept, and "N" means no default.
    if (ui.Pnl_CZ_YYLB->isHidden() || !ui.ExCBox_CZ_YYLB->currentText().trimmed().isEmpty() ||
        kind == QStringLiteral("N"))
        return;
    const int at = int(ui.ExCBox_CZ_YYLB->Values.indexOf(kind));
    if (at < 0)
        return;
    // The position is looked up in the first-visit list but used for both boxes, so the two lists
    // must have the same order.
    for (TExpandComboBox* c : {ui.ExCBox_CZ_YYLB, ui.ExCBox_FZ_YYLB})
        c->setCurrentIndex(at);
    appointmentChanged(true);
    appointmentChanged(false);
}

// A list that already has rows is skipped, so the calls from BeginRecordEdit and TsFzShow do not
// add diagnoses twice. fromEdit adds a default category where none was found, and FWMC00 and
// BWMC00 for western rows.
void RecordPage::prefillFollowUp(bool fromEdit)
{
    DbSession* db = session();
    if (!db || ui.REdtBqbh->isReadOnly())
        return;
    const QString doctor = QString::number(Login().CurEmpNo);
    auto fill = [this](bool western, int row, const PrefillDiagnosis& d, bool sides) {
        CachedRowsModel& m = western ? m_lists.Western() : m_lists.Tcm();
        m.setValue(row, QStringLiteral("ZZDBZ0"), d.ZZDBZ0);
        m.setValue(row, QStringLiteral("ZDMC00"), d.ZDMC00);
        m.setValue(row, QStringLiteral("SFYZ00"), d.SFYZ00.isEmpty() ? QStringLiteral("0") : d.SFYZ00);
        if (sides) {
            m.setValue(row, QStringLiteral("FWMC00"), d.FWMC00);
            m.setValue(row, QStringLiteral("BWMC00"), d.BWMC00);
        }
    };
    auto append = [this](bool western) { return western ? m_lists.AppendWestern() : m_lists.AppendTcm(); };
    const bool latest = WsParams.YS_SFDZDCSYZD;
    for (bool western : {false, true}) {
        CachedRowsModel& m = western ? m_lists.Western() : m_lists.Tcm();
        if (m.rowCount() > 0)
            continue;
        // With this parameter, all rows of the doctor's latest entry for the patient are copied.
        // If there are none, one row with the default category is added, but only at the start of
        // an edit.
        if (latest) {
            const QList<PrefillDiagnosis> rows = LatestEntryDiagnoses(*db, western, visit().CurBrxx.BRID00, doctor);
            for (const PrefillDiagnosis& d : rows)
                fill(western, append(western), d, western && fromEdit);
            if (rows.isEmpty() && fromEdit) {
                const int r = append(western);
                m.setValue(r, QStringLiteral("ZZDBZ0"),
                           western ? WesternDiagnosisCode(WesternDiagnosisKind::Main)
                                   : TcmCategoryCode(RpDefaultTcmCategory()));
            }
            continue;
        }
        const QList<PrefillDiagnosis> rows = RegistrationDiagnoses(*db, western, visit().CurGhxx.GHH000, doctor);
        // Here only the first of the registration's diagnoses is used, and a row is appended even
        // when there is none, so the doctor has a line to type in.
        PrefillDiagnosis first = rows.isEmpty() ? PrefillDiagnosis{} : rows.first();
        if (fromEdit && first.ZZDBZ0.isEmpty())
            first.ZZDBZ0 =
                western ? WesternDiagnosisCode(WesternDiagnosisKind::Main) : TcmCategoryCode(RpDefaultTcmCategory());
        fill(western, append(western), first, western && fromEdit);
    }
}

void RecordPage::TsFzShow()
{
    // The toolbar's font size is applied to the editor in use, so text typed next has that size;
    // Qt also applies it to any selected text.
    if (FCurRichEdit) {
        QTextCharFormat f;
        f.setFontPointSize(ui.RichBar->FontSizeValue());
        FCurRichEdit->mergeCurrentCharFormat(f);
    }
    // Passing false means no default category is filled in when the tab is merely shown.
    if (editing() || m_lists.Editing())
        prefillFollowUp(false);
}

void RecordPage::DTCD12Click()
{
    // OpenAllergies is a hook that may be unset; without it, or without a valid registration id,
    // the click does nothing.
    if (visit().CurGhxx.GHID00.isNone() || visit().CurGhxx.GHID00.value() <= 0 || !OpenAllergies)
        return;
    OpenAllergies();
}

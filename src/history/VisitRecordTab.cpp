/*
 * Builds the tab that shows one past visit: a header, a first-visit sheet, a follow-up sheet and a
 * preview of the whole record text. ShowVisitRecord fills the header and one of the sheets from
 * the record row, then LoadRecordText puts the stored text in the preview or has BuildRecordText
 * compose and store one. The composing reads the sheets' edits back, so the visit must be shown
 * before its text is loaded. Two diagnosis queries are shared by the grids of both sheets, and
 * m_shownVisit remembers which visit is on display.
 */
#include "history/VisitRecordTab.h"

#include "common/UnpaidPrescriptions.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "common/DbErrorText.h"
#include "history/VisitRecordRules.h"
#include "print/RecordPrintPreview.h"
#include "widgets/DbResultModel.h"
#include "widgets/RecordForm.h"
#include "common/RecordText.h"
#include "widgets/RecordTextDocument.h"
#include "widgets/RtfCodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QTextEdit* rtRichEdit(QWidget* parent, const char* name, int minHeight)
{
    auto* e = new QTextEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAcceptRichText(true);
    e->setMinimumHeight(minHeight);
    return e;
}

QLineEdit* rtVitalEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setFrame(false);
    e->setFixedWidth(40);
    e->setAlignment(Qt::AlignCenter);
    return e;
}

QLabel* rtLabel(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    return l;
}

// Clearing comes first so that an empty column leaves a blank edit and not the text of the visit
// shown before.
void rtLoadRich(QTextEdit* edit, const QByteArray& rtf)
{
    edit->clear();
    if (!rtf.isEmpty())
        RtfToDocument(rtf, *edit->document());
}

}  // namespace

VisitRecordTab::VisitRecordTab(DbSession& db, HistoryMember member, QWidget* parent)
    : QWidget(parent), m_db(db), m_member(member)
{
    setObjectName(QStringLiteral("tsJBXX"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto* header = new QHBoxLayout;
    ui.MEdtJzrq = new QLineEdit(this);
    ui.MEdtJzrq->setObjectName(QStringLiteral("MEdtJzrq"));
    // The mask takes ten digits, four for the year and two each for month, day and hour:
    // "2024031509" shows as 2024年03月15日09时. text() returns the separators too, which is why
    // BuildRecordText strips them.
    ui.MEdtJzrq->setInputMask(QStringLiteral("0000年90月90日90时;_"));
    ui.MEdtJzrq->setFixedWidth(150);
    ui.EdtJzksmc = new QLineEdit(this);
    ui.EdtJzksmc->setObjectName(QStringLiteral("EdtJzksmc"));
    ui.EdtJzysmc = new QLineEdit(this);
    ui.EdtJzysmc->setObjectName(QStringLiteral("EdtJzysmc"));
    header->addStretch(1);
    header->addWidget(rtLabel(this, QStringLiteral("就诊日期:")));
    header->addWidget(ui.MEdtJzrq);
    header->addWidget(rtLabel(this, QStringLiteral("就诊科室：")));
    header->addWidget(ui.EdtJzksmc);
    header->addWidget(rtLabel(this, QStringLiteral("就诊医师：")));
    header->addWidget(ui.EdtJzysmc);
    ui.BtnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    ui.BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    header->addWidget(ui.BtnPrint);
    // A database error is caught inside the handler because an exception must not travel out
    // through Qt's signal delivery. WindowCaption is an optional callback; without it the message
    // gets an empty caption.
    connect(ui.BtnPrint, &QPushButton::clicked, this, [this] {
        try {
            BtnPrintClick();
        } catch (const DbError& e) {
            ShowDBError(WindowCaption ? WindowCaption() : QString(), e);
        }
    });
    layout->addLayout(header);

    ui.PgConBl = new QTabWidget(this);
    ui.PgConBl->setObjectName(QStringLiteral("PgConBl"));
    layout->addWidget(ui.PgConBl, 1);
    // The sheets are built before the preview page is added, which places the preview last and
    // sets ui.TsFz before the choice of opening page below.
    buildSheets();
    ui.TsBlnr = new QWidget(ui.PgConBl);
    ui.TsBlnr->setObjectName(QStringLiteral("TsBlnr"));
    auto* preview = new QVBoxLayout(ui.TsBlnr);
    ui.REdtBlnr = rtRichEdit(ui.TsBlnr, "REdtBlnr", 200);
    preview->addWidget(ui.REdtBlnr);
    ui.PgConBl->addTab(ui.TsBlnr, QStringLiteral("预览"));
    // The preview is the page a window opens on; the export window reads follow-ups.
    ui.PgConBl->setCurrentWidget(member == HistoryMember::Export ? ui.TsFz : ui.TsBlnr);
}

VisitRecordTab::~VisitRecordTab() = default;

QTableView* VisitRecordTab::diagnosisGrid(QWidget* parent, const char* name, GridQuery& query, bool western,
                                          bool followUp)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->setMinimumHeight(90);
    auto* model = new HistoryColumnsModel(grid);
    // The grid reads the query's own model. The first-visit and follow-up grids are given the same
    // query, so opening it once fills both.
    model->setSourceModel(query.model());
    HistoryGridColumn category;
    category.field = QStringLiteral("ZZDBZ0");
    category.title = QStringLiteral("类别");
    // The two flags are captured by value because the pick function outlives this call. They
    // select the code list and, for western code "5", the spelling used on the follow-up sheet.
    category.pick = [western, followUp](const QString& code) { return DiagnosisCategoryText(western, code, followUp); };
    HistoryGridColumn diagnosis;
    diagnosis.field = QStringLiteral("ZDMC00");
    diagnosis.title = QStringLiteral("诊断名称");
    HistoryGridColumn suspected;
    suspected.field = QStringLiteral("SFYZ00");
    suspected.title = QStringLiteral("疑诊");
    suspected.check = true;
    model->setColumns({category, diagnosis, suspected});
    grid->setModel(model);
    // Both lists grow together, so an index names a grid and its own column model. reopenDiagnoses
    // relies on that pairing.
    m_grids << grid;
    m_gridModels << model;
    return grid;
}

void VisitRecordTab::buildSheets()
{
    // The look carries the captions and the factory functions for the widgets, so that the shared
    // RecordForm code can lay out the sheets with this tab's own kinds of edit.
    RecordForm::RecordFormLook look;
    look.captionsBeside = true;
    look.auxiliaryCaption = QStringLiteral("实验室检查");
    look.pressureUnit = QStringLiteral("KPa");
    look.section = [](QWidget* parent, const char* name, int minHeight) { return rtRichEdit(parent, name, minHeight); };
    look.vital = [](QWidget* line, const QString& name, int) { return rtVitalEdit(line, name); };
    look.combo = [](QWidget* panel, const char* name) -> QComboBox* {
        auto* c = new QComboBox(panel);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setMinimumWidth(90);
        return c;
    };
    look.complaint = [](QWidget* parent) {
        QTextEdit* complaint = rtRichEdit(parent, "REdtZs", 40);
        complaint->setMaximumHeight(60);
        return complaint;
    };
    // The diagnoses are read in grids of their own on each sheet: western, then TCM.
    look.diagnoses = [this](QWidget* parent, bool firstVisit) -> QWidget* {
        // One factory serves both sheets and stores the grids and panels it makes in ui. The TCM
        // part gets a panel of its own on either sheet, so setTcmShown can hide it while the
        // western grid stays.
        auto* diagnoses = new QWidget(parent);
        auto* row = new QHBoxLayout(diagnoses);
        row->setContentsMargins(0, 0, 0, 0);
        QWidget* tcm = nullptr;
        if (firstVisit) {
            auto* western = new QWidget(diagnoses);
            auto* wCol = new QVBoxLayout(western);
            wCol->setContentsMargins(0, 0, 0, 0);
            wCol->addWidget(rtLabel(western, QStringLiteral("西医诊断")));
            ui.DbgridEhXyzd = diagnosisGrid(western, "DbgridEhXyzd", QueryXyzd, true, false);
            wCol->addWidget(ui.DbgridEhXyzd);
            row->addWidget(western, 1);
            tcm = ui.PnlZyzd = new QWidget(diagnoses);
            ui.PnlZyzd->setObjectName(QStringLiteral("PnlZyzd"));
        } else {
            diagnoses->setObjectName(QStringLiteral("PnlFzzd"));
            ui.PnlFzzd = diagnoses;
            ui.DBGridEhFzxyzd = diagnosisGrid(diagnoses, "DBGridEhFzxyzd", QueryXyzd, true, true);
            row->addWidget(ui.DBGridEhFzxyzd, 1);
            tcm = ui.PnlFzZyzd = new QWidget(diagnoses);
            ui.PnlFzZyzd->setObjectName(QStringLiteral("PnlFzZyzd"));
        }
        auto* tCol = new QVBoxLayout(tcm);
        tCol->setContentsMargins(0, 0, 0, 0);
        if (firstVisit) {
            tCol->addWidget(rtLabel(tcm, QStringLiteral("中医诊断")));
            ui.DbGridEhZyzd = diagnosisGrid(tcm, "DbGridEhZyzd", QueryZyzd, false, false);
            tCol->addWidget(ui.DbGridEhZyzd);
        } else {
            ui.DbGridEhFzzyzd = diagnosisGrid(tcm, "DbGridEhFzzyzd", QueryZyzd, false, true);
            tCol->addWidget(ui.DbGridEhFzzyzd);
        }
        row->addWidget(tcm, 1);
        return diagnoses;
    };

    const RecordForm::FirstVisitSheet first = RecordForm::AddFirstVisitSheet(ui.PgConBl, look);
    const RecordForm::FollowUpSheet followUp = RecordForm::AddFollowUpSheet(ui.PgConBl, look);
    RecordForm::TakeSheets(ui, first, followUp);
    // The cast holds only while the complaint factory above returns a QTextEdit; a look with
    // another widget type there would need a different field.
    ui.REdtZs = static_cast<QTextEdit*>(first.complaint);
}

// Empties both sheets, the header and the preview. ShowVisitRecord does not do this itself, so a
// window that moves to another visit needs this call first to be rid of the old values.
void VisitRecordTab::ClearVisitRecord()
{
    for (QLineEdit* e : {ui.MEdtJzrq, ui.EdtJzksmc, ui.EdtJzysmc, ui.UEdtWd, ui.UEdtXl, ui.UEdtHx, ui.UEdtSsy,
                         ui.UEdtSzy, ui.UEdtFzWd, ui.UEdtFzXl, ui.UEdtFzHx, ui.UEdtFzSsy, ui.UEdtFzSzy})
        e->clear();
    for (QTextEdit* e : {ui.REdtZs, ui.REdtBs, ui.REdtTgjc, ui.REdtJyjc, ui.REdtCl, ui.REdtBqbh, ui.REdtFzcl,
                         ui.REdtFztgjc, ui.REdtBlnr})
        e->clear();
    // Only the edit line of each combo is emptied; its list of choices stays.
    for (QComboBox* c : {ui.ECmbSz, ui.ECmbSt, ui.EcmbMx, ui.ECmbFzSz, ui.ECmbFzst, ui.ECmbFzMx})
        c->setEditText(QString());
    QueryXyzd.Close();
    QueryZyzd.Close();
    // With an invalid id HoldsVisit answers false for every visit until the next ShowVisitRecord.
    m_shownVisit = QVariant();
}

// Runs the western and then the TCM statement for the visit, each query being closed before its
// text and parameters change. The queries open on ReportSession(), while the record row is read
// through m_db.
void VisitRecordTab::reopenDiagnoses(const QVariant& visitId)
{
    for (bool western : {true, false}) {
        GridQuery& q = western ? QueryXyzd : QueryZyzd;
        const SqlStatement st = DiagnosisStatement(western, visitId);
        q.Close();
        q.SQL = st.sql;
        q.Params = st.values;
        q.Open(ReportSession());
    }
    // Columns are laid out again after both queries are open, for the grids of both sheets,
    // including the sheet that is about to be hidden.
    for (int i = 0; i < m_grids.size(); ++i)
        LayGridColumns(m_grids[i], m_gridModels[i]);
}

void VisitRecordTab::setTcmShown(bool shown)
{
    for (QWidget* w : {ui.PnlZyzd, ui.PnlFzZyzd, ui.PnlSxmx, ui.PnlFzSxmx})
        w->setVisible(shown);
}

// Shows the sheet that matches the kind of visit and fills its fields. Fields of the other sheet
// are left untouched, and BuildRecordText reads the edits of both, so leftovers there matter.
void VisitRecordTab::ShowVisitRecord(const QString& DeptName, const QVariant& VisitId)
{
    DbSession& db = m_db;
    // The diagnoses must be reopened first: hasTcm below is taken from the TCM query and would
    // otherwise describe the previous visit.
    reopenDiagnoses(VisitId);
    m_shownVisit = VisitId;
    const bool hasTcm = !QueryZyzd.IsEmpty();
    // Pages are found by widget, not by a fixed position. Hiding a tab does not remove it, so
    // these indexes stay valid through the calls below.
    const int czIndex = ui.PgConBl->indexOf(ui.TsCz);
    const int fzIndex = ui.PgConBl->indexOf(ui.TsFz);
    const int blnrIndex = ui.PgConBl->indexOf(ui.TsBlnr);

    const std::optional<CaseRecord> rec = ReadCaseRecord(db, VisitId);
    // Without a record row only the first-visit sheet stays visible, and the preview is hidden.
    // The export window can still head the visit from its registration; in the other windows the
    // fields are left as they are.
    if (!rec) {
        ui.PgConBl->setTabVisible(czIndex, true);
        ui.PgConBl->setTabVisible(fzIndex, false);
        ui.PgConBl->setTabVisible(blnrIndex, false);
        if (m_member == HistoryMember::Export) {
            if (const auto header = ReadRegistrationHeader(db, VisitId)) {
                ui.MEdtJzrq->setText(header->JZRQSJ.left(10));
                ui.EdtJzksmc->setText(DeptName);
                ui.EdtJzysmc->setText(header->JZYSXM);
            }
        }
        return;
    }
    ui.PgConBl->setTabVisible(blnrIndex, true);
    ui.PgConBl->setTabVisible(czIndex, rec->FirstVisit());
    ui.PgConBl->setTabVisible(fzIndex, !rec->FirstVisit());

    const bool masked = m_member == HistoryMember::Hospital && WsParams.YS_QYBLHQYBSSFPBYS == Yn::Yes;
    // Shared by both kinds of visit. The first ten characters of JZRQSJ are the digits the date
    // mask has room for; anything after the hour is dropped.
    auto fillHeader = [&] {
        ui.MEdtJzrq->setText(rec->JZRQSJ.left(10));
        ui.EdtJzksmc->setText(DeptName);
        ui.EdtJzysmc->setText(masked ? QStringLiteral("***") : rec->JZYSXM);
    };
    if (rec->FirstVisit()) {
        fillHeader();
        // The complaint is stored as plain text, whereas the longer sections below are RTF and go
        // through rtLoadRich.
        ui.REdtZs->setPlainText(rec->ZS0000);
        ui.UEdtWd->setText(rec->TW0000);
        ui.UEdtXl->setText(rec->XTCS00);
        ui.UEdtHx->setText(rec->HXCS00);
        ui.UEdtSsy->setText(rec->SSY000);
        ui.UEdtSzy->setText(rec->SZY000);
        ui.ECmbSt->setEditText(rec->ST0000);
        ui.ECmbSz->setEditText(rec->SZ0000);
        ui.EcmbMx->setEditText(rec->MX0000);
        rtLoadRich(ui.REdtBs, rec->BS0000);
        rtLoadRich(ui.REdtTgjc, rec->TGJC00);
        rtLoadRich(ui.REdtJyjc, rec->SYSJC0);
        rtLoadRich(ui.REdtCl, rec->ZDCLNR);
    } else {
        // For a follow-up only the export window writes the header; the other windows keep what
        // those fields already hold.
        if (m_member == HistoryMember::Export)
            fillHeader();
        ui.UEdtFzWd->setText(rec->TW0000);
        ui.UEdtFzXl->setText(rec->XTCS00);
        ui.UEdtFzHx->setText(rec->HXCS00);
        ui.UEdtFzSsy->setText(rec->SSY000);
        ui.UEdtFzSzy->setText(rec->SZY000);
        ui.ECmbFzst->setEditText(rec->ST0000);
        ui.ECmbFzSz->setEditText(rec->SZ0000);
        ui.ECmbFzMx->setEditText(rec->MX0000);
        // The follow-up sheet draws on the same columns as the first-visit one: BS0000 fills the
        // history there and the change in condition here. The complaint and SYSJC0 are not loaded
        // for a follow-up.
        rtLoadRich(ui.REdtBqbh, rec->BS0000);
        rtLoadRich(ui.REdtFztgjc, rec->TGJC00);
        rtLoadRich(ui.REdtFzcl, rec->ZDCLNR);
    }
    // The TCM panels appear when the setting asks for them or when this visit has a TCM diagnosis,
    // so existing diagnoses are not hidden by the setting.
    setTcmShown(WsParams.YS_ZYGSBL || hasTcm);
}

// A stored text wins over a composed one, even if it is empty. DoctorId matters only when nothing
// is stored, because it is saved with the newly composed text.
void VisitRecordTab::LoadRecordText(const QString& RegNo, int DoctorId, const QVariant& VisitId)
{
    const std::optional<QByteArray> text = ReadStoredRecordText(m_db, m_member, RegNo, VisitId);
    if (text) {
        rtLoadRich(ui.REdtBlnr, *text);
        return;
    }
    BuildRecordText(VisitId, RegNo, DoctorId);
}

void VisitRecordTab::BuildRecordText(const QVariant& VisitId, const QString& RegNo, int DoctorId)
{
    // A missing id, or the placeholder "-1", ends here, before anything is composed or written to
    // the database.
    if (!VisitId.isValid() || VisitId.isNull() || VisitId.toString() == QStringLiteral("-1"))
        return;
    DbSession& db = m_db;
    // The preview is the user's to read only: writable while the text is composed, and
    // read-only again however the composing ends (a failing statement included).
    ui.REdtBlnr->setReadOnly(false);
    struct ReadOnlyAgain {
        QTextEdit* edit;
        ~ReadOnlyAgain() { edit->setReadOnly(true); }
    } readOnlyAgain{ui.REdtBlnr};

    // The input mixes two sources: the record row, read again here, and the rich sections, date
    // and department as they stand in the widgets. RecordPatient must already describe this
    // visit's patient, since it is used both in the text and for the stored row.
    RecordTextInput in;
    in.form = HistoryRecordForm(m_member);
    in.visitId = VisitId;
    in.regNo = RegNo;
    // "2024年03月15日09时" becomes "2024031509"; an unfilled mask leaves an empty string.
    in.dateDigits = ui.MEdtJzrq->text().remove(QRegularExpression(QStringLiteral("[^0-9]")));
    in.deptName = ui.EdtJzksmc->text();
    in.record = ReadCaseRecord(db, VisitId);
    in.history = RecordSectionOf(*ui.REdtBs->document());
    in.examination = RecordSectionOf(*ui.REdtTgjc->document());
    in.auxiliary = RecordSectionOf(*ui.REdtJyjc->document());
    in.handling = RecordSectionOf(*ui.REdtCl->document());
    in.change = RecordSectionOf(*ui.REdtBqbh->document());
    in.followUpExamination = RecordSectionOf(*ui.REdtFztgjc->document());
    in.followUpHandling = RecordSectionOf(*ui.REdtFzcl->document());
    in.followUpExaminationTicked = ui.ChkTgjc->isChecked();
    in.patient = RecordPatient;
    in.userName = Login().CurEmpName;
    // Nothing in this method empties the preview beforehand. ClearRecordText or ClearVisitRecord
    // has to run first when it still holds another visit's text.
    AppendRecordText(*ui.REdtBlnr->document(), ComposeRecordLines(db, in));

    // Storing lets the next LoadRecordText find this text instead of composing it again. A failure
    // here is only reported, and the composed text stays in the preview; errors from the reads
    // above are not caught and reach the caller.
    try {
        StoreRecordText(db, VisitId, RegNo, RecordPatient.BRID00.toDb(), DoctorId,
                        DocumentToRtf(*ui.REdtBlnr->document()));
    } catch (const DbError& e) {
        ShowDBError(WindowCaption ? WindowCaption() : QString(), e);
    }
}

void VisitRecordTab::BtnPrintClick()
{
    // An empty preview ends the whole action, so the question about prescriptions is not asked
    // either.
    if (ui.REdtBlnr->document()->isEmpty())
        return;
    // The one-patient and export windows only preview the record. The others also use the
    // configured record printer and go on to offer the visit's prescriptions.
    const bool asksForPrescriptions = m_member != HistoryMember::Patient && m_member != HistoryMember::Export;
    TfrmYs_printCzjl form;
    form.PageWidth = WsParams.YS_BLPAGEWIDTH;
    form.PageLength = WsParams.YS_BLPAGEHEIGHT;
    if (asksForPrescriptions)
        form.Printer = WsParams.YS_BLPrinter.trimmed();
    form.SetRecordText(*ui.REdtBlnr->document());
    form.Preview(window());
    if (!asksForPrescriptions)
        return;
    if (!ShowYesNo(QStringLiteral("是否打印处方"), QStringLiteral("询问")))
        return;
    // The visit comes from an optional callback, not from m_shownVisit. With no callback, or a
    // null answer, nothing more is printed.
    const QVariant visit = PrescriptionVisit ? PrescriptionVisit() : QVariant();
    if (!visit.isValid() || visit.isNull())
        return;
    // The id goes through its text form, so it does not matter whether the variant holds a number
    // or a string.
    PrintVisitUnpaidPrescriptions(m_db, DbId::fromText(visit.toString()));
}

// Hands out the preview's live document, not a copy: later loads and clears change what the caller
// sees, and the reference must not outlive the tab.
const QTextDocument& VisitRecordTab::RecordText() const
{
    return *ui.REdtBlnr->document();
}

// Clears the preview alone. The sheets, the diagnoses and m_shownVisit stay, so HoldsVisit still
// recognises the visit.
void VisitRecordTab::ClearRecordText()
{
    ui.REdtBlnr->clear();
}

// Ids are compared as text, so a number 42 and a string "42" count as the same visit. Before any
// visit is shown, or after ClearVisitRecord, the answer is false even for an invalid argument.
bool VisitRecordTab::HoldsVisit(const QVariant& VisitId) const
{
    return m_shownVisit.isValid() && !m_shownVisit.isNull() && VisitId.isValid() &&
           m_shownVisit.toString() == VisitId.toString();
}

void VisitRecordTab::SetRecordReadOnly(bool Value, const QColor& Colour)
{
    // An invalid colour resets the widget to the default palette, which is how an earlier
    // read-only tint is removed.
    auto paint = [](QWidget* w, const QColor& c) {
        QPalette p = w->palette();
        if (c.isValid())
            p.setColor(QPalette::Base, c);
        else
            p = QPalette();
        w->setPalette(p);
    };
    // The tint goes with the read-only state: when the fields become writable, the caller's colour
    // is ignored for them.
    const QColor colour = Value ? Colour : QColor();
    for (QLineEdit* e : {ui.MEdtJzrq, ui.UEdtWd, ui.UEdtXl, ui.UEdtHx, ui.UEdtSsy, ui.UEdtSzy, ui.UEdtFzWd, ui.UEdtFzXl,
                         ui.UEdtFzHx, ui.UEdtFzSsy, ui.UEdtFzSzy}) {
        e->setReadOnly(Value);
        paint(e, colour);
    }
    // The preview is switched along with the sections, but BuildRecordText sets it back to
    // read-only whenever it composes a text.
    for (QTextEdit* e : {ui.REdtZs, ui.REdtBs, ui.REdtTgjc, ui.REdtJyjc, ui.REdtCl, ui.REdtBqbh, ui.REdtFzcl,
                         ui.REdtFztgjc, ui.REdtBlnr}) {
        e->setReadOnly(Value);
        paint(e, colour);
    }
    // QComboBox has no read-only mode, so the combos are disabled instead and take no tint.
    for (QComboBox* c : {ui.ECmbSz, ui.ECmbSt, ui.EcmbMx, ui.ECmbFzSz, ui.ECmbFzst, ui.ECmbFzMx})
        c->setEnabled(!Value);
    for (QTableView* g : m_grids) {
        g->setEditTriggers(Value ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
        paint(g, colour);
    }
    // Department and doctor stay read-only whatever Value says, and they are painted with the
    // caller's colour itself, not with the one dropped for writable fields.
    for (QLineEdit* e : {ui.EdtJzksmc, ui.EdtJzysmc}) {
        e->setReadOnly(true);
        paint(e, Colour);
    }
}

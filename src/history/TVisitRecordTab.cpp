/*
 * Shows one visit's medical record on three pages: first visit, follow-up and a composed preview.
 * ShowVisitRecord opens the two diagnosis queries, reads the case record and fills the page that
 * matches the kind of visit. LoadRecordText then fills the preview from the stored text or, when
 * there is none, has BuildRecordText compose it from what the editors hold and store it, so
 * ShowVisitRecord has to run first for the same visit. The grids of both record pages share the
 * two queries, and m_member decides where the hosting windows differ.
 */
#include "history/TVisitRecordTab.h"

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
#include "widgets/RecordFormParts.h"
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

// Throws DbError instead of dereferencing a null global, so the print button's handler can report
// a missing connection like any failed statement.
DbSession& rtSession()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return frmDB->DBHis;
}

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

// Empties the editor before it looks at the bytes, so a record without this section leaves a blank
// editor and not the text of the visit shown before.
void rtLoadRich(QTextEdit* edit, const QByteArray& rtf)
{
    edit->clear();
    if (!rtf.isEmpty())
        RtfToDocument(rtf, *edit->document());
}

}  // namespace

TVisitRecordTab::TVisitRecordTab(HistoryMember member, QWidget* parent) : QWidget(parent), m_member(member)
{
    setObjectName(QStringLiteral("tsJBXX"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto* header = new QHBoxLayout;
    ui.MEdtJzrq = new QLineEdit(this);
    ui.MEdtJzrq->setObjectName(QStringLiteral("MEdtJzrq"));
    // The mask has ten digit places, four for the year and two each for month, day and hour, and
    // ShowVisitRecord passes the first ten characters of JZRQSJ to it. BuildRecordText strips the
    // separators again to get the digits back.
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
    // An exception must not leave a slot and travel through Qt's event loop, so database errors
    // end here. WindowCaption may be unset and is tested before it is called.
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
    buildFirstVisitPage();
    buildFollowUpPage();
    ui.TsBlnr = new QWidget(ui.PgConBl);
    ui.TsBlnr->setObjectName(QStringLiteral("TsBlnr"));
    auto* preview = new QVBoxLayout(ui.TsBlnr);
    ui.REdtBlnr = rtRichEdit(ui.TsBlnr, "REdtBlnr", 200);
    preview->addWidget(ui.REdtBlnr);
    ui.PgConBl->addTab(ui.TsBlnr, QStringLiteral("预览"));
    // The preview is the page a window opens on; the export window reads follow-ups.
    ui.PgConBl->setCurrentWidget(member == HistoryMember::Export ? ui.TsFz : ui.TsBlnr);
}

TVisitRecordTab::~TVisitRecordTab() = default;

// RecordFormParts creates the five inputs through the callback; they are then handed to the
// caller's pointers. The prefix keeps the object names of the two pages apart, UEdt and UEdtFz.
QWidget* TVisitRecordTab::vitalsLine(QWidget* parent, QLineEdit** t, QLineEdit** p, QLineEdit** r, QLineEdit** sys,
                                     QLineEdit** dia, const QString& prefix)
{
    RecordFormParts::TVitalEdits edits;
    QWidget* line = RecordFormParts::VitalsLine(
        parent, prefix, QStringLiteral("KPa"), [](QWidget* on, const QString& name, int) { return rtVitalEdit(on, name); },
        edits);
    *t = edits.temperature;
    *p = edits.pulse;
    *r = edits.breathing;
    *sys = edits.systolic;
    *dia = edits.diastolic;
    return line;
}

QWidget* TVisitRecordTab::tonguePanel(QWidget* parent, const char* name, QComboBox** tongue, QComboBox** coating,
                                      QComboBox** pulse, const char* tongueName, const char* coatingName,
                                      const char* pulseName)
{
    return RecordFormParts::TonguePanel(
        parent, name, tongueName, coatingName, pulseName,
        [](QWidget* on, const char* n) {
            auto* c = new QComboBox(on);
            c->setObjectName(QLatin1String(n));
            // Stored values are put in with setEditText, which works only on an editable box; the
            // list need not contain them.
            c->setEditable(true);
            c->setMinimumWidth(90);
            return c;
        },
        tongue, coating, pulse);
}

// Builds one grid over a query that the other record page shares, with a column model of its own
// in between, so the two pages can word the category differently while showing the same rows. The
// model is a child of the grid and goes with it.
QTableView* TVisitRecordTab::diagnosisGrid(QWidget* parent, const char* name, TGridQuery& query, bool western,
                                           bool followUp)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->setMinimumHeight(90);
    auto* model = new THistoryColumnsModel(grid);
    model->setSourceModel(query.model());
    THistoryColumn category;
    category.field = QStringLiteral("ZZDBZ0");
    category.title = QStringLiteral("类别");
    // Captured by value, since the model calls this after diagnosisGrid has returned and its
    // parameters are gone.
    category.pick = [western, followUp](const QString& code) { return DiagnosisCategoryText(western, code, followUp); };
    THistoryColumn diagnosis;
    diagnosis.field = QStringLiteral("ZDMC00");
    diagnosis.title = QStringLiteral("诊断名称");
    THistoryColumn suspected;
    suspected.field = QStringLiteral("SFYZ00");
    suspected.title = QStringLiteral("疑诊");
    suspected.check = true;
    model->setColumns({category, diagnosis, suspected});
    grid->setModel(model);
    // m_grids and m_gridModels grow together. reopenDiagnoses pairs them by index, so an entry in
    // one without the other would lay a grid out with the wrong model.
    m_grids << grid;
    m_gridModels << model;
    return grid;
}

void TVisitRecordTab::buildFirstVisitPage()
{
    ui.TsCz = new QWidget(ui.PgConBl);
    ui.TsCz->setObjectName(QStringLiteral("TsCz"));
    auto* outer = new QVBoxLayout(ui.TsCz);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(ui.TsCz);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    scroll->setWidget(body);
    auto* g = new QGridLayout(body);
    int row = 0;
    ui.REdtZs = rtRichEdit(body, "REdtZs", 40);
    ui.REdtZs->setMaximumHeight(60);
    // The label uses row and the editor after it uses row++, so the pair shares a grid row and the
    // counter moves on once. Adding the editor first would push its label down a row.
    g->addWidget(rtLabel(body, QStringLiteral("主诉")), row, 0, Qt::AlignTop);
    g->addWidget(ui.REdtZs, row++, 1);
    ui.REdtBs = rtRichEdit(body, "REdtBs", 80);
    g->addWidget(rtLabel(body, QStringLiteral("病史")), row, 0, Qt::AlignTop);
    g->addWidget(ui.REdtBs, row++, 1);
    g->addWidget(rtLabel(body, QStringLiteral("体格检查")), row, 0, Qt::AlignTop);
    auto* exam = new QWidget(body);
    auto* examRows = new QVBoxLayout(exam);
    examRows->setContentsMargins(0, 0, 0, 0);
    examRows->addWidget(vitalsLine(exam, &ui.UEdtWd, &ui.UEdtXl, &ui.UEdtHx, &ui.UEdtSsy, &ui.UEdtSzy, QStringLiteral("UEdt")));
    ui.PnlSxmx = tonguePanel(exam, "PnlSxmx", &ui.ECmbSz, &ui.ECmbSt, &ui.EcmbMx, "ECmbSz", "ECmbSt", "EcmbMx");
    examRows->addWidget(ui.PnlSxmx);
    ui.REdtTgjc = rtRichEdit(exam, "REdtTgjc", 80);
    examRows->addWidget(ui.REdtTgjc);
    g->addWidget(exam, row++, 1);

    g->addWidget(rtLabel(body, QStringLiteral("诊断")), row, 0, Qt::AlignTop);
    auto* diagnoses = new QWidget(body);
    auto* dRow = new QHBoxLayout(diagnoses);
    dRow->setContentsMargins(0, 0, 0, 0);
    auto* western = new QWidget(diagnoses);
    auto* wCol = new QVBoxLayout(western);
    wCol->setContentsMargins(0, 0, 0, 0);
    wCol->addWidget(rtLabel(western, QStringLiteral("西医诊断")));
    ui.DbgridEhXyzd = diagnosisGrid(western, "DbgridEhXyzd", QueryXyzd, true, false);
    wCol->addWidget(ui.DbgridEhXyzd);
    dRow->addWidget(western, 1);
    ui.PnlZyzd = new QWidget(diagnoses);
    ui.PnlZyzd->setObjectName(QStringLiteral("PnlZyzd"));
    auto* tCol = new QVBoxLayout(ui.PnlZyzd);
    tCol->setContentsMargins(0, 0, 0, 0);
    tCol->addWidget(rtLabel(ui.PnlZyzd, QStringLiteral("中医诊断")));
    ui.DbGridEhZyzd = diagnosisGrid(ui.PnlZyzd, "DbGridEhZyzd", QueryZyzd, false, false);
    tCol->addWidget(ui.DbGridEhZyzd);
    dRow->addWidget(ui.PnlZyzd, 1);
    g->addWidget(diagnoses, row++, 1);

    ui.REdtJyjc = rtRichEdit(body, "REdtJyjc", 60);
    g->addWidget(rtLabel(body, QStringLiteral("实验室检查")), row, 0, Qt::AlignTop);
    g->addWidget(ui.REdtJyjc, row++, 1);
    ui.REdtCl = rtRichEdit(body, "REdtCl", 80);
    g->addWidget(rtLabel(body, QStringLiteral("处理")), row, 0, Qt::AlignTop);
    g->addWidget(ui.REdtCl, row++, 1);
    g->setColumnStretch(1, 1);
    ui.PgConBl->addTab(ui.TsCz, QStringLiteral("初诊"));
}

void TVisitRecordTab::buildFollowUpPage()
{
    ui.TsFz = new QWidget(ui.PgConBl);
    ui.TsFz->setObjectName(QStringLiteral("TsFz"));
    auto* outer = new QVBoxLayout(ui.TsFz);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(ui.TsFz);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    scroll->setWidget(body);
    auto* col = new QVBoxLayout(body);
    col->addWidget(rtLabel(body, QStringLiteral("病情变化简要辩证分析")));
    ui.REdtBqbh = rtRichEdit(body, "REdtBqbh", 100);
    col->addWidget(ui.REdtBqbh);

    auto* checks = new QHBoxLayout;
    ui.ChkTgjc = new QCheckBox(QStringLiteral("体格检查"), body);
    ui.ChkTgjc->setObjectName(QStringLiteral("ChkTgjc"));
    ui.ChkBczd = new QCheckBox(QStringLiteral("补充更正诊断"), body);
    ui.ChkBczd->setObjectName(QStringLiteral("ChkBczd"));
    checks->addWidget(ui.ChkTgjc);
    checks->addWidget(ui.ChkBczd);
    checks->addStretch(1);
    col->addLayout(checks);

    // The follow-up examination and diagnoses: the form keeps them hidden.
    ui.PnlFzTgjc = new QWidget(body);
    ui.PnlFzTgjc->setObjectName(QStringLiteral("PnlFzTgjc"));
    auto* examRows = new QVBoxLayout(ui.PnlFzTgjc);
    examRows->setContentsMargins(0, 0, 0, 0);
    examRows->addWidget(
        vitalsLine(ui.PnlFzTgjc, &ui.UEdtFzWd, &ui.UEdtFzXl, &ui.UEdtFzHx, &ui.UEdtFzSsy, &ui.UEdtFzSzy, QStringLiteral("UEdtFz")));
    ui.PnlFzSxmx = tonguePanel(ui.PnlFzTgjc, "PnlFzSxmx", &ui.ECmbFzSz, &ui.ECmbFzst, &ui.ECmbFzMx, "ECmbFzSz", "ECmbFzst",
                            "ECmbFzMx");
    examRows->addWidget(ui.PnlFzSxmx);
    ui.REdtFztgjc = rtRichEdit(ui.PnlFzTgjc, "REdtFztgjc", 60);
    examRows->addWidget(ui.REdtFztgjc);
    col->addWidget(ui.PnlFzTgjc);
    // Hidden, yet still filled: ShowVisitRecord writes a follow-up's vital signs and examination
    // into this panel, and BuildRecordText reads REdtFztgjc from it.
    ui.PnlFzTgjc->hide();

    ui.PnlFzzd = new QWidget(body);
    ui.PnlFzzd->setObjectName(QStringLiteral("PnlFzzd"));
    auto* dRow = new QHBoxLayout(ui.PnlFzzd);
    dRow->setContentsMargins(0, 0, 0, 0);
    ui.DBGridEhFzxyzd = diagnosisGrid(ui.PnlFzzd, "DBGridEhFzxyzd", QueryXyzd, true, true);
    dRow->addWidget(ui.DBGridEhFzxyzd, 1);
    ui.PnlFzZyzd = new QWidget(ui.PnlFzzd);
    ui.PnlFzZyzd->setObjectName(QStringLiteral("PnlFzZyzd"));
    auto* tCol = new QVBoxLayout(ui.PnlFzZyzd);
    tCol->setContentsMargins(0, 0, 0, 0);
    ui.DbGridEhFzzyzd = diagnosisGrid(ui.PnlFzZyzd, "DbGridEhFzzyzd", QueryZyzd, false, true);
    tCol->addWidget(ui.DbGridEhFzzyzd);
    dRow->addWidget(ui.PnlFzZyzd, 1);
    col->addWidget(ui.PnlFzzd);
    ui.PnlFzzd->hide();

    col->addWidget(rtLabel(body, QStringLiteral("处理")));
    ui.REdtFzcl = rtRichEdit(body, "REdtFzcl", 100);
    col->addWidget(ui.REdtFzcl);
    col->addStretch(1);
    ui.PgConBl->addTab(ui.TsFz, QStringLiteral("复诊"));
}

// Returns the tab to holding no visit: fields and preview emptied, both diagnosis queries closed
// and the remembered visit dropped, after which HoldsVisit answers false.
void TVisitRecordTab::ClearVisitRecord()
{
    for (QLineEdit* e : {ui.MEdtJzrq, ui.EdtJzksmc, ui.EdtJzysmc, ui.UEdtWd, ui.UEdtXl, ui.UEdtHx, ui.UEdtSsy, ui.UEdtSzy, ui.UEdtFzWd, ui.UEdtFzXl,
                         ui.UEdtFzHx, ui.UEdtFzSsy, ui.UEdtFzSzy})
        e->clear();
    for (QTextEdit* e : {ui.REdtZs, ui.REdtBs, ui.REdtTgjc, ui.REdtJyjc, ui.REdtCl, ui.REdtBqbh, ui.REdtFzcl, ui.REdtFztgjc, ui.REdtBlnr})
        e->clear();
    // Clears the text only; QComboBox::clear would also drop the entries of the list.
    for (QComboBox* c : {ui.ECmbSz, ui.ECmbSt, ui.EcmbMx, ui.ECmbFzSz, ui.ECmbFzst, ui.ECmbFzMx})
        c->setEditText(QString());
    QueryXyzd.Close();
    QueryZyzd.Close();
    m_shownVisit = QVariant();
}

void TVisitRecordTab::reopenDiagnoses(const QVariant& visitId)
{
    for (bool western : {true, false}) {
        TGridQuery& q = western ? QueryXyzd : QueryZyzd;
        const THistoryStatement st = DiagnosisStatement(western, visitId);
        q.Close();
        q.SQL = st.sql;
        q.Params = st.values;
        q.Open(ReportSession());
    }
    // Laid out only once both queries are open, because m_grids mixes western and Chinese medicine
    // grids in the order the page builders made them.
    for (int i = 0; i < m_grids.size(); ++i)
        LayGridColumns(m_grids[i], m_gridModels[i]);
}

// Switches the Chinese medicine parts of both pages together. Inside a follow-up panel that is
// hidden, setVisible(true) only marks the child; it appears on screen once its parent is shown.
void TVisitRecordTab::setTcmShown(bool shown)
{
    for (QWidget* w : {ui.PnlZyzd, ui.PnlFzZyzd, ui.PnlSxmx, ui.PnlFzSxmx})
        w->setVisible(shown);
}

// Fills the tab from the database: diagnoses first, since their rows help decide on the Chinese
// medicine panels at the end, then the case record. Fields are overwritten, not cleared, so the
// ones a branch skips keep their content; run ClearVisitRecord before moving to another visit.
void TVisitRecordTab::ShowVisitRecord(const QString& DeptName, const QVariant& VisitId)
{
    // Taken first so that a missing connection throws before any grid or field has changed.
    DbSession& db = rtSession();
    reopenDiagnoses(VisitId);
    // Remembered even when the visit turns out to have no case record, so HoldsVisit is then true
    // as well.
    m_shownVisit = VisitId;
    const bool hasTcm = !QueryZyzd.IsEmpty();
    const int czIndex = ui.PgConBl->indexOf(ui.TsCz);
    const int fzIndex = ui.PgConBl->indexOf(ui.TsFz);
    const int blnrIndex = ui.PgConBl->indexOf(ui.TsBlnr);

    const std::optional<TCaseRecord> rec = ReadCaseRecord(db, VisitId);
    // Without a case record only the first-visit page stays visible. For the export member the
    // date and doctor come from the registration instead; other members get no header. The Chinese
    // medicine panels keep their earlier state, because the method returns before setTcmShown.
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

    // Both conditions are needed: the Hospital member with the parameter set to Yes shows *** for
    // the doctor, while another member with the same setting shows the name.
    const bool masked = m_member == HistoryMember::Hospital && WsParams.YS_QYBLHQYBSSFPBYS == Yn::Yes;
    auto fillHeader = [&] {
        ui.MEdtJzrq->setText(rec->JZRQSJ.left(10));
        ui.EdtJzksmc->setText(DeptName);
        ui.EdtJzysmc->setText(masked ? QStringLiteral("***") : rec->JZYSXM);
    };
    if (rec->FirstVisit()) {
        fillHeader();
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
        // A follow-up fills the header for the export member only; for the others the date,
        // department and doctor lines are left untouched.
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
        // The same record columns serve both kinds of visit, so BS0000 and ZDCLNR land in this
        // page's own editors here. ZS0000 and SYSJC0 have no place on the follow-up page.
        rtLoadRich(ui.REdtBqbh, rec->BS0000);
        rtLoadRich(ui.REdtFztgjc, rec->TGJC00);
        rtLoadRich(ui.REdtFzcl, rec->ZDCLNR);
    }
    // One Chinese medicine diagnosis is enough to show the panels even with the parameter off;
    // with it off and no such row they are hidden.
    setTcmShown(WsParams.YS_ZYGSBL || hasTcm);
}

// Prefers the stored text to a new one. An empty stored text still counts as stored: the optional
// has a value, rtLoadRich leaves the preview blank and nothing is composed.
void TVisitRecordTab::LoadRecordText(const QString& RegNo, int DoctorId, const QVariant& VisitId)
{
    const std::optional<QByteArray> text = ReadStoredRecordText(rtSession(), m_member, RegNo, VisitId);
    if (text) {
        rtLoadRich(ui.REdtBlnr, *text);
        return;
    }
    BuildRecordText(VisitId, RegNo, DoctorId);
}

// Composes the preview from the editors and the case record, then stores it as RTF. It does not
// itself empty the preview; ClearRecordText is there for that. A failing read throws to the
// caller, while a failing store is reported here.
void TVisitRecordTab::BuildRecordText(const QVariant& VisitId, const QString& RegNo, int DoctorId)
{
    // An unset id, a null one and -1 all end here, before the preview is touched, so no text is
    // composed or stored for them.
    if (!VisitId.isValid() || VisitId.isNull() || VisitId.toString() == QStringLiteral("-1"))
        return;
    DbSession& db = rtSession();
    // The preview is the user's to read only: writable while the text is composed, and
    // read-only again however the composing ends (a failing statement included).
    ui.REdtBlnr->setReadOnly(false);
    struct ReadOnlyAgain {
        QTextEdit* edit;
        ~ReadOnlyAgain() { edit->setReadOnly(true); }
    } readOnlyAgain{ui.REdtBlnr};

    TRecordTextInput in;
    in.form = HistoryRecordForm(m_member);
    in.visitId = VisitId;
    in.regNo = RegNo;
    // Keeps the digits alone: 2024年05月06日08时 becomes 2024050608, and an empty field gives an empty
    // string although the mask's separators are still in text().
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
    AppendRecordText(*ui.REdtBlnr->document(), ComposeRecordLines(db, in));

    // The composed text is already in the preview, so a failed store is only reported and the text
    // can still be read and printed. If nothing was stored, the next LoadRecordText composes it
    // again.
    try {
        StoreRecordText(db, VisitId, RegNo, RecordPatient.BRID00.toDb(), DoctorId,
                        DocumentToRtf(*ui.REdtBlnr->document()));
    } catch (const DbError& e) {
        ShowDBError(WindowCaption ? WindowCaption() : QString(), e);
    }
}

// Previews the record for printing and afterwards offers the visit's unpaid prescriptions, the
// latter not for the Patient and Export members. Errors are left to the click handler in the
// constructor.
void TVisitRecordTab::BtnPrintClick()
{
    if (ui.REdtBlnr->document()->isEmpty())
        return;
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
    const QVariant visit = PrescriptionVisit ? PrescriptionVisit() : QVariant();
    if (!visit.isValid() || visit.isNull())
        return;
    PrintVisitUnpaidPrescriptions(rtSession(), DbId::fromText(visit.toString()));
}

// Hands out the editor's live document, not a copy: it changes with the next load or clear and
// must not be used after the tab is destroyed.
const QTextDocument& TVisitRecordTab::RecordText() const
{
    return *ui.REdtBlnr->document();
}

// Empties the preview alone; the fields and the remembered visit stay, so HoldsVisit keeps its
// answer.
void TVisitRecordTab::ClearRecordText()
{
    ui.REdtBlnr->clear();
}

// Compares the ids as text, so the number 15 and the string 15 count as the same visit. Before the
// first ShowVisitRecord and after ClearVisitRecord the answer is false.
bool TVisitRecordTab::HoldsVisit(const QVariant& VisitId) const
{
    return m_shownVisit.isValid() && !m_shownVisit.isNull() && VisitId.isValid() &&
           m_shownVisit.toString() == VisitId.toString();
}

// Locks or opens the whole record and colours it to match. Each kind of widget needs its own
// means: line and text editors have a read-only state, QComboBox has none and is disabled, and
// grids lose their edit triggers.
void TVisitRecordTab::SetRecordReadOnly(bool Value, const QColor& Colour)
{
    auto paint = [](QWidget* w, const QColor& c) {
        QPalette p = w->palette();
        if (c.isValid())
            p.setColor(QPalette::Base, c);
        else
            p = QPalette();
        w->setPalette(p);
    };
    const QColor colour = Value ? Colour : QColor();
    for (QLineEdit* e : {ui.MEdtJzrq, ui.UEdtWd, ui.UEdtXl, ui.UEdtHx, ui.UEdtSsy, ui.UEdtSzy, ui.UEdtFzWd, ui.UEdtFzXl, ui.UEdtFzHx, ui.UEdtFzSsy,
                         ui.UEdtFzSzy}) {
        e->setReadOnly(Value);
        paint(e, colour);
    }
    for (QTextEdit* e : {ui.REdtZs, ui.REdtBs, ui.REdtTgjc, ui.REdtJyjc, ui.REdtCl, ui.REdtBqbh, ui.REdtFzcl, ui.REdtFztgjc, ui.REdtBlnr}) {
        e->setReadOnly(Value);
        paint(e, colour);
    }
    for (QComboBox* c : {ui.ECmbSz, ui.ECmbSt, ui.EcmbMx, ui.ECmbFzSz, ui.ECmbFzst, ui.ECmbFzMx})
        c->setEnabled(!Value);
    for (QTableView* g : m_grids) {
        g->setEditTriggers(Value ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
        paint(g, colour);
    }
    // Department and doctor stay locked in either mode, and they take the Colour passed in even
    // when Value is false, unlike the fields above, whose colour is then reset.
    for (QLineEdit* e : {ui.EdtJzksmc, ui.EdtJzysmc}) {
        e->setReadOnly(true);
        paint(e, Colour);
    }
}

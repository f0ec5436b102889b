#include "history/TVisitRecordTab.h"

#include "common/UnpaidPrescriptions.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "common/DbErrorText.h"
#include "history/VisitRecordRules.h"
#include "print/RecordPrintPreview.h"
#include "widgets/DbResultModel.h"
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
    MEdtJzrq = new QLineEdit(this);
    MEdtJzrq->setObjectName(QStringLiteral("MEdtJzrq"));
    MEdtJzrq->setInputMask(QStringLiteral("0000年90月90日90时;_"));
    MEdtJzrq->setFixedWidth(150);
    EdtJzksmc = new QLineEdit(this);
    EdtJzksmc->setObjectName(QStringLiteral("EdtJzksmc"));
    EdtJzysmc = new QLineEdit(this);
    EdtJzysmc->setObjectName(QStringLiteral("EdtJzysmc"));
    header->addStretch(1);
    header->addWidget(rtLabel(this, QStringLiteral("就诊日期:")));
    header->addWidget(MEdtJzrq);
    header->addWidget(rtLabel(this, QStringLiteral("就诊科室：")));
    header->addWidget(EdtJzksmc);
    header->addWidget(rtLabel(this, QStringLiteral("就诊医师：")));
    header->addWidget(EdtJzysmc);
    BtnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    header->addWidget(BtnPrint);
    connect(BtnPrint, &QPushButton::clicked, this, [this] {
        try {
            BtnPrintClick();
        } catch (const DbError& e) {
            ShowDBError(WindowCaption ? WindowCaption() : QString(), e);
        }
    });
    layout->addLayout(header);

    PgConBl = new QTabWidget(this);
    PgConBl->setObjectName(QStringLiteral("PgConBl"));
    layout->addWidget(PgConBl, 1);
    buildFirstVisitPage();
    buildFollowUpPage();
    TsBlnr = new QWidget(PgConBl);
    TsBlnr->setObjectName(QStringLiteral("TsBlnr"));
    auto* preview = new QVBoxLayout(TsBlnr);
    REdtBlnr = rtRichEdit(TsBlnr, "REdtBlnr", 200);
    preview->addWidget(REdtBlnr);
    PgConBl->addTab(TsBlnr, QStringLiteral("预览"));
    // The preview is the page a window opens on; the export window reads follow-ups.
    PgConBl->setCurrentWidget(member == HistoryMember::Export ? TsFz : TsBlnr);
}

TVisitRecordTab::~TVisitRecordTab() = default;

QWidget* TVisitRecordTab::vitalsLine(QWidget* parent, QLineEdit** t, QLineEdit** p, QLineEdit** r, QLineEdit** sys,
                                     QLineEdit** dia, const QString& prefix)
{
    // "T_____℃,P____次/分,R____次/分,BP____/____KPa", the edits on the blanks.
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    *t = rtVitalEdit(line, prefix + QStringLiteral("Wd"));
    *p = rtVitalEdit(line, prefix + QStringLiteral("Xl"));
    *r = rtVitalEdit(line, prefix + QStringLiteral("Hx"));
    *sys = rtVitalEdit(line, prefix + QStringLiteral("Ssy"));
    *dia = rtVitalEdit(line, prefix + QStringLiteral("Szy"));
    row->addWidget(rtLabel(line, QStringLiteral("T")));
    row->addWidget(*t);
    row->addWidget(rtLabel(line, QStringLiteral("℃,P")));
    row->addWidget(*p);
    row->addWidget(rtLabel(line, QStringLiteral("次/分,R")));
    row->addWidget(*r);
    row->addWidget(rtLabel(line, QStringLiteral("次/分,BP")));
    row->addWidget(*sys);
    row->addWidget(rtLabel(line, QStringLiteral("/")));
    row->addWidget(*dia);
    row->addWidget(rtLabel(line, QStringLiteral("KPa")));
    row->addStretch(1);
    return line;
}

QWidget* TVisitRecordTab::tonguePanel(QWidget* parent, const char* name, QComboBox** tongue, QComboBox** coating,
                                      QComboBox** pulse, const char* tongueName, const char* coatingName,
                                      const char* pulseName)
{
    // "舌质          舌苔           脉" with the three combos.
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto combo = [panel](const char* n) {
        auto* c = new QComboBox(panel);
        c->setObjectName(QLatin1String(n));
        c->setEditable(true);
        c->setMinimumWidth(90);
        return c;
    };
    *tongue = combo(tongueName);
    *coating = combo(coatingName);
    *pulse = combo(pulseName);
    row->addWidget(rtLabel(panel, QStringLiteral("舌质")));
    row->addWidget(*tongue);
    row->addWidget(rtLabel(panel, QStringLiteral("舌苔")));
    row->addWidget(*coating);
    row->addWidget(rtLabel(panel, QStringLiteral("脉")));
    row->addWidget(*pulse);
    row->addStretch(1);
    return panel;
}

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
    m_grids << grid;
    m_gridModels << model;
    return grid;
}

void TVisitRecordTab::buildFirstVisitPage()
{
    TsCz = new QWidget(PgConBl);
    TsCz->setObjectName(QStringLiteral("TsCz"));
    auto* outer = new QVBoxLayout(TsCz);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(TsCz);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    scroll->setWidget(body);
    auto* g = new QGridLayout(body);
    int row = 0;
    REdtZs = rtRichEdit(body, "REdtZs", 40);
    REdtZs->setMaximumHeight(60);
    g->addWidget(rtLabel(body, QStringLiteral("主诉")), row, 0, Qt::AlignTop);
    g->addWidget(REdtZs, row++, 1);
    REdtBs = rtRichEdit(body, "REdtBs", 80);
    g->addWidget(rtLabel(body, QStringLiteral("病史")), row, 0, Qt::AlignTop);
    g->addWidget(REdtBs, row++, 1);
    g->addWidget(rtLabel(body, QStringLiteral("体格检查")), row, 0, Qt::AlignTop);
    auto* exam = new QWidget(body);
    auto* examRows = new QVBoxLayout(exam);
    examRows->setContentsMargins(0, 0, 0, 0);
    examRows->addWidget(vitalsLine(exam, &UEdtWd, &UEdtXl, &UEdtHx, &UEdtSsy, &UEdtSzy, QStringLiteral("UEdt")));
    PnlSxmx = tonguePanel(exam, "PnlSxmx", &ECmbSz, &ECmbSt, &EcmbMx, "ECmbSz", "ECmbSt", "EcmbMx");
    examRows->addWidget(PnlSxmx);
    REdtTgjc = rtRichEdit(exam, "REdtTgjc", 80);
    examRows->addWidget(REdtTgjc);
    g->addWidget(exam, row++, 1);

    g->addWidget(rtLabel(body, QStringLiteral("诊断")), row, 0, Qt::AlignTop);
    auto* diagnoses = new QWidget(body);
    auto* dRow = new QHBoxLayout(diagnoses);
    dRow->setContentsMargins(0, 0, 0, 0);
    auto* western = new QWidget(diagnoses);
    auto* wCol = new QVBoxLayout(western);
    wCol->setContentsMargins(0, 0, 0, 0);
    wCol->addWidget(rtLabel(western, QStringLiteral("西医诊断")));
    DbgridEhXyzd = diagnosisGrid(western, "DbgridEhXyzd", QueryXyzd, true, false);
    wCol->addWidget(DbgridEhXyzd);
    dRow->addWidget(western, 1);
    PnlZyzd = new QWidget(diagnoses);
    PnlZyzd->setObjectName(QStringLiteral("PnlZyzd"));
    auto* tCol = new QVBoxLayout(PnlZyzd);
    tCol->setContentsMargins(0, 0, 0, 0);
    tCol->addWidget(rtLabel(PnlZyzd, QStringLiteral("中医诊断")));
    DbGridEhZyzd = diagnosisGrid(PnlZyzd, "DbGridEhZyzd", QueryZyzd, false, false);
    tCol->addWidget(DbGridEhZyzd);
    dRow->addWidget(PnlZyzd, 1);
    g->addWidget(diagnoses, row++, 1);

    REdtJyjc = rtRichEdit(body, "REdtJyjc", 60);
    g->addWidget(rtLabel(body, QStringLiteral("实验室检查")), row, 0, Qt::AlignTop);
    g->addWidget(REdtJyjc, row++, 1);
    REdtCl = rtRichEdit(body, "REdtCl", 80);
    g->addWidget(rtLabel(body, QStringLiteral("处理")), row, 0, Qt::AlignTop);
    g->addWidget(REdtCl, row++, 1);
    g->setColumnStretch(1, 1);
    PgConBl->addTab(TsCz, QStringLiteral("初诊"));
}

void TVisitRecordTab::buildFollowUpPage()
{
    TsFz = new QWidget(PgConBl);
    TsFz->setObjectName(QStringLiteral("TsFz"));
    auto* outer = new QVBoxLayout(TsFz);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(TsFz);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    scroll->setWidget(body);
    auto* col = new QVBoxLayout(body);
    col->addWidget(rtLabel(body, QStringLiteral("病情变化简要辩证分析")));
    REdtBqbh = rtRichEdit(body, "REdtBqbh", 100);
    col->addWidget(REdtBqbh);

    auto* checks = new QHBoxLayout;
    ChkTgjc = new QCheckBox(QStringLiteral("体格检查"), body);
    ChkTgjc->setObjectName(QStringLiteral("ChkTgjc"));
    ChkBczd = new QCheckBox(QStringLiteral("补充更正诊断"), body);
    ChkBczd->setObjectName(QStringLiteral("ChkBczd"));
    checks->addWidget(ChkTgjc);
    checks->addWidget(ChkBczd);
    checks->addStretch(1);
    col->addLayout(checks);

    // The follow-up examination and diagnoses: the form keeps them hidden.
    PnlFzTgjc = new QWidget(body);
    PnlFzTgjc->setObjectName(QStringLiteral("PnlFzTgjc"));
    auto* examRows = new QVBoxLayout(PnlFzTgjc);
    examRows->setContentsMargins(0, 0, 0, 0);
    examRows->addWidget(
        vitalsLine(PnlFzTgjc, &UEdtFzWd, &UEdtFzXl, &UEdtFzHx, &UEdtFzSsy, &UEdtFzSzy, QStringLiteral("UEdtFz")));
    PnlFzSxmx = tonguePanel(PnlFzTgjc, "PnlFzSxmx", &ECmbFzSz, &ECmbFzst, &ECmbFzMx, "ECmbFzSz", "ECmbFzst",
                            "ECmbFzMx");
    examRows->addWidget(PnlFzSxmx);
    REdtFztgjc = rtRichEdit(PnlFzTgjc, "REdtFztgjc", 60);
    examRows->addWidget(REdtFztgjc);
    col->addWidget(PnlFzTgjc);
    PnlFzTgjc->hide();

    PnlFzzd = new QWidget(body);
    PnlFzzd->setObjectName(QStringLiteral("PnlFzzd"));
    auto* dRow = new QHBoxLayout(PnlFzzd);
    dRow->setContentsMargins(0, 0, 0, 0);
    DBGridEhFzxyzd = diagnosisGrid(PnlFzzd, "DBGridEhFzxyzd", QueryXyzd, true, true);
    dRow->addWidget(DBGridEhFzxyzd, 1);
    PnlFzZyzd = new QWidget(PnlFzzd);
    PnlFzZyzd->setObjectName(QStringLiteral("PnlFzZyzd"));
    auto* tCol = new QVBoxLayout(PnlFzZyzd);
    tCol->setContentsMargins(0, 0, 0, 0);
    DbGridEhFzzyzd = diagnosisGrid(PnlFzZyzd, "DbGridEhFzzyzd", QueryZyzd, false, true);
    tCol->addWidget(DbGridEhFzzyzd);
    dRow->addWidget(PnlFzZyzd, 1);
    col->addWidget(PnlFzzd);
    PnlFzzd->hide();

    col->addWidget(rtLabel(body, QStringLiteral("处理")));
    REdtFzcl = rtRichEdit(body, "REdtFzcl", 100);
    col->addWidget(REdtFzcl);
    col->addStretch(1);
    PgConBl->addTab(TsFz, QStringLiteral("复诊"));
}

void TVisitRecordTab::ClearVisitRecord()
{
    for (QLineEdit* e : {MEdtJzrq, EdtJzksmc, EdtJzysmc, UEdtWd, UEdtXl, UEdtHx, UEdtSsy, UEdtSzy, UEdtFzWd, UEdtFzXl,
                         UEdtFzHx, UEdtFzSsy, UEdtFzSzy})
        e->clear();
    for (QTextEdit* e : {REdtZs, REdtBs, REdtTgjc, REdtJyjc, REdtCl, REdtBqbh, REdtFzcl, REdtFztgjc, REdtBlnr})
        e->clear();
    for (QComboBox* c : {ECmbSz, ECmbSt, EcmbMx, ECmbFzSz, ECmbFzst, ECmbFzMx})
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
    for (int i = 0; i < m_grids.size(); ++i)
        LayGridColumns(m_grids[i], m_gridModels[i]);
}

void TVisitRecordTab::setTcmShown(bool shown)
{
    for (QWidget* w : {PnlZyzd, PnlFzZyzd, PnlSxmx, PnlFzSxmx})
        w->setVisible(shown);
}

void TVisitRecordTab::ShowVisitRecord(const QString& DeptName, const QVariant& VisitId)
{
    DbSession& db = rtSession();
    reopenDiagnoses(VisitId);
    m_shownVisit = VisitId;
    const bool hasTcm = !QueryZyzd.IsEmpty();
    const int czIndex = PgConBl->indexOf(TsCz);
    const int fzIndex = PgConBl->indexOf(TsFz);
    const int blnrIndex = PgConBl->indexOf(TsBlnr);

    const std::optional<TCaseRecord> rec = ReadCaseRecord(db, VisitId);
    if (!rec) {
        PgConBl->setTabVisible(czIndex, true);
        PgConBl->setTabVisible(fzIndex, false);
        PgConBl->setTabVisible(blnrIndex, false);
        if (m_member == HistoryMember::Export) {
            if (const auto header = ReadRegistrationHeader(db, VisitId)) {
                MEdtJzrq->setText(header->JZRQSJ.left(10));
                EdtJzksmc->setText(DeptName);
                EdtJzysmc->setText(header->JZYSXM);
            }
        }
        return;
    }
    PgConBl->setTabVisible(blnrIndex, true);
    PgConBl->setTabVisible(czIndex, rec->FirstVisit());
    PgConBl->setTabVisible(fzIndex, !rec->FirstVisit());

    const bool masked = m_member == HistoryMember::Hospital && WsParams.YS_QYBLHQYBSSFPBYS == QStringLiteral("Y");
    auto fillHeader = [&] {
        MEdtJzrq->setText(rec->JZRQSJ.left(10));
        EdtJzksmc->setText(DeptName);
        EdtJzysmc->setText(masked ? QStringLiteral("***") : rec->JZYSXM);
    };
    if (rec->FirstVisit()) {
        fillHeader();
        REdtZs->setPlainText(rec->ZS0000);
        UEdtWd->setText(rec->TW0000);
        UEdtXl->setText(rec->XTCS00);
        UEdtHx->setText(rec->HXCS00);
        UEdtSsy->setText(rec->SSY000);
        UEdtSzy->setText(rec->SZY000);
        ECmbSt->setEditText(rec->ST0000);
        ECmbSz->setEditText(rec->SZ0000);
        EcmbMx->setEditText(rec->MX0000);
        rtLoadRich(REdtBs, rec->BS0000);
        rtLoadRich(REdtTgjc, rec->TGJC00);
        rtLoadRich(REdtJyjc, rec->SYSJC0);
        rtLoadRich(REdtCl, rec->ZDCLNR);
    } else {
        if (m_member == HistoryMember::Export)
            fillHeader();
        UEdtFzWd->setText(rec->TW0000);
        UEdtFzXl->setText(rec->XTCS00);
        UEdtFzHx->setText(rec->HXCS00);
        UEdtFzSsy->setText(rec->SSY000);
        UEdtFzSzy->setText(rec->SZY000);
        ECmbFzst->setEditText(rec->ST0000);
        ECmbFzSz->setEditText(rec->SZ0000);
        ECmbFzMx->setEditText(rec->MX0000);
        rtLoadRich(REdtBqbh, rec->BS0000);
        rtLoadRich(REdtFztgjc, rec->TGJC00);
        rtLoadRich(REdtFzcl, rec->ZDCLNR);
    }
    setTcmShown(WsParams.YS_ZYGSBL || hasTcm);
}

void TVisitRecordTab::LoadRecordText(const QString& RegNo, int DoctorId, const QVariant& VisitId)
{
    const std::optional<QByteArray> text = ReadStoredRecordText(rtSession(), m_member, RegNo, VisitId);
    if (text) {
        rtLoadRich(REdtBlnr, *text);
        return;
    }
    BuildRecordText(VisitId, RegNo, DoctorId);
}

void TVisitRecordTab::BuildRecordText(const QVariant& VisitId, const QString& RegNo, int DoctorId)
{
    if (!VisitId.isValid() || VisitId.isNull() || VisitId.toString() == QStringLiteral("-1"))
        return;
    DbSession& db = rtSession();
    // The preview is the user's to read only: writable while the text is composed, and
    // read-only again however the composing ends (a failing statement included).
    REdtBlnr->setReadOnly(false);
    struct ReadOnlyAgain {
        QTextEdit* edit;
        ~ReadOnlyAgain() { edit->setReadOnly(true); }
    } readOnlyAgain{REdtBlnr};

    TRecordTextInput in;
    in.form = HistoryRecordForm(m_member);
    in.visitId = VisitId;
    in.regNo = RegNo;
    in.dateDigits = MEdtJzrq->text().remove(QRegularExpression(QStringLiteral("[^0-9]")));
    in.deptName = EdtJzksmc->text();
    in.record = ReadCaseRecord(db, VisitId);
    in.history = RecordSectionOf(*REdtBs->document());
    in.examination = RecordSectionOf(*REdtTgjc->document());
    in.auxiliary = RecordSectionOf(*REdtJyjc->document());
    in.handling = RecordSectionOf(*REdtCl->document());
    in.change = RecordSectionOf(*REdtBqbh->document());
    in.followUpExamination = RecordSectionOf(*REdtFztgjc->document());
    in.followUpHandling = RecordSectionOf(*REdtFzcl->document());
    in.followUpExaminationTicked = ChkTgjc->isChecked();
    in.patient = RecordPatient;
    in.userName = Login().CurEmpName;
    AppendRecordText(*REdtBlnr->document(), ComposeRecordLines(db, in));

    try {
        StoreRecordText(db, VisitId, RegNo, RecordPatient.BRID00.toDb(), DoctorId,
                        DocumentToRtf(*REdtBlnr->document()));
    } catch (const DbError& e) {
        ShowDBError(WindowCaption ? WindowCaption() : QString(), e);
    }
}

void TVisitRecordTab::BtnPrintClick()
{
    if (REdtBlnr->document()->isEmpty())
        return;
    const bool asksForPrescriptions = m_member != HistoryMember::Patient && m_member != HistoryMember::Export;
    TfrmYs_printCzjl form;
    form.PageWidth = WsParams.YS_BLPAGEWIDTH;
    form.PageLength = WsParams.YS_BLPAGEHEIGHT;
    if (asksForPrescriptions)
        form.Printer = WsParams.YS_BLPrinter.trimmed();
    form.SetRecordText(*REdtBlnr->document());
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

bool TVisitRecordTab::HoldsVisit(const QVariant& VisitId) const
{
    return m_shownVisit.isValid() && !m_shownVisit.isNull() && VisitId.isValid() &&
           m_shownVisit.toString() == VisitId.toString();
}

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
    for (QLineEdit* e : {MEdtJzrq, UEdtWd, UEdtXl, UEdtHx, UEdtSsy, UEdtSzy, UEdtFzWd, UEdtFzXl, UEdtFzHx, UEdtFzSsy,
                         UEdtFzSzy}) {
        e->setReadOnly(Value);
        paint(e, colour);
    }
    for (QTextEdit* e : {REdtZs, REdtBs, REdtTgjc, REdtJyjc, REdtCl, REdtBqbh, REdtFzcl, REdtFztgjc, REdtBlnr}) {
        e->setReadOnly(Value);
        paint(e, colour);
    }
    for (QComboBox* c : {ECmbSz, ECmbSt, EcmbMx, ECmbFzSz, ECmbFzst, ECmbFzMx})
        c->setEnabled(!Value);
    for (QTableView* g : m_grids) {
        g->setEditTriggers(Value ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
        paint(g, colour);
    }
    for (QLineEdit* e : {EdtJzksmc, EdtJzysmc}) {
        e->setReadOnly(true);
        paint(e, Colour);
    }
}

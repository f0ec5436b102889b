#include "record/RecordPage.h"
#include "common/VisitContext.h"

#include "common/DbErrorText.h"
#include "common/ReportCardOpening.h"
#include "common/SharedRoutines.h"
#include "common/RecordTemplates.h"
#include "common/UnpaidPrescriptions.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "core/DbError.h"
#include "core/DbSession.h"
#include "core/MessageBoxes.h"
#include "core/Parameter.h"
#include "core/ProgramFolder.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "core/UnitOfWork.h"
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

namespace {

const char* const kToMinuteMask = "0000年90月90日90时90分;_";
const char* const kToHourMask = "0000年90月90日90时;_";

QLabel* RpLabel(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

QLineEdit* RpVital(QWidget* parent, const QString& name, const char* pattern, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setFixedWidth(44);
    e->setAlignment(Qt::AlignCenter);
    e->setMaxLength(maxLength);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), e));
    return e;
}

// A date edit of the record page: "YYYY.MM.DD" or empty.
QLineEdit* RpDateEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setInputMask(QStringLiteral("0000.00.00;_"));
    e->setFixedWidth(96);
    return e;
}

QString RpDateText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy.MM.dd")) : QString();
}

QString RpDigits(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit())
            digits += c;
    return digits;
}

// A section as stored: shown, and kept byte for byte until the doctor edits it.
void RpSetRich(QTextEdit* edit, const QByteArray& rtf)
{
    LoadStoredRtf(*edit->document(), rtf);
}

QByteArray RpRich(const QTextEdit* edit)
{
    return StoredRtf(*edit->document());
}

// The trimmed text of a value read into an edit (null as empty).
QString RpValue(const QString& v)
{
    return v.trimmed();
}

// The entry of an appointment kind stored as YYLBID: the kinds' codes are texts ("02")
// while the registration keeps the number the save cast them to (2).
int RpKindIndex(const QStringList& codes, const QString& stored)
{
    bool storedIsNumber = false;
    const qlonglong number = stored.trimmed().toLongLong(&storedIsNumber);
    for (qsizetype i = 0; i < codes.size(); ++i) {
        bool codeIsNumber = false;
        const qlonglong code = codes.at(i).trimmed().toLongLong(&codeIsNumber);
        if (storedIsNumber && codeIsNumber ? code == number : codes.at(i).trimmed() == stored.trimmed())
            return int(i);
    }
    return -1;
}

// The infectious-disease card controls start hidden: the window's layout shows them.
QCheckBox* RpCardBox(QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(QStringLiteral("传染病"), parent);
    box->setObjectName(QLatin1String(name));
    box->hide();
    return box;
}

QPushButton* RpCardButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->hide();
    return b;
}

}  // namespace

TRecordPage::TRecordPage(TDiagnosisLists& lists, QWidget* parent)
    : QWidget(parent),
      m_lists(lists),
      m_diagnosisPart(lists, [this] { return EditFlag(); }),
      m_card([this](const TReportCardOpening& opening) { ShowReportCard(opening, this); }),
      m_infectiousPart(lists, [this] { return EditFlag(); }, m_card),
      m_recordPart([this] { return EditFlag(); })
{
    setObjectName(QStringLiteral("tsJBXX"));
    EnsureTemplateFonts();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    buildHeader(layout);
    buildToolbar(layout);

    PgConBl = new QTabWidget(this);
    PgConBl->setObjectName(QStringLiteral("PgConBl"));
    layout->addWidget(PgConBl, 1);
    m_grids = new TDiagnosisGrids(lists, this);
    // The grids keep their own two sheets; the page shows the sheet of its sub-page.
    m_grids->PgConBl->tabBar()->hide();
    m_grids->PgConBl->setObjectName(QStringLiteral("PgConZd"));
    buildFirstVisit();
    buildFollowUp();
    buildBrowse();
    buildMenus();
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QLabel(StatusBar);
        panel->setObjectName(QStringLiteral("StatusBarPanel%1").arg(i));
        panel->setMinimumWidth(80);
        StatusBar->addWidget(panel);
    }
    layout->addWidget(StatusBar);

    connect(PgConBl, &QTabWidget::currentChanged, this, &TRecordPage::onSubPageChanged);
    placeGrids();
    FCurRichEdit = REdtBs;
    RichBar->SetTarget(REdtBs);

    connect(BtnZDFL, &QPushButton::clicked, this, &TRecordPage::BtnZDFLClick);
    for (QPushButton* b : {BtnAdd_CZ, BtnAdd_FZ})
        connect(b, &QPushButton::clicked, this, [this, b] { BtnAddCardClick(b == BtnAdd_CZ); });
    m_card.SetVisitCard([this]() -> TReportCardOpening* { return m_frame ? &visit().ReportCard : nullptr; });
    for (QPushButton* b : {BtnUPDATE_CZ, BtnUPDATE_FZ})
        connect(b, &QPushButton::clicked, this, &TRecordPage::BtnUpdateCardClick);
    for (QCheckBox* box : {CheckCRB_CZ, CheckCRB_FZ})
        connect(box, &QCheckBox::clicked, this, [this, box] { CheckCrbClick(box); });
    m_lists.onEditingChanged = [this] {
        m_grids->EditingChanged();
        BtnZDFL->setEnabled(m_lists.Editing());
        SetCRBComponentReadOnly(!m_lists.Editing());
    };
    buildDiagnosisGridRules();
    m_diagnosisPart.recordOfOtherVisit = [this] {
        return !visit().CurOperYwdh.RecordId.isNone() && visit().CurOperYwdh.RecordId != visit().CurGhxx.GHID00;
    };
    m_diagnosisPart.focus = [this](const TDiagnosisLists::TCheckPlace& p) {
        if (m_frame && m_frame->ActiveTag() != PageTag::Record)
            return;
        if (p.tcm)
            m_grids->FocusTcm(p.row, p.column);
        else
            m_grids->FocusWestern(p.row, p.column);
    };
    m_recordPart.collect = [this](TRecordDraft& d) { collectDraft(d); };
    m_recordPart.focus = [this](TRecordField f) { focusField(f); };
    m_recordPart.phone = [this] {
        const std::optional<TRecordPatientPanel> panel = PatientPanel ? PatientPanel() : std::nullopt;
        return panel ? panel->phone : visit().CurBrxx.BRDH00;
    };
    m_recordPart.saved = [this](const TRecordDraft& d, const QByteArray& composed) { recordSaved(d, composed); };
    ClearRecordPage();
    SetReadOnly(true);
}

TRecordPage::~TRecordPage() = default;

void TRecordPage::buildHeader(QVBoxLayout* layout)
{
    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    MEdtJzrq = new QLineEdit(this);
    MEdtJzrq->setObjectName(QStringLiteral("MEdtJzrq"));
    MEdtJzrq->setReadOnly(true);
    MEdtJzrq->setFixedWidth(170);
    MEdtJzrq->installEventFilter(this);
    MEdtJzsj = new QLineEdit(this);
    MEdtJzsj->setObjectName(QStringLiteral("MEdtJzsj"));
    MEdtJzsj->hide();
    EdtJzksmc = new QLineEdit(this);
    EdtJzksmc->setObjectName(QStringLiteral("EdtJzksmc"));
    EdtJzksmc->setReadOnly(true);
    EdtJzysmc = new QLineEdit(this);
    EdtJzysmc->setObjectName(QStringLiteral("EdtJzysmc"));
    EdtJzysmc->setReadOnly(true);
    ChkBoxZRZY = new QCheckBox(QStringLiteral("择日住院"), this);
    ChkBoxZRZY->setObjectName(QStringLiteral("ChkBoxZRZY"));
    PrintButton = new QToolButton(this);
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    PrintButton->setText(QStringLiteral("打印病历"));
    PrintButton->setPopupMode(QToolButton::MenuButtonPopup);
    header->addWidget(RpLabel(this, QStringLiteral("就诊时间:")));
    header->addWidget(MEdtJzrq);
    header->addWidget(RpLabel(this, QStringLiteral("就诊科室:")));
    header->addWidget(EdtJzksmc);
    header->addWidget(RpLabel(this, QStringLiteral("就诊医师:")));
    header->addWidget(EdtJzysmc);
    header->addWidget(ChkBoxZRZY);
    header->addStretch(1);
    header->addWidget(PrintButton);
    layout->addLayout(header);
    connect(PrintButton, &QToolButton::clicked, this, [this] { PrintButtonClick(false); });
}

void TRecordPage::buildToolbar(QVBoxLayout* layout)
{
    // The toolbar the template editors share; the record page keeps its own size rule
    // (the record's size shown, a size typed kept for later text even when read-only).
    RichBar = new TRichTextToolbar(this);
    PnlBtn = RichBar;
    StandardToolBar = RichBar->StandardToolBar;
    OpenButton = RichBar->OpenButton;
    CutButton = RichBar->CutButton;
    CopyButton = RichBar->CopyButton;
    PasteButton = RichBar->PasteButton;
    UndoButton = RichBar->UndoButton;
    SelectFont = RichBar->SelectFont;
    FontName = RichBar->FontName;
    FontSize = RichBar->FontSize;
    BoldButton = RichBar->BoldButton;
    ItalicButton = RichBar->ItalicButton;
    UnderlineButton = RichBar->UnderlineButton;
    LeftAlign = RichBar->LeftAlign;
    CenterAlign = RichBar->CenterAlign;
    RightAlign = RichBar->RightAlign;
    BulletsButton = RichBar->BulletsButton;
    SpecCharButton = RichBar->SpecCharButton;
    FontSize->setValue(8);
    RichBar->sizeWhenReadOnly = true;
    RichBar->shownSize = [](const QTextCharFormat&) { return int(WsParams.YS_BLFONTSIZE); };
    RichBar->showCaret = [this](int line, int column) {
        if (m_frame)
            m_frame->SetStatusPanel(0, QString::asprintf("行: %3d   列: %3d", line, column));
    };
    RichBar->showModified = [this](bool modified) { ShowRecordModified(modified); };
    RichBar->runSpecialCharacters = [this] { RunSpecialCharacters(); };
    layout->addWidget(PnlBtn);
}

QTextEdit* TRecordPage::richEdit(QWidget* parent, const char* name, int minHeight)
{
    auto* e = new QTextEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAcceptRichText(true);
    // The text keeps 6 pixels from the edit's sides.
    e->document()->setDocumentMargin(6);
    e->setMinimumHeight(minHeight);
    e->setContextMenuPolicy(Qt::CustomContextMenu);
    e->installEventFilter(this);
    connect(e, &QWidget::customContextMenuRequested, this, [this, e](const QPoint& at) {
        PMenuPopup(e);
        PMenu->exec(e->mapToGlobal(at));
    });
    m_sections << e;
    return e;
}

QWidget* TRecordPage::vitalsLine(QWidget* parent, QLineEdit** t, QLineEdit** p, QLineEdit** r, QLineEdit** sys,
                                 QLineEdit** dia, const QString& prefix)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    *t = RpVital(line, prefix + QStringLiteral("Wd"), "\\d{0,3}(\\.\\d?)?", 4);
    *p = RpVital(line, prefix + QStringLiteral("Xl"), "\\d{0,3}", 3);
    *r = RpVital(line, prefix + QStringLiteral("Hx"), "\\d{0,2}", 2);
    *sys = RpVital(line, prefix + QStringLiteral("Ssy"), "\\d{0,3}", 3);
    *dia = RpVital(line, prefix + QStringLiteral("Szy"), "\\d{0,3}", 3);
    for (QLineEdit* e : {*t, *p, *r, *sys, *dia})
        e->installEventFilter(this);
    row->addWidget(RpLabel(line, QStringLiteral("T")));
    row->addWidget(*t);
    row->addWidget(RpLabel(line, QStringLiteral("℃,P")));
    row->addWidget(*p);
    row->addWidget(RpLabel(line, QStringLiteral("次/分,R")));
    row->addWidget(*r);
    row->addWidget(RpLabel(line, QStringLiteral("次/分,BP")));
    row->addWidget(*sys);
    row->addWidget(RpLabel(line, QStringLiteral("/")));
    row->addWidget(*dia);
    row->addWidget(RpLabel(line, QStringLiteral("mmHg")));
    row->addStretch(1);
    return line;
}

QWidget* TRecordPage::tonguePanel(QWidget* parent, const char* name, TExpandComboBox** tongue,
                                  TExpandComboBox** coating, TExpandComboBox** pulse, const char* tongueName,
                                  const char* coatingName, const char* pulseName)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto combo = [this, panel](const char* n) {
        auto* c = new TExpandComboBox(panel);
        c->setObjectName(QLatin1String(n));
        c->setEditable(true);
        // The record keeps 40 characters of each.
        c->lineEdit()->setMaxLength(40);
        c->setMinimumWidth(100);
        c->installEventFilter(this);
        return c;
    };
    *tongue = combo(tongueName);
    *coating = combo(coatingName);
    *pulse = combo(pulseName);
    row->addWidget(RpLabel(panel, QStringLiteral("舌质")));
    row->addWidget(*tongue);
    row->addWidget(RpLabel(panel, QStringLiteral("舌苔")));
    row->addWidget(*coating);
    row->addWidget(RpLabel(panel, QStringLiteral("脉")));
    row->addWidget(*pulse);
    row->addStretch(1);
    return panel;
}

QWidget* TRecordPage::appointmentPanel(QWidget* parent, bool firstVisit)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(firstVisit ? QStringLiteral("Pnl_CZ_YYLB") : QStringLiteral("Pnl_FZ_YYLB"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* kind = new TExpandComboBox(panel);
    kind->setObjectName(firstVisit ? QStringLiteral("ExCBox_CZ_YYLB") : QStringLiteral("ExCBox_FZ_YYLB"));
    kind->setMinimumWidth(110);
    QLineEdit* date = RpDateEdit(panel, firstVisit ? "DateEdit_CZ_YYRQ" : "DateEdit_FZ_YYRQ");
    row->addWidget(RpLabel(panel, QStringLiteral("预约:")));
    row->addWidget(kind);
    row->addWidget(date);
    if (firstVisit) {
        Pnl_CZ_YYLB = panel;
        ExCBox_CZ_YYLB = kind;
        DateEdit_CZ_YYRQ = date;
    } else {
        Pnl_FZ_YYLB = panel;
        ExCBox_FZ_YYLB = kind;
        DateEdit_FZ_YYRQ = date;
    }
    connect(kind, &QComboBox::currentIndexChanged, this, [this, firstVisit] { appointmentChanged(firstVisit); });
    return panel;
}

void TRecordPage::buildFirstVisit()
{
    TsCz = new QWidget(PgConBl);
    TsCz->setObjectName(QStringLiteral("TsCz"));
    auto* outer = new QVBoxLayout(TsCz);
    outer->setContentsMargins(0, 0, 0, 0);
    ScrollBox2 = new QScrollArea(TsCz);
    ScrollBox2->setObjectName(QStringLiteral("ScrollBox2"));
    ScrollBox2->setWidgetResizable(true);
    outer->addWidget(ScrollBox2);
    auto* body = new QWidget(ScrollBox2);
    ScrollBox2->setWidget(body);
    auto* col = new QVBoxLayout(body);

    auto* complaint = new QHBoxLayout;
    REdtZs = new QLineEdit(body);
    REdtZs->setObjectName(QStringLiteral("REdtZs"));
    // The record keeps a complaint of 100 characters: the edit takes no more.
    REdtZs->setMaxLength(100);
    REdtZs->setContextMenuPolicy(Qt::CustomContextMenu);
    REdtZs->installEventFilter(this);
    connect(REdtZs, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PMenuPopup(REdtZs);
        PMenu->exec(REdtZs->mapToGlobal(at));
    });
    edtFBRQ00 = RpDateEdit(body, "edtFBRQ00");
    complaint->addWidget(RpLabel(body, QStringLiteral("主诉:")));
    complaint->addWidget(REdtZs, 1);
    complaint->addWidget(RpLabel(body, QStringLiteral("发病日期:")));
    complaint->addWidget(edtFBRQ00);
    CheckCRB_CZ = RpCardBox(body, "CheckCRB_CZ");
    BtnAdd_CZ = RpCardButton(body, "BtnAdd_CZ", QStringLiteral("增加"));
    BtnUPDATE_CZ = RpCardButton(body, "BtnUPDATE_CZ", QStringLiteral("修改"));
    for (QWidget* w : std::initializer_list<QWidget*>{CheckCRB_CZ, BtnAdd_CZ, BtnUPDATE_CZ})
        complaint->addWidget(w);
    col->addLayout(complaint);

    col->addWidget(RpLabel(body, QStringLiteral("病史:")));
    REdtBs = richEdit(body, "REdtBs", 90);
    col->addWidget(REdtBs);

    col->addWidget(RpLabel(body, QStringLiteral("体格检查:")));
    col->addWidget(vitalsLine(body, &UEdtWd, &UEdtXl, &UEdtHx, &UEdtSsy, &UEdtSzy, QStringLiteral("UEdt")));
    PnlSxmx = tonguePanel(body, "PnlSxmx", &ECmbSz, &ECmbSt, &EcmbMx, "ECmbSz", "ECmbSt", "EcmbMx");
    col->addWidget(PnlSxmx);
    REdtTgjc = richEdit(body, "REdtTgjc", 80);
    col->addWidget(REdtTgjc);

    auto* diagnosisLine = new QHBoxLayout;
    diagnosisLine->addWidget(RpLabel(body, QStringLiteral("诊断:")));
    BtnZDFL = new QPushButton(QStringLiteral("诊断分类"), body);
    BtnZDFL->setObjectName(QStringLiteral("BtnZDFL"));
    BtnZDFL->hide();
    diagnosisLine->addWidget(BtnZDFL);
    diagnosisLine->addStretch(1);
    col->addLayout(diagnosisLine);
    PnlZd = new QWidget(body);
    PnlZd->setObjectName(QStringLiteral("PnlZd"));
    PnlZd->setMinimumHeight(130);
    m_firstVisitGridSlot = new QVBoxLayout(PnlZd);
    m_firstVisitGridSlot->setContentsMargins(0, 0, 0, 0);
    col->addWidget(PnlZd);

    col->addWidget(RpLabel(body, QStringLiteral("辅助检查:")));
    REdtJyjc = richEdit(body, "REdtJyjc", 60);
    col->addWidget(REdtJyjc);
    col->addWidget(RpLabel(body, QStringLiteral("处理:")));
    REdtCl = richEdit(body, "REdtCl", 80);
    col->addWidget(REdtCl);

    auto* bottom = new QHBoxLayout;
    Check_CZ_LGBZ = new QCheckBox(QStringLiteral("是否留观"), body);
    Check_CZ_LGBZ->setObjectName(QStringLiteral("Check_CZ_LGBZ"));
    bottom->addWidget(Check_CZ_LGBZ);
    bottom->addStretch(1);
    bottom->addWidget(appointmentPanel(body, true));
    col->addLayout(bottom);
    PgConBl->addTab(TsCz, QStringLiteral("初诊"));
}

void TRecordPage::buildFollowUp()
{
    TsFz = new QWidget(PgConBl);
    TsFz->setObjectName(QStringLiteral("TsFz"));
    auto* outer = new QVBoxLayout(TsFz);
    outer->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = new QScrollArea(TsFz);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    outer->addWidget(ScrollBox1);
    auto* body = new QWidget(ScrollBox1);
    ScrollBox1->setWidget(body);
    auto* col = new QVBoxLayout(body);

    auto* top = new QHBoxLayout;
    top->addWidget(RpLabel(body, QStringLiteral("病情变化简要辩证分析:")));
    top->addStretch(1);
    top->addWidget(RpLabel(body, QStringLiteral("发病日期:")));
    DateEdit1 = RpDateEdit(body, "DateEdit1");
    top->addWidget(DateEdit1);
    CheckCRB_FZ = RpCardBox(body, "CheckCRB_FZ");
    BtnAdd_FZ = RpCardButton(body, "BtnAdd_FZ", QStringLiteral("增加"));
    BtnUPDATE_FZ = RpCardButton(body, "BtnUPDATE_FZ", QStringLiteral("修改"));
    for (QWidget* w : std::initializer_list<QWidget*>{CheckCRB_FZ, BtnAdd_FZ, BtnUPDATE_FZ})
        top->addWidget(w);
    col->addLayout(top);
    REdtBqbh = richEdit(body, "REdtBqbh", 100);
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

    PnlFzTgjc = new QWidget(body);
    PnlFzTgjc->setObjectName(QStringLiteral("PnlFzTgjc"));
    auto* exam = new QVBoxLayout(PnlFzTgjc);
    exam->setContentsMargins(0, 0, 0, 0);
    exam->addWidget(vitalsLine(PnlFzTgjc, &UEdtFzWd, &UEdtFzXl, &UEdtFzHx, &UEdtFzSsy, &UEdtFzSzy,
                               QStringLiteral("UEdtFz")));
    PnlFzSxmx = tonguePanel(PnlFzTgjc, "PnlFzSxmx", &ECmbFzSz, &ECmbFzst, &ECmbFzMx, "ECmbFzSz", "ECmbFzst",
                            "ECmbFzMx");
    exam->addWidget(PnlFzSxmx);
    REdtFztgjc = richEdit(PnlFzTgjc, "REdtFztgjc", 70);
    exam->addWidget(REdtFztgjc);
    col->addWidget(PnlFzTgjc);
    PnlFzTgjc->hide();

    PnlFzzd = new QWidget(body);
    PnlFzzd->setObjectName(QStringLiteral("PnlFzzd"));
    PnlFzzd->setMinimumHeight(130);
    m_followUpGridSlot = new QVBoxLayout(PnlFzzd);
    m_followUpGridSlot->setContentsMargins(0, 0, 0, 0);
    col->addWidget(PnlFzzd);
    PnlFzzd->hide();

    col->addWidget(RpLabel(body, QStringLiteral("处理:")));
    REdtFzcl = richEdit(body, "REdtFzcl", 100);
    col->addWidget(REdtFzcl, 1);

    auto* bottom = new QHBoxLayout;
    Check_FZ_LGBZ = new QCheckBox(QStringLiteral("是否留观"), body);
    Check_FZ_LGBZ->setObjectName(QStringLiteral("Check_FZ_LGBZ"));
    bottom->addWidget(Check_FZ_LGBZ);
    bottom->addStretch(1);
    bottom->addWidget(appointmentPanel(body, false));
    col->addLayout(bottom);
    PgConBl->addTab(TsFz, QStringLiteral("复诊"));

    connect(ChkBczd, &QCheckBox::toggled, this, [this](bool on) { PnlFzzd->setVisible(on); });
    connect(ChkTgjc, &QCheckBox::toggled, this, [this](bool on) { PnlFzTgjc->setVisible(on); });
}

void TRecordPage::buildBrowse()
{
    TsBlnr = new QWidget(PgConBl);
    TsBlnr->setObjectName(QStringLiteral("TsBlnr"));
    auto* col = new QVBoxLayout(TsBlnr);
    col->setContentsMargins(0, 0, 0, 0);
    redtBLNR = new QTextEdit(TsBlnr);
    redtBLNR->setObjectName(QStringLiteral("redtBLNR"));
    redtBLNR->setReadOnly(true);
    col->addWidget(redtBLNR);
    PgConBl->addTab(TsBlnr, QStringLiteral("浏览"));
}

void TRecordPage::buildMenus()
{
    PMenuPrint = new QMenu(this);
    PMenuPrint->setObjectName(QStringLiteral("PMenuPrint"));
    auto item = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    MenuItemBfdybl = item(PMenuPrint, "MenuItemBfdybl", QStringLiteral("不完全病历打印"));
    N1 = item(PMenuPrint, "N1", QStringLiteral("病历另存"));
    MitemTZBS = item(PMenuPrint, "MitemTZBS", QStringLiteral("体质辨识打印"));
    MitemMXBZDS = item(PMenuPrint, "MitemMXBZDS", QStringLiteral("慢性病诊断书"));
    MitemYBBLDY = item(PMenuPrint, "MitemYBBLDY", QStringLiteral("医保病历打印"));
    MitemZQTYSDY = item(PMenuPrint, "MitemZQTYSDY", QStringLiteral("知情同意书打印"));
    PrintButton->setMenu(PMenuPrint);
    auto guard = [this](std::function<void()> f) {
        return [this, f] {
            try {
                f();
            } catch (const DbError& e) {
                ShowDBError(caption(), e);
            } catch (const SilentAbort&) {
            }
        };
    };
    connect(MenuItemBfdybl, &QAction::triggered, this, guard([this] { PrintButtonClick(true); }));
    connect(N1, &QAction::triggered, this, guard([this] { N1Click(); }));
    connect(MitemTZBS, &QAction::triggered, this, guard([this] { MitemTZBSClick(); }));
    connect(MitemMXBZDS, &QAction::triggered, this, guard([this] { MitemMXBZDSClick(); }));
    connect(MitemYBBLDY, &QAction::triggered, this, guard([this] { MitemYBBLDYClick(); }));
    connect(MitemZQTYSDY, &QAction::triggered, this, guard([this] { MitemZQTYSDYClick(); }));

    PMenu = new QMenu(this);
    PMenu->setObjectName(QStringLiteral("PMenu"));
    PMenuItemYyTjzd = item(PMenu, "PMenuItemYyTjzd", QStringLiteral("引用体检字典"));
    PMenuItemYydyzd = item(PMenu, "PMenuItemYydyzd", QStringLiteral("引用短语字典"));
    PMenuItemYydxmb = item(PMenu, "PMenuItemYydxmb", QStringLiteral("引用病历单项模板"));
    PMenuItemYywzmb = item(PMenu, "PMenuItemYywzmb", QStringLiteral("引用整体病历模板"));
    PMenuItemYyjwbl = item(PMenu, "PMenuItemYyjwbl", QStringLiteral("引用既往病历"));
    PMenuItemZtblSaveAs = item(PMenu, "PMenuItemZtblSaveAs", QStringLiteral("整体病历另存为"));
    PMenuItemBlDxSaveAs = item(PMenu, "PMenuItemBlDxSaveAs", QStringLiteral("病历单项另存为"));
    DTCD12 = item(PMenu, "DTCD12", QStringLiteral("过敏及病生理处理"));
    N_JYJCBGCX = item(PMenu, "N_JYJCBGCX", QStringLiteral("检验检查报告查询"));
    N_JMJKXXW = item(PMenu, "N_JMJKXXW", QStringLiteral("居民健康信息网(全)"));
    connect(PMenuItemYyTjzd, &QAction::triggered, this, guard([this] { PMenuItemYyTjzdClick(); }));
    connect(PMenuItemYydyzd, &QAction::triggered, this, guard([this] { PMenuItemYydyzdClick(); }));
    connect(PMenuItemYydxmb, &QAction::triggered, this, guard([this] { PMenuItemYydxmbClick(); }));
    connect(PMenuItemYywzmb, &QAction::triggered, this, guard([this] { PMenuItemYywzmbClick(); }));
    connect(PMenuItemYyjwbl, &QAction::triggered, this, guard([this] { PMenuItemYyjwblClick(); }));
    connect(PMenuItemZtblSaveAs, &QAction::triggered, this, guard([this] { PMenuItemZtblSaveAsClick(); }));
    connect(PMenuItemBlDxSaveAs, &QAction::triggered, this, guard([this] { PMenuItemBlDxSaveAsClick(); }));
    connect(DTCD12, &QAction::triggered, this, guard([this] { DTCD12Click(); }));
    // The patient's report query belongs to the request work's windows; without an opener
    // the item answers as every command without its window does.
    connect(N_JYJCBGCX, &QAction::triggered, this, guard([this] {
                if (OpenPatientReports)
                    OpenPatientReports();
                else
                    ShowError(UnregisteredWindowText(QStringLiteral("Frm_JYJCBGCX")));
            }));
    connect(N_JMJKXXW, &QAction::triggered, this, guard([this] {
                if (OpenHealthNet)
                    OpenHealthNet();
            }));
}

// ---- small helpers ------------------------------------------------------------------------

DbSession* TRecordPage::session() const
{
    return m_frame ? &m_frame->Session() : nullptr;
}

DbId TRecordPage::openVisit() const
{
    return visit().CurGhxx.GHID00;
}

bool TRecordPage::editing() const
{
    return visit().EditFlagRecord != 0;
}

bool TRecordPage::firstVisitActive() const
{
    return PgConBl->currentWidget() == TsCz;
}

bool TRecordPage::followUpActive() const
{
    return PgConBl->currentWidget() == TsFz;
}

bool TRecordPage::browseActive() const
{
    return PgConBl->currentWidget() == TsBlnr;
}

void TRecordPage::setWriter()
{
    m_lists.SetWriter({m_frame ? m_frame->State().FDoctorId : QString::number(Login().CurEmpNo), Login().CurEmpName,
                       m_frame ? m_frame->State().FDeptId : QString::number(Login().CurDeptNo), visit().CurGhxx.GHID00,
                       visit().CurGhxx.GHH000});
    const TDiagnosisWriter& w = m_lists.Writer();
    m_grids->SetContext(session(), w.doctorId.toLongLong(), w.deptId.toLongLong(), visit().CurBrxx.BRID00);
    m_grids->SetDiagnosisPickerFilter(QLatin1Char(WsParams.YS_ZDCYZD));
}

// ---- the diagnosis grids' rules -------------------------------------------------------------

void TRecordPage::buildDiagnosisGridRules()
{
    // A western diagnosis of an infectious disease is drawn in red, every cell of its row.
    m_lists.Western().rowColour = [this](int row) {
        return m_lists.Western().text(row, QStringLiteral("SFCRB0")).trimmed() == QStringLiteral("1") ? QColor(Qt::red)
                                                                                                     : QColor();
    };
    // The category lock, on entering the first-visit grid and on every move in the list.
    m_grids->DbgridEhXyzd->installEventFilter(this);
    for (TDictGrid* g : {m_grids->DbgridEhXyzd, m_grids->DBGridEhFzxyzd})
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { lockWesternCategory(); });

    PCyzd = new QMenu(this);
    PCyzd->setObjectName(QStringLiteral("PCyzd"));
    MitemGrcyzd = PCyzd->addAction(QStringLiteral("个人常用字典"));
    MitemGrcyzd->setObjectName(QStringLiteral("MitemGrcyzd"));
    MitemKscyzd = PCyzd->addAction(QStringLiteral("科室常用字典"));
    MitemKscyzd->setObjectName(QStringLiteral("MitemKscyzd"));
    for (QAction* a : {MitemGrcyzd, MitemKscyzd}) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] { MitemCyzdClick(a); });
    }
    PCyzd->addSeparator();
    MitemZDDYZJ = PCyzd->addAction(QStringLiteral("诊断对应本院制剂"));
    MitemZDDYZJ->setObjectName(QStringLiteral("MitemZDDYZJ"));
    connect(MitemZDDYZJ, &QAction::triggered, this, [this] {
        if (OpenPreparations)
            OpenPreparations();
    });
    for (TDictGrid* g : {m_grids->DbgridEhXyzd, m_grids->DbGridEhZyzd, m_grids->DBGridEhFzxyzd, m_grids->DbGridEhFzzyzd}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& at) {
            PCyzdPopup();
            PCyzd->popup(g->viewport()->mapToGlobal(at));
        });
    }

    // Tab and Shift+Tab from each grid to the section the doctor writes next or before.
    m_grids->tabTarget = [this](TDictGrid* grid, bool forward) -> QWidget* {
        if (grid == m_grids->DbGridEhZyzd)
            return forward ? static_cast<QWidget*>(m_grids->DbgridEhXyzd) : REdtJyjc;
        if (grid == m_grids->DbgridEhXyzd)
            return forward ? static_cast<QWidget*>(REdtCl) : m_grids->DbGridEhZyzd;
        if (grid == m_grids->DbGridEhFzzyzd) {
            if (forward)
                return m_grids->DBGridEhFzxyzd;
            return REdtFztgjc->isVisibleTo(TsFz) && PnlFzTgjc->isVisibleTo(TsFz) ? REdtFztgjc : REdtBqbh;
        }
        if (grid == m_grids->DBGridEhFzxyzd)
            return forward ? static_cast<QWidget*>(REdtFzcl) : m_grids->DbGridEhFzzyzd;
        return nullptr;
    };
}

void TRecordPage::lockWesternCategory()
{
    if (WsParams.YS_ZDSHBXZZD != QStringLiteral("Y"))
        return;
    TCachedRowsModel& w = m_lists.Western();
    w.setColumnReadOnly(w.columnOf(QStringLiteral("ZZDBZ0")), true);
}

void TRecordPage::PCyzdPopup()
{
    const bool offered = WsParams.YS_SFXSGXZD != QStringLiteral("N");
    MitemGrcyzd->setEnabled(offered);
    MitemKscyzd->setEnabled(offered);
    if (!offered)
        return;
    MitemKscyzd->setChecked(WsParams.YS_ZDCYZD == '1');
    MitemGrcyzd->setChecked(WsParams.YS_ZDCYZD == '2');
}

// The item's tick flips (the action did it) and the other goes off; the western picker
// and the TCM disease picker follow: the doctor's own lists, the department's or all.
void TRecordPage::MitemCyzdClick(QAction* item)
{
    QAction* other = item == MitemGrcyzd ? MitemKscyzd : MitemGrcyzd;
    if (item->isChecked())
        other->setChecked(false);
    const bool own = MitemGrcyzd->isChecked();
    const bool dept = MitemKscyzd->isChecked();
    const char scope = own ? '2' : dept ? '1' : '0';
    m_grids->SetDiagnosisPickerFilter(QLatin1Char(scope));
    m_grids->SetTcmDiseasePickerSource(QLatin1Char(own ? '0' : dept ? '2' : '1'), Login().CurEmpName,
                                       Login().CurDeptName);
    WsParams.YS_ZDCYZD = scope;
}

// ---- diagnoses' class and the infectious-disease card ---------------------------------------

void TRecordPage::SetCardShower(TInfectiousCard::CardShower shower)
{
    m_card.SetShower(std::move(shower));
}

void TRecordPage::BtnZDFLClick()
{
    if (!m_lists.Editing())
        return;
    m_grids->OpenIcdPicker(m_grids->WesternGridInFront(), QString());
}

void TRecordPage::SetCRBComponentReadOnly(bool readOnly)
{
    const std::initializer_list<QWidget*> all{CheckCRB_CZ, BtnAdd_CZ, BtnUPDATE_CZ, CheckCRB_FZ, BtnAdd_FZ, BtnUPDATE_FZ};
    if (readOnly || !m_frame) {
        for (QWidget* w : all)
            w->setEnabled(false);
        return;
    }
    bool hasCard = false;
    try {
        hasCard = !TInfectiousCard::VisitCardId(m_frame->Session(), visit().CurGhxx.GHID00).isEmpty();
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
    for (QCheckBox* box : {CheckCRB_CZ, CheckCRB_FZ}) {
        box->setEnabled(!hasCard);
        box->setChecked(hasCard);
    }
    for (QPushButton* b : {BtnAdd_CZ, BtnAdd_FZ})
        b->setEnabled(!hasCard);
    for (QPushButton* b : {BtnUPDATE_CZ, BtnUPDATE_FZ})
        b->setEnabled(hasCard);
}

void TRecordPage::BtnAddCardClick(bool firstVisit)
{
    if (!m_frame)
        return;
    try {
        m_card.AddCard(m_frame->Session(), visit().CurGhxx.GHID00, visit().CurGhxx.GHH000, firstVisit);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
    SetCRBComponentReadOnly(!m_lists.Editing());
}

void TRecordPage::BtnUpdateCardClick()
{
    if (!m_frame)
        return;
    try {
        m_card.ModifyCard(m_frame->Session(), visit().CurGhxx.GHID00, visit().CurGhxx.GHH000);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
}

void TRecordPage::CheckCrbClick(QCheckBox* box)
{
    const QPushButton* add = box == CheckCRB_FZ ? BtnAdd_FZ : BtnAdd_CZ;
    if (!m_frame || visit().CurGhxx.GHH000.trimmed().isEmpty() || !box->isChecked() || !add->isEnabled())
        return;
    if (ShowYesNo(QStringLiteral("是否填写传染病报告"), caption()))
        BtnAddCardClick(add == BtnAdd_CZ);
}

void TRecordPage::placeGrids()
{
    QVBoxLayout* slot = followUpActive() ? m_followUpGridSlot : m_firstVisitGridSlot;
    if (m_grids->parentWidget() != slot->parentWidget()) {
        if (QLayout* old = m_grids->parentWidget() ? m_grids->parentWidget()->layout() : nullptr)
            old->removeWidget(m_grids);
        slot->addWidget(m_grids);
    }
    m_grids->PgConBl->setCurrentIndex(followUpActive() ? 1 : 0);
    m_grids->show();
}

void TRecordPage::onSubPageChanged(int)
{
    placeGrids();
    if (followUpActive())
        TsFzShow();
    else if (browseActive())
        TsBlnrShow();
}

void TRecordPage::setTcmPanels(bool shown)
{
    m_grids->PnlZyzd->setVisible(shown);
    m_grids->DbGridEhFzzyzd->setVisible(shown);
    PnlSxmx->setVisible(shown);
    PnlFzSxmx->setVisible(shown);
    m_lists.SetTcmShown(shown);
}

void TRecordPage::setDateTimeMask(bool toMinute)
{
    MEdtJzrq->setInputMask(QString::fromUtf8(toMinute ? kToMinuteMask : kToHourMask));
}

void TRecordPage::fillDictionaryCombos()
{
    if (m_dictionariesFilled || !session())
        return;
    m_dictionariesFilled = true;
    const std::vector<std::pair<const char*, std::vector<TExpandComboBox*>>> lists{
        {"SZ0000", {ECmbSz, ECmbFzSz}}, {"ST0000", {ECmbSt, ECmbFzst}}, {"MX0000", {EcmbMx, ECmbFzMx}}};
    for (const auto& [kind, boxes] : lists) {
        const TDictionaryList l = ReadTonguePulseList(*session(), QString::fromLatin1(kind));
        for (TExpandComboBox* b : boxes) {
            b->clear();
            b->addItems(l.names);
            b->Values = l.codes;
            b->setCurrentIndex(-1);
            b->setEditText(QString());
        }
    }
}

void TRecordPage::appointmentChanged(bool firstVisit)
{
    TExpandComboBox* kind = firstVisit ? ExCBox_CZ_YYLB : ExCBox_FZ_YYLB;
    QWidget* panel = firstVisit ? Pnl_CZ_YYLB : Pnl_FZ_YYLB;
    QLineEdit* date = firstVisit ? DateEdit_CZ_YYRQ : DateEdit_FZ_YYRQ;
    const std::vector<int> none{-1};
    const std::vector<int>& flags =
        !m_frame ? none
                 : (firstVisit ? m_frame->State().FFirstVisitAppointmentFlags : m_frame->State().FFollowUpAppointmentFlags);
    const int i = kind->currentIndex();
    date->setVisible(i >= 0 && !panel->isHidden() && i < int(flags.size()) && flags.at(size_t(i)) == 0);
}

// ---- loading, clearing, resetting ---------------------------------------------------------

void TRecordPage::LoadVisitRecord(DbId GHID)
{
    DbSession* db = session();
    if (!db)
        return;
    ChkBoxZRZY->setChecked(visit().CurGhxx.SFZRZY.trimmed() == QStringLiteral("Y"));
    ChkBoxZRZY->setEnabled(editing());
    // Diagnoses: while the record is written another visit's diagnoses come in as new rows
    // of the open visit (a quote).
    if (editing()) {
        const QString since = WsParams.YS_XSSCGHZDRQ.trimmed().isEmpty() ? QStringLiteral("19000101")
                                                                          : WsParams.YS_XSSCGHZDRQ.trimmed();
        m_lists.Load(*db, GHID, since, true);
    } else {
        m_lists.Load(*db, GHID);
    }
    setTcmPanels(WsParams.YS_ZYGSBL || m_lists.TcmCount() > 0);

    const TRecordRegistration reg = ReadRecordRegistration(*db, GHID);
    for (QCheckBox* b : {Check_CZ_LGBZ, Check_FZ_LGBZ})
        b->setChecked(reg.found && reg.observed);
    for (TExpandComboBox* kind : {ExCBox_CZ_YYLB, ExCBox_FZ_YYLB}) {
        if (!reg.found) {
            kind->setCurrentIndex(-1);
            continue;
        }
        kind->setCurrentIndex(RpKindIndex(kind->Values, reg.YYLBID));
    }
    if (reg.found && !reg.YYKBRQ.isEmpty()) {
        const QString day = RpDateText(QDate::fromString(reg.YYKBRQ, QStringLiteral("yyyyMMdd")));
        DateEdit_CZ_YYRQ->setText(day);
        DateEdit_FZ_YYRQ->setText(day);
    }
    appointmentChanged(true);
    appointmentChanged(false);

    const std::optional<TCaseRecord> rec = ReadCaseRecord(*db, GHID.toDb());
    if (m_frame)
        m_frame->State().FRecordExists = rec.has_value();
    const bool simple = WsParams.YS_SFXSJJMS;
    const int cz = PgConBl->indexOf(TsCz);
    const int fz = PgConBl->indexOf(TsFz);
    if (!rec) {
        PgConBl->setTabVisible(cz, true);
        if (!simple)
            PgConBl->setTabVisible(fz, true);
        const QDateTime now = ServerNow();
        setDateTimeMask(true);
        MEdtJzrq->setText(now.toString(QStringLiteral("yyyyMMddhhmm")));
        MEdtJzsj->setText(now.toString(QStringLiteral("hh:mm:ss")));
        EdtJzksmc->setText(Login().CurDeptName);
        EdtJzysmc->setText(Login().CurEmpName);
        return;
    }
    if (!editing()) {
        setDateTimeMask(rec->JZRQSJ.trimmed().size() > 10);
        MEdtJzrq->setText(rec->JZRQSJ.trimmed());
        EdtJzksmc->setText(visit().CurGhxx.GHKSMC);
        EdtJzysmc->setText(rec->JZYSXM);
    }
    PgConBl->setTabVisible(cz, true);
    if (!simple)
        PgConBl->setTabVisible(fz, true);
    const bool first = rec->SFCZ00.trimmed() == QStringLiteral("1");
    if (!browseActive())
        PgConBl->setCurrentWidget(first ? TsCz : TsFz);
    PgConBl->setTabVisible(cz, first);
    if (!simple)
        PgConBl->setTabVisible(fz, !first);
    if (WsParams.YS_FZHBXSFZBL == QStringLiteral("Y") && visit().CurGhxx.SFCZ00.trimmed() == QStringLiteral("1")) {
        PgConBl->setTabVisible(fz, true);
        PgConBl->setCurrentWidget(TsFz);
        PgConBl->setTabVisible(cz, false);
    }
    const QString onset = RpDateText(QDate::fromString(rec->FBRQ00, QStringLiteral("yyyyMMdd")));
    if (PgConBl->isTabVisible(cz)) {
        REdtZs->setText(rec->ZS0000.trimmed());
        UEdtWd->setText(RpValue(rec->TW0000));
        UEdtXl->setText(RpValue(rec->XTCS00));
        UEdtHx->setText(RpValue(rec->HXCS00));
        UEdtSsy->setText(RpValue(rec->SSY000));
        UEdtSzy->setText(RpValue(rec->SZY000));
        ECmbSz->setEditText(rec->SZ0000);
        ECmbSt->setEditText(rec->ST0000);
        EcmbMx->setEditText(rec->MX0000);
        edtFBRQ00->setText(onset);
        RpSetRich(REdtBs, rec->BS0000);
        RpSetRich(REdtTgjc, rec->TGJC00);
        RpSetRich(REdtJyjc, rec->SYSJC0);
        RpSetRich(REdtCl, rec->ZDCLNR);
    } else {
        UEdtFzWd->setText(RpValue(rec->TW0000));
        UEdtFzXl->setText(RpValue(rec->XTCS00));
        UEdtFzHx->setText(RpValue(rec->HXCS00));
        UEdtFzSsy->setText(RpValue(rec->SSY000));
        UEdtFzSzy->setText(RpValue(rec->SZY000));
        ECmbFzSz->setEditText(rec->SZ0000);
        ECmbFzst->setEditText(rec->ST0000);
        ECmbFzMx->setEditText(rec->MX0000);
        DateEdit1->setText(onset);
        const bool vitals = !(rec->TW0000 + rec->XTCS00 + rec->HXCS00 + rec->SSY000 + rec->SZY000 + rec->SZ0000 +
                              rec->ST0000 + rec->MX0000)
                                 .trimmed()
                                 .isEmpty();
        ChkTgjc->setChecked(vitals);
        ChkBczd->setChecked(m_lists.WesternCount() + m_lists.TcmCount() > 0);
        RpSetRich(REdtBqbh, rec->BS0000);
        RpSetRich(REdtFztgjc, rec->TGJC00);
        RpSetRich(REdtFzcl, rec->ZDCLNR);
    }
    placeGrids();
}

void TRecordPage::ClearRecordPage()
{
    const QDateTime now = ServerNow();
    MEdtJzrq->setText(now.toString(QStringLiteral("yyyyMMddhhmm")));
    EdtJzksmc->setText(Login().CurDeptName);
    EdtJzysmc->setText(Login().CurEmpName);
    REdtZs->clear();
    for (QTextEdit* e : {REdtBs, REdtTgjc, REdtJyjc})
        e->clear();
    // The first-visit handling starts as a single blank.
    REdtCl->setPlainText(QStringLiteral(" "));
    for (QLineEdit* e : {UEdtWd, UEdtXl, UEdtHx, UEdtSsy, UEdtSzy})
        e->clear();
    for (TExpandComboBox* c : {ECmbSz, ECmbSt, EcmbMx}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    edtFBRQ00->setText(RpDateText(now.date()));
    for (QTextEdit* e : {REdtBqbh, REdtFztgjc, REdtFzcl})
        e->clear();
    for (QLineEdit* e : {UEdtFzWd, UEdtFzXl, UEdtFzHx, UEdtFzSsy, UEdtFzSzy})
        e->clear();
    for (TExpandComboBox* c : {ECmbFzSz, ECmbFzst, ECmbFzMx}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    DateEdit1->clear();
    Check_CZ_LGBZ->setChecked(false);
    Check_FZ_LGBZ->setChecked(false);
    ExCBox_CZ_YYLB->setCurrentIndex(ExCBox_CZ_YYLB->count() > 0 ? 0 : -1);
    ExCBox_FZ_YYLB->setCurrentIndex(ExCBox_FZ_YYLB->count() > 0 ? 0 : -1);
    redtBLNR->clear();
    if (!m_lists.Editing())
        m_lists.Clear();
    setTcmPanels(WsParams.YS_ZYGSBL);
    for (QTextEdit* e : m_sections)
        e->document()->setModified(false);
}

bool TRecordPage::ShowVisitRecord(DbId GHID)
{
    if (visit().CurGhxx.GHH000.trimmed().isEmpty() || editing())
        return false;
    ClearRecordPage();
    using C = EncounterCommand;
    if (!GHID.isNone() && GHID.value() > 0) {
        LoadVisitRecord(GHID);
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
            const bool known = session() && !patient.isNone();
            m_frame->SetCommandEnabled(C::TBtnPrev, known && !NeighbourRecordVisit(*session(), patient, GHID, false).isNone());
            m_frame->SetCommandEnabled(C::TBtnLast, known && !NeighbourRecordVisit(*session(), patient, GHID, true).isNone());
            m_frame->SetPageReadOnly(true, PageTag::Record);
            m_frame->FocusCardNumber();
        }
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

void TRecordPage::CopyRichText(const QTextEdit* Source, QTextEdit* Target)
{
    Target->clear();
    if (Source->document()->isEmpty())
        return;
    QTextCursor c(Target->document());
    InsertRichDocument(c, *Source->document());
}

// ---- the record text --------------------------------------------------------------------

TRecordTextInput TRecordPage::composeInput(bool includeNarrative) const
{
    TRecordTextInput in;
    in.form.encounter = true;
    in.visitId = openVisit().toDb();
    in.regNo = visit().CurGhxx.GHH000;
    in.dateDigits = RpDigits(MEdtJzrq->text());
    in.deptName = EdtJzksmc->text();
    in.deptInDateLine = visit().CurGhxx.GHKSMC == Login().CurDeptName;
    in.history = RecordSectionOf(*REdtBs->document());
    in.examination = RecordSectionOf(*REdtTgjc->document());
    in.auxiliary = RecordSectionOf(*REdtJyjc->document());
    in.handling = RecordSectionOf(*REdtCl->document());
    in.change = RecordSectionOf(*REdtBqbh->document());
    in.followUpExamination = RecordSectionOf(*REdtFztgjc->document());
    in.followUpHandling = RecordSectionOf(*REdtFzcl->document());
    in.followUpExaminationTicked = ChkTgjc->isChecked();
    in.includeNarrative = includeNarrative;
    in.patient = visit().CurBrxx;
    in.userName = Login().CurEmpName;
    return in;
}

void TRecordPage::ComposeRecordText(DbId GHID, bool IncludeNarrative)
{
    DbSession* db = session();
    if (GHID.isNone() || !db)
        return;
    redtBLNR->setReadOnly(false);
    struct ReadOnlyAgain {
        QTextEdit* edit;
        ~ReadOnlyAgain() { edit->setReadOnly(true); }
    } readOnlyAgain{redtBLNR};
    TRecordTextInput in = composeInput(IncludeNarrative);
    in.visitId = GHID.toDb();
    if (GHID != openVisit())
        in.regNo.clear();
    in.record = ReadCaseRecord(*db, in.visitId);
    if (m_frame)
        m_frame->State().FRecordExists = in.record.has_value();
    redtBLNR->clear();
    AppendRecordText(*redtBLNR->document(), ComposeRecordLines(*db, in));
    try {
        UnitOfWork work(*db);
        StoreVisitRecordText(*db, in.visitId, in.regNo, visit().CurBrxx.BRID00.toDb(),
                             m_frame ? m_frame->State().FDoctorId : QString::number(Login().CurEmpNo),
                             DocumentToRtf(*redtBLNR->document()));
        work.commit();
    } catch (const DbError& e) {
        ShowDBError(caption(), e);
    }
}

void TRecordPage::ShowRecordText(DbId GHID, bool IncludeNarrative)
{
    redtBLNR->clear();
    if (editing())
        return;
    ComposeRecordText(GHID, IncludeNarrative);
    // A heading that comes twice means a composition over a half-filled page: once more.
    const QString text = redtBLNR->toPlainText();
    for (const char* heading : {"姓名:", "地址:", "科别：", "主诉：", "病史：", "体格检查：", "辅助检查：", "初步诊断：",
                                "西医诊断：", "中医诊断：", "处理："}) {
        const QString h = QString::fromUtf8(heading);
        const qsizetype first = text.indexOf(h);
        if (first >= 0 && text.indexOf(h, first + 2) >= 0) {
            redtBLNR->clear();
            ComposeRecordText(GHID, IncludeNarrative);
            return;
        }
    }
}

void TRecordPage::TsBlnrShow()
{
    if (!m_frame || visit().CurGhxx.GHH000.trimmed().isEmpty())
        return;
    const DbId shown = !visit().CurOperYwdh.RecordId.isNone() ? visit().CurOperYwdh.RecordId : openVisit();
    try {
        ShowRecordText(shown, true);
    } catch (const DbError& e) {
        ShowDBError(caption(), e);
    }
    m_frame->State().FLabSpecialDiseaseAsked = false;
    m_frame->State().FExamSpecialDiseaseAsked = false;
}

void TRecordPage::PrintButtonClick(bool incomplete)
{
    if (editing() || !m_frame)
        return;
    try {
        ShowRecordText(openVisit(), !incomplete);
    } catch (const DbError& e) {
        ShowDBError(caption(), e);
        return;
    }
    if (redtBLNR->document()->isEmpty())
        return;
    // The hospital's own layout beside the program, else the record's page preview.
    if (QFileInfo::exists(ProgramFile(QStringLiteral("MZYS_BLDY.fr3")))) {
        PrintOutpatientRecord(*redtBLNR->document(), QStringLiteral("V"));
    } else {
        TfrmYs_printCzjl form;
        form.PageWidth = WsParams.YS_BLPAGEWIDTH;
        form.PageLength = WsParams.YS_BLPAGEHEIGHT;
        form.Printer = WsParams.YS_BLPrinter.trimmed();
        form.SetRecordText(*redtBLNR->document());
        form.Preview(window());
    }
    if (WsParams.MZYS_SFDYJYSQD == 'Y' && PrintLabRequests)
        PrintLabRequests();
    if (ShowYesNo(QStringLiteral("是否打印处方"), QStringLiteral("询问")))
        PrintVisitUnpaidPrescriptions(m_frame->Session(), openVisit());
}

void TRecordPage::N1Click()
{
    if (editing() || !m_frame)
        return;
    ShowRecordText(openVisit(), true);
    if (redtBLNR->document()->isEmpty())
        return;
    // The doctor names the file; the patient's name only proposes it.
    const QString proposed =
        ProgramFile(visit().CurGhxx.GHH000.trimmed() + visit().CurBrxx.BRXM00.trimmed().remove(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]"))) +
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
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ShowWarning(QStringLiteral("文件") + file + QStringLiteral("无法写入！"));
        return;
    }
    out.write(DocumentToRtf(*redtBLNR->document()));
}

// ---- editing ----------------------------------------------------------------------------

namespace {

QString RpParameter(const char* name)
{
    return SysParameter ? SysParameter->GetCS(QString::fromLatin1(name), QStringLiteral("N")) : QStringLiteral("N");
}

// The TCM category a new row starts with, and the other one.
QString RpDefaultTcmCategory()
{
    return RpParameter("YS_ZYJBZDLBSFMRWZH") == QStringLiteral("Y") ? QStringLiteral("2") : QStringLiteral("1");
}

QString RpOtherTcmCategory()
{
    return RpDefaultTcmCategory() == QStringLiteral("1") ? QStringLiteral("2") : QStringLiteral("1");
}

}  // namespace

void TRecordPage::applyFirstVisitDefaults()
{
    TCachedRowsModel& w = m_lists.Western();
    if (w.rowCount() == 0)
        m_lists.AppendWestern();
    if (w.text(0, QStringLiteral("ZDMC00")).trimmed().isEmpty())
        w.setValue(0, QStringLiteral("ZZDBZ0"), QStringLiteral("3"));
    TCachedRowsModel& t = m_lists.Tcm();
    if (t.rowCount() == 0)
        m_lists.AppendTcm();
    if (t.text(0, QStringLiteral("ZDMC00")).trimmed().isEmpty())
        t.setValue(0, QStringLiteral("ZZDBZ0"), RpDefaultTcmCategory());
}

void TRecordPage::BeginRecordEdit()
{
    if (!m_frame)
        return;
    TEncounterState& st = m_frame->State();
    const QString registrationDoctor = visit().CurGhxx.JZYS00.trimmed();
    if (WsParams.YS_SFYXQTYSXGBLZD == 'N' && !registrationDoctor.isEmpty() && registrationDoctor != QStringLiteral("0") &&
        registrationDoctor != st.FDoctorId.trimmed()) {
        ShowWarning(QStringLiteral("非本医师书写的病历,无权修改！"));
        return;
    }
    setWriter();
    const int cz = PgConBl->indexOf(TsCz);
    const int fz = PgConBl->indexOf(TsFz);
    if (WsParams.YS_FZHBXSFZBL == QStringLiteral("Y") && visit().CurGhxx.SFCZ00.trimmed() == QStringLiteral("1")) {
        PgConBl->setTabVisible(fz, true);
        PgConBl->setCurrentWidget(TsFz);
        PgConBl->setTabVisible(cz, false);
        st.FRecordExists = true;
    }
    ChkBoxZRZY->setEnabled(true);
    const bool bothTabs = PgConBl->isTabVisible(cz) && PgConBl->isTabVisible(fz);
    if (!st.FTakenFromQueue || !bothTabs) {
        if (PgConBl->isTabVisible(cz)) {
            PgConBl->setCurrentWidget(TsCz);
            m_lists.SetEditing(true);
            applyFirstVisitDefaults();
        } else {
            PgConBl->setCurrentWidget(TsFz);
        }
    } else {
        PgConBl->setCurrentWidget(TsFz);
        m_frame->SetStatusPanel(9, QStringLiteral("复诊"));
    }
    ChkBczd->setChecked(true);
    PnlFzzd->setVisible(true);
    m_lists.SetEditing(true);
    m_frame->SetPageReadOnly(false, PageTag::Record);
    m_frame->SetButtonState(OperMode::Modify);
    if (st.FRecordExists && !visit().CurOperYwdh.RecordId.isNone() && visit().CurOperYwdh.RecordId != openVisit()) {
        // The page showed another visit's record: the open visit's comes back, and the
        // record id stays one below the open visit (the diagnosis rules read it so).
        visit().EditFlagRecord = 0;
        LoadVisitRecord(openVisit());
        m_lists.SetEditing(true);
        visit().CurOperYwdh.RecordId = DbId(openVisit().value() - 1);
    }
    applyAppointmentDefaults();
    visit().EditFlagRecord = st.FRecordExists ? 1 : 2;
    if (followUpActive())
        prefillFollowUp(true);
    if (WsParams.YS_BLJMMRZD || WsParams.YS_SFXSJJMS)
        m_grids->FocusWestern(0, m_lists.Western().columnOf(QStringLiteral("ZDMC00")));
    if (RpParameter("YS_BLJMBJSSFDWZZSM") == QStringLiteral("Y"))
        (followUpActive() ? ScrollBox1 : ScrollBox2)->verticalScrollBar()->setValue(0);
    const QString rule = RpParameter("YS_ZYJBZDSFBXYZHZD");
    if ((rule == QStringLiteral("Y") || rule == QStringLiteral("M")) && firstVisitActive())
        appendTcmPair();
}

void TRecordPage::appendTcmPair()
{
    TCachedRowsModel& t = m_lists.Tcm();
    bool disease = false, syndrome = false;
    for (int r = 0; r < t.rowCount(); ++r) {
        disease = disease || t.text(r, QStringLiteral("ZZDBZ0")).trimmed() == QStringLiteral("1");
        syndrome = syndrome || t.text(r, QStringLiteral("ZZDBZ0")).trimmed() == QStringLiteral("2");
    }
    if (!disease) {
        const int r = m_lists.AppendTcm();
        t.setValue(r, QStringLiteral("ZZDBZ0"), RpDefaultTcmCategory());
    }
    if (!syndrome) {
        const int r = m_lists.AppendTcm();
        t.setValue(r, QStringLiteral("ZZDBZ0"), RpOtherTcmCategory());
    }
}

void TRecordPage::applyAppointmentDefaults()
{
    const QString kind = RpParameter("YS_BLBJSYYLBSFYMRZ");
    if (Pnl_CZ_YYLB->isHidden() || !ExCBox_CZ_YYLB->currentText().trimmed().isEmpty() || kind == QStringLiteral("N"))
        return;
    const int at = int(ExCBox_CZ_YYLB->Values.indexOf(kind));
    if (at < 0)
        return;
    for (TExpandComboBox* c : {ExCBox_CZ_YYLB, ExCBox_FZ_YYLB})
        c->setCurrentIndex(at);
    appointmentChanged(true);
    appointmentChanged(false);
}

void TRecordPage::prefillFollowUp(bool fromEdit)
{
    DbSession* db = session();
    if (!db || REdtBqbh->isReadOnly())
        return;
    const QString doctor = QString::number(Login().CurEmpNo);
    auto fill = [this](bool western, int row, const TPrefillDiagnosis& d, bool sides) {
        TCachedRowsModel& m = western ? m_lists.Western() : m_lists.Tcm();
        m.setValue(row, QStringLiteral("ZZDBZ0"), d.ZZDBZ0);
        m.setValue(row, QStringLiteral("ZDMC00"), d.ZDMC00);
        m.setValue(row, QStringLiteral("SFYZ00"), d.SFYZ00.isEmpty() ? QStringLiteral("0") : d.SFYZ00);
        if (sides) {
            m.setValue(row, QStringLiteral("FWMC00"), d.FWMC00);
            m.setValue(row, QStringLiteral("BWMC00"), d.BWMC00);
        }
    };
    auto append = [this](bool western) { return western ? m_lists.AppendWestern() : m_lists.AppendTcm(); };
    const bool latest = WsParams.YS_SFDZDCSYZD == QStringLiteral("Y");
    for (bool western : {false, true}) {
        TCachedRowsModel& m = western ? m_lists.Western() : m_lists.Tcm();
        if (m.rowCount() > 0)
            continue;
        if (latest) {
            const QList<TPrefillDiagnosis> rows = LatestEntryDiagnoses(*db, western, visit().CurBrxx.BRID00, doctor);
            for (const TPrefillDiagnosis& d : rows)
                fill(western, append(western), d, western && fromEdit);
            if (rows.isEmpty() && fromEdit) {
                const int r = append(western);
                m.setValue(r, QStringLiteral("ZZDBZ0"), western ? QStringLiteral("3") : RpDefaultTcmCategory());
            }
            continue;
        }
        const QList<TPrefillDiagnosis> rows = RegistrationDiagnoses(*db, western, visit().CurGhxx.GHH000, doctor);
        TPrefillDiagnosis first = rows.isEmpty() ? TPrefillDiagnosis{} : rows.first();
        if (fromEdit && first.ZZDBZ0.isEmpty())
            first.ZZDBZ0 = western ? QStringLiteral("3") : RpDefaultTcmCategory();
        fill(western, append(western), first, western && fromEdit);
    }
}

void TRecordPage::TsFzShow()
{
    if (FCurRichEdit) {
        QTextCharFormat f;
        f.setFontPointSize(FontSize->value());
        FCurRichEdit->mergeCurrentCharFormat(f);
    }
    if (editing() || m_lists.Editing())
        prefillFollowUp(false);
}

void TRecordPage::DTCD12Click()
{
    if (visit().CurGhxx.GHID00.isNone() || visit().CurGhxx.GHID00.value() <= 0 || !OpenAllergies)
        return;
    OpenAllergies();
}

// ---- phrases and templates --------------------------------------------------------------

namespace {

// A template dialog of the class name, created anew for one use; null (after the
// unregistered-window message) when none is registered. The caller deletes it.
QWidget* RpDialog(const char* className, QWidget* parent)
{
    QWidget* w = nullptr;
    try {
        w = CreateRegisteredWindow(QString::fromLatin1(className), parent);
    } catch (const std::exception&) {
        w = nullptr;
    }
    if (!w)
        ShowError(UnregisteredWindowText(QString::fromLatin1(className).mid(1)));
    return w;
}

int RpRun(QWidget* w)
{
    if (auto* d = qobject_cast<QDialog*>(w))
        return RunModal(d);
    return QDialog::Rejected;
}

}  // namespace

QTextEdit* TRecordPage::sectionEditor(QWidget* w) const
{
    for (QTextEdit* e : m_sections)
        if (e == w)
            return e;
    return nullptr;
}

int TRecordPage::sectionOf(QWidget* editor) const
{
    if (editor == REdtBs)
        return 0;
    if (editor == REdtTgjc || editor == REdtFztgjc)
        return 1;
    if (editor == REdtJyjc)
        return 2;
    if (editor == REdtCl || editor == REdtFzcl)
        return 3;
    if (editor == REdtBqbh)
        return 4;
    return -1;
}

void TRecordPage::PMenuPopup(QWidget* editor)
{
    m_menuEditor = editor;
    const bool edit = editing();
    PMenuItemYyTjzd->setVisible(edit && (editor == REdtTgjc || editor == REdtFztgjc));
    for (QAction* a : {PMenuItemYydyzd, PMenuItemYydxmb, PMenuItemYywzmb, PMenuItemYyjwbl})
        a->setVisible(edit);
    const DbId patient = visit().CurBrxx.BRID00;
    N_JMJKXXW->setVisible(OpenHealthNet && !WsParams.ExamAppointmentUrl.trimmed().isEmpty() && !patient.isNone() &&
                          patient.value() != 0);
    PMenuItemBlDxSaveAs->setVisible(true);
    static const char* const quote[] = {"引用病史模板", "引用体格检查模板", "引用辅助检查模板", "引用处理模板",
                                        "引用病情变化(复诊)模板"};
    static const char* const save[] = {"病史另存为模板", "体格检查另存为模板", "辅助检查另存为模板", "处理另存为模板",
                                       "病情变化(复诊)另存为模板"};
    const int section = sectionOf(editor);
    if (section < 0) {
        PMenuItemYydxmb->setVisible(false);
        PMenuItemBlDxSaveAs->setVisible(false);
    } else {
        PMenuItemYydxmb->setText(QString::fromUtf8(quote[section]));
        PMenuItemBlDxSaveAs->setText(QString::fromUtf8(save[section]));
    }
}

void TRecordPage::PopupTemplateMenu()
{
    PMenuPopup(FCurRichEdit ? static_cast<QWidget*>(FCurRichEdit) : m_menuEditor);
    PMenu->popup(QCursor::pos());
}

void TRecordPage::appendToEditor(QWidget* editor, const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // A one-line edit takes the lines one after the other.
        line->setText(line->text() + t.remove(u'\n'));
    } else if (auto* rich = qobject_cast<QTextEdit*>(editor)) {
        QTextCursor c(rich->document());
        c.movePosition(QTextCursor::End);
        c.insertText(t);
    }
}

void TRecordPage::PMenuItemYyTjzdClick()
{
    QWidget* w = RpDialog(RecordTemplateDialog::ExamDictionary, window());
    if (!w)
        return;
    RpRun(w);
    const QString text = dynamic_cast<IDictionaryTextDialog*>(w) ? dynamic_cast<IDictionaryTextDialog*>(w)->DictionaryText()
                                                                  : QString();
    delete w;
    if (!text.isEmpty())
        appendToEditor(m_menuEditor, text);
}

void TRecordPage::PMenuItemYydyzdClick()
{
    QWidget* w = RpDialog(RecordTemplateDialog::PhraseDictionary, window());
    if (!w)
        return;
    RpRun(w);
    const QString text = dynamic_cast<IDictionaryTextDialog*>(w) ? dynamic_cast<IDictionaryTextDialog*>(w)->DictionaryText()
                                                                  : QString();
    delete w;
    if (!text.isEmpty())
        appendToEditor(m_menuEditor, text);
}

void TRecordPage::PMenuItemYydxmbClick()
{
    QTextEdit* target = sectionEditor(m_menuEditor);
    if (!target)
        return;
    QWidget* w = RpDialog(RecordTemplateDialog::SectionTemplate, window());
    if (!w)
        return;
    auto* dialog = dynamic_cast<ISectionTemplateDialog*>(w);
    if (dialog)
        dialog->SetSection(sectionOf(target), PMenuItemYydxmb->text());
    RpRun(w);
    if (dialog && dialog->SectionTemplateChosen() && editing()) {
        // The template takes the section's place, with its formatting.
        QTextDocument chosen;
        RtfToDocument(dialog->ChosenSection(), chosen);
        target->clear();
        QTextCursor at(target->document());
        InsertRichDocument(at, chosen);
    }
    delete w;
}

void TRecordPage::takeRecordContent(const TRecordContent& content, bool pastRecord)
{
    auto appendRich = [pastRecord](QTextEdit* target, const QByteArray& rtf) {
        if (rtf.isEmpty())
            return;
        QTextDocument section;
        RtfToDocument(rtf, section);
        if (section.isEmpty())
            return;
        if (pastRecord) {
            // A past record's section goes in at the caret, over the selection.
            QTextCursor c = target->textCursor();
            c.removeSelectedText();
            InsertRichDocument(c, section);
        } else {
            QTextCursor c(target->document());
            c.movePosition(QTextCursor::End);
            if (!target->document()->isEmpty())
                c.insertBlock(QTextBlockFormat());
            InsertRichDocument(c, section);
        }
    };
    auto take = [](QLineEdit* e, const QString& v) {
        if (!v.trimmed().isEmpty())
            e->setText(v.trimmed());
    };
    auto takeCombo = [](QComboBox* c, const QString& v) {
        if (!v.trimmed().isEmpty())
            c->setEditText(v.trimmed());
    };
    if (firstVisitActive()) {
        const QString first = content.complaint.split(u'\n').value(0);
        if (!first.isEmpty())
            REdtZs->setText(REdtZs->text() + first);
        appendRich(REdtBs, content.history);
        appendRich(REdtTgjc, content.examination);
        appendRich(REdtJyjc, content.auxiliary);
        appendRich(REdtCl, content.handling);
        const TRecordVitals& v = content.vitals;
        take(UEdtWd, v.TW0000);
        take(UEdtXl, v.XTCS00);
        take(UEdtHx, v.HXCS00);
        take(UEdtSsy, v.SSY000);
        take(UEdtSzy, v.SZY000);
        takeCombo(ECmbSz, v.SZ0000);
        takeCombo(ECmbSt, v.ST0000);
        takeCombo(EcmbMx, v.MX0000);
    } else if (followUpActive()) {
        appendRich(REdtBqbh, content.change);
        appendRich(REdtFztgjc, content.followUpExamination);
        appendRich(REdtFzcl, content.followUpHandling);
        const TRecordVitals& v = content.followUpVitals;
        take(UEdtFzWd, v.TW0000);
        take(UEdtFzXl, v.XTCS00);
        take(UEdtFzHx, v.HXCS00);
        take(UEdtFzSsy, v.SSY000);
        take(UEdtFzSzy, v.SZY000);
        takeCombo(ECmbFzSz, v.SZ0000);
        takeCombo(ECmbFzst, v.ST0000);
        takeCombo(ECmbFzMx, v.MX0000);
    }
    auto addRows = [this](bool western, const QList<TRecordContentDiagnosis>& rows) {
        TCachedRowsModel& m = western ? m_lists.Western() : m_lists.Tcm();
        for (const TRecordContentDiagnosis& d : rows) {
            const int r = western ? m_lists.AppendWestern() : m_lists.AppendTcm();
            m.setValue(r, QStringLiteral("ZZDBZ0"), d.ZZDBZ0);
            m.setValue(r, QStringLiteral("ICD900"), d.ICD900);
            m.setValue(r, QStringLiteral("ZDMSMC"), d.ZDMSMC);
            m.setValue(r, QStringLiteral("ZDMC00"), d.ZDMC00);
            m.setValue(r, QStringLiteral("SFXYZD"), d.SFXYZD.isEmpty() ? (western ? QStringLiteral("1") : QStringLiteral("0"))
                                                                      : d.SFXYZD);
        }
    };
    addRows(true, content.western);
    addRows(false, content.tcm);
}

void TRecordPage::PMenuItemYywzmbClick()
{
    QWidget* w = RpDialog(RecordTemplateDialog::WholeRecordTemplate, window());
    if (!w)
        return;
    auto* dialog = dynamic_cast<IRecordPickerDialog*>(w);
    if (dialog)
        dialog->SetRecordPosition(PgConBl->currentIndex());
    if (RpRun(w) == 1 && dialog)
        takeRecordContent(dialog->PickedContent(), false);
    delete w;
}

void TRecordPage::PMenuItemYyjwblClick()
{
    QWidget* w = RpDialog(RecordTemplateDialog::PastRecord, window());
    if (!w)
        return;
    auto* dialog = dynamic_cast<IRecordPickerDialog*>(w);
    if (dialog) {
        dialog->SetRecordPosition(PgConBl->currentIndex());
        dialog->SetRecordNumber(visit().CurBrxx.BRBLH0);
    }
    if (RpRun(w) == 1 && dialog)
        takeRecordContent(dialog->PickedContent(), true);
    delete w;
}

TRecordContent TRecordPage::currentContent() const
{
    TRecordContent c;
    c.firstVisit = firstVisitActive();
    auto rich = [](const QTextEdit* e) { return e->document()->isEmpty() ? QByteArray() : RpRich(e); };
    if (c.firstVisit) {
        c.complaint = REdtZs->text().trimmed();
        c.history = rich(REdtBs);
        c.examination = rich(REdtTgjc);
        c.auxiliary = rich(REdtJyjc);
        c.handling = rich(REdtCl);
        c.vitals = {UEdtWd->text().trimmed(),  UEdtXl->text().trimmed(),  UEdtHx->text().trimmed(),
                    UEdtSsy->text().trimmed(), UEdtSzy->text().trimmed(), ECmbSz->currentText().trimmed(),
                    ECmbSt->currentText().trimmed(), EcmbMx->currentText().trimmed()};
    } else {
        c.change = rich(REdtBqbh);
        c.followUpExamination = rich(REdtFztgjc);
        c.followUpHandling = rich(REdtFzcl);
        c.followUpVitals = {UEdtFzWd->text().trimmed(),  UEdtFzXl->text().trimmed(),  UEdtFzHx->text().trimmed(),
                            UEdtFzSsy->text().trimmed(), UEdtFzSzy->text().trimmed(), ECmbFzSz->currentText().trimmed(),
                            ECmbFzst->currentText().trimmed(), ECmbFzMx->currentText().trimmed()};
    }
    for (bool western : {true, false}) {
        TCachedRowsModel& m = western ? m_lists.Western() : m_lists.Tcm();
        for (int r = 0; r < m.rowCount(); ++r) {
            TRecordContentDiagnosis d{m.text(r, QStringLiteral("ZZDBZ0")), m.text(r, QStringLiteral("ICD900")),
                                      m.text(r, QStringLiteral("ZDMSMC")), m.text(r, QStringLiteral("ZDMC00")),
                                      western ? QStringLiteral("1") : QStringLiteral("0")};
            (western ? c.western : c.tcm).append(d);
        }
    }
    return c;
}

void TRecordPage::PMenuItemZtblSaveAsClick()
{
    if (browseActive())
        return;
    QWidget* w = RpDialog(RecordTemplateDialog::SaveWholeRecord, window());
    if (!w)
        return;
    if (auto* dialog = dynamic_cast<IRecordTemplateSaveAs*>(w))
        dialog->SetContent(currentContent());
    RpRun(w);
    delete w;
}

void TRecordPage::PMenuItemBlDxSaveAsClick()
{
    QTextEdit* source = sectionEditor(m_menuEditor);
    if (!source)
        return;
    QWidget* w = RpDialog(RecordTemplateDialog::SaveSection, window());
    if (!w)
        return;
    if (auto* dialog = dynamic_cast<ISectionTemplateSaveAs*>(w))
        dialog->SetSection(sectionOf(source), PMenuItemBlDxSaveAs->text(), RpRich(source));
    RpRun(w);
    delete w;
}

// ---- the toolbar ------------------------------------------------------------------------

void TRecordPage::richTextEnter(QTextEdit* edit)
{
    FCurRichEdit = edit;
    QTextCharFormat f;
    f.setFontPointSize(FontSize->value());
    edit->mergeCurrentCharFormat(f);
    RichBar->SetTarget(edit);
}

void TRecordPage::SelectionChange()
{
    RichBar->SelectionChange();
}

void TRecordPage::ShowRecordCaretPosition()
{
    RichBar->ShowCaretPos();
}

void TRecordPage::ShowRecordModified(bool modified)
{
    if (auto* panel = StatusBar ? StatusBar->findChild<QLabel*>(QStringLiteral("StatusBarPanel1")) : nullptr)
        panel->setText(modified ? QStringLiteral("修改") : QString());
}

void TRecordPage::LoadRecordTextFile(const QString& FileName)
{
    RichBar->LoadRichFile(FileName);
}

QString TRecordPage::RecordFileName() const
{
    return RichBar->TextFileName();
}

void TRecordPage::OpenButtonClick()
{
    RichBar->OpenButtonClick();
}

void TRecordPage::RunSpecialCharacters()
{
    if (QWidget* w = RpDialog(RecordTemplateDialog::SpecialCharacters, window())) {
        RpRun(w);
        delete w;
    }
}

void TRecordPage::SpecCharButtonClick()
{
    RichBar->SpecCharButtonClick();
}

void TRecordPage::SelectFontClick()
{
    RichBar->SelectFontClick();
}

// ---- keys and focus -----------------------------------------------------------------------

bool TRecordPage::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && watched == m_grids->DbgridEhXyzd) {
        lockWesternCategory();
        return false;
    }
    if (e->type() == QEvent::FocusIn) {
        if (QTextEdit* edit = sectionEditor(qobject_cast<QWidget*>(watched)))
            richTextEnter(edit);
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == REdtZs && enter) {
        REdtBs->setFocus();
        return true;
    }
    // Space drops a tongue or pulse list down.
    if (key->key() == Qt::Key_Space) {
        for (TExpandComboBox* c : {ECmbSz, ECmbSt, EcmbMx, ECmbFzSz, ECmbFzst, ECmbFzMx})
            if (watched == c && !c->view()->isVisible()) {
                c->showPopup();
                return true;
            }
    }
    if (!enter)
        return QWidget::eventFilter(watched, e);
    if (watched == MEdtJzrq) {
        (firstVisitActive() ? static_cast<QWidget*>(REdtZs) : REdtBqbh)->setFocus();
        return true;
    }
    const QList<QWidget*> chains[] = {
        {UEdtWd, UEdtXl, UEdtHx, UEdtSsy, UEdtSzy},
        {ECmbSz, ECmbSt, EcmbMx, REdtTgjc},
        {UEdtFzWd, UEdtFzXl, UEdtFzHx, UEdtFzSsy, UEdtFzSzy},
        {ECmbFzSz, ECmbFzst, ECmbFzMx, REdtFztgjc},
    };
    for (const QList<QWidget*>& chain : chains) {
        const qsizetype at = chain.indexOf(qobject_cast<QWidget*>(watched));
        if (at < 0 || at + 1 > chain.size())
            continue;
        if (at + 1 < chain.size()) {
            chain.at(at + 1)->setFocus();
            return true;
        }
    }
    if (watched == UEdtSzy && PnlSxmx->isVisible()) {
        ECmbSz->setFocus();
        return true;
    }
    if (watched == UEdtFzSzy && PnlFzSxmx->isVisible()) {
        ECmbFzSz->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

// ---- the page in the window ---------------------------------------------------------------

void TRecordPage::Attach(IEncounterFrame* frame)
{
    m_frame = frame;
}

void TRecordPage::ApplySettings(const TEncounterPageSettings& settings)
{
    m_settings = settings;
    PnlBtn->setVisible(settings.recordToolbar);
    BtnZDFL->setVisible(settings.diagnosisClassButton);
    if (!settings.resultMenuCaption.isEmpty())
        N_JYJCBGCX->setText(settings.resultMenuCaption);
    for (QWidget* w : std::initializer_list<QWidget*>{CheckCRB_CZ, BtnAdd_CZ, BtnUPDATE_CZ, CheckCRB_FZ, BtnAdd_FZ,
                                                      BtnUPDATE_FZ})
        w->setVisible(settings.infectiousControls);
    for (QTextEdit* e : m_sections) {
        QFont f = e->document()->defaultFont();
        f.setFamilies({QStringLiteral("宋体")});
        f.setPointSize(settings.recordFontSize > 0 ? settings.recordFontSize : 11);
        e->document()->setDefaultFont(f);
    }
    const bool sides = settings.diagnosisSideColumns;
    for (TDictGrid* g : {m_grids->DbgridEhXyzd, m_grids->DBGridEhFzxyzd}) {
        g->setColumnHidden(m_lists.Western().columnOf(QStringLiteral("FWMC00")), !sides);
        g->setColumnHidden(m_lists.Western().columnOf(QStringLiteral("BWMC00")), !sides);
    }
    const bool kinds = !settings.appointmentKindNames.isEmpty();
    for (TExpandComboBox* c : {ExCBox_CZ_YYLB, ExCBox_FZ_YYLB}) {
        const QSignalBlocker block(c);
        const QString was = c->currentValue();
        c->clear();
        c->addItems(settings.appointmentKindNames);
        c->Values = settings.appointmentKindCodes;
        const qsizetype at = c->Values.indexOf(was);
        c->setCurrentIndex(at >= 0 ? int(at) : (kinds ? 0 : -1));
    }
    Pnl_CZ_YYLB->setVisible(kinds);
    Pnl_FZ_YYLB->setVisible(kinds);
    appointmentChanged(true);
    appointmentChanged(false);
    const bool simple = settings.simpleMode;
    PgConBl->setTabText(PgConBl->indexOf(TsCz), simple ? QStringLiteral("就诊") : QStringLiteral("初诊"));
    PgConBl->setTabVisible(PgConBl->indexOf(TsBlnr), !simple);
    if (simple)
        PgConBl->setTabVisible(PgConBl->indexOf(TsFz), false);
}

void TRecordPage::ShowPage()
{
    // The shared buttons speak of visits here (the prescription sheets rename them).
    if (m_frame) {
        m_frame->SetCommandCaption(EncounterCommand::TBtnPrev, QStringLiteral("上一诊(&F)"));
        m_frame->SetCommandCaption(EncounterCommand::TBtnLast, QStringLiteral("下一诊(&N)"));
        m_frame->SetCommandCaption(EncounterCommand::TBtnEdit, QStringLiteral("编  辑(&E)"));
    }
    setWriter();
    fillDictionaryCombos();
    // While a prescription is written the diagnoses typed beside it stay, and the doctor
    // goes on in the western grid.
    if (m_lists.Editing() && !editing()) {
        const int last = std::max(0, m_lists.Western().rowCount() - 1);
        m_grids->FocusWestern(last, m_lists.Western().columnOf(QStringLiteral("ZDMC00")));
        return;
    }
    if (!m_frame)
        return;
    if (visit().CurGhxx.GHH000.trimmed().isEmpty() || visit().CurGhxx.GHID00.isNone()) {
        if (!editing())
            m_lists.Clear();
        return;
    }
    ShowVisitRecord(visit().CurGhxx.GHID00);
    m_frame->FocusCardNumber();
    if (WsParams.YS_BLJMMRZD)
        ScrollBox2->verticalScrollBar()->setValue(64);
}

void TRecordPage::DeleteCurrent()
{
    DbSession* db = session();
    if (!m_frame || !db)
        return;
    VisitContext& v = visit();
    const QString ghh = v.CurGhxx.GHH000.trimmed();
    // Diagnoses in hand for a prescription being written would be saved back with it.
    if (ghh.isEmpty() || v.EditFlagRecord != 0 || m_lists.Editing())
        return;
    // Only the open visit's own record is deleted, never an earlier one stepped to.
    if (!v.CurOperYwdh.RecordId.isNone() && v.CurOperYwdh.RecordId != openVisit())
        return;
    if (!m_frame->State().FRecordExists && m_lists.Western().rowCount() == 0 && m_lists.Tcm().rowCount() == 0)
        return;
    // A workstation that keeps records never deletes one, and says nothing about it.
    if (WsParams.YS_SFXZSCBL != QStringLiteral("N"))
        return;
    if (v.CurGhxx.JZYS00.trimmed() != m_frame->State().FDoctorId.trimmed()) {
        ShowWarning(QStringLiteral("非本医师书写的病历,无权删除！"));
        return;
    }
    const QString caption = this->caption();
    try {
        if (RpParameter("YS_ZYJBZDSFBXYZHZD") == QStringLiteral("M") &&
            VisitTcmPrescriptionCount(*db, v.CurGhxx.GHID00) > 0) {
            ShowWarning(QStringLiteral("对不起，系统已经定义在开具成药或者是草药处方后必须要中医证型类诊断,"
                                       "所以不能直接删除病人病历！"));
            return;
        }
    } catch (const DbError& e) {
        ShowDBError(caption, e);
        return;
    }
    if (!AskYesNo(QStringLiteral("真的要删除挂号号为\"") + v.CurGhxx.GHH000 + QStringLiteral("\"病人的病历?"),
                  QStringLiteral("询问")))
        return;
    try {
        UnitOfWork work(*db);
        DeleteVisitRecordRows(*db, ghh);
        work.commit();
    } catch (const DbError& e) {
        ShowDBError(caption, e);
        return;
    }
    ClearRecordPage();
    ShowPage();
}

void TRecordPage::ResetPage()
{
    visit().CurOperYwdh.RecordId = DbId();
    m_lists.SetEditing(false);
    ClearRecordPage();
}

void TRecordPage::NewDocument()
{
    if (!m_frame || visit().CurGhxx.GHH000.trimmed().isEmpty())
        return;
    setWriter();
    setDateTimeMask(true);
    MEdtJzrq->setText(ServerNow().toString(QStringLiteral("yyyyMMddhhmm")));
    visit().EditFlagRecord = 2;
    PgConBl->setTabVisible(PgConBl->indexOf(TsCz), true);
    PgConBl->setCurrentWidget(TsCz);
    ChkBoxZRZY->setEnabled(true);
    m_frame->SetButtonState(OperMode::Add);
    m_frame->SetPageReadOnly(false, PageTag::Record);
    m_lists.SetEditing(true);
    applyFirstVisitDefaults();
    m_grids->FocusWestern(0, m_lists.Western().columnOf(QStringLiteral("ZDMC00")));
}

void TRecordPage::BeginEdit()
{
    if (!m_frame || visit().CurGhxx.GHH000.trimmed().isEmpty())
        return;
    BeginRecordEdit();
    if (!editing())
        return;
    m_grids->FocusWestern(0, m_lists.Western().columnOf(QStringLiteral("ZDMC00")));
}

void TRecordPage::CancelEdit(bool activePage)
{
    // The typed diagnoses go with any cancelled edit (they may have been typed beside a
    // prescription).
    m_lists.CancelChanges();
    m_lists.SetEditing(false);
    if (!activePage)
        return;
    ClearRecordPage();
    if (m_frame && !visit().CurGhxx.GHH000.trimmed().isEmpty())
        ShowVisitRecord(visit().CurGhxx.GHID00);
}

void TRecordPage::SetReadOnly(bool readOnly)
{
    const QColor colour = m_settings.readOnlyColour > 0
                              ? QColor(m_settings.readOnlyColour & 0xFF, (m_settings.readOnlyColour >> 8) & 0xFF,
                                       (m_settings.readOnlyColour >> 16) & 0xFF)
                              : QColor(255, 243, 232);
    auto paint = [readOnly, colour](QWidget* w) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, readOnly ? colour : QApplication::palette().color(QPalette::Base));
        w->setPalette(p);
    };
    for (QTextEdit* e : m_sections) {
        e->setReadOnly(readOnly);
        paint(e);
    }
    for (QLineEdit* e : {REdtZs, UEdtWd, UEdtXl, UEdtHx, UEdtSsy, UEdtSzy, UEdtFzWd, UEdtFzXl, UEdtFzHx, UEdtFzSsy,
                         UEdtFzSzy, edtFBRQ00, DateEdit1}) {
        e->setReadOnly(readOnly);
        paint(e);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ECmbSz, ECmbSt, EcmbMx, ECmbFzSz, ECmbFzst, ECmbFzMx,
                                                      Check_CZ_LGBZ, Check_FZ_LGBZ, ExCBox_CZ_YYLB, DateEdit_CZ_YYRQ,
                                                      ExCBox_FZ_YYLB, DateEdit_FZ_YYRQ})
        w->setEnabled(!readOnly);
    paint(redtBLNR);
    if (readOnly)
        ChkBoxZRZY->setEnabled(false);
    m_lists.SetEditing(!readOnly);
}

void TRecordPage::navigateBrowse(bool next)
{
    DbSession* db = session();
    if (!db || visit().CurBrxx.BRID00.isNone())
        return;
    const DbId from = !visit().CurOperYwdh.RecordId.isNone() ? visit().CurOperYwdh.RecordId : openVisit();
    const DbId found = NeighbourRecordVisit(*db, visit().CurBrxx.BRID00, from, next);
    if (found.isNone()) {
        if (m_frame)
            m_frame->SetCommandEnabled(next ? EncounterCommand::TBtnLast : EncounterCommand::TBtnPrev, false);
        return;
    }
    visit().CurOperYwdh.RecordId = found;
    if (!editing())
        ClearRecordPage();
    LoadVisitRecord(found);
    if (m_frame) {
        m_frame->SetCommandEnabled(next ? EncounterCommand::TBtnPrev : EncounterCommand::TBtnLast, true);
        // Another visit's record is shown only: it is modified or deleted from its own visit.
        const bool own = found == openVisit();
        m_frame->SetCommandEnabled(EncounterCommand::TBtnEdit, own);
        m_frame->SetCommandEnabled(EncounterCommand::TBtnDel, own);
    }
    if (browseActive())
        TsBlnrShow();
}

void TRecordPage::Quote(bool next)
{
    DbSession* db = session();
    // Nothing is quoted into the composed text, nor without a patient.
    if (!db || browseActive() || visit().CurBrxx.BRID00.isNone())
        return;
    const QString kind = PgConBl->currentWidget() == TsCz ? QStringLiteral("1") : QStringLiteral("0");
    const DbId from = !visit().CurOperYwdh.RecordId.isNone() ? visit().CurOperYwdh.RecordId : openVisit();
    const DbId found = NeighbourRecordVisitOfKind(*db, visit().CurBrxx.BRID00, from, next, kind, openVisit());
    if (found.isNone()) {
        if (m_frame)
            m_frame->SetCommandEnabled(next ? EncounterCommand::TBtnLast : EncounterCommand::TBtnPrev, false);
        return;
    }
    visit().CurOperYwdh.RecordId = found;
    LoadVisitRecord(found);
    if (m_frame)
        m_frame->SetCommandEnabled(next ? EncounterCommand::TBtnPrev : EncounterCommand::TBtnLast, true);
}

void TRecordPage::Browse(bool next)
{
    navigateBrowse(next);
}

int TRecordPage::EditFlag() const
{
    return visit().EditFlagRecord;
}

void TRecordPage::EditedPageActivated()
{
    if (browseActive())
        PgConBl->setCurrentWidget(PgConBl->isTabVisible(PgConBl->indexOf(TsCz)) ? TsCz : TsFz);
    m_grids->FocusWestern(0, m_lists.Western().columnOf(QStringLiteral("ZDMC00")));
}

bool TRecordPage::FunctionKey(int key)
{
    if (key != Qt::Key_F1 || !m_grids)
        return false;
    const bool firstVisit = PgConBl->isTabVisible(PgConBl->indexOf(TsCz));
    if (!firstVisit && !PgConBl->isTabVisible(PgConBl->indexOf(TsFz)))
        return false;
    PgConBl->setCurrentWidget(firstVisit ? TsCz : TsFz);
    m_grids->PgConBl->setCurrentIndex(firstVisit ? 0 : 1);
    TDictGrid* grid = firstVisit ? m_grids->DbgridEhXyzd : m_grids->DBGridEhFzxyzd;
    if (!grid)
        return false;
    const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
    if (grid->model() && grid->model()->rowCount() > 0)
        grid->setCurrentIndex(grid->model()->index(row, 0));
    grid->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void TRecordPage::WindowActivated()
{
    setWriter();
}

void TRecordPage::FocusTcmDiagnoses()
{
    TDictGrid* tcm = followUpActive() ? m_grids->DbGridEhFzzyzd : m_grids->DbGridEhZyzd;
    if (!tcm->isVisibleTo(this) || !tcm->isEnabled())
        return;
    m_grids->FocusTcm(0, m_lists.Tcm().columnOf(QStringLiteral("ZDMC00")));
}

QWidget* TRecordPage::HistoryEditor() const
{
    return REdtBs;
}

IEncounterPage::TRecordEntryTexts TRecordPage::RecordEntryTexts() const
{
    return {REdtZs->text(), REdtBs->toPlainText(), REdtBqbh->toPlainText()};
}

// ---- the save -----------------------------------------------------------------------------

void TRecordPage::collectDraft(TRecordDraft& d)
{
    const bool first = !followUpActive();
    d.firstVisit = first;
    d.dateDigits = RpDigits(MEdtJzrq->text());
    d.complaint = REdtZs->text();
    if (first) {
        d.TW0000 = UEdtWd->text();
        d.XTCS00 = UEdtXl->text();
        d.HXCS00 = UEdtHx->text();
        d.SSY000 = UEdtSsy->text();
        d.SZY000 = UEdtSzy->text();
        d.SZ0000 = ECmbSz->currentText();
        d.ST0000 = ECmbSt->currentText();
        d.MX0000 = EcmbMx->currentText();
        d.BS0000 = RpRich(REdtBs);
        d.TGJC00 = RpRich(REdtTgjc);
        d.SYSJC0 = RpRich(REdtJyjc);
        d.ZDCLNR = RpRich(REdtCl);
        d.onsetText = edtFBRQ00->text();
        d.observed = Check_CZ_LGBZ->isChecked();
    } else {
        d.TW0000 = UEdtFzWd->text();
        d.XTCS00 = UEdtFzXl->text();
        d.HXCS00 = UEdtFzHx->text();
        d.SSY000 = UEdtFzSsy->text();
        d.SZY000 = UEdtFzSzy->text();
        d.SZ0000 = ECmbFzSz->currentText();
        d.ST0000 = ECmbFzst->currentText();
        d.MX0000 = ECmbFzMx->currentText();
        d.BS0000 = RpRich(REdtBqbh);
        d.TGJC00 = RpRich(REdtFztgjc);
        d.ZDCLNR = RpRich(REdtFzcl);
        d.onsetText = DateEdit1->text();
        d.observed = Check_FZ_LGBZ->isChecked();
    }
    d.firstVisitOnsetText = edtFBRQ00->text();
    d.admissionDay = ChkBoxZRZY->isChecked();
    TExpandComboBox* kind = first ? ExCBox_CZ_YYLB : ExCBox_FZ_YYLB;
    QWidget* panel = first ? Pnl_CZ_YYLB : Pnl_FZ_YYLB;
    QLineEdit* date = first ? DateEdit_CZ_YYRQ : DateEdit_FZ_YYRQ;
    d.appointment.panelVisible = !panel->isHidden();
    d.appointment.index = kind->currentIndex();
    d.appointment.code = kind->currentValue();
    d.appointment.text = kind->currentText();
    d.appointment.dateVisible = !date->isHidden();
    d.appointment.dateText = date->text();
    if (m_frame)
        d.appointment.flags =
            first ? m_frame->State().FFirstVisitAppointmentFlags : m_frame->State().FFollowUpAppointmentFlags;
    if (PatientPanel)
        d.patientPanel = PatientPanel();
    d.composeInput = composeInput(true);
}

void TRecordPage::focusField(TRecordField f)
{
    const bool first = !followUpActive();
    switch (f) {
    case TRecordField::AppointmentKind:
        FocusRefusedField(first ? ExCBox_CZ_YYLB : ExCBox_FZ_YYLB);
        break;
    case TRecordField::AppointmentDate:
        FocusRefusedField(first ? DateEdit_CZ_YYRQ : DateEdit_FZ_YYRQ);
        break;
    case TRecordField::Phone:
        if (FocusPhone)
            FocusPhone();
        break;
    case TRecordField::OnsetDate:
        FocusRefusedField(edtFBRQ00);
        break;
    case TRecordField::None:
        break;
    }
}

void TRecordPage::recordSaved(const TRecordDraft& d, const QByteArray& composed)
{
    if (m_frame)
        m_frame->State().FRecordExists = true;
    PgConBl->setTabVisible(PgConBl->indexOf(d.firstVisit ? TsFz : TsCz), false);
    visit().CurOperYwdh.RecordId = openVisit();
    if (d.patientPanel) {
        if (WsParams.YS_YSSFBJDZDXX == QStringLiteral("Y")) {
            visit().CurGhxx.ZDFF00 = d.patientPanel->ZDFF00;
            visit().CurGhxx.ZLFA00 = d.patientPanel->ZLFA00;
        }
        if (PatientPanelSaved)
            PatientPanelSaved(*d.patientPanel);
    }
    if (!composed.isEmpty())
        RpSetRich(redtBLNR, composed);
    for (QTextEdit* e : m_sections)
        e->document()->setModified(false);
}

// ---- the record documents -----------------------------------------------------------------

namespace {

TRecordPageTexts RpPageTexts(const TRecordPage& p)
{
    TRecordPageTexts t;
    t.dateDigits = RpDigits(p.MEdtJzrq->text());
    t.time = p.MEdtJzsj->text();
    t.deptName = p.EdtJzksmc->text();
    t.complaint = p.REdtZs->text();
    t.history = p.REdtBs->toPlainText();
    t.examination = p.REdtTgjc->toPlainText();
    t.auxiliary = p.REdtJyjc->toPlainText();
    t.handling = p.REdtCl->toPlainText();
    return t;
}

}  // namespace

void TRecordPage::MitemTZBSClick()
{
    PrintRecordDocument(QStringLiteral("体质辨识"), ConstitutionValues(visit(), RpPageTexts(*this), false),
                        WsParams.YS_BLPrinter.trimmed(), window());
    if (m_frame && ShowYesNo(QStringLiteral("是否打印处方"), QStringLiteral("询问")))
        PrintVisitUnpaidPrescriptions(m_frame->Session(), openVisit());
}

void TRecordPage::MitemYBBLDYClick()
{
    PrintRecordDocument(QStringLiteral("医保病历"), ConstitutionValues(visit(), RpPageTexts(*this), true),
                        WsParams.YS_BLPrinter.trimmed(), window());
}

void TRecordPage::MitemMXBZDSClick()
{
    if (!m_frame || visit().CurGhxx.GHH000.trimmed().isEmpty())
        return;
    QList<QPair<QString, QString>> western;
    TCachedRowsModel& w = m_lists.Western();
    for (int r = 0; r < w.rowCount(); ++r)
        western.append({w.text(r, QStringLiteral("ZZDBZ0")), w.text(r, QStringLiteral("ZDMC00"))});
    const QModelIndex current = (followUpActive() ? m_grids->DBGridEhFzxyzd : m_grids->DbgridEhXyzd)->currentIndex();
    const QString diagnosis = MainDiagnosisText(western, current.isValid() ? current.row() : 0);
    PrintRecordDocument(QStringLiteral("慢性病诊断书"), CertificateValues(m_frame->Session(), visit(), RpPageTexts(*this), diagnosis),
                        WsParams.YS_BLPrinter.trimmed(), window());
}

void TRecordPage::MitemZQTYSDYClick()
{
    if (!m_frame || visit().CurGhxx.GHH000.trimmed().isEmpty())
        return;
    const QList<TDocumentValues> consents = ConsentValues(m_frame->Session(), visit().CurGhxx.GHH000);
    if (consents.isEmpty()) {
        MessageBoxes().msgBox(QStringLiteral("该挂号号底下无用药知情同意书信息！"), IMessageBoxes::Information,
                              QStringLiteral("提示"));
        return;
    }
    const QString printer =
        !WsParams.YS_BLPrinter.trimmed().isEmpty() ? WsParams.YS_BLPrinter.trimmed() : WsParams.YS_CFPrinter.trimmed();
    for (const TDocumentValues& v : consents)
        if (!PrintRecordDocument(QStringLiteral("知情同意书"), v, printer, window()) &&
            !QFileInfo::exists(RecordDocumentFile(QStringLiteral("知情同意书"))))
            return;
}

QString TRecordPage::caption() const
{
    // Inside the main window's workspace the page's window() is the main window; its boxes
    // carry the encounter window's own title.
    return WindowCaption ? WindowCaption() : window()->windowTitle();
}

VisitContext& TRecordPage::visit()
{
    return m_frame ? m_frame->Visit() : m_noVisit;
}

const VisitContext& TRecordPage::visit() const
{
    return m_frame ? m_frame->Visit() : m_noVisit;
}

#include "record/RecordPage.h"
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
#include "widgets/RecordFormParts.h"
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

// The record page built: its header, toolbar, first-visit, follow-up and browse sheets,
// its menus, and the keys and focus of its editors.

using namespace RecordPageParts;

// ---- building the page ---------------------------------------------------------------------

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
    // The record keeps a temperature of 4 characters with one decimal, the others as counts.
    static const struct {
        const char* pattern;
        int maxLength;
    } checks[] = {{"\\d{0,3}(\\.\\d?)?", 4}, {"\\d{0,3}", 3}, {"\\d{0,2}", 2}, {"\\d{0,3}", 3}, {"\\d{0,3}", 3}};
    RecordFormParts::TVitalEdits edits;
    QWidget* line = RecordFormParts::VitalsLine(
        parent, prefix, QStringLiteral("mmHg"),
        [this](QWidget* on, const QString& name, int slot) {
            QLineEdit* e = RpVital(on, name, checks[slot].pattern, checks[slot].maxLength);
            e->installEventFilter(this);
            return e;
        },
        edits);
    *t = edits.temperature;
    *p = edits.pulse;
    *r = edits.breathing;
    *sys = edits.systolic;
    *dia = edits.diastolic;
    return line;
}

QWidget* TRecordPage::tonguePanel(QWidget* parent, const char* name, TExpandComboBox** tongue,
                                  TExpandComboBox** coating, TExpandComboBox** pulse, const char* tongueName,
                                  const char* coatingName, const char* pulseName)
{
    QComboBox* made[3] = {};
    QWidget* panel = RecordFormParts::TonguePanel(
        parent, name, tongueName, coatingName, pulseName,
        [this](QWidget* on, const char* n) -> QComboBox* {
            auto* c = new TExpandComboBox(on);
            c->setObjectName(QLatin1String(n));
            c->setEditable(true);
            // The record keeps 40 characters of each.
            c->lineEdit()->setMaxLength(40);
            c->setMinimumWidth(100);
            c->installEventFilter(this);
            return c;
        },
        &made[0], &made[1], &made[2]);
    *tongue = static_cast<TExpandComboBox*>(made[0]);
    *coating = static_cast<TExpandComboBox*>(made[1]);
    *pulse = static_cast<TExpandComboBox*>(made[2]);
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

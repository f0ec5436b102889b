#include "public_health/TfrmCR_CRBDJ0.h"
#include "common/ReportCardOpening.h"
#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "public_health/ReportCardControls.h"
#include "public_health/ReportCardStore.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The colour of a locked field: 15266815 ($00E8F3FF), a light cream.
const QColor kLockedFieldColour = DelphiColour(15266815);

QString CardRowText(const DbResult& row, const char* column)
{
    return row.value(QString::fromLatin1(column)).toString();
}

QString CardRowTrimmed(const DbResult& row, const char* column)
{
    return CardRowText(row, column).trimmed();
}

QLineEdit* NewCardEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QComboBox* NewCardCombo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}

TExpandComboBox* NewPlaceCombo(QWidget* parent, const char* name)
{
    auto* c = new TExpandComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(90);
    return c;
}

TCardDatePicker* NewCardPicker(QWidget* parent, const char* name, TCardDatePicker::Kind kind, bool withBox = false)
{
    auto* p = new TCardDatePicker(kind, withBox, parent);
    p->setObjectName(QString::fromLatin1(name));
    return p;
}

TInputEditBDE* NewCardLookup(QWidget* parent, const char* name)
{
    auto* e = new TInputEditBDE(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QLabel* CardCaption(QWidget* parent, const QString& text, bool required = false)
{
    auto* l = new QLabel(text, parent);
    if (required) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        l->setPalette(p);
    }
    return l;
}

// Chooses the item of that text (none when there is none) without telling the box's handlers.
void SelectItemQuietly(QComboBox* box, const QString& value)
{
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findText(value, Qt::MatchExactly));
}

// A disease lookup over the disease dictionary's view.
TQueryOption DiseaseLookupOption(bool coloured)
{
    TQueryOption o;
    o.TableName = QStringLiteral("vw_xt_icd900");
    o.RecordNumber = 30;
    o.FieldNumber = 4;
    o.FieldList = {QStringLiteral("JBMC00"), QStringLiteral("诊断名称"), QStringLiteral("200"), QStringLiteral("是"),
                   QStringLiteral("ICD900"), QStringLiteral("诊断码"),   QStringLiteral("80"),  QStringLiteral("是"),
                   QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("80"),  QStringLiteral("是"),
                   QStringLiteral("WBSM00"), QStringLiteral("五笔首码"), QStringLiteral("80"),  QStringLiteral("是")};
    o.InputFieldBM = QStringLiteral("ICD900");
    o.InputFieldMC = QStringLiteral("JBMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    if (coloured)
        o.ColorFieldName = QStringLiteral("COLOUR");
    return o;
}

}  // namespace

// The window's widgets, created by its building steps.
struct TReportCardWindow::Ui {
    // ---- toolbar ------------------------------------------------------------------------
    QWidget* ToolBar1 = nullptr;
    QToolButton* TBtnAdd = nullptr;      // 新增
    QToolButton* TBtnEdit = nullptr;     // 修改(&E)
    QToolButton* TBtnSave = nullptr;     // 保存(&S)
    QToolButton* TBtnCancel = nullptr;   // 取消(&C)
    QToolButton* TBtnRefresh = nullptr;  // 刷新(&R)
    QToolButton* btnQR = nullptr;        // 确认(&Q)
    QToolButton* TBtnExit = nullptr;     // 关闭(&X)
    // The attached cards, the print and the export (ReportCardAttached.cpp).
    QToolButton* BtnEditFK = nullptr;    // 修改附卡
    QToolButton* btnprint = nullptr;     // 打印(&P)
    QToolButton* BtnPrintFK = nullptr;   // 附卡打印
    QToolButton* btnExport = nullptr;    // 导出(&D)

    // ---- card number and kind -------------------------------------------------------------
    QWidget* Panel2 = nullptr;
    QLabel* LbllKPBH = nullptr;
    TInputEditBDE* InputEdit_KPBH = nullptr;
    QComboBox* EcbKPLX = nullptr;  // older layout

    // ---- the patient panel ----------------------------------------------------------------
    QWidget* pnlJBXX = nullptr;
    QComboBox* EcbHZXM = nullptr;
    QLineEdit* EdtHEJZ = nullptr;
    QLineEdit* EdtKS = nullptr;
    QLineEdit* EdtCH = nullptr;  // older layout
    QLineEdit* EdtSFZH = nullptr;
    QComboBox* EcbXB = nullptr;
    TCardDatePicker* dtpCSRQ = nullptr;
    QLineEdit* EdtNL = nullptr;
    QWidget* Panel_SZNL = nullptr;  // the actual age (newer layout: panel_SZNL)
    QLineEdit* Edt_SZNL = nullptr;
    QLineEdit* EdtGZDW = nullptr;
    QLineEdit* EdtLXDH = nullptr;
    QComboBox* EcbBRSY = nullptr;  // older layout
    QComboBox* EcbZY = nullptr;    // older layout
    QLineEdit* EdtQTZY = nullptr;  // newer layout
    TExpandComboBox* EcbSheng = nullptr;
    TExpandComboBox* EcbShi = nullptr;
    TExpandComboBox* EcbXian = nullptr;
    TExpandComboBox* EcbXiang = nullptr;
    QLineEdit* EcbSZC = nullptr;
    QLineEdit* EcbMP = nullptr;
    QLineEdit* EdtLXDZ = nullptr;  // hidden
    QComboBox* EcbBLFL1 = nullptr;  // older layout
    QComboBox* EcbBLFL2 = nullptr;  // older layout
    TCardDatePicker* dtpFBRQ = nullptr;
    TCardDatePicker* dtpZDRQ = nullptr;
    TCardDatePicker* dtpZDSJ = nullptr;
    QCheckBox* ChbSWRQ = nullptr;
    TCardDatePicker* DtpSWRQ = nullptr;  // the newer layout names it dtpSWRQ
    TInputEditBDE* EdtJBMC = nullptr;
    TExpandComboBox* EcbYWXTZZ = nullptr;

    // ---- the report: on pnlJBXX in the older layout, below the diseases in the newer ----
    QWidget* Panel4 = nullptr;  // newer layout
    QLineEdit* EdtBZ = nullptr;
    TInputEditBDE* EdtDZJBMC = nullptr;
    QLineEdit* EdtTKYY00 = nullptr;
    QLineEdit* EdtBGDW = nullptr;    // newer layout
    QLineEdit* EdtBGDWDH = nullptr;  // newer layout
    TInputEditBDE* EdtTKYS = nullptr;
    TCardDatePicker* dtpTKSJ = nullptr;
    TCardDatePicker* dtpTKRQ = nullptr;

    // ---- the diseases ---------------------------------------------------------------------
    QGroupBox* GroupBox2 = nullptr;       // 甲类传染病
    QGroupBox* GroupBox1 = nullptr;       // 乙类传染病
    QGroupBox* GroupBox3 = nullptr;       // 丙类传染病
    QGroupBox* GroupBox_QTCRB = nullptr;  // 其他法定管理以及重点监测传染病
    QWidget* Panel3 = nullptr;
    QLineEdit* EdtQTCRB0 = nullptr;
    TInputEditBDE* edtJBMC_QTCRB = nullptr;  // hidden until a space in EdtQTCRB0
};

// ======================================================================================
// Creation

TReportCardWindow::TReportCardWindow(bool newLayout, DbSession& db, const TReportCardOpening& opening,
                                     QWidget* parent)
    : TfrmRootModel(parent), m_new(newLayout), m_db(db), ui(std::make_unique<Ui>()), m_opening(opening)
{
    setWindowFlags(Qt::Dialog);
    setWindowTitle(QStringLiteral("传染病登记"));
    BuildWindow();
    ConfigureLookups();
    WireHandlers();
    // FormCreate: the newer layout's choice texts start empty.
    OriginText.clear();
    OccupationText.clear();
    CaseClassText.clear();
    CaseCourseText.clear();
    CardKindText.clear();
}

TReportCardWindow::~TReportCardWindow() = default;

TfrmCR_CRBDJ0::TfrmCR_CRBDJ0(DbSession& db, const TReportCardOpening& opening, QWidget* parent)
    : TReportCardWindow(false, db, opening, parent)
{
    setObjectName(QStringLiteral("frmCR_CRBDJ0"));
}

TfrmCR_CRBDJ0_NEW::TfrmCR_CRBDJ0_NEW(DbSession& db, const TReportCardOpening& opening, QWidget* parent)
    : TReportCardWindow(true, db, opening, parent)
{
    setObjectName(QStringLiteral("frmCR_CRBDJ0_NEW"));
}

QCheckBox* TReportCardWindow::CheckBox(int n) const
{
    return n >= 1 && n <= kLastBox ? m_boxes[size_t(n)] : nullptr;
}

qint64 TReportCardWindow::PatientId() const
{
    return m_opening.CardPatientId.isNone() ? 0 : m_opening.CardPatientId.value();
}

QString TReportCardWindow::VisitIdText() const
{
    return m_opening.CardVisitId.isNone() ? QString() : m_opening.CardVisitId.toString();
}

DbSession& TReportCardWindow::Db() const
{
    return m_db;
}

bool TReportCardWindow::CardLoaded() const
{
    return qryJBXX.size() > 0;
}

void TReportCardWindow::BuildWindow()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    ui->ToolBar1 = new QWidget(this);
    ui->ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto* tools = new QHBoxLayout(ui->ToolBar1);
    tools->setContentsMargins(4, 2, 4, 2);
    const auto tool = [this, tools](const char* name, const char* caption) {
        auto* b = new QToolButton(ui->ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFocusPolicy(Qt::NoFocus);
        tools->addWidget(b);
        return b;
    };
    ui->TBtnAdd = tool("TBtnAdd", "新增");
    ui->TBtnEdit = tool("TBtnEdit", "修改(&E)");
    ui->BtnEditFK = tool("BtnEditFK", "修改附卡");
    ui->TBtnSave = tool("TBtnSave", "保存(&S)");
    ui->TBtnCancel = tool("TBtnCancel", "取消(&C)");
    ui->TBtnRefresh = tool("TBtnRefresh", "刷新(&R)");
    ui->btnQR = tool("btnQR", "确认(&Q)");
    ui->btnprint = tool("btnprint", "打印(&P)");
    ui->BtnPrintFK = tool("BtnPrintFK", "附卡打印");
    ui->btnExport = tool("btnExport", "导出(&D)");
    ui->TBtnExit = tool("TBtnExit", "关闭(&X)");
    tools->addStretch(1);
    outer->addWidget(ui->ToolBar1);

    QWidget* body = this;
    QVBoxLayout* content = nullptr;
    if (m_new) {
        // The newer layout scrolls its content.
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("ScrollBox1"));
        scroll->setWidgetResizable(true);
        body = new QWidget(scroll);
        body->setObjectName(QStringLiteral("ScrollContent"));
        content = new QVBoxLayout(body);
        scroll->setWidget(body);
        outer->addWidget(scroll, 1);
    } else {
        content = new QVBoxLayout;
        content->setContentsMargins(4, 2, 4, 2);
        outer->addLayout(content, 1);
    }

    ui->Panel2 = new QWidget(body);
    ui->Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* numberRow = new QHBoxLayout(ui->Panel2);
    numberRow->setContentsMargins(0, 0, 0, 0);
    numberRow->addWidget(CardCaption(ui->Panel2, QStringLiteral("卡片编号：")));
    ui->LbllKPBH = new QLabel(ui->Panel2);
    ui->LbllKPBH->setObjectName(QStringLiteral("LbllKPBH"));
    ui->LbllKPBH->setMinimumWidth(80);
    numberRow->addWidget(ui->LbllKPBH);
    ui->InputEdit_KPBH = NewCardLookup(ui->Panel2, "InputEdit_KPBH");
    ui->InputEdit_KPBH->setToolTip(QStringLiteral("空格键可调出本次已经报告的报告卡"));
    ui->InputEdit_KPBH->setFixedWidth(140);
    ui->InputEdit_KPBH->hide();
    numberRow->addWidget(ui->InputEdit_KPBH);
    numberRow->addStretch(1);
    content->addWidget(ui->Panel2);

    ui->pnlJBXX = BuildPatientPanel();
    ui->pnlJBXX->setParent(body);
    content->addWidget(ui->pnlJBXX);
    content->addWidget(BuildDiseaseGroups(body));

    ui->Panel3 = new QWidget(body);
    ui->Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* other = new QHBoxLayout(ui->Panel3);
    other->setContentsMargins(0, 0, 0, 0);
    other->addWidget(CardCaption(ui->Panel3, QStringLiteral("其他法定管理以及重点监测传染病：")));
    ui->EdtQTCRB0 = NewCardEdit(ui->Panel3, "EdtQTCRB0", 100);
    ui->EdtQTCRB0->setToolTip(QStringLiteral("空格可弹出诊断选择界面"));
    other->addWidget(ui->EdtQTCRB0, 1);
    content->addWidget(ui->Panel3);
    // The lookup of further diseases lies over the other-disease text while it is used.
    ui->edtJBMC_QTCRB = NewCardLookup(ui->Panel3, "edtJBMC_QTCRB");
    ui->edtJBMC_QTCRB->hide();

    if (m_new) {
        ui->Panel4 = BuildReportPanel(body);
        content->addWidget(ui->Panel4);
    }
    content->addStretch(1);
}

QWidget* TReportCardWindow::BuildPatientPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlJBXX"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 2, 0, 2);
    grid->setHorizontalSpacing(6);
    PanelGrid g{panel, grid};
    AddNameRows(g);
    AddActualAgeRow(g);
    AddOriginRows(g);
    AddAddressRow(g);
    if (m_new) {
        AddChoiceRow(g, "患者职业*", kFirstOccupationBox, kLastOccupationBox, 6);
        AddChoiceRow(g, "病历分类*", kFirstCaseClassBox, kChronicBox, 6);
    }
    AddDateRow(g);
    AddDiseaseRow(g);
    return panel;
}

QLabel* TReportCardWindow::PanelCaption(const PanelGrid& g, const char* oldText, const char* newText,
                                        bool required) const
{
    return CardCaption(g.panel, QString::fromUtf8(m_new ? newText : oldText), required && !m_new);
}

QWidget* TReportCardWindow::LockOnPanel(QWidget* w)
{
    m_jbxxControls.push_back(w);
    return w;
}

void TReportCardWindow::AddNameRows(PanelGrid& g)
{
    if (!m_new) {
        ui->EcbKPLX = NewCardCombo(g.panel, "EcbKPLX", OldCardKindItems());
        g.grid->addWidget(PanelCaption(g, "卡片类型", "", false), g.row, 0);
        g.grid->addWidget(LockOnPanel(ui->EcbKPLX), g.row, 1);
        ++g.row;
    }

    ui->EcbHZXM = new QComboBox(g.panel);
    ui->EcbHZXM->setObjectName(QStringLiteral("EcbHZXM"));
    ui->EcbHZXM->setEditable(true);
    ui->EcbHZXM->setInsertPolicy(QComboBox::NoInsert);
    ui->EcbHZXM->lineEdit()->setMaxLength(40);
    ui->EdtHEJZ = NewCardEdit(g.panel, "EdtHEJZ", 30);
    ui->EdtKS = NewCardEdit(g.panel, "EdtKS", 0);
    ui->EdtKS->setEnabled(false);
    ui->EdtSFZH = NewCardEdit(g.panel, "EdtSFZH", 60);
    ui->EcbXB = NewCardCombo(g.panel, "EcbXB", {QStringLiteral("男"), QStringLiteral("女")});
    ui->dtpCSRQ = NewCardPicker(g.panel, "dtpCSRQ", TCardDatePicker::DateKind, true);
    ui->EdtNL = NewCardEdit(g.panel, "EdtNL", 3);

    g.grid->addWidget(PanelCaption(g, "患者姓名", "患者姓名*", true), g.row, 0);
    g.grid->addWidget(LockOnPanel(ui->EcbHZXM), g.row, 1);
    g.grid->addWidget(PanelCaption(g, "家长姓名", "家长姓名", false), g.row, 2);
    g.grid->addWidget(LockOnPanel(ui->EdtHEJZ), g.row, 3);
    if (!m_new) {
        ui->EdtCH = NewCardEdit(g.panel, "EdtCH", 0);
        ui->EdtCH->setEnabled(false);
        g.grid->addWidget(PanelCaption(g, "科    室", "", false), g.row, 4);
        g.grid->addWidget(LockOnPanel(ui->EdtKS), g.row, 5);
        g.grid->addWidget(PanelCaption(g, "床    号", "", false), g.row, 6);
        g.grid->addWidget(LockOnPanel(ui->EdtCH), g.row, 7);
    }
    ++g.row;
    g.grid->addWidget(PanelCaption(g, "身份证号", "身份证号", false), g.row, 0);
    g.grid->addWidget(LockOnPanel(ui->EdtSFZH), g.row, 1);
    g.grid->addWidget(PanelCaption(g, "性    别", "性   别*", true), g.row, 2);
    g.grid->addWidget(LockOnPanel(ui->EcbXB), g.row, 3);
    g.grid->addWidget(PanelCaption(g, "出生日期", "出生日期*", true), g.row, 4);
    g.grid->addWidget(LockOnPanel(ui->dtpCSRQ), g.row, 5);
    g.grid->addWidget(PanelCaption(g, "年    龄", "年    龄", false), g.row, 6);
    g.grid->addWidget(LockOnPanel(ui->EdtNL), g.row, 7);
    if (m_new)
        ui->EdtNL->hide();
    ++g.row;
}

void TReportCardWindow::AddActualAgeRow(PanelGrid& g)
{
    ui->Panel_SZNL = new QWidget(g.panel);
    ui->Panel_SZNL->setObjectName(m_new ? QStringLiteral("panel_SZNL") : QStringLiteral("Panel_SZNL"));
    auto* actual = new QHBoxLayout(ui->Panel_SZNL);
    actual->setContentsMargins(0, 0, 0, 0);
    actual->addWidget(new QLabel(m_new ? QStringLiteral("(如出生日期不详，实足年龄") : QStringLiteral("实足年龄"),
                                 ui->Panel_SZNL));
    ui->Edt_SZNL = NewCardEdit(ui->Panel_SZNL, "Edt_SZNL", 10);
    ui->Edt_SZNL->setFixedWidth(50);
    actual->addWidget(ui->Edt_SZNL);
    m_ageUnitControls.push_back(ui->Edt_SZNL);
    for (int box : CardGroupBoxes(TCardBoxGroup::AgeUnit)) {
        auto* b = new QCheckBox(CardBoxCaption(box, m_new), ui->Panel_SZNL);
        b->setObjectName(QStringLiteral("CheckBox%1").arg(box));
        m_boxes[size_t(box)] = b;
        actual->addWidget(b);
        m_ageUnitControls.push_back(b);
    }
    actual->addStretch(1);
    g.grid->addWidget(ui->Panel_SZNL, g.row, 0, 1, 4);

    ui->EdtGZDW = NewCardEdit(g.panel, "EdtGZDW", 200);
    ui->EdtLXDH = NewCardEdit(g.panel, "EdtLXDH", 30);
    g.grid->addWidget(PanelCaption(g, "工作单位", "工作单位", false), g.row, 4);
    g.grid->addWidget(LockOnPanel(ui->EdtGZDW), g.row, 5);
    g.grid->addWidget(PanelCaption(g, "联系电话", "联系电话", false), g.row, 6);
    g.grid->addWidget(LockOnPanel(ui->EdtLXDH), g.row, 7);
    ++g.row;
}

// A row of single-choice boxes of the newer layout under its caption.
void TReportCardWindow::AddChoiceRow(PanelGrid& g, const char* text, int first, int last, int perLine)
{
    g.grid->addWidget(CardCaption(g.panel, QString::fromUtf8(text)), g.row, 0);
    auto* boxes = new QGridLayout;
    boxes->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (int box = first; box <= last; ++box, ++i) {
        auto* b = new QCheckBox(CardBoxCaption(box, true), g.panel);
        b->setObjectName(QStringLiteral("CheckBox%1").arg(box));
        m_boxes[size_t(box)] = b;
        LockOnPanel(b);
        boxes->addWidget(b, i / perLine, i % perLine);
        if (box == kOtherOccupationBox) {
            ++i;
            ui->EdtQTZY = NewCardEdit(g.panel, "EdtQTZY", 20);
            boxes->addWidget(LockOnPanel(ui->EdtQTZY), (i - 1) / perLine, (i - 1) % perLine + 1);
        }
    }
    g.grid->addLayout(boxes, g.row, 1, 1, 7);
    ++g.row;
}

void TReportCardWindow::AddOriginRows(PanelGrid& g)
{
    if (m_new) {
        AddChoiceRow(g, "报卡类别", kFirstKindBox, kLastKindBox, 6);
        AddChoiceRow(g, "病人属于*", kFirstOriginBox, kLastOriginBox, 6);
    } else {
        ui->EcbBRSY = NewCardCombo(g.panel, "EcbBRSY", OldOriginItems());
        ui->EcbZY = NewCardCombo(g.panel, "EcbZY", OldOccupationItems());
        ui->EcbBLFL1 = NewCardCombo(g.panel, "EcbBLFL1", OldCaseClassItems());
        ui->EcbBLFL2 = NewCardCombo(g.panel, "EcbBLFL2", OldCaseCourseItems());
        g.grid->addWidget(PanelCaption(g, "病人属于", "", true), g.row, 0);
        g.grid->addWidget(LockOnPanel(ui->EcbBRSY), g.row, 1);
        g.grid->addWidget(PanelCaption(g, "职    业", "", true), g.row, 2);
        g.grid->addWidget(LockOnPanel(ui->EcbZY), g.row, 3);
        g.grid->addWidget(PanelCaption(g, "病历分类", "", true), g.row, 4);
        auto* classes = new QHBoxLayout;
        classes->addWidget(LockOnPanel(ui->EcbBLFL1));
        classes->addWidget(LockOnPanel(ui->EcbBLFL2));
        g.grid->addLayout(classes, g.row, 5, 1, 3);
        ++g.row;
    }
}

void TReportCardWindow::AddAddressRow(PanelGrid& g)
{
    ui->EcbSheng = NewPlaceCombo(g.panel, "EcbSheng");
    ui->EcbShi = NewPlaceCombo(g.panel, "EcbShi");
    ui->EcbXian = NewPlaceCombo(g.panel, "EcbXian");
    ui->EcbXiang = NewPlaceCombo(g.panel, "EcbXiang");
    ui->EcbSZC = NewCardEdit(g.panel, "EcbSZC", 40);
    ui->EcbMP = NewCardEdit(g.panel, "EcbMP", 40);
    ui->EdtLXDZ = NewCardEdit(g.panel, "EdtLXDZ", 200);
    ui->EdtLXDZ->hide();
    g.grid->addWidget(PanelCaption(g, "现住地址", "现地址（祥填）*", true), g.row, 0);
    auto* address = new QHBoxLayout;
    const auto place = [&](QWidget* w, const char* unit) {
        address->addWidget(LockOnPanel(w), 1);
        address->addWidget(new QLabel(QString::fromUtf8(unit), g.panel));
    };
    place(ui->EcbSheng, "省");
    place(ui->EcbShi, "市");
    place(ui->EcbXian, "县(区)");
    place(ui->EcbXiang, "乡(镇、街道)");
    place(ui->EcbSZC, "村");
    place(ui->EcbMP, "(门牌号)");
    LockOnPanel(ui->EdtLXDZ);
    g.grid->addLayout(address, g.row, 1, 1, 7);
    ++g.row;
}

void TReportCardWindow::AddDateRow(PanelGrid& g)
{
    ui->dtpFBRQ = NewCardPicker(g.panel, "dtpFBRQ", TCardDatePicker::DateKind);
    ui->dtpZDRQ = NewCardPicker(g.panel, "dtpZDRQ", TCardDatePicker::DateKind);
    ui->dtpZDSJ = NewCardPicker(g.panel, "dtpZDSJ", TCardDatePicker::TimeKind);
    ui->ChbSWRQ = new QCheckBox(QStringLiteral("死亡日期"), g.panel);
    ui->ChbSWRQ->setObjectName(QStringLiteral("ChbSWRQ"));
    ui->DtpSWRQ = NewCardPicker(g.panel, m_new ? "dtpSWRQ" : "DtpSWRQ", TCardDatePicker::DateKind);
    ui->DtpSWRQ->hide();
    g.grid->addWidget(PanelCaption(g, "发病日期", "发病日期*", true), g.row, 0);
    g.grid->addWidget(LockOnPanel(ui->dtpFBRQ), g.row, 1);
    int col = 2;
    if (m_new)
        g.grid->addWidget(new QLabel(QStringLiteral("（病原携带者填初检日期或就诊时间）"), g.panel), g.row, col++);
    g.grid->addWidget(PanelCaption(g, "诊断日期", "诊断日期*", true), g.row, col++);
    auto* diagnosed = new QHBoxLayout;
    diagnosed->addWidget(LockOnPanel(ui->dtpZDRQ));
    diagnosed->addWidget(LockOnPanel(ui->dtpZDSJ));
    g.grid->addLayout(diagnosed, g.row, col++);
    auto* death = new QHBoxLayout;
    death->addWidget(LockOnPanel(ui->ChbSWRQ));
    death->addWidget(LockOnPanel(ui->DtpSWRQ));
    g.grid->addLayout(death, g.row, col, 1, 8 - col);
    ++g.row;
}

void TReportCardWindow::AddDiseaseRow(PanelGrid& g)
{
    ui->EdtJBMC = NewCardLookup(g.panel, "EdtJBMC");
    ui->EdtJBMC->setMaxLength(100);
    ui->EcbYWXTZZ = new TExpandComboBox(g.panel);
    ui->EcbYWXTZZ->setObjectName(QStringLiteral("EcbYWXTZZ"));
    ui->EcbYWXTZZ->addItems({QStringLiteral("无"), QStringLiteral("有")});
    ui->EcbYWXTZZ->Values = {QStringLiteral("0"), QStringLiteral("1")};
    ui->EcbYWXTZZ->setCurrentIndex(0);
    LockOnPanel(ui->EdtJBMC);
    LockOnPanel(ui->EcbYWXTZZ);
    if (m_new) {
        ui->EdtJBMC->hide();
        ui->EcbYWXTZZ->hide();
    } else {
        g.grid->addWidget(PanelCaption(g, "疾病名称", "", false), g.row, 0);
        g.grid->addWidget(ui->EdtJBMC, g.row, 1);
        g.grid->addWidget(PanelCaption(g, "密切接触者有无相同症状", "", false), g.row, 2);
        g.grid->addWidget(ui->EcbYWXTZZ, g.row, 3);
        ++g.row;
        // The older layout keeps the report on the patient panel.
        BuildReportPanel(g.panel);
        int col = 0;
        const auto put = [&](const char* text, QWidget* w) {
            g.grid->addWidget(CardCaption(g.panel, QString::fromUtf8(text)), g.row, col);
            g.grid->addWidget(LockOnPanel(w), g.row, col + 1);
            col += 2;
            if (col >= 8) {
                col = 0;
                ++g.row;
            }
        };
        put("订正病名", ui->EdtDZJBMC);
        put("退卡原因", ui->EdtTKYY00);
        put("填卡医生", ui->EdtTKYS);
        put("填卡日期", ui->dtpTKRQ);
        put("填卡时间", ui->dtpTKSJ);
        put("备    注", ui->EdtBZ);
    }
}

QWidget* TReportCardWindow::BuildReportPanel(QWidget* parent)
{
    ui->EdtBZ = NewCardEdit(parent, "EdtBZ", 200);
    ui->EdtDZJBMC = NewCardLookup(parent, "EdtDZJBMC");
    ui->EdtDZJBMC->setMaxLength(60);
    ui->EdtTKYY00 = NewCardEdit(parent, "EdtTKYY00", 50);
    ui->EdtTKYS = NewCardLookup(parent, "EdtTKYS");
    ui->dtpTKRQ = NewCardPicker(parent, "dtpTKRQ", TCardDatePicker::DateKind);
    ui->dtpTKSJ = NewCardPicker(parent, "dtpTKSJ", TCardDatePicker::TimeKind);
    if (!m_new)
        return parent;

    auto* panel = parent;
    auto* lower = new QWidget(parent);
    lower->setObjectName(QStringLiteral("Panel4"));
    auto* grid = new QGridLayout(lower);
    grid->setContentsMargins(0, 2, 0, 2);
    ui->EdtBGDW = NewCardEdit(lower, "EdtBGDW", 60);
    ui->EdtBGDWDH = NewCardEdit(lower, "EdtBGDWDH", 30);
    int row = 0, col = 0;
    const auto put = [&](const char* text, QWidget* w) {
        grid->addWidget(CardCaption(lower, QString::fromUtf8(text)), row, col);
        grid->addWidget(w, row, col + 1);
        col += 2;
        if (col >= 8) {
            col = 0;
            ++row;
        }
    };
    put("科    室", ui->EdtKS);
    put("订正病名", ui->EdtDZJBMC);
    put("退卡原因", ui->EdtTKYY00);
    put("备    注", ui->EdtBZ);
    put("报告单位", ui->EdtBGDW);
    put("联系电话", ui->EdtBGDWDH);
    put("报告医生", ui->EdtTKYS);
    put("填卡日期", ui->dtpTKRQ);
    put("填卡时间", ui->dtpTKSJ);
    // The department was placed on the patient panel before the lower panel existed.
    m_jbxxControls.erase(std::remove(m_jbxxControls.begin(), m_jbxxControls.end(), ui->EdtKS), m_jbxxControls.end());
    Q_UNUSED(panel);
    return lower;
}

QWidget* TReportCardWindow::BuildDiseaseGroups(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    const auto group = [&](const char* name, const char* oldTitle, const char* newTitle, TCardBoxGroup g) {
        auto* box = new QGroupBox(QString::fromUtf8(m_new ? newTitle : oldTitle), holder);
        box->setObjectName(QString::fromLatin1(name));
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setHorizontalSpacing(2);
        grid->setVerticalSpacing(0);
        int i = 0;
        for (int n : CardGroupBoxes(g)) {
            auto* b = new QCheckBox(CardBoxCaption(n, m_new), box);
            b->setObjectName(QStringLiteral("CheckBox%1").arg(n));
            m_boxes[size_t(n)] = b;
            grid->addWidget(b, i / 6, i % 6);
            ++i;
        }
        column->addWidget(box);
        return box;
    };
    ui->GroupBox2 = group("GroupBox2", "甲类传染病", "甲类传染病*", TCardBoxGroup::ClassA);
    ui->GroupBox1 = group("GroupBox1", "乙类传染病", "乙类传染病*", TCardBoxGroup::ClassB);
    ui->GroupBox3 = group("GroupBox3", "丙类传染病", "丙类传染病*", TCardBoxGroup::ClassC);
    ui->GroupBox_QTCRB = group("GroupBox_QTCRB", "其他法定管理以及重点监测传染病", "其他法定管理以及重点监测传染病",
                           TCardBoxGroup::Further);
    return holder;
}

void TReportCardWindow::ConfigureLookups()
{
    TQueryOption cards;
    cards.TableName = QStringLiteral("YS_CRBDJ0");
    cards.RecordNumber = 30;
    cards.FieldNumber = 4;
    cards.FieldList = {QStringLiteral("KPBH00"), QStringLiteral("卡片编号"), QStringLiteral("100"), QStringLiteral("是"),
                       QStringLiteral("HZXM00"), QStringLiteral("病人姓名"), QStringLiteral("80"),  QStringLiteral("是"),
                       QStringLiteral("JBMC00"), QStringLiteral("疾病名称"), QStringLiteral("150"), QStringLiteral("是"),
                       QStringLiteral("DJID00"), QStringLiteral("内部号"),   QStringLiteral("60"),  QStringLiteral("否")};
    cards.InputFieldBM = cards.InputFieldMC = cards.InputFieldPYM = cards.InputFieldWBM = QStringLiteral("KPBH00");
    ui->InputEdit_KPBH->setQueryOption(cards);
    ui->InputEdit_KPBH->ActAsEdit = true;

    TQueryOption doctors;
    doctors.TableName = QStringLiteral("VW_ZY_YSXX00");
    doctors.RecordNumber = 30;
    doctors.FieldNumber = 6;
    doctors.FieldList = {QStringLiteral("ZWXM00"), QStringLiteral("姓名"),     QStringLiteral("80"), QStringLiteral("是"),
                         QStringLiteral("XKH000"), QStringLiteral("工号"),     QStringLiteral("60"), QStringLiteral("是"),
                         QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("60"), QStringLiteral("是"),
                         QStringLiteral("WBSM00"), QStringLiteral("五笔首码"), QStringLiteral("60"), QStringLiteral("是"),
                         QStringLiteral("BMMC00"), QStringLiteral("科室"),     QStringLiteral("80"), QStringLiteral("是"),
                         QStringLiteral("YGBH00"), QStringLiteral("职工编号"), QStringLiteral("60"), QStringLiteral("否")};
    doctors.InputFieldBM = QStringLiteral("XKH000");
    doctors.InputFieldMC = QStringLiteral("ZWXM00");
    doctors.InputFieldPYM = QStringLiteral("PYSM00");
    doctors.InputFieldWBM = QStringLiteral("WBSM00");
    ui->EdtTKYS->setQueryOption(doctors);
    ui->EdtTKYS->InputFieldIndex = svPYM;

    ui->EdtJBMC->setQueryOption(DiseaseLookupOption(true));
    ui->EdtJBMC->InputFieldIndex = svPYM;
    ui->edtJBMC_QTCRB->setQueryOption(DiseaseLookupOption(true));
    ui->edtJBMC_QTCRB->InputFieldIndex = svPYM;
    TQueryOption corrected = DiseaseLookupOption(false);
    corrected.TableName = QStringLiteral("VW_xt_icd900");
    ui->EdtDZJBMC->setQueryOption(corrected);
    ui->EdtDZJBMC->InputFieldIndex = svPYM;
}

void TReportCardWindow::WireHandlers()
{
    connect(ui->TBtnAdd, &QToolButton::clicked, this, &TReportCardWindow::TBtnAddClick);
    connect(ui->TBtnEdit, &QToolButton::clicked, this, &TReportCardWindow::TBtnEditClick);
    connect(ui->TBtnSave, &QToolButton::clicked, this, &TReportCardWindow::TBtnSaveClick);
    connect(ui->TBtnCancel, &QToolButton::clicked, this, &TReportCardWindow::TBtnCancelClick);
    connect(ui->TBtnRefresh, &QToolButton::clicked, this, &TReportCardWindow::TBtnRefreshClick);
    connect(ui->btnQR, &QToolButton::clicked, this, &TReportCardWindow::btnQRClick);
    connect(ui->TBtnExit, &QToolButton::clicked, this, &TReportCardWindow::TBtnExitClick);
    connect(ui->BtnEditFK, &QToolButton::clicked, this, &TReportCardWindow::BtnEditFKClick);
    connect(ui->btnprint, &QToolButton::clicked, this, &TReportCardWindow::btnprintClick);
    connect(ui->BtnPrintFK, &QToolButton::clicked, this, &TReportCardWindow::BtnPrintFKClick);
    connect(ui->btnExport, &QToolButton::clicked, this, &TReportCardWindow::btnExportClick);

    // The lists change by the user's choice or typing; what the card sets in code runs
    // the change handlers where the card says so.
    const auto place = [this](TExpandComboBox* box, void (TReportCardWindow::*handler)()) {
        connect(box, &QComboBox::activated, this, handler);
        connect(box->lineEdit(), &QLineEdit::textEdited, this, handler);
    };
    place(ui->EcbSheng, &TReportCardWindow::EcbShengChange);
    place(ui->EcbShi, &TReportCardWindow::EcbShiChange);
    place(ui->EcbXian, &TReportCardWindow::EcbXianChange);
    place(ui->EcbXiang, &TReportCardWindow::EcbXiangChange);
    connect(ui->EcbSZC, &QLineEdit::textChanged, this, &TReportCardWindow::EcbSZCChange);
    connect(ui->EcbMP, &QLineEdit::textChanged, this, &TReportCardWindow::EcbSZCChange);
    if (ui->EdtQTZY)
        connect(ui->EdtQTZY, &QLineEdit::textChanged, this, &TReportCardWindow::EcbSZCChange);
    connect(ui->dtpCSRQ, &TCardDatePicker::Changed, this, &TReportCardWindow::dtpCSRQChange);
    connect(ui->EdtNL, &QLineEdit::textChanged, this, &TReportCardWindow::EdtNLChange);
    connect(ui->EcbHZXM, &QComboBox::activated, this, &TReportCardWindow::EcbHZXMChange);
    connect(ui->EcbHZXM->lineEdit(), &QLineEdit::textEdited, this, &TReportCardWindow::EcbHZXMChange);
    connect(ui->ChbSWRQ, &QCheckBox::toggled, this, &TReportCardWindow::ChbSWRQClick);
    for (int n = 1; n <= kLastBox; ++n)
        if (QCheckBox* b = m_boxes[size_t(n)])
            connect(b, &QCheckBox::toggled, this, [this, n](bool on) { BoxToggled(n, on); });
    // The attached card comes with the user's own tick of 乙型, not with a card loaded.
    connect(m_boxes[7], &QCheckBox::clicked, this, &TReportCardWindow::HepatitisBoxTicked);

    for (QWidget* w : std::initializer_list<QWidget*>{ui->InputEdit_KPBH, ui->EdtNL, ui->Edt_SZNL,
                                                      ui->dtpCSRQ->Editor(), ui->EdtSFZH, ui->EdtQTCRB0,
                                                      ui->edtJBMC_QTCRB, ui->EdtJBMC})
        w->installEventFilter(this);
}

// ======================================================================================
// Showing, state and loading

void TReportCardWindow::showEvent(QShowEvent* e)
{
    TfrmRootModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    if (QScreen* screen = this->screen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    FormShow();
}

void TReportCardWindow::FormShow()
{
    // Every opener names the visit; a card without one has nothing to show.
    if (m_opening.CardVisitId.isNone()) {
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
        return;
    }
    LoadedCardNo.clear();
    try {
        const QSignalBlocker quiet(ui->EcbSheng);
        FillPlaceList(ui->EcbSheng, 1, QString(), false);
    } catch (const DbError&) {
        LoadFailed();
        return;
    }
    ApplyDisplayParameters();
    AttachedCardLink.clear();
    ui->InputEdit_KPBH->QueryOption().FilterStr = QStringLiteral(" MZID00=? ");
    ui->InputEdit_KPBH->QueryOption().FilterValues = {m_opening.CardVisitId.toDb()};
    if (FromRegistration()) {
        FillNewCard();
        SetEditState(2);
    } else {
        TBtnRefreshClick();
        SetEditState(m_opening.CardBrowseOnly ? 0 : 2);
    }
    if (m_new && CardKindText.isEmpty())
        CheckBox(kFirstKindBox)->setChecked(true);
}

void TReportCardWindow::ApplyDisplayParameters()
{
    const bool separateSyphilis = WsParams.YS_CRBDJSFQFLBMD == QLatin1String("Y");
    CheckBox(64)->setVisible(separateSyphilis);
    const auto param = [](const char* name) {
        return SysParameter ? SysParameter->GetCS(QString::fromLatin1(name), QStringLiteral("N")) : QStringLiteral("N");
    };
    CheckBox(63)->setVisible(param("YS_CRBBGKHIVSFZXSYG") != QLatin1String("Y"));
    ui->GroupBox_QTCRB->setVisible(param("YS_CRBBGKQTLCRBSFSYGX") == QLatin1String("Y"));
    if (!m_new) {
        ui->Panel_SZNL->hide();
        int h = 40;
        for (QWidget* w : std::initializer_list<QWidget*>{ui->ToolBar1, ui->Panel2, ui->pnlJBXX, ui->GroupBox2,
                                                          ui->GroupBox1, ui->GroupBox3, ui->Panel3})
            h += w->sizeHint().height();
        if (ui->GroupBox_QTCRB->isVisibleTo(this))
            h += ui->GroupBox_QTCRB->sizeHint().height();
        resize(qMax(width(), sizeHint().width()), h);
    } else {
        resize(qMax(width(), 1000), 700);
    }
}

void TReportCardWindow::FormActivate()
{
    TfrmRootModel::FormActivate();
    ui->InputEdit_KPBH->setText(ui->LbllKPBH->text());
}

void TReportCardWindow::LoadFailed()
{
    MessageBoxes().msgBox(QStringLiteral("获取病人传染病登记信息失败，有可能是脚本的问题，传染病登记窗口即将关闭！"),
                          IMessageBoxes::Information, QStringLiteral("提示"));
    QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
}

void TReportCardWindow::TBtnRefreshClick()
{
    try {
        if (const std::optional<qint64> patient = VisitPatientId(Db(), VisitIdText()))
            m_opening.CardPatientId = DbId(*patient);
    } catch (const DbError& e) {
        ShowError(e.text());
        return;
    }
    try {
        DbResult rows = OpenVisitCardRows(Db(), VisitIdText(), LoadedCardNo);
        qryJBXX = rows;
        if (rows.size() > 0)
            FillFromRow(false);
    } catch (const DbError&) {
        LoadFailed();
    }
}

void TReportCardWindow::LoadCardById(const QString& cardId)
{
    if (cardId.trimmed().isEmpty())
        return;
    try {
        DbResult rows = OpenVisitCardById(Db(), VisitIdText(), cardId.trimmed());
        if (rows.size() == 0) {
            // An id the visit does not hold: the card on screen stays, loaded as it was.
            ui->InputEdit_KPBH->setText(ui->LbllKPBH->text());
            return;
        }
        qryJBXX = rows;
        FillFromRow(true);
    } catch (const DbError&) {
        LoadFailed();
    }
}

void TReportCardWindow::SelectPlace(TExpandComboBox* box, const QString& text, bool registered)
{
    const QSignalBlocker quiet(box);
    if (!registered) {
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
        return;
    }
    const int i = box->findText(text, Qt::MatchExactly);
    if (i >= 0) {
        box->setCurrentIndex(i);
    } else {
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
}

void TReportCardWindow::SetLookupRow(TInputEditBDE* edit, const QString& name, const QString& last, int values)
{
    edit->setText(name);
    QStringList row{name};
    for (int i = 1; i < values - 1; ++i)
        row << QString();
    if (values > 1)
        row << last;
    edit->SelectedValues = row;
}

bool TReportCardWindow::NameIsFirstItem() const
{
    return ui->EcbHZXM->count() > 0 && ui->EcbHZXM->currentText() == ui->EcbHZXM->itemText(0);
}

void TReportCardWindow::FillFromRow(bool byId)
{
    qryJBXX.first();
    const DbResult& r = qryJBXX;
    const bool registered = CardRowTrimmed(r, "SFDJ00") == QStringLiteral("已登记");
    FillPatientFromRow(r, byId);
    FillOriginFromRow(r);
    FillAddressFromRow(r, registered);
    FillDatesFromRow(r);
    FillCaseClassFromRow(r, registered);
    FillReportFromRow(r, registered, byId);
    FillBoxesFromRow(r, registered, byId);
    // 14.
    ui->EcbSZC->setText(CardRowText(r, "DZC000"));
    ui->EcbMP->setText(CardRowText(r, "DZMPH0"));
    // 15.
    if (byId)
        ui->InputEdit_KPBH->setText(ui->LbllKPBH->text());
    LoadedCardNo = ui->LbllKPBH->text();
}

// Steps 1 to 3: the patient, the birth date, the actual age, work and telephone.
void TReportCardWindow::FillPatientFromRow(const DbResult& r, bool byId)
{
    // 1. the patient
    {
        const QSignalBlocker quiet(ui->EcbHZXM);
        ui->EcbHZXM->clear();
        ui->EcbHZXM->addItem(CardRowText(r, "BRXM00"));
        ui->EcbHZXM->setCurrentIndex(0);
    }
    ui->EdtHEJZ->setText(CardRowText(r, "HEJZXM"));
    ui->EdtKS->setText(CardRowText(r, "DQKSMC"));
    ui->EdtSFZH->setText(CardRowText(r, "BRZJBH"));
    SelectItemQuietly(ui->EcbXB, CardRowTrimmed(r, "BRXB00"));
    // 2. the birth date
    const QString birth = CardRowTrimmed(r, "BRCSRQ");
    if (birth.isEmpty() || birth == QLatin1String("18991231")) {
        ui->dtpCSRQ->SetChecked(false);
        ui->dtpCSRQ->SetDate(QDate(1899, 12, 31));
    } else {
        ui->dtpCSRQ->SetDate(OracleStrToDate(birth).date());
        ui->dtpCSRQ->SetChecked(true);
    }
    if (!(m_new && !byId))
        dtpCSRQChange();
    // 3.
    ui->Edt_SZNL->setText(CardRowText(r, "BRSZNL"));
    ui->EdtGZDW->setText(CardRowText(r, "TYDWMC"));
    ui->EdtLXDH->setText(CardRowText(r, "BRLXDH"));
}

// Step 4.
void TReportCardWindow::FillOriginFromRow(const DbResult& r)
{
    // 4. origin and occupation
    if (m_new) {
        OriginText = CardRowText(r, "BRLS00");
        OccupationText = CardRowText(r, "BRZY00");
        MapTextsToBoxes();
        const QString unit = CardRowTrimmed(r, "BGDWMC");
        ui->EdtBGDW->setText(unit.isEmpty() ? Login().HospitalName : unit);
        ui->EdtBGDWDH->setText(CardRowTrimmed(r, "BGDWDH"));
    } else {
        SelectItemQuietly(ui->EcbBRSY, CardRowText(r, "BRLS00"));
        SelectItemQuietly(ui->EcbZY, CardRowText(r, "BRZY00"));
    }
}

// Step 5.
void TReportCardWindow::FillAddressFromRow(const DbResult& r, bool registered)
{
    // 5. the address
    SelectPlace(ui->EcbSheng, CardRowText(r, "DZSF00"), registered);
    EcbShengChange();
    SelectPlace(ui->EcbShi, CardRowText(r, "DZDJS0"), registered);
    EcbShiChange();
    SelectPlace(ui->EcbXian, CardRowText(r, "DZXQ00"), registered);
    EcbXianChange();
    if (registered) {
        const QSignalBlocker quiet(ui->EcbXiang);
        const int i = ui->EcbXiang->findText(CardRowText(r, "DZXZJD"), Qt::MatchExactly);
        ui->EcbXiang->setCurrentIndex(i);
        ui->EcbXiang->setEditText(CardRowText(r, "DZXZJD"));
    } else {
        SelectPlace(ui->EcbXiang, QString(), false);
    }
    EcbXiangChange();
    if (registered)
        ui->EdtLXDZ->setText(CardRowText(r, "BRLXDZ"));
}

// Step 6.
void TReportCardWindow::FillDatesFromRow(const DbResult& r)
{
    // 6. dates and times
    ui->dtpFBRQ->SetDate(OracleStrToDate(CardRowTrimmed(r, "FBRQ00")).date());
    ui->dtpZDRQ->SetDate(OracleStrToDate(CardRowTrimmed(r, "ZDRQ00")).date());
    ui->dtpZDSJ->SetTime(QTime::fromString(CardRowTrimmed(r, "ZDSJ00"), QStringLiteral("HH:mm:ss")));
    const QString filled = CardRowTrimmed(r, "TKSJ00");
    ui->dtpTKSJ->SetTime(filled.isEmpty() ? ServerNow().time()
                                      : QTime::fromString(filled, QStringLiteral("HH:mm:ss")));
    const QString died = CardRowTrimmed(r, "SWRQ00");
    if (!died.isEmpty())
        ui->DtpSWRQ->SetDate(OracleStrToDate(died).date());
    ui->ChbSWRQ->setChecked(!died.isEmpty());
    ChbSWRQClick();
}

// Step 7.
void TReportCardWindow::FillCaseClassFromRow(const DbResult& r, bool registered)
{
    // 7. case class
    if (m_new) {
        CaseClassText = CardRowText(r, "BLFL01");
        CaseCourseText = CardRowText(r, "BLFL02");
        if (registered) {
            if (const int box = CaseClassBoxOfText(CaseClassText))
                CheckBox(box)->setChecked(true);
            if (const int box = CaseCourseBoxOfText(CaseCourseText))
                CheckBox(box)->setChecked(true);
        }
    } else if (registered) {
        SelectItemQuietly(ui->EcbBLFL1, CardRowText(r, "BLFL01"));
        SelectItemQuietly(ui->EcbBLFL2, CardRowText(r, "BLFL02"));
    } else {
        SelectItemQuietly(ui->EcbBLFL1, ui->EcbBLFL1->itemText(0));
        SelectItemQuietly(ui->EcbBLFL2, ui->EcbBLFL2->itemText(0));
    }
}

// Steps 8 to 11: the report, the card number and kind.
void TReportCardWindow::FillReportFromRow(const DbResult& r, bool registered, bool byId)
{
    // 8. the reporting doctor
    const QString reporter = CardRowTrimmed(r, "TKYSXM");
    if (!reporter.isEmpty())
        SetLookupRow(ui->EdtTKYS, reporter, CardRowTrimmed(r, "TKYS00"), 6);
    else if (CardRowTrimmed(r, "SFDJ00") == QStringLiteral("未登记"))
        SetLookupRow(ui->EdtTKYS, Login().CurEmpName, QString::number(Login().CurEmpNo), 6);
    else {
        ui->EdtTKYS->clear();
        ui->EdtTKYS->SelectedValues.clear();
    }
    // 9.
    ui->dtpTKRQ->SetDate(OracleStrToDate(CardRowTrimmed(r, "TKRQ01")).date());
    ui->EdtJBMC->setText(CardRowText(r, "JBMC00"));
    ui->EdtJBMC->SelectedValues = QStringList{CardRowTrimmed(r, "JBMC00")};
    {
        const QSignalBlocker quiet(ui->EcbYWXTZZ);
        const qsizetype contact = registered ? ui->EcbYWXTZZ->Values.indexOf(CardRowTrimmed(r, "JCZCR0")) : 0;
        ui->EcbYWXTZZ->setCurrentIndex(int(contact));
    }
    ui->EdtBZ->setText(CardRowText(r, "BZ0000"));
    // 10. the card number
    const QString number = CardRowTrimmed(r, "KPBH00");
    ui->LbllKPBH->setText(number);
    if (!byId) {
        ui->InputEdit_KPBH->setText(number);
        ui->InputEdit_KPBH->setVisible(!number.isEmpty());
    }
    // 11. other diseases, corrected name, withdrawal, kind
    ui->EdtQTCRB0->setText(CardRowText(r, "QTCRB0"));
    ui->EdtDZJBMC->setText(CardRowText(r, "DZJBMC"));
    if (m_new && !byId && !CardRowTrimmed(r, "DZJBMC").isEmpty())
        ui->EdtDZJBMC->SelectedValues = {CardRowTrimmed(r, "DZJBMC"), QString(), QString(), QString()};
    ui->EdtTKYY00->setText(CardRowText(r, "TKYY00"));
    const QString kind = CardRowTrimmed(r, "KPLX00");
    if (!kind.isEmpty()) {
        if (m_new) {
            CardKindText = kind;
            CheckBox(kind.contains(QStringLiteral("订正报告")) ? kLastKindBox : kFirstKindBox)->setChecked(true);
        } else {
            SelectItemQuietly(ui->EcbKPLX, kind);
        }
    }
}

// Steps 12 and 13.
void TReportCardWindow::FillBoxesFromRow(const DbResult& r, bool registered, bool byId)
{
    // 12. the disease boxes; the loaded card's hepatitis-B attached card, if any.
    if (registered)
        AttachedCardLink = HepatitisAttachedCardLink(Db(), CardRowTrimmed(r, "DJID00"));
    for (int n = 1; n <= kLastFlagBox; ++n)
        m_boxes[size_t(n)]->setChecked(CardFlagTicked(CardRowText(r, CardFlagName(n).text().toLatin1().constData())));
    // 13. The birth-date change ticks "岁" for an unknown birth date; a stored actual age
    // keeps the unit it was saved with.
    if (m_new && !byId) {
        dtpCSRQChange();
        if (!ui->dtpCSRQ->Checked()) {
            const std::vector<int> units = CardGroupBoxes(TCardBoxGroup::AgeUnit);
            bool stored = false;
            for (int box : units)
                stored = stored || CardFlagTicked(CardRowText(r, CardFlagName(box).text().toLatin1().constData()));
            if (stored)
                for (int box : units)
                    m_boxes[size_t(box)]->setChecked(
                        CardFlagTicked(CardRowText(r, CardFlagName(box).text().toLatin1().constData())));
        }
    }
}

void TReportCardWindow::FillNewCard()
{
    // A new card is a card of its own: the attached card of the card shown before is not
    // its link (its save would take that card's id).
    AttachedCardLink.clear();
    try {
        DbResult p = OpenPatientMaster(Db(), PatientId());
        if (!p.next())
            return;
        {
            const QSignalBlocker quiet(ui->EcbHZXM);
            ui->EcbHZXM->clear();
            ui->EcbHZXM->addItem(CardRowText(p, "BRXM00"));
            ui->EcbHZXM->setCurrentIndex(0);
        }
        ui->EdtHEJZ->clear();
        ui->EdtKS->setText(Login().CurDeptName);
        ui->EdtSFZH->setText(CardRowText(p, "BRZJBH"));
        {
            const QSignalBlocker quiet(ui->EcbXB);
            ui->EcbXB->setCurrentIndex(ui->EcbXB->findText(CardRowTrimmed(p, "BRXB00"), Qt::MatchExactly));
        }
        const QString birth = CardRowTrimmed(p, "BRCSRQ");
        const bool known = !birth.isEmpty() && birth != QLatin1String("18991231");
        ui->dtpCSRQ->SetDate(known ? OracleStrToDate(birth).date() : QDate(1899, 12, 31));
        ui->dtpCSRQ->SetChecked(known);
        // The age of a birth date; with none the age stays empty rather than counting from 1899.
        ui->EdtNL->setText(known ? QString::number(CardAgeYears(ui->dtpCSRQ->Date(), ServerNow().date())) : QString());
        ui->EdtGZDW->setText(CardRowText(p, "TYDWMC"));
        ui->EdtLXDH->setText(CardRowText(p, "BRLXDH"));
        if (m_new) {
            ui->EdtBGDW->setText(Login().HospitalName);
        } else {
            const QSignalBlocker quietOrigin(ui->EcbBRSY);
            const QSignalBlocker quietOccupation(ui->EcbZY);
            ui->EcbBRSY->setCurrentIndex(ui->EcbBRSY->findText(CardRowText(p, "BRDYFW"), Qt::MatchExactly));
            ui->EcbZY->setCurrentIndex(ui->EcbZY->findText(CardRowText(p, "BRZY00"), Qt::MatchExactly));
        }
        {
            // The patient master has no county: the county box takes the city.
            const QSignalBlocker a(ui->EcbSheng), b(ui->EcbShi), c(ui->EcbXian), d(ui->EcbXiang);
            ui->EcbSheng->setEditText(CardRowText(p, "BRSZSF"));
            ui->EcbShi->setEditText(CardRowText(p, "BRSZS0"));
            ui->EcbXian->setEditText(CardRowText(p, "BRSZS0"));
            ui->EcbXiang->setEditText(CardRowText(p, "BRSZZ0"));
        }
        ui->EdtLXDZ->clear();
        const QDateTime now = ServerNow();
        ui->dtpFBRQ->SetDate(now.date());
        ui->dtpZDRQ->SetDate(now.date());
        ui->dtpZDSJ->SetTime(now.time());
        ui->dtpTKSJ->SetTime(now.time());
        ui->ChbSWRQ->setChecked(false);
        ChbSWRQClick();
        if (!m_new) {
            const QSignalBlocker a(ui->EcbBLFL1), b(ui->EcbBLFL2);
            ui->EcbBLFL1->setCurrentIndex(0);
            ui->EcbBLFL2->setCurrentIndex(0);
        }
        SetLookupRow(ui->EdtTKYS, Login().CurEmpName, QString::number(Login().CurEmpNo), 6);
        ui->dtpTKRQ->SetDate(now.date());
        ui->EdtJBMC->clear();
        ui->EdtJBMC->SelectedValues.clear();
        const QString disease = ReportableDiagnosisName(Db(), m_new, VisitIdText(), PatientId());
        if (!disease.isEmpty()) {
            ui->EdtJBMC->setText(disease);
            ui->EdtJBMC->SelectedValues = QStringList{disease};
        }
        {
            const QSignalBlocker quiet(ui->EcbYWXTZZ);
            ui->EcbYWXTZZ->setCurrentIndex(0);
        }
        ui->EdtBZ->clear();
        ui->LbllKPBH->clear();
        ui->InputEdit_KPBH->clear();
        ui->InputEdit_KPBH->hide();
        ui->EdtQTCRB0->clear();
        ui->EdtDZJBMC->clear();
        ui->EdtTKYY00->clear();
        if (!m_new) {
            const QSignalBlocker quiet(ui->EcbKPLX);
            ui->EcbKPLX->setCurrentIndex(0);
        }
        for (int n = 1; n <= kLastBox; ++n)
            if (QCheckBox* b = m_boxes[size_t(n)])
                b->setChecked(false);
        if (m_new) {
            OriginText = CardRowText(p, "BRDYFW");
            OccupationText = CardRowText(p, "BRZY00");
            MapTextsToBoxes();
        }
        ui->EcbSZC->clear();
        ui->EcbMP->clear();
    } catch (const DbError&) {
        LoadFailed();
    }
}

void TReportCardWindow::SetEditState(int state)
{
    const bool browse = state == 0;
    ui->TBtnAdd->setEnabled(browse);
    ui->TBtnEdit->setEnabled(browse);
    ui->BtnEditFK->setEnabled(browse);
    ui->TBtnRefresh->setEnabled(browse);
    ui->TBtnExit->setEnabled(browse);
    ui->InputEdit_KPBH->setEnabled(browse);
    ui->TBtnSave->setEnabled(!browse);
    ui->TBtnCancel->setEnabled(!browse);
    CardEditState = state;

    for (QWidget* w : m_jbxxControls)
        w->setEnabled(!browse);
    if (browse) {
        for (QWidget* w : m_ageUnitControls)
            w->setEnabled(false);
    } else {
        ui->EdtKS->setEnabled(false);
        if (ui->EdtCH)
            ui->EdtCH->setEnabled(false);
        if (!CardLoaded())
            return;
        ui->EcbHZXM->setEnabled(true);
        for (QWidget* w : m_ageUnitControls)
            w->setEnabled(true);
    }
    // The fields a user may not change show cream.
    const QColor open = QApplication::palette().color(QPalette::Base);
    for (QWidget* w : m_jbxxControls) {
        if (qobject_cast<QCheckBox*>(w))
            continue;
        QWidget* field = w;
        if (auto* picker = qobject_cast<TCardDatePicker*>(w))
            field = picker->Editor();
        QPalette p = field->palette();
        const QColor c = field->isEnabled() ? open : kLockedFieldColour;
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(group, QPalette::Base, c);
        field->setPalette(p);
    }
}

// ======================================================================================
// Toolbar

void TReportCardWindow::TBtnAddClick()
{
    if (!CardLoaded())
        return;
    FillNewCard();
    SetEditState(2);
}

void TReportCardWindow::TBtnEditClick()
{
    if (!CardLoaded())
        return;
    qryJBXX.first();
    if (qryJBXX.value(QStringLiteral("sfqr00")).toString().trimmed() == QLatin1String("Y")) {
        ShowWarning(QStringLiteral("报告已确认不能修改！"));
        return;
    }
    SetEditState(2);
}

void TReportCardWindow::TBtnCancelClick()
{
    if (FromRegistration()) {
        FromRegistration() = false;
        close();
    }
    SetEditState(0);
    TBtnRefreshClick();
}

void TReportCardWindow::TBtnExitClick()
{
    close();
}

void TReportCardWindow::FocusControl(const QString& name)
{
    if (name.isEmpty())
        return;
    if (auto* w = findChild<QWidget*>(name); w && w->isEnabled() && w->isVisibleTo(this))
        w->setFocus(Qt::OtherFocusReason);
}

void TReportCardWindow::TBtnSaveClick()
{
    TReportCardEntry e = Entry();
    const TCardCheck check = CheckReportCardForSave(Db(), e);
    TakeBack(e);
    if (!check.ok) {
        FocusControl(check.focus);
        return;
    }
    QString cardNo;
    const TCardWrite written = SaveReportCard(Db(), e, cardNo);
    m_opening.CardId = e.cardId;
    switch (written) {
    case TCardWrite::Saved:
        if (FromRegistration()) {
            FromRegistration() = false;
            close();
        }
        LoadedCardNo = cardNo;
        SetEditState(0);
        TBtnRefreshClick();
        break;
    case TCardWrite::NeedsAttachedCard:
        CheckBox7Click();
        HepatitisBoxTicked();
        break;
    default:
        break;
    }
}

void TReportCardWindow::btnQRClick()
{
    if (!CardLoaded())
        return;
    qryJBXX.first();
    const QString confirmed = qryJBXX.value(QStringLiteral("sfqr00")).toString();
    const QString operatorNo = qryJBXX.value(QStringLiteral("czy000")).toString();
    TReportCardEntry e = Entry();
    int confirmer = 0;
    QString focus;
    bool ready = false;
    try {
        ready = PrepareCardConfirmation(Db(), e, confirmed, operatorNo, confirmer, focus);
    } catch (const DbError& ex) {
        ShowError(ex.text());
        return;
    }
    TakeBack(e);
    if (!ready) {
        FocusControl(focus);
        return;
    }
    QString cardNo;
    const TCardWrite written = WriteConfirmedCard(Db(), e, confirmer, cardNo);
    m_opening.CardId = e.cardId;
    if (written != TCardWrite::Saved)
        return;
    LoadedCardNo = cardNo;
    SetEditState(0);
    TBtnRefreshClick();
}

// ======================================================================================
// The entry

TReportCardEntry TReportCardWindow::Entry() const
{
    TReportCardEntry e;
    e.newLayout = m_new;
    e.name = ui->EcbHZXM->currentText();
    e.nameIsFirstItem = NameIsFirstItem();
    e.parent = ui->EdtHEJZ->text();
    e.department = ui->EdtKS->text();
    e.identityNo = ui->EdtSFZH->text();
    e.sex = ui->EcbXB->currentText();
    e.birthKnown = ui->dtpCSRQ->Checked();
    e.birthDate = ui->dtpCSRQ->Date();
    e.age = ui->EdtNL->text();
    e.actualAge = ui->Edt_SZNL->text();
    e.workUnit = ui->EdtGZDW->text();
    e.phone = ui->EdtLXDH->text();
    if (m_new) {
        e.origin = OriginText;
        e.occupation = OccupationText;
        e.caseClass = CaseClassText;
        e.caseCourse = CaseCourseText;
        e.cardKind = CardKindText;
        e.otherOccupation = ui->EdtQTZY->text();
        e.reportingUnit = ui->EdtBGDW->text();
        e.reportingUnitPhone = ui->EdtBGDWDH->text();
    } else {
        e.origin = ui->EcbBRSY->currentText();
        e.occupation = ui->EcbZY->currentText();
        e.caseClass = ui->EcbBLFL1->currentText();
        e.caseCourse = ui->EcbBLFL2->currentText();
        e.cardKind = ui->EcbKPLX->currentText();
    }
    e.province = ui->EcbSheng->currentText();
    e.city = ui->EcbShi->currentText();
    e.county = ui->EcbXian->currentText();
    e.township = ui->EcbXiang->currentText();
    e.village = ui->EcbSZC->text();
    e.houseNo = ui->EcbMP->text();
    e.fullAddress = ui->EdtLXDZ->text();
    e.onsetDate = ui->dtpFBRQ->Date();
    e.diagnosisDate = ui->dtpZDRQ->Date();
    e.diagnosisTime = ui->dtpZDSJ->Time();
    e.dead = ui->ChbSWRQ->isChecked();
    e.deathDate = ui->DtpSWRQ->Date();
    e.diseaseName = ui->EdtJBMC->text();
    e.closeContact = ui->EcbYWXTZZ->currentValue();
    e.otherDiseases = ui->EdtQTCRB0->text();
    e.correctedName = ui->EdtDZJBMC->text();
    e.withdrawReason = ui->EdtTKYY00->text();
    e.remark = ui->EdtBZ->text();
    for (int n = 1; n <= kLastBox; ++n)
        e.boxes[size_t(n)] = m_boxes[size_t(n)] && m_boxes[size_t(n)]->isChecked();
    e.reporter = ui->EdtTKYS->text();
    e.reporterStaffNo = ui->EdtTKYS->SelectedValues.value(5).trimmed();
    e.reportDate = ui->dtpTKRQ->Date();
    e.fillTime = ui->dtpTKSJ->Time();
    e.visitId = VisitIdText();
    e.cardId = m_opening.CardId;
    e.patientId = PatientId();
    e.shownCardNo = ui->LbllKPBH->text();
    if (CardLoaded()) {
        DbResult row = qryJBXX;
        row.first();
        e.diagnosisId = row.value(QStringLiteral("ZDXXID")).toString().trimmed();
    }
    e.attachedCardLink = AttachedCardLink;
    return e;
}

void TReportCardWindow::TakeBack(const TReportCardEntry& e)
{
    if (m_new) {
        CaseCourseText = e.caseCourse;
        OccupationText = e.occupation;
    }
    if (ui->EdtNL->text() != e.age) {
        const QSignalBlocker quiet(ui->EdtNL);
        ui->EdtNL->setText(e.age);
    }
    if (ui->Edt_SZNL->text() != e.actualAge)
        ui->Edt_SZNL->setText(e.actualAge);
    for (int box : CardGroupBoxes(TCardBoxGroup::AgeUnit))
        if (m_boxes[size_t(box)]->isChecked() != e.boxes[size_t(box)])
            m_boxes[size_t(box)]->setChecked(e.boxes[size_t(box)]);
}

bool TReportCardWindow::HasDiseaseChosen() const
{
    return ::HasDiseaseChosen(Entry());
}

bool TReportCardWindow::CheckOccupation()
{
    std::vector<bool> ticked(kLastBox + 1, false);
    for (int n = kFirstOccupationBox; n <= kLastOccupationBox; ++n)
        ticked[size_t(n)] = m_boxes[size_t(n)] && m_boxes[size_t(n)]->isChecked();
    return CheckOccupationBoxes(ticked, ui->EdtQTZY ? ui->EdtQTZY->text() : QString(), OccupationText);
}

// ======================================================================================
// Entry rules

QString TReportCardWindow::PlaceCode(TExpandComboBox* box, bool blankIsNone) const
{
    if (box->count() == 0)
        return QStringLiteral("-1");
    if (blankIsNone && box->currentText().trimmed().isEmpty())
        return QStringLiteral("-1");
    const int i = box->findText(box->currentText(), Qt::MatchExactly);
    if (i < 0)
        return QStringLiteral("-1");
    const QString code = box->Values.value(i);
    return code.isEmpty() ? QStringLiteral("-1") : code;
}

void TReportCardWindow::FillPlaceList(TExpandComboBox* box, int level, const QString& parentCode, bool addBlank)
{
    const QVariantList values = level == 1 ? QVariantList{} : QVariantList{NumberOrNull(parentCode)};
    FillExpandComboBox(box, "VM_BM_BRXXZD", PlaceListCondition(level), "MC0000", "XXZDID", 0, addBlank, values, &Db());
    if (box->count() == 0)
        box->setCurrentIndex(-1);
}

void TReportCardWindow::EcbShengChange()
{
    {
        const QSignalBlocker quiet(ui->EcbShi);
        FillPlaceList(ui->EcbShi, 2, PlaceCode(ui->EcbSheng, false), false);
    }
    EcbShiChange();
}

void TReportCardWindow::EcbShiChange()
{
    {
        const QSignalBlocker quiet(ui->EcbXian);
        FillPlaceList(ui->EcbXian, 3, PlaceCode(ui->EcbShi, false), true);
    }
    EcbXianChange();
}

void TReportCardWindow::EcbXianChange()
{
    {
        const QSignalBlocker quiet(ui->EcbXiang);
        FillPlaceList(ui->EcbXiang, 4, PlaceCode(ui->EcbXian, true), true);
    }
    EcbSZCChange();
}

void TReportCardWindow::EcbXiangChange()
{
    EcbSZCChange();
}

void TReportCardWindow::EcbSZCChange()
{
    ui->EdtLXDZ->setText(CardFullAddress(ui->EcbSheng->currentText(), ui->EcbShi->currentText(),
                                         ui->EcbXian->currentText(), ui->EcbXiang->currentText(), ui->EcbSZC->text(),
                                         ui->EcbMP->text()));
}

void TReportCardWindow::dtpCSRQChange()
{
    const bool known = ui->dtpCSRQ->Checked();
    if (!m_new)
        ui->Panel_SZNL->setVisible(!known);
    if (known) {
        ui->Edt_SZNL->clear();
        for (int box : CardGroupBoxes(TCardBoxGroup::AgeUnit))
            m_boxes[size_t(box)]->setChecked(false);
    } else {
        ui->EdtNL->clear();
        m_boxes[73]->setChecked(true);
        m_boxes[74]->setChecked(false);
        m_boxes[75]->setChecked(false);
    }
    if (NameIsFirstItem() && (m_new || known)) {
        const QSignalBlocker quiet(ui->EdtNL);
        ui->EdtNL->setText(QString::number(CardAgeYears(ui->dtpCSRQ->Date(), ServerNow().date())));
    }
}

void TReportCardWindow::EdtNLChange()
{
    if (m_new || !ui->EdtNL->hasFocus() || !NameIsFirstItem() || !ui->dtpCSRQ->Checked())
        return;
    bool ok = false;
    int years = ui->EdtNL->text().trimmed().toInt(&ok);
    if (!ok)
        years = 0;
    ui->dtpCSRQ->SetDate(BirthDateOfTypedAge(ui->dtpCSRQ->Date(), ServerNow().date(), years));
}

void TReportCardWindow::EcbHZXMChange()
{
    if (!CardLoaded())
        return;
    qryJBXX.first();
    if (CardRowTrimmed(qryJBXX, "SFDJ00") == QStringLiteral("已登记"))
        return;
    try {
        ui->EdtHEJZ->clear();
        ui->EdtSFZH->setText(CardRowText(qryJBXX, "BRZJBH"));
        {
            const QSignalBlocker quiet(ui->EcbXB);
            ui->EcbXB->setCurrentIndex(ui->EcbXB->findText(CardRowTrimmed(qryJBXX, "BRXB00"), Qt::MatchExactly));
        }
        ui->dtpCSRQ->SetDate(OracleStrToDate(CardRowTrimmed(qryJBXX, "BRCSRQ")).date());
        dtpCSRQChange();
        ui->EdtGZDW->setText(CardRowText(qryJBXX, "TYDWMC"));
    } catch (const DbError& e) {
        ShowError(e.text());
    }
}

void TReportCardWindow::ChbSWRQClick()
{
    const bool dead = ui->ChbSWRQ->isChecked();
    ui->DtpSWRQ->setVisible(dead);
    ui->DtpSWRQ->setFocusPolicy(dead ? Qt::StrongFocus : Qt::NoFocus);
    ui->DtpSWRQ->Editor()->setFocusPolicy(dead ? Qt::StrongFocus : Qt::NoFocus);
}

void TReportCardWindow::BoxToggled(int box, bool checked)
{
    // Sub-types tick their head; a head unticked takes its sub-types with it.
    // Read two ways: "Y" separates syphilis; only "N" lets box 39 take its sub-types along.
    const QString syphilis = WsParams.YS_CRBDJSFQFLBMD;
    const bool separateSyphilis = syphilis == QLatin1String("Y");
    if (box == 7) {
        CheckBox7Click();
    } else if (const int head = SubTypeHead(box, separateSyphilis)) {
        if (checked && !m_boxes[size_t(head)]->isChecked())
            m_boxes[size_t(head)]->setChecked(true);
    }
    if (!checked) {
        const bool headRule = (box == 64) ? separateSyphilis : (box == 39) ? syphilis == QLatin1String("N") : true;
        if (headRule)
            for (int sub : SubTypesOfHead(box))
                m_boxes[size_t(sub)]->setChecked(false);
    }
    // The age units choose one.
    if (checked && box >= 73 && box <= 75)
        for (int other : {73, 74, 75})
            if (other != box)
                m_boxes[size_t(other)]->setChecked(false);
    if (!m_new || box < kFirstKindBox)
        return;
    // The newer layout's single-choice groups and the texts they keep.
    const auto untickOthers = [this](int first, int last, int keep) {
        for (int b = first; b <= last; ++b)
            if (b != keep)
                m_boxes[size_t(b)]->setChecked(false);
    };
    if (box <= kLastKindBox) {
        if (checked) {
            CardKindText = NewChoiceValue(box);
            untickOthers(kFirstKindBox, kLastKindBox, box);
        }
    } else if (box <= kLastOriginBox) {
        if (checked) {
            untickOthers(kFirstOriginBox, kLastOriginBox, box);
            OriginText = NewChoiceValue(box);
        } else {
            OriginText.clear();
        }
    } else if (box >= kFirstCaseClassBox && box <= kLastCaseClassBox) {
        if (checked) {
            untickOthers(kFirstCaseClassBox, kLastCaseClassBox, box);
            CaseClassText = NewChoiceValue(box);
        } else {
            CaseClassText.clear();
        }
    } else if (box == kAcuteBox || box == kChronicBox) {
        if (checked) {
            untickOthers(kAcuteBox, kChronicBox, box);
            CaseCourseText = NewChoiceValue(box);
        } else {
            CaseCourseText.clear();
        }
    }
}

void TReportCardWindow::CheckBox7Click()
{
    // 乙型 ticks the hepatitis head like the other sub-types.
    if (m_boxes[7]->isChecked() && !m_boxes[5]->isChecked())
        m_boxes[5]->setChecked(true);
}

void TReportCardWindow::MapTextsToBoxes()
{
    if (const int box = OriginBoxOfText(OriginText))
        m_boxes[size_t(box)]->setChecked(true);
    else
        OriginText.clear();
    QString other;
    if (const int box = OccupationBoxOfText(OccupationText, other)) {
        if (box == kOtherOccupationBox)
            ui->EdtQTZY->setText(other);
        m_boxes[size_t(box)]->setChecked(true);
    }
}

void TReportCardWindow::ShowOtherDiseaseLookup()
{
    ui->edtJBMC_QTCRB->setGeometry(ui->EdtQTCRB0->geometry());
    ui->edtJBMC_QTCRB->clear();
    ui->edtJBMC_QTCRB->SelectedValues.clear();
    ui->edtJBMC_QTCRB->show();
    ui->edtJBMC_QTCRB->raise();
    ui->edtJBMC_QTCRB->setFocus(Qt::OtherFocusReason);
    ui->edtJBMC_QTCRB->setCursorPosition(int(ui->edtJBMC_QTCRB->text().size()));
}

void TReportCardWindow::edtJBMC_QTCRBExit()
{
    if (!ui->edtJBMC_QTCRB->isVisible())
        return;
    try {
        ShowDuplicateCardNotice(Db(), PatientId(), ui->edtJBMC_QTCRB->text(), ui->dtpZDRQ->Date());
    } catch (const DbError& e) {
        ShowError(e.text());
    }
    if (!ui->edtJBMC_QTCRB->SelectedValues.isEmpty())
        ui->EdtQTCRB0->setText(ui->EdtQTCRB0->text() + ui->edtJBMC_QTCRB->SelectedValues.first());
    ui->edtJBMC_QTCRB->clear();
    ui->edtJBMC_QTCRB->SelectedValues.clear();
    ui->edtJBMC_QTCRB->hide();
    ui->EdtQTCRB0->setFocus(Qt::OtherFocusReason);
    ui->EdtQTCRB0->setCursorPosition(int(ui->EdtQTCRB0->text().size()));
}

void TReportCardWindow::EdtJBMCExit()
{
    if (m_new)
        return;
    try {
        ShowDuplicateCardNotice(Db(), PatientId(), ui->EdtJBMC->text(), ui->dtpZDRQ->Date());
    } catch (const DbError& e) {
        ShowError(e.text());
    }
}

// ======================================================================================
// Keys

bool TReportCardWindow::FormKeyDown(QKeyEvent* e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // These controls answer Enter themselves.
    for (QWidget* own : std::initializer_list<QWidget*>{ui->InputEdit_KPBH, ui->edtJBMC_QTCRB, ui->EdtSFZH,
                                                        ui->EdtNL, ui->Edt_SZNL, ui->dtpCSRQ->Editor()})
        if (focus == own)
            return false;
    if (!focus || qobject_cast<QAbstractButton*>(focus))
        return false;
    focusNextChild();
    return true;
}

bool TReportCardWindow::eventFilter(QObject* watched, QEvent* e)
{
    const bool enter = e->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return ||
                                                         static_cast<QKeyEvent*>(e)->key() == Qt::Key_Enter);
    if (watched == ui->InputEdit_KPBH) {
        // A plain edit until a space asks for the visit's cards.
        if (e->type() == QEvent::FocusIn)
            ui->InputEdit_KPBH->ActAsEdit = true;
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (enter) {
                const QString id = ui->InputEdit_KPBH->SelectedValues.value(3).trimmed();
                if (!id.isEmpty())
                    LoadCardById(id);
                ui->InputEdit_KPBH->ActAsEdit = true;
                return true;
            }
            if (k->key() == Qt::Key_Space) {
                ui->InputEdit_KPBH->ActAsEdit = false;
                return false;
            }
            return true;
        }
    } else if (watched == ui->EdtNL && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (enter) {
            bool ok = false;
            const int age = ui->EdtNL->text().trimmed().toInt(&ok);
            if (ok && age > 150) {
                ShowWarning(QStringLiteral("患者年龄有误,请重新输入！"));
                ui->EdtNL->setFocus(Qt::OtherFocusReason);
            } else {
                focusNextChild();
            }
            return true;
        }
        const QString t = k->text();
        const bool digit = t.size() == 1 && t.at(0).isDigit();
        return !(digit || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab);
    } else if (watched == ui->Edt_SZNL && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (m_new && ui->dtpCSRQ->Checked()) {
            ShowWarning(QStringLiteral("已填写出生日期，无需填写实足年龄！"));
            ui->EdtGZDW->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (enter) {
            ui->EdtGZDW->setFocus(Qt::OtherFocusReason);
            return true;
        }
        const QString t = k->text();
        const bool accepted = (t.size() == 1 && (t.at(0).isDigit() || t.at(0) == u'.')) ||
                              k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Escape ||
                              k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        return !accepted;
    } else if (watched == ui->dtpCSRQ->Editor() && enter) {
        const bool known = ui->dtpCSRQ->Checked();
        if (!m_new) {
            if (known || !ui->Panel_SZNL->isVisible())
                ui->EdtNL->setFocus(Qt::OtherFocusReason);
            else
                ui->Edt_SZNL->setFocus(Qt::OtherFocusReason);
        } else if (!known && ui->Panel_SZNL->isVisible()) {
            ui->Edt_SZNL->setFocus(Qt::OtherFocusReason);
        }
        return true;
    } else if (watched == ui->EdtSFZH && enter) {
        if (!IdentityNumberLengthValid(ui->EdtSFZH->text())) {
            ShowWarning(QStringLiteral("身份证不合法"));
            ui->EdtSFZH->setFocus(Qt::OtherFocusReason);
        } else {
            focusNextChild();
        }
        return true;
    } else if (watched == ui->EdtQTCRB0 && e->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
        if (!ui->EdtQTCRB0->text().trimmed().isEmpty())
            ui->EdtQTCRB0->setText(ui->EdtQTCRB0->text() + u' ');
        ShowOtherDiseaseLookup();
        return true;
    } else if (watched == ui->edtJBMC_QTCRB) {
        if (enter && !ui->edtJBMC_QTCRB->hintWindow()->isVisible()) {
            ui->EdtQTCRB0->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            edtJBMC_QTCRBExit();
    } else if (watched == ui->EdtJBMC && e->type() == QEvent::FocusOut &&
               static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
        EdtJBMCExit();
    }
    return TfrmRootModel::eventFilter(watched, e);
}

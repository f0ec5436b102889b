#include "public_health/TfrmCR_CRBDJ0.h"
#include "common/ReportCardOpening.h"
#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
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

// ======================================================================================
// Creation

TReportCardWindow::TReportCardWindow(bool newLayout, const TReportCardOpening& opening, QWidget* parent)
    : TfrmRootModel(parent), m_new(newLayout), m_opening(opening)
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

TfrmCR_CRBDJ0::TfrmCR_CRBDJ0(const TReportCardOpening& opening, QWidget* parent)
    : TReportCardWindow(false, opening, parent)
{
    setObjectName(QStringLiteral("frmCR_CRBDJ0"));
}

TfrmCR_CRBDJ0_NEW::TfrmCR_CRBDJ0_NEW(const TReportCardOpening& opening, QWidget* parent)
    : TReportCardWindow(true, opening, parent)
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
    return frmDB->DBHis;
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

    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(4, 2, 4, 2);
    const auto tool = [this, tools](const char* name, const char* caption) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFocusPolicy(Qt::NoFocus);
        tools->addWidget(b);
        return b;
    };
    TBtnAdd = tool("TBtnAdd", "新增");
    TBtnEdit = tool("TBtnEdit", "修改(&E)");
    BtnEditFK = tool("BtnEditFK", "修改附卡");
    TBtnSave = tool("TBtnSave", "保存(&S)");
    TBtnCancel = tool("TBtnCancel", "取消(&C)");
    TBtnRefresh = tool("TBtnRefresh", "刷新(&R)");
    btnQR = tool("btnQR", "确认(&Q)");
    btnprint = tool("btnprint", "打印(&P)");
    BtnPrintFK = tool("BtnPrintFK", "附卡打印");
    btnExport = tool("btnExport", "导出(&D)");
    TBtnExit = tool("TBtnExit", "关闭(&X)");
    tools->addStretch(1);
    outer->addWidget(ToolBar1);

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

    Panel2 = new QWidget(body);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* numberRow = new QHBoxLayout(Panel2);
    numberRow->setContentsMargins(0, 0, 0, 0);
    numberRow->addWidget(CardCaption(Panel2, QStringLiteral("卡片编号：")));
    LbllKPBH = new QLabel(Panel2);
    LbllKPBH->setObjectName(QStringLiteral("LbllKPBH"));
    LbllKPBH->setMinimumWidth(80);
    numberRow->addWidget(LbllKPBH);
    InputEdit_KPBH = NewCardLookup(Panel2, "InputEdit_KPBH");
    InputEdit_KPBH->setToolTip(QStringLiteral("空格键可调出本次已经报告的报告卡"));
    InputEdit_KPBH->setFixedWidth(140);
    InputEdit_KPBH->hide();
    numberRow->addWidget(InputEdit_KPBH);
    numberRow->addStretch(1);
    content->addWidget(Panel2);

    pnlJBXX = BuildPatientPanel();
    pnlJBXX->setParent(body);
    content->addWidget(pnlJBXX);
    content->addWidget(BuildDiseaseGroups(body));

    Panel3 = new QWidget(body);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* other = new QHBoxLayout(Panel3);
    other->setContentsMargins(0, 0, 0, 0);
    other->addWidget(CardCaption(Panel3, QStringLiteral("其他法定管理以及重点监测传染病：")));
    EdtQTCRB0 = NewCardEdit(Panel3, "EdtQTCRB0", 100);
    EdtQTCRB0->setToolTip(QStringLiteral("空格可弹出诊断选择界面"));
    other->addWidget(EdtQTCRB0, 1);
    content->addWidget(Panel3);
    // The lookup of further diseases lies over the other-disease text while it is used.
    edtJBMC_QTCRB = NewCardLookup(Panel3, "edtJBMC_QTCRB");
    edtJBMC_QTCRB->hide();

    if (m_new) {
        Panel4 = BuildReportPanel(body);
        content->addWidget(Panel4);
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
    const bool n = m_new;
    const auto caption = [panel, n](const char* oldText, const char* newText, bool required) {
        return CardCaption(panel, QString::fromUtf8(n ? newText : oldText), required && !n);
    };
    const auto lock = [this](QWidget* w) {
        m_jbxxControls.push_back(w);
        return w;
    };
    int row = 0;

    if (!m_new) {
        EcbKPLX = NewCardCombo(panel, "EcbKPLX", OldCardKindItems());
        grid->addWidget(caption("卡片类型", "", false), row, 0);
        grid->addWidget(lock(EcbKPLX), row, 1);
        ++row;
    }

    EcbHZXM = new QComboBox(panel);
    EcbHZXM->setObjectName(QStringLiteral("EcbHZXM"));
    EcbHZXM->setEditable(true);
    EcbHZXM->setInsertPolicy(QComboBox::NoInsert);
    EcbHZXM->lineEdit()->setMaxLength(40);
    EdtHEJZ = NewCardEdit(panel, "EdtHEJZ", 30);
    EdtKS = NewCardEdit(panel, "EdtKS", 0);
    EdtKS->setEnabled(false);
    EdtSFZH = NewCardEdit(panel, "EdtSFZH", 60);
    EcbXB = NewCardCombo(panel, "EcbXB", {QStringLiteral("男"), QStringLiteral("女")});
    dtpCSRQ = NewCardPicker(panel, "dtpCSRQ", TCardDatePicker::DateKind, true);
    EdtNL = NewCardEdit(panel, "EdtNL", 3);

    grid->addWidget(caption("患者姓名", "患者姓名*", true), row, 0);
    grid->addWidget(lock(EcbHZXM), row, 1);
    grid->addWidget(caption("家长姓名", "家长姓名", false), row, 2);
    grid->addWidget(lock(EdtHEJZ), row, 3);
    if (!m_new) {
        EdtCH = NewCardEdit(panel, "EdtCH", 0);
        EdtCH->setEnabled(false);
        grid->addWidget(caption("科    室", "", false), row, 4);
        grid->addWidget(lock(EdtKS), row, 5);
        grid->addWidget(caption("床    号", "", false), row, 6);
        grid->addWidget(lock(EdtCH), row, 7);
    }
    ++row;
    grid->addWidget(caption("身份证号", "身份证号", false), row, 0);
    grid->addWidget(lock(EdtSFZH), row, 1);
    grid->addWidget(caption("性    别", "性   别*", true), row, 2);
    grid->addWidget(lock(EcbXB), row, 3);
    grid->addWidget(caption("出生日期", "出生日期*", true), row, 4);
    grid->addWidget(lock(dtpCSRQ), row, 5);
    grid->addWidget(caption("年    龄", "年    龄", false), row, 6);
    grid->addWidget(lock(EdtNL), row, 7);
    if (m_new)
        EdtNL->hide();
    ++row;

    Panel_SZNL = new QWidget(panel);
    Panel_SZNL->setObjectName(m_new ? QStringLiteral("panel_SZNL") : QStringLiteral("Panel_SZNL"));
    auto* actual = new QHBoxLayout(Panel_SZNL);
    actual->setContentsMargins(0, 0, 0, 0);
    actual->addWidget(new QLabel(m_new ? QStringLiteral("(如出生日期不详，实足年龄") : QStringLiteral("实足年龄"),
                                 Panel_SZNL));
    Edt_SZNL = NewCardEdit(Panel_SZNL, "Edt_SZNL", 10);
    Edt_SZNL->setFixedWidth(50);
    actual->addWidget(Edt_SZNL);
    m_ageUnitControls.push_back(Edt_SZNL);
    for (int box : CardGroupBoxes(TCardBoxGroup::AgeUnit)) {
        auto* b = new QCheckBox(CardBoxCaption(box, m_new), Panel_SZNL);
        b->setObjectName(QStringLiteral("CheckBox%1").arg(box));
        m_boxes[size_t(box)] = b;
        actual->addWidget(b);
        m_ageUnitControls.push_back(b);
    }
    actual->addStretch(1);
    grid->addWidget(Panel_SZNL, row, 0, 1, 4);

    EdtGZDW = NewCardEdit(panel, "EdtGZDW", 200);
    EdtLXDH = NewCardEdit(panel, "EdtLXDH", 30);
    grid->addWidget(caption("工作单位", "工作单位", false), row, 4);
    grid->addWidget(lock(EdtGZDW), row, 5);
    grid->addWidget(caption("联系电话", "联系电话", false), row, 6);
    grid->addWidget(lock(EdtLXDH), row, 7);
    ++row;

    // A row of single-choice boxes of the newer layout under its caption.
    const auto choiceRow = [&](const char* text, int first, int last, int perLine) {
        grid->addWidget(CardCaption(panel, QString::fromUtf8(text)), row, 0);
        auto* boxes = new QGridLayout;
        boxes->setContentsMargins(0, 0, 0, 0);
        int i = 0;
        for (int box = first; box <= last; ++box, ++i) {
            auto* b = new QCheckBox(CardBoxCaption(box, true), panel);
            b->setObjectName(QStringLiteral("CheckBox%1").arg(box));
            m_boxes[size_t(box)] = b;
            lock(b);
            boxes->addWidget(b, i / perLine, i % perLine);
            if (box == kOtherOccupationBox) {
                ++i;
                EdtQTZY = NewCardEdit(panel, "EdtQTZY", 20);
                boxes->addWidget(lock(EdtQTZY), (i - 1) / perLine, (i - 1) % perLine + 1);
            }
        }
        grid->addLayout(boxes, row, 1, 1, 7);
        ++row;
    };

    if (m_new) {
        choiceRow("报卡类别", kFirstKindBox, kLastKindBox, 6);
        choiceRow("病人属于*", kFirstOriginBox, kLastOriginBox, 6);
    } else {
        EcbBRSY = NewCardCombo(panel, "EcbBRSY", OldOriginItems());
        EcbZY = NewCardCombo(panel, "EcbZY", OldOccupationItems());
        EcbBLFL1 = NewCardCombo(panel, "EcbBLFL1", OldCaseClassItems());
        EcbBLFL2 = NewCardCombo(panel, "EcbBLFL2", OldCaseCourseItems());
        grid->addWidget(caption("病人属于", "", true), row, 0);
        grid->addWidget(lock(EcbBRSY), row, 1);
        grid->addWidget(caption("职    业", "", true), row, 2);
        grid->addWidget(lock(EcbZY), row, 3);
        grid->addWidget(caption("病历分类", "", true), row, 4);
        auto* classes = new QHBoxLayout;
        classes->addWidget(lock(EcbBLFL1));
        classes->addWidget(lock(EcbBLFL2));
        grid->addLayout(classes, row, 5, 1, 3);
        ++row;
    }

    EcbSheng = NewPlaceCombo(panel, "EcbSheng");
    EcbShi = NewPlaceCombo(panel, "EcbShi");
    EcbXian = NewPlaceCombo(panel, "EcbXian");
    EcbXiang = NewPlaceCombo(panel, "EcbXiang");
    EcbSZC = NewCardEdit(panel, "EcbSZC", 40);
    EcbMP = NewCardEdit(panel, "EcbMP", 40);
    EdtLXDZ = NewCardEdit(panel, "EdtLXDZ", 200);
    EdtLXDZ->hide();
    grid->addWidget(caption("现住地址", "现地址（祥填）*", true), row, 0);
    auto* address = new QHBoxLayout;
    const auto place = [&](QWidget* w, const char* unit) {
        address->addWidget(lock(w), 1);
        address->addWidget(new QLabel(QString::fromUtf8(unit), panel));
    };
    place(EcbSheng, "省");
    place(EcbShi, "市");
    place(EcbXian, "县(区)");
    place(EcbXiang, "乡(镇、街道)");
    place(EcbSZC, "村");
    place(EcbMP, "(门牌号)");
    lock(EdtLXDZ);
    grid->addLayout(address, row, 1, 1, 7);
    ++row;

    if (m_new) {
        choiceRow("患者职业*", kFirstOccupationBox, kLastOccupationBox, 6);
        choiceRow("病历分类*", kFirstCaseClassBox, kChronicBox, 6);
    }

    dtpFBRQ = NewCardPicker(panel, "dtpFBRQ", TCardDatePicker::DateKind);
    dtpZDRQ = NewCardPicker(panel, "dtpZDRQ", TCardDatePicker::DateKind);
    dtpZDSJ = NewCardPicker(panel, "dtpZDSJ", TCardDatePicker::TimeKind);
    ChbSWRQ = new QCheckBox(QStringLiteral("死亡日期"), panel);
    ChbSWRQ->setObjectName(QStringLiteral("ChbSWRQ"));
    DtpSWRQ = NewCardPicker(panel, m_new ? "dtpSWRQ" : "DtpSWRQ", TCardDatePicker::DateKind);
    DtpSWRQ->hide();
    grid->addWidget(caption("发病日期", "发病日期*", true), row, 0);
    grid->addWidget(lock(dtpFBRQ), row, 1);
    int col = 2;
    if (m_new)
        grid->addWidget(new QLabel(QStringLiteral("（病原携带者填初检日期或就诊时间）"), panel), row, col++);
    grid->addWidget(caption("诊断日期", "诊断日期*", true), row, col++);
    auto* diagnosed = new QHBoxLayout;
    diagnosed->addWidget(lock(dtpZDRQ));
    diagnosed->addWidget(lock(dtpZDSJ));
    grid->addLayout(diagnosed, row, col++);
    auto* death = new QHBoxLayout;
    death->addWidget(lock(ChbSWRQ));
    death->addWidget(lock(DtpSWRQ));
    grid->addLayout(death, row, col, 1, 8 - col);
    ++row;

    EdtJBMC = NewCardLookup(panel, "EdtJBMC");
    EdtJBMC->setMaxLength(100);
    EcbYWXTZZ = new TExpandComboBox(panel);
    EcbYWXTZZ->setObjectName(QStringLiteral("EcbYWXTZZ"));
    EcbYWXTZZ->addItems({QStringLiteral("无"), QStringLiteral("有")});
    EcbYWXTZZ->Values = {QStringLiteral("0"), QStringLiteral("1")};
    EcbYWXTZZ->setCurrentIndex(0);
    lock(EdtJBMC);
    lock(EcbYWXTZZ);
    if (m_new) {
        EdtJBMC->hide();
        EcbYWXTZZ->hide();
    } else {
        grid->addWidget(caption("疾病名称", "", false), row, 0);
        grid->addWidget(EdtJBMC, row, 1);
        grid->addWidget(caption("密切接触者有无相同症状", "", false), row, 2);
        grid->addWidget(EcbYWXTZZ, row, 3);
        ++row;
        // The older layout keeps the report on the patient panel.
        BuildReportPanel(panel);
        const auto put = [&](const char* text, QWidget* w) {
            grid->addWidget(CardCaption(panel, QString::fromUtf8(text)), row, col);
            grid->addWidget(lock(w), row, col + 1);
            col += 2;
            if (col >= 8) {
                col = 0;
                ++row;
            }
        };
        col = 0;
        put("订正病名", EdtDZJBMC);
        put("退卡原因", EdtTKYY00);
        put("填卡医生", EdtTKYS);
        put("填卡日期", dtpTKRQ);
        put("填卡时间", dtpTKSJ);
        put("备    注", EdtBZ);
    }
    return panel;
}

QWidget* TReportCardWindow::BuildReportPanel(QWidget* parent)
{
    EdtBZ = NewCardEdit(parent, "EdtBZ", 200);
    EdtDZJBMC = NewCardLookup(parent, "EdtDZJBMC");
    EdtDZJBMC->setMaxLength(60);
    EdtTKYY00 = NewCardEdit(parent, "EdtTKYY00", 50);
    EdtTKYS = NewCardLookup(parent, "EdtTKYS");
    dtpTKRQ = NewCardPicker(parent, "dtpTKRQ", TCardDatePicker::DateKind);
    dtpTKSJ = NewCardPicker(parent, "dtpTKSJ", TCardDatePicker::TimeKind);
    if (!m_new)
        return parent;

    auto* panel = parent;
    auto* lower = new QWidget(parent);
    lower->setObjectName(QStringLiteral("Panel4"));
    auto* grid = new QGridLayout(lower);
    grid->setContentsMargins(0, 2, 0, 2);
    EdtBGDW = NewCardEdit(lower, "EdtBGDW", 60);
    EdtBGDWDH = NewCardEdit(lower, "EdtBGDWDH", 30);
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
    put("科    室", EdtKS);
    put("订正病名", EdtDZJBMC);
    put("退卡原因", EdtTKYY00);
    put("备    注", EdtBZ);
    put("报告单位", EdtBGDW);
    put("联系电话", EdtBGDWDH);
    put("报告医生", EdtTKYS);
    put("填卡日期", dtpTKRQ);
    put("填卡时间", dtpTKSJ);
    // The department was placed on the patient panel before the lower panel existed.
    m_jbxxControls.erase(std::remove(m_jbxxControls.begin(), m_jbxxControls.end(), EdtKS), m_jbxxControls.end());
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
    GroupBox2 = group("GroupBox2", "甲类传染病", "甲类传染病*", TCardBoxGroup::ClassA);
    GroupBox1 = group("GroupBox1", "乙类传染病", "乙类传染病*", TCardBoxGroup::ClassB);
    GroupBox3 = group("GroupBox3", "丙类传染病", "丙类传染病*", TCardBoxGroup::ClassC);
    GroupBox_QTCRB = group("GroupBox_QTCRB", "其他法定管理以及重点监测传染病", "其他法定管理以及重点监测传染病",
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
    InputEdit_KPBH->setQueryOption(cards);
    InputEdit_KPBH->ActAsEdit = true;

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
    EdtTKYS->setQueryOption(doctors);
    EdtTKYS->InputFieldIndex = svPYM;

    EdtJBMC->setQueryOption(DiseaseLookupOption(true));
    EdtJBMC->InputFieldIndex = svPYM;
    edtJBMC_QTCRB->setQueryOption(DiseaseLookupOption(true));
    edtJBMC_QTCRB->InputFieldIndex = svPYM;
    TQueryOption corrected = DiseaseLookupOption(false);
    corrected.TableName = QStringLiteral("VW_xt_icd900");
    EdtDZJBMC->setQueryOption(corrected);
    EdtDZJBMC->InputFieldIndex = svPYM;
}

void TReportCardWindow::WireHandlers()
{
    connect(TBtnAdd, &QToolButton::clicked, this, &TReportCardWindow::TBtnAddClick);
    connect(TBtnEdit, &QToolButton::clicked, this, &TReportCardWindow::TBtnEditClick);
    connect(TBtnSave, &QToolButton::clicked, this, &TReportCardWindow::TBtnSaveClick);
    connect(TBtnCancel, &QToolButton::clicked, this, &TReportCardWindow::TBtnCancelClick);
    connect(TBtnRefresh, &QToolButton::clicked, this, &TReportCardWindow::TBtnRefreshClick);
    connect(btnQR, &QToolButton::clicked, this, &TReportCardWindow::btnQRClick);
    connect(TBtnExit, &QToolButton::clicked, this, &TReportCardWindow::TBtnExitClick);
    connect(BtnEditFK, &QToolButton::clicked, this, &TReportCardWindow::BtnEditFKClick);
    connect(btnprint, &QToolButton::clicked, this, &TReportCardWindow::btnprintClick);
    connect(BtnPrintFK, &QToolButton::clicked, this, &TReportCardWindow::BtnPrintFKClick);
    connect(btnExport, &QToolButton::clicked, this, &TReportCardWindow::btnExportClick);

    // The lists change by the user's choice or typing; what the card sets in code runs
    // the change handlers where the card says so.
    const auto place = [this](TExpandComboBox* box, void (TReportCardWindow::*handler)()) {
        connect(box, &QComboBox::activated, this, handler);
        connect(box->lineEdit(), &QLineEdit::textEdited, this, handler);
    };
    place(EcbSheng, &TReportCardWindow::EcbShengChange);
    place(EcbShi, &TReportCardWindow::EcbShiChange);
    place(EcbXian, &TReportCardWindow::EcbXianChange);
    place(EcbXiang, &TReportCardWindow::EcbXiangChange);
    connect(EcbSZC, &QLineEdit::textChanged, this, &TReportCardWindow::EcbSZCChange);
    connect(EcbMP, &QLineEdit::textChanged, this, &TReportCardWindow::EcbSZCChange);
    if (EdtQTZY)
        connect(EdtQTZY, &QLineEdit::textChanged, this, &TReportCardWindow::EcbSZCChange);
    connect(dtpCSRQ, &TCardDatePicker::Changed, this, &TReportCardWindow::dtpCSRQChange);
    connect(EdtNL, &QLineEdit::textChanged, this, &TReportCardWindow::EdtNLChange);
    connect(EcbHZXM, &QComboBox::activated, this, &TReportCardWindow::EcbHZXMChange);
    connect(EcbHZXM->lineEdit(), &QLineEdit::textEdited, this, &TReportCardWindow::EcbHZXMChange);
    connect(ChbSWRQ, &QCheckBox::toggled, this, &TReportCardWindow::ChbSWRQClick);
    for (int n = 1; n <= kLastBox; ++n)
        if (QCheckBox* b = m_boxes[size_t(n)])
            connect(b, &QCheckBox::toggled, this, [this, n](bool on) { BoxToggled(n, on); });
    // The attached card comes with the user's own tick of 乙型, not with a card loaded.
    connect(m_boxes[7], &QCheckBox::clicked, this, &TReportCardWindow::HepatitisBoxTicked);

    for (QWidget* w : std::initializer_list<QWidget*>{InputEdit_KPBH, EdtNL, Edt_SZNL, dtpCSRQ->Edit, EdtSFZH,
                                                      EdtQTCRB0, edtJBMC_QTCRB, EdtJBMC})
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
        const QSignalBlocker quiet(EcbSheng);
        FillPlaceList(EcbSheng, 1, QString(), false);
    } catch (const DbError&) {
        LoadFailed();
        return;
    }
    ApplyDisplayParameters();
    AttachedCardLink.clear();
    InputEdit_KPBH->QueryOption().FilterStr = QStringLiteral(" MZID00=? ");
    InputEdit_KPBH->QueryOption().FilterValues = {m_opening.CardVisitId.toDb()};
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
    GroupBox_QTCRB->setVisible(param("YS_CRBBGKQTLCRBSFSYGX") == QLatin1String("Y"));
    if (!m_new) {
        Panel_SZNL->hide();
        int h = 40;
        for (QWidget* w : std::initializer_list<QWidget*>{ToolBar1, Panel2, pnlJBXX, GroupBox2, GroupBox1, GroupBox3,
                                                          Panel3})
            h += w->sizeHint().height();
        if (GroupBox_QTCRB->isVisibleTo(this))
            h += GroupBox_QTCRB->sizeHint().height();
        resize(qMax(width(), sizeHint().width()), h);
    } else {
        resize(qMax(width(), 1000), 700);
    }
}

void TReportCardWindow::FormActivate()
{
    TfrmRootModel::FormActivate();
    InputEdit_KPBH->setText(LbllKPBH->text());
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
            InputEdit_KPBH->setText(LbllKPBH->text());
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
    return EcbHZXM->count() > 0 && EcbHZXM->currentText() == EcbHZXM->itemText(0);
}

void TReportCardWindow::FillFromRow(bool byId)
{
    qryJBXX.first();
    const DbResult& r = qryJBXX;
    const bool registered = CardRowTrimmed(r, "SFDJ00") == QStringLiteral("已登记");
    const auto selectItem = [](QComboBox* box, const QString& value) {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(box->findText(value, Qt::MatchExactly));
    };

    // 1. the patient
    {
        const QSignalBlocker quiet(EcbHZXM);
        EcbHZXM->clear();
        EcbHZXM->addItem(CardRowText(r, "BRXM00"));
        EcbHZXM->setCurrentIndex(0);
    }
    EdtHEJZ->setText(CardRowText(r, "HEJZXM"));
    EdtKS->setText(CardRowText(r, "DQKSMC"));
    EdtSFZH->setText(CardRowText(r, "BRZJBH"));
    selectItem(EcbXB, CardRowTrimmed(r, "BRXB00"));
    // 2. the birth date
    const QString birth = CardRowTrimmed(r, "BRCSRQ");
    if (birth.isEmpty() || birth == QLatin1String("18991231")) {
        dtpCSRQ->SetChecked(false);
        dtpCSRQ->SetDate(QDate(1899, 12, 31));
    } else {
        dtpCSRQ->SetDate(OracleStrToDate(birth).date());
        dtpCSRQ->SetChecked(true);
    }
    if (!(m_new && !byId))
        dtpCSRQChange();
    // 3.
    Edt_SZNL->setText(CardRowText(r, "BRSZNL"));
    EdtGZDW->setText(CardRowText(r, "TYDWMC"));
    EdtLXDH->setText(CardRowText(r, "BRLXDH"));
    // 4. origin and occupation
    if (m_new) {
        OriginText = CardRowText(r, "BRLS00");
        OccupationText = CardRowText(r, "BRZY00");
        MapTextsToBoxes();
        const QString unit = CardRowTrimmed(r, "BGDWMC");
        EdtBGDW->setText(unit.isEmpty() ? Login().HospitalName : unit);
        EdtBGDWDH->setText(CardRowTrimmed(r, "BGDWDH"));
    } else {
        selectItem(EcbBRSY, CardRowText(r, "BRLS00"));
        selectItem(EcbZY, CardRowText(r, "BRZY00"));
    }
    // 5. the address
    SelectPlace(EcbSheng, CardRowText(r, "DZSF00"), registered);
    EcbShengChange();
    SelectPlace(EcbShi, CardRowText(r, "DZDJS0"), registered);
    EcbShiChange();
    SelectPlace(EcbXian, CardRowText(r, "DZXQ00"), registered);
    EcbXianChange();
    if (registered) {
        const QSignalBlocker quiet(EcbXiang);
        const int i = EcbXiang->findText(CardRowText(r, "DZXZJD"), Qt::MatchExactly);
        EcbXiang->setCurrentIndex(i);
        EcbXiang->setEditText(CardRowText(r, "DZXZJD"));
    } else {
        SelectPlace(EcbXiang, QString(), false);
    }
    EcbXiangChange();
    if (registered)
        EdtLXDZ->setText(CardRowText(r, "BRLXDZ"));
    // 6. dates and times
    dtpFBRQ->SetDate(OracleStrToDate(CardRowTrimmed(r, "FBRQ00")).date());
    dtpZDRQ->SetDate(OracleStrToDate(CardRowTrimmed(r, "ZDRQ00")).date());
    dtpZDSJ->SetTime(QTime::fromString(CardRowTrimmed(r, "ZDSJ00"), QStringLiteral("HH:mm:ss")));
    const QString filled = CardRowTrimmed(r, "TKSJ00");
    dtpTKSJ->SetTime(filled.isEmpty() ? ServerNow().time()
                                      : QTime::fromString(filled, QStringLiteral("HH:mm:ss")));
    const QString died = CardRowTrimmed(r, "SWRQ00");
    if (!died.isEmpty())
        DtpSWRQ->SetDate(OracleStrToDate(died).date());
    ChbSWRQ->setChecked(!died.isEmpty());
    ChbSWRQClick();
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
        selectItem(EcbBLFL1, CardRowText(r, "BLFL01"));
        selectItem(EcbBLFL2, CardRowText(r, "BLFL02"));
    } else {
        selectItem(EcbBLFL1, EcbBLFL1->itemText(0));
        selectItem(EcbBLFL2, EcbBLFL2->itemText(0));
    }
    // 8. the reporting doctor
    const QString reporter = CardRowTrimmed(r, "TKYSXM");
    if (!reporter.isEmpty())
        SetLookupRow(EdtTKYS, reporter, CardRowTrimmed(r, "TKYS00"), 6);
    else if (CardRowTrimmed(r, "SFDJ00") == QStringLiteral("未登记"))
        SetLookupRow(EdtTKYS, Login().CurEmpName, QString::number(Login().CurEmpNo), 6);
    else {
        EdtTKYS->clear();
        EdtTKYS->SelectedValues.clear();
    }
    // 9.
    dtpTKRQ->SetDate(OracleStrToDate(CardRowTrimmed(r, "TKRQ01")).date());
    EdtJBMC->setText(CardRowText(r, "JBMC00"));
    EdtJBMC->SelectedValues = QStringList{CardRowTrimmed(r, "JBMC00")};
    {
        const QSignalBlocker quiet(EcbYWXTZZ);
        const qsizetype contact = registered ? EcbYWXTZZ->Values.indexOf(CardRowTrimmed(r, "JCZCR0")) : 0;
        EcbYWXTZZ->setCurrentIndex(int(contact));
    }
    EdtBZ->setText(CardRowText(r, "BZ0000"));
    // 10. the card number
    const QString number = CardRowTrimmed(r, "KPBH00");
    LbllKPBH->setText(number);
    if (!byId) {
        InputEdit_KPBH->setText(number);
        InputEdit_KPBH->setVisible(!number.isEmpty());
    }
    // 11. other diseases, corrected name, withdrawal, kind
    EdtQTCRB0->setText(CardRowText(r, "QTCRB0"));
    EdtDZJBMC->setText(CardRowText(r, "DZJBMC"));
    if (m_new && !byId && !CardRowTrimmed(r, "DZJBMC").isEmpty())
        EdtDZJBMC->SelectedValues = {CardRowTrimmed(r, "DZJBMC"), QString(), QString(), QString()};
    EdtTKYY00->setText(CardRowText(r, "TKYY00"));
    const QString kind = CardRowTrimmed(r, "KPLX00");
    if (!kind.isEmpty()) {
        if (m_new) {
            CardKindText = kind;
            CheckBox(kind.contains(QStringLiteral("订正报告")) ? kLastKindBox : kFirstKindBox)->setChecked(true);
        } else {
            selectItem(EcbKPLX, kind);
        }
    }
    // 12. the disease boxes; the loaded card's hepatitis-B attached card, if any.
    if (registered)
        AttachedCardLink = HepatitisAttachedCardLink(Db(), CardRowTrimmed(r, "DJID00"));
    for (int n = 1; n <= kLastFlagBox; ++n)
        m_boxes[size_t(n)]->setChecked(CardFlagTicked(CardRowText(r, CardFlagName(n).text().toLatin1().constData())));
    // 13. The birth-date change ticks "岁" for an unknown birth date; a stored actual age
    // keeps the unit it was saved with.
    if (m_new && !byId) {
        dtpCSRQChange();
        if (!dtpCSRQ->Checked()) {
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
    // 14.
    EcbSZC->setText(CardRowText(r, "DZC000"));
    EcbMP->setText(CardRowText(r, "DZMPH0"));
    // 15.
    if (byId)
        InputEdit_KPBH->setText(LbllKPBH->text());
    LoadedCardNo = LbllKPBH->text();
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
            const QSignalBlocker quiet(EcbHZXM);
            EcbHZXM->clear();
            EcbHZXM->addItem(CardRowText(p, "BRXM00"));
            EcbHZXM->setCurrentIndex(0);
        }
        EdtHEJZ->clear();
        EdtKS->setText(Login().CurDeptName);
        EdtSFZH->setText(CardRowText(p, "BRZJBH"));
        {
            const QSignalBlocker quiet(EcbXB);
            EcbXB->setCurrentIndex(EcbXB->findText(CardRowTrimmed(p, "BRXB00"), Qt::MatchExactly));
        }
        const QString birth = CardRowTrimmed(p, "BRCSRQ");
        const bool known = !birth.isEmpty() && birth != QLatin1String("18991231");
        dtpCSRQ->SetDate(known ? OracleStrToDate(birth).date() : QDate(1899, 12, 31));
        dtpCSRQ->SetChecked(known);
        // The age of a birth date; with none the age stays empty rather than counting from 1899.
        EdtNL->setText(known ? QString::number(CardAgeYears(dtpCSRQ->Date(), ServerNow().date())) : QString());
        EdtGZDW->setText(CardRowText(p, "TYDWMC"));
        EdtLXDH->setText(CardRowText(p, "BRLXDH"));
        if (m_new) {
            EdtBGDW->setText(Login().HospitalName);
        } else {
            const QSignalBlocker quietOrigin(EcbBRSY);
            const QSignalBlocker quietOccupation(EcbZY);
            EcbBRSY->setCurrentIndex(EcbBRSY->findText(CardRowText(p, "BRDYFW"), Qt::MatchExactly));
            EcbZY->setCurrentIndex(EcbZY->findText(CardRowText(p, "BRZY00"), Qt::MatchExactly));
        }
        {
            // The patient master has no county: the county box takes the city.
            const QSignalBlocker a(EcbSheng), b(EcbShi), c(EcbXian), d(EcbXiang);
            EcbSheng->setEditText(CardRowText(p, "BRSZSF"));
            EcbShi->setEditText(CardRowText(p, "BRSZS0"));
            EcbXian->setEditText(CardRowText(p, "BRSZS0"));
            EcbXiang->setEditText(CardRowText(p, "BRSZZ0"));
        }
        EdtLXDZ->clear();
        const QDateTime now = ServerNow();
        dtpFBRQ->SetDate(now.date());
        dtpZDRQ->SetDate(now.date());
        dtpZDSJ->SetTime(now.time());
        dtpTKSJ->SetTime(now.time());
        ChbSWRQ->setChecked(false);
        ChbSWRQClick();
        if (!m_new) {
            const QSignalBlocker a(EcbBLFL1), b(EcbBLFL2);
            EcbBLFL1->setCurrentIndex(0);
            EcbBLFL2->setCurrentIndex(0);
        }
        SetLookupRow(EdtTKYS, Login().CurEmpName, QString::number(Login().CurEmpNo), 6);
        dtpTKRQ->SetDate(now.date());
        EdtJBMC->clear();
        EdtJBMC->SelectedValues.clear();
        const QString disease = ReportableDiagnosisName(Db(), m_new, VisitIdText(), PatientId());
        if (!disease.isEmpty()) {
            EdtJBMC->setText(disease);
            EdtJBMC->SelectedValues = QStringList{disease};
        }
        {
            const QSignalBlocker quiet(EcbYWXTZZ);
            EcbYWXTZZ->setCurrentIndex(0);
        }
        EdtBZ->clear();
        LbllKPBH->clear();
        InputEdit_KPBH->clear();
        InputEdit_KPBH->hide();
        EdtQTCRB0->clear();
        EdtDZJBMC->clear();
        EdtTKYY00->clear();
        if (!m_new) {
            const QSignalBlocker quiet(EcbKPLX);
            EcbKPLX->setCurrentIndex(0);
        }
        for (int n = 1; n <= kLastBox; ++n)
            if (QCheckBox* b = m_boxes[size_t(n)])
                b->setChecked(false);
        if (m_new) {
            OriginText = CardRowText(p, "BRDYFW");
            OccupationText = CardRowText(p, "BRZY00");
            MapTextsToBoxes();
        }
        EcbSZC->clear();
        EcbMP->clear();
    } catch (const DbError&) {
        LoadFailed();
    }
}

void TReportCardWindow::SetEditState(int state)
{
    const bool browse = state == 0;
    TBtnAdd->setEnabled(browse);
    TBtnEdit->setEnabled(browse);
    BtnEditFK->setEnabled(browse);
    TBtnRefresh->setEnabled(browse);
    TBtnExit->setEnabled(browse);
    InputEdit_KPBH->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    CardEditState = state;

    for (QWidget* w : m_jbxxControls)
        w->setEnabled(!browse);
    if (browse) {
        for (QWidget* w : m_ageUnitControls)
            w->setEnabled(false);
    } else {
        EdtKS->setEnabled(false);
        if (EdtCH)
            EdtCH->setEnabled(false);
        if (!CardLoaded())
            return;
        EcbHZXM->setEnabled(true);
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
            field = picker->Edit;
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
    e.name = EcbHZXM->currentText();
    e.nameIsFirstItem = NameIsFirstItem();
    e.parent = EdtHEJZ->text();
    e.department = EdtKS->text();
    e.identityNo = EdtSFZH->text();
    e.sex = EcbXB->currentText();
    e.birthKnown = dtpCSRQ->Checked();
    e.birthDate = dtpCSRQ->Date();
    e.age = EdtNL->text();
    e.actualAge = Edt_SZNL->text();
    e.workUnit = EdtGZDW->text();
    e.phone = EdtLXDH->text();
    if (m_new) {
        e.origin = OriginText;
        e.occupation = OccupationText;
        e.caseClass = CaseClassText;
        e.caseCourse = CaseCourseText;
        e.cardKind = CardKindText;
        e.otherOccupation = EdtQTZY->text();
        e.reportingUnit = EdtBGDW->text();
        e.reportingUnitPhone = EdtBGDWDH->text();
    } else {
        e.origin = EcbBRSY->currentText();
        e.occupation = EcbZY->currentText();
        e.caseClass = EcbBLFL1->currentText();
        e.caseCourse = EcbBLFL2->currentText();
        e.cardKind = EcbKPLX->currentText();
    }
    e.province = EcbSheng->currentText();
    e.city = EcbShi->currentText();
    e.county = EcbXian->currentText();
    e.township = EcbXiang->currentText();
    e.village = EcbSZC->text();
    e.houseNo = EcbMP->text();
    e.fullAddress = EdtLXDZ->text();
    e.onsetDate = dtpFBRQ->Date();
    e.diagnosisDate = dtpZDRQ->Date();
    e.diagnosisTime = dtpZDSJ->Time();
    e.dead = ChbSWRQ->isChecked();
    e.deathDate = DtpSWRQ->Date();
    e.diseaseName = EdtJBMC->text();
    e.closeContact = EcbYWXTZZ->currentValue();
    e.otherDiseases = EdtQTCRB0->text();
    e.correctedName = EdtDZJBMC->text();
    e.withdrawReason = EdtTKYY00->text();
    e.remark = EdtBZ->text();
    for (int n = 1; n <= kLastBox; ++n)
        e.boxes[size_t(n)] = m_boxes[size_t(n)] && m_boxes[size_t(n)]->isChecked();
    e.reporter = EdtTKYS->text();
    e.reporterStaffNo = EdtTKYS->SelectedValues.value(5).trimmed();
    e.reportDate = dtpTKRQ->Date();
    e.fillTime = dtpTKSJ->Time();
    e.visitId = VisitIdText();
    e.cardId = m_opening.CardId;
    e.patientId = PatientId();
    e.shownCardNo = LbllKPBH->text();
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
    if (EdtNL->text() != e.age) {
        const QSignalBlocker quiet(EdtNL);
        EdtNL->setText(e.age);
    }
    if (Edt_SZNL->text() != e.actualAge)
        Edt_SZNL->setText(e.actualAge);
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
    return CheckOccupationBoxes(ticked, EdtQTZY ? EdtQTZY->text() : QString(), OccupationText);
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
        const QSignalBlocker quiet(EcbShi);
        FillPlaceList(EcbShi, 2, PlaceCode(EcbSheng, false), false);
    }
    EcbShiChange();
}

void TReportCardWindow::EcbShiChange()
{
    {
        const QSignalBlocker quiet(EcbXian);
        FillPlaceList(EcbXian, 3, PlaceCode(EcbShi, false), true);
    }
    EcbXianChange();
}

void TReportCardWindow::EcbXianChange()
{
    {
        const QSignalBlocker quiet(EcbXiang);
        FillPlaceList(EcbXiang, 4, PlaceCode(EcbXian, true), true);
    }
    EcbSZCChange();
}

void TReportCardWindow::EcbXiangChange()
{
    EcbSZCChange();
}

void TReportCardWindow::EcbSZCChange()
{
    EdtLXDZ->setText(CardFullAddress(EcbSheng->currentText(), EcbShi->currentText(), EcbXian->currentText(),
                                     EcbXiang->currentText(), EcbSZC->text(), EcbMP->text()));
}

void TReportCardWindow::dtpCSRQChange()
{
    const bool known = dtpCSRQ->Checked();
    if (!m_new)
        Panel_SZNL->setVisible(!known);
    if (known) {
        Edt_SZNL->clear();
        for (int box : CardGroupBoxes(TCardBoxGroup::AgeUnit))
            m_boxes[size_t(box)]->setChecked(false);
    } else {
        EdtNL->clear();
        m_boxes[73]->setChecked(true);
        m_boxes[74]->setChecked(false);
        m_boxes[75]->setChecked(false);
    }
    if (NameIsFirstItem() && (m_new || known)) {
        const QSignalBlocker quiet(EdtNL);
        EdtNL->setText(QString::number(CardAgeYears(dtpCSRQ->Date(), ServerNow().date())));
    }
}

void TReportCardWindow::EdtNLChange()
{
    if (m_new || !EdtNL->hasFocus() || !NameIsFirstItem() || !dtpCSRQ->Checked())
        return;
    bool ok = false;
    int years = EdtNL->text().trimmed().toInt(&ok);
    if (!ok)
        years = 0;
    dtpCSRQ->SetDate(BirthDateOfTypedAge(dtpCSRQ->Date(), ServerNow().date(), years));
}

void TReportCardWindow::EcbHZXMChange()
{
    if (!CardLoaded())
        return;
    qryJBXX.first();
    if (CardRowTrimmed(qryJBXX, "SFDJ00") == QStringLiteral("已登记"))
        return;
    try {
        EdtHEJZ->clear();
        EdtSFZH->setText(CardRowText(qryJBXX, "BRZJBH"));
        {
            const QSignalBlocker quiet(EcbXB);
            EcbXB->setCurrentIndex(EcbXB->findText(CardRowTrimmed(qryJBXX, "BRXB00"), Qt::MatchExactly));
        }
        dtpCSRQ->SetDate(OracleStrToDate(CardRowTrimmed(qryJBXX, "BRCSRQ")).date());
        dtpCSRQChange();
        EdtGZDW->setText(CardRowText(qryJBXX, "TYDWMC"));
    } catch (const DbError& e) {
        ShowError(e.text());
    }
}

void TReportCardWindow::ChbSWRQClick()
{
    const bool dead = ChbSWRQ->isChecked();
    DtpSWRQ->setVisible(dead);
    DtpSWRQ->setFocusPolicy(dead ? Qt::StrongFocus : Qt::NoFocus);
    DtpSWRQ->Edit->setFocusPolicy(dead ? Qt::StrongFocus : Qt::NoFocus);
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
            EdtQTZY->setText(other);
        m_boxes[size_t(box)]->setChecked(true);
    }
}

void TReportCardWindow::ShowOtherDiseaseLookup()
{
    edtJBMC_QTCRB->setGeometry(EdtQTCRB0->geometry());
    edtJBMC_QTCRB->clear();
    edtJBMC_QTCRB->SelectedValues.clear();
    edtJBMC_QTCRB->show();
    edtJBMC_QTCRB->raise();
    edtJBMC_QTCRB->setFocus(Qt::OtherFocusReason);
    edtJBMC_QTCRB->setCursorPosition(int(edtJBMC_QTCRB->text().size()));
}

void TReportCardWindow::edtJBMC_QTCRBExit()
{
    if (!edtJBMC_QTCRB->isVisible())
        return;
    try {
        ShowDuplicateCardNotice(Db(), PatientId(), edtJBMC_QTCRB->text(), dtpZDRQ->Date());
    } catch (const DbError& e) {
        ShowError(e.text());
    }
    if (!edtJBMC_QTCRB->SelectedValues.isEmpty())
        EdtQTCRB0->setText(EdtQTCRB0->text() + edtJBMC_QTCRB->SelectedValues.first());
    edtJBMC_QTCRB->clear();
    edtJBMC_QTCRB->SelectedValues.clear();
    edtJBMC_QTCRB->hide();
    EdtQTCRB0->setFocus(Qt::OtherFocusReason);
    EdtQTCRB0->setCursorPosition(int(EdtQTCRB0->text().size()));
}

void TReportCardWindow::EdtJBMCExit()
{
    if (m_new)
        return;
    try {
        ShowDuplicateCardNotice(Db(), PatientId(), EdtJBMC->text(), dtpZDRQ->Date());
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
    for (QWidget* own : std::initializer_list<QWidget*>{InputEdit_KPBH, edtJBMC_QTCRB, EdtSFZH, EdtNL, Edt_SZNL,
                                                        dtpCSRQ->Edit})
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
    if (watched == InputEdit_KPBH) {
        // A plain edit until a space asks for the visit's cards.
        if (e->type() == QEvent::FocusIn)
            InputEdit_KPBH->ActAsEdit = true;
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (enter) {
                const QString id = InputEdit_KPBH->SelectedValues.value(3).trimmed();
                if (!id.isEmpty())
                    LoadCardById(id);
                InputEdit_KPBH->ActAsEdit = true;
                return true;
            }
            if (k->key() == Qt::Key_Space) {
                InputEdit_KPBH->ActAsEdit = false;
                return false;
            }
            return true;
        }
    } else if (watched == EdtNL && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (enter) {
            bool ok = false;
            const int age = EdtNL->text().trimmed().toInt(&ok);
            if (ok && age > 150) {
                ShowWarning(QStringLiteral("患者年龄有误,请重新输入！"));
                EdtNL->setFocus(Qt::OtherFocusReason);
            } else {
                focusNextChild();
            }
            return true;
        }
        const QString t = k->text();
        const bool digit = t.size() == 1 && t.at(0).isDigit();
        return !(digit || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab);
    } else if (watched == Edt_SZNL && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (m_new && dtpCSRQ->Checked()) {
            ShowWarning(QStringLiteral("已填写出生日期，无需填写实足年龄！"));
            EdtGZDW->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (enter) {
            EdtGZDW->setFocus(Qt::OtherFocusReason);
            return true;
        }
        const QString t = k->text();
        const bool accepted = (t.size() == 1 && (t.at(0).isDigit() || t.at(0) == u'.')) ||
                              k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Escape ||
                              k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        return !accepted;
    } else if (watched == dtpCSRQ->Edit && enter) {
        const bool known = dtpCSRQ->Checked();
        if (!m_new) {
            if (known || !Panel_SZNL->isVisible())
                EdtNL->setFocus(Qt::OtherFocusReason);
            else
                Edt_SZNL->setFocus(Qt::OtherFocusReason);
        } else if (!known && Panel_SZNL->isVisible()) {
            Edt_SZNL->setFocus(Qt::OtherFocusReason);
        }
        return true;
    } else if (watched == EdtSFZH && enter) {
        if (!IdentityNumberLengthValid(EdtSFZH->text())) {
            ShowWarning(QStringLiteral("身份证不合法"));
            EdtSFZH->setFocus(Qt::OtherFocusReason);
        } else {
            focusNextChild();
        }
        return true;
    } else if (watched == EdtQTCRB0 && e->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
        if (!EdtQTCRB0->text().trimmed().isEmpty())
            EdtQTCRB0->setText(EdtQTCRB0->text() + u' ');
        ShowOtherDiseaseLookup();
        return true;
    } else if (watched == edtJBMC_QTCRB) {
        if (enter && !edtJBMC_QTCRB->hintWindow()->isVisible()) {
            EdtQTCRB0->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            edtJBMC_QTCRBExit();
    } else if (watched == EdtJBMC && e->type() == QEvent::FocusOut &&
               static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
        EdtJBMCExit();
    }
    return TfrmRootModel::eventFilter(watched, e);
}

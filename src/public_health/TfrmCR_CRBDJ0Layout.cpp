/*
 * Builds the report card window in one of two layouts, chosen by m_new, and stores the widgets in
 * the shared Ui structure. BuildWindow stacks toolbar, card number row, patient panel, disease
 * groups and other-disease row from top to bottom, while the Add... helpers fill the patient panel
 * through one PanelGrid whose row counter they pass along. Check boxes of both layouts land in
 * m_boxes under their box number, and patient fields are collected in m_jbxxControls.
 * ConfigureLookups and WireHandlers dereference those widgets, so BuildWindow has to run before
 * either of them.
 */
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
#include "public_health/TfrmCR_CRBDJ0Ui.h"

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

// The report card window's layout: its patient and report panels, lookups and handlers.

namespace {

// A maxLength of 0 means no limit of the card's own: the edit then keeps Qt's default of 32767
// characters.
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
    // Adding items to an empty combo box selects the first one. Resetting the index to -1 leaves
    // the field blank, so a choice not yet made can be told from the first item.
    c->setCurrentIndex(-1);
    return c;
}

TExpandComboBox* NewPlaceCombo(QWidget* parent, const char* name)
{
    auto* c = new TExpandComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    // Without NoInsert, pressing Enter on a typed place name would add it to the list as if it
    // were one of the loaded places.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(90);
    return c;
}

CardDatePicker* NewCardPicker(QWidget* parent, const char* name, CardDatePicker::Kind kind, bool withBox = false)
{
    auto* p = new CardDatePicker(kind, withBox, parent);
    p->setObjectName(QString::fromLatin1(name));
    return p;
}

TInputEditBDE* NewCardLookup(QWidget* parent, const char* name)
{
    auto* e = new TInputEditBDE(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// A required field is shown by a blue caption. The colour is set on a copy of the label's own
// palette, so other labels keep theirs.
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
    // FieldList is a flat list with four strings per column: the column name, its heading, a
    // number and a 是/否 flag. FieldNumber counts the columns, not the strings, so the 16 strings
    // here give 4. Adding a column means adding four strings and raising FieldNumber by one. The
    // InputField names below must be columns from this list.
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
    // Left unset for the corrected-diagnosis lookup, which passes false; the two other disease
    // lookups pass true.
    if (coloured)
        o.ColorFieldName = QStringLiteral("COLOUR");
    return o;
}

}  // namespace

// The order of the steps matters as well as their place on screen. In the newer layout
// BuildReportPanel takes over the department edit that BuildPatientPanel has created, so the
// patient panel has to be built first.
void ReportCardWindow::BuildWindow()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    ui->ToolBar1 = new QWidget(this);
    ui->ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto* tools = new QHBoxLayout(ui->ToolBar1);
    tools->setContentsMargins(4, 2, 4, 2);
    // Makes one text button, appends it to the toolbar row and returns it, so the order of the
    // calls below is the order on screen. Captions are decoded as UTF-8 because they hold Chinese
    // text, and an "&" in one gives the button an Alt shortcut, such as Alt+S for saving.
    const auto tool = [this, tools](const char* name, const char* caption) {
        auto* b = new QToolButton(ui->ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // A click on the toolbar leaves the keyboard focus in the field being edited, so that
        // field gets no focus-out event before the button's handler runs.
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

    // body is the parent for the panels below and content the layout that stacks them. In the
    // older layout the parent is the window itself; in the newer one it is the widget inside the
    // scroll area.
    QWidget* body = this;
    QVBoxLayout* content = nullptr;
    if (m_new) {
        // The newer layout scrolls its content.
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("ScrollBox1"));
        // Lets the content widget follow the width of the scroll area. Without it the widget would
        // keep its own size when the window is resized.
        scroll->setWidgetResizable(true);
        body = new QWidget(scroll);
        body->setObjectName(QStringLiteral("ScrollContent"));
        content = new QVBoxLayout(body);
        scroll->setWidget(body);
        outer->addWidget(scroll, 1);
    } else {
        // Created without a parent because the window already has outer as its layout, and a
        // widget can hold only one. addLayout then makes it a child of outer.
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
    // A hidden widget takes no room in a layout, so at first the row shows just the number label.
    // Showing the lookup later makes the row give it its 140 pixels.
    ui->InputEdit_KPBH->hide();
    numberRow->addWidget(ui->InputEdit_KPBH);
    numberRow->addStretch(1);
    content->addWidget(ui->Panel2);

    ui->pnlJBXX = BuildPatientPanel();
    // BuildPatientPanel creates the panel as a child of the window. In the newer layout this moves
    // it into the scrolled content; in the older one body is the window and nothing changes.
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
    // The lookup is a child of Panel3 but is not added to its row layout, so the layout neither
    // places nor sizes it. Code that shows it has to set its geometry itself.
    ui->edtJBMC_QTCRB->hide();

    // In the older layout Panel4 stays null, because AddDiseaseRow has already created the report
    // fields on the patient panel. Code that uses Panel4 has to check the layout first.
    if (m_new) {
        ui->Panel4 = BuildReportPanel(body);
        content->addWidget(ui->Panel4);
    }
    // Takes up the spare height, so the panels stay together at the top instead of being spread
    // over a tall window.
    content->addStretch(1);
}

// The grid has eight columns, used mostly as four pairs of caption and field. Each helper starts
// at g.row and moves it on for the next, so the order of these calls is the order of the rows.
// AddDiseaseRow has to stay last: in the older layout it ends with g.row still on a row that holds
// fields.
QWidget* ReportCardWindow::BuildPatientPanel()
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
    // The newer layout offers occupation and case class as rows of check boxes. The older one has
    // combo boxes for the same data, made in AddOriginRows.
    if (m_new) {
        AddChoiceRow(g, "患者职业*", kFirstOccupationBox, kLastOccupationBox, 6);
        AddChoiceRow(g, "病历分类*", kFirstCaseClassBox, kChronicBox, 6);
    }
    AddDateRow(g);
    AddDiseaseRow(g);
    return panel;
}

// The layouts mark a required field differently: the older paints the caption blue, the newer has
// a star in the text itself. That is why required is dropped when m_new is set. Callers that run
// just for the older layout pass an empty newText.
QLabel* ReportCardWindow::PanelCaption(const PanelGrid& g, const char* oldText, const char* newText,
                                       bool required) const
{
    return CardCaption(g.panel, QString::fromUtf8(m_new ? newText : oldText), required && !m_new);
}

// Records the widget in m_jbxxControls, the list of patient fields that can be handled as a group,
// and returns it so the call can wrap the argument of addWidget. Nothing is disabled here. The
// list does not check for duplicates, so register a widget once.
QWidget* ReportCardWindow::LockOnPanel(QWidget* w)
{
    m_jbxxControls.push_back(w);
    return w;
}

void ReportCardWindow::AddNameRows(PanelGrid& g)
{
    // EcbKPLX exists in the older layout alone and is null otherwise. The newer layout asks for
    // the card kind with the check boxes that AddOriginRows creates.
    if (!m_new) {
        ui->EcbKPLX = NewCardCombo(g.panel, "EcbKPLX", OldCardKindItems());
        g.grid->addWidget(PanelCaption(g, "卡片类型", "", false), g.row, 0);
        g.grid->addWidget(LockOnPanel(ui->EcbKPLX), g.row, 1);
        ++g.row;
    }

    // The fields are created in one block before they are placed. Qt's default tab order follows
    // creation, not grid position, so moving these lines changes how Tab walks through the card.
    ui->EcbHZXM = new QComboBox(g.panel);
    ui->EcbHZXM->setObjectName(QStringLiteral("EcbHZXM"));
    ui->EcbHZXM->setEditable(true);
    ui->EcbHZXM->setInsertPolicy(QComboBox::NoInsert);
    // The limit is set on the inner line edit, which exists only after setEditable(true); before
    // that, lineEdit() returns null.
    ui->EcbHZXM->lineEdit()->setMaxLength(40);
    ui->EdtHEJZ = NewCardEdit(g.panel, "EdtHEJZ", 30);
    ui->EdtKS = NewCardEdit(g.panel, "EdtKS", 0);
    // The department is shown but cannot be typed in, and neither can the bed number below.
    ui->EdtKS->setEnabled(false);
    ui->EdtSFZH = NewCardEdit(g.panel, "EdtSFZH", 60);
    ui->EcbXB = NewCardCombo(g.panel, "EcbXB", {QStringLiteral("男"), QStringLiteral("女")});
    ui->dtpCSRQ = NewCardPicker(g.panel, "dtpCSRQ", CardDatePicker::DateKind, true);
    ui->EdtNL = NewCardEdit(g.panel, "EdtNL", 3);

    g.grid->addWidget(PanelCaption(g, "患者姓名", "患者姓名*", true), g.row, 0);
    g.grid->addWidget(LockOnPanel(ui->EcbHZXM), g.row, 1);
    g.grid->addWidget(PanelCaption(g, "家长姓名", "家长姓名", false), g.row, 2);
    g.grid->addWidget(LockOnPanel(ui->EdtHEJZ), g.row, 3);
    // In the newer layout this row ends after the guardian's name. The department edit has been
    // created but has no place yet; BuildReportPanel puts it on the lower panel later.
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
    // The age edit is hidden, not left out, because WireHandlers connects to it and installs an
    // event filter on it in both layouts.
    if (m_new)
        ui->EdtNL->hide();
    ++g.row;
}

// The age edit and its unit boxes go into m_ageUnitControls instead of m_jbxxControls, so they can
// be switched apart from the other patient fields. The work unit and telephone on the same row are
// ordinary patient fields.
void ReportCardWindow::AddActualAgeRow(PanelGrid& g)
{
    ui->Panel_SZNL = new QWidget(g.panel);
    ui->Panel_SZNL->setObjectName(m_new ? QStringLiteral("panel_SZNL") : QStringLiteral("Panel_SZNL"));
    auto* actual = new QHBoxLayout(ui->Panel_SZNL);
    actual->setContentsMargins(0, 0, 0, 0);
    actual->addWidget(
        new QLabel(m_new ? QStringLiteral("(如出生日期不详，实足年龄") : QStringLiteral("实足年龄"), ui->Panel_SZNL));
    ui->Edt_SZNL = NewCardEdit(ui->Panel_SZNL, "Edt_SZNL", 10);
    ui->Edt_SZNL->setFixedWidth(50);
    actual->addWidget(ui->Edt_SZNL);
    m_ageUnitControls.push_back(ui->Edt_SZNL);
    // The number from CardGroupBoxes is both the index into m_boxes and the end of the object
    // name, so box 7 would be m_boxes[7] and "CheckBox7". Code that looks a box up by number
    // relies on the two agreeing.
    for (int box : CardGroupBoxes(CardBoxFrame::AgeUnit)) {
        auto* b = new QCheckBox(CardBoxCaption(box, m_new), ui->Panel_SZNL);
        b->setObjectName(QStringLiteral("CheckBox%1").arg(box));
        m_boxes[size_t(box)] = b;
        actual->addWidget(b);
        m_ageUnitControls.push_back(b);
    }
    actual->addStretch(1);
    // Spans columns 0 to 3, which leaves columns 4 to 7 for the two caption and field pairs below.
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
void ReportCardWindow::AddChoiceRow(PanelGrid& g, const char* text, int first, int last, int perLine)
{
    g.grid->addWidget(CardCaption(g.panel, QString::fromUtf8(text)), g.row, 0);
    auto* boxes = new QGridLayout;
    boxes->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    // Both ends are included, so the boxes of one choice must have consecutive numbers. box is the
    // number of the check box, while i counts the cells used, and the two drift apart once a cell
    // goes to a text field.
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
    // The boxes have a grid of their own, so their columns do not have to match the panel's. It
    // fills columns 1 to 7 beside the caption.
    g.grid->addLayout(boxes, g.row, 1, 1, 7);
    ++g.row;
}

// The newer layout fills two rows with check boxes, the older a single row with combo boxes. Those
// combo boxes are null in the newer layout, and each AddChoiceRow call moves g.row on by itself.
void ReportCardWindow::AddOriginRows(PanelGrid& g)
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
        // The two case class combos share columns 5 to 7 through a nested row, because the grid
        // has no pair of columns left for the second one.
        auto* classes = new QHBoxLayout;
        classes->addWidget(LockOnPanel(ui->EcbBLFL1));
        classes->addWidget(LockOnPanel(ui->EcbBLFL2));
        g.grid->addLayout(classes, g.row, 5, 1, 3);
        ++g.row;
    }
}

void ReportCardWindow::AddAddressRow(PanelGrid& g)
{
    ui->EcbSheng = NewPlaceCombo(g.panel, "EcbSheng");
    ui->EcbShi = NewPlaceCombo(g.panel, "EcbShi");
    ui->EcbXian = NewPlaceCombo(g.panel, "EcbXian");
    ui->EcbXiang = NewPlaceCombo(g.panel, "EcbXiang");
    // The village and house number are plain line edits although their names begin like those of
    // the place combos. WireHandlers therefore connects them through QLineEdit signals.
    ui->EcbSZC = NewCardEdit(g.panel, "EcbSZC", 40);
    ui->EcbMP = NewCardEdit(g.panel, "EcbMP", 40);
    ui->EdtLXDZ = NewCardEdit(g.panel, "EdtLXDZ", 200);
    // The full address edit is neither shown nor placed in a layout, but it is registered below
    // like the visible address fields.
    ui->EdtLXDZ->hide();
    g.grid->addWidget(PanelCaption(g, "现住地址", "现地址（祥填）*", true), g.row, 0);
    auto* address = new QHBoxLayout;
    // Adds a field followed by its unit, so the address reads from province down to house number
    // in the order of the calls. The stretch of 1 shares the width equally among the fields, while
    // the unit labels keep their natural size.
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

void ReportCardWindow::AddDateRow(PanelGrid& g)
{
    ui->dtpFBRQ = NewCardPicker(g.panel, "dtpFBRQ", CardDatePicker::DateKind);
    ui->dtpZDRQ = NewCardPicker(g.panel, "dtpZDRQ", CardDatePicker::DateKind);
    ui->dtpZDSJ = NewCardPicker(g.panel, "dtpZDSJ", CardDatePicker::TimeKind);
    ui->ChbSWRQ = new QCheckBox(QStringLiteral("死亡日期"), g.panel);
    ui->ChbSWRQ->setObjectName(QStringLiteral("ChbSWRQ"));
    // The object name differs in its first letter between the layouts, so a search by name has to
    // use the right one. The Ui member is the same for both.
    ui->DtpSWRQ = NewCardPicker(g.panel, m_new ? "dtpSWRQ" : "DtpSWRQ", CardDatePicker::DateKind);
    ui->DtpSWRQ->hide();
    g.grid->addWidget(PanelCaption(g, "发病日期", "发病日期*", true), g.row, 0);
    g.grid->addWidget(LockOnPanel(ui->dtpFBRQ), g.row, 1);
    // col is counted because the newer layout puts a note between the two dates, which moves
    // everything after it one column to the right.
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
    // Fills the rest of the eight columns. The newer layout gets here with col 5 and spans 3; the
    // older one, without the note, has col 4 and spans 4.
    g.grid->addLayout(death, g.row, col, 1, 8 - col);
    ++g.row;
}

// In the newer layout the disease name and the contact question are created and registered but
// stay hidden and unplaced, so code shared by both layouts can still reach them. The older layout
// shows them and adds the report fields beneath.
void ReportCardWindow::AddDiseaseRow(PanelGrid& g)
{
    ui->EdtJBMC = NewCardLookup(g.panel, "EdtJBMC");
    ui->EdtJBMC->setMaxLength(100);
    ui->EcbYWXTZZ = new TExpandComboBox(g.panel);
    ui->EcbYWXTZZ->setObjectName(QStringLiteral("EcbYWXTZZ"));
    ui->EcbYWXTZZ->addItems({QStringLiteral("无"), QStringLiteral("有")});
    // Values runs parallel to the items: 无 at index 0 stands for "0" and 有 at index 1 for "1".
    // Keep both lists in the same order and of the same length.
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
        // Places the pairs from left to right, four to a row. The six calls fill columns 0 to 7 of
        // one row and columns 0 to 3 of the next. Unlike in the newer layout, these report fields
        // are registered as patient fields.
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

// Creates the report fields for both layouts but places them only in the newer one. The older
// layout gets its own panel back, and AddDiseaseRow does the placing. In the newer layout the
// result is a new panel, and adding the fields to its grid also makes them its children.
QWidget* ReportCardWindow::BuildReportPanel(QWidget* parent)
{
    ui->EdtBZ = NewCardEdit(parent, "EdtBZ", 200);
    ui->EdtDZJBMC = NewCardLookup(parent, "EdtDZJBMC");
    ui->EdtDZJBMC->setMaxLength(60);
    ui->EdtTKYY00 = NewCardEdit(parent, "EdtTKYY00", 50);
    ui->EdtTKYS = NewCardLookup(parent, "EdtTKYS");
    ui->dtpTKRQ = NewCardPicker(parent, "dtpTKRQ", CardDatePicker::DateKind);
    ui->dtpTKSJ = NewCardPicker(parent, "dtpTKSJ", CardDatePicker::TimeKind);
    if (!m_new)
        return parent;

    auto* panel = parent;
    auto* lower = new QWidget(parent);
    lower->setObjectName(QStringLiteral("Panel4"));
    auto* grid = new QGridLayout(lower);
    grid->setContentsMargins(0, 2, 0, 2);
    // The reporting unit and its telephone belong to the newer layout; both pointers stay null in
    // the older one.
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
    // Takes the department edit made by AddNameRows, which is why the patient panel must exist by
    // now. The nine pairs wrap after every fourth: two full rows, then the time of filling in
    // alone on a third.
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

// The boxes created here are stored in m_boxes but not in m_jbxxControls, so enabling or disabling
// the patient fields as a group does not reach the diseases.
QWidget* ReportCardWindow::BuildDiseaseGroups(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    const auto group = [&](const char* name, const char* oldTitle, const char* newTitle, CardBoxFrame g) {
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
    // The groups appear in the order of these calls, class A first, and not in the order of the
    // numbers in their names.
    ui->GroupBox2 = group("GroupBox2", "甲类传染病", "甲类传染病*", CardBoxFrame::ClassA);
    ui->GroupBox1 = group("GroupBox1", "乙类传染病", "乙类传染病*", CardBoxFrame::ClassB);
    ui->GroupBox3 = group("GroupBox3", "丙类传染病", "丙类传染病*", CardBoxFrame::ClassC);
    ui->GroupBox_QTCRB = group("GroupBox_QTCRB", "其他法定管理以及重点监测传染病", "其他法定管理以及重点监测传染病",
                               CardBoxFrame::Further);
    return holder;
}

// Gives each lookup its table, columns and search fields. The options are local values filled in
// per lookup, so changing one does not touch the others.
void ReportCardWindow::ConfigureLookups()
{
    TQueryOption cards;
    cards.TableName = QStringLiteral("YS_CRBDJ0");
    cards.RecordNumber = 30;
    cards.FieldNumber = 4;
    cards.FieldList = {
        QStringLiteral("KPBH00"), QStringLiteral("卡片编号"), QStringLiteral("100"), QStringLiteral("是"),
        QStringLiteral("HZXM00"), QStringLiteral("病人姓名"), QStringLiteral("80"),  QStringLiteral("是"),
        QStringLiteral("JBMC00"), QStringLiteral("疾病名称"), QStringLiteral("150"), QStringLiteral("是"),
        QStringLiteral("DJID00"), QStringLiteral("内部号"),   QStringLiteral("60"),  QStringLiteral("否")};
    // The card lookup has no separate code, name or initials columns, so all four search fields
    // point to the card number.
    cards.InputFieldBM = cards.InputFieldMC = cards.InputFieldPYM = cards.InputFieldWBM = QStringLiteral("KPBH00");
    ui->InputEdit_KPBH->setQueryOption(cards);
    ui->InputEdit_KPBH->ActAsEdit = true;

    TQueryOption doctors;
    doctors.TableName = QStringLiteral("VW_ZY_YSXX00");
    doctors.RecordNumber = 30;
    // Six columns, so FieldList below holds 24 strings. The last one, the staff number, carries
    // the flag 否, as the internal number does in the card lookup.
    doctors.FieldNumber = 6;
    doctors.FieldList = {
        QStringLiteral("ZWXM00"), QStringLiteral("姓名"),     QStringLiteral("80"), QStringLiteral("是"),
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
    // Starts from the common disease option without the colour column; the table name set next
    // differs from the common one in letter case alone.
    TQueryOption corrected = DiseaseLookupOption(false);
    corrected.TableName = QStringLiteral("VW_xt_icd900");
    ui->EdtDZJBMC->setQueryOption(corrected);
    ui->EdtDZJBMC->InputFieldIndex = svPYM;
}

// Run it once per window: a second run would connect the handlers again, and each would then be
// called twice for one event.
void ReportCardWindow::WireHandlers()
{
    connect(ui->TBtnAdd, &QToolButton::clicked, this, &ReportCardWindow::TBtnAddClick);
    connect(ui->TBtnEdit, &QToolButton::clicked, this, &ReportCardWindow::TBtnEditClick);
    connect(ui->TBtnSave, &QToolButton::clicked, this, &ReportCardWindow::TBtnSaveClick);
    connect(ui->TBtnCancel, &QToolButton::clicked, this, &ReportCardWindow::TBtnCancelClick);
    connect(ui->TBtnRefresh, &QToolButton::clicked, this, &ReportCardWindow::TBtnRefreshClick);
    connect(ui->btnQR, &QToolButton::clicked, this, &ReportCardWindow::btnQRClick);
    connect(ui->TBtnExit, &QToolButton::clicked, this, &ReportCardWindow::TBtnExitClick);
    connect(ui->BtnEditFK, &QToolButton::clicked, this, &ReportCardWindow::BtnEditFKClick);
    connect(ui->btnprint, &QToolButton::clicked, this, &ReportCardWindow::btnprintClick);
    connect(ui->BtnPrintFK, &QToolButton::clicked, this, &ReportCardWindow::BtnPrintFKClick);
    connect(ui->btnExport, &QToolButton::clicked, this, &ReportCardWindow::btnExportClick);

    // The lists change by the user's choice or typing; what the card sets in code runs
    // the change handlers where the card says so.
    const auto place = [this](TExpandComboBox* box, void (ReportCardWindow::*handler)()) {
        // Both signals are needed: picking from the list changes the text without textEdited, and
        // typing does not emit activated. The handlers take no arguments, so Qt drops the index
        // and the text.
        connect(box, &QComboBox::activated, this, handler);
        connect(box->lineEdit(), &QLineEdit::textEdited, this, handler);
    };
    place(ui->EcbSheng, &ReportCardWindow::EcbShengChange);
    place(ui->EcbShi, &ReportCardWindow::EcbShiChange);
    place(ui->EcbXian, &ReportCardWindow::EcbXianChange);
    place(ui->EcbXiang, &ReportCardWindow::EcbXiangChange);
    // Unlike the place lists above, textChanged also fires when code sets the text, so filling in
    // a card runs EcbSZCChange too. The village, house number and other occupation share this one
    // handler.
    connect(ui->EcbSZC, &QLineEdit::textChanged, this, &ReportCardWindow::EcbSZCChange);
    connect(ui->EcbMP, &QLineEdit::textChanged, this, &ReportCardWindow::EcbSZCChange);
    if (ui->EdtQTZY)
        connect(ui->EdtQTZY, &QLineEdit::textChanged, this, &ReportCardWindow::EcbSZCChange);
    connect(ui->dtpCSRQ, &CardDatePicker::Changed, this, &ReportCardWindow::dtpCSRQChange);
    connect(ui->EdtNL, &QLineEdit::textChanged, this, &ReportCardWindow::EdtNLChange);
    connect(ui->EcbHZXM, &QComboBox::activated, this, &ReportCardWindow::EcbHZXMChange);
    connect(ui->EcbHZXM->lineEdit(), &QLineEdit::textEdited, this, &ReportCardWindow::EcbHZXMChange);
    // toggled reports changes made by code as well as by the user, so the handler also runs when a
    // card being filled in changes the tick.
    connect(ui->ChbSWRQ, &QCheckBox::toggled, this, &ReportCardWindow::ChbSWRQClick);
    // Boxes are numbered from 1. A slot is null when the current layout has no such box, as with
    // the choice rows in the older layout, hence the check. The lambda copies n, so each box
    // reports its own number. BoxToggled also runs for changes made in code, so unticking another
    // box there calls it again unless that box's signals are blocked.
    for (int n = 1; n <= kLastBox; ++n)
        if (QCheckBox* b = m_boxes[size_t(n)])
            connect(b, &QCheckBox::toggled, this, [this, n](bool on) { BoxToggled(n, on); });
    // The attached card comes with the user's own tick of 乙型, not with a card loaded.
    connect(m_boxes[7], &QCheckBox::clicked, this, &ReportCardWindow::HepatitisBoxTicked);

    // The window sees the events of these fields before they do. Every entry must exist in both
    // layouts, since the loop does not check for null; fields that the newer layout hides are
    // created for that reason too. For the birth date the filter goes on the picker's inner
    // editor.
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->InputEdit_KPBH, ui->EdtNL, ui->Edt_SZNL, ui->dtpCSRQ->Editor(),
                                         ui->EdtSFZH, ui->EdtQTCRB0, ui->edtJBMC_QTCRB, ui->EdtJBMC})
        w->installEventFilter(this);
}

/*
 * Builds the controls common to the western/patent, herbal and narcotic sheets and keeps them in
 * step with the prescription held by the page rules. The constructor makes the widgets from tables
 * chosen by the page tag; Attach must follow, because it brings the frame, the database session
 * and the rules object. Showing, browsing, resetting and deleting change the rules first and then
 * call render, which copies their state into the controls. The settings, the read-only flag and
 * the last filled pharmacy kind are kept between calls, since later calls compare them or apply
 * them again.
 */
#include "prescription/PrescriptionPages.h"
#include "prescription/PrescriptionPageUi.h"
#include "prescription/HerbalNarcoticRules.h"
#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "common/PatientDialogs.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "login/MessageBoxes.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "common/DiseaseKindChoice.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "prescription/PrescriptionChecks.h"
#include "prescription/PrescriptionPrint.h"
#include "widgets/InsuranceDiseaseCombo.h"
#include "prescription/TfrmZS_GMJBSLQK.h"
#include "prescription/DrugReviews.h"
#include "prescription/PrescriptionSave.h"
#include "prescription/ReviewPageTools.h"
#include "outside/ReviewCalls.h"
#include "db/DbSession.h"
#include "core/TextRoutines.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

// Describes the lookup of whole-dose instructions. FieldList takes four strings for each column,
// so its 16 strings make the 4 given in FieldNumber; a column added to one must be added to the
// other. The name stands first and the id second, the same order in which ShowWholeDoseInstruction
// and WholeDoseInstructionId use SelectedValues.
TQueryOption WholeDoseInstructionQuery()
{
    TQueryOption o;
    o.TableName = QStringLiteral("BM_YPYFSM");
    // Rows without a DJLTS0 are wanted as well; comparing with '1' alone would drop them, as SQL
    // does not count a null as equal.
    o.FilterStr = QStringLiteral("(DJLTS0='1' OR DJLTS0 IS NULL)");
    o.RecordNumber = 30;
    o.FieldList =
        QStringList{QStringLiteral("YFSMMC"), QStringLiteral("整剂嘱咐"), QStringLiteral("120"), QStringLiteral("是"),
                    QStringLiteral("YFSMID"), QStringLiteral("编码"),     QStringLiteral("40"),  QStringLiteral("是"),
                    QStringLiteral("PYSM00"), QStringLiteral("拼音码"),   QStringLiteral("60"),  QStringLiteral("是"),
                    QStringLiteral("WBSM00"), QStringLiteral("WBSM00"),   QStringLiteral("0"),   QStringLiteral("否")};
    o.FieldNumber = 4;
    o.InputFieldBM = QStringLiteral("YFSMID");
    o.InputFieldMC = QStringLiteral("YFSMMC");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    return o;
}

namespace {

// One grid column: the key under which a prescription line holds its value, and the heading above
// it. Captions are UTF-8 and field names plain Latin-1, and buildGrid converts each accordingly.
struct RxColumn {
    const char* field;
    const char* caption;
};

// The grid columns of the western/patent and narcotic sheets, and of the herbal sheet.
const RxColumn kWesternColumns[] = {
    {"ZB0000", "组别"},
    {"YPMC00", "药品名称"},
    {"YPGG00", "规格"},
    {"CSL000", "每次剂量 数量"},
    {"JLDW00", "每次剂量 单位"},
    {"YFMC", "用法"},
    {"PCMC", "频次"},
    {"YYSJ00", "持续用药 数量"},
    {"YYSJDW", "持续用药 单位"},
    {"YPZSL0", "药品总量 数量"},
    {"CFDW00", "药品总量 单位"},
    {"ZXCS00", "执行次数"},
    {"PSMC", "皮试"},
    {"YYZF00", "嘱咐"},
    {"LSDJ00", "单价"},
    {"SFZBY0", "自备"},
    {"YBLB00", "医保类别"},
    {"ZFBL00", "自付比率"},
    {"CQLY00", "超期理由"},
    {"CFTHBZ", "退回 原因"},
    {"THYY00", "退回 说明"},
    {"ZFFSBZ", "自费标志"},
};
// Herbal lines have a running number in place of a group, and no columns for usage, frequency,
// duration, executions or skin test. The drug name is at index 1 in both tables, which render
// relies on when it sets the current cell.
const RxColumn kHerbalColumns[] = {
    {"ROWNUM", "序号"},          {"YPMC00", "药品名称"},      {"YPGG00", "规格"},          {"CSL000", "每次剂量 数量"},
    {"JLDW00", "每次剂量 单位"}, {"YPZSL0", "药品总量 数量"}, {"CFDW00", "药品总量 单位"}, {"LSDJ00", "单价"},
    {"XMYFMC", "细目用法"},      {"SFZBY0", "自备"},          {"YBLB00", "医保类别"},      {"ZFBL00", "自付比率"},
    {"YYZF00", "嘱咐"},          {"CQLY00", "超期理由"},      {"CFTHBZ", "退回 原因"},     {"THYY00", "退回 说明"},
    {"ZFFSBZ", "自费标志"},
};

// The names of one sheet's components, in the order of PrescriptionPage's members.
struct RxNames {
    // kNames fills these by position, so a member moved here needs the same move in every row
    // there. A null panel name means that the sheet has no old-state panel.
    const char *grid, *pharmacy, *number, *amount, *doctor, *state, *time, *special, *panel, *label, *oldState, *print;
};
// Indexed by the page tag's number less that of the western tag, so the rows must stay in tag
// order: narcotic is tag 3, and 3 - 1 = 2 picks the last row.
const RxNames kNames[] = {
    {"DBgEhXYCF", "CmbXYLYF", "EditXYCFH", "EditXYJE", "EditXYKFYS", "EditXYZT", "EdtXYKFSJ", "EComboBYBTSBZ",
     "Panel51", "Label86", "OEditXYZT", "BtnPrint"},
    {"DBgEhCYCF", "CmbCYLYF", "EditCYCFH", "EditCYJE", "EditCYKFYS", "EditCYZT", "EdtCYKFSJ", "EComboBzyTSBZ",
     "Panel52", "Label87", "OEditCYZT", "BtnZYPrint"},
    {"DBgEhDMCF", "CmbDMLYF", "EditDMCFH", "EditDMJE", "EditDMKFYS", "EditDMZT", "EdtDMKFSJ", "EcbDMTSBZ", nullptr,
     nullptr, nullptr, "BtnDMPrint"},
};

// A line of header controls: each after its caption, left to right.
struct RxHeaderRow {
    QGridLayout* grid;
    QWidget* parent;
    // The next free column. It runs on from call to call and does not go back when the line
    // changes, so a caller that begins a second line sets it to 0 itself.
    int col = 0;
    // A caption takes a cell of its own: a captioned control uses two columns, one passed with a
    // null caption uses one. After three captioned controls the next thing lands in column 6.
    void operator()(const char* caption, QWidget* w, int line = 0)
    {
        if (caption)
            grid->addWidget(new QLabel(QString::fromUtf8(caption), parent), line, col++);
        grid->addWidget(w, line, col++);
    }
};

// The field starts read-only, and SetReadOnly opens just the edits it lists; number, amount,
// doctor, state and entry time are not among them and remain display fields. A width of 0 leaves
// the size to the layout.
QLineEdit* RxEdit(const char* name, QWidget* parent, int width = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

QSpinBox* RxSpin(const char* name, int min, int max, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    return s;
}

// A value as the grid shows it: codes by their names, numbers without trailing zeros.
QString RxCellText(const QString& field, const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    QString t = v.toString().trimmed();
    if (field == QStringLiteral("YBLB00")) {
        static const char* const classes[] = {"甲类", "乙类", "民族", "非医保", "医保"};
        // The code's distance from '4' is the index: '7' gives 3, which is 非医保. Anything but a
        // single character from '4' to '8' is shown as it stands.
        if (t.size() == 1 && t[0] >= u'4' && t[0] <= u'8')
            return QString::fromUtf8(classes[t[0].unicode() - u'4']);
        return t;
    }
    if (field == QStringLiteral("CFTHBZ")) {
        static const char* const reasons[] = {"正常", "错误", "缺药", "缺钱", "其他"};
        // Here the codes start at '0', so '2' gives 缺药. The size test keeps a longer value such as
        // "12" from being read by its first digit.
        if (t.size() == 1 && t[0] >= u'0' && t[0] <= u'4')
            return QString::fromUtf8(reasons[t[0].unicode() - u'0']);
        return t;
    }
    // Just strings with a decimal point are considered, so a whole number such as "100" keeps its
    // zeros. The conversion must then accept the entire text, which leaves something like "5.0mg"
    // untouched.
    if (v.typeId() == QMetaType::QString && t.contains(u'.')) {
        bool numeric = false;
        t.toDouble(&numeric);
        if (numeric)
            t = WithoutTrailingZeros(t);
    }
    return t;
}

// CmbZCYLYFDrawItem: the herbal and narcotic pharmacy lists draw each pharmacy as its
// code, two blanks and its name.
class RxPharmacyItemDelegate : public QStyledItemDelegate {
public:
    // setItemDelegate does not take ownership, so the combo is made the parent and deletes the
    // delegate. That also keeps m_combo valid for as long as the list is drawn.
    RxPharmacyItemDelegate(TExpandComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Values runs parallel to the items, row by row. A row without an entry gives an empty
        // code and not a failure.
        option->text = m_combo->Values.value(index.row()) + QStringLiteral("  ") + option->text;
    }

private:
    TExpandComboBox* m_combo;
};

}  // namespace

// The header has to be built first, because it creates the layout that is fetched below. The grid
// is added last with stretch 1 and takes the height the header rows leave.
PrescriptionPage::PrescriptionPage(PageTag tag, QWidget* parent)
    : QWidget(parent), m_tag(tag), m_ui(std::make_unique<Ui>())
{
    buildHeader();
    buildGrid();
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(m_ui->grid, 1);
}

// Defined here, where Ui is a complete type; unique_ptr needs that to delete it.
PrescriptionPage::~PrescriptionPage() = default;

// Builds the row shared by the three sheets, then the herbal or narcotic row and the old-state
// panel where the tag calls for them. Controls that a sheet lacks stay null in Ui, and later
// methods test for that null, so a new control used outside its own sheet needs the same test.
void PrescriptionPage::buildHeader()
{
    const RxNames& n = kNames[PageTagNumber(m_tag) - PageTagNumber(PageTag::Western)];
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("PnlCfHeader%1").arg(PageTagNumber(m_tag)));
    auto* row = new QGridLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    RxHeaderRow add{row, top};
    if (m_tag == PageTag::Western) {
        m_ui->ECmbYplb = new QComboBox(top);
        m_ui->ECmbYplb->setObjectName(QStringLiteral("ECmbYplb"));
        m_ui->ECmbYplb->addItems({QStringLiteral("西药处方"), QStringLiteral("成药处方")});
        add(nullptr, m_ui->ECmbYplb);
    }
    m_ui->pharmacy = new TExpandComboBox(top);
    m_ui->pharmacy->setObjectName(QString::fromLatin1(n.pharmacy));
    // Editable so that render can write the name of a pharmacy that is not in the list; a combo
    // that is not editable ignores setEditText.
    m_ui->pharmacy->setEditable(true);
    m_ui->pharmacy->setMinimumWidth(110);
    if (m_tag != PageTag::Western)
        m_ui->pharmacy->setItemDelegate(new RxPharmacyItemDelegate(m_ui->pharmacy));
    add("领药药房", m_ui->pharmacy);
    m_ui->number = RxEdit(n.number, top, 130);
    add("处方号：", m_ui->number);
    m_ui->amount = RxEdit(n.amount, top, 80);
    add("总金额：", m_ui->amount);
    m_ui->doctor = RxEdit(n.doctor, top, 70);
    add("医师：", m_ui->doctor);
    m_ui->state = RxEdit(n.state, top, 60);
    add("状态：", m_ui->state);
    m_ui->entryTime = RxEdit(n.time, top, 130);
    add("开方时间：", m_ui->entryTime);
    m_ui->specialDisease = new QComboBox(top);
    m_ui->specialDisease->setObjectName(QString::fromLatin1(n.special));
    m_ui->specialDisease->setMinimumWidth(120);
    m_ui->specialDiseaseLabel = new QLabel(QStringLiteral("特殊病种"), top);
    // Placed by hand and not as a caption of add, which keeps no pointer to its labels: this one
    // has to be hidden and shown together with its combo.
    row->addWidget(m_ui->specialDiseaseLabel, 0, add.col++);
    add(nullptr, m_ui->specialDisease);
    // Shown once the patient's insurance has special diseases.
    m_ui->specialDisease->hide();
    m_ui->specialDiseaseLabel->hide();
    m_ui->printButton = new QPushButton(QStringLiteral("打印(&P)"), top);
    m_ui->printButton->setObjectName(QString::fromLatin1(n.print));
    // Tab reaches the button but a mouse click does not move the focus to it, so printing leaves
    // the cursor where it was.
    m_ui->printButton->setFocusPolicy(Qt::TabFocus);
    connect(m_ui->printButton, &QPushButton::clicked, this, &PrescriptionPage::PrintClick);
    add(nullptr, m_ui->printButton);
    layout->addWidget(top);

    if (m_tag == PageTag::Herbal)
        layout->addWidget(buildHerbalHeader());
    if (m_tag == PageTag::Narcotic)
        layout->addWidget(buildNarcoticHeader());
    if (n.panel)
        layout->addWidget(buildOldStatePanel(n.panel, n.label, n.oldState));
}

QWidget* PrescriptionPage::buildHerbalHeader()
{
    auto* herbal = new QWidget(this);
    auto* h = new QGridLayout(herbal);
    h->setContentsMargins(0, 0, 0, 0);
    RxHeaderRow add{h, herbal};
    m_ui->IptEdtCYYF = new TInputEditBDE(herbal);
    m_ui->IptEdtCYYF->setObjectName(QStringLiteral("IptEdtCYYF"));
    m_ui->IptEdtCYYF->setFixedWidth(90);
    add("用法", m_ui->IptEdtCYYF);
    m_ui->IptEdtCYPC = RxEdit("IptEdtCYPC", herbal, 90);
    add("频次", m_ui->IptEdtCYPC);
    m_ui->EditZYTS = RxSpin("EditZYTS", 1, 99, herbal);
    add("剂数", m_ui->EditZYTS);
    m_ui->EditDJTS = RxSpin("EditDJTS", 0, 99, herbal);
    add("代煎", m_ui->EditDJTS);
    m_ui->ECbMRFYCS = new QComboBox(herbal);
    m_ui->ECbMRFYCS->setObjectName(QStringLiteral("ECbMRFYCS"));
    // render selects by index, so timesPerDayItem 1 shows "2" and 2 shows "3". Inserting or
    // reordering items would change what a loaded prescription displays.
    m_ui->ECbMRFYCS->addItems({QString(), QStringLiteral("2"), QStringLiteral("3")});
    add("每日服药次数", m_ui->ECbMRFYCS);
    m_ui->chk_sfjj = new QCheckBox(QStringLiteral("急煎"), herbal);
    m_ui->chk_sfjj->setObjectName(QStringLiteral("chk_sfjj"));
    add(nullptr, m_ui->chk_sfjj);
    m_ui->edt_njjl = RxEdit("edt_njjl", herbal, 50);
    add("水煎剂量", m_ui->edt_njjl);
    m_ui->EditMRJS = RxSpin("EditMRJS", 1, 9, herbal);
    add("每日剂数", m_ui->EditMRJS);
    // Starts the second line at the left edge; without this its controls would continue to the
    // right of the first line's last column.
    add.col = 0;
    m_ui->InputEditBDE_ZYZJZF = new TInputEditBDE(herbal);
    m_ui->InputEditBDE_ZYZJZF->setObjectName(QStringLiteral("InputEditBDE_ZYZJZF"));
    m_ui->InputEditBDE_ZYZJZF->setFixedWidth(120);
    m_ui->InputEditBDE_ZYZJZF->setReadOnly(true);
    m_ui->InputEditBDE_ZYZJZF->setQueryOption(WholeDoseInstructionQuery());
    m_ui->InputEditBDE_ZYZJZF->InputFieldIndex = svPYM;
    add("整剂嘱咐", m_ui->InputEditBDE_ZYZJZF, 1);
    m_ui->edt_DYCJSL = RxEdit("edt_DYCJSL", herbal, 50);
    add("一煎水", m_ui->edt_DYCJSL, 1);
    m_ui->edt_DYCJQL = RxEdit("edt_DYCJQL", herbal, 50);
    add("ml煎取", m_ui->edt_DYCJQL, 1);
    m_ui->edt_DECJSL = RxEdit("edt_DECJSL", herbal, 50);
    add("ml,二煎水", m_ui->edt_DECJSL, 1);
    m_ui->edt_DECJQL = RxEdit("edt_DECJQL", herbal, 50);
    add("ml煎取", m_ui->edt_DECJQL, 1);
    // The last unit has no control after it and takes the next cell directly. The earlier units
    // are part of the following caption, as in "ml煎取".
    h->addWidget(new QLabel(QStringLiteral("ml"), herbal), 1, add.col++);
    // It gets no cell in the grid and is hidden; render still puts the prescription's instruction
    // text into it.
    m_ui->EditYyzf = RxEdit("EditYyzf", herbal);
    m_ui->EditYyzf->hide();
    return herbal;
}

QWidget* PrescriptionPage::buildNarcoticHeader()
{
    auto* narcotic = new QWidget(this);
    auto* h = new QGridLayout(narcotic);
    h->setContentsMargins(0, 0, 0, 0);
    RxHeaderRow add{h, narcotic};
    m_ui->IptEdtDMZD = new TInputEditBDE(narcotic);
    m_ui->IptEdtDMZD->setObjectName(QStringLiteral("IptEdtDMZD"));
    m_ui->IptEdtDMZD->setReadOnly(true);
    m_ui->IptEdtDMZD->setFixedWidth(160);
    TQueryOption o;
    o.TableName = QStringLiteral("BM_DMZD00");
    o.RecordNumber = 30;
    o.FieldList =
        QStringList{QStringLiteral("BZMC00"), QStringLiteral("病症名称"), QStringLiteral("160"), QStringLiteral("是"),
                    QStringLiteral("BZID00"), QStringLiteral("病症ID"),   QStringLiteral("60"),  QStringLiteral("是"),
                    QStringLiteral("BZBH00"), QStringLiteral("病症编号"), QStringLiteral("80"),  QStringLiteral("是"),
                    QStringLiteral("PYSM00"), QStringLiteral("PYSM00"),   QStringLiteral("0"),   QStringLiteral("否"),
                    QStringLiteral("WBSM00"), QStringLiteral("WBSM00"),   QStringLiteral("0"),   QStringLiteral("否")};
    // Twenty strings at four to a column make five columns. The two spelling codes are listed
    // because the input fields below name them, though they are given width 0 and 否.
    o.FieldNumber = 5;
    o.InputFieldBM = QStringLiteral("BZID00");
    o.InputFieldMC = QStringLiteral("BZMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    m_ui->IptEdtDMZD->setQueryOption(o);
    m_ui->IptEdtDMZD->InputFieldIndex = svPYM;
    add("诊断", m_ui->IptEdtDMZD);
    m_ui->IptEdtBRDZ = RxEdit("IptEdtBRDZ", narcotic, 220);
    add("地址", m_ui->IptEdtBRDZ);
    // Kept apart from the herbal EditZYTS although render fills both from ZYTS00. HasDoseCount and
    // DoseCountText look at EditZYTS, so on this sheet they answer false and empty.
    m_ui->seEditZYTS = RxSpin("seEditZYTS", 1, 99, narcotic);
    add("中药剂数：", m_ui->seEditZYTS);
    return narcotic;
}

// Built hidden: ApplySettings decides whether the panel shows, and ShowPrescriptionState supplies
// its text. The three names come from kNames and must not be null, which buildHeader ensures by
// testing the panel name.
QWidget* PrescriptionPage::buildOldStatePanel(const char* panel, const char* label, const char* oldStateName)
{
    m_ui->oldStatePanel = new QWidget(this);
    m_ui->oldStatePanel->setObjectName(QString::fromLatin1(panel));
    auto* h = new QHBoxLayout(m_ui->oldStatePanel);
    h->setContentsMargins(0, 0, 0, 0);
    m_ui->oldStateLabel = new QLabel(QStringLiteral("旧方状态："), m_ui->oldStatePanel);
    m_ui->oldStateLabel->setObjectName(QString::fromLatin1(label));
    m_ui->oldStateLabel->setStyleSheet(QStringLiteral("color: red"));
    m_ui->oldState = RxEdit(oldStateName, m_ui->oldStatePanel, 80);
    m_ui->oldState->setStyleSheet(QStringLiteral("color: red"));
    h->addWidget(m_ui->oldStateLabel);
    h->addWidget(m_ui->oldState);
    h->addStretch(1);
    m_ui->oldStatePanel->hide();
    return m_ui->oldStatePanel;
}

// m_fields and the captions grow together, so a field's index in m_fields is also its column in
// the grid. render and setColumnHidden depend on that, and a column must never be added to the
// grid alone.
void PrescriptionPage::buildGrid()
{
    m_ui->grid = new QTableWidget(this);
    m_ui->grid->setObjectName(QString::fromLatin1(kNames[PageTagNumber(m_tag) - PageTagNumber(PageTag::Western)].grid));
    m_ui->grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui->grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->grid->verticalHeader()->hide();
    QStringList captions;
    // Generic because the two column tables differ in length and therefore in type; taken by
    // reference, they keep their length for the loop.
    auto take = [&](const auto& columns) {
        for (const RxColumn& c : columns) {
            m_fields << QString::fromLatin1(c.field);
            captions << QString::fromUtf8(c.caption);
        }
    };
    if (m_tag == PageTag::Herbal)
        take(kHerbalColumns);
    else
        take(kWesternColumns);
    m_ui->grid->setColumnCount(int(m_fields.size()));
    m_ui->grid->setHorizontalHeaderLabels(captions);
    // Both columns stay out of sight until ApplySettings has said whether they are wanted.
    setColumnHidden("CQLY00", true);
    setColumnHidden("ZFFSBZ", true);

    m_ui->PCyzd = new QMenu(m_ui->grid);
    m_ui->PCyzd->setObjectName(QStringLiteral("PCyzd"));
    m_ui->MitemBRTZ = m_ui->PCyzd->addAction(QStringLiteral("病人体重登记"));
    m_ui->MitemBRTZ->setObjectName(QStringLiteral("MitemBRTZ"));
    m_ui->MitemGMJBSL = m_ui->PCyzd->addAction(QStringLiteral("过敏及病生理处理"));
    m_ui->MitemGMJBSL->setObjectName(QStringLiteral("MitemGMJBSL"));
    connect(m_ui->MitemBRTZ, &QAction::triggered, this, &PrescriptionPage::MitemBRTZClick);
    connect(m_ui->MitemGMJBSL, &QAction::triggered, this, &PrescriptionPage::MitemGMJBSLClick);
    // On the narcotic sheet these two actions stay null, and PCyzdPopup skips its dictionary part
    // by testing one of them.
    if (m_tag != PageTag::Narcotic) {
        m_ui->MitemGrcyzd = m_ui->PCyzd->addAction(QStringLiteral("个人常用字典"));
        m_ui->MitemGrcyzd->setObjectName(QStringLiteral("MitemGrcyzd"));
        m_ui->MitemKscyzd = m_ui->PCyzd->addAction(QStringLiteral("科室常用字典"));
        m_ui->MitemKscyzd->setObjectName(QStringLiteral("MitemKscyzd"));
        for (QAction* a : {m_ui->MitemGrcyzd, m_ui->MitemKscyzd}) {
            a->setCheckable(true);
            // The signal triggered comes from a user's click and not from setChecked, so
            // PCyzdPopup can tick the items without changing the scope. Connecting to toggled
            // instead would write the setting each time the menu opens with different ticks.
            connect(a, &QAction::triggered, this, [this, a] { commonDictionaryClicked(a); });
        }
    }
    m_ui->grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is opened by hand so that its items can be brought up to date first. The position
    // arrives in viewport coordinates, hence the mapping from the viewport and not from the grid,
    // whose header would shift it.
    connect(m_ui->grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PCyzdPopup();
        m_ui->PCyzd->popup(m_ui->grid->viewport()->mapToGlobal(at));
    });
}

// Sets the items afresh at each opening, since the visit, the settings and the scope can change
// while the sheet exists.
void PrescriptionPage::PCyzdPopup()
{
    // The weight item belongs to paediatric prescriptions.
    m_ui->MitemBRTZ->setVisible(WsParams.YS_EKCFSFSRTZ);
    m_ui->MitemGMJBSL->setEnabled(m_frame && !m_frame->Visit().CurGhxx.GHH000.trimmed().isEmpty());
    if (m_ui->MitemGrcyzd) {
        // Just the value No switches the common dictionaries off; any other setting leaves them
        // available.
        const bool common = WsParams.YS_SFXSGXZD != Yn::No;
        const QChar scope = DrugScope();
        m_ui->MitemKscyzd->setEnabled(common);
        m_ui->MitemGrcyzd->setEnabled(common);
        // Scope '1' is the department's dictionary and '2' the doctor's, the codes
        // commonDictionaryClicked writes. With the dictionaries off both items show unticked, but
        // the stored scope is not changed.
        m_ui->MitemKscyzd->setChecked(common && scope == u'1');
        m_ui->MitemGrcyzd->setChecked(common && scope == u'2');
    }
    if (m_review)
        m_review->Popup();
}

// The herbal sheet has a scope of its own. Western and narcotic share the other, so a choice made
// on the western sheet's menu also holds for the narcotic sheet, which has no item for it.
QChar PrescriptionPage::DrugScope() const
{
    return QLatin1Char(m_tag == PageTag::Herbal ? WsParams.YS_ZYCYZD : WsParams.YS_XCYCYZD);
}

// Lays the picker over a grid cell and starts it with the text typed so far. The cell's rectangle
// is relative to the grid's viewport and is mapped to this page, so the page must be an ancestor
// of the grid and the picker a direct child of the page. The earlier choice is cleared first, or a
// row picked for another line could be taken for this one's.
void PrescriptionPage::placePicker(TInputEditBDE* picker, QAbstractItemView* lineGrid, const QModelIndex& cell,
                                   const QString& text)
{
    picker->SelectedValues.clear();
    const QRect r = lineGrid->visualRect(cell);
    const QPoint at = lineGrid->viewport()->mapTo(this, r.topLeft());
    // Three pixels wider than the cell and at least 22 high: a cell of 80 by 18 gives a picker of
    // 83 by 22.
    picker->setGeometry(QRect(at, QSize(r.width() + 3, std::max(r.height(), 22))));
    picker->setText(text);
    // The cursor goes behind the given text, so the next key adds to it and does not push in
    // front.
    picker->setCursorPosition(int(text.size()));
    picker->show();
    picker->raise();
    picker->setFocus(Qt::OtherFocusReason);
    if (!text.isEmpty()) {
        // The typed character opens the hint list, as the key would in the edit itself.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text);
        // sendEvent delivers before it returns, so the event may live on the stack; a posted event
        // would have to be allocated.
        QApplication::sendEvent(picker, &release);
    }
}

// Takes Return, the keypad's Enter and Right as leaving the pharmacy field. A blank pharmacy
// brings a message and the focus back, a filled one passes the focus to next, which must not be
// null. Both answer true, meaning the key is used up; for any other key or event the answer is
// false and nothing has been done.
bool PrescriptionPage::pharmacyKey(QEvent* e, QWidget* next)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Right)
        return false;
    if (m_ui->pharmacy->currentText().trimmed().isEmpty()) {
        MessageBoxes().msgBox(QStringLiteral("领药房不能为空！"), IMessageBoxes::Plain, QStringLiteral("提示框"));
        if (m_ui->pharmacy->isEnabled())
            m_ui->pharmacy->setFocus();
    } else {
        next->setFocus();
    }
    return true;
}

// Does nothing on a sheet without the picker. With a blank id the name is shown but SelectedValues
// stays empty, so WholeDoseInstructionId then reports no id.
void PrescriptionPage::ShowWholeDoseInstruction(const QString& name, const QString& id)
{
    if (!m_ui->InputEditBDE_ZYZJZF)
        return;
    // As if the note had been picked: its name shown, its row the chosen one.
    m_ui->InputEditBDE_ZYZJZF->setText(name);
    // Shows a name longer than the field from its beginning.
    m_ui->InputEditBDE_ZYZJZF->setCursorPosition(0);
    m_ui->InputEditBDE_ZYZJZF->SelectedValues.clear();
    if (!id.trimmed().isEmpty())
        m_ui->InputEditBDE_ZYZJZF->SelectedValues = {name, id.trimmed()};
}

// The id counts only while the text still equals the name it was chosen with. After choosing a
// note named A with id 12, changing the text to AB gives an empty result, so free text is never
// stored under the id of a note it no longer matches.
QString PrescriptionPage::WholeDoseInstructionId() const
{
    if (!m_ui->InputEditBDE_ZYZJZF || m_ui->InputEditBDE_ZYZJZF->text().trimmed().isEmpty())
        return {};
    const QStringList& v = m_ui->InputEditBDE_ZYZJZF->SelectedValues;
    if (v.size() > 1 && v.at(0).trimmed() == m_ui->InputEditBDE_ZYZJZF->text().trimmed())
        return v.at(1).trimmed();
    return {};
}

void PrescriptionPage::commonDictionaryClicked(QAction* item)
{
    // The item clicked is ticked or cleared; the other one goes off.
    QAction* other = item == m_ui->MitemGrcyzd ? m_ui->MitemKscyzd : m_ui->MitemGrcyzd;
    other->setChecked(false);
    // isChecked already tells the state after the click: ticking the doctor's item gives '2',
    // ticking the department's gives '1', and clearing either gives '0'.
    const QChar scope = !item->isChecked() ? u'0' : item == m_ui->MitemGrcyzd ? u'2' : u'1';
    (m_tag == PageTag::Herbal ? WsParams.YS_ZYCYZD : WsParams.YS_XCYCYZD) = scope.toLatin1();
    // Comes last, when DrugScope already answers with the new value.
    ScopeChanged();
}

void PrescriptionPage::FocusPharmacy()
{
    m_ui->pharmacy->setFocus(Qt::ShortcutFocusReason);
}

QString PrescriptionPage::PharmacyCode() const
{
    return m_ui->pharmacy->currentValue();
}

// May be a name without a list entry, as render writes one for a pharmacy the combo does not
// offer.
QString PrescriptionPage::PharmacyName() const
{
    return m_ui->pharmacy->currentText();
}

// 0 is the western item and 1 the patent one, the same numbers fillPharmacies takes. Sheets
// without the combo answer 0.
int PrescriptionPage::KindItem() const
{
    return m_ui->ECmbYplb ? m_ui->ECmbYplb->currentIndex() : 0;
}

bool PrescriptionPage::HasDoseCount() const
{
    return m_ui->EditZYTS != nullptr;
}

QString PrescriptionPage::DoseCountText() const
{
    return m_ui->EditZYTS ? m_ui->EditZYTS->text() : QString();
}

// Goes by the lines the rules have loaded and not by what the grid displays; before Attach the
// answer is false.
bool PrescriptionPage::ShowsStoredLines() const
{
    return m_rules && !m_rules->Shown().lines.empty();
}

QString PrescriptionPage::SpecialDiseaseCodeOfPage() const
{
    return SpecialDiseaseCode(m_ui->specialDisease);
}

// Returns the combo to its first entry, or to no selection when the list is empty, and then takes
// over the visit's disease if the switches allow it. isHidden looks at the combo's own flag, so
// the test also holds while the sheet is behind another one, where isVisible would be false.
void PrescriptionPage::newSpecialDisease(const SpecialDiseaseAsks& switches)
{
    if (!m_frame)
        return;
    m_ui->specialDisease->setCurrentIndex(m_ui->specialDisease->count() > 0 ? 0 : -1);
    VisitContext& visit = m_frame->Visit();
    // The window asked before the page's new routine; asking again would ask twice.
    if (!m_ui->specialDisease->isHidden() && SpecialDiseaseAskable(visit, switches))
        SelectSpecialDisease(m_ui->specialDisease, visit.State.VisitSpecialDiseaseCode);
}

// Fills in the shown prescription's disease just where the visible combo is still blank; a disease
// already selected is kept.
void PrescriptionPage::restorePrescriptionSpecialDisease()
{
    const QString code = m_rules ? m_rules->Shown().TSBZBH.trimmed() : QString();
    if (!m_ui->specialDisease->isHidden() && m_ui->specialDisease->currentText().trimmed().isEmpty() && !code.isEmpty())
        SelectSpecialDisease(m_ui->specialDisease, code);
}

// Warns when the total reaches the limit, once for the window unless always is set.
void PrescriptionPage::warnAmount(const Money& total, bool always)
{
    if (!m_frame)
        return;
    const double limit = WsParams.YS_CFXXB0_DCFXE;
    // The limit goes through a text with four decimals so that the comparison is made in Money and
    // not in floating point. For a limit of 200 the text is "200.0000": a total of 199.99 returns
    // here, and 200.00 goes on to the warning.
    if (total < Money::parseOr0(QString::number(limit, 'f', 4)))
        return;
    // The flag belongs to the frame's state and not to the page, so a warning given on one sheet
    // also quiets the others that share the frame.
    bool& warned = m_frame->State().FAmountWarned;
    if (warned && !always)
        return;
    warned = true;
    ShowWarning(QStringLiteral("你所开的金额已达到或超过'") + AmountText(limit) + QStringLiteral("'元！"));
}

// Needs Attach first: without a frame no tools are made, ReviewPart then answers null and
// ReviewDrugChosen does nothing. The line grid gets the same menu as the sheet's own grid,
// refreshed by the same routine. Call it once for a grid, as each call adds another connection.
void PrescriptionPage::AttachReview(QAbstractItemView* lineGrid, PrescriptionDraft& draft)
{
    if (!m_frame)
        return;
    m_review = std::make_unique<ReviewPageTools>(m_ui->PCyzd, lineGrid, draft, *m_frame);
    lineGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lineGrid, &QWidget::customContextMenuRequested, this, [this, lineGrid](const QPoint& at) {
        PCyzdPopup();
        m_ui->PCyzd->popup(lineGrid->viewport()->mapToGlobal(at));
    });
}

IVisitSavePart* PrescriptionPage::ReviewPart() const
{
    return m_review ? m_review->SavePart() : nullptr;
}

void PrescriptionPage::ReviewDrugChosen(int row)
{
    if (m_review)
        m_review->DrugChosen(row);
}

// Opens the weight dialog by its registered name, so this source needs no knowledge of its class.
// The window has to be an IPatientDialog to receive the patient and a QDialog to be run.
void PrescriptionPage::MitemBRTZClick()
{
    if (!m_frame || m_frame->Visit().CurBrxx.BRID00.isNone())
        return;
    QWidget* w = nullptr;
    try {
        // An exception is treated like a null result. Either one, and a window of another type,
        // fails the cast below and ends in the same error message.
        w = CreateRegisteredWindow(QStringLiteral("TfrmYS_BRTZDJ"), this);
    } catch (const std::exception&) {
        w = nullptr;
    }
    auto* dialog = dynamic_cast<IPatientDialog*>(w);
    if (!dialog) {
        // Needed for a window that was created but is no patient dialog; deleting null does
        // nothing.
        delete w;
        ShowError(UnregisteredWindowText(QStringLiteral("frmYS_BRTZDJ")));
        return;
    }
    dialog->SetPatientId(m_frame->Visit().CurBrxx.BRID00.toString());
    if (auto* d = qobject_cast<QDialog*>(w); d && RunModal(d) == QDialog::Accepted) {
        // The visit's patient carries the weight just written.
        try {
            // The weight is read back from the table and not taken from the dialog, so the visit
            // holds what was really stored. If no row comes back the old weight stays, and a
            // database error is shown without skipping the delete below.
            auto q = m_frame->Session().exec({QStringLiteral("select BRTZ00 from BM_BRXXB0 where BRID00=?"),
                                              {m_frame->Visit().CurBrxx.BRID00.toDb()}});
            if (q.next())
                m_frame->Visit().CurBrxx.BRTZ00 = q.text(0).trimmed();
        } catch (const DbError& e) {
            ShowDBError(QString(), e);
        }
    }
    delete w;
}

// Tests for itself what PCyzdPopup uses to enable the item, so the action also does nothing when
// it is triggered without the menu having been refreshed.
void PrescriptionPage::MitemGMJBSLClick()
{
    if (!m_frame || m_frame->Visit().CurGhxx.GHH000.trimmed().isEmpty())
        return;
    TfrmZS_GMJBSLQK::Open(this, m_frame->Session(), m_frame->Visit());
}

// Looks the column up by field name, so callers need no index: CQLY00 is column 18 on the western
// sheet and 13 on the herbal one. A field the sheet lacks gives -1 and is ignored.
void PrescriptionPage::setColumnHidden(const char* field, bool hidden)
{
    const int c = int(m_fields.indexOf(QString::fromLatin1(field)));
    if (c >= 0)
        m_ui->grid->setColumnHidden(c, hidden);
}

// Kind 1 lists the patent pharmacies, any other value the western ones. The window's department
// and its excluded pharmacies go in as the query's values.
void PrescriptionPage::fillPharmacies(int kindIndex)
{
    if (!m_frame)
        return;
    const EncounterWindowState& st = m_frame->State();
    const PharmacyList list = kindIndex == 1 ? PharmacyList::Patent : PharmacyList::Western;
    FillExpandComboBox(m_ui->pharmacy, PharmacyListView(list), PharmacyListCondition(list), "BMMC00", "YFBMBH", -1,
                       false, {st.FDeptId.toLongLong(), st.FExcludedPharmacies}, &m_frame->Session());
    // Recorded after the filling, so a fill that throws does not count as done and render tries it
    // again.
    m_pharmacyKind = kindIndex;
}

// Changes the display alone. The rules keep their own state text, and the next render writes that
// one back.
void PrescriptionPage::ShowChargedState(const QString& text)
{
    if (m_ui->state)
        m_ui->state->setText(text);
}

// The frame must not be null, as the rules are built from it at once, and it must outlive the
// page's use of it. The pickers were made in the constructor without a session and receive it
// here.
void PrescriptionPage::Attach(IEncounterFrame* frame)
{
    m_frame = frame;
    m_rules = std::make_unique<PrescriptionPageRules>(m_tag, *frame);
    if (m_ui->IptEdtDMZD)
        m_ui->IptEdtDMZD->setSession(&frame->Session());
    if (m_ui->InputEditBDE_ZYZJZF)
        m_ui->InputEditBDE_ZYZJZF->setSession(&frame->Session());
}

// The settings are stored because ApplyButtonState and SetReadOnly consult them later, for
// printing and for the read-only colour.
void PrescriptionPage::ApplySettings(const EncounterPageSettings& settings)
{
    m_settings = settings;
    setColumnHidden("CQLY00", !settings.overPeriodReasonColumn);
    setColumnHidden("ZFFSBZ", !settings.selfPayColumn);
    if (m_ui->oldStatePanel)
        m_ui->oldStatePanel->setVisible(settings.oldStatePanels);
    m_ui->printButton->setEnabled(settings.printButtonsEnabled);
    // The read-only colour arrives with the settings, after the show made the sheet read-only.
    SetReadOnly(m_readOnly);
}

void PrescriptionPage::ApplyButtonState(int mode)
{
    // Where the department prints prescriptions at all, only what is stored prints.
    if (m_settings.printButtonsEnabled)
        m_ui->printButton->setEnabled(mode == OperMode::Browse);
}

void PrescriptionPage::PrintClick()
{
    if (!m_frame)
        return;
    // The print reports its own failures.
    PrescriptionPrintButtonClick(m_frame->Session(), m_tag, m_frame->ActiveTag(), CurrentLineNumber());
}

// Without lines the answer is empty even if the header has a number, so an empty sheet passes no
// number to the print. It relies on the rules being present; PrintClick has tested the frame,
// which Attach sets together with them.
QString PrescriptionPage::CurrentLineNumber() const
{
    // The page's lines are all of the prescription it shows.
    const PrescriptionShown& s = m_rules->Shown();
    return s.lines.empty() ? QString() : s.CFLSH0;
}

// Copies the rules' prescription into the controls. The order matters: the pharmacy list must suit
// the kind before a code is selected in it, and the disease list must be filled before a disease
// is selected. Anything typed into these fields and not yet passed to the rules is overwritten.
void PrescriptionPage::render()
{
    const PrescriptionShown& s = m_rules->Shown();
    m_ui->number->setText(s.CFLSH0);
    m_ui->amount->setText(s.amount);
    m_ui->doctor->setText(s.doctor);
    m_ui->state->setText(s.state);
    m_ui->entryTime->setText(s.entryTime);
    if (m_tag == PageTag::Western) {
        // An empty sheet goes by the kind chosen in the combo, where max turns -1 for no selection
        // into 0. A sheet with lines goes by YPDLBH, "1" being patent. The list is filled again
        // just when the kind differs from the one last filled.
        const int kind = s.lines.empty() && m_ui->ECmbYplb ? std::max(0, m_ui->ECmbYplb->currentIndex())
                         : s.YPDLBH == QStringLiteral("1") ? 1
                                                           : 0;
        if (kind != m_pharmacyKind)
            fillPharmacies(kind);
    }
    // A pharmacy the combo does not list shows by its name.
    m_ui->pharmacy->selectValue(s.YFBMBH);
    if (m_ui->pharmacy->currentIndex() < 0)
        m_ui->pharmacy->setEditText(s.pharmacyName);
    // The patient's special diseases; the prescription's own selected (the empty first
    // entry when it has none or the list no longer offers it).
    ApplySpecialDiseaseControls(m_frame->State().FSpecialDiseaseControls, m_ui->specialDisease,
                                m_ui->specialDiseaseLabel);
    SelectSpecialDisease(m_ui->specialDisease, s.TSBZBH);
    // An empty sheet leaves the kind as the doctor left it.
    if (m_ui->ECmbYplb && !s.lines.empty())
        m_ui->ECmbYplb->setCurrentIndex(s.YPDLBH == QStringLiteral("1") ? 1 : 0);
    if (m_tag == PageTag::Herbal) {
        // An empty or unreadable count becomes 0 through toInt, and the spin box raises that to
        // its minimum: EditZYTS then shows 1, while EditDJTS, which starts at 0, shows 0.
        m_ui->EditZYTS->setValue(s.ZYTS00.toInt());
        m_ui->EditDJTS->setValue(s.ZYDJS0.toInt());
        m_ui->chk_sfjj->setChecked(s.urgent);
        m_ui->edt_njjl->setText(s.ZYNJJL);
        m_ui->ECbMRFYCS->setCurrentIndex(s.timesPerDayItem);
        m_ui->EditMRJS->setValue(s.ZYMRJS.toInt());
        ShowWholeDoseInstruction(s.wholeDoseInstruction, s.wholeDoseInstructionId);
        m_ui->edt_DYCJSL->setText(s.DYCJSL);
        m_ui->edt_DYCJQL->setText(s.DYCJQL);
        m_ui->edt_DECJSL->setText(s.DECJSL);
        m_ui->edt_DECJQL->setText(s.DECJQL);
        m_ui->IptEdtCYYF->setText(s.usageName);
        m_ui->IptEdtCYPC->setText(s.frequencyName);
        m_ui->EditYyzf->setText(s.instruction);
    }
    if (m_tag == PageTag::Narcotic) {
        m_ui->seEditZYTS->setValue(s.ZYTS00.toInt());
        // Setting the text does not by itself replace an earlier pick, so the pick is cleared;
        // otherwise it could be taken for this prescription's diagnosis.
        m_ui->IptEdtDMZD->SelectedValues.clear();
        m_ui->IptEdtDMZD->setText(s.diagnosisName);
        m_ui->IptEdtBRDZ->setText(s.address);
        setColumnHidden("YYSJ00", s.durationHidden);
        setColumnHidden("YYSJDW", s.durationHidden);
    }
    m_ui->grid->setRowCount(int(s.lines.size()));
    for (int r = 0; r < int(s.lines.size()); ++r)
        for (int c = 0; c < int(m_fields.size()); ++c) {
            // A field missing from the line gives an invalid QVariant, which RxCellText turns into
            // an empty cell.
            auto* item = new QTableWidgetItem(RxCellText(m_fields[c], s.lines[r].value(m_fields[c])));
            // Without the editable flag a stored line cannot be edited in place, even after
            // SetReadOnly(false) has turned the grid's edit triggers on.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // The grid owns the item from here on and deletes the one it replaces.
            m_ui->grid->setItem(r, c, item);
        }
    // Column 1 is the drug name on each sheet. An empty grid has no cell to make current.
    if (!s.lines.empty())
        m_ui->grid->setCurrentCell(0, 1);
    if (m_ui->ECmbYplb) {
        // The kind can be changed just while the sheet is empty and a visit is open, since a
        // loaded prescription has its kind already. A visit id of none or 0 counts as no visit.
        const DbId visit = m_frame->Visit().CurGhxx.GHID00;
        m_ui->ECmbYplb->setEnabled(s.lines.empty() && !visit.isNone() && visit.value() != 0);
    }
}

// The handler may change which prescription the rules hold, so drawing has to come after it.
void PrescriptionPage::ShowPage()
{
    if (!m_rules)
        return;
    m_rules->ShowHandler();
    render();
}

void PrescriptionPage::ResetPage()
{
    if (!m_rules)
        return;
    m_rules->Reset();
    // Mode "1" empties the old-state line whatever the number is, so nothing of the previous
    // patient's state remains.
    ShowPrescriptionState(QString(), QStringLiteral("1"));
    render();
}

void PrescriptionPage::CancelEdit(bool activePage)
{
    // Every prescription sheet goes back to its first pharmacy and loses what the
    // cancelled entry left in its header, whichever sheet was being written.
    if (m_ui->pharmacy->count() > 0)
        m_ui->pharmacy->setCurrentIndex(0);
    // The list contains null for fields this sheet does not have, hence the test. The cast gives
    // all three entries the one type a braced list needs.
    for (QLineEdit* e : {m_ui->IptEdtCYPC, static_cast<QLineEdit*>(m_ui->IptEdtDMZD), m_ui->IptEdtBRDZ})
        if (e)
            e->clear();
    if (!activePage || !m_rules)
        return;
    ShowPrescriptionState(QString(), QStringLiteral("1"));
    ShowPage();
}

namespace {
// Base colours edits and lists, Button is what some styles use for combos and the like, so both
// are set. An item view draws its cells on the viewport, which therefore gets the palette as well.
void paintPageControl(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
    if (auto* view = qobject_cast<QAbstractItemView*>(w))
        view->viewport()->setPalette(p);
}
}  // namespace

// Locks in two ways. Combos, check boxes and the like are disabled, as they have no read-only
// mode; the edits in readOnlyEdits stay enabled, so their text can still be selected and copied.
// The flag is remembered for ApplySettings, which calls this again once the colour is known.
void PrescriptionPage::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // findChildren searches the whole subtree, so spin boxes that a derived sheet puts on the page
    // follow too.
    for (QSpinBox* s : findChildren<QSpinBox*>())
        s->setReadOnly(readOnly);
    m_ui->grid->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                         : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Every control of the sheet's header and lines follows, and shows by its colour
    // whether it may be typed into.
    const QColor colour =
        readOnly ? DelphiColour(m_settings.readOnlyColour) : QApplication::palette().color(QPalette::Base);
    std::vector<QWidget*> off{m_ui->pharmacy, m_ui->specialDisease};
    std::vector<QWidget*> readOnlyEdits;
    if (m_tag == PageTag::Herbal) {
        off.insert(off.end(), {m_ui->IptEdtCYYF, m_ui->chk_sfjj, m_ui->ECbMRFYCS, m_ui->edt_DYCJSL, m_ui->edt_DYCJQL,
                               m_ui->edt_DECJSL, m_ui->edt_DECJQL});
        readOnlyEdits = {m_ui->edt_njjl, m_ui->IptEdtCYPC, m_ui->EditYyzf, m_ui->InputEditBDE_ZYZJZF};
    } else if (m_tag == PageTag::Narcotic) {
        readOnlyEdits = {m_ui->IptEdtDMZD, m_ui->IptEdtBRDZ};
    }
    for (QWidget* w : off)
        if (w) {
            w->setEnabled(!readOnly);
            paintPageControl(w, colour);
        }
    for (QWidget* w : readOnlyEdits)
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setReadOnly(readOnly);
            paintPageControl(e, colour);
        }
    for (QSpinBox* s : findChildren<QSpinBox*>())
        paintPageControl(s, colour);
    paintPageControl(m_ui->grid, colour);
    if (m_ui->ECmbYplb) {
        // Locked here but not unlocked: whether the kind may be chosen depends on the lines and
        // the visit, and render decides that.
        if (readOnly)
            m_ui->ECmbYplb->setEnabled(false);
        paintPageControl(m_ui->ECmbYplb, colour);
    }
}

// Leaves refusing, asking and deleting to the rules, and adds the renewed review and the redraw.
bool PrescriptionPage::DeleteCurrent()
{
    if (!m_rules)
        return true;
    // Nothing to delete goes to the end as a deletion does; else the rules answer false
    // only where they stopped (a refusal, a No, a failure).
    if (EditFlag() != 0 || m_rules->Shown().lines.empty())
        return true;
    const bool deleted = m_rules->DeleteCurrent();
    // The prescriptions that remain are reviewed again: their lights no longer count the
    // deleted one's lines.
    if (deleted && WsParams.XT_SFSYTYTYYSCXT && m_frame) {
        const TytOutcome tyt =
            TytCheckPrescriptions(m_frame->Session(), ReviewVisitOf(*m_frame), QStringLiteral("0"),
                                  ReviewPage{m_tag, nullptr, QString()}, [this] { m_frame->ShowActivePage(); });
        // A review that does not answer brings a warning and nothing more: the deletion is already
        // committed, and the result stays true.
        if (!tyt.answered)
            ShowWarning(QStringLiteral("太元通用药审查系统在") + QString::number(ReviewAnswerSeconds) +
                        QStringLiteral("秒内没有应答！"));
    }
    // Runs after a refusal as well, so the sheet shows what the rules hold in either case.
    render();
    return deleted;
}

// Draws again just when the rules moved to another prescription; at either end of the list the
// sheet stays as it is.
void PrescriptionPage::Browse(bool next)
{
    if (m_rules && m_rules->Browse(next))
        render();
}

// Before Attach the answer is 0, the same as for a page that is not being edited.
int PrescriptionPage::EditFlag() const
{
    return m_rules ? m_rules->EditFlag() : 0;
}

// The narcotic sheet has no old-state edit and returns at once. An empty text clears the edit
// without hiding it. A text makes label and edit visible within their panel, but whether the panel
// itself is seen remains with ApplySettings.
void PrescriptionPage::ShowPrescriptionState(const QString& number, const QString& mode)
{
    if (!m_ui->oldState || !m_rules)
        return;
    const QString text = m_rules->PrescriptionStateLine(number, mode);
    m_ui->oldState->setText(text);
    if (!text.isEmpty()) {
        m_ui->oldStateLabel->setVisible(true);
        m_ui->oldState->setVisible(true);
    }
}

/*
 * Builds and runs the dialog of one attached card. A static table of answers drives the making of
 * the check boxes and edits, and the same column names carry the values between those controls and
 * an AidsCard. A refresh loads the card into m_loaded and the controls, Entry lays the controls
 * over a copy of m_loaded, and a save hands that copy to SaveAidsCard and refreshes again. A
 * completed refresh ends in browse state, so code that wants input sets state 1 after it. Closing
 * goes through reject, which asks first when mayClose finds something unsaved.
 */
#include "public_health/TFrmZS_CRBDJ0_FK.h"

#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "public_health/AttachedCardPrint.h"
#include "public_health/ReportCardControls.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>

namespace {

// The answers of the card in their groups: the box of each column with its caption; a
// count of persons (C) or an other-text (T) has an edit instead or beside; a hidden box
// (H) stands for a heading shown as a plain label.
struct AidsAnswer {
    // Number of the answer column, 1 to 63. AidsAnswerColumn makes the column name from it, and it
    // is the key of the box in m_boxes.
    int n;
    char kind;  // 'B' box, 'H' hidden box, 'C' count edit, 'T' 其他 box with its text edit
    const char* caption;
};
// One group box of the card. The lists live as long as kAidsGroups itself, because an
// initializer_list member of a static aggregate extends the life of its backing array.
struct AidsGroup {
    const char* title;
    std::initializer_list<AidsAnswer> answers;
};

// The numbers run from 1 to 63 without a gap, and Entry counts over the same range.
// BtnRefreshClick names the count columns 16, 18 and 21 and the text columns 27, 40 and 61 itself,
// so a changed kind here needs the same change there.
const AidsGroup kAidsGroups[] = {
    {"疾病名称",
     {{1, 'B', "艾滋病病毒感染"},
      {2, 'B', "艾滋病"},
      {3, 'H', "梅毒("},
      {4, 'B', "I期、"},
      {5, 'B', "II期、"},
      {6, 'B', "III型、"},
      {7, 'B', "胎传、"},
      {8, 'B', "隐性)"},
      {9, 'B', "淋病"},
      {10, 'H', "生殖道沙眼衣原体感染（"},
      {11, 'B', "确诊病例"},
      {12, 'B', "无症状感染)"},
      {13, 'B', "尖锐湿疣"},
      {14, 'B', "生殖器疱疹"}}},
    {"接触史(可多选)",
     {{15, 'B', "注射毒品史（在您记忆中有_______人与您共用过注射器？）"},
      {16, 'C', "人数"},
      {17, 'B', "非婚异性性接触史（在您记忆中有_______人与您有过非婚性行为？）"},
      {18, 'C', "人数"},
      {19, 'B', "配偶/固定性伴阳性"},
      {20, 'B', "男性行为史（在您记忆中有_______人与您有过同性性行为？）"},
      {21, 'C', "人数"},
      {22, 'B', "献血（浆）史"},
      {23, 'B', "输血/血制品史"},
      {24, 'B', "母亲阳性"},
      {25, 'B', "职业暴露史"},
      {26, 'B', "手术史"},
      {27, 'T', "其他"},
      {28, 'B', "不详"}}},
    {"性病史", {{29, 'B', "有"}, {30, 'B', "无"}, {31, 'B', "不详"}}},
    {"最可能的感染途径(单选)",
     {{32, 'B', "注射毒品"},
      {33, 'B', "异性传播"},
      {34, 'B', "同性传播"},
      {35, 'B', "性接触 + 注射毒品"},
      {36, 'B', "采血(浆)"},
      {37, 'B', "输血/血制品"},
      {38, 'B', "母婴传播"},
      {39, 'B', "职业暴露"},
      {40, 'T', "其他"},
      {41, 'B', "□不详"}}},
    {"检测样本来源(单选)",
     {{42, 'B', "术前检测"},
      {43, 'B', "受血(制品)前检测"},
      {44, 'B', "性病门诊"},
      {45, 'B', "其他就诊者检测"},
      {46, 'B', "婚前检查(含涉外婚姻)"},
      {47, 'B', "孕产期检查"},
      {48, 'B', "检测咨询"},
      {49, 'B', "阳性者配偶或性伴检测"},
      {50, 'B', "女性阳性者子女检测"},
      {51, 'B', "职业暴露检测"},
      {52, 'B', "娱乐场所人员体检"},
      {53, 'B', "有偿供血(浆)人员检测"},
      {54, 'B', "无偿献血人员检测"},
      {55, 'B', "出入境人员体检"},
      {56, 'B', "新兵体检"},
      {57, 'B', "强制/劳教戒毒人员检测"},
      {58, 'B', "妇教所/女劳收教人员检测"},
      {59, 'B', "其他羁押人员体检"},
      {60, 'B', "专题调查"},
      {61, 'T', "其他______"}}},
    {"实验室检测结论", {{62, 'B', "确认检测阳性"}, {63, 'B', "替代策略检测阳性"}}},
};

// Makes an editable box in which the stored value of an item is its own caption.
TExpandComboBox* aidsChoices(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* box = new TExpandComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    for (const char* i : items) {
        box->addItem(QString::fromUtf8(i));
        // Values runs parallel to the items, so both lists must grow together.
        box->Values << QString::fromUtf8(i);
    }
    // Qt selects the first item added to an empty combo box; -1 takes that back, so the card opens
    // without a proposed answer.
    box->setCurrentIndex(-1);
    return box;
}

}  // namespace

// Plain pointers to the controls. Qt's parent widgets own them, so the struct deletes nothing.
struct TFrmZS_CRBDJ0_FK::Ui {
    QLineEdit* EditHZXM = nullptr;
    QLineEdit* EditJZXM = nullptr;
    QLineEdit* EditBRMZ = nullptr;
    TExpandComboBox* ExpComHYZK = nullptr;
    TExpandComboBox* ExpComWHCD = nullptr;
    TExpandComboBox* EcbSheng = nullptr;
    TExpandComboBox* EcbShi = nullptr;
    TExpandComboBox* EcbXian = nullptr;
    TExpandComboBox* EcbXiang = nullptr;
    QLineEdit* EcbSZC = nullptr;
    QLineEdit* EcbMP = nullptr;
    CardDatePicker* DTP_JCYXRQ = nullptr;
    CardDatePicker* DTP_QZRQ00 = nullptr;
    CardDatePicker* DTP_TKRQ00 = nullptr;
    TInputEditBDE* EdtTKYS = nullptr;
    // Parent of the input controls but not of the toolbar, which lets SetEditState lock the card
    // with one call.
    QWidget* Panel1 = nullptr;
    AttachedCardTools tools;
};

// Panel1 has to exist before the three builders run, because they take it as the parent of what
// they make. The handlers come last, once the tool buttons are there to connect.
TFrmZS_CRBDJ0_FK::TFrmZS_CRBDJ0_FK(DbSession& db, QWidget* parent)
    : QDialog(parent), m_db(db), ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("FrmZS_CRBDJ0_FK"));
    setWindowTitle(QStringLiteral("艾滋病附卡"));
    resize(900, 700);

    QHBoxLayout* tools = buildToolBar();
    ui->Panel1 = new QWidget(this);
    ui->Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QVBoxLayout(ui->Panel1);
    panel->addWidget(buildBasic());
    panel->addWidget(buildAnswers());
    panel->addLayout(buildFooter());

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(ui->Panel1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(tools);
    all->addWidget(scroll, 1);
    wireHandlers();
}

// Defined here because unique_ptr needs the complete Ui to delete it, and the header only declares
// it.
TFrmZS_CRBDJ0_FK::~TFrmZS_CRBDJ0_FK() = default;

QHBoxLayout* TFrmZS_CRBDJ0_FK::buildToolBar()
{
    QHBoxLayout* tools = NewAttachedCardTools(this, ui->tools);
    // Hidden, not removed: wireHandlers and SetEditState go on using the button without a null
    // check.
    ui->tools.BtnAdd->hide();
    return tools;
}

QWidget* TFrmZS_CRBDJ0_FK::buildBasic()
{
    auto* basic = new QGroupBox(QStringLiteral("基本信息"), ui->Panel1);
    auto* b = new QGridLayout(basic);
    const auto line = [basic](const char* name) {
        auto* e = new QLineEdit(basic);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    ui->EditHZXM = line("EditHZXM");
    ui->EditJZXM = line("EditJZXM");
    ui->EditBRMZ = line("EditBRMZ");
    // Shown for reference. Entry reads back the parent's name; the patient's name and 民族 it keeps
    // from m_loaded.
    for (QLineEdit* e : {ui->EditHZXM, ui->EditJZXM, ui->EditBRMZ})
        e->setReadOnly(true);
    ui->ExpComHYZK = aidsChoices(basic, "ExpComHYZK", {"未婚", "已婚", "离异", "不详"});
    ui->ExpComWHCD = aidsChoices(basic, "ExpComWHCD", {"文盲", "小学", "初中", "高中或中专", "大专及以上"});
    b->addWidget(new QLabel(QStringLiteral("患者姓名"), basic), 0, 0);
    b->addWidget(ui->EditHZXM, 0, 1);
    b->addWidget(new QLabel(QStringLiteral("患儿家长姓名"), basic), 0, 2);
    b->addWidget(ui->EditJZXM, 0, 3);
    b->addWidget(new QLabel(QStringLiteral("民族"), basic), 0, 4);
    b->addWidget(ui->EditBRMZ, 0, 5);
    b->addWidget(new QLabel(QStringLiteral("婚姻状况"), basic), 1, 0);
    b->addWidget(ui->ExpComHYZK, 1, 1);
    b->addWidget(new QLabel(QStringLiteral("文化程度"), basic), 1, 2);
    b->addWidget(ui->ExpComWHCD, 1, 3);
    auto* address = new QHBoxLayout;
    address->addWidget(new QLabel(QStringLiteral("现住地址"), basic));
    // Makes one address box and stores it through the reference in its Ui field, followed by its
    // unit label. The order of the calls is the order on screen.
    const auto place = [&](TExpandComboBox*& box, const char* name, const char* unit) {
        box = new TExpandComboBox(basic);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(true);
        // The address is display only. Entry does not read these boxes, so the loaded address goes
        // back to the save as it came.
        box->setEnabled(false);
        address->addWidget(box);
        address->addWidget(new QLabel(QString::fromUtf8(unit), basic));
    };
    place(ui->EcbSheng, "EcbSheng", "省");
    place(ui->EcbShi, "EcbShi", "市");
    place(ui->EcbXian, "EcbXian", "区/县");
    place(ui->EcbXiang, "EcbXiang", "乡（镇、街道）");
    ui->EcbSZC = line("EcbSZC");
    ui->EcbMP = line("EcbMP");
    for (QLineEdit* e : {ui->EcbSZC, ui->EcbMP})
        e->setEnabled(false);
    address->addWidget(ui->EcbSZC);
    address->addWidget(new QLabel(QStringLiteral("村"), basic));
    address->addWidget(ui->EcbMP);
    address->addWidget(new QLabel(QStringLiteral("（门牌号）"), basic));
    // The grid has three pairs of label and field, so the address line spans six columns.
    b->addLayout(address, 2, 0, 1, 6);
    return basic;
}

QHBoxLayout* TFrmZS_CRBDJ0_FK::buildFooter()
{
    auto* footer = new QHBoxLayout;
    ui->DTP_JCYXRQ = new CardDatePicker(CardDatePicker::DateKind, false, ui->Panel1);
    ui->DTP_JCYXRQ->setObjectName(QStringLiteral("DTP_JCYXRQ"));
    ui->DTP_QZRQ00 = new CardDatePicker(CardDatePicker::DateKind, false, ui->Panel1);
    ui->DTP_QZRQ00->setObjectName(QStringLiteral("DTP_QZRQ00"));
    ui->DTP_TKRQ00 = new CardDatePicker(CardDatePicker::DateKind, false, ui->Panel1);
    ui->DTP_TKRQ00->setObjectName(QStringLiteral("DTP_TKRQ00"));
    ui->EdtTKYS = new TInputEditBDE(ui->Panel1);
    ui->EdtTKYS->setObjectName(QStringLiteral("EdtTKYS"));
    TQueryOption o;
    o.TableName = QStringLiteral("VW_ZY_YSXX00");
    o.RecordNumber = 30;
    o.FieldNumber = 5;
    // The list runs in fours, each starting with a column name and its caption. Its five groups
    // match FieldNumber above, so the two must be kept in step.
    o.FieldList = {QStringLiteral("ZWXM00"), QStringLiteral("姓名"),     QStringLiteral("80"),  QStringLiteral("是"),
                   QStringLiteral("XKH000"), QStringLiteral("胸卡号"),   QStringLiteral("80"),  QStringLiteral("是"),
                   QStringLiteral("PYSM00"), QStringLiteral("拼音编码"), QStringLiteral("80"),  QStringLiteral("是"),
                   QStringLiteral("WBSM00"), QStringLiteral("五笔编码"), QStringLiteral("80"),  QStringLiteral("是"),
                   QStringLiteral("BMMC00"), QStringLiteral("所在部门"), QStringLiteral("120"), QStringLiteral("是")};
    // The four input fields name columns of the list above; a column renamed there has to be
    // renamed here too.
    o.InputFieldBM = QStringLiteral("XKH000");
    o.InputFieldMC = QStringLiteral("ZWXM00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    ui->EdtTKYS->setQueryOption(o);
    // The edit gets a pointer to the session the dialog holds by reference, so the session must
    // outlive the dialog.
    ui->EdtTKYS->setSession(&m_db);
    ui->EdtTKYS->InputFieldIndex = svPYM;
    footer->addWidget(new QLabel(QStringLiteral("确认(替代策略)检测阳性日期"), ui->Panel1));
    footer->addWidget(ui->DTP_JCYXRQ);
    footer->addWidget(new QLabel(QStringLiteral("艾滋病确诊日期*"), ui->Panel1));
    footer->addWidget(ui->DTP_QZRQ00);
    footer->addWidget(new QLabel(QStringLiteral("报告医生"), ui->Panel1));
    footer->addWidget(ui->EdtTKYS);
    footer->addWidget(new QLabel(QStringLiteral("填卡日期"), ui->Panel1));
    footer->addWidget(ui->DTP_TKRQ00);
    return footer;
}

void TFrmZS_CRBDJ0_FK::wireHandlers()
{
    connect(ui->tools.BtnAdd, &QToolButton::clicked, this, &TFrmZS_CRBDJ0_FK::BtnAddClick);
    connect(ui->tools.BtnEdit, &QToolButton::clicked, this, &TFrmZS_CRBDJ0_FK::BtnEditClick);
    connect(ui->tools.BtnSave, &QToolButton::clicked, this, &TFrmZS_CRBDJ0_FK::BtnSaveClick);
    connect(ui->tools.BtnCancel, &QToolButton::clicked, this, &TFrmZS_CRBDJ0_FK::BtnCancelClick);
    connect(ui->tools.BtnRefresh, &QToolButton::clicked, this, &TFrmZS_CRBDJ0_FK::BtnRefreshClick);
    connect(ui->tools.Btnprint, &QToolButton::clicked, this, &TFrmZS_CRBDJ0_FK::BtnprintClick);
    connect(ui->tools.BtnExit, &QToolButton::clicked, this, &TFrmZS_CRBDJ0_FK::BtnExitClick);
}

// Lays the table out in three columns per group. The counter at gives row at / 3 and column at %
// 3: in 接触史 answer 27 is the thirteenth, so at is 12 and its box goes to row 4, column 0; its edit
// takes 13 (row 4, column 1) and 不详 takes 14 (row 4, column 2).
QWidget* TFrmZS_CRBDJ0_FK::buildAnswers()
{
    auto* host = new QWidget(ui->Panel1);
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 0, 0);
    for (const AidsGroup& g : kAidsGroups) {
        auto* box = new QGroupBox(QString::fromUtf8(g.title), host);
        auto* flow = new QGridLayout(box);
        int at = 0;
        for (const AidsAnswer& a : g.answers) {
            const QString name = AidsAnswerColumn(a.n);
            const QString caption = QString::fromUtf8(a.caption);
            if (a.kind == 'C') {
                auto* e = new QLineEdit(box);
                // Count edits end in a capital A and other-texts in a small a. The keys of m_edits
                // are case-sensitive, so the suffix tells the two kinds apart in Entry and on
                // refresh.
                e->setObjectName(name + u'A');
                e->setMaximumWidth(60);
                m_edits.insert(name + u'A', e);
                flow->addWidget(e, at / 3, at % 3);
                ++at;
                // A count has no check box, so nothing goes into m_boxes for its number.
                continue;
            }
            auto* c = new QCheckBox(caption, box);
            c->setObjectName(name);
            m_boxes.insert(a.n, c);
            if (a.kind == 'H') {
                // The hidden box still goes into m_boxes, so a tick loaded for a heading is
                // written back on save although the user sees just a label.
                c->hide();
                flow->addWidget(new QLabel(caption, box), at / 3, at % 3);
            } else {
                flow->addWidget(c, at / 3, at % 3);
            }
            ++at;
            // The text edit takes a cell of its own after its box, which is why the counter moves
            // on a second time.
            if (a.kind == 'T') {
                auto* e = new QLineEdit(box);
                e->setObjectName(name + u'a');
                e->setPlaceholderText(QStringLiteral("(请注明)"));
                m_edits.insert(name + u'a', e);
                flow->addWidget(e, at / 3, at % 3);
                ++at;
            }
        }
        col->addWidget(box);
    }
    return host;
}

// Starts from m_loaded, so what the controls do not hold, such as FKID00 and the address, reaches
// the save unchanged.
AidsCard TFrmZS_CRBDJ0_FK::Entry() const
{
    AidsCard c = m_loaded;
    c.WHCD00 = ui->ExpComWHCD->currentText();
    c.HYZK00 = ui->ExpComHYZK->currentText();
    c.JZXM00 = ui->EditJZXM->text();
    c.BGYSXM = ui->EdtTKYS->text();
    c.JCYXRQ = ui->DTP_JCYXRQ->Date();
    c.QZRQ00 = ui->DTP_QZRQ00->Date();
    c.TKRQ00 = ui->DTP_TKRQ00->Date();
    for (int n = 1; n <= 63; ++n) {
        const QString col = AidsAnswerColumn(n);
        // A missing key gives a null pointer, so the chain finds the kind of the answer by trying.
        // The edits come before the box because an other-text answer has both: with "abc" typed at
        // 27 the column gets "abc", not "1".
        if (QLineEdit* count = m_edits.value(col + u'A'))
            c.answers[col] = count->text();
        else if (QLineEdit* text = m_edits.value(col + u'a'))
            c.answers[col] = text->text();
        else if (QCheckBox* box = m_boxes.value(n))
            c.answers[col] = box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    }
    return c;
}

// Brings the card of ReportCardId to the screen and ends in browse state. A blank id empties the
// edits and choice boxes without asking the database.
void TFrmZS_CRBDJ0_FK::BtnRefreshClick()
{
    if (ReportCardId.trimmed().isEmpty()) {
        for (QLineEdit* e : {ui->EditHZXM, ui->EditJZXM, ui->EditBRMZ, ui->EcbSZC, ui->EcbMP})
            e->clear();
        for (TExpandComboBox* b : {ui->ExpComHYZK, ui->ExpComWHCD, ui->EcbSheng, ui->EcbShi, ui->EcbXian, ui->EcbXiang})
            b->setEditText(QString());
        for (QLineEdit* e : m_edits)
            e->clear();
        SetEditState(0);
        return;
    }
    try {
        // When the load throws, the assignment does not happen: m_loaded, the controls and the
        // edit state stay as they were.
        m_loaded = LoadAidsCard(m_db, ReportCardId);
    } catch (const DbError& e) {
        ShowDetailMessage(QString(), e.text());
        return;
    }
    const AidsCard& c = m_loaded;
    ui->EditHZXM->setText(c.BRXM00);
    ui->EditJZXM->setText(c.JZXM00);
    ui->EditBRMZ->setText(c.BRMZ00);
    ui->ExpComHYZK->setEditText(c.HYZK00);
    ui->ExpComWHCD->setEditText(c.WHCD00);
    ui->EcbSheng->setEditText(c.DZSF00);
    ui->EcbShi->setEditText(c.DZDJS0);
    ui->EcbXian->setEditText(c.DZXQ00);
    ui->EcbXiang->setEditText(c.DZXZJD);
    ui->EcbSZC->setText(c.DZC000);
    ui->EcbMP->setText(c.DZMPH0);
    ui->EdtTKYS->setText(c.BGYSXM);
    ui->DTP_QZRQ00->SetDate(c.QZRQ00);
    ui->DTP_JCYXRQ->SetDate(c.JCYXRQ);
    ui->DTP_TKRQ00->SetDate(c.TKRQ00);
    // The looked-up edits are used without a null check, so these numbers must be of kind C in the
    // table, and those of the next loop of kind T.
    for (int n : {16, 18, 21})
        m_edits.value(AidsAnswerColumn(n) + u'A')->setText(c.answers.value(AidsAnswerColumn(n)));
    for (int n : {27, 40, 61})
        m_edits.value(AidsAnswerColumn(n) + u'a')->setText(c.answers.value(AidsAnswerColumn(n)));
    // Covers the hidden heading boxes and the 其他 boxes too; the tick of a 其他 box is worked out
    // from the text stored in its column.
    for (auto it = m_boxes.constBegin(); it != m_boxes.constEnd(); ++it)
        it.value()->setChecked(AidsAnswerTicked(c.answers.value(AidsAnswerColumn(it.key()))));
    SetEditState(0);
}

// Splits the buttons into two sets that are never enabled together: save and cancel while editing,
// the others while browsing.
void TFrmZS_CRBDJ0_FK::SetEditState(int mode)
{
    m_state = mode;
    const bool browse = mode == 0;
    for (QToolButton* b : {ui->tools.BtnAdd, ui->tools.BtnEdit, ui->tools.BtnRefresh, ui->tools.BtnExit})
        b->setEnabled(browse);
    for (QToolButton* b : {ui->tools.BtnSave, ui->tools.BtnCancel})
        b->setEnabled(!browse);
    ui->tools.Btnprint->setEnabled(browse);
    // Qt disables the children with their parent. The scroll area stays enabled, so a locked card
    // can still be scrolled.
    ui->Panel1->setEnabled(!browse);
}

void TFrmZS_CRBDJ0_FK::BtnEditClick()
{
    // Editing starts from the stored values. The state has to follow, because the refresh ends by
    // setting browse.
    BtnRefreshClick();
    SetEditState(1);
}

void TFrmZS_CRBDJ0_FK::BtnAddClick()
{
    SetEditState(1);
    BtnRefreshClick();
}

void TFrmZS_CRBDJ0_FK::BtnCancelClick()
{
    // Set before the reload, so the dialog leaves editing even when the load fails. The reload
    // then replaces what was typed.
    SetEditState(0);
    BtnRefreshClick();
}

// A failed save returns with the typed values and the edit state untouched, so the user can try
// again. After a successful one the reload takes over the card as stored, and mayClose then judges
// by its FKID00.
void TFrmZS_CRBDJ0_FK::BtnSaveClick()
{
    try {
        SaveAidsCard(m_db, Entry(), ReportCardId);
    } catch (const DbError& e) {
        ShowDetailMessage(QString(), e.text());
        return;
    }
    BtnRefreshClick();
}

void TFrmZS_CRBDJ0_FK::BtnprintClick()
{
    // When printing reports false the dialog closes without a question: the flag is set and the
    // base reject is called directly, past mayClose.
    if (!PrintAidsAttachedCard(m_db, ReportCardId)) {
        m_closing = true;
        QDialog::reject();
    }
}

// Asks when no card is stored or an edit is open. FKID00 "0" asks even while browsing, "17" in
// state 0 closes silently, and "17" in state 1 asks. With m_closing set there is no question.
bool TFrmZS_CRBDJ0_FK::mayClose()
{
    if (m_closing)
        return true;
    const QString stored = m_loaded.FKID00.trimmed();
    if (stored.isEmpty() || stored == QStringLiteral("0") || m_state != 0)
        return ShowYesNo(QStringLiteral("数据未保存是否退出?"), QStringLiteral("询问?"));
    return true;
}

void TFrmZS_CRBDJ0_FK::BtnExitClick()
{
    reject();
}

// Esc and the window's close box also end in reject for a QDialog, so the question covers them as
// well as the exit button. Answering no returns early and leaves the dialog open.
void TFrmZS_CRBDJ0_FK::reject()
{
    if (!mayClose())
        return;
    m_closing = true;
    QDialog::reject();
}

void TFrmZS_CRBDJ0_FK::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Reset on showing, so the same dialog object asks again after an earlier close.
    m_closing = false;
    BtnRefreshClick();
    // Has to follow the refresh, which leaves the dialog in browse state.
    SetEditState(1);
}

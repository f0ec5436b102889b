/*
 * Modal entry window for optometry prescriptions, with one tab for frame lenses and one for
 * contact lenses, plus a small dialog that picks one of several open prescriptions. On the first
 * show the window looks up the visit's open prescriptions, loads one through LoadPrescription and
 * fillBoxes, and starts changing it. Saving goes the other way: checks, then boxValues, then
 * m_records.Save. m_mode steers the buttons and boxes: 0 browsing, 1 a new prescription, 2
 * changing a stored one. Loading and saving find their widgets by column in m_fields, which the
 * page builders fill, so both pages must be built before anything is loaded.
 */
#include "prescription/TfrmYS_YGCFLR.h"
#include "common/SharedRoutines.h"
#include "common/VisitContext.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "prescription/PrescriptionLayouts.h"
#include "print/ReportLayout.h"
#include "widgets/InputEditBDE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// These directions fill the combos and are also the list CheckFrameChoices accepts, so a new entry
// here is offered and allowed at once. There is no blank item, so index 0, the reset value, is
// "上".
const QStringList& YgBaseItems()
{
    static const QStringList items{QStringLiteral("上"), QStringLiteral("下"), QStringLiteral("左"),
                                   QStringLiteral("右")};
    return items;
}
// The blank stands last, so a reset to index 0 gives "左", while an empty stored value is found as
// " " at index 2. CheckFrameChoices keeps its own list of the same three texts, and the two must
// be changed together.
const QStringList& YgDominantItems()
{
    static const QStringList items{QStringLiteral("左"), QStringLiteral("右"), QStringLiteral(" ")};
    return items;
}
const QStringList& YgTypeItems()
{
    static const QStringList items{QStringLiteral("软"), QStringLiteral("硬"), QStringLiteral("O-K镜")};
    return items;
}
// The blank stands first, so both clearBoxes and the fallback of fillBoxes for an unknown text end
// at "no design".
const QStringList& YgDesignItems()
{
    static const QStringList items{QStringLiteral(" "),          QStringLiteral("BOEO"),     QStringLiteral("BOXO"),
                                   QStringLiteral("双非球"),     QStringLiteral("后环曲面"), QStringLiteral("前环曲面"),
                                   QStringLiteral("符合环曲面"), QStringLiteral("ROSE-K")};
    return items;
}

QPushButton* YgButton(const char* name, const char* caption, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise; without this line Enter in
    // a box could click one of them instead of moving along the Enter path.
    b->setAutoDefault(false);
    return b;
}

// The Enter path of the window, by object name: each box and the one that follows it.
const char* const kYgChain[][2] = {
    {"EditGHH", "EditYYQJ"},
    {"EditLXDH", "EditDZ"},
    // right eye
    {"EditYYQJ", "EditYYZJ"},
    {"EditYYZJ", "EditYYZX"},
    {"EditYYZX", "EditYYJZSL"},
    {"EditYYJZSL", "ChBTJYYY"},
    {"ChBTJYYY", "EditYYYSTJ"},
    {"EditYYYSTJ", "ChBTJYYJ"},
    {"ChBTJYYJ", "EditYYJSTJ"},
    {"EditYYJSTJ", "EditYYZFJ"},
    {"EditYYZFJ", "EditYYLJ"},
    {"EditYYLJ", "EcmbYYDX"},
    {"EcmbYYDX", "EditZYQJ"},
    // left eye and both eyes
    {"EditZYQJ", "EditZYZJ"},
    {"EditZYZJ", "EditZYZX"},
    {"EditZYZX", "EditZYJZSL"},
    {"EditZYJZSL", "ChBTJZYY"},
    {"ChBTJZYY", "EditZYYSTJ"},
    {"EditZYYSTJ", "ChBTJZYJ"},
    {"ChBTJZYJ", "EditZYJSTJ"},
    {"EditZYJSTJ", "EditZYZFJ"},
    {"EditZYZFJ", "EditZYLJ"},
    {"EditZYLJ", "EcmbZYDX"},
    {"EcmbZYDX", "ChBSYTJY"},
    {"ChBSYTJY", "EditSYYSTJ"},
    {"EditSYYSTJ", "ChBSYTJJ"},
    {"ChBSYTJJ", "EditSYJSTJ"},
    {"EditSYJSTJ", "EcmbZDY"},
    {"EcmbZDY", "EditBZ"},
    // lens checks
    {"EditGXCD", "EditGXGD"},
    {"EditGXGD", "EditSZHC"},
    {"EditSZHC", "EditJWHC"},
    {"EditJWHC", "EditZPZL"},
    {"EditZPZL", "EditZX"},
    {"EditZX", "EditJHZXJ"},
    {"EditJHZXJ", "EditDDCC"},
    {"EditDDCC", "EditDDGD"},
    {"EditDDGD", "EditZJ"},
    {"EditZJ", "EditJH"},
    {"EditJH", "EditQGD"},
    {"EditQGD", "EditBZ"},
    // contact lenses
    {"EcmbYYLX", "EcmbYYSJ"},
    {"EcmbYYSJ", "EditYYZJ00"},
    {"EditYYZJ00", "EditYYQLBJ"},
    {"EditYYQLBJ", "EditYYQGDS"},
    {"EditYYQGDS", "EditYYSL"},
    {"EditYYSL", "EcmbZYLX"},
    {"EcmbZYLX", "EcmbZYSJ"},
    {"EcmbZYSJ", "EditZYZJ00"},
    {"EditZYZJ00", "EditZYQLBJ"},
    {"EditZYQLBJ", "EditZYQGDS"},
    {"EditZYQGDS", "EditZYSL"},
    {"EditZYSL", "EditBZ1"},
};

}  // namespace

// ---- the choice dialog -------------------------------------------------------------------

TfrmYS_YXCFXZ::TfrmYS_YXCFXZ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmYS_YXCFXZ"));
    setWindowTitle(QStringLiteral("验光处方选择"));
    auto* heading = new QHBoxLayout;
    heading->addWidget(new QLabel(QStringLiteral("验光处方号"), this));
    heading->addWidget(new QLabel(QStringLiteral("验光时间"), this));
    LBox = new QListWidget(this);
    LBox->setObjectName(QStringLiteral("LBox"));
    BtnOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(LBox, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // Activation covers the Enter key on a line, beside the double click above.
    connect(LBox, &QListWidget::itemActivated, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addWidget(LBox, 1);
    layout->addLayout(buttons);
}

void TfrmYS_YXCFXZ::AddLine(const QString& line)
{
    LBox->addItem(line);
}

// Position of the marked line in the order of the AddLine calls, or -1 when no line is current.
// openForVisit uses it directly as an index into its own list, so lines must be added in that
// list's order.
int TfrmYS_YXCFXZ::ChosenIndex() const
{
    return LBox->currentRow();
}

// Marks the first line on each show, so that confirming at once takes the first prescription. With
// an empty list nothing is marked and ChosenIndex stays -1.
void TfrmYS_YXCFXZ::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    LBox->setFocus();
    if (LBox->count() > 0)
        LBox->setCurrentRow(0);
}

// ---- the entry window --------------------------------------------------------------------

TfrmYS_YGCFLR::TfrmYS_YGCFLR(QWidget* parent, DbSession& db, const VisitContext& visit)
    : QDialog(parent), m_db(db), m_visit(visit), m_records(db)
{
    setObjectName(QStringLiteral("TfrmYS_YGCFLR"));
    setWindowTitle(QStringLiteral("验光处方录入"));

    auto* tools = new QHBoxLayout;
    BtnAdd = YgButton("BtnAdd", "增加(&A)", this);
    BtnModify = YgButton("BtnModify", "修改(&U)", this);
    BtnDelete = YgButton("BtnDelete", "删除(&D)", this);
    BtnSave = YgButton("BtnSave", "保存(&S)", this);
    BtnCancel = YgButton("BtnCancel", "取消(&C)", this);
    BtnRefresh = YgButton("BtnRefresh", "刷新(&R)", this);
    BtnPrint = YgButton("BtnPrint", "打印(&P)", this);
    BtnExit = YgButton("BtnExit", "退出(&E)", this);
    for (QPushButton* b : {BtnAdd, BtnModify, BtnDelete, BtnSave, BtnCancel, BtnRefresh, BtnPrint, BtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    connect(BtnAdd, &QPushButton::clicked, this, &TfrmYS_YGCFLR::BtnAddClick);
    connect(BtnModify, &QPushButton::clicked, this, &TfrmYS_YGCFLR::BtnModifyClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfrmYS_YGCFLR::BtnDeleteClick);
    connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
    // Cancel and refresh share one handler, which tells the cases apart by m_mode and not by the
    // button.
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmYS_YGCFLR::BtnRefreshClick);
    connect(BtnRefresh, &QPushButton::clicked, this, &TfrmYS_YGCFLR::BtnRefreshClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TfrmYS_YGCFLR::BtnPrintClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);

    auto* head = new QGridLayout;
    EditGHH = edit("EditGHH", this);
    EditBRXX = edit("EditBRXX", this);
    EditBRXX->setReadOnly(true);
    EditYGCFH = edit("EditYGCFH", this);
    IEdtYS = new TInputEditBDE(this);
    IEdtYS->setObjectName(QStringLiteral("IEdtYS"));
    IEdtYS->setSession(&db);
    IEdtYS->InputFieldIndex = svBM;
    TQueryOption o;
    o.TableName = QStringLiteral("VW_YF_CFYS");
    // Four strings describe one column, so the 24 entries make the 6 of FieldNumber. takeDoctor
    // reads the picked row by position in this order (0 ZWXM00, 4 YGBH00, 5 BMBH00), so moving a
    // group here means changing the positions there.
    o.FieldList = {QStringLiteral("ZWXM00"), QStringLiteral("姓名"),   QStringLiteral("80"), QStringLiteral("是"),
                   QStringLiteral("XKH000"), QStringLiteral("胸卡号"), QStringLiteral("80"), QStringLiteral("是"),
                   QStringLiteral("PYSM00"), QStringLiteral("拼音"),   QStringLiteral("60"), QStringLiteral("是"),
                   QStringLiteral("WBSM00"), QStringLiteral("五笔"),   QStringLiteral("60"), QStringLiteral("是"),
                   QStringLiteral("YGBH00"), QStringLiteral("员工"),   QStringLiteral("40"), QStringLiteral("否"),
                   QStringLiteral("BMBH00"), QStringLiteral("部门"),   QStringLiteral("40"), QStringLiteral("否")};
    o.FieldNumber = 6;
    o.InputFieldBM = QStringLiteral("XKH000");
    o.InputFieldMC = QStringLiteral("ZWXM00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    IEdtYS->setQueryOption(o);
    // The doctor box is not a start in kYgChain, so the loop at the end of the constructor does
    // not reach it; eventFilter gives it a branch of its own.
    IEdtYS->installEventFilter(this);
    EditLXDH = edit("EditLXDH", this);
    EditDZ = edit("EditDZ", this);
    head->addWidget(new QLabel(QStringLiteral("挂号号："), this), 0, 0);
    head->addWidget(EditGHH, 0, 1);
    head->addWidget(EditBRXX, 0, 2, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("验光处方号："), this), 1, 0);
    head->addWidget(EditYGCFH, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("开单医生:"), this), 1, 2);
    head->addWidget(IEdtYS, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("联系电话："), this), 2, 0);
    head->addWidget(EditLXDH, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("联系地址："), this), 2, 2);
    head->addWidget(EditDZ, 2, 3, 1, 2);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("tsKJJ"));
    auto* contact = new QWidget;
    contact->setObjectName(QStringLiteral("tsFKJJ"));
    // The tab order is fixed: FramePage and ShowFramePage take index 0 as the frame page, and
    // SetEditMode takes index 1 as the contact-lens page. addTab also gives the two parentless
    // widgets their owner.
    Pages->addTab(frame, QStringLiteral("框架镜"));
    Pages->addTab(contact, QStringLiteral("非框架镜"));
    buildFramePage(frame);
    buildContactPage(contact);
    // These two boxes lie above the tabs, outside both page builders, so they are entered by hand;
    // without the entries clearBoxes would not empty them through m_fields.
    m_fields.insert(QStringLiteral("LXDH00"), EditLXDH);
    m_fields.insert(QStringLiteral("ADD000"), EditDZ);

    LblNotice = new QLabel(QStringLiteral("切换界面前请先保存，否则信息将丢失"), this);
    LblNotice->setObjectName(QStringLiteral("LblNotice"));
    LblNotice->setStyleSheet(QStringLiteral("color: red"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(head);
    layout->addWidget(Pages, 1);
    layout->addWidget(LblNotice);
    resize(860, 560);

    // Runs after the pages are built, because findChild sees just the widgets that exist by then.
    // The remark boxes EditBZ and EditBZ1 start no link, so they get no filter here and the Enter
    // path ends at them.
    for (const auto& link : kYgChain)
        if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(link[0])))
            w->installEventFilter(this);
    // EditDZ has no link in kYgChain, since its next stop depends on the page shown; enterChain
    // works it out.
    EditDZ->installEventFilter(this);
    // The number box is still empty here, so neither this call nor the next one reads a
    // prescription. The first read comes with the first showEvent, when Open has filled in the
    // registration number.
    SetEditMode(0);
    LoadPrescription(QString());
}

QLineEdit* TfrmYS_YGCFLR::edit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// The combos are editable, so their text can be something the list does not hold. That is why
// CheckFrameChoices tests the text before a frame prescription is saved.
QComboBox* TfrmYS_YGCFLR::combo(const char* name, const QStringList& items, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->addItems(items);
    return c;
}

QCheckBox* TfrmYS_YGCFLR::check(const char* name, const char* caption, QWidget* parent)
{
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Builds both eye groups with one lambda, then the row for both eyes, the lens checks and the
// remark, and at the end enters the boxes into m_fields. The object names given here are what
// FrameFields and kYgChain look the widgets up by, so renaming one means changing it there too.
void TfrmYS_YGCFLR::buildFramePage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto eye = [&](const QString& caption, const char* p) {
        auto* box = new QGroupBox(caption, page);
        auto* g = new QGridLayout(box);
        const QString e = QString::fromLatin1(p);  // "YY" right, "ZY" left
        // Puts prefix, eye and stem together: "QJ" with "YY" gives "EditYYQJ", with "ZY"
        // "EditZYQJ". The returned byte array lives until the end of the calling statement, long
        // enough for edit to copy the name.
        auto name = [&](const char* stem) {
            return (QStringLiteral("Edit") + e + QString::fromLatin1(stem)).toLatin1();
        };
        // Shared by the three add lambdas and set back to 0 for each grid row. In the first row 球镜
        // takes columns 0 to 2 (label, box, unit), 柱镜 3 to 5, 轴向 6 to 8, and 矫正视力, having no unit,
        // 9 and 10.
        int col = 0;
        auto add = [&](const char* label, QWidget* w, const char* unit = nullptr) {
            g->addWidget(new QLabel(QString::fromUtf8(label), box), 0, col++);
            g->addWidget(w, 0, col++);
            if (unit)
                g->addWidget(new QLabel(QString::fromUtf8(unit), box), 0, col++);
        };
        add("球镜", edit(name("QJ").constData(), box), "度");
        add("柱镜", edit(name("ZJ").constData(), box), "度");
        add("轴向", edit(name("ZX").constData(), box), "o");
        add("矫正视力", edit(name("JZSL").constData(), box));
        col = 0;
        auto add2 = [&](const char* label, QWidget* w, const char* unit = nullptr) {
            g->addWidget(new QLabel(QString::fromUtf8(label), box), 1, col++);
            g->addWidget(w, 1, col++);
            if (unit)
                g->addWidget(new QLabel(QString::fromUtf8(unit), box), 1, col++);
        };
        // The names of the distance check boxes do not follow the prefix pattern of name(): the
        // eye letters sit elsewhere in the word, so they are chosen by eye as whole names.
        const bool right = e == QStringLiteral("YY");
        g->addWidget(new QLabel(QStringLiteral("瞳距"), box), 1, col++);
        g->addWidget(check(right ? "ChBTJYYY" : "ChBTJZYY", "远", box), 1, col++);
        add2("", edit(name("YSTJ").constData(), box), "MM");
        g->addWidget(check(right ? "ChBTJYYJ" : "ChBTJZYJ", "近", box), 1, col++);
        add2("", edit(name("JSTJ").constData(), box), "MM");
        add2("近附加+", edit(name("ZFJ").constData(), box));
        col = 0;
        auto add3 = [&](const char* label, QWidget* w, const char* unit = nullptr) {
            g->addWidget(new QLabel(QString::fromUtf8(label), box), 2, col++);
            g->addWidget(w, 2, col++);
            if (unit)
                g->addWidget(new QLabel(QString::fromUtf8(unit), box), 2, col++);
        };
        add3("棱镜", edit(name("LJ").constData(), box), "△");
        add3("底    向",
             combo((QStringLiteral("Ecmb") + e + QStringLiteral("DX")).toLatin1().constData(), YgBaseItems(), box));
        layout->addWidget(box);
    };
    eye(QStringLiteral("右眼视力情况"), "YY");
    eye(QStringLiteral("左眼视力情况"), "ZY");
    auto* both = new QHBoxLayout;
    both->addWidget(new QLabel(QStringLiteral("双眼瞳距"), page));
    both->addWidget(check("ChBSYTJY", "远", page));
    both->addWidget(edit("EditSYYSTJ", page));
    both->addWidget(check("ChBSYTJJ", "近", page));
    both->addWidget(edit("EditSYJSTJ", page));
    both->addWidget(new QLabel(QStringLiteral("主导眼"), page));
    both->addWidget(combo("EcmbZDY", YgDominantItems(), page));
    layout->addLayout(both);
    // The lens checks travel with the row but are not shown.
    PnlLensChecks = new QWidget(page);
    PnlLensChecks->setObjectName(QStringLiteral("PnlLensChecks"));
    auto* lens = new QGridLayout(PnlLensChecks);
    lens->addWidget(new QLabel(QStringLiteral("双光镜子镜片"), PnlLensChecks), 0, 0);
    int i = 0;
    for (const char* n : {"EditGXCD", "EditGXGD", "EditSZHC", "EditJWHC", "EditZPZL", "EditZX", "EditJHZXJ", "EditDDCC",
                          "EditDDGD", "EditZJ", "EditJH", "EditQGD"}) {
        // Twelve boxes in rows of six below the caption: EditDDCC has i = 7, so it goes to row 1 +
        // 7 / 6 = 2, column 7 % 6 = 1.
        lens->addWidget(edit(n, PnlLensChecks), 1 + i / 6, i % 6);
        ++i;
    }
    // Hiding leaves the boxes as children of the page, so findChild below still finds them and
    // they can hold values like the visible ones.
    PnlLensChecks->hide();
    layout->addWidget(PnlLensChecks);
    auto* remark = new QHBoxLayout;
    remark->addWidget(new QLabel(QStringLiteral("备注"), page));
    remark->addWidget(edit("EditBZ", page));
    layout->addLayout(remark);
    layout->addStretch(1);
    // A far/near column is shown by two check boxes but stored as one value: the far box goes into
    // m_fields and the near box into m_nearBoxes, both under the same column. The near widget must
    // exist, because clearBoxes, fillBoxes and boxValues use it without a null test.
    for (const OptometryField& f : FrameFields()) {
        m_fields.insert(QString::fromLatin1(f.column), page->findChild<QWidget*>(QString::fromLatin1(f.widget)));
        if (f.kind == OptometryField::FarNear)
            m_nearBoxes.insert(QString::fromLatin1(f.column),
                               page->findChild<QWidget*>(QString::fromLatin1(f.nearWidget)));
    }
}

// Lays out one grid row per eye under shared headings. The diameter boxes are named with "ZJ00"
// (EditYYZJ00), which keeps them apart from the frame page's EditYYZJ when widgets are searched by
// name over the whole window.
void TfrmYS_YGCFLR::buildContactPage(QWidget* page)
{
    auto* g = new QGridLayout(page);
    const char* labels[] = {"类型", "设计", "直径", "曲率半径", "曲光度数", "视力"};
    for (int c = 0; c < 6; ++c)
        g->addWidget(new QLabel(QString::fromUtf8(labels[c]), page), 0, c + 1);
    g->addWidget(new QLabel(QStringLiteral("右眼"), page), 1, 0);
    g->addWidget(new QLabel(QStringLiteral("左眼"), page), 2, 0);
    int row = 1;
    for (const char* e : {"YY", "ZY"}) {
        const QString p = QString::fromLatin1(e);
        g->addWidget(combo(("Ecmb" + p + "LX").toLatin1().constData(), YgTypeItems(), page), row, 1);
        g->addWidget(combo(("Ecmb" + p + "SJ").toLatin1().constData(), YgDesignItems(), page), row, 2);
        g->addWidget(edit(("Edit" + p + "ZJ00").toLatin1().constData(), page), row, 3);
        g->addWidget(edit(("Edit" + p + "QLBJ").toLatin1().constData(), page), row, 4);
        g->addWidget(edit(("Edit" + p + "QGDS").toLatin1().constData(), page), row, 5);
        g->addWidget(edit(("Edit" + p + "SL").toLatin1().constData(), page), row, 6);
        ++row;
    }
    g->addWidget(new QLabel(QStringLiteral("备注"), page), 3, 0);
    g->addWidget(edit("EditBZ1", page), 3, 1, 1, 6);
    g->setRowStretch(4, 1);
    // Both pages share one map, and an insert under a key already present would replace the other
    // page's box. The contact remark is therefore kept as "BZ0000#1"; fillBoxes and boxValues add
    // the same suffix when the contact page is in use.
    for (const OptometryField& f : ContactFields())
        m_fields.insert(QString::fromLatin1(f.column) +
                            (f.column == QStringLiteral("BZ0000") ? QStringLiteral("#1") : QString()),
                        page->findChild<QWidget*>(QString::fromLatin1(f.widget)));
}

// Fills the registration number before the window runs, because the first showEvent searches by it
// and does nothing when it is empty. The window has a parent but is deleted here as soon as the
// modal run ends, so it does not pile up on the parent.
void TfrmYS_YGCFLR::Open(QWidget* parent, DbSession& db, const VisitContext& visit, const QString& patientLine)
{
    auto* w = new TfrmYS_YGCFLR(parent, db, visit);
    w->EditGHH->setText(visit.CurGhxx.GHH000.trimmed());
    w->EditBRXX->setText(patientLine.trimmed());
    RunModal(w);
    delete w;
}

bool TfrmYS_YGCFLR::FramePage() const
{
    return Pages->currentIndex() == 0;
}

void TfrmYS_YGCFLR::ShowFramePage(bool frame)
{
    Pages->setCurrentIndex(frame ? 0 : 1);
}

QWidget* TfrmYS_YGCFLR::FieldWidget(const QString& column) const
{
    return m_fields.value(column);
}

// The one place that changes m_mode, so buttons, boxes and mode stay in step. The prescription
// number can be typed just while browsing; in modes 1 and 2 it is fixed, since saving writes under
// it. Browsing also makes updatePrintButton read the stored row when a number is present.
void TfrmYS_YGCFLR::SetEditMode(int mode)
{
    m_mode = mode;
    const bool browse = mode == 0;
    for (QPushButton* b : {BtnAdd, BtnDelete, BtnExit})
        b->setEnabled(browse);
    BtnModify->setEnabled(mode != 2);
    BtnSave->setEnabled(!browse);
    BtnCancel->setEnabled(!browse);
    BtnRefresh->setEnabled(true);
    EditYGCFH->setReadOnly(!browse);
    // The frame page and the common boxes follow the mode; the contact-lens page is
    // always writable.
    QWidget* contact = Pages->widget(1);
    for (QWidget* w : findChildren<QWidget*>()) {
        // Leaves out widgets living in another top-level window, such as a combo's popup list, as
        // well as the contact page and the three head boxes that have rules of their own.
        if (w->window() != this || contact->isAncestorOf(w) || w == EditGHH || w == EditBRXX || w == EditYGCFH)
            continue;
        // The line edit inside an editable combo is passed over here, because the combo is
        // switched as a whole in the branch below.
        if (auto* e = qobject_cast<QLineEdit*>(w);
            e && e->parentWidget() != nullptr && !qobject_cast<QComboBox*>(w->parentWidget()))
            e->setReadOnly(browse);
        else if (qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w))
            w->setEnabled(!browse);
    }
    // Set after the loop, so this call has the last word on the doctor box whatever the loop did
    // to it.
    IEdtYS->setReadOnly(browse);
    updatePrintButton();
}

// Printing is offered while browsing a stored prescription whose SFYDY0 is not "Y". The row is
// read anew on each call, so the button follows the database and not the boxes. A database error
// gives no message here and just leaves the button off.
void TfrmYS_YGCFLR::updatePrintButton()
{
    bool printable = false;
    if (m_mode == 0 && !EditYGCFH->text().trimmed().isEmpty()) {
        try {
            const QMap<QString, QString> row = m_records.Load(EditYGCFH->text());
            printable = !row.isEmpty() && row.value(QStringLiteral("SFYDY0")) != QStringLiteral("Y");
        } catch (const DbError&) {
            printable = false;
        }
    }
    BtnPrint->setEnabled(printable);
}

// Puts the window into the state of an empty prescription: texts empty, combos at their first
// item, far and near both ticked. It also empties the number and the doctor, so a caller that
// needs a number must set it afterwards, as BtnAddClick does.
void TfrmYS_YGCFLR::clearBoxes()
{
    for (QWidget* w : m_fields) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setCurrentIndex(0);
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            b->setChecked(true);
    }
    for (QWidget* w : m_nearBoxes)
        qobject_cast<QCheckBox*>(w)->setChecked(true);
    // Goes over the combos by type, so one that is missing from m_fields is reset as well.
    for (QComboBox* c : findChildren<QComboBox*>())
        c->setCurrentIndex(0);
    EditYGCFH->clear();
    IEdtYS->clear();
    IEdtYS->SelectedValues.clear();
    m_doctor = {};
}

// Shows a stored row: CFLX00 "1" turns to the contact page, and any other value, an empty one
// included, to the frame page. Just the boxes of that page and the common ones are written. The
// number box is left alone, so callers set it themselves.
void TfrmYS_YGCFLR::fillBoxes(const QMap<QString, QString>& row)
{
    const bool frame = row.value(QStringLiteral("CFLX00")) != QStringLiteral("1");
    ShowFramePage(frame);
    const auto& page = frame ? FrameFields() : ContactFields();
    for (const auto* set : {&page, &CommonFields()})
        for (const OptometryField& f : *set) {
            const QString column = QString::fromLatin1(f.column);
            const QString value = row.value(column);
            QWidget* w = (!frame && column == QStringLiteral("BZ0000")) ? m_fields.value(column + QStringLiteral("#1"))
                                                                        : m_fields.value(column);
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                e->setText(value);
            } else if (auto* c = qobject_cast<QComboBox*>(w)) {
                // An empty value is looked up as " ", the blank item of the lists that have one:
                // for the dominant eye that is index 2. A text the list does not hold selects the
                // first item.
                const int at = c->findText(value.isEmpty() ? QStringLiteral(" ") : value);
                c->setCurrentIndex(at >= 0 ? at : 0);
            } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
                // One stored code carries both ticks; boxValues puts them together again with
                // FarNearCode.
                b->setChecked(FarTicked(value));
                qobject_cast<QCheckBox*>(m_nearBoxes.value(column))->setChecked(NearTicked(value));
            }
        }
    // Keeps the stored doctor, so a prescription can be changed and saved without choosing the
    // doctor again: BtnSaveClick calls takeDoctor just when m_doctor is empty.
    m_doctor = {row.value(QStringLiteral("YSGZH0")), row.value(QStringLiteral("YSXM00")),
                row.value(QStringLiteral("SSKS00"))};
    IEdtYS->setText(m_doctor.ZWXM00);
}

// The counterpart of fillBoxes: collects the shown page and the common boxes by column. What
// stands on the other page is not included, so the page shown at saving decides what is written.
QMap<QString, QString> TfrmYS_YGCFLR::boxValues() const
{
    QMap<QString, QString> out;
    const bool frame = FramePage();
    const auto& page = frame ? FrameFields() : ContactFields();
    for (const auto* set : {&page, &CommonFields()})
        for (const OptometryField& f : *set) {
            const QString column = QString::fromLatin1(f.column);
            QWidget* w = (!frame && column == QStringLiteral("BZ0000")) ? m_fields.value(column + QStringLiteral("#1"))
                                                                        : m_fields.value(column);
            // Texts are trimmed, but a combo's single blank is kept because it is a choice in its
            // own right: "硬 " becomes "硬", while " " stays " ".
            if (auto* e = qobject_cast<QLineEdit*>(w))
                out.insert(column, e->text().trimmed());
            else if (auto* c = qobject_cast<QComboBox*>(w))
                out.insert(column,
                           c->currentText() == QStringLiteral(" ") ? c->currentText() : c->currentText().trimmed());
            else if (auto* b = qobject_cast<QCheckBox*>(w))
                out.insert(column, FarNearCode(b->isChecked(),
                                               qobject_cast<QCheckBox*>(m_nearBoxes.value(column))->isChecked()));
        }
    return out;
}

// An empty number clears the window. When the read fails or finds no row, the boxes keep what they
// show; only the failure is reported. The mode is not changed here; callers set it afterwards.
void TfrmYS_YGCFLR::LoadPrescription(const QString& number)
{
    if (number.trimmed().isEmpty()) {
        clearBoxes();
        BtnPrint->setEnabled(false);
        return;
    }
    QMap<QString, QString> row;
    try {
        row = m_records.Load(number);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    if (row.isEmpty())
        return;
    fillBoxes(row);
    updatePrintButton();
}

void TfrmYS_YGCFLR::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_opened) {
        // Set before openForVisit, which can run the choice dialog: a show event arriving
        // meanwhile must not start the search a second time.
        m_opened = true;
        openForVisit();
    } else if (m_mode == 0) {
        // Coming back to the window shows the stored prescription again; entries being
        // written are kept (a message box closing must not throw them away).
        LoadPrescription(EditYGCFH->text());
    }
}

// Starts the window on the visit's open prescriptions: none leaves it browsing, a single one is
// opened directly, and several are offered in the choice dialog. The chosen one is opened for
// changing at once.
void TfrmYS_YGCFLR::openForVisit()
{
    ShowFramePage(true);
    if (EditGHH->text().trimmed().isEmpty())
        return;
    std::vector<OptometryEntry> open;
    try {
        open = m_records.OpenPrescriptions(EditGHH->text());
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    if (open.empty()) {
        SetEditMode(0);
        return;
    }
    size_t chosen = 0;
    if (open.size() > 1) {
        TfrmYS_YXCFXZ choice(this);
        // One line per entry in the order of the list, so that the chosen row is also the index
        // into open.
        for (const OptometryEntry& o : open)
            choice.AddLine(o.YGLSH0 + QStringLiteral("     ") + o.KDRQ00 + u' ' + o.KDSJ00 + u' ' + o.kindName);
        // Closing the choice without a line leaves the window empty and browsing, as the
        // constructor set it.
        if (RunModal(&choice) != QDialog::Accepted || choice.ChosenIndex() < 0)
            return;
        chosen = size_t(choice.ChosenIndex());
    }
    ShowFramePage(open[chosen].CFLX00 != QStringLiteral("1"));
    // Must come before BtnModifyClick, which takes the number to load from this box.
    EditYGCFH->setText(open[chosen].YGLSH0);
    BtnModifyClick();
}

// The registration check and the new number come before anything is cleared, so a refusal or a
// database error up to that point leaves the shown prescription and the mode untouched.
void TfrmYS_YGCFLR::BtnAddClick()
{
    try {
        if (!m_records.HasValidRegistration(EditGHH->text())) {
            ShowWarning(QStringLiteral("没有有效挂号，请挂号！"));
            return;
        }
        const QString number = m_records.NextNumber();
        clearBoxes();
        SetEditMode(1);
        // Set after clearBoxes, which empties this box. The mode has made it read-only by now, but
        // that stops typing, not setText.
        EditYGCFH->setText(number);
        IEdtYS->setFocus();
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
}

// Loads first, because the stored kind may turn the page, and the focus goes to the first box of
// the page then shown. Reading the row again also starts the changes from its stored state.
void TfrmYS_YGCFLR::BtnModifyClick()
{
    LoadPrescription(EditYGCFH->text());
    SetEditMode(2);
    if (FramePage()) {
        m_fields.value(QStringLiteral("YYQJ00"))->setFocus();
    } else if (auto* c = qobject_cast<QComboBox*>(m_fields.value(QStringLiteral("YYLX00")))) {
        c->setFocus();
    }
}

// Tests the three combos of the frame page in turn and stops at the first wrong one, giving it the
// focus and opening its list. It reads the combos without a null test, so these three columns must
// stay in FrameFields.
bool TfrmYS_YGCFLR::CheckFrameChoices()
{
    struct Choice {
        const char* column;
        const QStringList* items;
        const char* text;
    };
    static const QStringList dominant{QStringLiteral(" "), QStringLiteral("左"), QStringLiteral("右")};
    const Choice choices[] = {{"YYDX00", &YgBaseItems(), "右眼底向选择错误！"},
                              {"ZYDX00", &YgBaseItems(), "左眼底向选择错误！"},
                              {"ZDY000", &dominant, "主导眼选择错误！"}};
    for (const Choice& c : choices) {
        auto* box = qobject_cast<QComboBox*>(m_fields.value(QString::fromLatin1(c.column)));
        const QString text = box->currentText();
        // The pointer comparison picks out the dominant eye, which may also be left empty. The
        // base directions may not: an empty YYDX00 brings the warning, an empty ZDY000 passes.
        if (!c.items->contains(text) && !(c.items == &dominant && text.isEmpty())) {
            ShowWarning(QString::fromUtf8(c.text));
            box->setFocus();
            box->showPopup();
            return false;
        }
    }
    return true;
}

// Takes the doctor from the row picked in the input box: employee number, name and department.
// With fewer than six values there is no complete row, and m_doctor stays as it was.
void TfrmYS_YGCFLR::takeDoctor()
{
    if (IEdtYS->SelectedValues.size() >= 6) {
        m_doctor = {IEdtYS->SelectedValues.value(4).trimmed(), IEdtYS->SelectedValues.value(0).trimmed(),
                    IEdtYS->SelectedValues.value(5).trimmed()};
        IEdtYS->setText(m_doctor.ZWXM00);
    }
}

// Returns true when the prescription is saved or, while browsing, when the checks pass and there
// is nothing to write. A false means a check or the database refused; mode and entries then stay,
// so the user can correct them and save again. The contact page has no check of its choices here.
bool TfrmYS_YGCFLR::BtnSaveClick()
{
    if (EditGHH->text().trimmed().isEmpty() || EditYGCFH->text().trimmed().isEmpty())
        return false;
    if (IEdtYS->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请选择开单医生！"));
        IEdtYS->setFocus();
        return false;
    }
    if (FramePage() && !CheckFrameChoices())
        return false;
    if (m_mode == 0)
        return true;
    // Covers a doctor picked without Enter, since eventFilter takes the doctor over just on that
    // key.
    if (m_doctor.isEmpty())
        takeDoctor();
    OptometryRecords::SaveFacts facts;
    facts.number = EditYGCFH->text().trimmed();
    // An id that is not set goes on as a null string, not as the text of an empty value.
    facts.ghid = m_visit.CurGhxx.GHID00.isNone() ? QString() : m_visit.CurGhxx.GHID00.toString();
    facts.ghh000 = EditGHH->text().trimmed();
    facts.brid = m_visit.CurBrxx.BRID00.isNone() ? QString() : m_visit.CurBrxx.BRID00.toString();
    facts.brxm = m_visit.CurBrxx.BRXM00;
    facts.xb = m_visit.CurBrxx.BRXB00;
    facts.csrq = m_visit.CurBrxx.BRCSRQ;
    facts.doctor = m_doctor;
    facts.loginDept = QString::number(Login().CurDeptNo);
    facts.employee = QString::number(Login().CurEmpNo);
    // The same codes fillBoxes reads back: "1" for the contact page, "0" for the frame page.
    facts.kind = FramePage() ? QStringLiteral("0") : QStringLiteral("1");
    try {
        // The first argument tells Save whether the prescription is new; mode 1 is set by
        // BtnAddClick alone.
        m_records.Save(m_mode == 1, facts, boxValues());
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("保存出错"), e.text());
        return false;
    }
    SetEditMode(0);
    return true;
}

// Looks for a dispensing prescription that refers to this number before asking, so the user is not
// asked about something that will be refused. Delete can still refuse after the answer, and that
// brings the same message.
void TfrmYS_YGCFLR::BtnDeleteClick()
{
    const QString number = EditYGCFH->text().trimmed();
    if (number.isEmpty())
        return;
    try {
        if (m_db.exec({QStringLiteral("select 1 from YF_MZCF00 where YGLSH0 = ? and CFZT00 in ('1','2','5')"),
                       {NumberOrNull(number)}})
                .size() > 0) {
            ShowWarning(QStringLiteral("对不起！该处方已配镜，你无法进行删除操作！"));
            return;
        }
        if (!AskYesNo(QStringLiteral("删除当前验光处方，真的吗?"), QStringLiteral("询问"))) {
            SetEditMode(0);
            return;
        }
        if (!m_records.Delete(number)) {
            ShowWarning(QStringLiteral("对不起！该处方已配镜，你无法进行删除操作！"));
            return;
        }
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), e.text());
        return;
    }
    // Clearing comes first, so the number box is empty when SetEditMode settles the print button
    // and the deleted number is not looked up again.
    LoadPrescription(QString());
    SetEditMode(0);
}

void TfrmYS_YGCFLR::BtnRefreshClick()
{
    const QString number = EditYGCFH->text();
    if (m_mode == 1) {
        // A new prescription has no row: its entries stay.
        SetEditMode(0);
        return;
    }
    LoadPrescription(number);
    // Comes after the load because the print button is offered just in mode 0: while loading,
    // m_mode may still be 2, and this call then decides the button afresh.
    SetEditMode(0);
}

void TfrmYS_YGCFLR::BtnPrintClick()
{
    // While writing, a failed save stops the print, since the report is read from the database and
    // not from the boxes. While browsing, a false does not stop it, as there is nothing to save.
    if (!BtnSaveClick() && m_mode != 0)
        return;
    const QString number = EditYGCFH->text().trimmed();
    if (number.isEmpty())
        return;
    const bool frame = FramePage();
    try {
        // The kind comes from the page shown, so a number whose stored kind is the other one finds
        // no row and is refused as invalid.
        auto row = m_db.exec({QStringLiteral("select * from vw_ys_ygcfdy where YGLSH0 = ? and CFLX00 = ?"),
                              {NumberOrNull(number), frame ? QStringLiteral("0") : QStringLiteral("1")}});
        if (!row.next()) {
            ShowWarning(QStringLiteral("对不起!该处方无效,不能打印!"));
            return;
        }
        ReportEngine report;
        if (!LoadPrescriptionLayout(report,
                                    frame ? QStringLiteral("配镜单.fr3") : QStringLiteral("隐形眼镜配镜单.fr3")))
            return;
        SetLayoutRow(report, row);
        if (!report.PrintReport()) {
            ShowWarning(QStringLiteral("打印错误，请联系管理员!"));
            return;
        }
        // Reached just after PrintReport has succeeded; a missing row, a layout that does not load
        // or a failed print leaves the prescription unmarked.
        m_records.MarkPrinted(number);
    } catch (const DbError& e) {
        ShowWarning(QStringLiteral("打印错误，请联系管理员!"));
        Q_UNUSED(e);
        return;
    }
    BtnPrint->setEnabled(false);
}

// Moves the focus one stop along kYgChain, passing over boxes that are no stop at the moment. A
// name without a following link leaves the focus where it is.
void TfrmYS_YGCFLR::enterChain(QWidget* from)
{
    QString next;
    const QString name = from->objectName();
    if (from == EditDZ)
        next = FramePage() ? QStringLiteral("EditYYQJ") : QStringLiteral("EcmbYYLX");
    for (const auto& link : kYgChain)
        if (name == QString::fromLatin1(link[0]))
            next = QString::fromLatin1(link[1]);
    // Check boxes and combos are stops only while writing; otherwise the path goes past them.
    for (int guard = 0; !next.isEmpty() && guard < 80; ++guard) {
        // The guard of 80 is above the number of links in kYgChain, so the search ends even if an
        // edit to the table closes a circle.
        QWidget* w = findChild<QWidget*>(next);
        if (!w)
            return;
        const bool stop = qobject_cast<QCheckBox*>(w) || qobject_cast<QComboBox*>(w);
        // The mode is tested beside isEnabled because the contact page's combos stay enabled while
        // browsing. Example: Enter in EditYYJZSL goes to the check box ChBTJYYY while writing, but
        // while browsing passes it and stops at EditYYYSTJ.
        if (!stop || (w->isEnabled() && m_mode != 0)) {
            w->setFocus();
            if (auto* c = qobject_cast<QComboBox*>(w))
                c->showPopup();
            return;
        }
        QString after;
        for (const auto& link : kYgChain)
            if (next == QString::fromLatin1(link[0]))
                after = QString::fromLatin1(link[1]);
        next = after;
    }
}

// Handles both the main and the keypad Enter for the boxes the constructor registered; other keys
// and events go on to QDialog.
bool TfrmYS_YGCFLR::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == IEdtYS) {
                takeDoctor();
                EditLXDH->setFocus();
                // False lets the doctor box still handle Enter itself, after the picked doctor has
                // been taken over and the focus moved on.
                return false;
            }
            if (auto* w = qobject_cast<QWidget*>(watched)) {
                enterChain(w);
                // True uses up the key, so neither the box nor the dialog acts on the same Enter
                // again.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

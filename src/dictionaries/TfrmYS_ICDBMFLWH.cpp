/*
 * Maintains a tree of ICD classes and, for classes flagged as self-defined, the disease codes
 * attached to them. LoadTree reads the rows and BuildTree hangs a record, a code and a data text
 * on each item; selecting an item runs ShowNode, which fills the editors and the code list from
 * them. SetState switches between browsing and editing, and the enabled state of BtnSave is what
 * the other methods test to tell the two apart. The code panel has its own save and stores new
 * rows only. Database failures arrive as DbError and are shown where they are caught.
 */
#include "dictionaries/TfrmYS_ICDBMFLWH.h"

#include "common/DbErrorText.h"
#include "common/SharedRoutines.h"
#include "db/DbError.h"
#include "dictionaries/DictionaryControls.h"
#include "login/MessageBoxes.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/CodeTree.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each tree item carries three values in column 0: the full class code, a "flag:id" text such as
// "1:57", and the nine texts of its record.
constexpr int kClassCodeRole = Qt::UserRole;
constexpr int kClassDataRole = Qt::UserRole + 1;
constexpr int kClassRecordRole = Qt::UserRole + 2;

// A maxLength of 0 leaves Qt's default limit in place; only the two ICD range editors pass one.
QLineEdit* classEdit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// The order must match the one NodeRecord reads back by index. A field added here without changing
// the check for nine texts there would make every record come back empty.
QStringList recordTexts(const Tzdfl& r)
{
    return {r.Id, r.Segment, r.Range, r.Description, r.Pinyin, r.OwnFlag, r.StartCode, r.EndCode, r.ParentCode};
}

}  // namespace

TfrmYS_ICDBMFLWH::TfrmYS_ICDBMFLWH(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYS_ICDBMFLWH"));
    setWindowTitle(QStringLiteral("国际疾病标准分类码维护"));

    auto* bar = new QToolBar(this);
    // Each tuple holds the address of a ui member, so the loop both creates the button and stores
    // its pointer.
    for (auto [b, name, caption] :
         {std::tuple{&ui.BtnAdd, "BtnAdd", "增加(&A)"}, std::tuple{&ui.BtnEdit, "BtnEdit", "修改(&E)"},
          std::tuple{&ui.BtnDelete, "BtnDelete", "删除(&D)"}, std::tuple{&ui.BtnRefresh, "BtnRefresh", "刷新(&R)"},
          std::tuple{&ui.BtnCancel, "BtnCancel", "取消(&C)"}, std::tuple{&ui.BtnSave, "BtnSave", "保存(&S)"},
          std::tuple{&ui.btnclose, "btnclose", "退出(&X)"}}) {
        *b = DictToolButton(bar, name, QString::fromUtf8(caption));
    }

    // The toolbar has to exist first, because the event filter installed on these editors asks
    // BtnSave whether keys are allowed.
    QWidget* editors = buildNodeEditors();
    buildCodePanel();

    ui.fcTreeViewICD = new QTreeWidget(this);
    ui.fcTreeViewICD->setObjectName(QStringLiteral("fcTreeViewICD"));
    ui.fcTreeViewICD->setHeaderHidden(true);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(editors);
    rightLayout->addWidget(ui.GroupICD, 1);
    auto* split = new QSplitter(this);
    split->addWidget(ui.fcTreeViewICD);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);

    // Comes last because it dereferences the buttons, the check box and the tree made above.
    connectActions();
}

// The editors of the node above the tree's right side.
QWidget* TfrmYS_ICDBMFLWH::buildNodeEditors()
{
    auto* editors = new QWidget(this);
    auto* grid = new QGridLayout(editors);
    ui.EditJBLBMS = classEdit(editors, "EditJBLBMS");
    ui.EditPYSM = classEdit(editors, "EditPYSM");
    ui.EditBH = classEdit(editors, "EditBH");
    // The parent's code is shown but cannot be typed. BtnSaveClick still reads it from here as the
    // front part of the node's full code, so ShowNode and BtnAddClick must keep it right.
    ui.EditBH->setEnabled(false);
    ui.EditBH1 = classEdit(editors, "EditBH1");
    ui.EditICDStart = classEdit(editors, "EditICDStart", 3);
    ui.EditICDEnd = classEdit(editors, "EditICDEnd", 3);
    ui.CheckBoxZDYBZ0 = new QCheckBox(QStringLiteral("自定义标志"), editors);
    ui.CheckBoxZDYBZ0->setObjectName(QStringLiteral("CheckBoxZDYBZ0"));
    grid->addWidget(new QLabel(QStringLiteral("ICD开始段"), editors), 0, 0);
    grid->addWidget(ui.EditICDStart, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("ICD结束段"), editors), 0, 2);
    grid->addWidget(ui.EditICDEnd, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("节点描述"), editors), 1, 0);
    grid->addWidget(ui.EditJBLBMS, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("拼音首码"), editors), 2, 0);
    grid->addWidget(ui.EditPYSM, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("层次编号"), editors), 2, 2);
    auto* codeBox = new QHBoxLayout;
    codeBox->addWidget(ui.EditBH);
    codeBox->addWidget(ui.EditBH1);
    grid->addLayout(codeBox, 2, 3);
    grid->addWidget(ui.CheckBoxZDYBZ0, 3, 1);
    for (QWidget* w : {static_cast<QWidget*>(ui.EditICDStart), static_cast<QWidget*>(ui.EditICDEnd),
                       static_cast<QWidget*>(ui.EditJBLBMS), static_cast<QWidget*>(ui.EditPYSM),
                       static_cast<QWidget*>(ui.EditBH1), static_cast<QWidget*>(ui.CheckBoxZDYBZ0)})
        w->installEventFilter(this);
    return editors;
}

// The code panel: its buttons, the grid of the node's codes and the disease look-up that
// opens over the grid.
void TfrmYS_ICDBMFLWH::buildCodePanel()
{
    ui.GroupICD = new QGroupBox(QStringLiteral("疾病ICD明细"), this);
    ui.GroupICD->setObjectName(QStringLiteral("GroupICD"));
    auto* groupLayout = new QVBoxLayout(ui.GroupICD);
    auto* codeButtons = new QHBoxLayout;
    ui.BtnAdd_ICD = DictToolButton(ui.GroupICD, "BtnAdd_ICD", QStringLiteral("增加ICD对应"));
    ui.BtnDelete_ICD = DictToolButton(ui.GroupICD, "BtnDelete_ICD", QStringLiteral("删除对应"));
    ui.BtnSave_ICD = DictToolButton(ui.GroupICD, "BtnSave_ICD", QStringLiteral("保存ICD"));
    ui.BthRefresh_ICD = DictToolButton(ui.GroupICD, "BthRefresh_ICD", QStringLiteral("刷新"));
    for (QToolButton* b : {ui.BtnAdd_ICD, ui.BtnDelete_ICD, ui.BtnSave_ICD, ui.BthRefresh_ICD})
        codeButtons->addWidget(b);
    codeButtons->addStretch(1);
    m_codes = new CachedRowsModel(this);
    CachedRowsModel::Column code;
    code.field = QStringLiteral("ICD000");
    code.title = QStringLiteral("ICD诊断码");
    // Both columns are read-only: a code and its name are filled in together from the disease
    // look-up, not typed into the cells.
    code.readOnly = true;
    CachedRowsModel::Column name;
    name.field = QStringLiteral("JBMC00");
    name.title = QStringLiteral("疾病名称");
    name.readOnly = true;
    m_codes->setColumns({code, name});
    // The class code travels with each row as a field without a column. Saving and deleting both
    // need it to say which class the ICD code belongs to.
    m_codes->addField(QStringLiteral("BH0000"));
    ui.DBGridEh1 = new DictGrid(ui.GroupICD);
    ui.DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    ui.DBGridEh1->setModel(m_codes);
    ui.DBGridEh1->onKey = [this](QKeyEvent* e) { return codeGridKey(e); };
    groupLayout->addLayout(codeButtons);
    groupLayout->addWidget(ui.DBGridEh1, 1);
    // The look-up is a child of the grid's viewport, so the rectangle visualRect gives for a cell
    // can be used directly as its geometry.
    ui.InpEdtXyzd = new TInputEditBDE(ui.DBGridEh1->viewport());
    ui.InpEdtXyzd->setObjectName(QStringLiteral("InpEdtXyzd"));
    ui.InpEdtXyzd->DataBaseName = QStringLiteral("His_DB");
    ui.InpEdtXyzd->InputFieldIndex = svPYM;
    ui.InpEdtXyzd->PPFX = pvXHPP;
    TQueryOption o;
    o.TableName = QStringLiteral("vw_ys_jbzdzd");
    o.RecordNumber = 30;
    // Four texts describe each field, starting with its name, so these sixteen texts make the four
    // fields of FieldNumber. The order matters: InpEdtXyzdExit takes chosen value 0 as the disease
    // name and value 1 as the code.
    o.FieldList =
        QStringList{QStringLiteral("JBMC00"), QStringLiteral("疾病名称"), QStringLiteral("200"), QStringLiteral("是"),
                    QStringLiteral("ICD900"), QStringLiteral("诊断码"),   QStringLiteral("80"),  QStringLiteral("是"),
                    QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("70"),  QStringLiteral("是"),
                    QStringLiteral("WBSM00"), QStringLiteral("五笔首码"), QStringLiteral("70"),  QStringLiteral("是")};
    o.FieldNumber = 4;
    o.InputFieldBM = QStringLiteral("ICD900");
    o.InputFieldMC = QStringLiteral("JBMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    ui.InpEdtXyzd->setQueryOption(o);
    ui.InpEdtXyzd->hide();
    ui.InpEdtXyzd->installEventFilter(this);
}

void TfrmYS_ICDBMFLWH::connectActions()
{
    connect(ui.BtnAdd, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnAddClick);
    connect(ui.BtnEdit, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnEditClick);
    connect(ui.BtnDelete, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnDeleteClick);
    connect(ui.BtnRefresh, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnRefreshClick);
    connect(ui.BtnCancel, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnCancelClick);
    connect(ui.BtnSave, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnSaveClick);
    connect(ui.btnclose, &QToolButton::clicked, this, &QWidget::close);
    connect(ui.BtnAdd_ICD, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnAdd_ICDClick);
    connect(ui.BtnDelete_ICD, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnDelete_ICDClick);
    connect(ui.BtnSave_ICD, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnSave_ICDClick);
    connect(ui.BthRefresh_ICD, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BthRefresh_ICDClick);
    // clicked is sent for the user's own clicks and not for setChecked, so filling the box in
    // ShowNode or ClearNodeEdits does not come through here. Ticking it during an edit opens the
    // code panel that SetState had disabled.
    connect(ui.CheckBoxZDYBZ0, &QCheckBox::clicked, this, [this](bool checked) {
        if (!checked)
            return;
        ui.GroupICD->setEnabled(true);
        LoadNodeRanges();
    });
    connect(ui.fcTreeViewICD, &QTreeWidget::currentItemChanged, this, &TfrmYS_ICDBMFLWH::selectionChanged);
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored, and must not reload the tree. The state is set before loading because ShowNode enables
// the code panel only while BtnSave is disabled, and a new button starts out enabled.
void TfrmYS_ICDBMFLWH::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    SetState(QStringLiteral("Browse"));
    LoadTree();
}

// Gives an empty record for a null node or for one whose stored list does not hold exactly nine
// texts, so callers need no null check.
Tzdfl TfrmYS_ICDBMFLWH::NodeRecord(const QTreeWidgetItem* node) const
{
    const QStringList t = node ? node->data(0, kClassRecordRole).toStringList() : QStringList();
    Tzdfl r;
    if (t.size() == 9)
        r = {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8]};
    return r;
}

QString TfrmYS_ICDBMFLWH::NodeCode(const QTreeWidgetItem* node) const
{
    return node ? node->data(0, kClassCodeRole).toString() : QString();
}

void TfrmYS_ICDBMFLWH::setNode(QTreeWidgetItem* item, const Tzdfl& record, const QString& code, const QString& data)
{
    item->setData(0, kClassRecordRole, recordTexts(record));
    item->setData(0, kClassCodeRole, code);
    item->setData(0, kClassDataRole, data);
}

// Accepts the word in any case and keeps it in upper case, which is why BtnCancelClick compares
// with "ADD". Anything but browse needs a selected node; without one it warns and leaves the
// buttons and FState as they were, so a caller must check BtnSave to learn whether the change took
// place.
void TfrmYS_ICDBMFLWH::SetState(const QString& word)
{
    const QString w = word.toUpper();
    if (w != QStringLiteral("BROWSE") && !ui.fcTreeViewICD->currentItem()) {
        ShowWarning(QStringLiteral("请选中左边目录节点!"));
        return;
    }
    const bool browse = w == QStringLiteral("BROWSE");
    for (QToolButton* b : {ui.BtnAdd, ui.BtnEdit, ui.BtnDelete, ui.BtnRefresh})
        b->setEnabled(browse);
    ui.BtnSave->setEnabled(!browse);
    ui.BtnCancel->setEnabled(!browse);
    // The code panel is open only when browsing a class whose self-defined box is ticked. ShowNode
    // applies the same rule again whenever the node changes.
    ui.GroupICD->setEnabled(browse && ui.CheckBoxZDYBZ0->isChecked());
    ui.CheckBoxZDYBZ0->setEnabled(!browse);
    for (QLineEdit* e : {ui.EditJBLBMS, ui.EditPYSM, ui.EditBH1, ui.EditICDStart, ui.EditICDEnd})
        e->setReadOnly(browse);
    FState = w;
}

void TfrmYS_ICDBMFLWH::LoadTree()
{
    try {
        BuildTree(ReadIcdClassRows(m_db));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

// Rebuilds the whole tree, which destroys the old items, so no item pointer may be kept across
// this call. m_restoring silences selectionChanged until the new items are complete.
void TfrmYS_ICDBMFLWH::BuildTree(const QList<IcdClassRow>& rows)
{
    m_restoring = true;
    ui.fcTreeViewICD->setCurrentItem(nullptr);
    ui.fcTreeViewICD->clear();
    // The root is not a stored class: its code and data are empty. Its children therefore get
    // codes without a prefix, its code list stays empty and BtnDeleteClick finds no id to delete.
    auto* root = new QTreeWidgetItem(ui.fcTreeViewICD, QStringList{QStringLiteral("全部")});
    Tzdfl rootRecord;
    rootRecord.Id = QStringLiteral("0");
    rootRecord.Segment = QStringLiteral("A");
    setNode(root, rootRecord, {}, {});
    std::vector<QTreeWidgetItem*> items;
    QTreeWidgetItem* remembered = nullptr;
    for (const IcdClassNode& n : BuildIcdClassNodes(rows)) {
        // A parent is an index into the items made so far, with a negative one meaning the root,
        // so BuildIcdClassNodes has to list every parent before its children.
        QTreeWidgetItem* parent = n.parent < 0 ? root : items[size_t(n.parent)];
        auto* item = new QTreeWidgetItem(parent, QStringList{n.caption});
        setNode(item, n.record, n.code, n.data);
        items.push_back(item);
        if (!FLastSavedId.isEmpty() && n.record.Id == FLastSavedId) {
            remembered = item;
            item->setExpanded(true);
        }
    }
    root->setExpanded(true);
    m_restoring = false;
    // Selected after m_restoring is cleared so that ShowNode runs. The first class is the default,
    // and the last saved one then takes its place if it is still in the tree.
    if (!items.empty())
        ui.fcTreeViewICD->setCurrentItem(items.front());
    if (remembered)
        ui.fcTreeViewICD->setCurrentItem(remembered);
    // Without classes nothing has been selected and no signal came, so the editors are emptied
    // here.
    if (!ui.fcTreeViewICD->currentItem())
        ShowNode();
}

void TfrmYS_ICDBMFLWH::selectionChanged(QTreeWidgetItem* now, QTreeWidgetItem* before)
{
    if (m_restoring)
        return;
    if (ui.BtnSave->isEnabled() && before && now != before) {
        // A node being added or edited keeps the tree where it is.
        ShowWarning(QStringLiteral("请先保存数据，或取消!"));
        // Moving the selection back sends currentItemChanged again; the flag keeps that second
        // call from warning once more.
        m_restoring = true;
        ui.fcTreeViewICD->setCurrentItem(before);
        m_restoring = false;
        return;
    }
    ShowNode();
}

// Copies the current node's record into the editors, or blanks them when there is no node. Only a
// data text starting with 1, as in "1:57", makes it read codes; "0:57" or an empty text empties
// the list without a query.
void TfrmYS_ICDBMFLWH::ShowNode()
{
    QTreeWidgetItem* node = ui.fcTreeViewICD->currentItem();
    const Tzdfl r = NodeRecord(node);
    ui.EditICDStart->setText(r.StartCode);
    ui.EditICDEnd->setText(r.EndCode);
    ui.EditJBLBMS->setText(r.Description);
    ui.EditPYSM->setText(r.Pinyin);
    ui.EditBH->setText(r.ParentCode);
    ui.EditBH1->setText(r.Segment);
    ui.CheckBoxZDYBZ0->setChecked(r.OwnFlag == QStringLiteral("1"));
    if (node && node->data(0, kClassDataRole).toString().startsWith(u'1'))
        LoadNodeRanges();
    else
        m_codes->load(DbResult());
    codePanelBrowse();
    // This must follow the check box being set above, since it reads the box and not the record.
    ui.GroupICD->setEnabled(!ui.BtnSave->isEnabled() && ui.CheckBoxZDYBZ0->isChecked());
}

void TfrmYS_ICDBMFLWH::LoadNodeRanges()
{
    QTreeWidgetItem* node = ui.fcTreeViewICD->currentItem();
    if (!node) {
        ShowWarning(QStringLiteral("请选中左边目录节点!"));
        return;
    }
    try {
        // The query is evaluated before load is called, so when it throws, the rows already listed
        // stay in place.
        m_codes->load(IcdClassCodeRows(m_db, NodeCode(node)));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

// EditBH is left alone, because the parent's code is not the user's to enter.
void TfrmYS_ICDBMFLWH::ClearNodeEdits()
{
    for (QLineEdit* e : {ui.EditICDStart, ui.EditICDEnd, ui.EditJBLBMS, ui.EditPYSM, ui.EditBH1})
        e->clear();
    ui.CheckBoxZDYBZ0->setChecked(false);
}

// Puts a provisional child under the selected node and opens it for editing. Nothing is stored
// until BtnSaveClick; BtnCancelClick drops the item by reloading the tree.
void TfrmYS_ICDBMFLWH::BtnAddClick()
{
    QTreeWidgetItem* node = ui.fcTreeViewICD->currentItem();
    if (!node) {
        ShowWarning(QStringLiteral("请选择节点！"));
        return;
    }
    if (ui.BtnSave->isEnabled())
        return;
    const QString code = NodeCode(node);
    QString next;
    try {
        next = NextIcdChildCode(m_db, code);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    auto* item = new QTreeWidgetItem(node, QStringList{QStringLiteral("新增节点")});
    setNode(item, Tzdfl{}, {}, {});
    node->setExpanded(true);
    // The selection has to move before SetState enables BtnSave, or selectionChanged would refuse
    // it and jump back. It also runs ShowNode on the empty record, which blanks EditBH, so the
    // codes are filled in afterwards.
    ui.fcTreeViewICD->setCurrentItem(item);
    SetState(QStringLiteral("Add"));
    ClearNodeEdits();
    ui.EditBH->setText(code);
    // The next code includes the parent's, and only the remainder can be edited: with parent "01"
    // and next code "0102", mid(2) leaves "02".
    ui.EditBH1->setText(next.mid(code.size()));
    ui.EditICDStart->setFocus();
}

void TfrmYS_ICDBMFLWH::BtnEditClick()
{
    SetState(QStringLiteral("Edit"));
    // SetState may have refused for want of a selected node.
    if (ui.BtnSave->isEnabled())
        ui.EditICDStart->setFocus();
}

// Checks the required fields, stores the node and updates its tree item in place without
// reloading. When a check or the database fails it returns with the editors still open, so the
// entries can be corrected and saved again.
void TfrmYS_ICDBMFLWH::BtnSaveClick()
{
    QTreeWidgetItem* node = ui.fcTreeViewICD->currentItem();
    if (!node || !ui.BtnSave->isEnabled())
        return;
    if (ui.EditICDStart->text().trimmed().isEmpty() || ui.EditICDEnd->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("ICD的【开始段】和【结束段】不能为空!"));
        ui.EditICDStart->setFocus();
        return;
    }
    if (ui.EditJBLBMS->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("【节点描述】不能为空!"));
        ui.EditJBLBMS->setFocus();
        return;
    }
    if (ui.EditBH1->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("【层次编号】不能为空!"));
        ui.EditBH1->setFocus();
        return;
    }
    const QString flag = ui.CheckBoxZDYBZ0->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    const QString start = ui.EditICDStart->text().trimmed();
    const QString end = ui.EditICDEnd->text().trimmed();
    const QString description = ui.EditJBLBMS->text().trimmed();
    const QString parentCode = ui.EditBH->text().trimmed();
    const QString segment = ui.EditBH1->text().trimmed();
    // With parent "01" and segment "02" the stored code is "0102"; with start "A00" and end "A09"
    // the range is "A00-A09".
    const QString code = parentCode + segment;
    const QString range = start + u'-' + end;
    Tzdfl r = NodeRecord(node);
    QString pinyin = ui.EditPYSM->text().trimmed();
    try {
        if (pinyin.isEmpty())
            pinyin = GetPinyinWubi(description, false).trimmed();
        // An added node still has an empty id here. The returned id goes into the record, so a
        // later save of the same item passes that id.
        r.Id = SaveIcdClassNode(m_db, r.Id, range, description, pinyin, code, flag);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    FLastSavedId = r.Id;
    r = {r.Id, segment, range, description, pinyin, flag, start, end, parentCode};
    // The data text must keep the "flag:id" form, because ShowNode tests its first character and
    // BtnDeleteClick cuts the id out after the colon.
    setNode(node, r, code, flag + u':' + r.Id);
    // The caption the tree view gives the node on the next load.
    node->setText(0, IcdClassCaption(range, description, flag));
    ShowWarning(QStringLiteral("保存成功!"));
    // Browse comes before ShowNode, which would otherwise find BtnSave enabled and keep the code
    // panel shut.
    SetState(QStringLiteral("Browse"));
    ShowNode();
}

// Discards the edit by reloading and returns to the same position in the tree, or to the parent if
// the node was only being added. The position is taken as a number because the reload destroys the
// items, and before SetState because that overwrites FState.
void TfrmYS_ICDBMFLWH::BtnCancelClick()
{
    QTreeWidgetItem* node = ui.fcTreeViewICD->currentItem();
    QTreeWidgetItem* place = FState == QStringLiteral("ADD") && node ? node->parent() : node;
    const int at = TreeAbsoluteIndex(place);
    // Browse must be set before the reload: with BtnSave still enabled, selectionChanged would
    // reject the moves made after the first selection.
    SetState(QStringLiteral("Browse"));
    BtnRefreshClick();
    if (QTreeWidgetItem* again = TreeItemAt(ui.fcTreeViewICD, at))
        ui.fcTreeViewICD->setCurrentItem(again);
}

void TfrmYS_ICDBMFLWH::BtnRefreshClick()
{
    LoadTree();
    SetState(QStringLiteral("Browse"));
    // Cleared only after loading, since BuildTree uses it to find the last saved class. That class
    // is thus reselected by one refresh and not by the next.
    FLastSavedId.clear();
}

void TfrmYS_ICDBMFLWH::BtnDeleteClick()
{
    // While the code grid has the focus, this button leaves the tree node alone.
    if (ui.DBGridEh1->hasFocus())
        return;
    QTreeWidgetItem* node = ui.fcTreeViewICD->currentItem();
    if (!node) {
        ShowWarning(QStringLiteral("请选中左边要删除的目录节点!"));
        return;
    }
    const QString code = NodeCode(node);
    const QString data = node->data(0, kClassDataRole).toString();
    // "1:57" gives "57". The root's empty text gives an empty id, and then nothing is deleted even
    // if the user agrees.
    const QString id = data.mid(data.indexOf(u':') + 1);
    if (ShowYesNo(QStringLiteral("确定删除节点？"), QStringLiteral("询问?")) && !id.isEmpty()) {
        try {
            DeleteIcdClassNode(m_db, id, code);
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    }
    // The tree is reloaded whether the deletion was made, declined or failed.
    BtnRefreshClick();
}

void TfrmYS_ICDBMFLWH::codePanelBrowse()
{
    ui.BtnSave_ICD->setEnabled(false);
    ui.BtnAdd_ICD->setEnabled(true);
    ui.BtnDelete_ICD->setEnabled(true);
    ui.BthRefresh_ICD->setEnabled(true);
    m_codes->setEditable(false);
}

// Opens the panel for new rows. Deleting stays disabled until codePanelBrowse, so
// BtnDelete_ICDClick is not offered while unsaved rows are listed.
void TfrmYS_ICDBMFLWH::BtnAdd_ICDClick()
{
    ui.BtnSave_ICD->setEnabled(true);
    ui.BthRefresh_ICD->setEnabled(true);
    ui.BtnDelete_ICD->setEnabled(false);
    ui.BtnAdd_ICD->setEnabled(false);
    m_codes->setEditable(true);
    const int row = m_codes->appendRow();
    // The class code is put together from both editors, for example "01" and "02" to "0102", just
    // as BtnSaveClick builds it.
    m_codes->setInitial(row, QStringLiteral("BH0000"), ui.EditBH->text().trimmed() + ui.EditBH1->text().trimmed());
    ui.DBGridEh1->GoTo(row, 0);
    ui.DBGridEh1->setFocus();
}

// Returns true for keys it has dealt with. With the panel disabled that is every key except Enter.
// On a newly added row, a key accepted by OpensNameLookup opens the look-up over the code cell,
// and Down on the last row appends another one.
bool TfrmYS_ICDBMFLWH::codeGridKey(QKeyEvent* e)
{
    if (!ui.GroupICD->isEnabled())
        return !(e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter);
    const int row = ui.DBGridEh1->currentIndex().row();
    // Only rows added since the last save take a code: the panel stores new rows only.
    if (!ui.BtnSave_ICD->isEnabled() || row < 0 || m_codes->state(row) != CachedRowsModel::Inserted)
        return false;
    if (OpensNameLookup(e)) {
        // The row is remembered because the current row may have changed by the time
        // InpEdtXyzdExit writes the choice. The single space marks the cell as waiting for a code,
        // and is taken out again there if none is chosen.
        m_lookupRow = row;
        m_codes->setInitial(row, QStringLiteral("ICD000"), QStringLiteral(" "));
        ui.DBGridEh1->GoTo(row, 0);
        const QRect cell = ui.DBGridEh1->visualRect(ui.DBGridEh1->currentIndex());
        ui.InpEdtXyzd->setGeometry(cell.x(), cell.y(), cell.width() + 3, cell.height());
        // An earlier choice must not linger, or leaving the editor could write it into this row.
        ui.InpEdtXyzd->SelectedValues.clear();
        ui.InpEdtXyzd->show();
        ui.InpEdtXyzd->raise();
        // The key that opened the look-up becomes the first character of the search text, with the
        // cursor behind it.
        ui.InpEdtXyzd->setText(e->text());
        ui.InpEdtXyzd->setCursorPosition(int(e->text().size()));
        ui.InpEdtXyzd->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (e->key() == Qt::Key_Down && row == m_codes->rowCount() - 1) {
        const int r = m_codes->appendRow();
        m_codes->setInitial(r, QStringLiteral("BH0000"), ui.EditBH->text().trimmed() + ui.EditBH1->text().trimmed());
        ui.DBGridEh1->GoTo(r, 0);
        return true;
    }
    return false;
}

// Writes the chosen disease into the remembered row and closes the look-up. A choice counts only
// if it has at least two values and the text was not emptied; otherwise the waiting space is
// removed and an existing code is kept.
void TfrmYS_ICDBMFLWH::InpEdtXyzdExit()
{
    if (!ui.InpEdtXyzd->isVisible())
        return;
    const QStringList chosen = ui.InpEdtXyzd->SelectedValues;
    const int row = m_lookupRow;
    // Reset before focus moves, so that a repeated call finds no row to write to.
    m_lookupRow = -1;
    if (row >= 0 && row < m_codes->rowCount()) {
        if (chosen.size() >= 2 && !ui.InpEdtXyzd->text().trimmed().isEmpty()) {
            m_codes->setValue(row, QStringLiteral("ICD000"), chosen.at(1).trimmed());
            m_codes->setValue(row, QStringLiteral("JBMC00"), chosen.at(0).trimmed());
            m_codes->setValue(row, QStringLiteral("BH0000"),
                              ui.EditBH->text().trimmed() + ui.EditBH1->text().trimmed());
        } else if (m_codes->text(row, QStringLiteral("ICD000")) == QStringLiteral(" ")) {
            m_codes->setInitial(row, QStringLiteral("ICD000"), QString());
        }
    }
    ui.InpEdtXyzd->clear();
    ui.InpEdtXyzd->SelectedValues.clear();
    ui.InpEdtXyzd->hide();
    ui.DBGridEh1->setFocus();
}

// Gathers the inserted rows as pairs of class code and ICD code, leaving out rows that never got
// an ICD code, and hands them over in a single call. On success the list is read again and the
// panel returns to browsing.
void TfrmYS_ICDBMFLWH::BtnSave_ICDClick()
{
    QList<QPair<QString, QString>> rows;
    for (const CachedRowsModel::Change& c : m_codes->pendingChanges()) {
        if (c.kind != CachedRowsModel::Change::Insert)
            continue;
        const QString icd = c.values.value(QStringLiteral("ICD000")).toString().trimmed();
        if (!icd.isEmpty())
            rows.append({c.values.value(QStringLiteral("BH0000")).toString().trimmed(), icd});
    }
    try {
        AddIcdClassCodes(m_db, rows);
    } catch (const DbError& e) {
        // Nothing of the rows is kept; they stay in the panel to be mended.
        ShowWarning(DBErrorMessage(e.text()));
        return;
    }
    ShowWarning(QStringLiteral("保存成功！"));
    LoadNodeRanges();
    codePanelBrowse();
}

// Deletes the current row's code straight from the database after a confirmation, without waiting
// for BtnSave_ICD. The list is then read again in any case, so it shows what is stored.
void TfrmYS_ICDBMFLWH::BtnDelete_ICDClick()
{
    const int row = ui.DBGridEh1->currentIndex().row();
    if (m_codes->rowCount() == 0 || row < 0)
        return;
    if (ShowYesNo(QStringLiteral("确定删除？"), QStringLiteral("询问?"))) {
        try {
            DeleteIcdClassCode(m_db, m_codes->text(row, QStringLiteral("BH0000")).trimmed(),
                               m_codes->text(row, QStringLiteral("ICD000")).trimmed());
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    }
    LoadNodeRanges();
}

void TfrmYS_ICDBMFLWH::BthRefresh_ICDClick()
{
    LoadNodeRanges();
    codePanelBrowse();
}

bool TfrmYS_ICDBMFLWH::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui.InpEdtXyzd) {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !ui.InpEdtXyzd->SelectedValues.isEmpty()) {
                // Moving the focus is enough: the resulting FocusOut below runs InpEdtXyzdExit,
                // which stores the choice.
                ui.DBGridEh1->setFocus();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            const auto* f = static_cast<QFocusEvent*>(e);
            // Focus lost to a popup, or while the hint window is showing, does not end the
            // look-up, so the user can still pick from its list.
            if (f->reason() != Qt::PopupFocusReason && !ui.InpEdtXyzd->hintWindow()->isVisible())
                InpEdtXyzdExit();
        }
        return TfrmOperateModel::eventFilter(watched, e);
    }
    if (e->type() != QEvent::KeyPress)
        return TfrmOperateModel::eventFilter(watched, e);
    const auto* k = static_cast<QKeyEvent*>(e);
    // Outside adding and editing the node editors take no key.
    if (!ui.BtnSave->isEnabled())
        return true;
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
        return TfrmOperateModel::eventFilter(watched, e);
    // Enter walks through the editors in order: start, end, description, pinyin, segment, check
    // box, and from the check box it saves.
    if (watched == ui.EditICDStart) {
        ui.EditICDEnd->setFocus();
    } else if (watched == ui.EditICDEnd) {
        ui.EditJBLBMS->setFocus();
    } else if (watched == ui.EditJBLBMS) {
        try {
            const QString both = GetPinyinWubi(ui.EditJBLBMS->text(), true);
            // The call with true returns two parts joined by "||", and the first is kept:
            // "ABC||DEF" gives "ABC". This replaces a pinyin typed earlier, and if the call fails
            // the old text stays and the focus still moves on.
            ui.EditPYSM->setText(both.section(QStringLiteral("||"), 0, 0));
        } catch (const DbError& err) {
            ShowDBError(windowTitle(), err);
        }
        ui.EditPYSM->setFocus();
    } else if (watched == ui.EditPYSM) {
        ui.EditBH1->setFocus();
    } else if (watched == ui.EditBH1) {
        ui.CheckBoxZDYBZ0->setFocus();
    } else if (watched == ui.CheckBoxZDYBZ0) {
        BtnSaveClick();
    }
    return true;
}

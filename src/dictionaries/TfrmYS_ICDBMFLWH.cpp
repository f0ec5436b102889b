#include "dictionaries/TfrmYS_ICDBMFLWH.h"

#include "common/DbErrorText.h"
#include "common/SharedRoutines.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"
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

constexpr int kClassCodeRole = Qt::UserRole;
constexpr int kClassDataRole = Qt::UserRole + 1;
constexpr int kClassRecordRole = Qt::UserRole + 2;

QToolButton* classButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QLineEdit* classEdit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QStringList recordTexts(const Tzdfl& r)
{
    return {r.Id, r.Segment, r.Range, r.Description, r.Pinyin, r.OwnFlag, r.StartCode, r.EndCode, r.ParentCode};
}

bool opensClassLookup(const QKeyEvent* e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString t = e->text();
    if (t.size() != 1)
        return false;
    const QChar c = t.at(0);
    return c == u' ' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

TfrmYS_ICDBMFLWH::TfrmYS_ICDBMFLWH(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYS_ICDBMFLWH"));
    setWindowTitle(QStringLiteral("国际疾病标准分类码维护"));

    auto* bar = new QToolBar(this);
    for (auto [b, name, caption] :
         {std::tuple{&BtnAdd, "BtnAdd", "增加(&A)"}, std::tuple{&BtnEdit, "BtnEdit", "修改(&E)"},
          std::tuple{&BtnDelete, "BtnDelete", "删除(&D)"}, std::tuple{&BtnRefresh, "BtnRefresh", "刷新(&R)"},
          std::tuple{&BtnCancel, "BtnCancel", "取消(&C)"}, std::tuple{&BtnSave, "BtnSave", "保存(&S)"},
          std::tuple{&btnclose, "btnclose", "退出(&X)"}}) {
        *b = classButton(bar, name, QString::fromUtf8(caption));
        bar->addWidget(*b);
    }

    auto* editors = new QWidget(this);
    auto* grid = new QGridLayout(editors);
    EditJBLBMS = classEdit(editors, "EditJBLBMS");
    EditPYSM = classEdit(editors, "EditPYSM");
    EditBH = classEdit(editors, "EditBH");
    EditBH->setEnabled(false);
    EditBH1 = classEdit(editors, "EditBH1");
    EditICDStart = classEdit(editors, "EditICDStart", 3);
    EditICDEnd = classEdit(editors, "EditICDEnd", 3);
    CheckBoxZDYBZ0 = new QCheckBox(QStringLiteral("自定义标志"), editors);
    CheckBoxZDYBZ0->setObjectName(QStringLiteral("CheckBoxZDYBZ0"));
    grid->addWidget(new QLabel(QStringLiteral("ICD开始段"), editors), 0, 0);
    grid->addWidget(EditICDStart, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("ICD结束段"), editors), 0, 2);
    grid->addWidget(EditICDEnd, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("节点描述"), editors), 1, 0);
    grid->addWidget(EditJBLBMS, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("拼音首码"), editors), 2, 0);
    grid->addWidget(EditPYSM, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("层次编号"), editors), 2, 2);
    auto* codeBox = new QHBoxLayout;
    codeBox->addWidget(EditBH);
    codeBox->addWidget(EditBH1);
    grid->addLayout(codeBox, 2, 3);
    grid->addWidget(CheckBoxZDYBZ0, 3, 1);
    for (QWidget* w : {static_cast<QWidget*>(EditICDStart), static_cast<QWidget*>(EditICDEnd),
                       static_cast<QWidget*>(EditJBLBMS), static_cast<QWidget*>(EditPYSM),
                       static_cast<QWidget*>(EditBH1), static_cast<QWidget*>(CheckBoxZDYBZ0)})
        w->installEventFilter(this);

    GroupICD = new QGroupBox(QStringLiteral("疾病ICD明细"), this);
    GroupICD->setObjectName(QStringLiteral("GroupICD"));
    auto* groupLayout = new QVBoxLayout(GroupICD);
    auto* codeButtons = new QHBoxLayout;
    BtnAdd_ICD = classButton(GroupICD, "BtnAdd_ICD", QStringLiteral("增加ICD对应"));
    BtnDelete_ICD = classButton(GroupICD, "BtnDelete_ICD", QStringLiteral("删除对应"));
    BtnSave_ICD = classButton(GroupICD, "BtnSave_ICD", QStringLiteral("保存ICD"));
    BthRefresh_ICD = classButton(GroupICD, "BthRefresh_ICD", QStringLiteral("刷新"));
    for (QToolButton* b : {BtnAdd_ICD, BtnDelete_ICD, BtnSave_ICD, BthRefresh_ICD})
        codeButtons->addWidget(b);
    codeButtons->addStretch(1);
    m_codes = new TCachedRowsModel(this);
    TCachedRowsModel::Column code;
    code.field = QStringLiteral("ICD000");
    code.title = QStringLiteral("ICD诊断码");
    code.readOnly = true;
    TCachedRowsModel::Column name;
    name.field = QStringLiteral("JBMC00");
    name.title = QStringLiteral("疾病名称");
    name.readOnly = true;
    m_codes->setColumns({code, name});
    m_codes->addField(QStringLiteral("BH0000"));
    DBGridEh1 = new TDictGrid(GroupICD);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(m_codes);
    DBGridEh1->onKey = [this](QKeyEvent* e) { return codeGridKey(e); };
    groupLayout->addLayout(codeButtons);
    groupLayout->addWidget(DBGridEh1, 1);
    InpEdtXyzd = new TInputEditBDE(DBGridEh1->viewport());
    InpEdtXyzd->setObjectName(QStringLiteral("InpEdtXyzd"));
    InpEdtXyzd->DataBaseName = QStringLiteral("His_DB");
    InpEdtXyzd->InputFieldIndex = svPYM;
    InpEdtXyzd->PPFX = pvXHPP;
    TQueryOption o;
    o.TableName = QStringLiteral("vw_ys_jbzdzd");
    o.RecordNumber = 30;
    o.FieldList = QStringList{QStringLiteral("JBMC00"), QStringLiteral("疾病名称"), QStringLiteral("200"), QStringLiteral("是"),
                              QStringLiteral("ICD900"), QStringLiteral("诊断码"),   QStringLiteral("80"),  QStringLiteral("是"),
                              QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("70"),  QStringLiteral("是"),
                              QStringLiteral("WBSM00"), QStringLiteral("五笔首码"), QStringLiteral("70"),  QStringLiteral("是")};
    o.FieldNumber = 4;
    o.InputFieldBM = QStringLiteral("ICD900");
    o.InputFieldMC = QStringLiteral("JBMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    InpEdtXyzd->setQueryOption(o);
    InpEdtXyzd->hide();
    InpEdtXyzd->installEventFilter(this);

    fcTreeViewICD = new QTreeWidget(this);
    fcTreeViewICD->setObjectName(QStringLiteral("fcTreeViewICD"));
    fcTreeViewICD->setHeaderHidden(true);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(editors);
    rightLayout->addWidget(GroupICD, 1);
    auto* split = new QSplitter(this);
    split->addWidget(fcTreeViewICD);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);

    connect(BtnAdd, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnAddClick);
    connect(BtnEdit, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnEditClick);
    connect(BtnDelete, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnDeleteClick);
    connect(BtnRefresh, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnRefreshClick);
    connect(BtnCancel, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnCancelClick);
    connect(BtnSave, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnSaveClick);
    connect(btnclose, &QToolButton::clicked, this, &QWidget::close);
    connect(BtnAdd_ICD, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnAdd_ICDClick);
    connect(BtnDelete_ICD, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnDelete_ICDClick);
    connect(BtnSave_ICD, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BtnSave_ICDClick);
    connect(BthRefresh_ICD, &QToolButton::clicked, this, &TfrmYS_ICDBMFLWH::BthRefresh_ICDClick);
    connect(CheckBoxZDYBZ0, &QCheckBox::clicked, this, [this](bool checked) {
        if (!checked)
            return;
        GroupICD->setEnabled(true);
        LoadNodeRanges();
    });
    connect(fcTreeViewICD, &QTreeWidget::currentItemChanged, this, &TfrmYS_ICDBMFLWH::selectionChanged);
}

void TfrmYS_ICDBMFLWH::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    SetState(QStringLiteral("Browse"));
    LoadTree();
}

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

void TfrmYS_ICDBMFLWH::SetState(const QString& word)
{
    const QString w = word.toUpper();
    if (w != QStringLiteral("BROWSE") && !fcTreeViewICD->currentItem()) {
        ShowWarning(QStringLiteral("请选中左边目录节点!"));
        return;
    }
    const bool browse = w == QStringLiteral("BROWSE");
    for (QToolButton* b : {BtnAdd, BtnEdit, BtnDelete, BtnRefresh})
        b->setEnabled(browse);
    BtnSave->setEnabled(!browse);
    BtnCancel->setEnabled(!browse);
    GroupICD->setEnabled(browse && CheckBoxZDYBZ0->isChecked());
    CheckBoxZDYBZ0->setEnabled(!browse);
    for (QLineEdit* e : {EditJBLBMS, EditPYSM, EditBH1, EditICDStart, EditICDEnd})
        e->setReadOnly(browse);
    FState = w;
}

void TfrmYS_ICDBMFLWH::LoadTree()
{
    try {
        BuildTree(ReadIcdClassRows(frmDB->DBHis));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

void TfrmYS_ICDBMFLWH::BuildTree(const QList<TIcdClassRow>& rows)
{
    m_restoring = true;
    fcTreeViewICD->setCurrentItem(nullptr);
    fcTreeViewICD->clear();
    auto* root = new QTreeWidgetItem(fcTreeViewICD, QStringList{QStringLiteral("全部")});
    Tzdfl rootRecord;
    rootRecord.Id = QStringLiteral("0");
    rootRecord.Segment = QStringLiteral("A");
    setNode(root, rootRecord, {}, {});
    std::vector<QTreeWidgetItem*> items;
    QTreeWidgetItem* remembered = nullptr;
    for (const TIcdClassNode& n : BuildIcdClassNodes(rows)) {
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
    if (!items.empty())
        fcTreeViewICD->setCurrentItem(items.front());
    if (remembered)
        fcTreeViewICD->setCurrentItem(remembered);
    if (!fcTreeViewICD->currentItem())
        ShowNode();
}

void TfrmYS_ICDBMFLWH::selectionChanged(QTreeWidgetItem* now, QTreeWidgetItem* before)
{
    if (m_restoring)
        return;
    if (BtnSave->isEnabled() && before && now != before) {
        // A node being added or edited keeps the tree where it is.
        ShowWarning(QStringLiteral("请先保存数据，或取消!"));
        m_restoring = true;
        fcTreeViewICD->setCurrentItem(before);
        m_restoring = false;
        return;
    }
    ShowNode();
}

void TfrmYS_ICDBMFLWH::ShowNode()
{
    QTreeWidgetItem* node = fcTreeViewICD->currentItem();
    const Tzdfl r = NodeRecord(node);
    EditICDStart->setText(r.StartCode);
    EditICDEnd->setText(r.EndCode);
    EditJBLBMS->setText(r.Description);
    EditPYSM->setText(r.Pinyin);
    EditBH->setText(r.ParentCode);
    EditBH1->setText(r.Segment);
    CheckBoxZDYBZ0->setChecked(r.OwnFlag == QStringLiteral("1"));
    if (node && node->data(0, kClassDataRole).toString().startsWith(u'1'))
        LoadNodeRanges();
    else
        m_codes->load(DbResult());
    codePanelBrowse();
    GroupICD->setEnabled(!BtnSave->isEnabled() && CheckBoxZDYBZ0->isChecked());
}

void TfrmYS_ICDBMFLWH::LoadNodeRanges()
{
    QTreeWidgetItem* node = fcTreeViewICD->currentItem();
    if (!node) {
        ShowWarning(QStringLiteral("请选中左边目录节点!"));
        return;
    }
    try {
        m_codes->load(frmDB->DBHis.exec(QStringLiteral("select * from VW_YS_ICDZDYFL where BH0000=? order by ICD000"),
                                        {NodeCode(node)}));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

void TfrmYS_ICDBMFLWH::ClearNodeEdits()
{
    for (QLineEdit* e : {EditICDStart, EditICDEnd, EditJBLBMS, EditPYSM, EditBH1})
        e->clear();
    CheckBoxZDYBZ0->setChecked(false);
}

void TfrmYS_ICDBMFLWH::BtnAddClick()
{
    QTreeWidgetItem* node = fcTreeViewICD->currentItem();
    if (!node) {
        ShowWarning(QStringLiteral("请选择节点！"));
        return;
    }
    if (BtnSave->isEnabled())
        return;
    const QString code = NodeCode(node);
    QString next;
    try {
        next = NextIcdChildCode(frmDB->DBHis, code);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    auto* item = new QTreeWidgetItem(node, QStringList{QStringLiteral("新增节点")});
    setNode(item, Tzdfl{}, {}, {});
    node->setExpanded(true);
    fcTreeViewICD->setCurrentItem(item);
    SetState(QStringLiteral("Add"));
    ClearNodeEdits();
    EditBH->setText(code);
    EditBH1->setText(next.mid(code.size()));
    EditICDStart->setFocus();
}

void TfrmYS_ICDBMFLWH::BtnEditClick()
{
    SetState(QStringLiteral("Edit"));
    if (BtnSave->isEnabled())
        EditICDStart->setFocus();
}

void TfrmYS_ICDBMFLWH::BtnSaveClick()
{
    QTreeWidgetItem* node = fcTreeViewICD->currentItem();
    if (!node || !BtnSave->isEnabled())
        return;
    if (EditICDStart->text().trimmed().isEmpty() || EditICDEnd->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("ICD的【开始段】和【结束段】不能为空!"));
        EditICDStart->setFocus();
        return;
    }
    if (EditJBLBMS->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("【节点描述】不能为空!"));
        EditJBLBMS->setFocus();
        return;
    }
    if (EditBH1->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("【层次编号】不能为空!"));
        EditBH1->setFocus();
        return;
    }
    const QString flag = CheckBoxZDYBZ0->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    const QString start = EditICDStart->text().trimmed();
    const QString end = EditICDEnd->text().trimmed();
    const QString description = EditJBLBMS->text().trimmed();
    const QString parentCode = EditBH->text().trimmed();
    const QString segment = EditBH1->text().trimmed();
    const QString code = parentCode + segment;
    const QString range = start + u'-' + end;
    Tzdfl r = NodeRecord(node);
    QString pinyin = EditPYSM->text().trimmed();
    try {
        if (pinyin.isEmpty())
            pinyin = GetPinyinWubi(description, false).trimmed();
        r.Id = SaveIcdClassNode(frmDB->DBHis, r.Id, range, description, pinyin, code, flag);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    FLastSavedId = r.Id;
    r = {r.Id, segment, range, description, pinyin, flag, start, end, parentCode};
    setNode(node, r, code, flag + u':' + r.Id);
    // The caption the tree view gives the node on the next load.
    node->setText(0, IcdClassCaption(range, description, flag));
    ShowWarning(QStringLiteral("保存成功!"));
    SetState(QStringLiteral("Browse"));
    ShowNode();
}

void TfrmYS_ICDBMFLWH::BtnCancelClick()
{
    QTreeWidgetItem* node = fcTreeViewICD->currentItem();
    QTreeWidgetItem* place = FState == QStringLiteral("ADD") && node ? node->parent() : node;
    const int at = TreeAbsoluteIndex(place);
    SetState(QStringLiteral("Browse"));
    BtnRefreshClick();
    if (QTreeWidgetItem* again = TreeItemAt(fcTreeViewICD, at))
        fcTreeViewICD->setCurrentItem(again);
}

void TfrmYS_ICDBMFLWH::BtnRefreshClick()
{
    LoadTree();
    SetState(QStringLiteral("Browse"));
    FLastSavedId.clear();
}

void TfrmYS_ICDBMFLWH::BtnDeleteClick()
{
    if (DBGridEh1->hasFocus())
        return;
    QTreeWidgetItem* node = fcTreeViewICD->currentItem();
    if (!node) {
        ShowWarning(QStringLiteral("请选中左边要删除的目录节点!"));
        return;
    }
    const QString code = NodeCode(node);
    const QString data = node->data(0, kClassDataRole).toString();
    const QString id = data.mid(data.indexOf(u':') + 1);
    if (ShowYesNo(QStringLiteral("确定删除节点？"), QStringLiteral("询问?")) && !id.isEmpty()) {
        try {
            DeleteIcdClassNode(frmDB->DBHis, id, code);
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    }
    BtnRefreshClick();
}

void TfrmYS_ICDBMFLWH::codePanelBrowse()
{
    BtnSave_ICD->setEnabled(false);
    BtnAdd_ICD->setEnabled(true);
    BtnDelete_ICD->setEnabled(true);
    BthRefresh_ICD->setEnabled(true);
    m_codes->setEditable(false);
}

void TfrmYS_ICDBMFLWH::BtnAdd_ICDClick()
{
    BtnSave_ICD->setEnabled(true);
    BthRefresh_ICD->setEnabled(true);
    BtnDelete_ICD->setEnabled(false);
    BtnAdd_ICD->setEnabled(false);
    m_codes->setEditable(true);
    const int row = m_codes->appendRow();
    m_codes->setInitial(row, QStringLiteral("BH0000"), EditBH->text().trimmed() + EditBH1->text().trimmed());
    DBGridEh1->GoTo(row, 0);
    DBGridEh1->setFocus();
}

bool TfrmYS_ICDBMFLWH::codeGridKey(QKeyEvent* e)
{
    if (!GroupICD->isEnabled())
        return !(e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter);
    const int row = DBGridEh1->currentIndex().row();
    // Only rows added since the last save take a code: the panel stores new rows only.
    if (!BtnSave_ICD->isEnabled() || row < 0 || m_codes->state(row) != TCachedRowsModel::Inserted)
        return false;
    if (opensClassLookup(e)) {
        m_lookupRow = row;
        m_codes->setInitial(row, QStringLiteral("ICD000"), QStringLiteral(" "));
        DBGridEh1->GoTo(row, 0);
        const QRect cell = DBGridEh1->visualRect(DBGridEh1->currentIndex());
        InpEdtXyzd->setGeometry(cell.x(), cell.y(), cell.width() + 3, cell.height());
        InpEdtXyzd->SelectedValues.clear();
        InpEdtXyzd->show();
        InpEdtXyzd->raise();
        InpEdtXyzd->setText(e->text());
        InpEdtXyzd->setCursorPosition(int(e->text().size()));
        InpEdtXyzd->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (e->key() == Qt::Key_Down && row == m_codes->rowCount() - 1) {
        const int r = m_codes->appendRow();
        m_codes->setInitial(r, QStringLiteral("BH0000"), EditBH->text().trimmed() + EditBH1->text().trimmed());
        DBGridEh1->GoTo(r, 0);
        return true;
    }
    return false;
}

void TfrmYS_ICDBMFLWH::InpEdtXyzdExit()
{
    if (!InpEdtXyzd->isVisible())
        return;
    const QStringList chosen = InpEdtXyzd->SelectedValues;
    const int row = m_lookupRow;
    m_lookupRow = -1;
    if (row >= 0 && row < m_codes->rowCount()) {
        if (chosen.size() >= 2 && !InpEdtXyzd->text().trimmed().isEmpty()) {
            m_codes->setValue(row, QStringLiteral("ICD000"), chosen.at(1).trimmed());
            m_codes->setValue(row, QStringLiteral("JBMC00"), chosen.at(0).trimmed());
            m_codes->setValue(row, QStringLiteral("BH0000"), EditBH->text().trimmed() + EditBH1->text().trimmed());
        } else if (m_codes->text(row, QStringLiteral("ICD000")) == QStringLiteral(" ")) {
            m_codes->setInitial(row, QStringLiteral("ICD000"), QString());
        }
    }
    InpEdtXyzd->clear();
    InpEdtXyzd->SelectedValues.clear();
    InpEdtXyzd->hide();
    DBGridEh1->setFocus();
}

void TfrmYS_ICDBMFLWH::BtnSave_ICDClick()
{
    QList<QPair<QString, QString>> rows;
    for (const TCachedRowsModel::Change& c : m_codes->pendingChanges()) {
        if (c.kind != TCachedRowsModel::Change::Insert)
            continue;
        const QString icd = c.values.value(QStringLiteral("ICD000")).toString().trimmed();
        if (!icd.isEmpty())
            rows.append({c.values.value(QStringLiteral("BH0000")).toString().trimmed(), icd});
    }
    try {
        AddIcdClassCodes(frmDB->DBHis, rows);
    } catch (const DbError& e) {
        // Nothing of the rows is kept; they stay in the panel to be mended.
        ShowWarning(DBErrorMessage(e.text()));
        return;
    }
    ShowWarning(QStringLiteral("保存成功！"));
    LoadNodeRanges();
    codePanelBrowse();
}

void TfrmYS_ICDBMFLWH::BtnDelete_ICDClick()
{
    const int row = DBGridEh1->currentIndex().row();
    if (m_codes->rowCount() == 0 || row < 0)
        return;
    if (ShowYesNo(QStringLiteral("确定删除？"), QStringLiteral("询问?"))) {
        try {
            DeleteIcdClassCode(frmDB->DBHis, m_codes->text(row, QStringLiteral("BH0000")).trimmed(),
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
    if (watched == InpEdtXyzd) {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !InpEdtXyzd->SelectedValues.isEmpty()) {
                DBGridEh1->setFocus();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            const auto* f = static_cast<QFocusEvent*>(e);
            if (f->reason() != Qt::PopupFocusReason && !InpEdtXyzd->hintWindow()->isVisible())
                InpEdtXyzdExit();
        }
        return TfrmOperateModel::eventFilter(watched, e);
    }
    if (e->type() != QEvent::KeyPress)
        return TfrmOperateModel::eventFilter(watched, e);
    const auto* k = static_cast<QKeyEvent*>(e);
    // Outside adding and editing the node editors take no key.
    if (!BtnSave->isEnabled())
        return true;
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
        return TfrmOperateModel::eventFilter(watched, e);
    if (watched == EditICDStart) {
        EditICDEnd->setFocus();
    } else if (watched == EditICDEnd) {
        EditJBLBMS->setFocus();
    } else if (watched == EditJBLBMS) {
        try {
            const QString both = GetPinyinWubi(EditJBLBMS->text(), true);
            EditPYSM->setText(both.section(QStringLiteral("||"), 0, 0));
        } catch (const DbError& err) {
            ShowDBError(windowTitle(), err);
        }
        EditPYSM->setFocus();
    } else if (watched == EditPYSM) {
        EditBH1->setFocus();
    } else if (watched == EditBH1) {
        CheckBoxZDYBZ0->setFocus();
    } else if (watched == CheckBoxZDYBZ0) {
        BtnSaveClick();
    }
    return true;
}

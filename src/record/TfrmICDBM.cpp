/*
 * Lets the user pick a disease code from a grid that is filled either by a text search or by a
 * click in the chapter tree. Both ways end in showRows, which replaces the grid's rows and makes
 * the first one current; rowChosen then copies the current row into m_code and m_name, which the
 * getters hand out after closing. The scope button, the two search settings and the search text
 * shape the query, so a change to one of them normally runs the search again. Confirm closes with
 * what is held, and Exit empties it first.
 */
#include "record/TfrmICDBM.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "widgets/GridFilter.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

constexpr int kIcdCodeRole = Qt::UserRole;
// Used in two places: on a tree node it holds the chapter's ownFlag, on the first cell of a grid
// row it holds SFCRB0.
constexpr int kIcdFlagRole = Qt::UserRole + 1;

QToolButton* icdToolButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

}  // namespace

// buildWindow has to come first, because the settings, the filter and the scope buttons below all
// work on widgets it creates. No disease search runs here; the first one comes from FormShow.
TfrmICDBM::TfrmICDBM(DbSession& db, qint64 empNo, qint64 deptNo, QWidget* parent)
    : QDialog(parent), m_db(db), m_empNo(empNo), m_deptNo(deptNo)
{
    setObjectName(QStringLiteral("frmICDBM"));
    setWindowTitle(QStringLiteral("国际疾病标准分类码ICD-10"));
    resize(860, 560);
    buildWindow();

    // Creating the dialog: the user's settings, an empty filter, the scope's chapters.
    ApplyUserSearchSettings();
    DbGridEhFilter1->ClearFilter();
    const QChar stored = QLatin1Char(WsParams.YS_ZDCYZD);
    // '0' gives scope 0, '1' gives scope 1, and any other stored character falls to scope 2.
    m_lastScope = stored == u'0' ? 0 : stored == u'1' ? 1 : 2;
    // Checking a button in code does not emit idClicked, so grp_zdlbClick stays out of this and
    // the chapters are read explicitly below. If that read fails, the error is shown and the
    // dialog opens with an empty tree.
    ScopeButton(m_lastScope)->setChecked(true);
    guarded([this] { BuildChapterTree(ReadIcdChapters(m_db, m_lastScope, m_empNo, m_deptNo)); });
}

TfrmICDBM::~TfrmICDBM() = default;

void TfrmICDBM::buildWindow()
{
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(2, 2, 2, 2);
    ToolButton1 = icdToolButton(this, "ToolButton1", QStringLiteral("刷新(&R)"));
    btn1 = icdToolButton(this, "btn1", QStringLiteral("查找(&F)"));
    BtnConform = icdToolButton(this, "BtnConform", QStringLiteral("确定(&Q)"));
    btnclear = icdToolButton(this, "btnclear", QStringLiteral("退出(&E)"));
    for (QToolButton* b : {ToolButton1, btn1, BtnConform, btnclear})
        toolbar->addWidget(b);
    toolbar->addSpacing(12);
    auto* findLabel = new QLabel(QStringLiteral("查找："), this);
    IedtFind = new QLineEdit(this);
    IedtFind->setObjectName(QStringLiteral("IedtFind"));
    findLabel->setBuddy(IedtFind);
    toolbar->addWidget(findLabel);
    toolbar->addWidget(IedtFind, 1);

    // The build helpers create the widgets that the lines after them place in the layout, so each
    // must run before its addWidget calls.
    buildSearchModeButtons();
    toolbar->addWidget(TlBtnInputField);
    toolbar->addWidget(TlBtnPPFX);

    buildScopeBox();
    toolbar->addWidget(grp_zdlb);

    buildDiseaseViews();
    auto* split = new QSplitter(this);
    split->addWidget(fcTreeViewICD);
    split->addWidget(DBGridEhICD);
    split->setStretchFactor(1, 3);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(2, 2, 2, 2);
    all->addLayout(toolbar);
    all->addWidget(split, 1);
    all->addWidget(StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, [this] { SearchDiseases(); });
    connect(btn1, &QToolButton::clicked, this, [this] { DbGridEhFilter1->FilterCurrentColumn(); });
    connect(BtnConform, &QToolButton::clicked, this, [this] { Confirm(); });
    connect(btnclear, &QToolButton::clicked, this, [this] { Exit(); });
    // Each change of the text searches at once, unless the text holds a space. A typed space does
    // not get this far, since eventFilter takes it as a confirmation; one can still arrive by
    // pasting.
    connect(IedtFind, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!t.contains(u' '))
            SearchDiseases();
    });
    IedtFind->installEventFilter(this);
    DBGridEhICD->installEventFilter(this);
}

// Builds both popups the same way. SetSearchField, SetDirection and ApplyUserSearchSettings fetch
// the menu items with the enum value as list index, so the order of each loop here has to match
// the numeric order of its enum.
void TfrmICDBM::buildSearchModeButtons()
{
    PopupMenuField = new QMenu(this);
    PopupMenuField->setObjectName(QStringLiteral("PopupMenuField"));
    auto* fields = new QActionGroup(this);
    for (IcdField f : {IcdField::BM, IcdField::MC, IcdField::PY, IcdField::WB, IcdField::ALL}) {
        QAction* a = PopupMenuField->addAction(IcdFieldMenuText(f));
        a->setCheckable(true);
        fields->addAction(a);
        // triggered answers the user's choice and not setChecked, so SetSearchField can tick the
        // item itself without being called again.
        connect(a, &QAction::triggered, this, [this, f] { SetSearchField(f); });
        m_fieldItems << a;
    }
    TlBtnInputField = icdToolButton(this, "TlBtnInputField", QString());
    TlBtnInputField->setToolTip(QStringLiteral("切换输入码(CTRL+M)"));
    TlBtnInputField->setMenu(PopupMenuField);
    // With this mode the arrow opens the menu, while a click on the button's face steps to the
    // next field.
    TlBtnInputField->setPopupMode(QToolButton::MenuButtonPopup);
    connect(TlBtnInputField, &QToolButton::clicked, this, [this] { SetSearchField(NextIcdField(m_settings.field)); });

    PopupMenuDirection = new QMenu(this);
    PopupMenuDirection->setObjectName(QStringLiteral("PopupMenuDirection"));
    auto* directions = new QActionGroup(this);
    for (IcdDirection d : {IcdDirection::XHPP, IcdDirection::QHPP, IcdDirection::WQPP}) {
        QAction* a = PopupMenuDirection->addAction(IcdDirectionMenuText(d));
        a->setCheckable(true);
        directions->addAction(a);
        connect(a, &QAction::triggered, this, [this, d] { SetDirection(d); });
        m_directionItems << a;
    }
    TlBtnPPFX = icdToolButton(this, "TlBtnPPFX", QString());
    TlBtnPPFX->setToolTip(QStringLiteral("切换匹配方向(CTRL+P)"));
    TlBtnPPFX->setMenu(PopupMenuDirection);
    TlBtnPPFX->setPopupMode(QToolButton::MenuButtonPopup);
    connect(TlBtnPPFX, &QToolButton::clicked, this, [this] { SetDirection(NextIcdDirection(m_settings.direction)); });
}

void TfrmICDBM::buildScopeBox()
{
    grp_zdlb = new QGroupBox(QStringLiteral("诊断"), this);
    grp_zdlb->setObjectName(QStringLiteral("grp_zdlb"));
    auto* scopeRow = new QHBoxLayout(grp_zdlb);
    scopeRow->setContentsMargins(4, 0, 4, 0);
    m_scopes = new QButtonGroup(this);
    int i = 0;
    for (const char* caption : {"全院", "科室", "医生"}) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), grp_zdlb);
        // The button ids 0, 1 and 2 are the scope numbers that scope(), m_lastScope and the
        // queries use, so the captions must keep this order.
        r->setObjectName(QStringLiteral("grp_zdlb_%1").arg(i));
        m_scopes->addButton(r, i++);
        scopeRow->addWidget(r);
    }
    connect(m_scopes, &QButtonGroup::idClicked, this, [this](int index) { grp_zdlbClick(index); });
}

void TfrmICDBM::buildDiseaseViews()
{
    fcTreeViewICD = new QTreeWidget(this);
    fcTreeViewICD->setObjectName(QStringLiteral("fcTreeViewICD"));
    fcTreeViewICD->setHeaderHidden(true);
    connect(fcTreeViewICD, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { guarded([this, item] { ShowChapterDiseases(item); }); });

    m_model = new QStandardItemModel(0, 5, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("ICD10编码"), QStringLiteral("编码名称"),
                                        QStringLiteral("拼音首码"), QStringLiteral("五笔首码"),
                                        QStringLiteral("传染病")});
    const QStringList fieldNames{QStringLiteral("ICD900"), QStringLiteral("JBMC00"), QStringLiteral("PYSM00"),
                                 QStringLiteral("WBSM00"), QStringLiteral("crbmc0")};
    // The field name of each column is kept in the header beside its visible caption; the two
    // lists must stay in the same column order, which showRows follows too.
    for (int c = 0; c < fieldNames.size(); ++c)
        m_model->setHeaderData(c, Qt::Horizontal, fieldNames[c], Qt::UserRole);
    DBGridEhICD = new QTableView(this);
    DBGridEhICD->setObjectName(QStringLiteral("DBGridEhICD"));
    DBGridEhICD->setModel(m_model);
    DBGridEhICD->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEhICD->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEhICD->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEhICD->verticalHeader()->setDefaultSectionSize(20);
    DBGridEhICD->setColumnWidth(0, 80);
    DBGridEhICD->setColumnWidth(1, 260);
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->setObjectName(QStringLiteral("DbGridEhFilter1"));
    DbGridEhFilter1->DbGridEh = DBGridEhICD;
    // The filter puts its own model between the grid and the rows, once: the grid's
    // current row is followed from then on.
    GridFilterModel(DBGridEhICD);
    // Setting a model gives the view a new selection model, so this connection must follow the
    // filter's model going in, or it would hang on the old one.
    connect(DBGridEhICD->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { rowChosen(); });
    // A click on the row that is already current changes no row and emits no currentRowChanged, so
    // clicks are followed separately.
    connect(DBGridEhICD, &QTableView::clicked, this, [this] { rowChosen(); });
    connect(DBGridEhICD, &QTableView::doubleClicked, this, [this] { Confirm(); });
}

// Returns null for an index without a button, that is, outside 0 to 2.
QRadioButton* TfrmICDBM::ScopeButton(int index) const
{
    return qobject_cast<QRadioButton*>(m_scopes->button(index));
}

int TfrmICDBM::scope() const
{
    // checkedId is -1 while no button is checked; that counts as scope 0.
    return std::max(0, m_scopes->checkedId());
}

// Runs a database step and turns a DbError into a message box and false. Other exceptions pass
// through, and whatever the step had changed before it failed stays changed.
bool TfrmICDBM::guarded(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return false;
    }
}

// Takes the user's stored settings and shows them on buttons and menus. Unlike SetSearchField and
// SetDirection it starts no search, so the constructor can call it before a scope is checked.
void TfrmICDBM::ApplyUserSearchSettings()
{
    m_settings = IcdSearchSettingsOf(WsParams.FZSRF0, WsParams.IPTDRT, WsParams.RTNRUM);
    TlBtnInputField->setText(IcdFieldCaption(m_settings.field));
    m_fieldItems.at(int(m_settings.field))->setChecked(true);
    TlBtnPPFX->setText(IcdDirectionCaption(m_settings.direction));
    m_directionItems.at(int(m_settings.direction))->setChecked(true);
}

void TfrmICDBM::SetSearchField(IcdField field)
{
    m_settings.field = field;
    TlBtnInputField->setText(IcdFieldCaption(field));
    m_fieldItems.at(int(field))->setChecked(true);
    SearchDiseases();
}

void TfrmICDBM::SetDirection(IcdDirection direction)
{
    m_settings.direction = direction;
    TlBtnPPFX->setText(IcdDirectionCaption(direction));
    m_directionItems.at(int(direction))->setChecked(true);
    SearchDiseases();
}

void TfrmICDBM::SetSearchText(const QString& text)
{
    // Only stored here; FormShow puts it into the edit. It is kept afterwards, so a later show
    // starts with the same text unless a new one is set.
    m_startText = text;
}

// Replaces the grid's content. Callers clear the filter first, so that row 0 of the grid's model
// is the first row read and not the first one an old filter lets through.
void TfrmICDBM::showRows(const QList<IcdRow>& rows)
{
    m_model->removeRows(0, m_model->rowCount());
    for (const IcdRow& r : rows) {
        QList<QStandardItem*> cells;
        for (const QString& v : {r.ICD900, r.JBMC00, r.PYSM00, r.WBSM00, r.crbmc0}) {
            auto* it = new QStandardItem(v);
            if (r.infectious())
                it->setForeground(QColor(Qt::red));
            cells << it;
        }
        // The flag sits on the first cell alone, which is why GetSelectedInfectiousFlag reads
        // column 0.
        cells.first()->setData(r.SFCRB0, kIcdFlagRole);
        m_model->appendRow(cells);
    }
    // Making row 0 current reaches rowChosen through currentRowChanged. Without rows there is
    // nothing to make current, so rowChosen is called directly to drop the former code and name.
    if (m_model->rowCount() > 0)
        DBGridEhICD->setCurrentIndex(DBGridEhICD->model()->index(0, 0));
    else
        rowChosen();
}

void TfrmICDBM::rowChosen()
{
    const QModelIndex current = DBGridEhICD->currentIndex();
    if (!current.isValid()) {
        m_code.clear();
        m_name.clear();
        return;
    }
    // The row number belongs to the filter's model, not to m_model: if a filter hides the first
    // two rows, grid row 0 is row 2 of m_model. Reading through the grid's own model keeps the two
    // apart.
    const QAbstractItemModel* m = DBGridEhICD->model();
    m_code = m->index(current.row(), 0).data().toString();
    m_name = m->index(current.row(), 1).data().toString();
}

void TfrmICDBM::SearchDiseases()
{
    DbGridEhFilter1->ClearFilter();
    // The rows are read completely before showRows touches the grid, so a failed query leaves the
    // former rows and choice in place.
    guarded([this] {
        showRows(ReadIcdRows(m_db, BuildIcdSearch(scope(), m_settings, IedtFind->text(), m_empNo, m_deptNo,
                                                  LookupTaggedFields(m_db, IcdSourceView(scope())))));
    });
}

// Rebuilds the chapter from what BuildChapterTree stored on the node and lists its diseases in the
// checked scope. It does not catch DbError itself; the tree's click handler wraps it in guarded.
void TfrmICDBM::ShowChapterDiseases(QTreeWidgetItem* node)
{
    if (!node)
        return;
    DbGridEhFilter1->ClearFilter();
    const IcdChapter chapter{node->data(0, kIcdCodeRole).toString(), node->text(0),
                             node->data(0, kIcdFlagRole).toString()};
    showRows(ReadIcdRows(m_db, BuildChapterDiseases(m_db, scope(), chapter, m_empNo, m_deptNo)));
}

// Turns the flat node list into tree items. A node's parent is an index into the same list,
// negative for a top node, so a parent must come before its children: parents -1, 0, 0 make one
// top item with two children.
void TfrmICDBM::BuildChapterTree(const QList<IcdChapter>& rows)
{
    fcTreeViewICD->clear();
    m_codes.clear();
    QList<QTreeWidgetItem*> items;
    for (const IcdTreeNode& n : BuildIcdChapterTree(rows)) {
        auto* item = n.parent < 0 ? new QTreeWidgetItem(fcTreeViewICD) : new QTreeWidgetItem(items.at(n.parent));
        item->setText(0, n.entry.title);
        item->setData(0, kIcdCodeRole, n.entry.code);
        item->setData(0, kIcdFlagRole, n.entry.ownFlag);
        items << item;
        m_codes << n.entry.code;
    }
}

void TfrmICDBM::grp_zdlbClick(int index)
{
    // idClicked also comes when the checked button is clicked again; the tree is then kept and
    // nothing is read.
    if (index == m_lastScope)
        return;
    fcTreeViewICD->clear();
    m_codes.clear();
    DbGridEhFilter1->ClearFilter();
    guarded([this, index] {
        const QList<IcdChapter> rows = ReadIcdChapters(m_db, index, m_empNo, m_deptNo);
        // Moved on only after the chapters were read, so after a failed read another click on the
        // same button tries again.
        m_lastScope = index;
        BuildChapterTree(rows);
    });
    // Runs even if the chapters could not be read, because the search depends on the checked
    // button and not on the tree.
    SearchDiseases();
}

// onExit must hold a function, since BrowseOnly tests just that. Changing the window flags of a
// window hides it, so the dialog has to be shown after this call, not before.
void TfrmICDBM::SetBrowseOnly(std::function<void()> onExit)
{
    m_onBrowseExit = std::move(onExit);
    setWindowFlags(Qt::Widget);
    BtnConform->hide();
}

void TfrmICDBM::Confirm()
{
    if (BrowseOnly())
        return;
    setResult(QDialog::Accepted);
    accept();
    hide();
}

void TfrmICDBM::Exit()
{
    if (BrowseOnly()) {
        m_onBrowseExit();
        return;
    }
    // Emptied before Confirm, because the dialog closes as accepted here too and the empty name is
    // what tells the caller that nothing was chosen.
    m_code.clear();
    m_name.clear();
    Confirm();
}

void TfrmICDBM::reject()
{
    // The base class's reject is not called, so leaving this way gives Accepted with an empty
    // choice, or calls onExit when browsing.
    Exit();
}

QString TfrmICDBM::GetSelectedICD() const
{
    return DBGridEhICD->currentIndex().isValid() ? m_code.trimmed() : QString();
}

QString TfrmICDBM::GetSelectedName() const
{
    return DBGridEhICD->currentIndex().isValid() ? m_name.trimmed() : QString();
}

// Reads the row itself instead of a kept copy, so the flag is still there after Exit has emptied
// code and name.
QString TfrmICDBM::GetSelectedInfectiousFlag() const
{
    const QModelIndex current = DBGridEhICD->currentIndex();
    if (!current.isValid())
        return {};
    return DBGridEhICD->model()->index(current.row(), 0).data(kIcdFlagRole).toString();
}

void TfrmICDBM::FormShow()
{
    {
        // Without the blocker a new start text would search through textChanged and again below.
        // The explicit search also covers a text that did not change, for which no signal would
        // come.
        const QSignalBlocker quiet(IedtFind);
        IedtFind->setText(m_startText);
    }
    IedtFind->setFocus(Qt::OtherFocusReason);
    IedtFind->setCursorPosition(int(IedtFind->text().size()));
    if (!IedtFind->text().contains(u' '))
        SearchDiseases();
}

void TfrmICDBM::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TfrmICDBM::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    if (visible) {
        // Has to follow the base call, during which the edit receives the focus and its selection.
        IedtFind->deselect();
        IedtFind->setCursorPosition(int(IedtFind->text().size()));
    }
}

bool TfrmICDBM::eventFilter(QObject* watched, QEvent* e)
{
    // Keys pass here before the edit or the grid sees them; returning true keeps them from the
    // widget.
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const int key = k->key();
    // The keys the two buttons' hints name: Ctrl+M the next field, Ctrl+P the next direction.
    if ((watched == IedtFind || watched == DBGridEhICD) && (k->modifiers() & Qt::ControlModifier) &&
        (key == Qt::Key_M || key == Qt::Key_P)) {
        (key == Qt::Key_M ? TlBtnInputField : TlBtnPPFX)->click();
        // click() runs the button's own handler, so the shortcut changes the setting, caption and
        // tick and searches exactly as the mouse does.
        return true;
    }
    if (watched == IedtFind) {
        // Space confirms like Enter in the edit, but not in the grid, where the branch below
        // leaves it to the view.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            Confirm();
            return true;
        }
        if (key == Qt::Key_Escape) {
            Exit();
            return true;
        }
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down) {
            // The movement keys go to the grid while the focus stays in the edit, so typing can go
            // on. The copy passes this filter again with the grid as target, matches no branch
            // there and moves the current row. sendEvent returns after delivery, so a local event
            // is enough.
            QKeyEvent copy(QEvent::KeyPress, key, k->modifiers());
            QApplication::sendEvent(DBGridEhICD, &copy);
            return true;
        }
    } else if (watched == DBGridEhICD) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Confirm();
            return true;
        }
        if (key == Qt::Key_Escape) {
            Exit();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

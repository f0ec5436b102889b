#include "public_health/TfrmYS_CRBWH.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/UnitOfWork.h"
#include "public_health/DiseaseNameRules.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/GridRoutines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The name column ignores a blank entry: the name keeps the value it had.
class TDiseaseNameRows : public TCachedRowsModel {
public:
    using TCachedRowsModel::TCachedRowsModel;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role == Qt::EditRole && columns().value(index.column()).field == QLatin1String("JBMC00") &&
            value.toString().trimmed().isEmpty())
            return false;
        return TCachedRowsModel::setData(index, value, role);
    }
};

QToolButton* wbTool(QToolBar* bar, const char* name, const QString& text)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

TCachedRowsModel::Column wbColumn(const char* field, const QString& title, bool readOnly, int width)
{
    TCachedRowsModel::Column c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.readOnly = readOnly;
    c.maxColumns = width;
    return c;
}

}  // namespace

TfrmYS_CRBWH::TfrmYS_CRBWH(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYS_CRBWH"));
    setWindowTitle(QStringLiteral("传染病维护"));

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    TBtnAdd = wbTool(bar, "TBtnAdd", QStringLiteral("增加(&A)"));
    TBtnDelete = wbTool(bar, "TBtnDelete", QStringLiteral("删除(&D)"));
    TBtnEdit = wbTool(bar, "TBtnEdit", QStringLiteral("修改(&E)"));
    TBtnSave = wbTool(bar, "TBtnSave", QStringLiteral("保存(&S)"));
    TBtnCancel = wbTool(bar, "TBtnCancel", QStringLiteral("取消(&C)"));
    TBtnRefresh = wbTool(bar, "TBtnRefresh", QStringLiteral("刷新(&R)"));
    TBtnExit = wbTool(bar, "TBtnExit", QStringLiteral("退出(&X)"));
    TBtnHelp = wbTool(bar, "TBtnHelp", QStringLiteral("帮助(&H)"));
    TBtnHelp->hide();
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == TBtnHelp)
            a->setVisible(false);
    DBNav = new QWidget(bar);
    DBNav->setObjectName(QStringLiteral("DBNav"));
    auto* nav = new QHBoxLayout(DBNav);
    nav->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* name;
        const char* hint;
        int to;  // -2 first, -1 prior, 1 next, 2 last
    } moves[] = {{"DBNavFirst", "首记录", -2}, {"DBNavPrior", "上一记录", -1}, {"DBNavNext", "下一记录", 1}, {"DBNavLast", "末记录", 2}};
    for (const auto& m : moves) {
        auto* b = new QToolButton(DBNav);
        b->setObjectName(QString::fromLatin1(m.name));
        b->setToolTip(QString::fromUtf8(m.hint));
        b->setText(QString::fromUtf8(m.hint));
        nav->addWidget(b);
        const int to = m.to;
        connect(b, &QToolButton::clicked, this, [this, to] {
            const int last = QueryCR->rowCount() - 1;
            const int cur = std::max(0, CurrentRow());
            const int row = to == -2 ? 0 : to == 2 ? last : std::clamp(cur + to, 0, std::max(0, last));
            if (last >= 0)
                DBGridEh1->GoTo(row, std::max(0, DBGridEh1->currentIndex().column()));
        });
    }
    bar->addSeparator();
    bar->addWidget(DBNav);

    QueryCR = new TDiseaseNameRows(this);
    QueryCR->setObjectName(QStringLiteral("QueryCR"));
    QueryCR->setColumns({wbColumn("BH0000", QStringLiteral("编号"), true, 0),
                         wbColumn("JBMC00", QStringLiteral("疾病名称"), false, 50),
                         wbColumn("WBSM00", QStringLiteral("五笔首码"), true, 10),
                         wbColumn("PYSM00", QStringLiteral("拼音首码"), true, 10)});
    DBGridEh1 = new TDictGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(QueryCR);
    DBGridEh1->setItemDelegate(new TDictCellDelegate(QueryCR, DBGridEh1));
    DBGridEh1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed);
    DBGridEh1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DBGridEh1->onKey = [this](QKeyEvent* e) { return GridKeyDown(e); };
    DBGridEh1->onEditorEnter = [this] {
        if (m_state != 0) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            GridKeyDown(&enter);
        }
    };
    QueryCR->onFieldTyped = [this](int row, const QString& field) { NameTyped(row, field); };

    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("SB"));
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(2, 0, 2, 0);
    for (int i = 0; i < 3; ++i) {
        SB[i] = new QLabel(status);
        SB[i]->setObjectName(QStringLiteral("SB%1").arg(i));
        SB[i]->setMinimumWidth(i == 2 ? 240 : 100);
        statusRow->addWidget(SB[i], i == 2 ? 1 : 0);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(status);

    connect(TBtnAdd, &QToolButton::clicked, this, [this] { TBtnAddClick(); });
    connect(TBtnDelete, &QToolButton::clicked, this, [this] { TBtnDeleteClick(); });
    connect(TBtnEdit, &QToolButton::clicked, this, [this] { TBtnEditClick(); });
    connect(TBtnSave, &QToolButton::clicked, this, [this] { TBtnSaveClick(); });
    connect(TBtnCancel, &QToolButton::clicked, this, [this] { TBtnCancelClick(); });
    connect(TBtnRefresh, &QToolButton::clicked, this, [this] { Refresh(); });
    connect(TBtnExit, &QToolButton::clicked, this, [this] { close(); });
}

void TfrmYS_CRBWH::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    SetEditState(0);
    Refresh();
}

void TfrmYS_CRBWH::closeEvent(QCloseEvent* e)
{
    if (m_state != 0 && !ShowYesNo(QStringLiteral("还未保存,您真的要退出吗？"), QStringLiteral("询问"))) {
        e->ignore();
        return;
    }
    TfrmOperateModel::closeEvent(e);
}

int TfrmYS_CRBWH::CurrentRow() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

int TfrmYS_CRBWH::RowOfCode(const QVariant& code) const
{
    const QString c = code.toString().trimmed();
    for (int r = 0; !c.isEmpty() && r < QueryCR->rowCount(); ++r)
        if (QueryCR->text(r, QStringLiteral("BH0000")).trimmed() == c)
            return r;
    return -1;
}

void TfrmYS_CRBWH::SetEditState(int state)
{
    m_state = state;
    const bool browse = state == 0;
    for (QWidget* w : {static_cast<QWidget*>(TBtnAdd), static_cast<QWidget*>(TBtnEdit),
                       static_cast<QWidget*>(TBtnDelete), static_cast<QWidget*>(TBtnRefresh),
                       static_cast<QWidget*>(TBtnExit), DBNav})
        w->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    QueryCR->setEditable(!browse);
    QPalette p = DBGridEh1->palette();
    p.setColor(QPalette::Base, browse ? DelphiColour(WsParams.YS_READONLYCOLOR)
                                      : QApplication::palette().color(QPalette::Base));
    DBGridEh1->setPalette(p);
    if (browse) {
        if (CurrentRow() >= 0)
            DBGridEh1->GoTo(CurrentRow(), 0);
        SB[1]->setText(QStringLiteral("浏览"));
        SB[2]->clear();
        return;
    }
    SB[1]->setText(state == 1 ? QStringLiteral("增加") : QStringLiteral("修改"));
    SB[2]->setText(QStringLiteral("CTRL+DEL键，删除当前记录！"));
    if (state == 1)
        DBGridEh1->setFocus();
}

void TfrmYS_CRBWH::Refresh()
{
    QueryCR->load(frmDB->DBHis.exec(QStringLiteral("select * from bm_jbmczd  order by BH0000")));
    SB[0]->setText(QStringLiteral("记录数:") + QString::number(QueryCR->rowCount()));
    const int last = QueryCR->rowCount() - 1;
    int row = last >= 0 ? 0 : -1;
    if (m_state == 1) {
        row = last;
    } else if (m_state == 2 || m_deleted) {
        const int r = RowOfCode(m_bookmark);
        row = r >= 0 ? r : last;
    }
    if (row >= 0)
        DBGridEh1->GoTo(row, 0);
    m_deleted = false;
}

void TfrmYS_CRBWH::AppendWithCode()
{
    const qint64 code = NextDiseaseNameCode(frmDB->DBHis);
    const int row = QueryCR->appendRow();
    QueryCR->setInitial(row, QStringLiteral("BH0000"), code);
    DBGridEh1->GoTo(row, QueryCR->columnOf(QStringLiteral("JBMC00")));
    DBGridEh1->setFocus();
}

void TfrmYS_CRBWH::TBtnAddClick()
{
    SetEditState(1);
    AppendWithCode();
}

void TfrmYS_CRBWH::TBtnEditClick()
{
    m_bookmark = QueryCR->value(CurrentRow(), QStringLiteral("BH0000"));
    SetEditState(2);
}

void TfrmYS_CRBWH::NameTyped(int row, const QString& field)
{
    if (field != QLatin1String("JBMC00"))
        return;
    const QString name = QueryCR->text(row, field).trimmed();
    if (name.isEmpty())
        return;
    const TNameInitials initials = NameInitials(frmDB->DBHis, name);
    QueryCR->setValue(row, QStringLiteral("WBSM00"), initials.wubi);
    QueryCR->setValue(row, QStringLiteral("PYSM00"), initials.pinyin);
}

bool TfrmYS_CRBWH::GridKeyDown(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Insert)
        return true;
    if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
        if (m_state != 0 && CurrentRow() >= 0)
            QueryCR->deleteRow(CurrentRow());
        return true;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_state != 0) {
        const int column = DBGridEh1->currentIndex().column();
        if (column >= QueryCR->columnCount() - 1)
            AppendWithCode();
        else
            DBGridEh1->GoTo(std::max(0, CurrentRow()), column + 1);
        return true;
    }
    return false;
}

bool TfrmYS_CRBWH::CheckRows()
{
    const QStringList required{QStringLiteral("BH0000"), QStringLiteral("JBMC00")};
    QStringList names;
    for (int r = 0; r < QueryCR->rowCount(); ++r) {
        for (const QString& f : required) {
            if (QueryCR->text(r, f).trimmed().isEmpty()) {
                ShowWarning(f + QStringLiteral("不能为空!"));
                DBGridEh1->GoTo(r, QueryCR->columnOf(f));
                return false;
            }
        }
        names << QueryCR->text(r, QStringLiteral("JBMC00"));
    }
    const QString twice = FirstDuplicateName(names);
    if (!twice.isEmpty()) {
        DBGridEh1->GoTo(int(names.indexOf(twice)), QueryCR->columnOf(QStringLiteral("JBMC00")));
        ShowWarning(twice + QStringLiteral("\"重复输入!"));
        return false;
    }
    return true;
}

void TfrmYS_CRBWH::TBtnSaveClick()
{
    if (m_state == 0)
        return;
    DBGridEh1->PostEditor();
    // The empty row that Enter appends is dropped rather than refused.
    const int last = QueryCR->rowCount() - 1;
    if (last >= 0 && (QueryCR->text(last, QStringLiteral("BH0000")).isEmpty() ||
                      QueryCR->text(last, QStringLiteral("JBMC00")).trimmed().isEmpty()))
        QueryCR->deleteRow(last);
    if (!CheckRows())
        return;
    try {
        UnitOfWork uow(frmDB->DBHis);
        ApplyDiseaseNameChanges(frmDB->DBHis, *QueryCR);
        uow.commit();
    } catch (const DbError& e) {
        // Rolled back; the rows stay pending in the grid. The user is told why, so that a
        // name another workstation stored meanwhile does not fail the save unseen.
        ShowDBError(windowTitle(), e);
        return;
    }
    QueryCR->commitUpdates();
    Refresh();
    SetEditState(0);
}

void TfrmYS_CRBWH::TBtnCancelClick()
{
    if (m_state == 2)
        m_bookmark = {};
    DBGridEh1->PostEditor();
    QueryCR->cancelUpdates();
    SetEditState(0);
}

void TfrmYS_CRBWH::TBtnDeleteClick()
{
    if (m_state != 0 || QueryCR->rowCount() == 0 || CurrentRow() < 0)
        return;
    if (!ShowYesNo(QStringLiteral("真的要删除吗?"), QStringLiteral("询问")))
        return;
    const int row = CurrentRow();
    m_bookmark = QueryCR->value(row, QStringLiteral("BH0000"));
    QueryCR->deleteRow(row);
    try {
        UnitOfWork uow(frmDB->DBHis);
        ApplyDiseaseNameChanges(frmDB->DBHis, *QueryCR);
        uow.commit();
        QueryCR->commitUpdates();
    } catch (const DbError&) {
        ShowError(QStringLiteral("删除出错!"));
    }
    m_deleted = true;
    Refresh();
    SetEditState(0);
}

/*
 * Backs the maintenance windows for record phrases and physical-exam items, both built on a common
 * category-tree window that is configured with a table description and an owner. Selecting a
 * category loads its phrases into a one-column grid, where each loaded item carries the stored
 * text as user data beside the text being edited. Add, Edit and Delete first decide from the
 * keyboard focus whether they act on the grid or on the tree, and Save and Cancel follow that
 * choice. Grid changes collect in the rows and in a list of removed phrases until Save hands both
 * to the store, after which the grid is read again.
 */
#include "templates/PhraseWindows.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "templates/RecordTemplateStore.h"
#include "templates/CategoryTree.h"
#include "widgets/CodeTree.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const ScopeTreeFamily& PhraseFamily()
{
    // The values are matched to the members of ScopeTreeFamily by position alone, so two swapped
    // strings still compile and show the wrong warning. The 6 agrees with the depth named in the
    // second message; change both together. Being static, the object outlives the windows that are
    // given a reference to it.
    static const ScopeTreeFamily family{
        "YS_BLDY00",
        "DYBH00",
        "DYMC00",
        "SYDXBH",
        "YXFW00",
        "SP_YS_BLDYWH",
        6,
        {QStringLiteral("未选中具体的短语类别，不能增加！"), QStringLiteral("记录短语深度最多为6级，不能增加！"),
         QStringLiteral("没有选中短语类别，不能修改"), QStringLiteral("没有选中短语类别，不能保存"),
         QStringLiteral("短语类别名称不能为空，不能保存"), QStringLiteral("没有选中短语类别，不能删除"),
         QStringLiteral("选中短语顶级类别，不能删除"), QStringLiteral("您确定要删除短语类别"),
         QStringLiteral("以及子短语和相关的短语？"), QStringLiteral("短语类别"), QStringLiteral("短语"),
         QStringLiteral("短语类别编号必须唯一，不能重复！")}};
    return family;
}

const ScopeTreeFamily& ExamItemFamily()
{
    // Same positional layout as the phrase family. The fifth value is left empty where the phrases
    // name YXFW00, and the 7 agrees with the depth in the second message.
    static const ScopeTreeFamily family{
        "XT_TJXM00",
        "TJXMBH",
        "TJXMMC",
        "KSBMBH",
        {},
        "SP_YS_TJXMWH",
        7,
        {QStringLiteral("未选中具体的体检项目，不能增加！"), QStringLiteral("记录体检项目深度最多为7级，不能增加！"),
         QStringLiteral("没有选中体检项目，不能修改"), QStringLiteral("没有选中记录体检项目，不能保存"),
         QStringLiteral("体检项目名称不能为空，不能保存"), QStringLiteral("没有选中体检项目，不能删除"),
         QStringLiteral("选中体检项目顶级类别，不能删除"), QStringLiteral("您确定要删除记录体检项目"),
         QStringLiteral("以及子体检项目和相关的体检项目？"), QStringLiteral("体检项目"), QStringLiteral("体检项目"),
         QStringLiteral("体检项目编号必须唯一，不能重复！")}};
    return family;
}

}  // namespace

// ---- phrases -----------------------------------------------------------------------------

PhraseWindow::PhraseWindow(DbSession& db, const ScopeTreeMember& member, QWidget* parent)
    : ScopeTreeWindow(db, PhraseFamily(), member, "TrVwDy", "EdtDymc", QStringLiteral("短语类别："), parent)
{
    m_cancelEditSelect = Reselect::FirstTop;
    m_refreshSelect = Reselect::FirstTop;
    auto* right = new QWidget;
    auto* l = new QVBoxLayout(right);
    l->setContentsMargins(2, 2, 2, 2);
    m_ui.DBGridEhDynr = new QTableWidget(0, 1, right);
    m_ui.DBGridEhDynr->setObjectName(QStringLiteral("DBGridEhDynr"));
    m_ui.DBGridEhDynr->setHorizontalHeaderLabels({QStringLiteral("短语内容")});
    m_ui.DBGridEhDynr->horizontalHeader()->setStretchLastSection(true);
    m_ui.DBGridEhDynr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets an input method compose on the grid itself, so Chinese text can start a cell edit
    // without the editor being opened first.
    m_ui.DBGridEhDynr->setAttribute(Qt::WA_InputMethodEnabled, true);
    // The filter gets the grid's key presses before the grid does, which lets Enter append a row.
    m_ui.DBGridEhDynr->installEventFilter(this);
    l->addWidget(m_ui.DBGridEhDynr, 1);
    SetContent(right);
}

// A failure is reported with the member's own warning instead of the database text, and the
// exception does not reach the caller.
void PhraseWindow::CreateRootNode()
{
    const ScopeTreeMember& m = Member();
    try {
        RecordTemplateStore(Db()).EnsurePhraseRoot(m.owner, m.scope, m.rootName);
    } catch (const DbError&) {
        ShowWarning(m.rootWarning);
    }
}

void PhraseWindow::NodeChanged(QTreeWidgetItem* node, const QString& code)
{
    // A category just added, still without a name, keeps the phrases shown before.
    if (!node || node->text(0).isEmpty() || code.isEmpty())
        return;
    // Set before the load, which takes its category from this field. The phrase branches of Add,
    // Edit, Delete and Save also go by it, not by the tree's current node.
    m_category = code;
    LoadPhraseTexts();
}

// Drops unsaved changes: the rows and the list of removed phrases are emptied together, since a
// leftover entry would be deleted at the next Save.
void PhraseWindow::LoadPhraseTexts()
{
    m_ui.DBGridEhDynr->setRowCount(0);
    m_removed.clear();
    if (m_category.isEmpty())
        return;
    try {
        for (const QString& phrase : RecordTemplateStore(Db()).PhrasesOf(m_category, Member().owner)) {
            const int r = m_ui.DBGridEhDynr->rowCount();
            m_ui.DBGridEhDynr->insertRow(r);
            auto* item = new QTableWidgetItem(phrase);
            // The text as stored stays here while the cell's own text may be edited, so Save can
            // tell which stored phrase a row came from.
            item->setData(Qt::UserRole, phrase);
            m_ui.DBGridEhDynr->setItem(r, 0, item);
        }
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    // Without a current cell, Delete would find row -1 and do nothing.
    if (m_ui.DBGridEhDynr->rowCount() > 0)
        m_ui.DBGridEhDynr->setCurrentCell(0, 0);
}

// Depends on TextsMode, so the click handlers set that before they change the state. In texts mode
// Delete stays enabled during editing, because it then takes rows out of the grid.
void PhraseWindow::SetEditorsEditable(bool editable)
{
    const bool texts = editable && TextsMode;
    m_ui.DBGridEhDynr->setEditTriggers(texts ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    if (editable)
        ui().TBtnDelete->setEnabled(TextsMode);
    ui().Sb->showMessage(TextsMode ? QStringLiteral("操作短语内容") : QStringLiteral("操作短语类别"));
}

// Works on the session handed in, not on Db(), and catches nothing, so an error ends the caller's
// deletion too.
void PhraseWindow::DeleteAlso(DbSession& db, const QString& code)
{
    RecordTemplateStore(db).DeletePhrasesBelow(code, Member().owner);
}

bool PhraseWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_ui.DBGridEhDynr && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Outside a phrase edit, Enter goes on to the base filter; here it is swallowed so that
        // the grid does not act on it as well.
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && TextsMode && Editing()) {
            AppendPhraseRow();
            return true;
        }
    }
    return ScopeTreeWindow::eventFilter(watched, e);
}

namespace {
// An open cell editor is a descendant of the grid and holds the focus in its place, hence the
// ancestor test. The result is useful only as long as the pressed button does not take the focus
// itself.
bool PhraseGridFocused(QTableWidget* grid)
{
    QWidget* f = QApplication::focusWidget();
    return f && (f == grid || grid->isAncestorOf(f));
}
}  // namespace

void PhraseWindow::AppendPhraseRow()
{
    const int r = m_ui.DBGridEhDynr->rowCount();
    m_ui.DBGridEhDynr->insertRow(r);
    // A new item has no user data, which marks the phrase as not stored yet.
    m_ui.DBGridEhDynr->setItem(r, 0, new QTableWidgetItem);
    m_ui.DBGridEhDynr->setCurrentCell(r, 0);
    m_ui.DBGridEhDynr->editItem(m_ui.DBGridEhDynr->item(r, 0));
}

void PhraseWindow::TBtnAddClick()
{
    TextsMode = PhraseGridFocused(m_ui.DBGridEhDynr);
    if (!TextsMode) {
        ScopeTreeWindow::TBtnAddClick();
        return;
    }
    if (m_category.isEmpty())
        return;
    SetState(QStringLiteral("Add"));
    AppendPhraseRow();
}

void PhraseWindow::TBtnEditClick()
{
    TextsMode = PhraseGridFocused(m_ui.DBGridEhDynr);
    if (!TextsMode) {
        ScopeTreeWindow::TBtnEditClick();
        return;
    }
    if (m_category.isEmpty())
        return;
    SetState(QStringLiteral("Edit"));
    if (QTableWidgetItem* item = m_ui.DBGridEhDynr->currentItem())
        m_ui.DBGridEhDynr->editItem(item);
}

void PhraseWindow::TBtnDeleteClick()
{
    TextsMode = PhraseGridFocused(m_ui.DBGridEhDynr);
    if (!TextsMode) {
        ScopeTreeWindow::TBtnDeleteClick();
        return;
    }
    if (m_category.isEmpty())
        return;
    const int row = m_ui.DBGridEhDynr->currentRow();
    // An enabled Save button stands for an add or edit in progress.
    if (ui().TBtnSave->isEnabled()) {
        // While adding or changing, the row only leaves the grid; Save removes it.
        if (row < 0)
            return;
        const QVariant original =
            m_ui.DBGridEhDynr->item(row, 0) ? m_ui.DBGridEhDynr->item(row, 0)->data(Qt::UserRole) : QVariant();
        // Records the stored text, not the edited one: a loaded "A" changed to "B" and then taken
        // out is listed as "A". A row added in this edit has no original and simply disappears.
        if (original.isValid())
            m_removed << original.toString();
        m_ui.DBGridEhDynr->removeRow(row);
        return;
    }
    if (row < 0 || m_ui.DBGridEhDynr->rowCount() == 0)
        return;
    // Outside an edit the shown text is the stored one, so it can serve as the key for the
    // deletion.
    const QString phrase = m_ui.DBGridEhDynr->item(row, 0)->text();
    if (!ShowYesNo(QStringLiteral("您确定要删除短语\"") + phrase + QStringLiteral("\"？"), windowTitle()))
        return;
    try {
        RecordTemplateStore(Db()).DeletePhrase(m_category, phrase, Member().owner);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e, {}, true);
        return;
    }
    LoadPhraseTexts();
}

void PhraseWindow::TBtnSaveClick()
{
    if (!TextsMode) {
        ScopeTreeWindow::TBtnSaveClick();
        return;
    }
    SaveTexts();
}

void PhraseWindow::SaveTexts()
{
    // A cell still being typed in keeps its text.
    const int keepRow = m_ui.DBGridEhDynr->currentRow();
    // Taking away the current index makes the view commit and close an open cell editor, so the
    // loop below reads what was typed.
    m_ui.DBGridEhDynr->setCurrentIndex(QModelIndex());
    QList<RecordTemplateStore::PhraseEdit> rows;
    for (int r = 0; r < m_ui.DBGridEhDynr->rowCount(); ++r) {
        QTableWidgetItem* item = m_ui.DBGridEhDynr->item(r, 0);
        // A loaded "A" changed to "B" goes out as "B" with original "A"; an added row goes out
        // with an invalid original.
        rows.append({item ? item->text() : QString(), item ? item->data(Qt::UserRole) : QVariant()});
    }
    try {
        RecordTemplateStore(Db()).SavePhrases(m_category, Member().owner, m_removed, rows);
    } catch (const DbError& e) {
        // The state, the rows and the removed list stay as they are, so the user can correct the
        // text and save again.
        ShowDBError(windowTitle(), e);
        if (keepRow >= 0 && keepRow < m_ui.DBGridEhDynr->rowCount())
            m_ui.DBGridEhDynr->setCurrentCell(keepRow, 0);
        return;
    }
    SetState(QStringLiteral("Save"));
    LoadPhraseTexts();
}

void PhraseWindow::TBtnCancelClick()
{
    if (!TextsMode) {
        ScopeTreeWindow::TBtnCancelClick();
        return;
    }
    // Reading the stored phrases again is what undoes the edit; it also empties the removed list.
    LoadPhraseTexts();
    SetState(QStringLiteral("Cancel"));
}

// Scope "0" is owned by the login employee, whose number and name are read when the window is
// built.
TfrmYs_GrBldywh::TfrmYs_GrBldywh(DbSession& db, QWidget* parent)
    : PhraseWindow(db,
                   {QStringLiteral("个人病历短语维护"), QStringLiteral("frmYs_Grbldywh"), QStringLiteral("0"),
                    Login().CurEmpNo, Login().CurEmpName, QStringLiteral("生成个人短语类别时发生错误！")},
                   parent)
{
}

TfrmYs_KsBldywh::TfrmYs_KsBldywh(DbSession& db, QWidget* parent)
    : PhraseWindow(db,
                   {QStringLiteral("科室病历短语维护"), QStringLiteral("frmYs_Ksbldywh"), QStringLiteral("1"),
                    Login().CurDeptNo, Login().CurDeptName, QStringLiteral("生成科室短语类别时发生错误！")},
                   parent)
{
}

// The hospital-wide scope "2" has no employee or department behind it, so its owner is 0.
TfrmYs_QyBldywh::TfrmYs_QyBldywh(DbSession& db, QWidget* parent)
    : PhraseWindow(db,
                   {QStringLiteral("全院病历短语维护"), QStringLiteral("frmYs_Qybldywh"), QStringLiteral("2"), 0,
                    Login().HospitalShortName, QStringLiteral("生成全院短语类别时发生错误！")},
                   parent)
{
}

// ---- physical-exam items -----------------------------------------------------------------

ExamItemWindow::ExamItemWindow(DbSession& db, const ScopeTreeMember& member, QWidget* parent)
    : ScopeTreeWindow(db, ExamItemFamily(), member, "TrVwTjxm", "EdtTjxmmc", QStringLiteral("项目名称："), parent)
{
    m_cancelEditSelect = Reselect::None;
    m_refreshSelect = Reselect::None;
    // An item has no details to edit, so an empty widget fills the content side.
    auto* spacer = new QWidget;
    spacer->setObjectName(QStringLiteral("PnlRight"));
    SetContent(spacer);
}

// Like the phrase root: a database error becomes the member's warning and goes no further.
void ExamItemWindow::CreateRootNode()
{
    const ScopeTreeMember& m = Member();
    try {
        RecordTemplateStore(Db()).EnsureExamItemRoot(m.owner, m.scope, m.rootName);
    } catch (const DbError&) {
        ShowWarning(m.rootWarning);
    }
}

TfrmYs_KsTjxmwh::TfrmYs_KsTjxmwh(DbSession& db, QWidget* parent)
    : ExamItemWindow(db,
                     {QStringLiteral("科室体检项目维护"), QStringLiteral("frmYs_Kstjxmwh"), QStringLiteral("1"),
                      Login().CurDeptNo, Login().CurDeptName + QStringLiteral("体检项目"),
                      QStringLiteral("生成科室体检项目时发生错误！")},
                     parent)
{
}

TfrmYs_QyTjxmwh::TfrmYs_QyTjxmwh(DbSession& db, QWidget* parent)
    : ExamItemWindow(db,
                     {QStringLiteral("全院体检项目维护"), QStringLiteral("frmYs_QYtjxmwh"), QStringLiteral("2"), 0,
                      Login().HospitalShortName + QStringLiteral("体检项目"),
                      QStringLiteral("生成全院体检项目时发生错误！")},
                     parent)
{
}

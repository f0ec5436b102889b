#include "templates/PhraseWindows.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "core/DbError.h"
#include "core/DbResult.h"
#include "core/DbSession.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "core/UnitOfWork.h"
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

const TScopeTreeFamily& PhraseFamily()
{
    static const TScopeTreeFamily family{
        "YS_BLDY00", "DYBH00", "DYMC00", "SYDXBH", "YXFW00", "SP_YS_BLDYWH", 6,
        {QStringLiteral("未选中具体的短语类别，不能增加！"), QStringLiteral("记录短语深度最多为6级，不能增加！"),
         QStringLiteral("没有选中短语类别，不能修改"), QStringLiteral("没有选中短语类别，不能保存"),
         QStringLiteral("短语类别名称不能为空，不能保存"), QStringLiteral("没有选中短语类别，不能删除"),
         QStringLiteral("选中短语顶级类别，不能删除"), QStringLiteral("您确定要删除短语类别"),
         QStringLiteral("以及子短语和相关的短语？"), QStringLiteral("短语类别"), QStringLiteral("短语"),
         QStringLiteral("短语类别编号必须唯一，不能重复！")}};
    return family;
}

const TScopeTreeFamily& ExamItemFamily()
{
    static const TScopeTreeFamily family{
        "XT_TJXM00", "TJXMBH", "TJXMMC", "KSBMBH", {}, "SP_YS_TJXMWH", 7,
        {QStringLiteral("未选中具体的体检项目，不能增加！"), QStringLiteral("记录体检项目深度最多为7级，不能增加！"),
         QStringLiteral("没有选中体检项目，不能修改"), QStringLiteral("没有选中记录体检项目，不能保存"),
         QStringLiteral("体检项目名称不能为空，不能保存"), QStringLiteral("没有选中体检项目，不能删除"),
         QStringLiteral("选中体检项目顶级类别，不能删除"), QStringLiteral("您确定要删除记录体检项目"),
         QStringLiteral("以及子体检项目和相关的体检项目？"), QStringLiteral("体检项目"), QStringLiteral("体检项目"),
         QStringLiteral("体检项目编号必须唯一，不能重复！")}};
    return family;
}

// One phrase row of the owner's category, found by its three values.
const char* const kPhraseRowSql = "select ctid from YS_BLDYNR where rtrim(DYBH00)=? and DYMC00=? and SYDXBH=? limit 1";

}  // namespace

// ---- phrases -----------------------------------------------------------------------------

TPhraseWindow::TPhraseWindow(const TScopeTreeMember& member, QWidget* parent)
    : TScopeTreeWindow(PhraseFamily(), member, "TrVwDy", "EdtDymc", QStringLiteral("短语类别："), parent)
{
    EdtDymc = NameBox;
    m_cancelEditSelect = Reselect::FirstTop;
    m_refreshSelect = Reselect::FirstTop;
    auto* right = new QWidget;
    auto* l = new QVBoxLayout(right);
    l->setContentsMargins(2, 2, 2, 2);
    DBGridEhDynr = new QTableWidget(0, 1, right);
    DBGridEhDynr->setObjectName(QStringLiteral("DBGridEhDynr"));
    DBGridEhDynr->setHorizontalHeaderLabels({QStringLiteral("短语内容")});
    DBGridEhDynr->horizontalHeader()->setStretchLastSection(true);
    DBGridEhDynr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEhDynr->setAttribute(Qt::WA_InputMethodEnabled, true);
    DBGridEhDynr->installEventFilter(this);
    l->addWidget(DBGridEhDynr, 1);
    SetContent(right);
}

void TPhraseWindow::CreateRootNode()
{
    const TScopeTreeMember& m = Member();
    try {
        DbSession& db = Db();
        UnitOfWork work(db);
        if (db.scalar(QStringLiteral("select count(*) from YS_BLDY00 where SYDXBH=? and DYBH00=?"), {m.owner, m.scope})
                .toInt() == 0)
            db.exec(QStringLiteral("insert into YS_BLDY00 (DYBH00,SYDXBH,DYMC00,CZY000,YXFW00,WBSM00,PYSM00,CJRQ00,CJSJ00)"
                                   " values (?,?,?,?,?,' ',' ',to_char(localtimestamp,'YYYYMMDD'),"
                                   "to_char(localtimestamp,'HH24:MI:SS'))"),
                    {m.scope, m.owner, m.rootName, Login().CurEmpNo, m.scope});
        work.commit();
    } catch (const DbError&) {
        ShowWarning(m.rootWarning);
    }
}

void TPhraseWindow::NodeChanged(QTreeWidgetItem* node, const QString& code)
{
    // A category just added, still without a name, keeps the phrases shown before.
    if (!node || node->text(0).isEmpty() || code.isEmpty())
        return;
    m_category = code;
    LoadPhraseTexts();
}

void TPhraseWindow::LoadPhraseTexts()
{
    DBGridEhDynr->setRowCount(0);
    m_removed.clear();
    if (m_category.isEmpty())
        return;
    try {
        DbResult q = Db().exec(QStringLiteral("select DYMC00 from YS_BLDYNR where rtrim(DYBH00)=? and SYDXBH=?"),
                               {m_category, Member().owner});
        while (q.next()) {
            const int r = DBGridEhDynr->rowCount();
            DBGridEhDynr->insertRow(r);
            auto* item = new QTableWidgetItem(q.value(0).toString());
            item->setData(Qt::UserRole, q.value(0).toString());
            DBGridEhDynr->setItem(r, 0, item);
        }
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    if (DBGridEhDynr->rowCount() > 0)
        DBGridEhDynr->setCurrentCell(0, 0);
}

void TPhraseWindow::SetEditorsEditable(bool editable)
{
    const bool texts = editable && TextsMode;
    DBGridEhDynr->setEditTriggers(texts ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    if (editable)
        TBtnDelete->setEnabled(TextsMode);
    Sb->showMessage(TextsMode ? QStringLiteral("操作短语内容") : QStringLiteral("操作短语类别"));
}

void TPhraseWindow::DeleteAlso(DbSession& db, const QString& code)
{
    db.exec(QStringLiteral("delete from YS_BLDYNR where left(rtrim(DYBH00),length(?))=? and SYDXBH=?"),
            {code, code, Member().owner});
}

bool TPhraseWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == DBGridEhDynr && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && TextsMode && Editing()) {
            AppendPhraseRow();
            return true;
        }
    }
    return TScopeTreeWindow::eventFilter(watched, e);
}

namespace {
bool PhraseGridFocused(QTableWidget* grid)
{
    QWidget* f = QApplication::focusWidget();
    return f && (f == grid || grid->isAncestorOf(f));
}
}  // namespace

void TPhraseWindow::AppendPhraseRow()
{
    const int r = DBGridEhDynr->rowCount();
    DBGridEhDynr->insertRow(r);
    DBGridEhDynr->setItem(r, 0, new QTableWidgetItem);
    DBGridEhDynr->setCurrentCell(r, 0);
    DBGridEhDynr->editItem(DBGridEhDynr->item(r, 0));
}

void TPhraseWindow::TBtnAddClick()
{
    TextsMode = PhraseGridFocused(DBGridEhDynr);
    if (!TextsMode) {
        TScopeTreeWindow::TBtnAddClick();
        return;
    }
    if (m_category.isEmpty())
        return;
    SetState(QStringLiteral("Add"));
    AppendPhraseRow();
}

void TPhraseWindow::TBtnEditClick()
{
    TextsMode = PhraseGridFocused(DBGridEhDynr);
    if (!TextsMode) {
        TScopeTreeWindow::TBtnEditClick();
        return;
    }
    if (m_category.isEmpty())
        return;
    SetState(QStringLiteral("Edit"));
    if (QTableWidgetItem* item = DBGridEhDynr->currentItem())
        DBGridEhDynr->editItem(item);
}

void TPhraseWindow::TBtnDeleteClick()
{
    TextsMode = PhraseGridFocused(DBGridEhDynr);
    if (!TextsMode) {
        TScopeTreeWindow::TBtnDeleteClick();
        return;
    }
    if (m_category.isEmpty())
        return;
    const int row = DBGridEhDynr->currentRow();
    if (TBtnSave->isEnabled()) {
        // While adding or changing, the row only leaves the grid; Save removes it.
        if (row < 0)
            return;
        const QVariant original = DBGridEhDynr->item(row, 0) ? DBGridEhDynr->item(row, 0)->data(Qt::UserRole) : QVariant();
        if (original.isValid())
            m_removed << original.toString();
        DBGridEhDynr->removeRow(row);
        return;
    }
    if (row < 0 || DBGridEhDynr->rowCount() == 0)
        return;
    const QString phrase = DBGridEhDynr->item(row, 0)->text();
    if (!ShowYesNo(QStringLiteral("您确定要删除短语\"") + phrase + QStringLiteral("\"？"), windowTitle()))
        return;
    try {
        DbSession& db = Db();
        UnitOfWork work(db);
        db.exec(QStringLiteral("delete from YS_BLDYNR where rtrim(DYBH00)=? and DYMC00=? and SYDXBH=?"),
                {m_category, phrase, Member().owner});
        work.commit();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e, {}, true);
        return;
    }
    LoadPhraseTexts();
}

void TPhraseWindow::TBtnSaveClick()
{
    if (!TextsMode) {
        TScopeTreeWindow::TBtnSaveClick();
        return;
    }
    SaveTexts();
}

void TPhraseWindow::SaveTexts()
{
    // A cell still being typed in keeps its text.
    const int keepRow = DBGridEhDynr->currentRow();
    DBGridEhDynr->setCurrentIndex(QModelIndex());
    try {
        DbSession& db = Db();
        UnitOfWork work(db);
        const QString one = QString::fromLatin1(kPhraseRowSql);
        for (const QString& gone : std::as_const(m_removed))
            db.exec(QStringLiteral("delete from YS_BLDYNR where ctid in (") + one + QStringLiteral(")"),
                    {m_category, gone, Member().owner});
        for (int r = 0; r < DBGridEhDynr->rowCount(); ++r) {
            QTableWidgetItem* item = DBGridEhDynr->item(r, 0);
            const QString text = item ? item->text() : QString();
            const QVariant original = item ? item->data(Qt::UserRole) : QVariant();
            if (text.trimmed().isEmpty()) {
                if (original.isValid())
                    db.exec(QStringLiteral("delete from YS_BLDYNR where ctid in (") + one + QStringLiteral(")"),
                            {m_category, original.toString(), Member().owner});
            } else if (!original.isValid()) {
                db.exec(QStringLiteral("insert into YS_BLDYNR (DYBH00,DYMC00,SYDXBH) values (?,?,?)"),
                        {m_category, text, Member().owner});
            } else if (original.toString() != text) {
                db.exec(QStringLiteral("update YS_BLDYNR set DYMC00=? where ctid in (") + one + QStringLiteral(")"),
                        {text, m_category, original.toString(), Member().owner});
            }
        }
        work.commit();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        if (keepRow >= 0 && keepRow < DBGridEhDynr->rowCount())
            DBGridEhDynr->setCurrentCell(keepRow, 0);
        return;
    }
    SetState(QStringLiteral("Save"));
    LoadPhraseTexts();
}

void TPhraseWindow::TBtnCancelClick()
{
    if (!TextsMode) {
        TScopeTreeWindow::TBtnCancelClick();
        return;
    }
    LoadPhraseTexts();
    SetState(QStringLiteral("Cancel"));
}

TfrmYs_GrBldywh::TfrmYs_GrBldywh(QWidget* parent)
    : TPhraseWindow({QStringLiteral("个人病历短语维护"), QStringLiteral("frmYs_Grbldywh"), QStringLiteral("0"),
                     Login().CurEmpNo, Login().CurEmpName, QStringLiteral("生成个人短语类别时发生错误！")},
                    parent)
{
}

TfrmYs_KsBldywh::TfrmYs_KsBldywh(QWidget* parent)
    : TPhraseWindow({QStringLiteral("科室病历短语维护"), QStringLiteral("frmYs_Ksbldywh"), QStringLiteral("1"),
                     Login().CurDeptNo, Login().CurDeptName, QStringLiteral("生成科室短语类别时发生错误！")},
                    parent)
{
}

TfrmYs_QyBldywh::TfrmYs_QyBldywh(QWidget* parent)
    : TPhraseWindow({QStringLiteral("全院病历短语维护"), QStringLiteral("frmYs_Qybldywh"), QStringLiteral("2"), 0,
                     Login().HospitalShortName, QStringLiteral("生成全院短语类别时发生错误！")},
                    parent)
{
}

// ---- physical-exam items -----------------------------------------------------------------

TExamItemWindow::TExamItemWindow(const TScopeTreeMember& member, QWidget* parent)
    : TScopeTreeWindow(ExamItemFamily(), member, "TrVwTjxm", "EdtTjxmmc", QStringLiteral("项目名称："), parent)
{
    EdtTjxmmc = NameBox;
    m_cancelEditSelect = Reselect::None;
    m_refreshSelect = Reselect::None;
    auto* spacer = new QWidget;
    spacer->setObjectName(QStringLiteral("PnlRight"));
    SetContent(spacer);
}

void TExamItemWindow::CreateRootNode()
{
    const TScopeTreeMember& m = Member();
    try {
        DbSession& db = Db();
        UnitOfWork work(db);
        if (db.scalar(QStringLiteral("select count(*) from XT_TJXM00 where KSBMBH=? and TJXMBH=?"), {m.owner, m.scope})
                .toInt() == 0)
            db.exec(QStringLiteral("insert into XT_TJXM00 (TJXMBH,KSBMBH,TJXMMC,CZY000) values (?,?,?,?)"),
                    {m.scope, m.owner, m.rootName, Login().CurEmpNo});
        work.commit();
    } catch (const DbError&) {
        ShowWarning(m.rootWarning);
    }
}

TfrmYs_KsTjxmwh::TfrmYs_KsTjxmwh(QWidget* parent)
    : TExamItemWindow({QStringLiteral("科室体检项目维护"), QStringLiteral("frmYs_Kstjxmwh"), QStringLiteral("1"),
                       Login().CurDeptNo, Login().CurDeptName + QStringLiteral("体检项目"),
                       QStringLiteral("生成科室体检项目时发生错误！")},
                      parent)
{
}

TfrmYs_QyTjxmwh::TfrmYs_QyTjxmwh(QWidget* parent)
    : TExamItemWindow({QStringLiteral("全院体检项目维护"), QStringLiteral("frmYs_QYtjxmwh"), QStringLiteral("2"), 0,
                       Login().HospitalShortName + QStringLiteral("体检项目"),
                       QStringLiteral("生成全院体检项目时发生错误！")},
                      parent)
{
}

// The template side of the order-template windows: the list of a category's templates,
// the header editors of the one in focus, its save, cancel, delete and save-as.
#include "templates/TfrmYs_Yzmbwh.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"
#include "templates/OrderTemplateSave.h"
#include "templates/OrderTemplateWindowParts.h"
#include "templates/TfrmYs_SaveAsYzmbAll.h"
#include "widgets/DbResultModel.h"
#include "widgets/DictGrid.h"
#include "widgets/GridFilter.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

void OrderTemplateWindow::DeleteTemplates()
{
    if (!m_queryYzmb.Active() || m_queryYzmb.IsEmpty())
        return;
    QStringList ids = GetSelectedFieldValues(m_ui.DBGridEhYzmb, QStringLiteral("MBID00"), QStringLiteral(","))
                          .split(u',', Qt::SkipEmptyParts);
    for (QString& id : ids)
        id = id.trimmed();
    if (ids.size() <= 1) {
        const int row = CurrentListRow();
        if (row < 0)
            return;
        ids = {ListValue(row, QStringLiteral("MBID00"))};
        if (!ShowYesNo(QStringLiteral("您确定要删除该医嘱模板吗？"), windowTitle()))
            return;
    } else if (!ShowYesNo(QStringLiteral("您确定要一次删除多个医嘱模板吗？"), windowTitle())) {
        return;
    }
    try {
        ::DeleteTemplates(m_db, ids);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e, {}, true);
        return;
    }
    ShowInfo(ids.size() > 1 ? QStringLiteral("医嘱删除成功!") : QStringLiteral("医嘱模板删除成功!"));
    OpenTemplateList();
}

int OrderTemplateWindow::CurrentListRow() const
{
    const QModelIndex current = m_ui.DBGridEhYzmb->currentIndex();
    if (!current.isValid())
        return -1;
    return TemplateSourceRow(m_ui.DBGridEhYzmb, current.row());
}

int OrderTemplateWindow::ListRowCount() const
{
    return m_ui.DBGridEhYzmb->model()->rowCount();
}

QString OrderTemplateWindow::ListValue(int row, const QString& field) const
{
    const DbResult& rows = m_queryYzmb.model()->result();
    const int c = rows.indexOf(field);
    if (row < 0 || row >= rows.size() || c < 0)
        return {};
    const QVariant v = rows.valueAt(row, c);
    return v.isNull() ? QString() : v.toString().trimmed();
}

void OrderTemplateWindow::OpenTemplateList()
{
    // Closing the list closes the lines too.
    m_western->load(DbResult());
    m_items->load(DbResult());
    ClearHerbalGrid();
    m_listing = true;
    try {
        m_queryYzmb.SQL = m_categories.TemplateListSql(m_queryYzmb.Params, FCategoryCode);
        m_queryYzmb.Open();
    } catch (const DbError& e) {
        m_listing = false;
        ShowDBError(windowTitle(), e);
        return;
    }
    m_listing = false;
    if (ListRowCount() > 0)
        m_ui.DBGridEhYzmb->setCurrentIndex(m_ui.DBGridEhYzmb->model()->index(0, 1));
    else
        ShowTemplate();
}

void OrderTemplateWindow::SelectTemplateId(const QString& id)
{
    QAbstractItemModel* m = m_ui.DBGridEhYzmb->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        if (ListValue(TemplateSourceRow(m_ui.DBGridEhYzmb, r), QStringLiteral("MBID00")) == id.trimmed()) {
            m_ui.DBGridEhYzmb->clearSelection();
            if (m_ui.DBGridEhYzmb->currentIndex().row() == r)
                ShowTemplate();
            else
                m_ui.DBGridEhYzmb->setCurrentIndex(m->index(r, 1));
            m_ui.DBGridEhYzmb->selectRow(r);
            return;
        }
    }
}

void OrderTemplateWindow::ShowTemplate()
{
    ShowTemplateHeader();
    ShowTemplateLines();
}

void OrderTemplateWindow::ShowTemplateHeader()
{
    const int row = CurrentListRow();
    FTemplateId = ListValue(row, QStringLiteral("MBID00"));
    m_ui.EdtMbmc->setText(ListValue(row, QStringLiteral("MBMC00")));
    m_ui.EdtPysm->setText(ListValue(row, QStringLiteral("PYSM00")));
    m_ui.EdtWbsm->setText(ListValue(row, QStringLiteral("WBSM00")));
    const QString remark = ListValue(row, QStringLiteral("BZ0000"));
    SetRemarkText(remark);
    m_ui.ECmbYxbz->setCurrentIndex(ListValue(row, QStringLiteral("YXBZ00")) == QStringLiteral("1") ? 0 : 1);
    if (m_scope != OrderScope::Department) {
        m_ui.DBGridEhYzmb->setToolTip(remark);
        m_ui.Label8->setText(remark);
    }
}

QString OrderTemplateWindow::RemarkText() const
{
    if (auto* e = qobject_cast<QLineEdit*>(m_ui.EdtBz))
        return e->text();
    return static_cast<QTextEdit*>(m_ui.EdtBz)->toPlainText();
}

void OrderTemplateWindow::SetRemarkText(const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(m_ui.EdtBz)) {
        e->setText(text);
        return;
    }
    auto* memo = static_cast<QTextEdit*>(m_ui.EdtBz);
    memo->clear();
    if (!text.trimmed().isEmpty())
        memo->setPlainText(text);
}

TemplateHeader OrderTemplateWindow::HeaderFromEditors() const
{
    TemplateHeader h;
    h.id = FTemplateId;
    h.name = m_ui.EdtMbmc->text();
    h.pinyin = m_ui.EdtPysm->text();
    h.wubi = m_ui.EdtWbsm->text();
    h.valid = m_ui.ECmbYxbz->currentValue();
    h.remark = RemarkText();
    return h;
}

void OrderTemplateWindow::ClearTemplateEditors()
{
    m_ui.EdtMbmc->clear();
    m_ui.EdtPysm->clear();
    m_ui.EdtWbsm->clear();
    m_ui.ECmbYxbz->setCurrentIndex(0);
    SetRemarkText({});
    try {
        m_western->load(ReadWesternLines(m_db, {}));
        m_items->load(ReadItemLines(m_db, {}));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    ClearHerbalGrid();
    FTemplateId.clear();
}

void OrderTemplateWindow::HeaderNameEdited()
{
    QString pinyin, wubi;
    try {
        TemplateNameCodes(m_db, m_ui.EdtMbmc->text(), pinyin, wubi);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    m_ui.EdtWbsm->setText(wubi);
    m_ui.EdtPysm->setText(pinyin);
}

void OrderTemplateWindow::SaveTemplate()
{
    if (QWidget* g = ActivePageGrid())
        g->setFocus();
    m_ui.DBGridXymx->PostEditor();
    m_ui.DBGridZlmx->PostEditor();
    TemplateHeader header = HeaderFromEditors();
    HerbalTemplateLines herbal = ReadHerbalGrid();
    TemplateSaveInput in;
    in.scope = m_scope;
    in.adding = FState == QStringLiteral("ADD");
    in.categoryCode = FCategoryCode;
    in.caption = windowTitle();
    in.header = &header;
    in.western = m_western;
    in.westernTouched = FWesternTouched;
    in.items = m_items;
    in.itemsTouched = FItemsTouched;
    in.herbal = &herbal;
    in.herbalTouched = FHerbalTouched;
    const SaveOutcome out = SaveOrderTemplate(m_db, in);
    // A new template keeps the id it was given, so a second save does not take another.
    FTemplateId = header.id;
    if (header.valid != m_ui.ECmbYxbz->currentValue())
        m_ui.ECmbYxbz->selectValue(header.valid);
    switch (out.stop) {
    case SaveStop::None:
        break;
    case SaveStop::HeaderName:
        m_ui.EdtMbmc->setFocus();
        return;
    case SaveStop::HeaderPinyin:
        m_ui.EdtPysm->setFocus();
        return;
    case SaveStop::HeaderWubi:
        m_ui.EdtWbsm->setFocus();
        return;
    case SaveStop::WesternLine:
        m_ui.PageControl1->setCurrentWidget(m_ui.TabXcy);
        m_ui.DBGridXymx->setFocus();
        m_ui.DBGridXymx->GoTo(out.failedRow, m_western->columnOf(QStringLiteral("JL0000")));
        return;
    case SaveStop::HerbalLines:
        m_ui.PageControl1->setCurrentWidget(m_ui.TabCy);
        m_ui.TsGridCymx->setFocus();
        return;
    case SaveStop::Pharmacy:
    case SaveStop::Database:
        return;
    }
    const QString saved = header.id;
    SetState(QStringLiteral("SAVE"));
    FWesternTouched = FItemsTouched = FHerbalTouched = false;
    OpenTemplateList();
    SelectTemplateId(saved);
    ApplyHerbalEditorState();
}

void OrderTemplateWindow::CancelTemplate()
{
    if (QWidget* g = ActivePageGrid())
        g->setFocus();
    m_ui.DBGridXymx->PostEditor();
    m_ui.DBGridZlmx->PostEditor();
    m_western->cancelUpdates();
    m_items->cancelUpdates();
    FWesternTouched = FItemsTouched = FHerbalTouched = false;
    FTemplateId = ListValue(CurrentListRow(), QStringLiteral("MBID00"));
    if (!FTemplateId.isEmpty())
        ShowTemplate();
    else
        ClearHerbalGrid();
    SetState(QStringLiteral("CANCEL"));
}

void OrderTemplateWindow::TBtnSaveAsClick()
{
    if (!m_queryYzmb.Active() || m_ui.DBGridEhYzmb->selectionModel()->selectedRows().isEmpty())
        return;
    QList<qint64> copyIds;
    for (const QModelIndex& ix : m_ui.DBGridEhYzmb->selectionModel()->selectedRows())
        copyIds << ListValue(TemplateSourceRow(m_ui.DBGridEhYzmb, ix.row()), QStringLiteral("MBID00")).toLongLong();
    TfrmYs_SaveAsYzmbAll dialog(m_db, copyIds, this);
    RunModal(&dialog);
}

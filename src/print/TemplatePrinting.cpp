/*
 * Prints through a preview window: a template is loaded, its pages are drawn from one or two
 * datasets, and the window is then shown or sent to print. PreviewTemplate leaves the data to the
 * template, while the other two routines bring rows of their own and walk them with drawAll. Both
 * swap their datasets for empty ones once the pages are drawn, before the window is shown or
 * printed.
 */
#include "print/TemplatePrinting.h"
#include "login/ProgramSettings.h"
#include "print/PrintHelpers.h"

#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"
#include "print/TFrm_Tpl_Preview.h"

#include <QApplication>

namespace {

using printing::his;

// " 12 " gives 12, while "12a" and an empty text give 0.
int templateNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Draws every record of the template's main dataset; before each record, Before runs.
template <typename F> void drawAll(TFrm_Tpl_Preview& w, F before)
{
    w.SetPaperSize(w.GetPaperWidth(), w.GetPaperHeight());
    w.BeginPreviewDoc();
    w.Template().PrintValues = QStringList(5, QString());
    TemplateDataset& main = *w.Template().MainData;
    main.first();
    // The cell position lives outside the loop because DrawRecord moves it on: with several cells
    // to a page, the next record goes into the cell after this one.
    int col = 0;
    int row = 0;
    while (!main.eof()) {
        before();
        w.DrawRecord(col, row, false);
        // The cursor moves after drawing, since the drawing reads the current record and asks
        // whether another one follows before it starts a new page.
        main.next();
    }
    w.GotoPage(1);
    w.EndPreviewDoc();
}

void printOrShow(TFrm_Tpl_Preview& w, const QString& mode)
{
    // The mode is compared as it stands, so an empty text prints at once.
    if (mode == QLatin1String("0")) {
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
        RunModal(&w);
    } else {
        w.Print();
    }
}

}  // namespace

bool PreviewTemplate(int TempId)
{
    // Each round builds a new window and loads the template afresh, so nothing of the old pages or
    // parameter values carries over. A load that fails on a later round ends the loop with false
    // as well.
    for (;;) {
        TFrm_Tpl_Preview window(QApplication::activeWindow());
        if (!window.LoadTemplate({}, 0, Program().SystemCode, TempId))
            return false;
        window.SetRefreshable(true);
        window.SetExportable(window.Template().MenuShow);
        window.RenderTemplate();
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
        RunModal(&window);
        // Refresh: the same template again, its parameters asked again.
        if (!window.RefreshRequested())
            return true;
    }
}

void PrintBySQLTemplate(const QString& Sql, const QString& Mode, const QString& TemplateId, const QString& SysId,
                        const QVariantList& Values)
{
    auto data = std::make_shared<TemplateDataset>();
    // The query runs before the window exists, so a database error leaves without one having been
    // created.
    data->open(his(), Sql, Values);
    TFrm_Tpl_Preview w(QApplication::activeWindow());
    // The caller's rows are the template's main dataset: the template runs no main query.
    w.Template().MainData = data;
    if (!w.LoadTemplate({}, 0, SysId.isEmpty() ? Program().SystemCode : SysId, templateNumber(TemplateId)))
        return;
    drawAll(w, [] {});
    // An empty set rather than a null pointer: the renderer dereferences MainData without testing
    // it.
    w.Template().MainData = std::make_shared<TemplateDataset>();
    printOrShow(w, Mode);
}

void PrintByTemplateRows(const QString& KeySql, const QString& RowSql, const QString& Mode, const QString& TemplateId,
                         const QVariantList& KeyValues, const QVariantList& RowValues)
{
    auto keys = std::make_shared<TemplateDataset>();
    keys->open(his(), KeySql, KeyValues);
    if (keys->recordCount() == 0) {
        ShowDetailMessage(QStringLiteral("单据"), QStringLiteral("没有内容可以打印！"));
        return;
    }
    TFrm_Tpl_Preview w(QApplication::activeWindow());
    if (!w.LoadTemplate({}, 0, Program().SystemCode, templateNumber(TemplateId)))
        return;
    // The grid's rows are read only after the template has loaded, so a failed load or a cancelled
    // one costs no second query.
    auto rows = std::make_shared<TemplateDataset>();
    rows->open(his(), RowSql, RowValues);
    w.Template().MainData = keys;
    w.Template().GridData = rows;
    // The grid's rows are read once; each key row starts again at the first of them and
    // the template's master field picks the key's own.
    drawAll(w, [&rows] {
        // Drawing one key leaves the grid's cursor at the end and its filter on that key. Without
        // the reset, a template that has no master field would find no rows left for the second
        // key.
        rows->clearFilter();
        rows->first();
    });
    w.Template().MainData = std::make_shared<TemplateDataset>();
    w.Template().GridData = std::make_shared<TemplateDataset>();
    printOrShow(w, Mode);
}

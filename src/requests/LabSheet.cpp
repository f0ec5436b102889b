/*
 * Turns lab request rows from the database into printed sheets and shows them in a modal preview.
 * The visit entry point only collects group numbers and hands them to the group entry point, which
 * reads rows and paper size before any window exists. Drawing works purely on those rows: it walks
 * them once, starting a page with its frame and then stacking test lines below it. Positions stay
 * in millimetres until the pen converts them for the document.
 */
#include "requests/LabSheet.h"
#include "db/SqlRoutines.h"

#include "common/DbErrorText.h"

#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "core_ui/ModalDialogs.h"
#include "print/PageModel.h"
#include "print/TFrm_Tpl_Preview.h"
#include "print/TPrintPreview.h"

namespace {

// Tenths of a millimetre.
int sheetMm(double mm)
{
    // Adding 0.5 before the cast rounds to the nearest unit for non-negative input: 4.28 mm gives
    // 42.8, then 43.3, then 43.
    return int(mm * 10 + 0.5);
}

// Horizontal positions count from the left margin, vertical ones from the top edge of the paper.
// Both members are references, so the document and size must outlive the pen.
struct SheetPen {
    PageDocument& doc;
    const LabSheetSize& size;
    int left() const { return sheetMm(size.left); }
    int width() const { return sheetMm(size.width - size.left - size.right); }
    void text(double yMm, double xMm, double wMm, const QString& t, double points = 9, bool bold = false,
              int align = PageItem::Left)
    {
        PageTextFont f;
        f.Name = QStringLiteral("SimSun");
        f.Size = points;
        f.Bold = bold;
        // The box is half a millimetre high per point: 4.5 mm at 9 points, which fits the 5 mm
        // line step.
        doc.addText(left() + sheetMm(xMm), sheetMm(yMm), sheetMm(wMm), sheetMm(points * 0.5), f, align,
                    PageItem::Middle, false, t);
    }
    void rule(double yMm) { doc.addLine(left(), sheetMm(yMm), left() + width(), sheetMm(yMm), 2, Qt::black); }
};

// The group header and the footer of one page; the first test line's top.
double drawSheetFrame(SheetPen& pen, const LabSheetRow& r, const QString& title, const QDateTime& printedAt)
{
    const LabSheetSize& s = pen.size;
    const double w = s.width - s.left - s.right;
    double y = s.top + 1;
    pen.text(y, 0, w, title, 12, true, PageItem::Center);
    y += 7;
    pen.text(y, 0, w * 0.4, QStringLiteral("验单号:") + r.YJFZH0);
    pen.text(y, w * 0.4, w * 0.3, QStringLiteral("姓名:") + r.BRXM00);
    pen.text(y, w * 0.7, w * 0.3, QStringLiteral("科室:") + r.BMMC00);
    y += 5;
    pen.text(y, 0, w * 0.4, QStringLiteral("日期:") + r.KDRQ00);
    pen.text(y, w * 0.4, w * 0.3, QStringLiteral("标本:") + r.BBMC00);
    pen.text(y, w * 0.7, w * 0.3, QStringLiteral("医师:") + r.KDYSXM);
    y += 5;
    pen.text(y, 0, w, r.BRQTXX);
    y += 5;
    pen.rule(y);
    pen.text(y + 1, 0, w, QStringLiteral("检  验  项  目  名  称"), 9, true, PageItem::Center);
    y += 6;
    pen.rule(y);
    const double footer = s.length - s.bottom - 5;
    pen.text(footer, 0, w * 0.45, QStringLiteral("打印时间:") + printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
             8);
    pen.text(footer, w * 0.45, w * 0.3, QStringLiteral("标本采集人:______"), 8);
    pen.text(footer, w * 0.75, w * 0.25, QStringLiteral("采集日期:_____"), 8);
    // The steps above add up to 30, so the first test line starts 30 mm below the top margin.
    return y + 1;
}

}  // namespace

std::vector<LabSheetRow> ReadLabSheetRows(DbSession& db, const QStringList& groups)
{
    std::vector<LabSheetRow> rows;
    // Sorting by FZMC00 first keeps equal values adjacent, which DrawLabSheets relies on because
    // it compares each row only with the one before.
    auto q =
        db.exec({QStringLiteral("select YJFZH0,FZMC00,YJDJH0,BRXM00,BMMC00,KDRQ00,BBMC00,KDYSXM,BRQTXX,ZLXMJC "
                                "from VM_YS_JYDJDY where YJFZH0 = ANY(?::numeric[]) order by FZMC00,YJDJH0,SX0000"),
                 {groups}});
    while (q.next()) {
        LabSheetRow r;
        r.YJFZH0 = q.value(0).toString().trimmed();
        r.FZMC00 = q.value(1).toString();
        r.YJDJH0 = q.value(2).toString();
        r.BRXM00 = q.value(3).toString();
        r.BMMC00 = q.value(4).toString();
        r.KDRQ00 = q.value(5).toString();
        r.BBMC00 = q.value(6).toString();
        r.KDYSXM = q.value(7).toString();
        r.BRQTXX = q.value(8).toString();
        r.ZLXMJC = q.value(9).toString();
        rows.push_back(r);
    }
    return rows;
}

void DrawLabSheets(const std::vector<LabSheetRow>& rows, const LabSheetSize& size, const QString& title,
                   const QDateTime& printedAt, PageDocument& doc)
{
    SheetPen pen{doc, size};
    // The lowest start for a test line. With length 150 and bottom 5 it is 135: a line there ends
    // at 139.5, just above the footer at 140.
    const double last = size.length - size.bottom - 10;
    QString group;
    double y = 0;
    bool first = true;
    for (const LabSheetRow& r : rows) {
        // The first row needs its own test: an empty FZMC00 would equal the initial group and get
        // no frame. A page begun because y passed the limit repeats the frame for the same group.
        if (first || r.FZMC00 != group || y > last) {
            if (!first)
                doc.newPage();
            first = false;
            group = r.FZMC00;
            y = drawSheetFrame(pen, r, title, printedAt);
        }
        // The width shrinks by the 2 mm indent, so the text still ends at the right margin.
        pen.text(y, 2, size.width - size.left - size.right - 2, r.ZLXMJC);
        y += 5;
    }
}

void PrintVisitLabSheets(DbSession& db, const QVariant& GHID00, QWidget* parent)
{
    QStringList groups;
    try {
        auto q =
            db.exec({QStringLiteral("select distinct YJFZH0 from VM_YS_JYDJDY where GHID00=? and YJFZH0 is not null"),
                     {GHID00}});
        while (q.next())
            groups << q.value(0).toString().trimmed();
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return;
    }
    // Outside the try because PrintLabSheets reports its own read errors; an empty list simply
    // returns there.
    PrintLabSheets(db, groups, parent);
}

void PrintLabSheets(DbSession& db, const QStringList& groups, QWidget* parent)
{
    if (groups.isEmpty())
        return;
    std::vector<LabSheetRow> rows;
    LabSheetSize size;
    try {
        rows = ReadLabSheetRows(db, groups);
        size = ReadLabSheetSize(db);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return;
    }
    if (rows.empty())
        return;
    TFrm_Tpl_Preview preview(parent);
    preview.SetPaperSize(int(size.width + 0.5), int(size.length + 0.5));
    preview.BeginPreviewDoc();
    // The server time is taken once, so every page carries the same print time.
    DrawLabSheets(rows, size, Login().HospitalShortName + QStringLiteral("检验申请单"), ServerNow(),
                  preview.Document());
    preview.EndPreviewDoc();
    preview.GotoPage(1);
    RunModal(&preview);
}

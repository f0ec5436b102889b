/*
 * Lays out a visit list as boxed tables on pages measured in tenths of a millimetre, or hands it
 * to a print template. PrintVisitList is the entry and reads the settings that choose the way. On
 * the built-in way it opens the form's query with the list's statement, lays the report out once
 * to learn its page count, sets the labels by name and previews it, which lays it out again.
 * Labels live in the report and survive each layout, so they can be set between the two. The small
 * text functions at the end build the titles, dates and the statement order that callers pass in.
 */
#include "history/HistoryPrints.h"

#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "login/Session.h"
#include "core/TextRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "print/TFrm_Tpl_Preview.h"
#include "print/TemplatePrinting.h"
#include "widgets/DbResultModel.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <cmath>

namespace {

// Tenths of a millimetre, the unit of the page model.
int prTenths(double mm)
{
    // Rounds instead of cutting, since a product such as 297.1 * 10 may land just under the whole
    // number in floating point and would lose a tenth.
    return int(std::lround(mm * 10));
}

PageTextFont prFont(double points, bool bold)
{
    PageTextFont f;
    f.Name = QStringLiteral("宋体");
    f.Size = points;
    f.Bold = bold;
    return f;
}

// The reports' bands, in tenths of a millimetre.
constexpr int kTitleHeight = 100;
constexpr int kDateHeight = 60;
// The heights of title, dates and heads add up to 240, so with a top margin of 10 mm the first row
// starts at 100 + 240 = 340.
constexpr int kHeadHeight = 80;
constexpr int kRowHeight = 60;
constexpr int kSummaryHeight = 70;
constexpr int kFooterHeight = 60;
// The title in bold 宋体 of 21 pixels and the heads of 13 (at 96 pixels an inch).
constexpr double kTitlePoints = 21 * 72.0 / 96;
// Pixels become points by 72/96: 13 pixels give 9.75 points here, and the title's 21 give 15.75.
constexpr double kHeadPoints = 13 * 72.0 / 96;
constexpr double kTextPoints = 9;

// A column's field of the rows (any case): its column, or -1.
int prFieldColumn(const QAbstractItemModel& rows, const QString& field)
{
    // The model keeps the field name of a column under UserRole, apart from the caption it
    // displays. If two columns carry the same name, the first one wins.
    for (int c = 0; c < rows.columnCount(); ++c)
        if (rows.headerData(c, Qt::Horizontal, Qt::UserRole).toString().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void prBox(PageDocument& doc, int x, int y, int w, int h)
{
    // Neighbouring cells share a border: the right edge of one has the same x as the left edge of
    // the next, so the line is drawn twice in one place and looks single.
    const QColor black(Qt::black);
    doc.addLine(x, y, x + w, y, 1, black);
    doc.addLine(x, y + h, x + w, y + h, 1, black);
    doc.addLine(x, y, x, y + h, 1, black);
    doc.addLine(x + w, y, x + w, y + h, 1, black);
}

// Fills one report of the form. The label arguments are names, not texts: they are the keys under
// which SetLabel stores and Label finds the text to print. A null doctor leaves DoctorLabel empty,
// and Prepare then leaves out the summary band.
RegisterReport registerLayout(const char* name, double width, double height, double left, double top, double right,
                              double bottom, QList<RegisterReport::Column> columns, const char* title, const char* date,
                              const char* doctor, const char* pages, bool pageNumbers)
{
    RegisterReport r;
    r.Name = QLatin1String(name);
    r.PaperWidth = width;
    r.PaperHeight = height;
    r.MarginLeft = left;
    r.MarginTop = top;
    r.MarginRight = right;
    r.MarginBottom = bottom;
    r.Columns = std::move(columns);
    r.TitleLabel = QLatin1String(title);
    r.DateLabel = QLatin1String(date);
    r.DoctorLabel = doctor ? QLatin1String(doctor) : QString();
    r.PageCountLabel = QLatin1String(pages);
    r.PageNumbers = pageNumbers;
    // The form's own texts until the caller sets them.
    r.SetLabel(r.PageCountLabel, QStringLiteral("共5页"));
    return r;
}

}  // namespace

// Works in two passes: the first places title, heads, rows and summary and breaks the pages, the
// second copies these pages and adds the footers. The page breaks depend on the number of rows and
// the band heights alone, never on label texts, so a second call over the same rows gives the same
// count.
int RegisterReport::Prepare(const QAbstractItemModel& Rows)
{
    // The paper is set in whole millimetres (297.1 becomes 297), while the positions below come
    // from the unrounded sizes.
    m_doc.setPaper(int(std::lround(PaperWidth)), int(std::lround(PaperHeight)), 0);
    m_doc.begin();
    const int left = prTenths(MarginLeft);
    const int top = prTenths(MarginTop);
    const int width = prTenths(PaperWidth - MarginLeft - MarginRight);
    const int bottom = prTenths(PaperHeight - MarginBottom);
    // The footer strip is kept free on each page; rows and summary must end at or above this line.
    const int footerTop = bottom - kFooterHeight;

    int weights = 0;
    for (const Column& c : Columns)
        weights += c.weight;
    QList<int> xs, ws, fieldColumns;
    int x = left;
    for (int i = 0; i < Columns.size(); ++i) {
        // The last column takes what is left, so the losses of integer division don't leave the
        // table short of the right margin. In QuickRep2 the width is 1900 and the weights sum to
        // 44: the first five columns get 259, 259, 129, 604 and 518, and the last 1900 - 1769 =
        // 131. The max keeps the division valid when the weights sum to zero.
        const int w = i + 1 == Columns.size() ? left + width - x : width * Columns[i].weight / std::max(1, weights);
        xs << x;
        ws << w;
        // Looked up once per column here, so the row loop needs no search by name.
        fieldColumns << prFieldColumn(Rows, Columns[i].field);
        x += w;
    }

    int y = top;
    // The title band, first page only.
    m_doc.addText(left, y, width, kTitleHeight, prFont(kTitlePoints, true), PageItem::Center, PageItem::Middle, false,
                  Label(TitleLabel));
    y += kTitleHeight;
    m_doc.addText(left, y, width, kDateHeight, prFont(kTextPoints, false), PageItem::Right, PageItem::Middle, false,
                  Label(DateLabel));
    y += kDateHeight;
    for (int i = 0; i < Columns.size(); ++i) {
        prBox(m_doc, xs[i], y, ws[i], kHeadHeight);
        m_doc.addText(xs[i], y, ws[i], kHeadHeight, prFont(kHeadPoints, true), PageItem::Center, PageItem::Middle, true,
                      Columns[i].caption);
    }
    y += kHeadHeight;

    for (int r = 0; r < Rows.rowCount(); ++r) {
        // With 297.1 mm paper and margins of 10 mm, footerTop is 2811. The first page starts its
        // rows at 340 and holds 41 of them; later pages start at 100, without title or heads, and
        // hold 45.
        if (y + kRowHeight > footerTop) {
            m_doc.newPage();
            y = top;
        }
        for (int i = 0; i < Columns.size(); ++i) {
            prBox(m_doc, xs[i], y, ws[i], kRowHeight);
            const int c = fieldColumns[i];
            // A field the query lacks gives an invalid value, which counts as null and so prints
            // an empty cell that still has its box.
            const QVariant v = c >= 0 ? Rows.data(Rows.index(r, c), Qt::EditRole) : QVariant();
            const QString text = v.isNull() ? QString() : v.toString().trimmed();
            // Half a millimetre is kept free on each side so that the text doesn't touch the
            // border.
            m_doc.addText(xs[i] + 5, y, ws[i] - 10, kRowHeight, prFont(kTextPoints, false), PageItem::Left,
                          PageItem::Middle, false, text);
        }
        y += kRowHeight;
    }
    if (!DoctorLabel.isEmpty()) {
        // The band is taller than a row, so it can move to a new page by itself. In QuickRep2, 40
        // rows end at 2740 and the band still fits (2810), but 41 rows end at 2800 and push it
        // over.
        if (y + kSummaryHeight > footerTop) {
            m_doc.newPage();
            y = top;
        }
        // The caption fills the first 30 mm aligned right and the name starts right after it, so
        // the two read as one text.
        m_doc.addText(left, y, 300, kSummaryHeight, prFont(kTextPoints, false), PageItem::Right, PageItem::Middle,
                      false, QStringLiteral("医生："));
        m_doc.addText(left + 300, y, width - 300, kSummaryHeight, prFont(kTextPoints, false), PageItem::Left,
                      PageItem::Middle, false, Label(DoctorLabel));
    }
    m_doc.end();

    // The page footer of every page, the last one included, now that the pages are known.
    PageDocument laid = m_doc;
    // The add calls draw on the page being built, so the pages are built anew from the copy, each
    // getting its footer before the next begins.
    m_doc = PageDocument();
    m_doc.setPaper(laid.paperWidthMm(), laid.paperHeightMm(), laid.orientation());
    m_doc.begin();
    for (int p = 0; p < laid.pageCount(); ++p) {
        // begin has already opened the first page; another newPage there would put an empty one in
        // front.
        if (p > 0)
            m_doc.newPage();
        // Whatever is neither a line nor a fill is copied as text, so a new kind of page item
        // needs its own branch here.
        for (const PageItem& item : laid.page(p)) {
            if (item.kind == PageItem::Line)
                m_doc.addLine(item.x, item.y, item.x2, item.y2, item.penWidth, item.color);
            else if (item.kind == PageItem::Fill)
                m_doc.addFill(item.x, item.y, item.w, item.h, item.color);
            else
                m_doc.addText(item.x, item.y, item.w, item.h, item.font, item.hAlign, item.vAlign, item.wrap,
                              item.text);
        }
        // The count is aligned right in the left half and the page number left in the right half,
        // so they meet in the middle, as in "共5页  第1页".
        const int half = width / 2;
        m_doc.addText(left, footerTop, half, kFooterHeight, prFont(kTextPoints, false), PageItem::Right,
                      PageItem::Middle, false, Label(PageCountLabel));
        if (PageNumbers)
            m_doc.addText(left + half, footerTop, width - half, kFooterHeight, prFont(kTextPoints, false),
                          PageItem::Left, PageItem::Middle, false,
                          QStringLiteral("  第") + QString::number(p + 1) + QStringLiteral("页"));
    }
    m_doc.end();
    return m_doc.pageCount();
}

// Sets up the four layouts. The weights count only against the others of the same report: in
// QuickRep1 they sum to 68 over 2123 tenths, so the address with weight 12 gets 374, about 37 mm.
// Field names used in several layouts are shared so that they stay alike.
TfrmYS_BRJBDJ_PRN::TfrmYS_BRJBDJ_PRN()
{
    using C = RegisterReport::Column;
    const QString xm = QStringLiteral("XM0000"), xb = QStringLiteral("XB0000"), nl = QStringLiteral("BRNL00"),
                  zy = QStringLiteral("BRZY00"), jb = QStringLiteral("JBMC00"), fb = QStringLiteral("FBRQ00"),
                  zd = QStringLiteral("ZDRQ00"), cz = QStringLiteral("SFCZ00"), dz = QStringLiteral("BRJTDZ");
    QuickRep1 = registerLayout(
        "QuickRep1", 232.3, 297.1, 10, 10, 10, 10,
        {C{QStringLiteral("姓名"), xm, 6}, C{QStringLiteral("性别"), xb, 3}, C{QStringLiteral("年龄"), nl, 3},
         C{QStringLiteral("职业"), zy, 5}, C{QStringLiteral("疾病名称"), jb, 10}, C{QStringLiteral("发病日期"), fb, 6},
         C{QStringLiteral("诊断日期"), zd, 6}, C{QStringLiteral("医生"), QStringLiteral("JZYSXM"), 5},
         C{QStringLiteral("初/复诊"), cz, 4}, C{QStringLiteral("家庭地址"), dz, 12},
         C{QStringLiteral("联系电话"), QStringLiteral("BRDH00"), 8}},
        "lblHospitalName", "lblDate", nullptr, "QRLblPageNum", true);
    QuickRep2 = registerLayout("QuickRep2", 210, 297.1, 10, 10, 10, 10,
                               {C{QStringLiteral("诊断日期"), zd, 6}, C{QStringLiteral("姓名"), xm, 6},
                                C{QStringLiteral("性别"), xb, 3}, C{QStringLiteral("家庭地址"), dz, 14},
                                C{QStringLiteral("诊  断"), jb, 12}, C{QStringLiteral("诊次"), cz, 3}},
                               "lblHospitalName_1", "lblDate_1", "QRLblYs", "QRLblPageNum_1", true);
    QuickRep3 = registerLayout(
        "QuickRep3", 210, 297.1, 10, 8, 8, 10,
        {C{QStringLiteral("就诊日期"), QStringLiteral("GHRQ00"), 6},
         C{QStringLiteral("挂号类别"), QStringLiteral("LBMC00"), 6},
         C{QStringLiteral("挂号号"), QStringLiteral("GHH000"), 6}, C{QStringLiteral("姓名"), xm, 5},
         C{QStringLiteral("性别"), xb, 3}, C{QStringLiteral("年龄"), nl, 3},
         C{QStringLiteral("费别"), QStringLiteral("FBMC00"), 4}, C{QStringLiteral("诊次"), cz, 3},
         C{QStringLiteral("诊  断"), jb, 10}, C{QStringLiteral("疫情报告"), QStringLiteral("YQBGBZ"), 4}},
        "lblHospitalName_2", "lblDate_2", "QRLblYs_2", "QRLblPageNum_2", true);
    QuickRep4 = registerLayout(
        "QuickRep4", 239.45, 298.7, 10, 10, 10, 10,
        {C{QStringLiteral("日期"), zd, 6}, C{QStringLiteral("姓名"), xm, 5}, C{QStringLiteral("性别"), xb, 3},
         C{QStringLiteral("年龄"), nl, 3}, C{QStringLiteral("职业"), zy, 5}, C{QStringLiteral("家庭地址"), dz, 12},
         C{QStringLiteral("发病日期"), fb, 6}, C{QStringLiteral("初/复诊"), cz, 4}, C{QStringLiteral("诊断"), jb, 10}},
        "QRLabel28", "QRLabel48", nullptr, "QRLabel51", false);
}

// The pointer leads into this form, so the form must outlive its use; PrintVisitList keeps it
// until the preview has closed.
RegisterReport* TfrmYS_BRJBDJ_PRN::Report(int mode)
{
    switch (mode) {
    case 0:
        return &QuickRep1;
    case 1:
        return &QuickRep2;
    case 2:
        return &QuickRep3;
    case 3:
        return &QuickRep4;
    default:
        return nullptr;
    }
}

// Reads the query's model as it stands, so QueryGHTJ must be opened first.
int TfrmYS_BRJBDJ_PRN::Prepare(RegisterReport& report)
{
    return report.Prepare(*QueryGHTJ.model());
}

void TfrmYS_BRJBDJ_PRN::Preview(RegisterReport& report)
{
    // The preview lays the report out again, with the labels the caller set since.
    Prepare(report);
    // The window is local and refers to the report's document, so it must run modally here, before
    // either goes away.
    TFrm_Tpl_Preview w(QApplication::activeWindow());
    w.setWindowTitle(QStringLiteral("疾病登记表"));
    w.ShowDocument(report.Document());
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
    RunModal(&w);
}

QString RegisterTitle(int mode, const QString& diagnosis)
{
    // The diagnosis goes into the title only in layout 0; an empty one simply drops out between
    // the name and "疾病登记表".
    if (mode == 0)
        return Login().HospitalShortName + diagnosis + QStringLiteral("疾病登记表");
    return Login().HospitalShortName + QStringLiteral("门诊日志");
}

QString RegisterDateLine(int mode, const QDate& from, const QDate& to)
{
    // Layout 0 prints both dates even when they are equal; the others shorten a single day to one
    // date.
    if (mode == 0)
        return DateToText(false, from) + QStringLiteral(" -- ") + DateToText(false, to);
    QString line = DateToChinese(from);
    if (from != to)
        line += QStringLiteral("至") + DateToChinese(to);
    return line;
}

// Swaps the closing order for the positions in the given list: for visits 12, 7, 9 array_position
// gives 1, 2, 3. A visit outside the list gets null, which PostgreSQL sorts last.
SqlStatement HistoryStatementInShownOrder(const SqlStatement& list, const QStringList& visitIds)
{
    SqlStatement out = list;
    // The last "order by" is sought, so one inside an earlier subquery stays untouched. Without
    // any, the statement comes back unchanged.
    const qsizetype order = list.sql.lastIndexOf(QStringLiteral("order by"), -1, Qt::CaseInsensitive);
    if (order < 0)
        return out;
    out.sql = list.sql.left(order) + QStringLiteral("order by array_position(CAST(? AS numeric[]), ghid00)");
    // The new placeholder is the last in the text, so its value must come last too. The explicit
    // QVariant binds the whole list as one array, not as one value per visit.
    out.values << QVariant(visitIds);
    return out;
}

void PrintVisitList(const VisitListPrint& print)
{
    const QString templateId = WsParams.YS_ZDYDY_MZRZ.trimmed();
    if (templateId != QStringLiteral("0")) {
        // The key row gets a blank for both dates when neither range is ticked. When both are, the
        // registration dates win.
        QString start = QStringLiteral(" ");
        QString end = QStringLiteral(" ");
        if (print.RegDates) {
            start = HistoryDateText(print.RegFrom);
            end = HistoryDateText(print.RegTo);
        } else if (print.OnsetDates) {
            start = HistoryDateText(print.OnsetFrom);
            end = HistoryDateText(print.OnsetTo);
        }
        const QString keySql = QStringLiteral("select ?::varchar QSRQ00, ?::varchar JZRQ00");
        // The template's rows reuse everything from "where" on, order included: "... from
        // vw_ys_brjbdj where 1=1 and brid00=? order by ghh000" becomes "select * from VW_YS_MZRZ00
        // where 1=1 and brid00=? order by ghh000". All placeholders of the list stand after
        // "where", so its values fit unchanged. The view must therefore offer each column the
        // list's conditions name.
        const qsizetype where = print.List.sql.indexOf(QStringLiteral("where"));
        const QString rowSql =
            QStringLiteral("select * from VW_YS_MZRZ00 ") + (where >= 0 ? print.List.sql.mid(where) : QString());
        PrintByTemplateRows(keySql, rowSql, QStringLiteral("0"), templateId, {start, end},
                            where >= 0 ? print.List.values : QVariantList());
        return;
    }
    const int mode = WsParams.YS_MZYSRZGS;
    TfrmYS_BRJBDJ_PRN form;
    RegisterReport* report = form.Report(mode);
    if (!report)
        return;
    form.QueryGHTJ.Close();
    form.QueryGHTJ.SQL = print.List.sql;
    form.QueryGHTJ.Params = print.List.values;
    form.QueryGHTJ.Open(ReportSession());
    // This first layout serves to find the page count for the label below; the labels may still be
    // empty.
    form.Prepare(*report);
    report->SetLabel(report->TitleLabel, RegisterTitle(mode, print.Diagnosis));
    report->SetLabel(report->DateLabel, RegisterDateLine(mode, print.RegFrom, print.RegTo));
    if (!report->DoctorLabel.isEmpty())
        report->SetLabel(report->DoctorLabel, Login().CurEmpName);
    // Replaces the preset count. It stays right for the layout made in Preview, as the rows are
    // the same.
    report->SetLabel(report->PageCountLabel,
                     QStringLiteral("共") + QString::number(report->PageCount()) + QStringLiteral("页"));
    form.Preview(*report);
}

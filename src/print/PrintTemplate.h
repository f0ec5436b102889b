#pragma once
#include "core/Money.h"
#include "print/TemplateDataset.h"
#include "print/TemplateSql.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class DbSession;

// A font of a template item: name, size in points, style code ("10" bold, "01" italic,
// "11" both) and Windows colour integer.
struct TemplateFont {
    QString Name;
    int Size = 9;
    QString Style;
    qint64 Color = 0;
    bool bold() const { return Style.size() >= 1 && Style[0] == u'1'; }
    bool italic() const { return Style.size() >= 2 && Style[1] == u'1'; }
};

struct TxxLabel {
    QString Name;  // F_NameEG + "Design"
    QString Caption;
    QString Field;
    bool Print = false;
    TemplateFont Font;
    int HAlign = 0;  // 0 left, 1 right, 2 centre
    int VAlign = 0;  // 0 top, 1 bottom, other centre
    bool Disperse = false;
    bool MulLine = false;
    int Left = 0, Top = 0, Height = 0, Width = 0;
    bool Visual = false;
};

struct TxxEdit {
    QString Name;
    int Sequence = 0;
    QString Field;
    bool Print = false;
    TemplateFont Font;
    int HAlign = 0;
    int VAlign = 0;
    bool Disperse = false;
    int Left = 0, Top = 0, Height = 0, Width = 0;
    bool Visual = false;
};

struct TxxDate {
    QString Name;
    int Sequence = 0;
    QString Field;
    bool Print = false;
    TemplateFont Font;
    int Left = 0, Top = 0, Height = 0, Width = 0;
    bool Visual = false;
};

struct TxxLine {
    QString Name;
    qint64 Color = 0;
    bool Print = false;
    int Left = 0, Top = 0, Length = 0;
    int Direction = 0;  // 1 horizontal, anything else vertical
    int ThickNess = 0;
    bool Visual = false;
};

// One header cell of a grid column.
struct TGridHead {
    QString Text;
    bool Used = false;  // merged into a neighbour by the header drawing
};

// The running figures of one summary row (page or total) of a column. Sums are exact:
// grid cells are mostly money.
struct GridSummarySet {
    QString Text;
    qint64 Count = 0;
    Money Sum;
    // The sum as the summary row prints it: the exact amount without trailing zeros.
    QString sumText() const { return Sum.toDb().toString(); }
};

struct TxxGridCol {
    bool Present = false;  // false for a position no column row filled
    std::vector<TGridHead> Heads;
    QString Field;
    int Align = 0;     // 0 left, 1 right, 2 centre
    int PageType = 0;  // which summary rows: 0 page, 1 total, 2 both
    int DataType = 0;  // 0 text, 1 count, 2 sum
    GridSummarySet PageSet;
    GridSummarySet TotalSet;
    int Width = 0;
    bool Visual = false;
    bool Print = false;
    bool Fixed = false;

    bool hasPageContent() const;
    bool hasTotalContent() const;
};

struct TxxGrid {
    QString Name;
    int Sequence = 0;
    QString Sql;
    std::vector<TSqlParamList> Params;
    int Pack = 0;
    QString MasterField;
    int FixRows = 0;
    int Rows = 0;
    qint64 FixColor = 0, DetailColor = 0, LineColor = 0;
    bool Visual = false;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int FixHeight = 0;
    int DetailHeight = 0;
    TemplateFont HeaderFont;
    TemplateFont DetailFont;
    bool PrintHeader = false, PrintDetail = false, PrintColor = false, PrintVLine = false, PrintHLine = false;
    int Interval = 0;
    int BorderWidth = 1;  // F_BorderStyle x 3 + 1
    qint64 BorderColor = 0;
    bool FillAll = false;
    std::vector<TxxGridCol> Cols;
    // The column window: first non-fixed column shown and the last one that fits.
    int FirstCol = 0;
    int LastCol = 0;
    bool HasPageSummary = false;
    bool HasTotalSummary = false;

    int headerLevels() const;
};

// One alternative grid query of the parameter dialog (a t_SQLlist row).
struct SqlListRow {
    QString Name;
    QString Sql;
};

// What the parameter dialog is asked: it fills each parameter's display text and SQL
// value and may choose an alternative grid query. False: the user cancelled.
struct ParamDialogRequest {
    QString TemplateName;
    std::vector<TSqlParamList>* Params = nullptr;
    int TempId = 0;
    std::vector<SqlListRow> SqlList;
    QString AltSql;
};
using TParamDialog = std::function<bool(ParamDialogRequest&)>;

// A print template of the template tables read into memory: its header, free items,
// grids and parameters, the two datasets it prints from, and the texts of every item.
// It draws nothing itself (TemplateRenderer does). It only reads: it never begins,
// commits or rolls back work on the session it reads through.
class TPrintTemplate {
public:
    explicit TPrintTemplate(DbSession* db = nullptr);

    // Reads template TempId of system SysId; Params are the caller's values (the first
    // ParamCount are kept). True when the template was read and its queries ran; false
    // when a template table cannot be read (LastError says why), the user cancelled the
    // parameter dialog, or one of its queries could not run (QueryRefused; that one was
    // reported with its cause and "无效的SQL语句", and nothing is to be shown).
    bool LoadTemplate(const QVariantList& Params, int ParamCount, const QString& SysId, int TempId);
    bool LoadById(int TempId);

    // The text of a template field name ("XT_…", "CS_…", "DY_…"); empty for any other.
    QString GetFieldText(const QString& Name);
    // An expression over the current record of Dataset (see the .cpp for its rules).
    QString Calculate(const TemplateDataset& Dataset, const QString& Expression);
    QString GetLabelText(const TxxLabel& Label);
    QString GetEditText(const TxxEdit& Edit);
    QString GetGridCellText(const QString& FieldText);
    // The N-th print-time value (1-based), right-trimmed; empty for 0 or beyond the list.
    QString GetPrintValue(int N) const;

    // How parameters are asked for: the preview installs the dialog; without one a
    // template that needs values is loaded with the values as they stand.
    TParamDialog ParamDialog;

    // Header values.
    int Pack = 0;
    QString MainSql;
    double Zoom = 1.0;
    QString TemplateName;
    int PaperWidth = 0;   // mm
    int PaperHeight = 0;  // mm
    qint64 Color = 0, BorderColor = 0;
    int Orientation = 0;
    int DataSrc = 0;
    int Model = 0;
    int ModelDirect = 0;
    int ModelColCount = 0;
    int ModelRowCount = 0;
    bool MenuShow = false;

    // The registration number of the visit the print is about (names a print's PDF file,
    // core_ui/PrintFiles.h); empty: the main dataset's GHH000 when it has one.
    QString DocumentKey;

    QString SysId;
    int TempId = 0;
    QString ProgramFolder;
    QString LastError;
    bool QueryRefused = false;  // a query of the last load could not run (OpenQuery)
    int PageCounter = 0;
    int RowsPerPage = 20;

    QVariantList CallerParams;
    QStringList PrintValues;

    // The datasets printed from. Callers may put open datasets of their own here (the
    // main one before loading; both after) and take them back before the template goes.
    std::shared_ptr<TemplateDataset> MainData = std::make_shared<TemplateDataset>();
    std::shared_ptr<TemplateDataset> GridData = std::make_shared<TemplateDataset>();

    std::vector<TSqlParamList> SqlParams;
    std::vector<SqlListRow> SqlList;
    QString AltSql;

    std::vector<TxxLabel> Labels;
    std::vector<TxxLine> Lines;
    std::vector<TxxEdit> Edits;
    std::vector<TxxDate> Dates;
    std::vector<TxxGrid> Grids;

    DbSession& db() const;

    // Opens Sql with the parameters bound, as the template's main and grid queries
    // open: a statement that is not a plain read, or that fails, shows its cause with
    // "无效的SQL语句" and the statement behind 详细情况 (caption "报表"), leaves the set
    // closed and marks the template QueryRefused. A number parameter holding something
    // else is refused with its own warning.
    bool OpenQuery(TemplateDataset& ds, const QString& sql, const std::vector<TSqlParamList>& params);

private:
    bool OpenTemplateTables();
    bool BuildTemplate();
    void ReadHeader();
    void LoadGrids();
    void ClearItems();

    DbSession* m_db;
    // Rows of the template tables, read by OpenTemplateTables and used by BuildTemplate.
    struct Tables;
    std::shared_ptr<Tables> m_tables;
};

// Numbers as the template engine writes them: the shortest general form with up to 15
// significant digits ("0.3", "12.5", "3").
QString FormatTemplateNumber(double v);
// Rounds to two decimals, a tie going to the even neighbour; the decimal text of the
// value decides the tie, not its binary approximation.
double RoundTo2Even(double v);
// A text read as a number: the trimmed text; Ok false (and 0) when it is not one.
double TemplateNumber(const QString& text, bool* ok = nullptr);

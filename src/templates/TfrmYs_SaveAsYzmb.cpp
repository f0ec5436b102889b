/*
 * Dialog that turns written orders into order-template lines. The constructor builds and connects
 * the widgets; the first show runs FormShow, which reads the category tree. Selecting a node fills
 * the template list, and the current row there decides which lines the preview shows. Saving
 * collects the header fields, the category code and the current template's id and hands them to
 * m_rules, which names the field it refuses. m_kind fixes the preview page, and CategoryCodes must
 * stay parallel to the tree's nodes.
 */
#include "templates/TfrmYs_SaveAsYzmb.h"
#include "templates/OrderLinePages.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "core_ui/MainFrame.h"
#include "core_ui/QtMessageBoxes.h"
#include "widgets/CodeTree.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <tuple>

namespace {

// The rights to keep the department's and the hospital-wide templates: the main window's
// commands of those names are enabled.
bool saveAsCommandEnabled(const char* name)
{
    return MainCommandEnabled(QString::fromLatin1(name));
}

struct SaveAsColumn {
    // Name under which saveAsFill asks the result for the value; saveAsCell also picks its
    // formatting by it.
    const char* field;
    // Held as UTF-8 bytes, so saveAsGrid converts it with fromUtf8; fromLatin1, which serves the
    // field names, would garble the Chinese.
    const char* caption;
};
const SaveAsColumn kSaveAsTemplateColumns[] = {{"MBNRBZ", "内容"},   {"MBMC00", "模板名称"}, {"PYSM00", "拼音码"},
                                               {"WBSM00", "五笔码"}, {"YXBZ00", "有效"},     {"BZ0000", "备注"}};
const SaveAsColumn kSaveAsWesternColumns[] = {{"ZB0000", "组"},
                                              {"YPMC00", "药品名称"},
                                              {"YPGG00", "药品规格"},
                                              {"JL0000", "单次剂量 数量"},
                                              {"JLDW00", "单次剂量 单位"},
                                              {"YPYFMC", "用法"},
                                              {"PCMC00", "频次"},
                                              {"YYSJ00", "用药疗程 数量"},
                                              {"YYSJDW", "用药疗程 单位"},
                                              {"ZSL000", "药品总量 数量"},
                                              {"ZLDW00", "药品总量 单位"},
                                              {"YYZF00", "嘱咐"}};
const SaveAsColumn kSaveAsItemColumns[] = {
    {"CLBZ00", "长临"},          {"ZLXMJC", "项目名称"},      {"PCMC00", "频次"},          {"MCSL00", "每次执行 数量"},
    {"DW0000", "每次执行 单位"}, {"TS0000", "持续时间 数量"}, {"TSDW00", "持续时间 单位"}, {"BZ0000", "备注"}};

// Gives the text a cell shows for a stored value: the two flags become words, decimal numbers lose
// their trailing zeros, other text is trimmed. The herbal preview calls it directly for doses,
// since it does not go through saveAsFill.
QString saveAsCell(const QString& field, const QString& value)
{
    QString t = value.trimmed();
    if (field == QLatin1String("CLBZ00"))
        return t == QLatin1String("0") ? QStringLiteral("长") : t == QLatin1String("1") ? QStringLiteral("临") : t;
    // Whatever is not "1", an empty value included, shows as 无效.
    if (field == QLatin1String("YXBZ00"))
        return t == QLatin1String("1") ? QStringLiteral("有效") : QStringLiteral("无效");
    // Needs a leading digit and a point, so "0.50" is cut to "0.5" while "100" keeps its zeros.
    // ZB0000 is exempt and shows as stored.
    if (field != QLatin1String("ZB0000") && t.contains(u'.') && !t.isEmpty() && t[0].isDigit()) {
        while (t.endsWith(u'0'))
            t.chop(1);
        // A whole number is left with its point: "10.00" has become "10." here and ends as "10".
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

// The column table comes by reference to an array, so N and with it the column count follow the
// table when a column is added.
template <size_t N> QTableWidget* saveAsGrid(const char* name, QWidget* parent, const SaveAsColumn (&columns)[N])
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setColumnCount(int(N));
    QStringList captions;
    for (const SaveAsColumn& c : columns)
        captions << QString::fromUtf8(c.caption);
    g->setHorizontalHeaderLabels(captions);
    return g;
}

// Replaces the grid's rows with those of the result. With keepRow a row also carries its template
// id, which currentTemplateId reads back; the line previews pass false because their rows are not
// templates.
template <size_t N> void saveAsFill(QTableWidget* g, const SaveAsColumn (&columns)[N], DbResult rows, bool keepRow)
{
    g->setRowCount(0);
    int r = 0;
    while (rows.next()) {
        // The row has to exist first, as setItem has no effect outside the table.
        g->setRowCount(r + 1);
        for (int c = 0; c < int(N); ++c) {
            const QString field = QString::fromLatin1(columns[c].field);
            g->setItem(r, c, new QTableWidgetItem(saveAsCell(field, rows.text(field))));
        }
        // Stored under UserRole of the first cell, so the id travels with the row without needing
        // a column.
        if (keepRow)
            g->item(r, 0)->setData(Qt::UserRole, rows.text(QStringLiteral("MBID00")).trimmed());
        ++r;
    }
}

}  // namespace

// The session is kept as a reference, so it has to outlive the dialog. The two command rights go
// to m_rules as they stand at construction.
TfrmYs_SaveAsYzmb::TfrmYs_SaveAsYzmb(DbSession& db, int kind, const QString& source, QWidget* parent)
    : QDialog(parent), m_db(db), m_kind(kind), m_source(source),
      m_rules(db, saveAsCommandEnabled("YS_S_KSCFMBWH"), saveAsCommandEnabled("YS_S_QYCFMBWH"),
              QStringLiteral("处方另存为模板"))
{
    setObjectName(QStringLiteral("frmYs_SaveAsYzmb"));
    setWindowTitle(QStringLiteral("处方另存为模板"));
    resize(960, 620);
    auto* split = new QSplitter(Qt::Horizontal, this);
    TrVwYzMblb = new QTreeWidget(split);
    TrVwYzMblb->setObjectName(QStringLiteral("TrVwYzMblb"));
    TrVwYzMblb->setHeaderHidden(true);
    auto* right = new QWidget(split);
    auto* layout = new QVBoxLayout(right);
    m_ui.DBGridEhYzmb = saveAsGrid("DBGridEhYzmb", right, kSaveAsTemplateColumns);
    layout->addWidget(m_ui.DBGridEhYzmb, 2);
    buildModeBox(right, layout);
    buildHeader(right);
    layout->addWidget(m_ui.PnlYzmb);
    buildLinePages(right);
    layout->addWidget(m_ui.PageControl1, 3);
    // A widget created with the splitter as its parent is in it already; adding it again moves it
    // to the end. Doing so in turn fixes the tree at index 0 and the right side at index 1, which
    // the stretch factor below relies on.
    split->addWidget(TrVwYzMblb);
    split->addWidget(right);
    split->setStretchFactor(1, 3);
    (new QVBoxLayout(this))->addWidget(split);
    // Comes last because it connects widgets that the build methods create.
    connectActions();
}

TfrmYs_SaveAsYzmb::~TfrmYs_SaveAsYzmb() = default;

void TfrmYs_SaveAsYzmb::buildModeBox(QWidget* right, QVBoxLayout* layout)
{
    auto* mode = new QGroupBox(QStringLiteral("保存模式"), right);
    mode->setObjectName(QStringLiteral("RadioGroup1"));
    auto* modeLayout = new QHBoxLayout(mode);
    RadioNew = new QRadioButton(QStringLiteral("新增加模板"), mode);
    RadioNew->setObjectName(QStringLiteral("RadioNew"));
    m_ui.RadioAppend = new QRadioButton(QStringLiteral("追加到已存在的模板"), mode);
    m_ui.RadioAppend->setObjectName(QStringLiteral("RadioAppend"));
    // With appending preset, FormShow finds RadioNew unchecked and hides the header panel, which
    // serves new templates.
    m_ui.RadioAppend->setChecked(true);
    modeLayout->addWidget(RadioNew);
    modeLayout->addWidget(m_ui.RadioAppend);
    modeLayout->addStretch(1);
    BtnSave = new QPushButton(QStringLiteral("保存(&S)"), right);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    // Enter moves from field to field in eventFilter; as an auto-default button of a QDialog this
    // one could be pressed by it.
    BtnSave->setAutoDefault(false);
    modeLayout->addWidget(BtnSave);
    layout->addWidget(mode);
}

void TfrmYs_SaveAsYzmb::buildHeader(QWidget* right)
{
    m_ui.PnlYzmb = new QWidget(right);
    m_ui.PnlYzmb->setObjectName(QStringLiteral("PnlYzmb"));
    auto* header = new QHBoxLayout(m_ui.PnlYzmb);
    header->setContentsMargins(0, 0, 0, 0);
    auto edit = [this](const char* name, int width) {
        auto* e = new QLineEdit(m_ui.PnlYzmb);
        e->setObjectName(QString::fromLatin1(name));
        // A width of 0 leaves the edit free to stretch, as the remark does at the end of the row.
        if (width > 0)
            e->setFixedWidth(width);
        return e;
    };
    EdtMbmc = edit("EdtMbmc", 200);
    m_ui.EdtPysm = edit("EdtPysm", 70);
    m_ui.EdtWbsm = edit("EdtWbsm", 70);
    m_ui.ECmbYxbz = new TExpandComboBox(m_ui.PnlYzmb);
    m_ui.ECmbYxbz->setObjectName(QStringLiteral("ECmbYxbz"));
    m_ui.ECmbYxbz->addItems(ValidFlagNames());
    m_ui.ECmbYxbz->Values = ValidFlagCodes();
    m_ui.EdtBz = edit("EdtBz", 0);
    // Kept out of the layout because it takes over the geometry of EdtMbmc when opened; a layout
    // would give it a place of its own.
    m_ui.InpEdtMBMC = new TInputEditBDE(m_ui.PnlYzmb);
    m_ui.InpEdtMBMC->setObjectName(QStringLiteral("InpEdtMBMC"));
    {
        TQueryOption o;
        o.TableName = QStringLiteral("vw_ys_jbzdzd");
        // Each entry adds four strings: field, caption, width and a flag. The flag is 否 for a
        // width of 0, as with SFCRB0, and 是 otherwise.
        for (const auto& [field, caption, width] :
             {std::tuple{"JBMC00", "疾病名称", "200"}, std::tuple{"ICD900", "诊断码", "80"},
              std::tuple{"PYSM00", "拼音首码", "80"}, std::tuple{"WBSM00", "五笔首码", "80"},
              std::tuple{"SFCRB0", "SFCRB0", "0"}})
            o.FieldList << QString::fromLatin1(field) << QString::fromUtf8(caption) << QString::fromLatin1(width)
                        << (QLatin1String(width) == QLatin1String("0") ? QStringLiteral("否") : QStringLiteral("是"));
        // Five columns of four strings make 20 entries, which gives 5, so the four strings per
        // column must be kept when a column is added.
        o.FieldNumber = int(o.FieldList.size() / 4);
        o.InputFieldBM = QStringLiteral("ICD900");
        o.InputFieldMC = QStringLiteral("JBMC00");
        o.InputFieldPYM = QStringLiteral("PYSM00");
        o.InputFieldWBM = QStringLiteral("WBSM00");
        o.ColorFieldName = QStringLiteral("COLOUR");
        m_ui.InpEdtMBMC->setQueryOption(o);
    }
    m_ui.InpEdtMBMC->InputFieldIndex = svPYM;
    m_ui.InpEdtMBMC->setSession(&m_db);
    m_ui.InpEdtMBMC->hide();
    header->addWidget(new QLabel(QStringLiteral("模板名称"), m_ui.PnlYzmb));
    header->addWidget(EdtMbmc);
    header->addWidget(new QLabel(QStringLiteral("拼音码"), m_ui.PnlYzmb));
    header->addWidget(m_ui.EdtPysm);
    header->addWidget(new QLabel(QStringLiteral("五笔码"), m_ui.PnlYzmb));
    header->addWidget(m_ui.EdtWbsm);
    header->addWidget(new QLabel(QStringLiteral("有效"), m_ui.PnlYzmb));
    header->addWidget(m_ui.ECmbYxbz);
    header->addWidget(new QLabel(QStringLiteral("备注"), m_ui.PnlYzmb));
    header->addWidget(m_ui.EdtBz, 1);
}

void TfrmYs_SaveAsYzmb::buildLinePages(QWidget* right)
{
    const OrderLinePages p = BuildOrderLinePages(
        right, {"PageControl1", {"TsXymx", "TsZlmx", "TsCymx"}, {"DBGridEhXYmx", "DBGridEhZlmx", "TsGridCymx"}, true},
        [](OrderLinePages::Kind kind, const char* name, QWidget* page) -> QTableWidget* {
            if (kind == OrderLinePages::Western)
                return saveAsGrid(name, page, kSaveAsWesternColumns);
            if (kind == OrderLinePages::Items)
                return saveAsGrid(name, page, kSaveAsItemColumns);
            // Three drug slots a row, the drug's id hidden.
            auto* herbal = new QTableWidget(0, 15, page);
            herbal->setObjectName(QString::fromLatin1(name));
            herbal->setEditTriggers(QAbstractItemView::NoEditTriggers);
            // A slot takes five columns with the id second, so columns 1, 6 and 11 are hidden.
            // ShowTemplateLines writes its cells in the same layout.
            for (int i = 0; i < 3; ++i)
                herbal->setColumnHidden(i * 5 + 1, true);
            return herbal;
        });
    m_ui.PageControl1 = p.tabs;
    // FormShow picks the page from m_kind, so the user gets no tabs to switch with.
    m_ui.PageControl1->tabBar()->hide();
    m_ui.TsXymx = p.pages[OrderLinePages::Western];
    m_ui.TsZlmx = p.pages[OrderLinePages::Items];
    m_ui.TsCymx = p.pages[OrderLinePages::Herbal];
    m_ui.DBGridEhXYmx = p.grids[OrderLinePages::Western];
    m_ui.DBGridEhZlmx = p.grids[OrderLinePages::Items];
    m_ui.TsGridCymx = p.grids[OrderLinePages::Herbal];
    m_ui.ECmbZjyf = p.usage;
    EdtTs = p.doses;
    m_ui.EdtYyzf = p.advice;
}

void TfrmYs_SaveAsYzmb::connectActions()
{
    connect(TrVwYzMblb, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node, QTreeWidgetItem*) { guardedRun([this, node] { TrVwYzMblbChange(node); }); });
    // m_filling holds the handler back while saveAsFill rebuilds the rows, when a row may be
    // current before its template id is stored.
    connect(m_ui.DBGridEhYzmb, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_filling)
            guardedRun([this] { ShowTemplateLines(); });
    });
    // The two radio buttons share a parent and exclude each other, so a switch either way toggles
    // RadioNew and one connection is enough.
    connect(RadioNew, &QRadioButton::toggled, this, &TfrmYs_SaveAsYzmb::RadioGroup1Click);
    // textChanged also fires for setText, so a name taken from the look-up gets its codes just as
    // a typed one does.
    connect(EdtMbmc, &QLineEdit::textChanged, this, [this] { guardedRun([this] { EdtMbmcChange(); }); });
    connect(BtnSave, &QPushButton::clicked, this, &TfrmYs_SaveAsYzmb::BtnSaveClick);
    for (QWidget* w : std::initializer_list<QWidget*>{EdtMbmc, m_ui.EdtPysm, m_ui.EdtWbsm, m_ui.ECmbYxbz, m_ui.EdtBz,
                                                      m_ui.InpEdtMBMC})
        w->installEventFilter(this);
    connect(m_ui.InpEdtMBMC, &QLineEdit::returnPressed, this,
            [this] { guardedRun([this] { ReturnFromLookup(true); }); });
}

// Runs a handler's body and shows a DbError as a message, because an exception must not escape
// from a slot into Qt's event loop. Calls may nest: FormShow selects a node whose handler is
// guarded itself, so an error there is reported without ending FormShow.
void TfrmYs_SaveAsYzmb::guardedRun(const std::function<void()>& run)
{
    try {
        run();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

void TfrmYs_SaveAsYzmb::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A show event comes again after each hide; m_shown limits the placing and the reading to the
    // first.
    if (m_shown)
        return;
    m_shown = true;
    // Centres the dialog on the main window. With the main window at (100, 100), 1000 by 800, its
    // centre is (599, 499); the dialog's own centre at 960 by 620 is (479, 309), so it moves to
    // (120, 190).
    if (QWidget* main = MainFormWidget(); main && main != this)
        move(main->geometry().center() - rect().center());
    guardedRun([this] { FormShow(); });
}

void TfrmYs_SaveAsYzmb::FormShow()
{
    // The preview page of what is saved.
    m_ui.PageControl1->setCurrentIndex(m_kind == SaveHerbal ? 2 : m_kind == SaveRequests ? 1 : 0);
    m_ui.TsGridCymx->setRowCount(0);
    // The roots are seen to first, because the tree is built from the rows read right after.
    // CreateTreeView fills the widget and CategoryCodes together.
    m_rules.EnsureRoots();
    CreateTreeView(m_rules.CategoryRows(), QStringLiteral("mblbmc"), false, false, CategoryCodes, TrVwYzMblb, {}, {},
                   QStringLiteral("mblbbh"));
    // Filled before a node is selected: showing herbal lines picks a usage here by its code, which
    // needs the entries in place.
    FillExpandComboBox(m_ui.ECmbZjyf, "vw_zs_cyzjyf", {}, "ypyfmc", "yfid00", 0, false, {}, &m_db);
    m_ui.PnlYzmb->setVisible(RadioNew->isChecked());
    if (TrVwYzMblb->topLevelItemCount() > 0)
        TrVwYzMblb->setCurrentItem(TrVwYzMblb->topLevelItem(0));
    const QString doses = EdtTs->text();
    ResetHeader();
    EdtTs->setText(doses);
    if (m_ui.DBGridEhYzmb->rowCount() > 0)
        m_ui.DBGridEhYzmb->setCurrentCell(0, 1);
    // ResetHeader has emptied the line grids, and setting a cell that is already current sends no
    // signal, so the lines are read again directly.
    ShowTemplateLines();
}

void TfrmYs_SaveAsYzmb::TrVwYzMblbChange(QTreeWidgetItem* node)
{
    // Without a usable node the last category code stays in place, which is why BtnSaveClick asks
    // for the current item before using it.
    if (!node || node->text(0).isEmpty())
        return;
    // An index outside the list gives an empty code, as value() returns a default there.
    CurrentCategoryCode = CategoryCodes.value(TreeAbsoluteIndex(node));
    m_filling = true;
    saveAsFill(m_ui.DBGridEhYzmb, kSaveAsTemplateColumns, m_rules.TemplatesOf(CurrentCategoryCode), true);
    m_filling = false;
    if (m_ui.DBGridEhYzmb->rowCount() > 0)
        m_ui.DBGridEhYzmb->setCurrentCell(0, 1);
    // Called directly as well, because an empty category makes no cell current and so sends no
    // signal; the western and item grids are then cleared.
    ShowTemplateLines();
}

// Empty when no row is current, which ShowTemplateLines takes as nothing to read.
QString TfrmYs_SaveAsYzmb::currentTemplateId() const
{
    const int row = m_ui.DBGridEhYzmb->currentRow();
    return row >= 0 && m_ui.DBGridEhYzmb->item(row, 0) ? m_ui.DBGridEhYzmb->item(row, 0)->data(Qt::UserRole).toString()
                                                       : QString();
}

void TfrmYs_SaveAsYzmb::ShowTemplateLines()
{
    const QString id = currentTemplateId();
    m_ui.DBGridEhXYmx->setRowCount(0);
    m_ui.DBGridEhZlmx->setRowCount(0);
    if (id.isEmpty())
        return;
    if (m_kind == SaveWestern)
        saveAsFill(m_ui.DBGridEhXYmx, kSaveAsWesternColumns, m_rules.WesternLines(id), false);
    else if (m_kind == SaveRequests)
        saveAsFill(m_ui.DBGridEhZlmx, kSaveAsItemColumns, m_rules.ItemLines(id), false);
    else if (m_kind == SaveHerbal) {
        m_ui.TsGridCymx->setRowCount(0);
        DbResult lines = m_rules.HerbalLines(id);
        int n = 0;
        while (lines.next()) {
            // Three drugs share a row with five cells each: the fifth drug (n = 4) goes to row 1
            // and starts at column 5.
            const int row = n / 3;
            const int col = (n % 3) * 5;
            if (m_ui.TsGridCymx->rowCount() <= row)
                m_ui.TsGridCymx->setRowCount(row + 1);
            const QStringList cells{
                lines.text(QStringLiteral("YPMC00")).trimmed(), lines.text(QStringLiteral("YPNM00")).trimmed(),
                saveAsCell(QStringLiteral("JL0000"), lines.text(QStringLiteral("JL0000"))),
                lines.text(QStringLiteral("JLDW00")).trimmed(), lines.text(QStringLiteral("XMYFMC")).trimmed()};
            for (int k = 0; k < 5; ++k)
                m_ui.TsGridCymx->setItem(row, col + k, new QTableWidgetItem(cells[k]));
            // There is one editor each for doses, advice and usage, so the template's first line
            // supplies them.
            if (n == 0) {
                EdtTs->setText(saveAsCell(QStringLiteral("TS0000"), lines.text(QStringLiteral("TS0000"))));
                m_ui.EdtYyzf->setText(lines.text(QStringLiteral("YYZF00")).trimmed());
                m_ui.ECmbZjyf->selectValue(lines.text(QStringLiteral("YFID00")).trimmed());
            }
            ++n;
        }
    }
}

void TfrmYs_SaveAsYzmb::RadioGroup1Click()
{
    m_ui.PnlYzmb->setVisible(RadioNew->isChecked());
}

// Recomputes both codes whenever the name changes and overwrites what was typed into them, so a
// code corrected by hand lasts until the next change of the name.
void TfrmYs_SaveAsYzmb::EdtMbmcChange()
{
    QString pinyin;
    QString wubi;
    TemplateNameCodes(m_db, EdtMbmc->text(), pinyin, wubi);
    m_ui.EdtPysm->setText(pinyin);
    m_ui.EdtWbsm->setText(wubi);
}

void TfrmYs_SaveAsYzmb::ResetHeader()
{
    // The name goes first: clearing it runs EdtMbmcChange, which writes the two codes cleared
    // after it.
    EdtMbmc->clear();
    m_ui.EdtPysm->clear();
    m_ui.EdtWbsm->clear();
    m_ui.EdtBz->clear();
    // "1" is the code that the template list shows as 有效.
    m_ui.ECmbYxbz->selectValue(QStringLiteral("1"));
    m_ui.DBGridEhXYmx->setRowCount(0);
    m_ui.DBGridEhZlmx->setRowCount(0);
    m_ui.TsGridCymx->setRowCount(0);
}

void TfrmYs_SaveAsYzmb::EdtMbmcKeyDown()
{
    // Both boxes are children of PnlYzmb, so the geometry carries over as it is; raise() then puts
    // the look-up above its sibling.
    m_ui.InpEdtMBMC->setGeometry(EdtMbmc->geometry());
    m_ui.InpEdtMBMC->clear();
    m_ui.InpEdtMBMC->SelectedValues.clear();
    m_ui.InpEdtMBMC->show();
    m_ui.InpEdtMBMC->raise();
    m_ui.InpEdtMBMC->setFocus(Qt::OtherFocusReason);
}

// Closes the look-up and returns to the name box. The name is replaced when keepChoice is set, a
// choice was made and the look-up's text is not blank; otherwise it stays. A call that finds the
// look-up already hidden does nothing, so one choice is not taken twice.
void TfrmYs_SaveAsYzmb::ReturnFromLookup(bool keepChoice)
{
    if (!m_ui.InpEdtMBMC->isVisible())
        return;
    QString name;
    if (keepChoice && !m_ui.InpEdtMBMC->SelectedValues.isEmpty() && !m_ui.InpEdtMBMC->text().trimmed().isEmpty())
        name = m_ui.InpEdtMBMC->SelectedValues.value(0).trimmed();
    // The chosen name was copied out above, because the look-up and its choice are emptied here
    // for the next opening.
    m_ui.InpEdtMBMC->hide();
    m_ui.InpEdtMBMC->clear();
    m_ui.InpEdtMBMC->SelectedValues.clear();
    if (!name.isEmpty())
        EdtMbmc->setText(name);
    EdtMbmc->setFocus();
    // Puts the cursor at the end without a selection, so typing on does not replace the name.
    EdtMbmc->end(false);
}

bool TfrmYs_SaveAsYzmb::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_ui.InpEdtMBMC && e->type() == QEvent::FocusOut && m_ui.InpEdtMBMC->isVisible()) {
        // Leaving the look-up after a choice takes the chosen name.
        guardedRun([this] { ReturnFromLookup(true); });
        // Not consumed, so the look-up still handles its own loss of focus.
        return false;
    }
    if (e->type() == QEvent::KeyPress && watched != m_ui.InpEdtMBMC) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Consumed, so the space opens the look-up and is not typed into the name.
        if (k->key() == Qt::Key_Space && watched == EdtMbmc) {
            EdtMbmcKeyDown();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == m_ui.EdtBz) {
                // The remark ends the header: on to the preview of the page shown.
                if (QWidget* page = m_ui.PageControl1->currentWidget())
                    if (QWidget* grid = page->findChild<QTableWidget*>())
                        grid->setFocus();
            } else {
                focusNextChild();
            }
            return true;
        }
        if (k->key() == Qt::Key_Space && watched == m_ui.ECmbYxbz) {
            m_ui.ECmbYxbz->showPopup();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmYs_SaveAsYzmb::BtnSaveClick()
{
    TemplateHeader header;
    header.name = EdtMbmc->text();
    header.pinyin = m_ui.EdtPysm->text();
    header.wubi = m_ui.EdtWbsm->text();
    header.valid = m_ui.ECmbYxbz->currentValue();
    header.remark = m_ui.EdtBz->text();
    const bool append = m_ui.RadioAppend->isChecked();
    // CurrentCategoryCode outlives the selection, so an empty code is passed when no node is
    // current.
    const QString category = TrVwYzMblb->currentItem() ? CurrentCategoryCode : QString();
    HeaderField refused = HeaderField::None;
    // The dialog closes once Save reports success. Otherwise it stays open with the input kept,
    // and the focus goes to the field returned in refused.
    if (m_rules.Save(m_kind, m_source, category, append, currentTemplateId(), header, refused)) {
        accept();
        return;
    }
    if (!header.valid.isEmpty())
        m_ui.ECmbYxbz->selectValue(header.valid);
    switch (refused) {
    case HeaderField::Name:
        EdtMbmc->setFocus();
        break;
    case HeaderField::Pinyin:
        m_ui.EdtPysm->setFocus();
        break;
    case HeaderField::Wubi:
        m_ui.EdtWbsm->setFocus();
        break;
    // A refusal that concerns none of these fields leaves the focus where it is.
    case HeaderField::None:
        break;
    }
}

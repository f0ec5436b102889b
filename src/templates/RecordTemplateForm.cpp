/*
 * Lays out a medical record as an editable form with a first-visit and a follow-up tab, and moves
 * it to and from RecordContent. ShowContent clears everything, fills one page and hides the other;
 * ActiveContent reads back the page that is shown. Both pages' diagnosis grids sit on the same two
 * models, one western and one TCM, so a diagnosis edited on one page is there on the other. An
 * event filter routes Enter and Tab between editors, appends grid rows and opens a lookup over the
 * name cell. Before reading, a caller ends open cell edits with FinishGridEdits and then runs
 * CheckDiagnoses.
 */
#include "templates/RecordTemplateForm.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputEditBDE.h"
#include "widgets/RichTextToolbar.h"
#include "widgets/RtfCodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <array>

namespace {

// The diagnosis columns of a list.
enum WrtColumn { WrtCategory, WrtName, WrtIcd, WrtDescription, WrtColumns };

// The code is what rows store and the checks compare; the name is for display alone.
struct WrtCategoryName {
    const char* code;
    const char* name;
};
const WrtCategoryName kWrtWestern[] = {{"3", "主要"}, {"4", "其它"}, {"5", "丛属"}};
const WrtCategoryName kWrtTcm[] = {{"1", "疾病"}, {"2", "证候"}};

// Turns a stored category code into its display name within one family. A code the family does not
// list comes back unchanged: "3" reads "主要" in the western list but stays "3" in the TCM list, so
// an unexpected value remains visible.
QString WrtCategoryText(bool western, const QString& code)
{
    if (western) {
        for (const auto& c : kWrtWestern)
            if (code == QLatin1String(c.code))
                return QString::fromUtf8(c.name);
    } else {
        for (const auto& c : kWrtTcm)
            if (code == QLatin1String(c.code))
                return QString::fromUtf8(c.name);
    }
    return code;
}

// The category cell: the names in a pick list, the code kept under the name.
class WrtCategoryDelegate : public QStyledItemDelegate {
public:
    WrtCategoryDelegate(bool western, QObject* parent) : QStyledItemDelegate(parent), m_western(western) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Each entry carries its code as user data, which findData and currentData rely on in the
        // two methods below.
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("CategoryPick"));
        if (m_western)
            for (const auto& c : kWrtWestern)
                box->addItem(QString::fromUtf8(c.name), QString::fromLatin1(c.code));
        else
            for (const auto& c : kWrtTcm)
                box->addItem(QString::fromUtf8(c.name), QString::fromLatin1(c.code));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // findData gives -1 for a missing or unknown code; qMax turns that into the first entry,
        // so the box never opens without a selection.
        box->setCurrentIndex(qMax(0, box->findData(index.data(Qt::UserRole))));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // Both roles have to change together: CheckDiagnoses and ActiveContent read the code under
        // UserRole, while the cell paints the name.
        model->setData(index, box->currentData(), Qt::UserRole);
        model->setData(index, box->currentText(), Qt::DisplayRole);
    }

private:
    bool m_western;
};

QTextEdit* WrtRich(QWidget* parent, const char* name, int minHeight = 60)
{
    auto* e = new QTextEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAcceptRichText(true);
    e->setMinimumHeight(minHeight);
    e->setAttribute(Qt::WA_InputMethodEnabled, true);
    return e;
}

// Makes a narrow box for one vital sign. Lengths are 4 with a decimal for temperature ("36.5"), 3
// for values up to 999 and 2 for values up to 99. The validator restrains typing only; text set by
// program passes it, though it is still cut to the maximum length.
QLineEdit* WrtNumber(QWidget* parent, const char* name, int length, bool decimal)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(length);
    e->setFixedWidth(48);
    if (decimal)
        e->setValidator(new QDoubleValidator(0, 99.9, 1, e));
    else
        e->setValidator(new QIntValidator(0, length >= 3 ? 999 : 99, e));
    return e;
}

QComboBox* WrtBox(QWidget* parent, const char* name)
{
    auto* b = new QComboBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumWidth(90);
    return b;
}

// Selects a stored value. One that the dictionary does not hold is added to the box, so an older
// record still shows it and ActiveContent can return it unaltered. Such an entry stays in the box
// afterwards. Index 0 is the empty entry made by fillDictionaryBoxes.
void WrtSetBox(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    if (i >= 0) {
        box->setCurrentIndex(i);
    } else if (!text.isEmpty()) {
        box->addItem(text);
        box->setCurrentIndex(box->count() - 1);
    } else {
        box->setCurrentIndex(0);
    }
}

// A template section as its editor holds it: the bytes it was loaded from while it is
// unedited (a rename or a save without an edit keeps what another program wrote), else
// the editor's text as RTF (nothing for an empty one).
QByteArray WrtRtf(QTextEdit* edit)
{
    const QTextDocument& doc = *edit->document();
    if (KeepsStoredRtf(doc))
        return StoredRtf(doc);
    return doc.isEmpty() ? QByteArray() : DocumentToRtf(doc);
}

// The counterpart of WrtRtf: loading by this route is what allows the original bytes to be
// returned while the section is unedited.
void WrtLoadRtf(QTextEdit* edit, const QByteArray& rtf)
{
    LoadStoredRtf(*edit->document(), rtf);
}

// The examination block of a page: the vital signs in a row, tongue, coating and pulse
// on their panel, then the examination's text; built into host's layout.
struct WrtExamNames {
    // Filled by position at both call sites, so a new or moved member must be matched there; the
    // strings are all of one type and the compiler would not notice a swap.
    const char *temperature, *pulseRate, *respiration, *systolic, *diastolic;
    const char *panel, *tongue, *coating, *pulse, *text;
};
// Hands the created widgets back to the page, which copies them into its own members; the Qt
// parents own them.
struct WrtExamWidgets {
    QLineEdit *temperature, *pulseRate, *respiration, *systolic, *diastolic;
    QWidget* panel;
    QComboBox *tongue, *coating, *pulse;
    QTextEdit* text;
    QLabel* pressureUnit;
};

WrtExamWidgets WrtExamination(QWidget* host, QVBoxLayout* into, const WrtExamNames& n)
{
    WrtExamWidgets w{};
    auto* vitals = new QHBoxLayout;
    w.temperature = WrtNumber(host, n.temperature, 4, true);
    w.pulseRate = WrtNumber(host, n.pulseRate, 3, false);
    w.respiration = WrtNumber(host, n.respiration, 2, false);
    w.systolic = WrtNumber(host, n.systolic, 3, false);
    w.diastolic = WrtNumber(host, n.diastolic, 3, false);
    // Each label closes the previous field with its unit and opens the next: "℃,P" stands after
    // the temperature box and before the pulse box. Reordering the fields therefore means
    // rewriting the labels.
    const std::pair<const char*, QLineEdit*> row[] = {{"T", w.temperature},
                                                      {"℃,P", w.pulseRate},
                                                      {"次/分,R", w.respiration},
                                                      {"次/分,BP", w.systolic},
                                                      {"/", w.diastolic}};
    for (const auto& [label, edit] : row) {
        vitals->addWidget(new QLabel(QString::fromUtf8(label), host));
        vitals->addWidget(edit);
    }
    w.pressureUnit = new QLabel(QStringLiteral("mmHg"), host);
    vitals->addWidget(w.pressureUnit);
    vitals->addStretch(1);
    into->addLayout(vitals);
    // Tongue, coating and pulse share a panel of their own so ShowTcmPanels can hide them with
    // their labels in one call.
    w.panel = new QWidget(host);
    w.panel->setObjectName(QLatin1String(n.panel));
    auto* sx = new QHBoxLayout(w.panel);
    sx->setContentsMargins(0, 0, 0, 0);
    w.tongue = WrtBox(w.panel, n.tongue);
    w.coating = WrtBox(w.panel, n.coating);
    w.pulse = WrtBox(w.panel, n.pulse);
    const std::pair<const char*, QComboBox*> boxes[] = {{"舌质", w.tongue}, {"舌苔", w.coating}, {"脉", w.pulse}};
    for (const auto& [label, box] : boxes) {
        sx->addWidget(new QLabel(QString::fromUtf8(label), w.panel));
        sx->addWidget(box);
    }
    sx->addStretch(1);
    into->addWidget(w.panel);
    w.text = WrtRich(host, n.text);
    into->addWidget(w.text);
    return w;
}

// Appends one diagnosis row with the code kept beneath the category name. The items must follow
// the order of WrtColumn, because all later access is by those column numbers.
void WrtAppendDiagnosis(QStandardItemModel* model, bool western, const QString& category, const QString& name,
                        const QString& icd, const QString& description)
{
    auto* c = new QStandardItem(WrtCategoryText(western, category));
    c->setData(category, Qt::UserRole);
    model->appendRow({c, new QStandardItem(name), new QStandardItem(icd), new QStandardItem(description)});
}

}  // namespace

RecordTemplateForm::RecordTemplateForm(DbSession& db, bool withToolbar, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RecordForm"));
    // The models come before the pages, since diagnosisGrid attaches them while the pages are
    // being built.
    m_ui.QueryXyzd = new QStandardItemModel(0, WrtColumns, this);
    m_ui.QueryXyzd->setObjectName(QStringLiteral("QueryXyzd"));
    m_ui.QueryZyzd = new QStandardItemModel(0, WrtColumns, this);
    m_ui.QueryZyzd->setObjectName(QStringLiteral("QueryZyzd"));
    for (QStandardItemModel* m : {m_ui.QueryXyzd, m_ui.QueryZyzd})
        m->setHorizontalHeaderLabels(
            {QStringLiteral("类别"), QStringLiteral("诊断名称"), QStringLiteral("诊断码"), QStringLiteral("描述")});

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    if (withToolbar) {
        m_ui.RichBar = new RichTextToolbar(this);
        l->addWidget(m_ui.RichBar);
    }
    m_ui.PgConBl = new QTabWidget(this);
    m_ui.PgConBl->setObjectName(QStringLiteral("PgConBl"));
    m_ui.TsCz = new QWidget;
    m_ui.TsCz->setObjectName(QStringLiteral("TsCz"));
    m_ui.TsFz = new QWidget;
    m_ui.TsFz->setObjectName(QStringLiteral("TsFz"));
    m_ui.PgConBl->addTab(m_ui.TsCz, QStringLiteral("初诊"));
    m_ui.PgConBl->addTab(m_ui.TsFz, QStringLiteral("复诊"));
    l->addWidget(m_ui.PgConBl, 1);
    buildFirstVisitPage();
    buildFollowUpPage();

    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("宋体")});
    // A configured size of zero or less falls back to 11 points.
    f.setFontPointSize(WsParams.YS_BLFONTSIZE > 0 ? WsParams.YS_BLFONTSIZE : 11);
    // richEdits returns the page members, so this loop has to wait until both pages exist. The
    // event filter lets the toolbar follow the focus.
    for (QTextEdit* e : richEdits()) {
        e->setCurrentCharFormat(f);
        e->installEventFilter(this);
    }
    if (m_ui.RichBar)
        m_ui.RichBar->SetTarget(m_ui.REdtBs);
    // These take part in the Enter route of editorKey. The complaint line and the diagnosis grids
    // are missing here because they install the filter where they are created.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_ui.UEdtWd, m_ui.UEdtXl, m_ui.UEdtHx, m_ui.UEdtSsy, m_ui.UEdtSzy, m_ui.ECmbSz,
                                         m_ui.ECmbSt, m_ui.EcmbMx, m_ui.UEdtFzWd, m_ui.UEdtFzXl, m_ui.UEdtFzHx,
                                         m_ui.UEdtFzSsy, m_ui.UEdtFzSzy, m_ui.ECmbFzSz, m_ui.ECmbFzst, m_ui.ECmbFzMx})
        w->installEventFilter(this);
    fillDictionaryBoxes(db);
    buildLookups();
}

void RecordTemplateForm::buildLookups()
{
    // Flattens rows of four strings into one list, the form in which TQueryOption receives its
    // fields.
    auto fields = [](std::initializer_list<std::array<const char*, 4>> rows) {
        QStringList list;
        for (const auto& r : rows)
            for (const char* x : r)
                list << QString::fromUtf8(x);
        return list;
    };
    // Name and code must remain the first two fields, in that order, because closeLookup takes the
    // chosen entry's values 0 and 1. The search list below follows another order: code, name,
    // pinyin initials, five-stroke initials.
    m_ui.InpEdtXyzd = makeLookup(
        "InpEdtXyzd", QStringLiteral("vw_ys_jbzdzd"),
        fields({{"JBMC00", "疾病名称", "200", "是"},
                {"ICD900", "诊断码", "80", "是"},
                {"PYSM00", "拼音首码", "80", "是"},
                {"WBSM00", "五笔首码", "80", "是"}}),
        {QStringLiteral("ICD900"), QStringLiteral("JBMC00"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00")});
    m_ui.InpEdtZyjbzd = makeLookup(
        "InpEdtZyjbzd", QStringLiteral("vw_bm_zyjbzd"),
        fields({{"JBMC00", "疾病名称", "200", "是"},
                {"JBBH00", "诊断码", "80", "是"},
                {"PYSM00", "拼音首码", "80", "是"},
                {"WBSM00", "五笔首码", "80", "是"}}),
        {QStringLiteral("JBBH00"), QStringLiteral("JBMC00"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00")});
    m_ui.InpEdtZyZhzd = makeLookup(
        "InpEdtZyZhzd", QStringLiteral("vw_bm_zyzhzd"),
        fields({{"ZHMC00", "症候诊断名称", "200", "是"},
                {"ZHBH00", "症候诊断码", "80", "是"},
                {"PYSM00", "拼音首码", "80", "是"},
                {"WBSM00", "五笔首码", "80", "是"}}),
        {QStringLiteral("ZHBH00"), QStringLiteral("ZHMC00"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00")});
}

// Makes one hidden lookup box that is reused for every row. It is a child of the form, not of a
// grid, so it can be placed over whichever grid asks for it.
TInputEditBDE* RecordTemplateForm::makeLookup(const char* name, const QString& table, const QStringList& fields,
                                              const QStringList& search)
{
    auto* e = new TInputEditBDE(this);
    e->setObjectName(QString::fromLatin1(name));
    TQueryOption o;
    o.RecordNumber = 30;
    o.TableName = table;
    o.FieldList = fields;
    // Four strings describe one field, so the 16 strings of each lookup here give 4 fields.
    o.FieldNumber = int(fields.size() / 4);
    o.InputFieldBM = search.value(0);
    o.InputFieldMC = search.value(1);
    o.InputFieldPYM = search.value(2);
    o.InputFieldWBM = search.value(3);
    e->setQueryOption(o);
    e->InputFieldIndex = svPYM;
    e->hide();
    connect(e, &QLineEdit::returnPressed, this, [this, e] { closeLookup(e, true); });
    // Qt emits this signal after Enter as well as on loss of focus. After Enter the box is already
    // hidden by closeLookup, and the visibility test stops a second pass; the focus test limits
    // the rest to a box the user has left.
    connect(e, &QLineEdit::editingFinished, this, [this, e] {
        if (e->isVisible() && !e->hasFocus())
            closeLookup(e, true);
    });
    return e;
}

// Places the matching lookup over the name cell of the current row and gives it the focus.
// closeLookup later writes the choice back; without a current cell nothing opens.
void RecordTemplateForm::ShowDiagnosisLookup(QTableView* grid)
{
    auto* model = static_cast<QStandardItemModel*>(grid->model());
    const QModelIndex at = grid->currentIndex();
    if (!at.isValid())
        return;
    const int row = at.row();
    TInputEditBDE* edit = m_ui.InpEdtXyzd;
    // Western rows share one lookup. For TCM the row's category decides: "1" searches the
    // diseases, any other code the syndromes, so the category should be set before the name is
    // looked up.
    if (model == m_ui.QueryZyzd)
        edit = model->item(row, WrtCategory)->data(Qt::UserRole).toString() == QStringLiteral("1") ? m_ui.InpEdtZyjbzd
                                                                                                   : m_ui.InpEdtZyZhzd;
    // Grid and row are remembered because the choice arrives later, through a signal that carries
    // neither.
    m_lookupGrid = grid;
    m_lookupRow = row;
    // The cell rectangle is relative to the viewport and must be mapped to the form, the parent of
    // the lookup box. The width is at least 160 before 3 pixels are added each way: a cell of 120
    // by 24 gets a box of 163 by 27.
    const QRect cell = grid->visualRect(model->index(row, WrtName));
    const QPoint topLeft = grid->viewport()->mapTo(this, cell.topLeft());
    // Values left from an earlier lookup would otherwise be written into this row if the user
    // leaves without choosing.
    edit->SelectedValues.clear();
    edit->setGeometry(QRect(topLeft, QSize(std::max(cell.width(), 160), cell.height()) + QSize(3, 3)));
    edit->clear();
    // The box is shown before it is given the focus, as a hidden widget cannot hold it, and raised
    // so that the grid does not cover it.
    edit->show();
    edit->raise();
    edit->setFocus(Qt::OtherFocusReason);
    edit->end(false);
}

// Ends a lookup, copying the chosen name and code into the remembered row if there is a choice,
// and returns to the grid. A call on a box that is already hidden does nothing, so the two signals
// from makeLookup may both arrive.
void RecordTemplateForm::closeLookup(TInputEditBDE* edit, bool keepChoice)
{
    if (!edit->isVisible())
        return;
    QTableView* grid = m_lookupGrid;
    auto* model = grid ? static_cast<QStandardItemModel*>(grid->model()) : nullptr;
    // The row is checked against the present row count, since rows may have gone while the lookup
    // was open. With nothing selected the row keeps its former name and code.
    if (keepChoice && model && m_lookupRow >= 0 && m_lookupRow < model->rowCount() && !edit->SelectedValues.isEmpty()) {
        // The entry's name and code: the first two columns of the lookup.
        model->item(m_lookupRow, WrtName)->setText(edit->SelectedValues.value(0));
        model->item(m_lookupRow, WrtIcd)->setText(edit->SelectedValues.value(1).trimmed());
    }
    edit->SelectedValues.clear();
    edit->clear();
    edit->hide();
    m_lookupGrid = nullptr;
    // Focus returns to the same name cell, so Enter or Down can go straight on to the next
    // diagnosis.
    if (grid) {
        grid->setFocus();
        if (model && m_lookupRow >= 0)
            grid->setCurrentIndex(model->index(m_lookupRow, WrtName));
    }
}

// The list behind formatting, clearing, read-only state and toolbar targeting. A rich editor added
// to a page has to be added here too, or those steps pass it by.
QList<QTextEdit*> RecordTemplateForm::richEdits() const
{
    return {m_ui.REdtBs, m_ui.REdtTgjc, m_ui.REdtJyjc, m_ui.REdtCl, m_ui.REdtBqbh, m_ui.REdtFztgjc, m_ui.REdtFzcl};
}

QTableView* RecordTemplateForm::diagnosisGrid(QWidget* parent, const char* name, QStandardItemModel* model,
                                              bool western)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QLatin1String(name));
    // The model is attached before columns are hidden or sized, because the header has no columns
    // to act on until then.
    g->setModel(model);
    g->setItemDelegateForColumn(WrtCategory, new WrtCategoryDelegate(western, g));
    // Code and description are hidden in the view only; the model still holds them, and
    // ActiveContent returns them with the row.
    g->hideColumn(WrtIcd);
    g->hideColumn(WrtDescription);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setColumnWidth(WrtCategory, 70);
    g->setMinimumHeight(70);
    // Grids start without cell editing; SetEditorsEditable switches it on.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->installEventFilter(this);
    return g;
}

void RecordTemplateForm::buildFirstVisitPage()
{
    auto* scroll = new QScrollArea(m_ui.TsCz);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    int row = 0;
    // Puts a caption into the current row. It captures row by reference and does not advance it;
    // the field added next does so with row++, so each caption must come just before its field.
    auto label = [&](const QString& text) {
        auto* l = new QLabel(text, page);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        g->addWidget(l, row, 0);
    };
    label(QStringLiteral("主诉："));
    m_ui.REdtZs = new QLineEdit(page);
    m_ui.REdtZs->setObjectName(QStringLiteral("REdtZs"));
    // The limit also cuts text set by program: a longer complaint is shown, and read back, with
    // its first 200 characters.
    m_ui.REdtZs->setMaxLength(200);
    m_ui.REdtZs->installEventFilter(this);
    g->addWidget(m_ui.REdtZs, row++, 1);
    label(QStringLiteral("病史："));
    m_ui.REdtBs = WrtRich(page, "REdtBs");
    g->addWidget(m_ui.REdtBs, row++, 1);
    label(QStringLiteral("体格检查："));
    auto* exam = new QWidget(page);
    auto* ev = new QVBoxLayout(exam);
    ev->setContentsMargins(0, 0, 0, 0);
    // The ten names follow the member order of WrtExamNames.
    const WrtExamWidgets x = WrtExamination(
        exam, ev,
        {"UEdtWd", "UEdtXl", "UEdtHx", "UEdtSsy", "UEdtSzy", "PnlSxmx", "ECmbSz", "ECmbSt", "EcmbMx", "REdtTgjc"});
    m_ui.UEdtWd = x.temperature;
    m_ui.UEdtXl = x.pulseRate;
    m_ui.UEdtHx = x.respiration;
    m_ui.UEdtSsy = x.systolic;
    m_ui.UEdtSzy = x.diastolic;
    m_ui.PnlSxmx = x.panel;
    m_ui.ECmbSz = x.tongue;
    m_ui.ECmbSt = x.coating;
    m_ui.EcmbMx = x.pulse;
    m_ui.REdtTgjc = x.text;
    m_pressureUnits << x.pressureUnit;
    g->addWidget(exam, row++, 1);
    label(QStringLiteral("西医\n诊断："));
    auto* dz = new QHBoxLayout;
    m_ui.DbgridEhXyzd = diagnosisGrid(page, "DbgridEhXyzd", m_ui.QueryXyzd, true);
    dz->addWidget(m_ui.DbgridEhXyzd, 1);
    // The panel holds the TCM caption together with the grid, so hiding it leaves no stray label
    // and gives the western grid the full width.
    m_ui.PnlZyzd = new QWidget(page);
    m_ui.PnlZyzd->setObjectName(QStringLiteral("PnlZyzd"));
    auto* zl = new QHBoxLayout(m_ui.PnlZyzd);
    zl->setContentsMargins(0, 0, 0, 0);
    zl->addWidget(new QLabel(QStringLiteral("中医\n诊断："), m_ui.PnlZyzd));
    m_ui.DbGridEhZyzd = diagnosisGrid(m_ui.PnlZyzd, "DbGridEhZyzd", m_ui.QueryZyzd, false);
    zl->addWidget(m_ui.DbGridEhZyzd, 1);
    dz->addWidget(m_ui.PnlZyzd, 1);
    g->addLayout(dz, row++, 1);
    label(QStringLiteral("辅助\n检查："));
    // Fetched while row still points at this caption; after the next row++ the position would be a
    // different one. UsePickerCaptions changes its text.
    m_auxiliaryLabel = qobject_cast<QLabel*>(g->itemAtPosition(row, 0)->widget());
    m_ui.REdtJyjc = WrtRich(page, "REdtJyjc");
    g->addWidget(m_ui.REdtJyjc, row++, 1);
    label(QStringLiteral("处理："));
    m_ui.REdtCl = WrtRich(page, "REdtCl");
    g->addWidget(m_ui.REdtCl, row++, 1);
    g->setColumnStretch(1, 1);
    scroll->setWidget(page);
    auto* l = new QVBoxLayout(m_ui.TsCz);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scroll);
}

void RecordTemplateForm::buildFollowUpPage()
{
    auto* scroll = new QScrollArea(m_ui.TsFz);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("病情\n变化\n简要\n辩证\n分析："), page));
    m_ui.REdtBqbh = WrtRich(page, "REdtBqbh", 90);
    top->addWidget(m_ui.REdtBqbh, 1);
    v->addLayout(top);
    auto* checks = new QHBoxLayout;
    m_ui.ChkTgjc = new QCheckBox(QStringLiteral("体格检查"), page);
    m_ui.ChkTgjc->setObjectName(QStringLiteral("ChkTgjc"));
    m_ui.ChkBczd = new QCheckBox(QStringLiteral("补充更正诊断"), page);
    m_ui.ChkBczd->setObjectName(QStringLiteral("ChkBczd"));
    checks->addWidget(m_ui.ChkTgjc);
    checks->addWidget(m_ui.ChkBczd);
    checks->addStretch(1);
    v->addLayout(checks);
    // A panel of its own, so the whole examination block can be shown or hidden by its check box.
    m_ui.PnlFzTgjc = new QWidget(page);
    m_ui.PnlFzTgjc->setObjectName(QStringLiteral("PnlFzTgjc"));
    auto* ev = new QVBoxLayout(m_ui.PnlFzTgjc);
    ev->setContentsMargins(0, 0, 0, 0);
    const WrtExamWidgets x = WrtExamination(m_ui.PnlFzTgjc, ev,
                                            {"UEdtFzWd", "UEdtFzXl", "UEdtFzHx", "UEdtFzSsy", "UEdtFzSzy", "PnlFzSxmx",
                                             "ECmbFzSz", "ECmbFzst", "ECmbFzMx", "REdtFztgjc"});
    m_ui.UEdtFzWd = x.temperature;
    m_ui.UEdtFzXl = x.pulseRate;
    m_ui.UEdtFzHx = x.respiration;
    m_ui.UEdtFzSsy = x.systolic;
    m_ui.UEdtFzSzy = x.diastolic;
    m_ui.PnlFzSxmx = x.panel;
    m_pressureUnits << x.pressureUnit;
    m_ui.ECmbFzSz = x.tongue;
    m_ui.ECmbFzst = x.coating;
    m_ui.ECmbFzMx = x.pulse;
    m_ui.REdtFztgjc = x.text;
    v->addWidget(m_ui.PnlFzTgjc);
    m_ui.PnlFzzd = new QWidget(page);
    m_ui.PnlFzzd->setObjectName(QStringLiteral("PnlFzzd"));
    auto* dz = new QHBoxLayout(m_ui.PnlFzzd);
    dz->setContentsMargins(0, 0, 0, 0);
    // The same model as on the first-visit page: the two grids are views of one list, and there is
    // nothing to synchronise between them.
    m_ui.DBGridEhFzxyzd = diagnosisGrid(m_ui.PnlFzzd, "DBGridEhFzxyzd", m_ui.QueryXyzd, true);
    dz->addWidget(m_ui.DBGridEhFzxyzd, 1);
    m_ui.PnlFzZyzd = new QWidget(m_ui.PnlFzzd);
    m_ui.PnlFzZyzd->setObjectName(QStringLiteral("PnlFzZyzd"));
    auto* zl = new QHBoxLayout(m_ui.PnlFzZyzd);
    zl->setContentsMargins(0, 0, 0, 0);
    m_ui.DbGridEhFzzyzd = diagnosisGrid(m_ui.PnlFzZyzd, "DbGridEhFzzyzd", m_ui.QueryZyzd, false);
    zl->addWidget(m_ui.DbGridEhFzzyzd, 1);
    dz->addWidget(m_ui.PnlFzZyzd, 1);
    v->addWidget(m_ui.PnlFzzd);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("处理："), page));
    m_ui.REdtFzcl = WrtRich(page, "REdtFzcl", 90);
    bottom->addWidget(m_ui.REdtFzcl, 1);
    v->addLayout(bottom);
    // Both panels start hidden to match the unticked boxes, because toggled fires on a change and
    // not for the initial state.
    m_ui.PnlFzTgjc->hide();
    m_ui.PnlFzzd->hide();
    connect(m_ui.ChkTgjc, &QCheckBox::toggled, m_ui.PnlFzTgjc, &QWidget::setVisible);
    connect(m_ui.ChkBczd, &QCheckBox::toggled, m_ui.PnlFzzd, &QWidget::setVisible);
    scroll->setWidget(page);
    auto* l = new QVBoxLayout(m_ui.TsFz);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scroll);
}

void RecordTemplateForm::fillDictionaryBoxes(DbSession& db)
{
    // Each dictionary list feeds the matching box on both pages, so one query serves the pair.
    const struct {
        const char* list;
        QComboBox* first;
        QComboBox* second;
    } boxes[] = {{"SZ0000", m_ui.ECmbSz, m_ui.ECmbFzSz},
                 {"ST0000", m_ui.ECmbSt, m_ui.ECmbFzst},
                 {"MX0000", m_ui.EcmbMx, m_ui.ECmbFzMx}};
    for (const auto& b : boxes) {
        // An empty entry first: a template that says nothing of the tongue stores nothing.
        b.first->addItem(QString());
        b.second->addItem(QString());
        // Caught for each list: if one fails, its boxes keep at least the empty entry and the
        // other lists are still read.
        try {
            for (const auto& [code, name] : RecordTemplateStore(db).DictionaryEntries(QString::fromLatin1(b.list))) {
                b.first->addItem(name, code);
                b.second->addItem(name, code);
            }
        } catch (const DbError& e) {
            ShowDBError(window()->windowTitle(), e);
        }
    }
}

void RecordTemplateForm::ShowTcmPanels(bool tcmRows)
{
    // Rows win over the setting: a record that has TCM diagnoses shows them even where TCM records
    // are switched off.
    const bool on = WsParams.YS_ZYGSBL || tcmRows;
    for (QWidget* w : {m_ui.PnlZyzd, m_ui.PnlFzZyzd, m_ui.PnlSxmx, m_ui.PnlFzSxmx})
        w->setVisible(on);
}

bool RecordTemplateForm::TcmShown() const
{
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while the
    // form is not on screen or the other tab is in front, and CheckDiagnoses would then skip the
    // TCM rows.
    return !m_ui.PnlZyzd->isHidden();
}

bool RecordTemplateForm::FirstVisitShown() const
{
    return m_ui.PgConBl->currentWidget() != m_ui.TsFz;
}

void RecordTemplateForm::ClearEditors()
{
    for (QTextEdit* e : richEdits())
        e->clear();
    m_ui.REdtZs->clear();
    for (QLineEdit* e : {m_ui.UEdtWd, m_ui.UEdtXl, m_ui.UEdtHx, m_ui.UEdtSsy, m_ui.UEdtSzy, m_ui.UEdtFzWd,
                         m_ui.UEdtFzXl, m_ui.UEdtFzHx, m_ui.UEdtFzSsy, m_ui.UEdtFzSzy})
        e->clear();
    // Entry 0 is the empty one, so this clears the choice and keeps the dictionary entries.
    for (QComboBox* b : {m_ui.ECmbSz, m_ui.ECmbSt, m_ui.EcmbMx, m_ui.ECmbFzSz, m_ui.ECmbFzst, m_ui.ECmbFzMx})
        b->setCurrentIndex(0);
    // Removes the rows but keeps the columns and their headings, unlike clearing the model.
    m_ui.QueryXyzd->setRowCount(0);
    m_ui.QueryZyzd->setRowCount(0);
}

// Shows a template for editing. ShowContent leaves one tab visible; a template without saved
// content then gets both back, with the first-visit page in front, and the page active on reading
// decides its kind.
void RecordTemplateForm::ShowTemplate(const RecordContent& content, bool saved)
{
    ShowContent(content, saved);
    if (!saved) {
        // Never saved with content: either page may take it.
        ShowBothPages();
        m_ui.PgConBl->setCurrentIndex(0);
    }
}

void RecordTemplateForm::ShowBothPages()
{
    m_ui.PgConBl->setTabVisible(0, true);
    m_ui.PgConBl->setTabVisible(1, true);
}

void RecordTemplateForm::HideFollowUpChecks()
{
    // Only the boxes disappear, not their state: the panels stay as they are, and tabOutOfGrid
    // still asks whether ChkTgjc is ticked.
    m_ui.ChkTgjc->hide();
    m_ui.ChkBczd->hide();
}

void RecordTemplateForm::UsePickerCaptions(bool auxiliaryAsLaboratory)
{
    for (QLabel* unit : m_pressureUnits)
        unit->setText(QStringLiteral("KPa"));
    if (auxiliaryAsLaboratory && m_auxiliaryLabel)
        m_auxiliaryLabel->setText(QStringLiteral("实验\n室检\n查："));
}

void RecordTemplateForm::ShowFollowUpPanels()
{
    // Opens the panels without ticking the boxes, so isChecked does not tell whether they are
    // showing after this call.
    m_ui.PnlFzTgjc->show();
    m_ui.PnlFzzd->show();
}

void RecordTemplateForm::ConnectToolbar(std::function<void(int, int)> caret, std::function<void(bool)> modified,
                                        std::function<void()> specialCharacters, bool saveButton)
{
    // A form built without a toolbar has nothing to connect, and the callbacks are dropped.
    if (!m_ui.RichBar)
        return;
    if (saveButton)
        m_ui.RichBar->ShowSaveButton(true);
    if (caret)
        m_ui.RichBar->showCaret = std::move(caret);
    if (modified)
        m_ui.RichBar->showModified = std::move(modified);
    // Assigned even when empty, unlike the two callbacks above: passing none here removes a
    // handler set earlier, while an empty caret or modified callback leaves the present one.
    m_ui.RichBar->runSpecialCharacters = std::move(specialCharacters);
}

void RecordTemplateForm::ShowContent(const RecordContent& content, bool found)
{
    // Everything is emptied first because only one page is filled below; the other would otherwise
    // keep the previous record.
    ClearEditors();
    // A record not found counts as a follow-up whatever its own flag says, and since neither
    // branch below fills anything, an empty follow-up page results.
    const bool first = found && content.firstVisit;
    m_ui.PgConBl->setTabVisible(0, first);
    m_ui.PgConBl->setTabVisible(1, !first);
    m_ui.PgConBl->setCurrentIndex(first ? 0 : 1);
    if (first) {
        const RecordVitals& v = content.vitals;
        m_ui.REdtZs->setText(content.complaint);
        m_ui.UEdtWd->setText(v.TW0000);
        m_ui.UEdtXl->setText(v.XTCS00);
        m_ui.UEdtHx->setText(v.HXCS00);
        m_ui.UEdtSsy->setText(v.SSY000);
        m_ui.UEdtSzy->setText(v.SZY000);
        WrtSetBox(m_ui.ECmbSz, v.SZ0000);
        WrtSetBox(m_ui.ECmbSt, v.ST0000);
        WrtSetBox(m_ui.EcmbMx, v.MX0000);
        WrtLoadRtf(m_ui.REdtBs, content.history);
        WrtLoadRtf(m_ui.REdtTgjc, content.examination);
        WrtLoadRtf(m_ui.REdtJyjc, content.auxiliary);
        WrtLoadRtf(m_ui.REdtCl, content.handling);
    } else if (found) {
        const RecordVitals& v = content.followUpVitals;
        m_ui.UEdtFzWd->setText(v.TW0000);
        m_ui.UEdtFzXl->setText(v.XTCS00);
        m_ui.UEdtFzHx->setText(v.HXCS00);
        m_ui.UEdtFzSsy->setText(v.SSY000);
        m_ui.UEdtFzSzy->setText(v.SZY000);
        WrtSetBox(m_ui.ECmbFzSz, v.SZ0000);
        WrtSetBox(m_ui.ECmbFzst, v.ST0000);
        WrtSetBox(m_ui.ECmbFzMx, v.MX0000);
        WrtLoadRtf(m_ui.REdtBqbh, content.change);
        WrtLoadRtf(m_ui.REdtFztgjc, content.followUpExamination);
        WrtLoadRtf(m_ui.REdtFzcl, content.followUpHandling);
    }
    // Diagnoses belong to both pages and are loaded outside the branches. Category codes are
    // trimmed because they are compared exactly: "3 " would find no name and would not be counted
    // as the main diagnosis.
    for (const RecordContentDiagnosis& d : content.western)
        WrtAppendDiagnosis(m_ui.QueryXyzd, true, d.ZZDBZ0.trimmed(), d.ZDMC00, d.ICD900.trimmed(), d.ZDMSMC);
    for (const RecordContentDiagnosis& d : content.tcm)
        WrtAppendDiagnosis(m_ui.QueryZyzd, false, d.ZZDBZ0.trimmed(), d.ZDMC00, d.ICD900.trimmed(), d.ZDMSMC);
    // Comes last and looks at the content's own TCM rows, so the panels fit the record just
    // loaded.
    ShowTcmPanels(!content.tcm.isEmpty());
}

void RecordTemplateForm::SetEditorsEditable(bool editable)
{
    // Kept for eventFilter, which leaves grid keys alone while the form is read-only, so no row
    // can be appended from the keyboard.
    m_editable = editable;
    const QColor base =
        editable ? QApplication::palette().color(QPalette::Base) : DelphiColour(WsParams.YS_READONLYCOLOR);
    for (QTextEdit* e : richEdits()) {
        e->setReadOnly(!editable);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, base);
        e->setPalette(p);
    }
    m_ui.REdtZs->setReadOnly(!editable);
    for (QLineEdit* e : {m_ui.UEdtWd, m_ui.UEdtXl, m_ui.UEdtHx, m_ui.UEdtSsy, m_ui.UEdtSzy, m_ui.UEdtFzWd,
                         m_ui.UEdtFzXl, m_ui.UEdtFzHx, m_ui.UEdtFzSsy, m_ui.UEdtFzSzy})
        e->setReadOnly(!editable);
    // A combo box has no read-only mode and is disabled instead; editorKey takes this into account
    // when Enter leaves the last pressure box.
    for (QComboBox* b : {m_ui.ECmbSz, m_ui.ECmbSt, m_ui.EcmbMx, m_ui.ECmbFzSz, m_ui.ECmbFzst, m_ui.ECmbFzMx})
        b->setEnabled(editable);
    for (QTableView* g : {m_ui.DbgridEhXyzd, m_ui.DbGridEhZyzd, m_ui.DBGridEhFzxyzd, m_ui.DbGridEhFzzyzd}) {
        g->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
        QPalette p = g->palette();
        p.setColor(QPalette::Base, base);
        g->setPalette(p);
    }
}

bool RecordTemplateForm::CheckDiagnoses()
{
    // Rows without a name go; a name needs a category; one main western diagnosis at most.
    int mains = 0;
    // Counts downwards, as removing a row shifts those below it and an upward loop would skip the
    // next one. The removal stands even if a later check fails.
    for (int r = m_ui.QueryXyzd->rowCount() - 1; r >= 0; --r)
        if (m_ui.QueryXyzd->item(r, WrtName)->text().trimmed().isEmpty())
            m_ui.QueryXyzd->removeRow(r);
    for (int r = 0; r < m_ui.QueryXyzd->rowCount(); ++r) {
        const QString category = m_ui.QueryXyzd->item(r, WrtCategory)->data(Qt::UserRole).toString().trimmed();
        if (category.isEmpty()) {
            ShowWarning(QStringLiteral("西医诊断类别必须填写！"));
            return false;
        }
        // The counter rises only for category "3": the first main diagnosis makes it 1 and passes,
        // a second makes it 2 and stops the check.
        if (category == QStringLiteral("3") && ++mains > 1) {
            ShowWarning(QStringLiteral("西医的主要诊断只能有一个！"));
            return false;
        }
    }
    // Hidden TCM rows are not checked, as the user could not correct them. ShowContent opens the
    // panel whenever the record brings TCM rows.
    if (TcmShown()) {
        for (int r = m_ui.QueryZyzd->rowCount() - 1; r >= 0; --r)
            if (m_ui.QueryZyzd->item(r, WrtName)->text().trimmed().isEmpty())
                m_ui.QueryZyzd->removeRow(r);
        for (int r = 0; r < m_ui.QueryZyzd->rowCount(); ++r)
            if (m_ui.QueryZyzd->item(r, WrtCategory)->data(Qt::UserRole).toString().trimmed().isEmpty()) {
                ShowWarning(QStringLiteral("中医诊断类别必须填写！"));
                return false;
            }
    }
    return true;
}

void RecordTemplateForm::FinishGridEdits()
{
    // Taking the current cell away makes the view commit and close an open cell editor.
    // CheckDiagnoses and ActiveContent read the models, so a category still being picked would be
    // missed without this.
    for (QTableView* g : {m_ui.DbgridEhXyzd, m_ui.DbGridEhZyzd, m_ui.DBGridEhFzxyzd, m_ui.DbGridEhFzzyzd})
        g->setCurrentIndex(QModelIndex());
}

void RecordTemplateForm::FocusFirstEditor()
{
    if (FirstVisitShown())
        m_ui.REdtZs->setFocus();
    else
        m_ui.REdtBqbh->setFocus();
}

bool RecordTemplateForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        // The toolbar acts on the rich editor entered last. The event is not consumed, so the
        // editor receives its focus as usual.
        if (auto* edit = qobject_cast<QTextEdit*>(watched); m_ui.RichBar && edit && richEdits().contains(edit))
            m_ui.RichBar->SetTarget(edit);
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (editorKey(watched, k))
            return true;
        auto* grid = qobject_cast<QTableView*>(watched);
        if (grid && (grid == m_ui.DbgridEhXyzd || grid == m_ui.DbGridEhZyzd || grid == m_ui.DBGridEhFzxyzd ||
                     grid == m_ui.DbGridEhFzzyzd)) {
            // In a read-only form the grid gets the key itself; the row, lookup and Tab handling
            // of gridKey do not apply.
            if (!m_editable)
                return false;
            if (gridKey(grid, k))
                return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Moves the focus on Enter and reports whether the key was used. Rich editors that are not a
// starting point of a route return false, so Enter makes a new line in them.
bool RecordTemplateForm::editorKey(QObject* watched, QKeyEvent* k)
{
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (!enter)
        return false;
    if (watched == m_ui.REdtZs) {
        m_ui.REdtBs->setFocus();
        return true;
    }
    // Enter walks the vital signs, then tongue, coating and pulse, then the examination.
    const QList<QWidget*> first{m_ui.UEdtWd, m_ui.UEdtXl, m_ui.UEdtHx, m_ui.UEdtSsy, m_ui.UEdtSzy,
                                m_ui.ECmbSz, m_ui.ECmbSt, m_ui.EcmbMx, m_ui.REdtTgjc};
    const QList<QWidget*> follow{m_ui.UEdtFzWd, m_ui.UEdtFzXl, m_ui.UEdtFzHx, m_ui.UEdtFzSsy, m_ui.UEdtFzSzy,
                                 m_ui.ECmbFzSz, m_ui.ECmbFzst, m_ui.ECmbFzMx, m_ui.REdtFztgjc};
    for (const QList<QWidget*>* route : {&first, &follow}) {
        // A widget is on one route at most; the other gives -1 and is passed over. The last stop,
        // the examination text, has no successor either and keeps Enter for itself.
        const int at = route->indexOf(qobject_cast<QWidget*>(watched));
        if (at < 0 || at + 1 >= route->size())
            continue;
        QWidget* next = route->at(at + 1);
        // Position 4 is the diastolic pressure. In a read-only form the tongue box after it is
        // disabled, so the focus goes directly to the examination text.
        if (at == 4 && !next->isEnabled())
            next = route->last();
        // The boxes are not hidden themselves when their panel is, hence isVisibleTo. With the TCM
        // panel hidden, Enter at position 4 finds position 5 out of view and goes to position 8,
        // the examination text.
        if (next->isHidden() || !next->isVisibleTo(this))
            next = route->last();
        next->setFocus();
        return true;
    }
    return false;
}

// Handles the keys of an editable diagnosis grid; true means the key is used up and the view does
// not see it.
bool RecordTemplateForm::gridKey(QTableView* grid, QKeyEvent* k)
{
    // Insert is swallowed without effect; rows are added with Down or Enter further below.
    if (k->key() == Qt::Key_Insert)
        return true;
    const bool western = grid->model() == m_ui.QueryXyzd;
    // Ctrl with 1, 2 or Q picks the list for the western lookup; in a TCM grid these keys go on to
    // the tests below.
    if (western && (k->modifiers() & Qt::ControlModifier) &&
        (k->key() == Qt::Key_1 || k->key() == Qt::Key_2 || k->key() == Qt::Key_Q))
        return chooseWesternList(k);
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
        // Shift+Tab may arrive as Backtab or as Tab with the Shift modifier; both count as going
        // back.
        tabOutOfGrid(grid, k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier));
        return true;
    }
    // Space opens the lookup from the name column alone and without modifiers; elsewhere the view
    // handles it.
    if (k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier && grid->currentIndex().column() == WrtName) {
        ShowDiagnosisLookup(grid);
        return true;
    }
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    auto* model = static_cast<QStandardItemModel*>(grid->model());
    const QModelIndex at = grid->currentIndex();
    // No current cell counts as being on the last row, so the first diagnosis can be added to an
    // empty grid.
    const bool last = !at.isValid() || at.row() == model->rowCount() - 1;
    // Down adds a row from any column, Enter only from the name column or without a current cell.
    // On an earlier row neither does, and the key falls through to the view's normal movement.
    if ((k->key() == Qt::Key_Down || (enter && (!at.isValid() || at.column() == WrtName))) && last) {
        // A new row below the last one, its category as the list suggests.
        const int held = model->rowCount();
        // TCM rows alternate, a disease followed by its syndrome: with 0 or 2 rows held the new
        // one gets "1", with 1 or 3 it gets "2".
        const QString category = western ? (held == 1 ? QStringLiteral("3") : QStringLiteral("4"))
                                         : (held % 2 == 0 ? QStringLiteral("1") : QStringLiteral("2"));
        auto* c = new QStandardItem(WrtCategoryText(western, category));
        c->setData(category, Qt::UserRole);
        // All four items are created, even if empty, because CheckDiagnoses, closeLookup and
        // others use the items of a row without testing for null.
        model->appendRow({c, new QStandardItem, new QStandardItem, new QStandardItem});
        // The count taken before appending is the index of the new row.
        grid->setCurrentIndex(model->index(held, WrtName));
        return true;
    }
    return false;
}

bool RecordTemplateForm::chooseWesternList(QKeyEvent* k)
{
    // The list the western lookup searches: the doctor's own diagnoses, the department's,
    // or every one made by the doctor, the department or for all.
    TQueryOption& o = m_ui.InpEdtXyzd->QueryOption();
    if (k->key() == Qt::Key_1) {
        o.TableName = QStringLiteral("vw_ys_ysjbzd");
        o.FilterStr = QStringLiteral("CJR000 = ?");
        o.FilterValues = {Login().CurEmpNo};
    } else if (k->key() == Qt::Key_2) {
        o.TableName = QStringLiteral("vw_ys_ksjbzd");
        o.FilterStr = QStringLiteral("CJKS00 = ?");
        o.FilterValues = {Login().CurDeptNo};
    } else {
        o.TableName = QStringLiteral("vw_ys_jbzdzd");
        o.FilterStr = QStringLiteral("(CJR000=? or CJKS00=? or YXFW00='2')");
        // Two values for the two placeholders, in their order; the third condition is a constant
        // and takes none.
        o.FilterValues = {Login().CurEmpNo, Login().CurDeptNo};
    }
    return true;
}

void RecordTemplateForm::tabOutOfGrid(QTableView* grid, bool back)
{
    // Out of the grids along the record: TCM → western → handling, and back.
    const bool western = grid->model() == m_ui.QueryXyzd;
    // The grid tells which page is in use, and with it which set of neighbours applies.
    const bool first = grid == m_ui.DbgridEhXyzd || grid == m_ui.DbGridEhZyzd;
    // The stop reached by going back past the grids. On the follow-up page the examination text is
    // taken only if its box is ticked; otherwise it is the text on the patient's change.
    QWidget* before = first ? static_cast<QWidget*>(m_ui.REdtJyjc)
                            : static_cast<QWidget*>(m_ui.ChkTgjc->isChecked() ? m_ui.REdtFztgjc : m_ui.REdtBqbh);
    QWidget* next = nullptr;
    if (!back)
        next = western ? static_cast<QWidget*>(first ? m_ui.REdtCl : m_ui.REdtFzcl)
                       : static_cast<QWidget*>(first ? m_ui.DbgridEhXyzd : m_ui.DBGridEhFzxyzd);
    else if (western)
        next = first ? m_ui.DbGridEhZyzd : m_ui.DbGridEhFzzyzd;
    else
        next = before;
    // Going back from the western grid leads to the TCM grid, which may be hidden. On the
    // follow-up page, with no TCM panel and the examination unticked, Shift+Tab thus goes from the
    // western grid to REdtBqbh.
    if ((next == m_ui.DbGridEhZyzd && m_ui.PnlZyzd->isHidden()) ||
        (next == m_ui.DbGridEhFzzyzd && m_ui.PnlFzZyzd->isHidden()))
        next = before;
    if (next)
        next->setFocus(Qt::TabFocusReason);
}

// Collects the page in front into a new RecordContent. Fields of the other page keep their
// defaults, even if that page holds text, so the active tab decides what a template will contain.
// It checks nothing; rows without a name are included unless CheckDiagnoses has removed them.
RecordContent RecordTemplateForm::ActiveContent() const
{
    RecordContent c;
    c.firstVisit = FirstVisitShown();
    if (c.firstVisit) {
        c.complaint = m_ui.REdtZs->text().trimmed();
        c.history = WrtRtf(m_ui.REdtBs);
        c.examination = WrtRtf(m_ui.REdtTgjc);
        c.auxiliary = WrtRtf(m_ui.REdtJyjc);
        c.handling = WrtRtf(m_ui.REdtCl);
        // Filled by position: temperature, pulse, respiration, systolic, diastolic, tongue,
        // coating, pulse picture, the same fields ShowContent sets by name.
        c.vitals = {m_ui.UEdtWd->text().trimmed(),        m_ui.UEdtXl->text().trimmed(),
                    m_ui.UEdtHx->text().trimmed(),        m_ui.UEdtSsy->text().trimmed(),
                    m_ui.UEdtSzy->text().trimmed(),       m_ui.ECmbSz->currentText().trimmed(),
                    m_ui.ECmbSt->currentText().trimmed(), m_ui.EcmbMx->currentText().trimmed()};
    } else {
        c.change = WrtRtf(m_ui.REdtBqbh);
        c.followUpExamination = WrtRtf(m_ui.REdtFztgjc);
        c.followUpHandling = WrtRtf(m_ui.REdtFzcl);
        c.followUpVitals = {m_ui.UEdtFzWd->text().trimmed(),        m_ui.UEdtFzXl->text().trimmed(),
                            m_ui.UEdtFzHx->text().trimmed(),        m_ui.UEdtFzSsy->text().trimmed(),
                            m_ui.UEdtFzSzy->text().trimmed(),       m_ui.ECmbFzSz->currentText().trimmed(),
                            m_ui.ECmbFzst->currentText().trimmed(), m_ui.ECmbFzMx->currentText().trimmed()};
    }
    // Both models are read whichever page is shown, each row marked "1" for western or "0" for
    // TCM. Values go in by position: category code, diagnosis code, description, name, kind. The
    // code comes from UserRole, not from the displayed name.
    for (auto [model, list, kind] :
         {std::tuple{m_ui.QueryXyzd, &c.western, "1"}, std::tuple{m_ui.QueryZyzd, &c.tcm, "0"}})
        for (int r = 0; r < model->rowCount(); ++r)
            list->append({model->item(r, WrtCategory)->data(Qt::UserRole).toString(),
                          model->item(r, WrtIcd) ? model->item(r, WrtIcd)->text() : QString(),
                          model->item(r, WrtDescription) ? model->item(r, WrtDescription)->text() : QString(),
                          model->item(r, WrtName)->text(), QString::fromLatin1(kind)});
    return c;
}

// Reports a failed template write. Failures while storing the diagnoses get a more exact message,
// since the user can correct those in the grid; other steps use the general database message.
void ShowRecordTemplateWriteError(const QString& caption, const DbError& e, RecordTemplateStore::WriteStep step)
{
    if (step == RecordTemplateStore::WriteStep::Diagnoses) {
        // The returned key selects the wording: 1 tells of a repeated diagnosis name, 2 of an
        // empty name or category. For another value no further message is added here.
        const int key = ShowDBError(caption, e, {}, true);
        if (key == 1)
            ShowDetailMessage(caption, QStringLiteral("诊断名称不能重复！"), e.text(), false);
        else if (key == 2)
            ShowDetailMessage(caption, QStringLiteral("诊断名称，诊断类别不能为空！"), e.text(), false);
    } else {
        ShowDBError(caption, e);
    }
}

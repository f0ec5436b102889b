/*
 * Lets a user pick body parts by moving entries between an available and a chosen list, and
 * converts the picks to and from comma-separated text. BodyPartChoice holds both lists: Start
 * fills them from stored codes, Search reloads the available one, and the Choose and Abandon
 * methods move entries in memory without touching the database. TFrmYS_BWXZ draws the two lists as
 * grids, and after each step render rebuilds the grids from them, so a grid row is also the index
 * into its list. The caller sets ExamCategoryId and BodyPartCodes before showing the window and
 * reads the names, the codes and ResultFlag afterwards.
 */
#include "requests/BodyParts.h"
#include "common/DbErrorText.h"
#include "db/DbSession.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Accepts codes with or without quotes and spaces: "'01', 02,," gives 01 and 02. Quotes are
// stripped in loops, so doubled ones go too, and empty parts are dropped.
QStringList BodyPartCodes(const QString& stored)
{
    QStringList codes;
    for (const QString& part : stored.split(u',', Qt::SkipEmptyParts)) {
        QString c = part.trimmed();
        while (c.startsWith(u'\''))
            c.remove(0, 1);
        while (c.endsWith(u'\''))
            c.chop(1);
        c = c.trimmed();
        if (!c.isEmpty())
            codes << c;
    }
    // A lone "0" means that nothing is chosen; FormShow puts it in place of a blank value. Beside
    // other codes, "0" stays in the list.
    if (codes == QStringList{QStringLiteral("0")})
        codes.clear();
    return codes;
}

// Codes 01 and 02 give '01','02', the form that BodyPartCodes reads back; an empty list gives an
// empty string. Quotes inside a code are not doubled.
QString QuotedCodeList(const QStringList& codes)
{
    QStringList quoted;
    for (const QString& c : codes)
        quoted << u'\'' + c + u'\'';
    return quoted.join(u',');
}

// Adds an entry unless the list already has it, comparing whole trimmed parts: "ab,cd" stays as it
// is for "cd" but becomes "ab,cd,c" for "c". A blank entry returns the list untouched.
QString AppendListEntry(const QString& list, const QString& entry)
{
    const QString e = entry.trimmed();
    if (e.isEmpty())
        return list;
    const QString current = list.trimmed();
    if (current.isEmpty())
        return e;
    for (const QString& part : current.split(u','))
        if (part.trimmed() == e)
            return current;
    return current + u',' + e;
}

// Starts afresh: the old search and choice are dropped. The stored codes are looked up to get
// their names, so a code that the view lacks for this category falls out of the choice, and the
// chosen parts come in code order rather than stored order.
void BodyPartChoice::Start(DbSession& db, const QString& category, const QString& currentCodes)
{
    m_category = category.trimmed().isEmpty() ? QStringLiteral("0") : category.trimmed();
    m_search.clear();
    m_chosen.clear();
    const QStringList codes = BodyPartCodes(currentCodes);
    if (!codes.isEmpty()) {
        auto q = db.exec({QStringLiteral("select BWBH00, BWMC00 from VW_YS_BWMC00 where (JCLBID=0 or JCLBID=?) "
                                         "and BWBH00 = ANY(?) order by BWBH00"),
                          {m_category, codes}});
        while (q.next())
            m_chosen.push_back({q.text(0).trimmed(), q.text(1).trimmed(), false});
    }
    // Must follow the filling of m_chosen, because the available list leaves out what is already
    // chosen.
    loadAvailable(db);
}

// The chosen list survives a search, but ticks in the available list are lost with the reload.
// Blank text brings back all parts not yet chosen.
void BodyPartChoice::Search(DbSession& db, const QString& text)
{
    m_search = text.trimmed();
    loadAvailable(db);
}

// The statement grows clause by clause, and values must grow in the same order, since the
// placeholders are bound by position. With two parts chosen and a search text, the values are the
// category, the list of codes, then the text twice.
void BodyPartChoice::loadAvailable(DbSession& db)
{
    QStringList chosen;
    for (const BodyPartEntry& p : m_chosen)
        chosen << p.code;
    QString sql = QStringLiteral("select BWBH00, BWMC00 from VW_YS_BWMC00 where (JCLBID=0 or JCLBID=?) ");
    QVariantList values{m_category};
    if (!chosen.isEmpty()) {
        sql += QStringLiteral(" and not BWBH00 = ANY(?)");
        values << chosen;
    }
    if (!m_search.isEmpty()) {
        sql += QStringLiteral(" and (PYSM00 like ?||'%' or BWMC00 like ?||'%')");
        values << m_search << m_search;
    }
    sql += QStringLiteral(" order by BWBH00 ");
    // Emptied before the query, so a failed query leaves no rows from an earlier search on show.
    m_available.clear();
    auto q = db.exec({sql, values});
    while (q.next())
        m_available.push_back({q.text(0).trimmed(), q.text(1).trimmed(), false});
}

namespace {
// The row must be in range; the callers check it. The entry arrives unticked at the end of the
// other list, so after moves a list need not be in code order until it is loaded again.
void moveBodyPart(std::vector<BodyPartEntry>& from, std::vector<BodyPartEntry>& to, size_t row)
{
    BodyPartEntry p = from[row];
    p.ticked = false;
    to.push_back(p);
    from.erase(from.begin() + std::ptrdiff_t(row));
}

void moveTickedBodyParts(std::vector<BodyPartEntry>& from, std::vector<BodyPartEntry>& to)
{
    // The index stays put after a move, because the erase brings the next entry to the same row.
    // With A and B ticked and C not, row 0 moves A, then B, and then steps past C; stepping each
    // time would skip B.
    for (size_t row = 0; row < from.size();) {
        if (from[row].ticked)
            moveBodyPart(from, to, row);
        else
            ++row;
    }
}
}  // namespace

// A grid without a current row reports -1, which is ignored here, as is a row past the end.
void BodyPartChoice::Choose(int row)
{
    if (row >= 0 && size_t(row) < m_available.size())
        moveBodyPart(m_available, m_chosen, size_t(row));
}

void BodyPartChoice::ChooseTicked()
{
    moveTickedBodyParts(m_available, m_chosen);
}

// The part goes back to the available list even if it does not match the current search; the next
// Search filters it again.
void BodyPartChoice::Abandon(int row)
{
    if (row >= 0 && size_t(row) < m_chosen.size())
        moveBodyPart(m_chosen, m_available, size_t(row));
}

void BodyPartChoice::AbandonTicked()
{
    moveTickedBodyParts(m_chosen, m_available);
}

QString BodyPartChoice::Names() const
{
    QStringList names;
    for (const BodyPartEntry& p : m_chosen)
        names << p.name;
    return names.join(u',');
}

QString BodyPartChoice::Codes() const
{
    QStringList codes;
    for (const BodyPartEntry& p : m_chosen)
        codes << p.code;
    return QuotedCodeList(codes);
}

// A blank category or "0" gives the phrases of all categories, unlike BodyPartChoice, where "0" is
// limited to the entries with JCLBID 0. Another category gives its own phrases and those with
// JCLBID 0.
QStringList BodyPartPhrases(DbSession& db, const QString& category)
{
    QStringList phrases;
    const QString c = category.trimmed();
    auto q =
        c.isEmpty() || c == QLatin1String("0")
            ? db.exec(QStringLiteral("select ZDMSMC from BM_ZDMS00 order by ZDMSH0"))
            : db.exec({QStringLiteral("select ZDMSMC from BM_ZDMS00 where JCLBID=0 or JCLBID=? order by ZDMSH0"), {c}});
    while (q.next())
        phrases << q.text(0).trimmed();
    return phrases;
}

// With nothing ticked the result is "[]", which CheckListValue turns back into an empty string.
QString CheckListText(const QStringList& ticked)
{
    return u'[' + ticked.join(u',') + u']';
}

// Cuts the first and last character without checking that they are brackets: "[a,b]" has five
// characters, and the middle three, "a,b", are returned. Two characters or fewer give an empty
// string.
QString CheckListValue(const QString& text)
{
    const QString t = text.trimmed();
    return t.size() <= 2 ? QString() : t.mid(1, t.size() - 2);
}

// ---- the window -------------------------------------------------------------------------------

namespace {
QTableWidget* bodyPartGrid(const char* name, QWidget* parent)
{
    auto* g = new QTableWidget(0, 2, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("部位名称")});
    // Stops the names from being edited in place; the tick boxes still answer to clicks, as their
    // items are user-checkable.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

QPushButton* bodyPartButton(const char* name, const char* caption, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
}  // namespace

// These window flags give a title bar without a close button.
TFrmYS_BWXZ::TFrmYS_BWXZ(DbSession& db, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_db(db)
{
    setObjectName(QStringLiteral("TFrmYS_BWXZ"));
    setWindowTitle(QStringLiteral("部位选择"));
    resize(520, 400);
    EditPYSM = new QLineEdit(this);
    EditPYSM->setObjectName(QStringLiteral("EditPYSM"));
    DBGridEhBWMC = bodyPartGrid("DBGridEhBWMC", this);
    DBGridEhBWMC_XZ = bodyPartGrid("DBGridEhBWMC_XZ", this);
    BtnSingleselected = bodyPartButton("BtnSingleselected", ">", this);
    BtnMutlselected = bodyPartButton("BtnMutlselected", ">>", this);
    BtnAbandonSingle = bodyPartButton("BtnAbandonSingle", "<", this);
    BtnAbandonMutl = bodyPartButton("BtnAbandonMutl", "<<", this);
    BtnOk = bodyPartButton("BtnOk", "确定", this);
    BtnCancle = bodyPartButton("BtnCancle", "取消", this);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("搜索："), this));
    search->addWidget(EditPYSM, 1);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    for (QPushButton* b : {BtnSingleselected, BtnMutlselected, BtnAbandonSingle, BtnAbandonMutl})
        moves->addWidget(b);
    moves->addStretch(1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(DBGridEhBWMC, 1);
    lists->addLayout(moves);
    lists->addWidget(DBGridEhBWMC_XZ, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancle);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    // Wraps a step for a signal: a database error is shown, and the grids are redrawn whether or
    // not the step failed. The step is captured by value because the connections outlive this
    // constructor.
    auto guarded = [this](auto step) {
        return [this, step] {
            try {
                step();
            } catch (const DbError& e) {
                ShowDBError(windowTitle(), e);
            }
            render();
        };
    };
    connect(BtnSingleselected, &QPushButton::clicked, this,
            guarded([this] { m_choice.Choose(DBGridEhBWMC->currentRow()); }));
    connect(BtnMutlselected, &QPushButton::clicked, this, guarded([this] { m_choice.ChooseTicked(); }));
    connect(BtnAbandonSingle, &QPushButton::clicked, this,
            guarded([this] { m_choice.Abandon(DBGridEhBWMC_XZ->currentRow()); }));
    connect(BtnAbandonMutl, &QPushButton::clicked, this, guarded([this] { m_choice.AbandonTicked(); }));
    connect(DBGridEhBWMC, &QTableWidget::cellDoubleClicked, this,
            guarded([this] { m_choice.Choose(DBGridEhBWMC->currentRow()); }));
    connect(DBGridEhBWMC_XZ, &QTableWidget::cellDoubleClicked, this,
            guarded([this] { m_choice.Abandon(DBGridEhBWMC_XZ->currentRow()); }));
    // A tick clicked in a list is the row's tick.
    connect(DBGridEhBWMC, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        // Column 1 carries the name and has no tick, and the bound check keeps a grid row without
        // an entry from writing past the list.
        if (i->column() == 0 && size_t(i->row()) < m_choice.available().size())
            m_choice.available()[size_t(i->row())].ticked = i->checkState() == Qt::Checked;
    });
    connect(DBGridEhBWMC_XZ, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (i->column() == 0 && size_t(i->row()) < m_choice.chosen().size())
            m_choice.chosen()[size_t(i->row())].ticked = i->checkState() == Qt::Checked;
    });
    connect(BtnOk, &QPushButton::clicked, this, &TFrmYS_BWXZ::BtnOkClick);
    connect(BtnCancle, &QPushButton::clicked, this, &TFrmYS_BWXZ::BtnCancleClick);
    // The filter sees the keys before the widgets do, which lets eventFilter take over Enter and
    // Space.
    for (QWidget* w :
         {static_cast<QWidget*>(EditPYSM), static_cast<QWidget*>(DBGridEhBWMC), static_cast<QWidget*>(DBGridEhBWMC_XZ)})
        w->installEventFilter(this);
}

void TFrmYS_BWXZ::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A window can get more than one show event, and running FormShow again would throw away the
    // choice made so far.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

// Fills in "0" for a blank category or blank codes, then loads the lists. After a database error
// the window still opens, with whatever was loaded.
void TFrmYS_BWXZ::FormShow()
{
    if (ExamCategoryId.trimmed().isEmpty())
        ExamCategoryId = QStringLiteral("0");
    if (BodyPartCodes.trimmed().isEmpty())
        BodyPartCodes = QStringLiteral("0");
    try {
        m_choice.Start(m_db, ExamCategoryId, BodyPartCodes);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    render();
}

void TFrmYS_BWXZ::render()
{
    auto fill = [](QTableWidget* grid, const std::vector<BodyPartEntry>& rows) {
        // Read before setRowCount, which can remove the current row. The clamp below then keeps
        // the cursor near its place: on row 2 of three, with one row moved away, it lands on row
        // 1, and -1 becomes 0.
        const int current = grid->currentRow();
        grid->setRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r) {
            auto* tick = new QTableWidgetItem;
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            tick->setCheckState(rows[size_t(r)].ticked ? Qt::Checked : Qt::Unchecked);
            grid->setItem(r, 0, tick);
            grid->setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].name));
        }
        if (!rows.empty())
            grid->setCurrentCell(std::clamp(current, 0, int(rows.size()) - 1), 1);
    };
    // Filling the cells would otherwise reach the itemChanged handlers, which are there for the
    // user's clicks. Both blockers last until the end of the method.
    const QSignalBlocker a(DBGridEhBWMC), b(DBGridEhBWMC_XZ);
    fill(DBGridEhBWMC, m_choice.available());
    fill(DBGridEhBWMC_XZ, m_choice.chosen());
}

bool TFrmYS_BWXZ::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (watched == EditPYSM && enter) {
        try {
            m_choice.Search(m_db, EditPYSM->text());
        } catch (const DbError& err) {
            ShowDBError(windowTitle(), err);
        }
        render();
        // render keeps the old row, but a new search result starts at its first row.
        if (!m_choice.available().empty())
            DBGridEhBWMC->setCurrentCell(0, 1);
        // The key is consumed; passed on, Enter would reach the dialog, which could press one of
        // its buttons.
        return true;
    }
    auto* grid = qobject_cast<QTableWidget*>(watched);
    if (grid && (grid == DBGridEhBWMC || grid == DBGridEhBWMC_XZ)) {
        std::vector<BodyPartEntry>& rows = grid == DBGridEhBWMC ? m_choice.available() : m_choice.chosen();
        const int row = grid->currentRow();
        if (k->key() == Qt::Key_Space) {
            if (row >= 0 && size_t(row) < rows.size()) {
                rows[size_t(row)].ticked = !rows[size_t(row)].ticked;
                render();
            }
            // Consumed so that the grid does not also toggle the tick itself and undo the change.
            return true;
        }
        // Enter moves the ticked rows, not the current one, so with no ticks nothing moves.
        if (enter) {
            if (grid == DBGridEhBWMC) {
                m_choice.ChooseTicked();
                render();
                if (!m_choice.available().empty())
                    DBGridEhBWMC->setCurrentCell(0, 1);
            } else {
                m_choice.AbandonTicked();
                render();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// The names and codes are written here and not on cancel, both in the order of the chosen list.
// With nothing chosen both are empty, yet ResultFlag is still "1".
void TFrmYS_BWXZ::BtnOkClick()
{
    BodyPartNames = m_choice.Names();
    BodyPartCodes = m_choice.Codes();
    ResultFlag = QStringLiteral("1");
    accept();
}

// Leaves BodyPartNames as the caller set it; BodyPartCodes may hold the "0" that FormShow put in
// place of a blank value.
void TFrmYS_BWXZ::BtnCancleClick()
{
    ResultFlag = QStringLiteral("0");
    reject();
}

// The look-ups of the order-template windows' line pages and the keys that move through
// the lines: a look-up opens over a cell, its choice fills the line.
#include "templates/TfrmYs_Yzmbwh.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "templates/OrderTemplateWindowParts.h"
#include "widgets/DictGrid.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

// Builds the look-up edits of the order-template windows, opens one over the cell or editor being
// filled and carries the chosen row back. GridKey and HerbalKey decide whether a key opens a
// look-up; OpenLookup places it and gives it the focus. Enter leads through LookupEnter to
// ReturnFromLookup, which also moves the cursor on, while losing the focus leads to LookupLeft,
// which leaves the cursor alone. Both store the choice through WriteLookupRow. They share
// m_lookupRow and m_lookupColumn, which have to be set before a look-up opens over a grid, because
// the grid no longer has the focus when the choice arrives.
TInputEditBDE* OrderTemplateWindow::MakeLookup(const char* name, const QString& table, const QStringList& fields,
                                               const QStringList& searchFields, const QString& filter)
{
    auto* e = new TInputEditBDE(this);
    e->setObjectName(QString::fromLatin1(name));
    TQueryOption o;
    o.TableName = table;
    o.FieldList = fields;
    // The field list is flat, four strings to a field (name, caption, width, shown or not), so 20
    // strings make 5 fields. A field given with fewer strings would shift those after it.
    o.FieldNumber = int(fields.size() / 4);
    o.FilterStr = filter;
    // The order of searchFields is fixed: code, name, pinyin, 五笔. A list that is too short leaves
    // the remaining search fields empty, since value() returns an empty string past the end.
    o.InputFieldBM = searchFields.value(0);
    o.InputFieldMC = searchFields.value(1);
    o.InputFieldPYM = searchFields.value(2);
    o.InputFieldWBM = searchFields.value(3);
    e->setQueryOption(o);
    e->InputFieldIndex = svPYM;
    e->hide();
    // The filter lets the window see the look-up lose its focus; HerbalOrLookupFilter acts on that
    // only for edits listed in m_lookups.
    e->installEventFilter(this);
    connect(e, &QLineEdit::returnPressed, this, [this, e] { LookupEnter(e); });
    m_lookups << e;
    return e;
}

// Creates the hidden look-ups once, each with its table, columns and search fields. Pages that
// search the same table still get an edit of their own, because ReturnFromLookup and
// WriteLookupRow tell from the edit itself which grid or editor the choice belongs to.
void OrderTemplateWindow::BuildLookups()
{
    const QStringList disease = TemplateFieldList({{"JBMC00", "疾病名称", "200", "是"},
                                                   {"ICD900", "诊断码", "80", "是"},
                                                   {"PYSM00", "拼音首码", "80", "是"},
                                                   {"WBSM00", "五笔首码", "80", "是"},
                                                   {"SFCRB0", "是否传染病", "70", "是"}});
    const QStringList diseaseSearch{QStringLiteral("ICD900"), QStringLiteral("JBMC00"), QStringLiteral("PYSM00"),
                                    QStringLiteral("WBSM00")};
    // Both search the same diseases, but the first fills the category name and the second the
    // template name.
    m_ui.InpEdtLBMC = MakeLookup("InpEdtLBMC", QStringLiteral("vw_ys_jbzdzd"), disease, diseaseSearch, {});
    m_ui.InpEdtMBMC = MakeLookup("InpEdtMBMC", QStringLiteral("vw_ys_jbzdzd"), disease, diseaseSearch, {});
    for (TInputEditBDE* e : {m_ui.InpEdtLBMC, m_ui.InpEdtMBMC})
        e->QueryOption().ColorFieldName = QStringLiteral("COLOUR");

    // Drugs: the personal look-up searches by pinyin and shows both names with the drug's
    // notes; the others search the dictionary by code.
    const QStringList drugSearch{QStringLiteral("YPBM00"), QStringLiteral("YPMC00"), QStringLiteral("PYSM00"),
                                 QStringLiteral("WBSM00")};
    QStringList drugFields;
    QString drugTable;
    QStringList search = drugSearch;
    // The columns of width 0 marked 否 are there for their values: YPNM00, for one, is written into
    // the herbal slot with the drug's name. Dropping one because it isn't displayed would leave
    // the code that reads the chosen row without its value.
    if (Personal()) {
        drugTable = QStringLiteral("VW_YS_YSMBYD");
        // Only the name field differs in the personal view; code, pinyin and 五笔 keep the fields of
        // drugSearch.
        search[1] = QStringLiteral("YDYPMC");
        drugFields = TemplateFieldList({{"YDYPMC", "药品名称", "160", "是"},
                                        {"YPMC02", "药品名称二", "140", "是"},
                                        {"YPGG00", "规格", "90", "是"},
                                        {"YPNM00", "YPNM00", "0", "否"},
                                        {"YPMCLB", "YPMCLB", "0", "否"},
                                        {"MZFYDW", "门诊单位", "50", "是"},
                                        {"ZYFYDW", "ZYFYDW", "0", "否"},
                                        {"KCDW00", "KCDW00", "0", "否"},
                                        {"M2J000", "M2J000", "0", "否"},
                                        {"Z2J000", "Z2J000", "0", "否"},
                                        {"K2J000", "K2J000", "0", "否"},
                                        {"JLDW00", "剂量单位", "50", "是"},
                                        {"CYL000", "CYL000", "0", "否"},
                                        {"QZFS00", "QZFS00", "0", "否"}});
    } else {
        drugTable = QStringLiteral("vw_zs_yd0000");
        drugFields = TemplateFieldList({{"YPMC00", "药品名称", "180", "是"},
                                        {"YPGG00", "规格", "100", "是"},
                                        {"YPNM00", "YPNM00", "0", "否"},
                                        {"YPBM00", "编码", "70", "是"},
                                        {"MZFYDW", "门诊单位", "50", "是"},
                                        {"ZYFYDW", "ZYFYDW", "0", "否"},
                                        {"KCDW00", "KCDW00", "0", "否"},
                                        {"M2J000", "M2J000", "0", "否"},
                                        {"Z2J000", "Z2J000", "0", "否"},
                                        {"K2J000", "K2J000", "0", "否"},
                                        {"JLDW00", "剂量单位", "50", "是"},
                                        {"CYL000", "CYL000", "0", "否"},
                                        {"QZFS00", "QZFS00", "0", "否"}});
    }
    // The drug look-ups start without a filter, as SetDrugLookupFilter sets it at each opening
    // from the pharmacy chosen at that moment.
    m_ui.InpEdtXcy = MakeLookup("InpEdtXcy", drugTable, drugFields, search, {});
    m_ui.InpEdtCy = MakeLookup("InpEdtCy", drugTable, drugFields, search, {});
    for (TInputEditBDE* e : {m_ui.InpEdtXcy, m_ui.InpEdtCy}) {
        // MakeLookup has set pinyin for every look-up; outside the personal scope the drug
        // look-ups change to the code.
        e->InputFieldIndex = Personal() ? svPYM : svBM;
        if (Personal()) {
            e->DispWinWidth = 500;
            e->QueryOption().MemoFieldName = QStringLiteral("YPSYSM");
            e->QueryOption().DisplayMemo = true;
        }
    }

    const QStringList usage = TemplateFieldList(
        {{"YPYFMC", "用法", "120", "是"}, {"PYSM00", "拼音码", "60", "是"}, {"YFID00", "YFID00", "0", "否"}});
    const QStringList usageSearch{QStringLiteral("YFID00"), QStringLiteral("YPYFMC"), QStringLiteral("PYSM00"),
                                  QStringLiteral("WBSM00")};
    m_ui.InpEdtYf = MakeLookup("InpEdtYf", QStringLiteral("vw_zs_xyypyf"), usage, usageSearch, {});
    m_ui.InpEdtXmyf = MakeLookup("InpEdtXmyf", QStringLiteral("vw_zs_cyxmyf"), usage, usageSearch, {});

    const QStringList frequency = TemplateFieldList({{"PCMC00", "频次", "100", "是"},
                                                     {"SM0000", "说明", "120", "是"},
                                                     {"PCID00", "PCID00", "0", "否"},
                                                     {"ZQCS00", "ZQCS00", "0", "否"},
                                                     {"ZQCD00", "ZQCD00", "0", "否"},
                                                     {"ZQDW00", "ZQDW00", "0", "否"}});
    const QStringList frequencySearch{QStringLiteral("BH0000"), QStringLiteral("PCMC00"), QStringLiteral("PYSM00"),
                                      QStringLiteral("WBSM00")};
    // This filter stays as it is for the life of the window, unlike those of the drugs and items,
    // which are set again at each opening.
    const QString outpatient = QStringLiteral("(MZZYBZ='0'  or MZZYBZ='1')");
    m_ui.InpEdtPc = MakeLookup("InpEdtPc", QStringLiteral("vw_bm_pc0000"), frequency, frequencySearch, outpatient);
    m_ui.InpEdtZlpc = MakeLookup("InpEdtZlpc", QStringLiteral("vw_bm_pc0000"), frequency, frequencySearch, outpatient);

    const QStringList instructions =
        TemplateFieldList({{"YFSMMC", "用法说明", "160", "是"}, {"PYSM00", "拼音码", "60", "是"}});
    // The instruction text stands in both the code and the name position, which keeps pinyin and
    // 五笔 in the third and fourth places MakeLookup reads.
    const QStringList instructionsSearch{QStringLiteral("YFSMMC"), QStringLiteral("YFSMMC"), QStringLiteral("PYSM00"),
                                         QStringLiteral("WBSM00")};
    m_ui.InpEdtYyzf = MakeLookup("InpEdtYyzf", QStringLiteral("BM_YPYFSM"), instructions, instructionsSearch, {});
    m_ui.InpEdtCyYyzf = MakeLookup("InpEdtCyYyzf", QStringLiteral("BM_YPYFSM"), instructions, instructionsSearch, {});

    QStringList items = TemplateFieldList({{"ZLXMJC", "项目名称", "180", "是"},
                                           {"ZLXMBH", "编号", "70", "是"},
                                           {"PYSM00", "拼音码", "60", "是"},
                                           {"WBSM00", "五笔码", "60", "是"}});
    // The hospital-wide scope goes without the price column: it has 7 fields, the other scopes 8.
    // FieldNumber follows by itself, since it is computed from the length of the list.
    if (m_scope != OrderScope::Hospital)
        items << TemplateFieldList({{"SFJE00", "单价", "60", "是"}});
    items << TemplateFieldList(
        {{"FYMC00", "使用医院", "90", "是"}, {"ZLXMID", "ZLXMID", "0", "否"}, {"DW0000", "DW0000", "0", "否"}});
    m_ui.InpEdtZl = MakeLookup(
        "InpEdtZl", QStringLiteral("vw_zs_zlzd00"), items,
        {QStringLiteral("ZLXMBH"), QStringLiteral("ZLXMJC"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00")}, {});
}

// Handles a key on the western or the item grid while a template is being edited. True means the
// key is used up; false leaves it to the grid, so a plain character still reaches the cell's own
// editor. Enter and Tab are taken first because they move the cursor from read-only cells as well.
bool OrderTemplateWindow::GridKey(DictGrid* grid, QKeyEvent* e)
{
    if (!EditingTemplate())
        return false;
    auto* m = grid == m_ui.DBGridXymx ? m_western : m_items;
    const bool western = grid == m_ui.DBGridXymx;
    const int k = e->key();
    const QModelIndex current = grid->currentIndex();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        EnterNextColumn(grid);
        return true;
    }
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab) {
        TabColumn(grid, k == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier) ? -1 : +1);
        return true;
    }
    if (!current.isValid())
        return false;
    const QString field = m->columns().value(current.column()).field.toUpper();
    // A cell can be closed by its column or by the model's flags for that one line, so both are
    // asked.
    const bool readOnly = m->columns().value(current.column()).readOnly || !(m->flags(current) & Qt::ItemIsEditable);
    if (!TemplateEntryKey(e, western && field == QStringLiteral("YPMC00")) || readOnly)
        return false;
    // Stands before the look-up test so that typing straight into a cell counts as a change to the
    // page too.
    western ? TouchWestern() : TouchItems();
    const bool lookup = western ? WesternLookupFields().contains(field) || field == QStringLiteral("YYZF00")
                                : ItemLookupFields().contains(field);
    // YYZF00 takes free text, so only Space opens its look-up. A letter typed there goes to the
    // cell's editor, whereas the same letter in PCMC00 opens the frequencies.
    if (!lookup || (field == QStringLiteral("YYZF00") && k != Qt::Key_Space))
        return false;  // the cell's own editor takes the key
    OpenGridLookup(grid, field, TemplateKeyText(e));
    return true;
}

// Picks the look-up by grid and field; PCMC00 occurs in both grids and has a different edit in
// each. A field without a look-up ends the call before anything is changed.
void OrderTemplateWindow::OpenGridLookup(DictGrid* grid, const QString& field, const QString& text)
{
    auto* m = grid == m_ui.DBGridXymx ? m_western : m_items;
    TInputEditBDE* edit = nullptr;
    if (grid == m_ui.DBGridXymx) {
        if (field == QStringLiteral("YPMC00")) {
            edit = m_ui.InpEdtXcy;
            SetDrugLookupFilter(edit, false);
        } else if (field == QStringLiteral("YPYFMC")) {
            edit = m_ui.InpEdtYf;
        } else if (field == QStringLiteral("PCMC00")) {
            edit = m_ui.InpEdtPc;
        } else if (field == QStringLiteral("YYZF00")) {
            edit = m_ui.InpEdtYyzf;
        }
    } else if (field == QStringLiteral("ZLXMJC")) {
        edit = m_ui.InpEdtZl;
        SetItemLookupFilter();
    } else if (field == QStringLiteral("PCMC00")) {
        edit = m_ui.InpEdtZlpc;
    }
    if (!edit)
        return;
    const QModelIndex current = grid->currentIndex();
    // The cell is remembered here because writing the choice and returning to the grid both work
    // from these two members, not from the grid's current index.
    m_lookupRow = current.row();
    m_lookupColumn = current.column();
    // A blank cell gets one space, so the line counts as being worked on.
    if (m->text(m_lookupRow, field).trimmed().isEmpty())
        m->setValue(m_lookupRow, field, QStringLiteral(" "));
    OpenLookup(edit, grid->viewport(), grid->visualRect(current), text);
}

// Shows the edit over a cell, with the typed text already in it. The rectangle must be in the
// coordinates of the widget passed as over, which is why the grids pass their viewport.
void OrderTemplateWindow::OpenLookup(TInputEditBDE* edit, QWidget* over, const QRect& cell, const QString& text)
{
    // A choice left from an earlier opening would otherwise be written to the new cell, as Enter
    // and leaving both store whatever SelectedValues holds.
    edit->SelectedValues.clear();
    const QPoint at = over->mapTo(this, cell.topLeft());
    // Narrow cells still get a usable edit: a cell of 60 by 20 opens one of 120 by 22, while a
    // cell of 180 by 24 keeps its size.
    edit->setGeometry(QRect(at, QSize(std::max(cell.width(), 120), std::max(cell.height(), 22))));
    edit->setText(text);
    edit->setCursorPosition(int(text.size()));
    edit->show();
    edit->raise();
    edit->setFocus(Qt::OtherFocusReason);
    // Without text no key event is sent, as when Space opens the instructions from the herbal
    // page's editor.
    if (!text.isEmpty()) {
        // The typed character opens the hint list, as the key would in the edit itself.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text);
        // sendEvent delivers before it returns, so the event may live on the stack; a posted event
        // would have to be allocated. The key code is the same whatever was typed, and the
        // character itself travels in the event's text.
        QApplication::sendEvent(edit, &release);
    }
}

bool OrderTemplateWindow::IsOwnLookup(const TInputEditBDE* edit) const
{
    return m_lookups.contains(const_cast<TInputEditBDE*>(edit));
}

// Limits the drugs to the categories of the page, herbal or western, and to the pharmacy chosen in
// that page's box. An empty choice or "0" means no pharmacy limit. The personal scope also
// requires TZBZ00='0'.
void OrderTemplateWindow::SetDrugLookupFilter(TInputEditBDE* edit, bool herbal)
{
    TExpandComboBox* box = herbal ? m_ui.ExpComYFBM1 : m_ui.ExpComYFBM;
    const QString pharmacy = box ? box->currentValue().trimmed() : QString();
    QString base;
    if (Personal())
        base = herbal ? QStringLiteral("lbbh00 in ('2') AND TZBZ00='0' ")
                      : QStringLiteral("lbbh00 in ('0','1','3') AND TZBZ00='0' ");
    else
        base = herbal ? QStringLiteral("lbbh00 in ('2') ") : QStringLiteral("lbbh00 in ('0','1','3')  ");
    // The bound values must match the question marks in FilterStr. Cleared first, they are right
    // for the early return below, whose filter has no placeholder.
    edit->QueryOption().FilterValues.clear();
    if (pharmacy.isEmpty() || pharmacy == QStringLiteral("0")) {
        edit->QueryOption().FilterStr = base;
        return;
    }
    // Only drugs the chosen pharmacy keeps; the pharmacy code is bound, never spliced.
    edit->QueryOption().FilterStr = base + QStringLiteral(" and exists(select 1 from YF_YPKCXX where YPNM00=") +
                                    edit->QueryOption().TableName + QStringLiteral(".YPNM00  and YFBMBH=?)");
    // With pharmacy "12" the filter ends in YFBMBH=? and this list holds the single value "12".
    // The subquery names the outer table before YPNM00 so that it compares with the drug being
    // listed and not with its own column.
    edit->QueryOption().FilterValues = {pharmacy};
}

// Limits the items by hospital. The personal scope has no limit, the department scope sees its own
// hospital's items and those under "0", and the hospital-wide scope goes by the branch of the
// category tree. The codes are padded with blanks to six characters for the comparison, so "12" is
// compared as "12" and four blanks.
void OrderTemplateWindow::SetItemLookupFilter()
{
    TQueryOption& o = m_ui.InpEdtZl->QueryOption();
    o.FilterValues.clear();
    o.FilterStr.clear();
    if (m_scope == OrderScope::Department) {
        o.FilterStr = QStringLiteral(" (FYID00=rpad(?,6,' ') or FYID00=rpad('0',6,' ') )");
        o.FilterValues = {Login().DeptHospitalID.trimmed()};
    } else if (m_scope == OrderScope::Hospital) {
        const QString branch = BranchCode();
        // Without a branch, or with branch "0", only the items under "0" are listed. With branch
        // "12" the list holds those of "12" as well as those of "0".
        if (branch.isEmpty() || branch == QStringLiteral("0")) {
            o.FilterStr = QStringLiteral(" FYID00=rpad(?,6,' ')");
            o.FilterValues = {branch.isEmpty() ? QStringLiteral("0") : branch};
        } else {
            o.FilterStr = QStringLiteral(" (FYID00=rpad(?,6,' ') or FYID00=rpad('0',6,' ') )");
            o.FilterValues = {branch};
        }
    }
}

// Enter in an open look-up. Even when nothing was chosen the cursor moves on; only the writing is
// left out.
void OrderTemplateWindow::LookupEnter(TInputEditBDE* edit)
{
    if (!edit->isVisible())
        return;
    ReturnFromLookup(edit, true);
}

// Closes a look-up the user left without Enter. The choice is still written, but the focus stays
// where the user put it. The call arrives queued, so Enter may have closed the edit in the
// meantime; the visibility test then ends it.
void OrderTemplateWindow::LookupLeft(TInputEditBDE* edit)
{
    if (m_returning == edit || !edit->isVisible())
        return;
    // A choice counts only while there is text in the edit: emptying it after choosing gives the
    // choice up.
    if (!edit->SelectedValues.isEmpty() && !edit->text().trimmed().isEmpty())
        WriteLookupRow(edit);
    edit->clear();
    edit->SelectedValues.clear();
    edit->hide();
}

// Closes the look-up and returns to the place it was opened from. With keepChoice the row is
// written and the cursor moves on; without it the cursor just goes back to the cell. Writing comes
// first, because clearing the edit discards the chosen values.
void OrderTemplateWindow::ReturnFromLookup(TInputEditBDE* edit, bool keepChoice)
{
    // Set before hiding and refocusing, since both make the edit lose its focus, and LookupLeft
    // turns away the edit named here.
    m_returning = edit;
    if (keepChoice && !edit->SelectedValues.isEmpty() && !edit->text().trimmed().isEmpty())
        WriteLookupRow(edit);
    edit->clear();
    edit->SelectedValues.clear();
    edit->hide();
    if (edit == m_ui.InpEdtLBMC) {
        m_ui.EdtYzlbmc->setFocus();
        m_ui.EdtYzlbmc->end(false);
    } else if (edit == m_ui.InpEdtMBMC) {
        m_ui.EdtMbmc->setFocus();
        m_ui.EdtMbmc->end(false);
    } else if (edit == m_ui.InpEdtCyYyzf) {
        m_ui.EdtYyzf->setFocus();
    } else if (edit == m_ui.InpEdtCy || edit == m_ui.InpEdtXmyf) {
        m_ui.TsGridCymx->setFocus();
        if (keepChoice) {
            // After a drug its quantity; after a usage the next slot.
            const int step = edit == m_ui.InpEdtCy ? 2 : 1;
            int c = m_lookupColumn + step;
            int r = m_lookupRow;
            // Past the last column the cursor goes to the start of the next row. With 10 columns,
            // a usage chosen in column 9 gives 10 and so column 0 one row down; on the last row it
            // stays in that row.
            if (c >= m_ui.TsGridCymx->columnCount()) {
                c = 0;
                r = std::min(r + 1, m_ui.TsGridCymx->rowCount() - 1);
            }
            m_ui.TsGridCymx->setCurrentCell(r, c);
        }
    } else {
        DictGrid* grid = (edit == m_ui.InpEdtZl || edit == m_ui.InpEdtZlpc) ? m_ui.DBGridZlmx : m_ui.DBGridXymx;
        auto* m = grid == m_ui.DBGridXymx ? m_western : m_items;
        grid->setFocus();
        // A blank left by the look-up's space goes again.
        const QString field = m->columns().value(m_lookupColumn).field;
        // Matches exactly the one space OpenGridLookup put into a blank cell. If a choice was
        // written, the cell holds its text by now and is left alone.
        if (m_lookupRow >= 0 && m_lookupRow < m->rowCount() && m->text(m_lookupRow, field) == QStringLiteral(" ")) {
            if (grid == m_ui.DBGridXymx && (field == QStringLiteral("YPMC00") || field == QStringLiteral("YPYFMC") ||
                                            field == QStringLiteral("PCMC00") || field == QStringLiteral("YYZF00")))
                m->setValue(m_lookupRow, field, QString());
            else if (grid == m_ui.DBGridZlmx)
                m->setValue(m_lookupRow, field, QString());
        }
        // EnterNextColumn starts from the grid's current cell, so the grid must be back on the
        // look-up's cell before it runs.
        grid->GoTo(m_lookupRow, m_lookupColumn);
        if (keepChoice) {
            if (edit == m_ui.InpEdtYyzf) {
                // After the instructions, the next line.
                if (m_lookupRow + 1 >= m->rowCount())
                    AppendLine(grid);
                else
                    grid->GoTo(m_lookupRow + 1, m->columnOf(QStringLiteral("YPMC00")));
            } else {
                EnterNextColumn(grid);
            }
        }
    }
    m_returning = nullptr;
}

// Pairs the look-up's field names with the chosen values and writes them where this edit belongs.
// The callers have made sure that something was chosen.
void OrderTemplateWindow::WriteLookupRow(TInputEditBDE* edit)
{
    const TLookupRow r = LookupRowOf(edit->QueryOption().fieldNames(), edit->SelectedValues);
    if (edit == m_ui.InpEdtLBMC) {
        m_ui.EdtYzlbmc->setText(r.value(QStringLiteral("JBMC00")).toString());
        return;
    }
    if (edit == m_ui.InpEdtMBMC) {
        m_ui.EdtMbmc->setText(r.value(QStringLiteral("JBMC00")).toString());
        // Setting the text from code doesn't emit QLineEdit's textEdited signal, so the handling
        // of a changed name is called directly.
        HeaderNameEdited();
        return;
    }
    if (edit == m_ui.InpEdtCyYyzf) {
        m_ui.EdtYyzf->setText(r.value(QStringLiteral("YFSMMC")).toString());
        TouchHerbal();
        return;
    }
    if (edit == m_ui.InpEdtCy || edit == m_ui.InpEdtXmyf) {
        const int row = m_lookupRow;
        // Integer division finds the first column of the slot: with 5 columns to a slot, column 9
        // gives 9 / 5 = 1 and so base 5. The offsets are 0 name, 1 YPNM00, 2 quantity, 3 dose unit
        // and 4 usage.
        const int base = (m_lookupColumn / kHerbalColumnsPerSlot) * kHerbalColumnsPerSlot;
        if (row < 0 || !m_ui.TsGridCymx->item(row, base))
            return;
        // A drug replaces name, YPNM00 and unit but leaves a quantity or usage already entered in
        // the slot.
        if (edit == m_ui.InpEdtCy) {
            const QString nameField = Personal() ? QStringLiteral("YDYPMC") : QStringLiteral("YPMC00");
            m_ui.TsGridCymx->item(row, base)->setText(Personal() ? PersonalDrugName(r, WsParams.YS_XSYPBM)
                                                                 : r.value(nameField).toString());
            m_ui.TsGridCymx->item(row, base + 1)->setText(r.value(QStringLiteral("YPNM00")).toString());
            m_ui.TsGridCymx->item(row, base + 3)->setText(r.value(QStringLiteral("JLDW00")).toString());
        } else {
            m_ui.TsGridCymx->item(row, base + 4)->setText(r.value(QStringLiteral("YPYFMC")).toString());
        }
        TouchHerbal();
        return;
    }
    const int row = m_lookupRow;
    if (edit == m_ui.InpEdtXcy || edit == m_ui.InpEdtYf || edit == m_ui.InpEdtPc || edit == m_ui.InpEdtYyzf) {
        // The row was remembered when the look-up opened, so it is checked against the lines there
        // are now.
        if (row < 0 || row >= m_western->rowCount())
            return;
        TouchWestern();
        if (edit == m_ui.InpEdtXcy)
            FillDrugFromLookup(*m_western, row, r, m_scope, WsParams.YS_XSYPBM);
        else if (edit == m_ui.InpEdtYf)
            FillUsageFromLookup(*m_western, row, r, m_scope);
        else if (edit == m_ui.InpEdtPc)
            FillFrequencyFromLookup(*m_western, row, r, m_scope);
        else
            FillInstructionsFromLookup(*m_western, row, r);
        return;
    }
    // What remains is the item page, with InpEdtZl and InpEdtZlpc. A new look-up needs its own
    // branch above, or it would be written here as an item frequency.
    if (row < 0 || row >= m_items->rowCount())
        return;
    TouchItems();
    if (edit == m_ui.InpEdtZl)
        FillItemFromLookup(*m_items, row, r);
    else
        FillItemFrequencyFromLookup(*m_items, row, r);
}

void OrderTemplateWindow::EnterNextColumn(DictGrid* grid)
{
    auto* m = grid == m_ui.DBGridXymx ? m_western : m_items;
    const QModelIndex current = grid->currentIndex();
    int row = std::max(0, current.row());
    for (int c = current.column() + 1; c < m->columnCount(); ++c) {
        if (m->flags(m->index(row, c)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) {
            grid->GoTo(row, c);
            return;
        }
    }
    if (row + 1 >= m->rowCount()) {
        AppendLine(grid);
        return;
    }
    grid->GoTo(row + 1, 0);
}

// Steps one column either way, read-only columns included. It wraps to the neighbouring line but
// stops at the first and last cell of the grid: unlike Enter, Tab adds no line.
void OrderTemplateWindow::TabColumn(DictGrid* grid, int step)
{
    auto* m = grid == m_ui.DBGridXymx ? m_western : m_items;
    const QModelIndex current = grid->currentIndex();
    int row = std::max(0, current.row());
    int column = current.column() + step;
    if (column >= m->columnCount()) {
        if (row + 1 >= m->rowCount())
            return;
        ++row;
        column = 0;
    } else if (column < 0) {
        if (row == 0)
            return;
        --row;
        column = m->columnCount() - 1;
    }
    grid->GoTo(row, column);
}

// Handles a key on the herbal grid, where only the name and usage columns have look-ups. True is
// returned just when one was opened; otherwise the grid handles the key itself, as for a quantity.
bool OrderTemplateWindow::HerbalKey(QKeyEvent* e)
{
    if (!EditingTemplate())
        return false;
    const int c = m_ui.TsGridCymx->currentColumn();
    const int r = m_ui.TsGridCymx->currentRow();
    // In the hospital-wide scope a key with text touches the page whatever the column; in the
    // other scopes this method does so only when it opens a look-up.
    if (m_scope == OrderScope::Hospital && !e->text().isEmpty())
        TouchHerbal();
    if (!TemplateEntryKey(e, false) || r < 0)
        return false;
    TInputEditBDE* edit = HerbalNameColumn(c) ? m_ui.InpEdtCy : HerbalUsageColumn(c) ? m_ui.InpEdtXmyf : nullptr;
    if (!edit)
        return false;
    if (edit == m_ui.InpEdtCy)
        SetDrugLookupFilter(edit, true);
    // WriteLookupRow derives the slot from this column, and ReturnFromLookup the cell to go to
    // next.
    m_lookupRow = r;
    m_lookupColumn = c;
    TouchHerbal();
    OpenLookup(edit, m_ui.TsGridCymx->viewport(), m_ui.TsGridCymx->visualItemRect(m_ui.TsGridCymx->item(r, c)),
               TemplateKeyText(e));
    return true;
}

// The part of the event filter for the herbal grid, its instructions editor and the look-ups. True
// stops the event. Losing the focus is only noted, so the edit still receives that event.
bool OrderTemplateWindow::HerbalOrLookupFilter(QObject* watched, QEvent* e)
{
    if (watched == m_ui.TsGridCymx && e->type() == QEvent::KeyPress)
        return HerbalKey(static_cast<QKeyEvent*>(e));
    if (watched == m_ui.EdtYyzf && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Only Space opens the instructions here; other keys type free text. No row or column is
        // stored, because the choice goes to the editor and not to a cell.
        if (k->key() == Qt::Key_Space && m_ui.EdtYyzf->isEnabled() && EditingTemplate()) {
            OpenLookup(m_ui.InpEdtCyYyzf, m_ui.EdtYyzf, m_ui.EdtYyzf->rect(), {});
            return true;
        }
    }
    auto* lookup = qobject_cast<TInputEditBDE*>(watched);
    if (lookup && IsOwnLookup(lookup) && e->type() == QEvent::FocusOut) {
        // Switching to another window keeps the look-up open as well. In the other cases
        // LookupLeft is queued, so that it runs after the focus change is complete and not in the
        // middle of it.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // The hint list takes the focus while the user chooses: the look-up stays open.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            !(lookup->hintWindow() && lookup->hintWindow()->isVisible()))
            QMetaObject::invokeMethod(
                this, [this, lookup] { LookupLeft(lookup); }, Qt::QueuedConnection);
    }
    return false;
}

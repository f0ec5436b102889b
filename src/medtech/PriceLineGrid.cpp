/*
 * Shows the priced lines held by m_lines as table rows, and carries what the user types or picks
 * back into those lines. Open loads the lines and Fill rebuilds the rows from them; typed text
 * returns through TakeEdits, and a lookup's choice through leavePicker, which then fills again.
 * Deleted lines stay in m_lines but get no row, so row numbers and line indexes differ and must be
 * converted. m_filling separates the grid's own cell changes from the user's, and m_picker with
 * m_pickerLine says which lookup is open and for which line. SetRequest belongs before Open, and
 * EnablePickers before any lookup can appear.
 */
#include "medtech/PriceLineGrid.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>

namespace {

// The order is shared by the header captions in the constructor and the cell list in Fill; a
// column added here must be added at the same place in both. PlCount stays last, because it serves
// as the column count.
enum PriceLineColumn {
    PlGroup,
    PlName,
    PlAmount,
    PlMultiple,
    PlQuantity,
    PlRatio,
    PlFixed,
    PlCode,
    PlClass,
    PlLow,
    PlHigh,
    PlCount
};

// A code other than "0", "1" or "2" is shown as it stands, so an empty class gives an empty cell.
QString priceClassName(const QString& c)
{
    if (c == QLatin1String("0"))
        return QStringLiteral("标准");
    if (c == QLatin1String("1"))
        return QStringLiteral("加收");
    if (c == QLatin1String("2"))
        return QStringLiteral("材料");
    return c;
}

// Four lines per lookup column: field, caption, width, shown.
struct PriceLookupColumn {
    const char* field;
    const char* caption;
    int width;
    bool shown;
};

// Flattens the columns into one list of strings, four to a column, so ten columns give forty
// strings. FieldNumber in newPriceLookup counts the columns, not the strings.
QStringList priceLookupFields(std::initializer_list<PriceLookupColumn> columns)
{
    QStringList list;
    for (const PriceLookupColumn& c : columns)
        list << QString::fromLatin1(c.field) << QString::fromUtf8(c.caption) << QString::number(c.width)
             << (c.shown ? QStringLiteral("是") : QStringLiteral("否"));
    return list;
}

// The order matters beyond the display: leavePicker reads the chosen row by position. Counting
// from 0, SFXMID is at 4 and ZFBL00 at 9, so moving a column means changing the two constants
// below. SFXMID is hidden but must stay in the list, as it identifies the item chosen.
const std::initializer_list<PriceLookupColumn> kPriceChargeItemColumns = {
    {"XMMC00", "名称", 160, true},    {"BH0000", "编码", 70, true},    {"PYSM00", "拼音", 60, true},
    {"WBSM00", "五笔", 60, true},     {"SFXMID", "SFXMID", 40, false}, {"SFJE00", "收费金额", 70, true},
    {"GJBM00", "国家编码", 90, true}, {"JSXM00", "JSXM00", 30, false}, {"YBLBMC", "医保类别", 60, true},
    {"ZFBL00", "比例", 50, true}};
constexpr int kChargeItemIdAt = 4;
constexpr int kChargeItemRatioAt = 9;

// GJBM00 must stay first, since leavePicker takes the chosen code from position 0.
const std::initializer_list<PriceLookupColumn> kPriceCodeColumns = {{"GJBM00", "国家编码", 100, true},
                                                                    {"XMMC00", "收费项目名称", 160, true},
                                                                    {"PYSM00", "拼音码", 60, true},
                                                                    {"WBSM00", "五笔码", 60, true},
                                                                    {"SFJE00", "收费金额", 70, true}};

// A typing key without Shift, Ctrl or Alt: digit, letter, numeric pad or Space.
bool isPriceLookupKey(const QKeyEvent* e)
{
    // The keypad modifier is not among those refused, so digits of the numeric pad pass.
    if (e->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))
        return false;
    // Enter, Escape and the like either have no text or a control character, which is neither
    // letter nor digit, so they fail here.
    const QString t = e->text();
    return t.size() == 1 && (t.at(0).isLetterOrNumber() || t.at(0) == u' ');
}

// Builds one hidden lookup as a child of the given parent, which owns it. The filter and the
// session are left out here, because they depend on the line and are set by openPicker each time.
TInputEditBDE* newPriceLookup(QWidget* parent, const char* name, const QString& table,
                              std::initializer_list<PriceLookupColumn> columns, const QString& code,
                              const QString& memo)
{
    auto* e = new TInputEditBDE(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->DataBaseName = QStringLiteral("His_DB");
    e->InputFieldIndex = svPYM;
    TQueryOption o;
    o.TableName = table;
    o.FieldList = priceLookupFields(columns);
    o.FieldNumber = int(columns.size());
    o.RecordNumber = 30;
    o.InputFieldBM = code;
    o.InputFieldMC = QStringLiteral("XMMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    // An empty memo name leaves the memo settings at their defaults.
    if (!memo.isEmpty()) {
        o.MemoFieldName = memo;
        o.DisplayMemo = true;
    }
    e->setQueryOption(o);
    e->hide();
    return e;
}

}  // namespace

PriceLineGrid::PriceLineGrid(QWidget* parent) : QTableWidget(parent)
{
    setColumnCount(PlCount);
    setHorizontalHeaderLabels({QStringLiteral("分组号"), QStringLiteral("收费项目"), QStringLiteral("估价金额"),
                               QStringLiteral("倍数"), QStringLiteral("数量"), QStringLiteral("自付"),
                               QStringLiteral("必收"), QStringLiteral("国家编码"), QStringLiteral("标志"),
                               QStringLiteral("下限"), QStringLiteral("上限")});
    verticalHeader()->setVisible(false);
    // itemChanged is raised by the program's own changes as well as by typing. Without the test,
    // Fill would have TakeEdits read the table back while it is still half built.
    connect(this, &QTableWidget::itemChanged, this, [this] {
        if (!m_filling)
            TakeEdits();
    });
}

void PriceLineGrid::EnablePickers()
{
    // A second call must not create a second pair of lookups over the first.
    if (m_pickers)
        return;
    m_pickers = true;
    InpEdtSfxm = newPriceLookup(this, "InpEdtSfxm", QStringLiteral("VW_YJ_YBSFXM1"), kPriceChargeItemColumns,
                                QStringLiteral("BH0000"), {});
    InpEdtGJBM = newPriceLookup(this, "InpEdtGJBM", QStringLiteral("VW_BM_JSGJBM"), kPriceCodeColumns,
                                QStringLiteral("GJBM00"), QStringLiteral("BZ0000"));
    // The grid has to see Enter, Escape and the loss of focus before the lookup does; eventFilter
    // decides there whether the lookup closes.
    InpEdtSfxm->installEventFilter(this);
    InpEdtGJBM->installEventFilter(this);
}

// Nothing is reloaded here. Item and quantity reach the lines at the next Open, while the
// insurance keys are read when the charge-item lookup opens.
void PriceLineGrid::SetRequest(const QString& item, const QString& quantity, const PriceInsurance& insurance)
{
    m_item = item;
    m_quantity = quantity;
    m_insurance = insurance;
}

void PriceLineGrid::Open(DbSession& db, const QString& number, qint64 group, bool priceWhenEmpty)
{
    // An open lookup refers to a line by index, which would mean another line after the load. It
    // is left without a choice while the old lines are still there.
    if (m_picker != Picker::None)
        leavePicker(false);
    // Stays false until the load has succeeded, so an exception on the way leaves the grid closed.
    m_open = false;
    m_db = &db;
    try {
        m_lines.Load(db, number, group);
        if (m_lines.lines().empty() && priceWhenEmpty) {
            // Only the pricing failure is swallowed. The second Load stands outside this inner
            // try, so its error goes to the outer handler like that of the first.
            try {
                PriceRequest(db, number, 0);
            } catch (const DbError&) {
            }
            m_lines.Load(db, number, group);
        }
    } catch (const DbError&) {
        // The rows of the previous request must not stay on show when the new one could not be
        // read.
        setRowCount(0);
        throw;
    }
    m_lines.SetRequestItem(m_item, m_quantity);
    m_open = true;
    Fill();
}

void PriceLineGrid::CloseLines()
{
    // leavePicker ends in Fill, so it has to run before the rows are removed.
    if (m_picker != Picker::None)
        leavePicker(false);
    m_open = false;
    setRowCount(0);
}

// Takes a shown row and answers whether Enter may stop there and whether a typing key may open a
// lookup. It is wider than the item flags set in Fill: name and code can count as editable here
// although their cells refuse direct typing. The casts are needed because this const method uses
// the lines through their non-const access; it changes nothing itself.
bool PriceLineGrid::cellEditable(int row, int column) const
{
    const int i = const_cast<PriceLineGrid*>(this)->m_lines.IndexOfShown(row);
    if (i < 0)
        return false;
    const MedTechPriceLine& l = const_cast<PriceLineGrid*>(this)->m_lines.lines()[i];
    switch (column) {
    case PlName:
        return m_pickers && l.NameEditable();
    case PlAmount:
        return l.AmountEditable();
    case PlMultiple:
        return true;
    case PlCode:
        return m_pickers && l.CodeEditable();
    default:
        return false;
    }
}

void PriceLineGrid::Fill()
{
    m_filling = true;
    setRowCount(0);
    int row = 0;
    for (const MedTechPriceLine& l : m_lines.lines()) {
        if (l.Deleted)
            continue;
        insertRow(row);
        // One text per column, in the order of PriceLineColumn, as the loop below uses the column
        // number as index.
        const QStringList cells{l.YJFZH0,
                                l.XMMC00,
                                l.JJJE00,
                                l.SFCS00,
                                l.SL0000,
                                l.ZFBL00,
                                l.GDBZ00 == QLatin1String("Y") ? QStringLiteral("是") : QStringLiteral("否"),
                                l.GJBM00,
                                priceClassName(l.SFLB00),
                                l.SFXX00,
                                l.SFSX00};
        for (int c = 0; c < PlCount; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The charge item and the national code change only through their lookups.
            const bool editable = (c == PlAmount && l.AmountEditable()) || c == PlMultiple;
            // Table items are editable by default, so the flag has to be taken away from the
            // others.
            if (!editable)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setData(Qt::UserRole, l.ID0000);
            setItem(row, c, item);
        }
        ++row;
    }
    m_filling = false;
}

// Copies amount and multiple of the shown rows into their lines as trimmed text, without checking
// that they are numbers. It runs after each change by the user and again before steps that call
// Fill, since Fill would overwrite whatever the lines do not yet hold.
void PriceLineGrid::TakeEdits()
{
    for (int r = 0; r < rowCount(); ++r) {
        const int i = m_lines.IndexOfShown(r);
        // A row may lack its items or its line; such a row is passed over and its line keeps its
        // values.
        if (i < 0 || !item(r, PlAmount) || !item(r, PlMultiple))
            continue;
        MedTechPriceLine& l = m_lines.lines()[i];
        l.JJJE00 = item(r, PlAmount)->text().trimmed();
        l.SFCS00 = item(r, PlMultiple)->text().trimmed();
    }
}

void PriceLineGrid::focusCell(int index, int column)
{
    int shown = -1;
    for (int i = 0; i <= index && i < static_cast<int>(m_lines.lines().size()); ++i)
        if (!m_lines.lines()[i].Deleted)
            ++shown;
    if (shown >= 0 && shown < rowCount())
        setCurrentCell(shown, column);
    setFocus(Qt::OtherFocusReason);
}

// Looks for the next editable cell to the right, then from the start of the following rows. On an
// ordinary line Enter goes from the amount (2) to the multiple (3), and from there to the code if
// that may be picked, otherwise to the next row.
void PriceLineGrid::moveAfterEnter()
{
    int row = currentRow() < 0 ? 0 : currentRow();
    int col = currentRow() < 0 ? 0 : currentColumn() + 1;
    for (;;) {
        for (; col < PlCount; ++col)
            if (!isColumnHidden(col) && cellEditable(row, col)) {
                setCurrentCell(row, col);
                return;
            }
        ++row;
        col = 0;
        // Past the last row, or in an empty grid, a new line is appended. Typed text is taken
        // first because Fill rebuilds the cells from the lines.
        if (row >= rowCount()) {
            TakeEdits();
            m_lines.AppendLine();
            Fill();
            setCurrentCell(rowCount() - 1, PlName);
            return;
        }
    }
}

void PriceLineGrid::keyPressEvent(QKeyEvent* e)
{
    // While a cell is being edited the keys belong to the table. In a closed grid Delete and
    // typing keys are swallowed, as there are no lines for them to act on.
    if (!m_open || state() == QAbstractItemView::EditingState) {
        if (!m_open && (e->key() == Qt::Key_Delete || isPriceLookupKey(e))) {
            e->accept();
            return;
        }
        QTableWidget::keyPressEvent(e);
        return;
    }
    const int row = currentRow();
    if (e->key() == Qt::Key_Delete) {
        TakeEdits();
        if (m_lines.Remove(m_lines.IndexOfShown(row)))
            Fill();
        // The row below moves up into the place of the removed one. After the last of five rows
        // (row 4) is removed, four remain and the selection goes to row 3.
        if (rowCount() > 0)
            setCurrentCell(std::min(row, rowCount() - 1), PlName);
        e->accept();
        return;
    }
    if (m_pickers && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        moveAfterEnter();
        e->accept();
        return;
    }
    if (m_pickers && isPriceLookupKey(e) && (currentColumn() == PlName || currentColumn() == PlCode)) {
        // The key is accepted even when the cell may not be changed, so it does not reach the
        // table's own search by typing.
        if (cellEditable(row, currentColumn()))
            openPicker(currentColumn() == PlName ? Picker::ChargeItem : Picker::NationalCode, e);
        e->accept();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

// Lays the lookup over the current cell, filtered for its line, and passes on the key that was
// typed. Until the filter has been built nothing of the picker state is changed, so a database
// error leaves the grid as it was.
void PriceLineGrid::openPicker(Picker which, QKeyEvent* typed)
{
    TakeEdits();
    const int index = m_lines.IndexOfShown(currentRow());
    if (index < 0 || !m_db)
        return;
    TInputEditBDE* edit = which == Picker::ChargeItem ? InpEdtSfxm : InpEdtGJBM;
    PriceLookupFilter filter;
    try {
        filter = which == Picker::ChargeItem ? m_lines.ChargeItemFilter(*m_db, m_insurance)
                                             : m_lines.NationalCodeFilter(index);
    } catch (const DbError& e) {
        ShowDetailMessage(window()->windowTitle(), e.text());
        return;
    }
    // Works on a copy of the options, so that table, columns and search fields stay as
    // newPriceLookup set them.
    TQueryOption o = edit->QueryOption();
    o.FilterStr = filter.filter;
    o.FilterValues = filter.values;
    edit->setQueryOption(o);
    edit->setSession(m_db);
    m_picker = which;
    m_pickerLine = index;
    if (which == Picker::ChargeItem) {
        // The old name goes from the line as well as from the cell, so that a later Fill does not
        // bring it back.
        m_lines.lines()[index].XMMC00.clear();
        if (QTableWidgetItem* name = item(currentRow(), PlName)) {
            m_filling = true;
            name->setText(QString());
            m_filling = false;
        }
    }
    edit->SelectedValues.clear();
    edit->clear();
    const QRect cell = visualRect(currentIndex());
    // visualRect counts from the viewport, but the lookup is a child of the grid, so the position
    // is converted; otherwise it would be off by the height of the header. A cell 80 wide still
    // gets a lookup 120 wide.
    const QPoint at = viewport()->mapTo(this, cell.topLeft());
    edit->setGeometry(at.x(), at.y(), std::max(cell.width(), 120), cell.height());
    edit->show();
    edit->raise();
    edit->setFocus(Qt::OtherFocusReason);
    // The key that opened the lookup is the first of the search.
    QKeyEvent press(QEvent::KeyPress, typed->key(), typed->modifiers(), typed->text());
    QCoreApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, typed->key(), typed->modifiers(), typed->text());
    QCoreApplication::sendEvent(edit, &release);
}

// Closes the open lookup and, if asked and if a row was chosen, writes the choice into its line.
// Calling it with no lookup open does nothing.
void PriceLineGrid::leavePicker(bool choose)
{
    const Picker which = m_picker;
    if (which == Picker::None)
        return;
    TInputEditBDE* edit = which == Picker::ChargeItem ? InpEdtSfxm : InpEdtGJBM;
    const int index = m_pickerLine;
    // Cleared before the edit is hidden, because hiding it can raise a loss of focus that comes
    // back here through eventFilter; that second call then returns at once.
    m_picker = Picker::None;
    m_pickerLine = -1;
    // Copied now, since the edit's own list is cleared below.
    const QStringList chosen = edit->SelectedValues;
    const bool take = choose && !chosen.isEmpty() && !edit->text().isEmpty() && index >= 0 &&
                      index < static_cast<int>(m_lines.lines().size());
    edit->hide();
    edit->clear();
    edit->SelectedValues.clear();
    // After a choice the selection moves on to the column behind the one picked; without one it
    // returns to the column it came from.
    int column = which == Picker::ChargeItem ? PlAmount : PlClass;
    if (take && which == Picker::ChargeItem) {
        try {
            // If this throws, the ratio is not copied either, so the line does not get the ratio
            // of an item that could not be filled in.
            m_lines.FillChargeItem(*m_db, index, chosen.value(kChargeItemIdAt));
            m_lines.lines()[index].ZFBL00 = chosen.value(kChargeItemRatioAt).trimmed();
        } catch (const DbError& e) {
            ShowDetailMessage(window()->windowTitle(), e.text());
        }
    } else if (take) {
        m_lines.lines()[index].GJBM00 = chosen.value(0).trimmed();
    } else {
        column = which == Picker::ChargeItem ? PlName : PlCode;
    }
    Fill();
    focusCell(index, column);
}

bool PriceLineGrid::eventFilter(QObject* watched, QEvent* e)
{
    auto* edit = qobject_cast<TInputEditBDE*>(watched);
    if (edit && (edit == InpEdtSfxm || edit == InpEdtGJBM) && !edit->isVisible() && e->type() == QEvent::KeyPress) {
        // The hint window's choice posts its Enter to the lookup, which may arrive after
        // the lookup has closed: it is the lookup's, not a walk of the grid.
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    if (edit && (edit == InpEdtSfxm || edit == InpEdtGJBM) && edit->isVisible()) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // A chosen row (or nothing typed) returns to the grid; typed text is first
                // looked up by the edit itself.
                if (edit->showsChosenRow() || edit->text().isEmpty()) {
                    leavePicker(true);
                    return true;
                }
            }
            if (k->key() == Qt::Key_Escape) {
                leavePicker(false);
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            auto* f = static_cast<QFocusEvent*>(e);
            // Focus lost to a popup or while the hint window is showing is part of the search and
            // keeps the lookup open. Any other loss closes it and takes a row already chosen, if
            // there is one.
            if (f->reason() != Qt::PopupFocusReason && !edit->hintWindow()->isVisible())
                leavePicker(true);
        }
    }
    return QTableWidget::eventFilter(watched, e);
}

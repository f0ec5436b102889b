/*
 * Filters grids by conditions the user enters for the current column, and lets the user choose
 * which columns a grid shows. A condition starts from the current cell, is edited in a dialog, and
 * goes with its owner and data set names into one list shared by the whole program. Grids with a
 * replaceable model get a proxy that tests its rows against that list; table widgets have failing
 * rows hidden instead. The list does not announce its changes, so code that alters it must then
 * refilter. The column chooser is independent of this list.
 */
#include "widgets/GridFilter.h"
#include "widgets/GridRoutines.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"

#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kDate = QStringLiteral("yyyy.MM.dd");
const QString kDateTime = QStringLiteral("yyyy.MM.dd HH:mm:ss");

QList<GridFilterProxy*>& liveModels()
{
    static QList<GridFilterProxy*> models;
    return models;
}

bool isTextKind(const QString& kind)
{
    return kind == QLatin1String("string") || kind == QLatin1String("widestring");
}

// The kind strings are compared with case, so they must keep the spelling that kindOfType gives
// them, capital L in Largeint included.
bool isWholeKind(const QString& kind)
{
    return kind == QLatin1String("int") || kind == QLatin1String("smallint") || kind == QLatin1String("word") ||
           kind == QLatin1String("Largeint");
}

bool isNumberKind(const QString& kind)
{
    return isWholeKind(kind) || kind == QLatin1String("float") || kind == QLatin1String("currency");
}

// A date or date-time as the screens write it: the time only when it is not midnight.
QString dateTimeText(const QDateTime& t)
{
    if (!t.isValid())
        return {};
    return t.time() == QTime(0, 0) ? t.toString(kDate) : t.toString(kDateTime);
}

// Null and unreadable input give an invalid date-time, and a plain date becomes the start of its
// day. Text has to match one of the formats from end to end, so a stamp with fractions of a second
// is not read.
QDateTime readDateTime(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString t = v.toString().trimmed();
    for (const QString& f : {kDateTime, kDate, QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd"),
                             QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyyMMdd")}) {
        const QDateTime d = QDateTime::fromString(t, f);
        if (d.isValid())
            return d;
    }
    return {};
}

// Types without an entry, bool for example, give an empty kind, and AskGridCondition then refuses
// to filter the column.
QString kindOfType(const QMetaType& type)
{
    switch (type.id()) {
    case QMetaType::QString:
        return QStringLiteral("string");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return QStringLiteral("date");
    case QMetaType::Int:
        return QStringLiteral("int");
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QStringLiteral("smallint");
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QStringLiteral("word");
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QStringLiteral("Largeint");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("float");
    default:
        break;
    }
    if (QByteArray(type.name()) == "Money")
        return QStringLiteral("currency");
    return {};
}

// The name a condition finds its column by: the column's field, or where the grid's columns
// name no field (a table widget's hold only their captions) the caption.
QString conditionField(const QAbstractItemModel* model, int column)
{
    const QString field = ModelFieldName(model, column);
    return field.isEmpty() ? model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : field;
}

int sourceColumnOf(const QAbstractItemModel* model, const QString& fieldName)
{
    if (!model)
        return -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (conditionField(model, c).compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Whether a row of the model holds every active condition of the owner and data set.
bool rowMeetsConditions(const QAbstractItemModel* source, int sourceRow, const QModelIndex& sourceParent,
                        const QString& owner, const QString& dataSet)
{
    // Conditions add up: a row must hold each one that applies, so a second condition on the same
    // column narrows the first.
    for (const TFieldList& c : GridFilterConditions()) {
        if (!c.Active || c.DataSetName != dataSet || c.OwnerName != owner)
            continue;
        const int column = sourceColumnOf(source, c.FieldName);
        // A condition whose field the model lacks fails the row, so it hides the whole grid rather
        // than being ignored.
        if (column < 0)
            return false;
        if (!ConditionHolds(c, source->index(sourceRow, column, sourceParent).data(Qt::EditRole)))
            return false;
    }
    return true;
}

}  // namespace

// The list is handed out by reference so callers can add or clear. Proxies read it at filter time,
// so call Refilter or RefilterAll after a change.
std::vector<TFieldList>& GridFilterConditions()
{
    static std::vector<TFieldList> list;
    return list;
}

// A type declared in the header wins, since it is known even with no rows. Otherwise the first
// value that is not null decides, which may take a scan of the whole column. With nothing but
// nulls the column counts as text.
QString GridFieldKind(const QAbstractItemModel* model, int column)
{
    if (!model || column < 0 || column >= model->columnCount())
        return {};
    const QVariant declared = model->headerData(column, Qt::Horizontal, GridFieldTypeRole);
    if (declared.isValid())
        return kindOfType(QMetaType(declared.toInt()));
    for (int r = 0; r < model->rowCount(); ++r) {
        const QVariant v = model->index(r, column).data(Qt::EditRole);
        if (v.isValid() && !v.isNull())
            return kindOfType(v.metaType());
    }
    return QStringLiteral("string");
}

// Tests one value by the rules of the condition's kind. A kind outside the three groups fails.
bool ConditionHolds(const TFieldList& c, const QVariant& value)
{
    if (isTextKind(c.Kind)) {
        const QString text = value.isNull() ? QString() : value.toString();
        // Text is a search for a part, ignoring case: Lower "ab" finds "xABy". Upper plays no
        // part, and null is searched as empty text.
        return text.trimmed().toLower().contains(c.Lower.toLower());
    }
    if (isNumberKind(c.Kind)) {
        bool okValue = false, okLower = false, okUpper = false;
        // A null leaves okValue false, so it fails instead of passing as 0 in a range such as -5
        // to 5. Both bounds are included.
        const double v = value.isNull() ? 0 : value.toString().trimmed().toDouble(&okValue);
        const double lower = c.Lower.trimmed().toDouble(&okLower);
        const double upper = c.Upper.trimmed().toDouble(&okUpper);
        return okValue && okLower && okUpper && lower <= v && v <= upper;
    }
    if (c.Kind == QLatin1String("date")) {
        const QDateTime v = readDateTime(value);
        const QDateTime lower = readDateTime(c.Lower);
        const QDateTime upper = readDateTime(c.Upper);
        if (!v.isValid() || !lower.isValid() || !upper.isValid())
            return false;
        // A value at midnight is compared by day. Without this branch a range ending on the 5th
        // would also take midnight of the 6th, because the stamp comparison below reaches one day
        // further.
        if (v.time() == QTime(0, 0))
            return lower.date() <= v.date() && v.date() <= upper.date();
        // A stamp within the upper bound's day still counts.
        return lower <= v && v <= upper.addDays(1);
    }
    return false;
}

// ---------------------------------------------------------------- GridFilterProxy

GridFilterProxy::GridFilterProxy(QObject* parent) : QSortFilterProxyModel(parent)
{
    liveModels().append(this);
}

GridFilterProxy::~GridFilterProxy()
{
    liveModels().removeAll(this);
}

void GridFilterProxy::Refilter()
{
    invalidateFilter();
}

void GridFilterProxy::RefilterAll()
{
    for (GridFilterProxy* m : liveModels())
        m->Refilter();
}

// Tests with the names stored in this proxy. They must match those saved in a condition, or that
// condition does not touch this grid.
bool GridFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    return !source || rowMeetsConditions(source, sourceRow, sourceParent, OwnerName, DataSetName);
}

// Puts a proxy in front of the grid's model on first use; a second call finds it and returns it,
// so proxies do not stack. Afterwards grid->model() is the proxy, and its row numbers can differ
// from the source's.
GridFilterProxy* GridFilterModel(QTableView* grid)
{
    if (!grid)
        return nullptr;
    if (auto* m = qobject_cast<GridFilterProxy*>(grid->model()))
        return m;
    QAbstractItemModel* rows = grid->model();
    if (!rows)
        return nullptr;
    auto* m = new GridFilterProxy(grid);
    m->setSourceModel(rows);
    // Column order, widths and visibility belong to the header and survive the new model.
    QHeaderView* h = grid->horizontalHeader();
    // Taken before setModel, which resets the header and gives the view a fresh selection with no
    // current cell.
    const QByteArray state = h->saveState();
    const QModelIndex current = grid->currentIndex();
    grid->setModel(m);
    h->restoreState(state);
    if (current.isValid())
        grid->setCurrentIndex(m->mapFromSource(current));
    return m;
}

// ---------------------------------------------------------------- TFrmLookFor_GridEh

TFrmLookFor_GridEh::TFrmLookFor_GridEh(LookForValues& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("FrmLookFor_GridEh"));
    setWindowTitle(QStringLiteral("查询条件"));
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);

    m_pages = new QStackedWidget(this);
    PnlString = new QWidget(m_pages);
    PnlString->setObjectName(QStringLiteral("PnlString"));
    Lblstring = new QLabel(PnlString);
    Lblstring->setObjectName(QStringLiteral("Lblstring"));
    EdtString = new QLineEdit(PnlString);
    EdtString->setObjectName(QStringLiteral("EdtString"));
    auto* sl = new QVBoxLayout(PnlString);
    sl->addWidget(Lblstring);
    sl->addWidget(EdtString);

    PnlNotString = new QWidget(m_pages);
    PnlNotString->setObjectName(QStringLiteral("PnlNotString"));
    LblNotString = new QLabel(QStringLiteral("请输入要查找的范围:"), PnlNotString);
    LblNotString->setObjectName(QStringLiteral("LblNotString"));
    EdtNotString1 = new QLineEdit(PnlNotString);
    EdtNotString1->setObjectName(QStringLiteral("EdtNotString1"));
    EdtNotString2 = new QLineEdit(PnlNotString);
    EdtNotString2->setObjectName(QStringLiteral("EdtNotString2"));
    DtPck1 = new QDateEdit(PnlNotString);
    DtPck1->setObjectName(QStringLiteral("DtPck1"));
    DtPck2 = new QDateEdit(PnlNotString);
    DtPck2->setObjectName(QStringLiteral("DtPck2"));
    for (QDateEdit* d : {DtPck1, DtPck2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(kDate);
    }
    auto* nl = new QVBoxLayout(PnlNotString);
    nl->addWidget(LblNotString);
    auto* from = new QHBoxLayout;
    from->addWidget(new QLabel(QStringLiteral("自:"), PnlNotString));
    from->addWidget(EdtNotString1);
    from->addWidget(DtPck1);
    auto* to = new QHBoxLayout;
    to->addWidget(new QLabel(QStringLiteral("止:"), PnlNotString));
    to->addWidget(EdtNotString2);
    to->addWidget(DtPck2);
    nl->addLayout(from);
    nl->addLayout(to);
    m_pages->addWidget(PnlString);
    m_pages->addWidget(PnlNotString);

    BtnOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    connect(BtnOK, &QPushButton::clicked, this, &TFrmLookFor_GridEh::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmLookFor_GridEh::BtnCancelClick);
    // The dialog sees every key first, as its Enter handling needs.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void TFrmLookFor_GridEh::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A window can be shown again after being hidden; filling the fields on the first show alone
    // keeps what the user has typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmLookFor_GridEh::FormShow()
{
    const LookForValues& st = m_state;
    LblNotString->setText(QStringLiteral("请输入您要查找的  ") + st.Caption + QStringLiteral("  范围:"));
    Lblstring->setText(QStringLiteral("输入在\"") + st.Caption + QStringLiteral("\"字段中查找的关键字符:"));
    if (isTextKind(st.Kind)) {
        m_pages->setCurrentWidget(PnlString);
        EdtString->setText(st.Lower.trimmed());
        EdtString->setFocus();
        return;
    }
    m_pages->setCurrentWidget(PnlNotString);
    const bool dates = st.Kind == QLatin1String("date");
    EdtNotString1->setVisible(!dates);
    EdtNotString2->setVisible(!dates);
    DtPck1->setVisible(dates);
    DtPck2->setVisible(dates);
    if (dates) {
        // The first ten characters are the yyyy.MM.dd part, so a time behind it is dropped. If
        // either bound is missing or unreadable, the range falls back to the thirty days up to the
        // date of ServerNow.
        const QDate from = QDate::fromString(st.Lower.left(10), kDate);
        const QDate to = QDate::fromString(st.Upper.left(10), kDate);
        if (!st.Lower.isEmpty() && !st.Upper.isEmpty() && from.isValid() && to.isValid()) {
            DtPck1->setDate(from);
            DtPck2->setDate(to);
        } else {
            const QDate today = ServerNow().date();
            DtPck1->setDate(today.addDays(-30));
            DtPck2->setDate(today);
        }
        DtPck1->setFocus();
        return;
    }
    EdtNotString1->setText(st.Lower);
    EdtNotString2->setText(st.Upper);
    EdtNotString1->setFocus();
}

// Checks the entry and writes it to the caller's state. Leaving a needed field empty still accepts
// the dialog, but puts GiveUpFlag in Lower, which AskGridCondition takes as no condition. Input
// that is not a number keeps the dialog open.
void TFrmLookFor_GridEh::BtnOKClick()
{
    LookForValues& st = m_state;
    if (isTextKind(st.Kind)) {
        st.Lower = EdtString->text();
        if (st.Lower.isEmpty())
            st.Lower = QString::fromLatin1(GiveUpFlag);
        accept();
        return;
    }
    if (st.Kind == QLatin1String("date")) {
        QDate from = DtPck1->date(), to = DtPck2->date();
        if (to < from)
            std::swap(from, to);
        st.Lower = from.toString(kDate);
        st.Upper = to.toString(kDate);
        accept();
        return;
    }
    QString lower = EdtNotString1->text().trimmed();
    QString upper = EdtNotString2->text().trimmed();
    if (lower.isEmpty() || upper.isEmpty()) {
        st.Lower = QString::fromLatin1(GiveUpFlag);
        accept();
        return;
    }
    bool okLower = false, okUpper = false;
    double l = 0, u = 0;
    // Whole-number kinds are parsed as integers, so 3.5 is refused here while a float column takes
    // it.
    if (isWholeKind(st.Kind)) {
        l = double(lower.toLongLong(&okLower));
        u = double(upper.toLongLong(&okUpper));
    } else {
        l = lower.toDouble(&okLower);
        u = upper.toDouble(&okUpper);
    }
    if (!okLower || !okUpper) {
        ShowWarning(u'[' + lower + u']' + QStringLiteral(" 或 ") + u'[' + upper + u']' + QStringLiteral("不符合 ") +
                    st.FieldName + QStringLiteral(" 数据类型！"));
        EdtNotString1->setFocus();
        return;
    }
    // Compared as numbers, not as text: for 10 and 9 the strings are exchanged to give 9 to 10,
    // whereas text order would put "10" first and leave them.
    if (l > u)
        std::swap(lower, upper);
    st.Lower = lower;
    st.Upper = upper;
    accept();
}

void TFrmLookFor_GridEh::BtnCancelClick()
{
    m_state.Lower = QString::fromLatin1(GiveUpFlag);
    reject();
}

// Turns Enter into a step through the dialog. In the search text it acts as OK; in the range it
// goes from the first bound to the second and then to OK. Enter on a button takes its normal way.
bool TFrmLookFor_GridEh::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    if (watched == EdtString || watched == EdtNotString1 || watched == EdtNotString2) {
        if (event->type() == QEvent::KeyPress) {
            if (watched == EdtString)
                BtnOKClick();
            else if (watched == EdtNotString1)
                EdtNotString2->setFocus();
            else
                BtnOK->setFocus();
        }
        return true;
    }
    if (qobject_cast<QPushButton*>(watched))
        return QDialog::eventFilter(watched, event);
    // Other widgets, the date edits among them, move on at the release. The press does nothing, so
    // one stroke gives one step and the widget reached does not get that press.
    if (event->type() == QEvent::KeyRelease) {
        focusNextChild();
        return true;
    }
    // The press is taken here, so that it never reaches a default button by the dialog.
    return true;
}

// ---------------------------------------------------------------- TDbGridEhFilter

TDbGridEhFilter::TDbGridEhFilter(QWidget* owner) : QObject(owner), m_owner(owner) {}

QString TDbGridEhFilter::ownerName() const
{
    return ownerNameOf(DbGridEh);
}

QString TDbGridEhFilter::dataSetName() const
{
    return dataSetNameOf(DbGridEh);
}

// Conditions are tied to a grid by this name and the data set name together, so grids that agree
// in both share their conditions.
QString TDbGridEhFilter::ownerNameOf(const QTableView* grid) const
{
    if (m_owner)
        return m_owner->objectName();
    return grid ? grid->window()->objectName() : QString();
}

// Looks through the filter proxy to the source model, so the name is the same before and after
// GridFilterModel wraps the grid.
QString TDbGridEhFilter::dataSetNameOf(const QTableView* grid) const
{
    if (!grid)
        return {};
    QAbstractItemModel* m = grid->model();
    if (auto* f = qobject_cast<GridFilterProxy*>(m))
        m = f->sourceModel();
    if (m && !m->objectName().isEmpty())
        return m->objectName();
    return grid->objectName();
}

// The cell must be an index of rows, not of a proxy over it. condition is written only when the
// result is true, and the caller still has to fill in its OwnerName and DataSetName.
bool AskGridCondition(QWidget* dialogParent, const QAbstractItemModel* rows, const QModelIndex& cell,
                      const QString& caption, TFieldList& condition)
{
    if (!rows || !cell.isValid())
        return false;
    const QString kind = GridFieldKind(rows, cell.column());
    if (kind.isEmpty())
        return false;
    const QVariant value = cell.data(Qt::EditRole);
    QString text;
    if (kind == QLatin1String("date"))
        text = dateTimeText(readDateTime(value));
    else if (!value.isNull())
        text = value.toString();
    // The dialog works on this object by reference, so st carries the answer back. With the cell's
    // value in both bounds, accepting a number unchanged asks for exactly that value.
    LookForValues st{text, text, kind, conditionField(rows, cell.column()), caption};

    auto* dialog = new TFrmLookFor_GridEh(st, dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on closing, so from here on the result and st are used and the
    // pointer is not.
    const int result = RunModal(dialog);

    // An accepted dialog can still mean no condition: the flag marks an empty entry, and a search
    // text of blanks alone is refused too.
    if (result != QDialog::Accepted || st.Lower == QLatin1String(GiveUpFlag) || st.Lower.trimmed().isEmpty())
        return false;
    if (kind == QLatin1String("date")) {
        st.Lower = dateTimeText(readDateTime(st.Lower));
        st.Upper = dateTimeText(readDateTime(st.Upper));
    } else if (isTextKind(kind)) {
        st.Upper = st.Lower;
    }
    condition = {true, st.FieldName, st.Caption, {}, {}, st.Lower, st.Upper, kind};
    return true;
}

// Adds a condition on the current cell's column and filters at once. Earlier conditions stay, so
// repeated calls narrow the rows further.
void TDbGridEhFilter::FilterCurrentColumn()
{
    if (!DbGridEh)
        return;
    // A table widget keeps the model it made and takes no filter model: its rows are
    // filtered by hiding the ones that fail, and keep their numbers.
    if (auto* table = qobject_cast<QTableWidget*>(DbGridEh.data())) {
        const QModelIndex current = table->currentIndex();
        if (!current.isValid())
            return;
        TFieldList condition;
        if (!AskGridCondition(table->window(), table->model(), current,
                              table->model()->headerData(current.column(), Qt::Horizontal).toString(), condition))
            return;
        condition.OwnerName = ownerName();
        condition.DataSetName = dataSetName();
        GridFilterConditions().push_back(condition);
        if (!m_tables.contains(table))
            m_tables.append(table);
        refilterTables();
        return;
    }
    GridFilterProxy* model = GridFilterModel(DbGridEh);
    if (!model || !model->sourceModel())
        return;
    // Read after GridFilterModel, so that the index belongs to the proxy, as mapToSource requires.
    const QModelIndex current = DbGridEh->currentIndex();
    if (!current.isValid())
        return;
    TFieldList condition;
    if (!AskGridCondition(DbGridEh->window(), model->sourceModel(), model->mapToSource(current),
                          model->headerData(current.column(), Qt::Horizontal, Qt::DisplayRole).toString(), condition))
        return;
    condition.OwnerName = ownerName();
    condition.DataSetName = dataSetName();
    GridFilterConditions().push_back(condition);
    // The proxy needs the same names as the condition before Refilter, or filterAcceptsRow would
    // skip the condition just added.
    model->OwnerName = ownerName();
    model->DataSetName = dataSetName();
    model->Refilter();
}

// Describes the active conditions of the shared list, whichever grid they belong to. A column 数量
// from 5 to 10 reads "数量"介于5和10之间; with equal bounds of 5 it reads "数量"含有"5".
void TDbGridEhFilter::GetFilterText(QString& text) const
{
    text.clear();
    bool first = true;
    for (const TFieldList& c : GridFilterConditions()) {
        if (!c.Active)
            continue;
        if (!first)
            text += QStringLiteral(" ,");
        first = false;
        text += u'"' + c.Caption + u'"';
        if (c.Lower != c.Upper)
            text += QStringLiteral("介于") + c.Lower + QStringLiteral("和") + c.Upper + QStringLiteral("之间");
        else
            text += QStringLiteral("含有\"") + c.Lower + u'"';
    }
}

QString TDbGridEhFilter::GetFilterText() const
{
    QString text;
    GetFilterText(text);
    return text;
}

// Empties the program-wide list, so conditions of other grids go as well. This has to come before
// the refiltering, which reads the list; the table widgets handled are those this object has
// filtered.
void TDbGridEhFilter::ClearFilter()
{
    GridFilterConditions().clear();
    GridFilterProxy::RefilterAll();
    refilterTables();
}

// Hides and shows rows anew from the current list, so rows that pass again come back. Entries of
// destroyed tables are dropped first.
void TDbGridEhFilter::refilterTables()
{
    m_tables.removeAll(nullptr);
    for (QTableWidget* table : std::as_const(m_tables)) {
        // The table's own names: the filter may have been turned to another grid since.
        const QString owner = ownerNameOf(table), dataSet = dataSetNameOf(table);
        for (int r = 0; r < table->rowCount(); ++r)
            table->setRowHidden(r, !rowMeetsConditions(table->model(), r, {}, owner, dataSet));
    }
}

// ---------------------------------------------------------------- TDBgridEhAgent

TDBgridEhAgent::TDBgridEhAgent(QObject* parent) : QObject(parent) {}

TDBgridEhAgent::~TDBgridEhAgent()
{
    delete m_dialog;
}

// Builds the hidden chooser dialog and takes a snapshot of the grid's columns. The snapshot lists
// run in display order, so a position in them is a visual index and not a model column.
void TDBgridEhAgent::AgentCreate()
{
    auto* d = new QDialog(Source ? Source->window() : nullptr,
                          Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    d->setObjectName(QStringLiteral("DBgridEhAgentDialog"));
    d->setWindowTitle(QStringLiteral("设置选项"));
    d->setFixedSize(420, 320);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(12);

    auto* waiting = new QLabel(QStringLiteral("待选字段："), d);
    waiting->move(24, 12);
    auto* chosen = new QLabel(QStringLiteral("选中字段："), d);
    chosen->move(256, 12);
    m_left = new QListWidget(d);
    m_left->setObjectName(QStringLiteral("ListBoxLeft"));
    m_left->setGeometry(24, 32, 130, 185);
    m_right = new QListWidget(d);
    m_right->setObjectName(QStringLiteral("ListBoxRight"));
    m_right->setGeometry(256, 32, 130, 185);
    for (QListWidget* l : {m_left, m_right}) {
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setFont(font);
    }
    struct ButtonDef {
        const char* text;
        int top;
        void (TDBgridEhAgent::*move)();
    } defs[] = {{">(&1)", 40, &TDBgridEhAgent::MoveRight},
                {">>(&2)", 88, &TDBgridEhAgent::MoveAllRight},
                {"<(&3)", 136, &TDBgridEhAgent::MoveLeft},
                {"<<(&4)", 184, &TDBgridEhAgent::MoveAllLeft}};
    for (const ButtonDef& b : defs) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), d);
        button->setObjectName(QStringLiteral("BtnMove%1").arg(b.top));
        // At least the drawn size, but never narrower than the caption with the desktop's
        // font: a clipped ">>(2)" reads as ">"; the gap between the lists is 102 pixels.
        const QSize hint = button->sizeHint();
        const int width = std::min(std::max(33, hint.width()), 60);
        // A wider button grows evenly around the drawn 33-pixel place: a hint of 48 gives x = 190
        // + (33 - 48) / 2 = 183.
        button->setGeometry(190 + (33 - width) / 2, b.top, width, std::max(25, hint.height()));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.move);
    }
    auto* ok = new QPushButton(QStringLiteral("确定(&Q)"), d);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setGeometry(120, 260, 80, 27);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), d);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    cancel->setGeometry(220, 260, 80, 27);
    connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    connect(m_left, &QListWidget::itemDoubleClicked, this, &TDBgridEhAgent::MoveRight);
    connect(m_right, &QListWidget::itemDoubleClicked, this, &TDBgridEhAgent::MoveLeft);
    d->hide();
    m_dialog = d;

    m_captions.clear();
    m_fields.clear();
    m_widths.clear();
    m_columnCount = 0;
    m_haveSnapshot = false;
    if (!Source || !Source->model())
        return;
    const QHeaderView* h = Source->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        m_captions << Source->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        m_fields << GridFieldName(Source, c);
        m_widths << QString::number(h->sectionSize(c));
    }
    m_columnCount = h->count();
    m_haveSnapshot = true;
}

// Runs the chooser and returns true when OK was pressed with at least one column chosen. The
// dialog is built anew for each call, so the lists show the header as it is now.
bool TDBgridEhAgent::Execute()
{
    delete m_dialog;
    AgentCreate();
    if (!m_haveSnapshot || m_columnCount == 0)
        return false;
    const QHeaderView* h = Source->horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        (Source->isColumnHidden(h->logicalIndex(v)) ? m_left : m_right)->addItem(m_captions.value(v));
    if (m_left->count() > 0) {
        m_left->setCurrentRow(0);
        m_left->item(0)->setSelected(true);
    }
    const int result = RunModal(m_dialog.data());
    bool changed = false;
    // OK with an empty right list changes nothing, so the grid cannot lose its last column here.
    if (result == QDialog::Accepted && m_right->count() > 0) {
        applyChoice();
        changed = true;
    }
    delete m_dialog;
    m_left = m_right = nullptr;
    return changed;
}

// Hides the columns and then shows those whose caption is in the right list. Visibility changes
// and position does not, so the order of the right list has no effect on the grid.
void TDBgridEhAgent::applyChoice()
{
    if (!Source || !Source->model())
        return;
    QStringList shown;
    for (int i = 0; i < m_right->count(); ++i)
        shown << m_right->item(i)->text();
    const QHeaderView* h = Source->horizontalHeader();
    QList<int> columns;  // logical columns in display order
    for (int v = 0; v < h->count(); ++v)
        columns << h->logicalIndex(v);
    for (int c : columns)
        Source->setColumnHidden(c, true);
    for (const QString& caption : shown) {
        for (int c : columns) {
            if (Source->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == caption) {
                Source->setColumnHidden(c, false);
                break;
            }
        }
    }
}

// Moves the captions of the selected rows, or of the current row when none is selected, to the end
// of the other list; with all set it moves the whole list in order.
void TDBgridEhAgent::move(QListWidget* from, QListWidget* to, bool all)
{
    if (!from || !to)
        return;
    if (all) {
        for (int i = 0; i < from->count(); ++i)
            to->addItem(from->item(i)->text());
        from->clear();
    } else {
        QList<int> rows;
        for (int i = 0; i < from->count(); ++i)
            if (from->item(i)->isSelected())
                rows << i;
        if (rows.isEmpty() && from->currentRow() >= 0)
            rows << from->currentRow();
        if (rows.isEmpty())
            return;
        const int first = rows.first();
        // Goes from the bottom up, because taking a row shifts those below it: with rows 1 and 3,
        // taking 3 first leaves 1 where it was. takeItem gives up ownership, hence the delete.
        for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
            to->addItem(from->item(*it)->text());
            delete from->takeItem(*it);
        }
        from->clearSelection();
        if (from->count() > 0) {
            // Selects the row above the first one taken, so the button can be pressed again: first
            // 3 gives 2, and first 0 stays at 0.
            const int next = std::min(std::max(first - 1, 0), int(from->count()) - 1);
            from->setCurrentRow(next);
            from->item(next)->setSelected(true);
        }
    }
    to->clearSelection();
    if (to->count() > 0) {
        to->setCurrentRow(0);
        to->item(0)->setSelected(true);
    }
}

void TDBgridEhAgent::MoveRight()
{
    move(m_left, m_right, false);
}

void TDBgridEhAgent::MoveAllRight()
{
    move(m_left, m_right, true);
}

void TDBgridEhAgent::MoveLeft()
{
    move(m_right, m_left, false);
}

void TDBgridEhAgent::MoveAllLeft()
{
    move(m_right, m_left, true);
}

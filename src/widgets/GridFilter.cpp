#include "widgets/GridFilter.h"

#include "core/MessageBoxes.h"
#include "core_ui/BaseWindows.h"
#include "core_ui/ModalDialogs.h"
#include "widgets/DbResultModel.h"

#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The filtered grids of the program, so that emptying the list shows all their rows again.
std::vector<QPointer<TGridFilterProxy>>& FilterProxies()
{
    static std::vector<QPointer<TGridFilterProxy>> proxies;
    return proxies;
}

const QString& GridFilterDateFormat()
{
    static const QString f = QStringLiteral("yyyy.MM.dd");
    return f;
}

// A cell's value as a date and time; invalid when it is none.
QDateTime GridFilterDateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString t = v.toString().trimmed();
    for (const char* f : {"yyyy.MM.dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss", "yyyy.MM.dd", "yyyy-MM-dd", "yyyyMMdd"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// The column of the source showing a field, -1 when none does.
int GridFilterColumnOf(const QAbstractItemModel* m, const QString& field)
{
    if (!m)
        return -1;
    for (int c = 0; c < m->columnCount(); ++c) {
        QString name;
        if (auto* r = qobject_cast<const DbResultModel*>(m))
            name = r->fieldName(c);
        if (name.isEmpty())
            name = m->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

bool GridFilterHolds(const TFieldList& c, const QVariant& value)
{
    if (c.kind == QStringLiteral("string")) {
        const QString text = value.isNull() ? QString() : value.toString().trimmed().toLower();
        return text.contains(c.lower.toString().toLower());
    }
    if (c.kind == QStringLiteral("int") || c.kind == QStringLiteral("smallint") || c.kind == QStringLiteral("float")) {
        bool ok1 = false, ok2 = false, ok3 = false;
        const double v = value.toString().trimmed().toDouble(&ok1);
        const double lo = c.lower.toString().toDouble(&ok2);
        const double hi = c.upper.toString().toDouble(&ok3);
        return ok1 && ok2 && ok3 && lo <= v && v <= hi;
    }
    if (c.kind == QStringLiteral("date")) {
        const QDateTime v = GridFilterDateOf(value);
        const QDateTime lo = GridFilterDateOf(c.lower);
        QDateTime hi = GridFilterDateOf(c.upper);
        if (!v.isValid() || !lo.isValid() || !hi.isValid())
            return false;
        const bool withTime = value.toString().trimmed().size() > 10 || v.time() != QTime(0, 0);
        if (!withTime)
            return lo.date() <= v.date() && v.date() <= hi.date();
        // A stamped value counts for the whole last day.
        hi = hi.addDays(1);
        return lo <= v && v <= hi;
    }
    // Kinds without a rule of their own take no row.
    return false;
}

// The window a grid belongs to, as the conditions name it.
QString GridFilterOwnerName(const QWidget* grid)
{
    const QWidget* owner = nullptr;
    for (const QWidget* p = grid; p; p = p->parentWidget()) {
        if (qobject_cast<const TfrmRootModel*>(p))
            owner = p;
        if (p->isWindow())
            break;
    }
    if (!owner)
        owner = grid->window();
    return owner->objectName().isEmpty() ? QString::fromLatin1(owner->metaObject()->className()) : owner->objectName();
}

}  // namespace

// ---- the rows --------------------------------------------------------------------------

TGridFilterProxy::TGridFilterProxy(QObject* parent) : QSortFilterProxyModel(parent)
{
    FilterProxies().push_back(this);
}

void TGridFilterProxy::setFiltering(bool on)
{
    m_filtering = on;
    invalidateFilter();
}

bool TGridFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!m_filtering)
        return true;
    const QAbstractItemModel* m = sourceModel();
    for (const TFieldList& c : TDbGridEhFilter::Conditions()) {
        if (!c.active || c.ownerName != ownerName || c.datasetName != datasetName)
            continue;
        const int col = GridFilterColumnOf(m, c.fieldName);
        if (col < 0)
            return false;
        if (!GridFilterHolds(c, m->data(m->index(sourceRow, col, sourceParent), Qt::EditRole)))
            return false;
    }
    return true;
}

// ---- the condition dialog --------------------------------------------------------------

TFrmLookFor_GridEh::TFrmLookFor_GridEh(const QString& kind, const QString& fieldName, const QString& caption,
                                       const QString& lower, const QString& upper, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_fieldName(fieldName)
{
    setObjectName(QStringLiteral("FrmLookFor_GridEh"));
    setWindowTitle(QStringLiteral("查询条件"));
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);

    PnlString = new QWidget(this);
    PnlString->setObjectName(QStringLiteral("PnlString"));
    Lblstring = new QLabel(PnlString);
    Lblstring->setObjectName(QStringLiteral("Lblstring"));
    EdtString = new QLineEdit(PnlString);
    EdtString->setObjectName(QStringLiteral("EdtString"));
    auto* sl = new QVBoxLayout(PnlString);
    sl->addWidget(Lblstring);
    sl->addWidget(EdtString);

    PnlNotString = new QWidget(this);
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
        d->setDisplayFormat(GridFilterDateFormat());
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

    BtnOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnOK->setAutoDefault(false);
    BtnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PnlString);
    layout->addWidget(PnlNotString);
    layout->addLayout(buttons);

    LblNotString->setText(QStringLiteral("请输入您要查找的  ") + caption + QStringLiteral("  范围:"));
    Lblstring->setText(QStringLiteral("输入在\"") + caption + QStringLiteral("\"字段中查找的关键字符:"));
    const bool text = kind == QStringLiteral("string");
    const bool date = kind == QStringLiteral("date");
    PnlString->setVisible(text);
    PnlNotString->setVisible(!text);
    EdtNotString1->setVisible(!date);
    EdtNotString2->setVisible(!date);
    DtPck1->setVisible(date);
    DtPck2->setVisible(date);
    if (text) {
        EdtString->setText(lower.trimmed());
        EdtString->setFocus();
    } else if (date) {
        const QDate today = QDate::currentDate();
        const QDate a = QDate::fromString(lower.left(10), GridFilterDateFormat());
        const QDate b = QDate::fromString(upper.left(10), GridFilterDateFormat());
        const bool both = !lower.isEmpty() && !upper.isEmpty() && a.isValid() && b.isValid();
        DtPck1->setDate(both ? a : today.addDays(-30));
        DtPck2->setDate(both ? b : today);
        DtPck1->setFocus();
    } else {
        EdtNotString1->setText(lower);
        EdtNotString2->setText(upper);
        EdtNotString1->setFocus();
    }
    for (QWidget* w : {static_cast<QWidget*>(EdtString), static_cast<QWidget*>(EdtNotString1),
                       static_cast<QWidget*>(EdtNotString2)})
        w->installEventFilter(this);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmLookFor_GridEh::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        giveUp = true;
        reject();
    });
}

bool TFrmLookFor_GridEh::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (watched == EdtString)
                BtnOKClick();
            else if (watched == EdtNotString1)
                EdtNotString2->setFocus();
            else if (watched == EdtNotString2)
                BtnOK->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TFrmLookFor_GridEh::BtnOKClick()
{
    giveUp = false;
    if (m_kind == QStringLiteral("string")) {
        lower = upper = EdtString->text();
        giveUp = lower.isEmpty();
    } else if (m_kind == QStringLiteral("date")) {
        QDate a = DtPck1->date();
        QDate b = DtPck2->date();
        if (b < a)
            std::swap(a, b);
        lower = a.toString(GridFilterDateFormat());
        upper = b.toString(GridFilterDateFormat());
    } else {
        lower = EdtNotString1->text().trimmed();
        upper = EdtNotString2->text().trimmed();
        if (lower.isEmpty() || upper.isEmpty()) {
            giveUp = true;
            accept();
            return;
        }
        bool ok1 = true, ok2 = true;
        if (m_kind == QStringLiteral("float")) {
            lower.toDouble(&ok1);
            upper.toDouble(&ok2);
        } else if (m_kind == QStringLiteral("int") || m_kind == QStringLiteral("smallint")) {
            lower.toLongLong(&ok1);
            upper.toLongLong(&ok2);
        }
        if (!ok1 || !ok2) {
            hide();
            ShowWarning(QStringLiteral("[") + lower + QStringLiteral("]") + QStringLiteral(" 或 ") + QStringLiteral("[") +
                        upper + QStringLiteral("]") + QStringLiteral("不符合 ") + m_fieldName +
                        QStringLiteral(" 数据类型！"));
            show();
            EdtNotString1->setFocus();
            giveUp = true;
            return;
        }
        if (lower.toDouble() > upper.toDouble())
            std::swap(lower, upper);
    }
    accept();
}

// ---- the filter --------------------------------------------------------------------------

std::vector<TFieldList>& TDbGridEhFilter::Conditions()
{
    static std::vector<TFieldList> list;
    return list;
}

TDbGridEhFilter::TDbGridEhFilter(QTableView* grid) : QObject(grid), m_grid(grid)
{
    m_proxy = new TGridFilterProxy(this);
    QAbstractItemModel* source = grid->model();
    m_proxy->setSourceModel(source);
    m_proxy->ownerName = GridFilterOwnerName(grid);
    if (source)
        m_proxy->datasetName =
            source->objectName().isEmpty() ? QString::fromLatin1(source->metaObject()->className()) : source->objectName();
    grid->setModel(m_proxy);
}

QString TDbGridEhFilter::kindOf(int column) const
{
    const QAbstractItemModel* m = m_proxy->sourceModel();
    QString kind = QStringLiteral("string");
    bool number = false;
    for (int r = 0; m && r < m->rowCount(); ++r) {
        const QVariant v = m->data(m->index(r, column), Qt::EditRole);
        if (v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            if (!number)
                kind = QStringLiteral("int");
            number = true;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            kind = QStringLiteral("float");
            number = true;
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return QStringLiteral("date");
        default:
            return QStringLiteral("string");
        }
    }
    return kind;
}

void TDbGridEhFilter::FilterCurrentColumn()
{
    if (!m_grid || !m_proxy->sourceModel())
        return;
    const QModelIndex current = m_grid->currentIndex();
    const int column = current.isValid() ? m_proxy->mapToSource(current).column() : -1;
    if (column < 0)
        return;
    const QAbstractItemModel* m = m_proxy->sourceModel();
    const QString kind = kindOf(column);
    const QVariant v = m->data(m_proxy->mapToSource(current), Qt::EditRole);
    QString value;
    if (kind == QStringLiteral("date"))
        value = GridFilterDateOf(v).toString(GridFilterDateFormat());
    else
        value = v.isNull() ? QString() : v.toString();
    QString field;
    if (auto* r = qobject_cast<const DbResultModel*>(m))
        field = r->fieldName(column);
    if (field.isEmpty())
        field = m->headerData(column, Qt::Horizontal, Qt::UserRole).toString();
    const QString caption = m_grid->model()->headerData(current.column(), Qt::Horizontal, Qt::DisplayRole).toString();
    auto* dialog = new TFrmLookFor_GridEh(kind, field, caption, value, value, m_grid->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TFrmLookFor_GridEh> guard(dialog);
    RunModal(dialog);
    if (!guard)
        return;
    const bool giveUp = dialog->giveUp;
    const QString lower = dialog->lower;
    const QString upper = dialog->upper;
    dialog->close();
    if (giveUp || lower.trimmed().isEmpty())
        return;
    AddCondition(current.column(), lower, upper);
}

void TDbGridEhFilter::AddCondition(int gridColumn, const QString& lower, const QString& upper)
{
    if (!m_grid || !m_proxy->sourceModel())
        return;
    const QAbstractItemModel* m = m_proxy->sourceModel();
    const int column = m_proxy->mapToSource(m_proxy->index(0, gridColumn)).column() >= 0
                           ? m_proxy->mapToSource(m_proxy->index(0, gridColumn)).column()
                           : gridColumn;
    TFieldList c;
    c.kind = kindOf(column);
    if (auto* r = qobject_cast<const DbResultModel*>(m))
        c.fieldName = r->fieldName(column);
    if (c.fieldName.isEmpty())
        c.fieldName = m->headerData(column, Qt::Horizontal, Qt::UserRole).toString();
    c.caption = m_grid->model()->headerData(gridColumn, Qt::Horizontal, Qt::DisplayRole).toString();
    c.ownerName = m_proxy->ownerName;
    c.datasetName = m_proxy->datasetName;
    if (c.kind == QStringLiteral("date")) {
        c.lower = GridFilterDateOf(lower).toString(GridFilterDateFormat());
        c.upper = GridFilterDateOf(upper).toString(GridFilterDateFormat());
    } else if (c.kind == QStringLiteral("string")) {
        c.lower = lower;
        c.upper = lower;
    } else {
        c.lower = lower;
        c.upper = upper;
    }
    Conditions().push_back(c);
    m_proxy->setFiltering(true);
}

QString TDbGridEhFilter::GetFilterText()
{
    QString text;
    bool first = true;
    for (const TFieldList& c : Conditions()) {
        if (!c.active)
            continue;
        if (!first)
            text += QStringLiteral(" ,");
        first = false;
        text += u'"' + c.caption + u'"';
        if (c.lower.toString() != c.upper.toString())
            text += QStringLiteral("介于") + c.lower.toString() + QStringLiteral("和") + c.upper.toString() +
                    QStringLiteral("之间");
        else
            text += QStringLiteral("含有\"") + c.lower.toString() + u'"';
    }
    return text;
}

void TDbGridEhFilter::ClearFilter()
{
    Conditions().clear();
    m_proxy->setFiltering(false);
    auto& proxies = FilterProxies();
    proxies.erase(std::remove_if(proxies.begin(), proxies.end(), [](const auto& p) { return p.isNull(); }),
                  proxies.end());
    for (const auto& p : proxies)
        p->refilter();
}

// ---- the column chooser ----------------------------------------------------------------

TDBgridEhAgent::TDBgridEhAgent(QTableView* source, QObject* parent) : QObject(parent), m_source(source) {}

TDBgridEhAgent::~TDBgridEhAgent()
{
    delete m_dialog.data();
}

void TDBgridEhAgent::AgentCreate()
{
    delete m_dialog.data();
    auto* d = new QDialog(m_source ? m_source->window() : nullptr);
    m_dialog = d;
    d->setObjectName(QStringLiteral("DBgridEhAgentDialog"));
    d->setWindowTitle(QStringLiteral("设置选项"));
    d->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    d->setFixedSize(420, 320);
    auto* left = new QLabel(QStringLiteral("待选字段："), d);
    left->move(24, 12);
    auto* right = new QLabel(QStringLiteral("选中字段："), d);
    right->move(256, 12);
    QFont font(QStringLiteral("宋体"), 12);
    ListLeft = new QListWidget(d);
    ListLeft->setObjectName(QStringLiteral("ListLeft"));
    ListLeft->setGeometry(24, 32, 130, 185);
    ListRight = new QListWidget(d);
    ListRight->setObjectName(QStringLiteral("ListRight"));
    ListRight->setGeometry(256, 32, 130, 185);
    for (QListWidget* l : {ListLeft, ListRight}) {
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setFont(font);
    }
    struct Mover {
        const char* name;
        const char* caption;
        int top;
        bool toRight;
        bool all;
    };
    for (const Mover& mv : {Mover{"BtnRight", ">(&1)", 40, true, false}, Mover{"BtnAllRight", ">>(&2)", 88, true, true},
                            Mover{"BtnLeft", "<(&3)", 136, false, false}, Mover{"BtnAllLeft", "<<(&4)", 184, false, true}}) {
        auto* b = new QPushButton(QString::fromUtf8(mv.caption), d);
        b->setObjectName(QString::fromLatin1(mv.name));
        b->setGeometry(190, mv.top, 33, 25);
        b->setAutoDefault(false);
        const bool toRight = mv.toRight;
        const bool all = mv.all;
        connect(b, &QPushButton::clicked, this, [this, toRight, all] {
            if (toRight)
                moveItems(ListLeft, ListRight, all);
            else
                moveItems(ListRight, ListLeft, all);
        });
    }
    connect(ListLeft, &QListWidget::itemDoubleClicked, this, [this] { moveItems(ListLeft, ListRight, false); });
    connect(ListRight, &QListWidget::itemDoubleClicked, this, [this] { moveItems(ListRight, ListLeft, false); });
    auto* ok = new QPushButton(QStringLiteral("确定(&Q)"), d);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setGeometry(120, 270, 75, 25);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), d);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    cancel->setGeometry(224, 270, 75, 25);
    connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, d, &QDialog::reject);

    captions.clear();
    fields.clear();
    widths.clear();
    if (m_source && m_source->model()) {
        const QAbstractItemModel* m = m_source->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            captions << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            fields << m->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
            widths << QString::number(m_source->columnWidth(c));
        }
    }
    m_created = true;
}

void TDBgridEhAgent::moveItems(QListWidget* from, QListWidget* to, bool all)
{
    QList<QListWidgetItem*> moving;
    if (all) {
        for (int i = 0; i < from->count(); ++i)
            moving << from->item(i);
    } else {
        for (int i = from->count() - 1; i >= 0; --i)
            if (from->item(i)->isSelected())
                moving << from->item(i);
        if (moving.isEmpty() && from->currentItem())
            moving << from->currentItem();
    }
    if (moving.isEmpty())
        return;
    int firstRow = from->count();
    for (QListWidgetItem* it : moving)
        firstRow = std::min(firstRow, from->row(it));
    for (QListWidgetItem* it : moving)
        to->addItem(from->takeItem(from->row(it))->text());
    from->clearSelection();
    if (from->count() > 0) {
        const int select = std::max(0, std::min(firstRow - 1, from->count() - 1));
        from->setCurrentRow(select);
    }
    to->clearSelection();
    if (to->count() > 0)
        to->setCurrentRow(0);
}

void TDBgridEhAgent::accept()
{
    if (!m_source || ListRight->count() == 0)
        return;
    const QAbstractItemModel* m = m_source->model();
    for (int c = 0; c < m->columnCount(); ++c)
        m_source->setColumnHidden(c, true);
    for (int i = 0; i < ListRight->count(); ++i) {
        const qsizetype c = captions.indexOf(ListRight->item(i)->text());
        if (c >= 0)
            m_source->setColumnHidden(int(c), false);
    }
}

void TDBgridEhAgent::Execute()
{
    if (!m_created) {
        ShowWarning(QStringLiteral("请先运行此对象的AgentCreate过程!"));
        return;
    }
    AgentCreate();
    if (!m_source || captions.isEmpty())
        return;
    for (int c = 0; c < captions.size(); ++c) {
        if (m_source->isColumnHidden(c))
            ListLeft->addItem(captions[c]);
        else
            ListRight->addItem(captions[c]);
    }
    if (ListLeft->count() > 0)
        ListLeft->setCurrentRow(0);
    QPointer<QDialog> d = m_dialog;
    const int result = RunModal(d.data());
    if (d && result == QDialog::Accepted)
        accept();
    delete d.data();
}

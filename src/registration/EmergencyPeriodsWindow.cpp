/*
 * Loads the emergency registration periods into a grid and writes the edited grid back in one unit
 * of work. The grid itself holds the edits: rowsOfGrid turns it back into EmergencyPeriod rows,
 * which ValidateEmergencyPeriods checks before SaveEmergencyPeriods stores them. The id of a row
 * travels in the user data of its DateFrom item, with 0 marking a row not yet stored. m_mode
 * decides which buttons work and whether Delete writes at once or queues the id in m_deleted until
 * Save. Reopen reloads the table and drops pending changes.
 */
#include "registration/EmergencyPeriodsWindow.h"
#include "registration/ColumnText.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QStringList WeekdayNames{QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
                               QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六"),
                               QStringLiteral("星期天")};
// Grid column numbers in the order of the header labels. PeriodColumns comes last and so equals
// the number of columns, 8. ValidateEmergencyPeriods reports the faulty cell with the same
// numbers.
enum PeriodColumn { DateFrom, DateTo, DayFrom, DayTo, TimeFrom, TimeTo, WholeDay, Valid, PeriodColumns };

// The blank entry at index 0 makes index and weekday code coincide: "3" selects 星期三. Empty text,
// text that is no number and codes outside 1 to 7 show the blank entry.
QComboBox* weekdayBox(const QString& code)
{
    auto* c = new QComboBox;
    c->addItem(QString());
    c->addItems(WeekdayNames);
    bool ok = false;
    const int i = code.toInt(&ok);
    c->setCurrentIndex(ok && i >= 1 && i <= 7 ? i : 0);
    return c;
}

// Reverses weekdayBox: index 3 gives "3", while the blank entry or a cell without a combo box
// gives empty text.
QString weekdayCode(const QTableWidget* g, int row, int col)
{
    const auto* c = qobject_cast<const QComboBox*>(g->cellWidget(row, col));
    return c && c->currentIndex() > 0 ? QString::number(c->currentIndex()) : QString();
}
}  // namespace

std::vector<EmergencyPeriod> LoadEmergencyPeriods(DbSession& db)
{
    auto q = db.exec(QStringLiteral("select * from VW_YS_JZSJB0 ORDER BY ID0000"));
    std::vector<EmergencyPeriod> rows;
    using registration::text;
    while (q.next())
        rows.push_back({q.value(QStringLiteral("ID0000")).toLongLong(), text(q.value(QStringLiteral("RQKS00"))),
                        text(q.value(QStringLiteral("RQJZ00"))), text(q.value(QStringLiteral("XQKS00"))),
                        text(q.value(QStringLiteral("XQJZ00"))), text(q.value(QStringLiteral("SJKS00"))),
                        text(q.value(QStringLiteral("SJJZ00"))), text(q.value(QStringLiteral("SFQTJZ"))),
                        text(q.value(QStringLiteral("SFYX00")))});
    return rows;
}

// Leaves the parsing to the database: "08:30:00" is put behind a fixed date and converted as a
// whole timestamp. A refusal arrives as DbError and becomes false.
bool IsValidTimeText(DbSession& db, const QString& text)
{
    if (text.isEmpty())
        return false;
    try {
        db.scalar({QStringLiteral("Select to_timestamp('2000.01.01 ' || ?, 'YYYY.MM.DD HH24:MI:SS')"), {text}});
        return true;
    } catch (const DbError&) {
        return false;
    }
}

// Checks the rows from the top and stops at the first fault, so the user gets one message at a
// time. Empty dates and times pass. Weekdays and flags need no check here, as the grid offers them
// through combo boxes and check boxes. The reported row is an index into rows.
std::optional<PeriodFault> ValidateEmergencyPeriods(DbSession& db, const std::vector<EmergencyPeriod>& rows)
{
    for (int r = 0; r < int(rows.size()); ++r) {
        const EmergencyPeriod& p = rows[size_t(r)];
        if (!p.RQKS00.isEmpty() && !IsValidDate(p.RQKS00))
            return PeriodFault{r, DateFrom, QStringLiteral("输入开始日期有误")};
        if (!p.RQJZ00.isEmpty() && !IsValidDate(p.RQJZ00))
            return PeriodFault{r, DateTo, QStringLiteral("输入截至日期有误")};
        if (!p.SJKS00.isEmpty() && !IsValidTimeText(db, p.SJKS00))
            return PeriodFault{r, TimeFrom, QStringLiteral("输入开始时间有误")};
        if (!p.SJJZ00.isEmpty() && !IsValidTimeText(db, p.SJJZ00))
            return PeriodFault{r, TimeTo, QStringLiteral("输入截至时间有误")};
    }
    return std::nullopt;
}

void SaveEmergencyPeriods(DbSession& db, const std::vector<EmergencyPeriod>& rows, const std::vector<qint64>& deleted)
{
    // Insert and update share this value list: eight placeholders in the order of their column
    // lists, filled from v. A date typed as 2024.03.05 is stored as 20240305, and COALESCE
    // replaces a null flag by N or Y.
    static const QString Values = QStringLiteral(
        "to_char(to_date(?,'YYYY.MM.DD'),'YYYYMMDD'),to_char(to_date(?,'YYYY.MM.DD'),'YYYYMMDD'),?,?,"
        "to_char(to_timestamp(?,'HH24:MI:SS'),'HH24:MI:SS'),to_char(to_timestamp(?,'HH24:MI:SS'),'HH24:MI:SS'),"
        "COALESCE(?,'N'),COALESCE(?,'Y')");
    // Deletions and row writes stand or fall together; an exception on the way skips the commit.
    UnitOfWork uow(db);
    for (qint64 id : deleted)
        db.exec({QStringLiteral("delete from YS_JZSJB0 where ID0000 = ?"), {id}});
    for (const EmergencyPeriod& p : rows) {
        QVariantList v{p.RQKS00, p.RQJZ00, p.XQKS00, p.XQJZ00, p.SJKS00, p.SJJZ00, p.SFQTJZ, p.SFYX00};
        if (p.id == 0) {
            db.exec({QStringLiteral("insert into YS_JZSJB0 (ID0000,RQKS00,RQJZ00,XQKS00,XQJZ00,SJKS00,SJJZ00,SFQTJZ,"
                                    "SFYX00) values (nextval('SQ_YS_JZSJB0_ID0000'),") +
                         Values + u')',
                     v});
        } else {
            // The id becomes the ninth value, for the placeholder of the where clause behind the
            // eight columns.
            v << p.id;
            db.exec({QStringLiteral("update YS_JZSJB0 set (RQKS00,RQJZ00,XQKS00,XQJZ00,SJKS00,SJJZ00,SFQTJZ,SFYX00) = "
                                    "(") +
                         Values + QStringLiteral(") where ID0000 = ?"),
                     v});
        }
    }
    uow.commit();
}

TfrmYS_JZGHSJ::TfrmYS_JZGHSJ(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYS_JZGHSJ"));
    setWindowTitle(QStringLiteral("急诊挂号时间维护"));
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("增加(&A)"));
    btnEdit = button("btnEdit", QStringLiteral("修改(&E)"));
    btnSave = button("btnSave", QStringLiteral("保存(&S)"));
    btnCancel = button("btnCancel", QStringLiteral("取消(&C)"));
    btnDelete = button("btnDelete", QStringLiteral("删除(&D)"));
    btnRefresh = button("btnRefresh", QStringLiteral("刷新(&R)"));
    btnExit = button("btnExit", QStringLiteral("退出(&X)"));
    DBGridEh1 = new QTableWidget(0, PeriodColumns, this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("日期|开始"), QStringLiteral("日期|截至"),
                                          QStringLiteral("星期|开始"), QStringLiteral("星期|截至"),
                                          QStringLiteral("时间|开始"), QStringLiteral("时间|截至"),
                                          QStringLiteral("是否全天急诊"), QStringLiteral("有效标志")});
    DBGridEh1->verticalHeader()->setVisible(false);
    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnEdit, btnSave, btnCancel, btnDelete, btnRefresh, btnExit})
        toolbar->addWidget(b);
    toolbar->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(toolbar);
    main->addWidget(DBGridEh1, 1);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmYS_JZGHSJ::Add);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmYS_JZGHSJ::Edit);
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnCancel, &QPushButton::clicked, this, &TfrmYS_JZGHSJ::Cancel);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmYS_JZGHSJ::Delete);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmYS_JZGHSJ::Reopen);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    Reopen();
    SetMode(QStringLiteral("BROWSE"));
}

// A mode other than "BROWSE" counts as editing, so "Add" and "Edit" act alike here. btnDelete and
// btnExit are left alone and stay usable in both states.
void TfrmYS_JZGHSJ::SetMode(const QString& mode)
{
    m_mode = mode;
    const bool browse = mode == QLatin1String("BROWSE");
    for (QPushButton* b : {btnAdd, btnEdit, btnRefresh})
        b->setEnabled(browse);
    for (QPushButton* b : {btnSave, btnCancel})
        b->setEnabled(!browse);
    DBGridEh1->setEditTriggers(browse ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    // Edit triggers govern the editors of items and do not reach cell widgets, so the weekday
    // combo boxes are switched separately.
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        for (int c : {DayFrom, DayTo})
            if (QWidget* w = DBGridEh1->cellWidget(r, c))
                w->setEnabled(!browse);
}

void TfrmYS_JZGHSJ::Reopen()
{
    m_loaded = LoadEmergencyPeriods(m_db);
    // Queued deletions must go together with the old grid; otherwise a later Save would delete
    // rows that are on display again.
    m_deleted.clear();
    fill();
}

void TfrmYS_JZGHSJ::fill()
{
    // Going through zero rows removes the old items and combo boxes, so nothing carries over into
    // the reloaded rows.
    DBGridEh1->setRowCount(0);
    DBGridEh1->setRowCount(int(m_loaded.size()));
    for (int r = 0; r < int(m_loaded.size()); ++r) {
        const EmergencyPeriod& p = m_loaded[size_t(r)];
        auto* idItem = new QTableWidgetItem(p.RQKS00);
        // rowsOfGrid and Delete read the id back from this cell; without it a stored row would
        // count as new and be inserted a second time.
        idItem->setData(Qt::UserRole, p.id);
        DBGridEh1->setItem(r, DateFrom, idItem);
        DBGridEh1->setItem(r, DateTo, new QTableWidgetItem(p.RQJZ00));
        DBGridEh1->setCellWidget(r, DayFrom, weekdayBox(p.XQKS00));
        DBGridEh1->setCellWidget(r, DayTo, weekdayBox(p.XQJZ00));
        DBGridEh1->setItem(r, TimeFrom, new QTableWidgetItem(p.SJKS00));
        DBGridEh1->setItem(r, TimeTo, new QTableWidgetItem(p.SJJZ00));
        for (auto [col, value] : {std::pair{int(WholeDay), p.SFQTJZ}, std::pair{int(Valid), p.SFYX00}}) {
            auto* it = new QTableWidgetItem;
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            it->setCheckState(value == QLatin1String("Y") ? Qt::Checked : Qt::Unchecked);
            DBGridEh1->setItem(r, col, it);
        }
    }
    // The combo boxes have just been created enabled, so the current mode has to be applied to
    // them again.
    SetMode(m_mode);
}

// Gives one entry per grid row in grid order, unchanged rows included, so an index into the result
// is also the grid row; ValidateRows relies on this to focus the faulty cell. Cell texts are
// trimmed, and a missing item reads as empty.
std::vector<EmergencyPeriod> TfrmYS_JZGHSJ::rowsOfGrid() const
{
    std::vector<EmergencyPeriod> rows;
    auto cell = [this](int r, int c) {
        const QTableWidgetItem* it = DBGridEh1->item(r, c);
        return it ? it->text().trimmed() : QString();
    };
    for (int r = 0; r < DBGridEh1->rowCount(); ++r) {
        EmergencyPeriod p;
        const QTableWidgetItem* first = DBGridEh1->item(r, DateFrom);
        p.id = first ? first->data(Qt::UserRole).toLongLong() : 0;
        p.RQKS00 = cell(r, DateFrom);
        p.RQJZ00 = cell(r, DateTo);
        p.XQKS00 = weekdayCode(DBGridEh1, r, DayFrom);
        p.XQJZ00 = weekdayCode(DBGridEh1, r, DayTo);
        p.SJKS00 = cell(r, TimeFrom);
        p.SJJZ00 = cell(r, TimeTo);
        for (auto [col, field] : {std::pair{int(WholeDay), &p.SFQTJZ}, std::pair{int(Valid), &p.SFYX00}})
            if (const QTableWidgetItem* it = DBGridEh1->item(r, col))
                *field = it->checkState() == Qt::Checked ? QStringLiteral("Y") : QStringLiteral("N");
        rows.push_back(p);
    }
    return rows;
}

void TfrmYS_JZGHSJ::Add()
{
    SetMode(QStringLiteral("Add"));
    const int r = DBGridEh1->rowCount();
    DBGridEh1->insertRow(r);
    auto* first = new QTableWidgetItem;
    first->setData(Qt::UserRole, 0);
    DBGridEh1->setItem(r, DateFrom, first);
    for (int c : {DateTo, TimeFrom, TimeTo})
        DBGridEh1->setItem(r, c, new QTableWidgetItem);
    DBGridEh1->setCellWidget(r, DayFrom, weekdayBox(QString()));
    DBGridEh1->setCellWidget(r, DayTo, weekdayBox(QString()));
    for (int c : {WholeDay, Valid}) {
        auto* it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A new row shows the table's defaults: not a whole day, valid.
        it->setCheckState(c == Valid ? Qt::Checked : Qt::Unchecked);
        DBGridEh1->setItem(r, c, it);
    }
    DBGridEh1->setCurrentCell(r, DateFrom);
    DBGridEh1->setFocus();
}

void TfrmYS_JZGHSJ::Edit()
{
    SetMode(QStringLiteral("Edit"));
}

void TfrmYS_JZGHSJ::Cancel()
{
    Reopen();
    SetMode(QStringLiteral("BROWSE"));
}

bool TfrmYS_JZGHSJ::ValidateRows()
{
    if (auto fault = ValidateEmergencyPeriods(m_db, rowsOfGrid())) {
        ShowError(fault->text);
        DBGridEh1->setCurrentCell(fault->row, fault->column);
        return false;
    }
    return true;
}

bool TfrmYS_JZGHSJ::Save()
{
    if (!ValidateRows())
        return false;
    try {
        SaveEmergencyPeriods(m_db, rowsOfGrid(), m_deleted);
    } catch (const DbError& e) {
        // After a failure the mode, the grid and m_deleted stay as they are, so the input can be
        // corrected and saved again.
        RollbackQuietly(m_db);
        ShowDetailMessage(QStringLiteral("出错"), QStringLiteral("保存失败!"), DBErrorMessage(e.text()), false);
        return false;
    }
    // The mode changes first, so that the fill inside Reopen leaves the new combo boxes disabled.
    SetMode(QStringLiteral("BROWSE"));
    Reopen();
    return true;
}

// While editing, the row just leaves the grid and its id waits in m_deleted for Save, so Cancel
// can bring it back. While browsing, the deletion is written at once. A row added and removed
// before saving has id 0 and leaves nothing to queue.
void TfrmYS_JZGHSJ::Delete()
{
    const int r = DBGridEh1->currentRow();
    if (DBGridEh1->rowCount() == 0 || r < 0) {
        ShowError(QStringLiteral("无记录可删除！"));
        return;
    }
    if (!ShowYesNo(QStringLiteral("真得要删除记录吗?"), QStringLiteral("确认")))
        return;
    const qint64 id = DBGridEh1->item(r, DateFrom) ? DBGridEh1->item(r, DateFrom)->data(Qt::UserRole).toLongLong() : 0;
    if (m_mode != QLatin1String("BROWSE")) {
        if (id > 0)
            m_deleted.push_back(id);
        DBGridEh1->removeRow(r);
        return;
    }
    try {
        // The empty row list keeps this to the one deletion, with no other row rewritten.
        SaveEmergencyPeriods(m_db, {}, {id});
    } catch (const DbError&) {
        RollbackQuietly(m_db);
        ShowError(QStringLiteral("    保存失败！    "));
        return;
    }
    Reopen();
}

void TfrmYS_JZGHSJ::closeEvent(QCloseEvent* e)
{
    if (m_mode != QLatin1String("BROWSE")) {
        const auto a = MessageBoxes().question(QStringLiteral("记录未保存，要保存吗?"), QStringLiteral("确认"), true);
        // Closing is refused when the user cancels or when Save fails, so the input stays on
        // screen. Answering No runs Cancel, which reloads and returns to BROWSE, so a window shown
        // again starts without the dropped edits.
        if (a == IMessageBoxes::Cancel || (a == IMessageBoxes::Yes && !Save())) {
            e->ignore();
            return;
        }
        if (a == IMessageBoxes::No)
            Cancel();
    }
    TfrmOperateModel::closeEvent(e);
}

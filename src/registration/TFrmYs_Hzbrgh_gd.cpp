/*
 * Runs the modal booking window, from loading the patient and the doctor's periods to storing the
 * appointment. Open sets the patient, clears the fields and lets LoadSlotGrid fill the labels and
 * m_grid, whose rows and columns match the table's one for one. A click or a key release in the
 * table goes to tsgrdHzxhClick, which turns the current cell into m_choice. Both btnConfirmClick
 * and btnJZYYJHClick act on m_choice and refuse to go on while its ghhbid is empty. Database
 * errors are caught here and shown under the window's title.
 */
#include "registration/TFrmYs_Hzbrgh_gd.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The grid's colours, from the system palette: button shadow for a period without
// places, inactive caption for a last period whose schedule bars extra bookings,
// inactive border for the chosen cell.
const QColor FullColour(160, 160, 160);
const QColor BarredColour(191, 205, 219);
// Also serves as a mark: tsgrdHzxhClick finds the earlier chosen cell by comparing backgrounds
// with this colour, so it must stay different from the two above.
const QColor ChosenColour(212, 208, 200);

// The minimum width keeps room for the value while the label is still empty.
QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(110);
    return l;
}
}  // namespace

TFrmYs_Hzbrgh_gd::TFrmYs_Hzbrgh_gd(DbSession& db, QWidget* parent)
    : QDialog(parent), m_db(db), m_insert(NewSP_YY_INSERT_SF_YYBRB0())
{
    setObjectName(QStringLiteral("FrmYs_Hzbrgh_gd"));
    setWindowTitle(QStringLiteral("预约挂号登记"));
    resize(760, 520);

    LabYYKS = valueLabel(this, "LabYYKS");
    LabYYRQ = valueLabel(this, "LabYYRQ");
    LabYYSD = valueLabel(this, "LabYYSD");
    LabYYZS = valueLabel(this, "LabYYZS");
    // A label in spite of its name, so the patient's name can be read but not edited here.
    XMedit = valueLabel(this, "XMedit");
    DHEdit = new QLineEdit(this);
    DHEdit->setObjectName(QStringLiteral("DHEdit"));
    DHEdit->installEventFilter(this);
    // SFZHEdit and khedit stay hidden; they only carry the identity and card numbers from
    // LoadSlotGrid to the booking request.
    SFZHEdit = new QLineEdit(this);
    SFZHEdit->setObjectName(QStringLiteral("SFZHEdit"));
    SFZHEdit->hide();
    khedit = new QLineEdit(this);
    khedit->setObjectName(QStringLiteral("khedit"));
    khedit->hide();
    AddCopyPasteMenu(DHEdit);
    AddCopyPasteMenu(SFZHEdit);

    btnJZYYJH = new QPushButton(QStringLiteral("禁止预约加号"), this);
    btnJZYYJH->setObjectName(QStringLiteral("btnJZYYJH"));
    tsgrdHzxh = new QTableWidget(this);
    tsgrdHzxh->setObjectName(QStringLiteral("tsgrdHzxh"));
    tsgrdHzxh->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tsgrdHzxh->setSelectionMode(QAbstractItemView::SingleSelection);
    tsgrdHzxh->horizontalHeader()->setDefaultSectionSize(120);
    tsgrdHzxh->verticalHeader()->setVisible(false);
    tsgrdHzxh->installEventFilter(this);
    btnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // Without this QDialog would take one of these buttons as its default, and Enter in a field
    // would press it.
    for (QPushButton* b : {btnJZYYJH, btnConfirm, BtnCancel})
        b->setAutoDefault(false);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("科室："), this), 0, 0);
    top->addWidget(LabYYKS, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("预约日期："), this), 0, 2);
    top->addWidget(LabYYRQ, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("预约时段:"), this), 0, 4);
    top->addWidget(LabYYSD, 0, 5);
    top->addWidget(new QLabel(QStringLiteral("诊室:"), this), 0, 6);
    top->addWidget(LabYYZS, 0, 7);
    top->addWidget(new QLabel(QStringLiteral("姓    名"), this), 1, 0);
    top->addWidget(XMedit, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("电话号码"), this), 1, 2);
    top->addWidget(DHEdit, 1, 3, 1, 2);
    auto* idLabel = new QLabel(QStringLiteral("证件"), this);
    idLabel->hide();
    top->addWidget(idLabel, 1, 5);
    top->addWidget(SFZHEdit, 1, 6);
    top->addWidget(btnJZYYJH, 1, 7);
    auto* notes = new QHBoxLayout;
    notes->addWidget(new QLabel(QStringLiteral("友情提示：预约满后,每个排班的最后时段还可预约"), this));
    notes->addStretch(1);
    notes->addWidget(new QLabel(QStringLiteral("浅兰底色禁止预约加号"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnConfirm);
    buttons->addWidget(BtnCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(notes);
    main->addWidget(tsgrdHzxh, 1);
    main->addLayout(buttons);

    connect(btnConfirm, &QPushButton::clicked, this, &TFrmYs_Hzbrgh_gd::btnConfirmClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnJZYYJH, &QPushButton::clicked, this, &TFrmYs_Hzbrgh_gd::btnJZYYJHClick);
    // The clicked position is not passed on, because tsgrdHzxhClick reads the table's current cell
    // and so serves the keyboard too.
    connect(tsgrdHzxh, &QTableWidget::cellClicked, this, [this] { tsgrdHzxhClick(); });
}

int TFrmYs_Hzbrgh_gd::Open(DbSession& db, QWidget* parent, const QString& patientId)
{
    auto* frm = new TFrmYs_Hzbrgh_gd(db, parent);
    frm->SetPatientId(patientId);
    // Must come before LoadSlotGrid, which writes into the same labels and edits.
    frm->ClearBRXX();
    if (!frm->LoadSlotGrid()) {
        // WA_DeleteOnClose is not set yet and the window was never shown, so it has to be deleted
        // by hand on this path.
        delete frm;
        return QDialog::Rejected;
    }
    frm->setAttribute(Qt::WA_DeleteOnClose);
    return RunModal(frm);
}

// Replaces the edit's standard context menu with copy and paste. The custom policy is what makes
// Qt emit customContextMenuRequested; the menu is a child of the edit and is destroyed with it.
void TFrmYs_Hzbrgh_gd::AddCopyPasteMenu(QLineEdit* edit)
{
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(edit);
    menu->addAction(QStringLiteral("复制(&C)"), edit, [edit] {
        // Copy takes the whole text, whatever part was selected before.
        edit->selectAll();
        edit->copy();
    });
    menu->addAction(QStringLiteral("粘贴(&V)"), edit, [edit] { edit->paste(); });
    connect(edit, &QWidget::customContextMenuRequested, menu,
            [edit, menu](const QPoint& at) { menu->popup(edit->mapToGlobal(at)); });
}

void TFrmYs_Hzbrgh_gd::ClearBRXX()
{
    for (QLabel* l : {XMedit, LabYYRQ, LabYYSD, LabYYKS, LabYYZS})
        l->clear();
    DHEdit->clear();
    SFZHEdit->clear();
    khedit->clear();
}

bool TFrmYs_Hzbrgh_gd::LoadSlotGrid()
{
    // Counts as success, so Open still shows the window, with an empty grid.
    if (m_patient.isNone())
        return true;
    std::vector<BookablePeriod> periods;
    try {
        // A patient who is not found leaves the fields blank, and the periods are loaded all the
        // same.
        if (const auto patient = LoadBookingPatient(m_db, m_patient)) {
            XMedit->setText(patient->BRXM00);
            khedit->setText(patient->ICKH00);
            DHEdit->setText(patient->BRDH00);
            SFZHEdit->setText(patient->BRZJBH);
        }
        // The periods belong to the logged-in doctor, not to the patient.
        periods = LoadBookablePeriods(m_db, Login().CurEmpNo);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return false;
    }
    if (periods.empty()) {
        ShowWarning(QStringLiteral("没有可预约号源！"));
        return false;
    }
    // m_grid is kept after the table is filled: painting, choosing and barring all look cells up
    // in it by the table's row and column.
    m_grid = BuildSlotGrid(periods);
    tsgrdHzxh->clear();
    tsgrdHzxh->setRowCount(m_grid.rowCount());
    tsgrdHzxh->setColumnCount(m_grid.columnCount());
    QStringList headings;
    for (const QString& h : m_grid.headings)
        headings << h;
    tsgrdHzxh->setHorizontalHeaderLabels(headings);
    for (int r = 0; r < m_grid.rowCount(); ++r)
        for (int c = 0; c < m_grid.columnCount(); ++c) {
            tsgrdHzxh->setItem(r, c, new QTableWidgetItem(m_grid.at(r, c).text));
            PaintCell(r, c);
        }
    return true;
}

// Sets a cell's background from its state in m_grid. Barred is tested first, so a period that is
// both barred and full shows the barred colour. Other cells get an empty brush, which
// tsgrdHzxhClick takes as the sign that a cell may be highlighted.
void TFrmYs_Hzbrgh_gd::PaintCell(int row, int col)
{
    QTableWidgetItem* item = tsgrdHzxh->item(row, col);
    if (!item)
        return;
    const SlotCell& c = m_grid.at(row, col);
    if (c.barred)
        item->setBackground(BarredColour);
    else if (c.kind == SlotCell::Period && c.full)
        item->setBackground(FullColour);
    else
        item->setBackground(QBrush());
}

void TFrmYs_Hzbrgh_gd::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; the focus then stays where the user left it.
    if (!e->spontaneous())
        DHEdit->setFocus();
}

// Makes the current cell the choice, or drops the choice when ChooseSlot does not accept the cell.
// m_choice is emptied first, so after a refusal neither booking nor barring can act on the
// previous period.
void TFrmYs_Hzbrgh_gd::tsgrdHzxhClick()
{
    m_choice = SlotChoice{};
    const int row = tsgrdHzxh->currentRow();
    const int col = tsgrdHzxh->currentColumn();
    // Only the highlight is removed; full and barred cells keep their colours. This has to precede
    // the test below, or a second click on the same cell would find it still coloured.
    for (int r = 0; r < tsgrdHzxh->rowCount(); ++r)
        for (int c = 0; c < tsgrdHzxh->columnCount(); ++c)
            if (QTableWidgetItem* item = tsgrdHzxh->item(r, c); item && item->background().color() == ChosenColour)
                item->setBackground(QBrush());
    // Only a cell without a colour of its own is highlighted, so a full or barred period looks the
    // same when it is chosen.
    if (QTableWidgetItem* item = tsgrdHzxh->item(row, col); item && item->background().style() == Qt::NoBrush)
        item->setBackground(ChosenColour);

    const SlotChoice choice = ChooseSlot(m_grid, row, col);
    if (!choice.chosen) {
        LabYYRQ->clear();
        LabYYSD->clear();
        // Some cells are turned down without a message; ChooseSlot then leaves the refusal text
        // empty.
        if (!choice.refusal.isEmpty())
            ShowWarning(choice.refusal);
        return;
    }
    m_choice = choice;
    LabYYRQ->setText(choice.date);
    LabYYSD->setText(choice.period);
    LabYYKS->setText(choice.dept);
    LabYYZS->setText(choice.room);
}

// Checks in a fixed order: the typed input, the patient's no-shows, the chosen period, then the
// user's consent. Each failed check leaves the window open with its contents, so the user can
// correct and confirm again.
void TFrmYs_Hzbrgh_gd::btnConfirmClick()
{
    // LabYYSD stands for the chosen period here: tsgrdHzxhClick fills it for an accepted cell and
    // clears it for a refused one.
    const BookingInputFault fault = CheckBookingInput(SFZHEdit->text(), DHEdit->text(), LabYYSD->text());
    if (fault != BookingInputFault::None) {
        ShowWarning(BookingInputFaultText(fault));
        if (fault == BookingInputFault::Phone)
            DHEdit->setFocus();
        return;
    }
    try {
        if (!CheckNoShows(m_db, m_patient))
            return;
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (m_choice.ghhbid.isEmpty()) {
        ShowWarning(QStringLiteral("请选择具体的预约时段!"));
        return;
    }
    if (!ShowYesNo(QStringLiteral("确定预约:") + m_choice.heading + m_choice.date + u'(' + m_choice.period +
                       QStringLiteral(") ？"),
                   QStringLiteral("询问")))
        return;
    BookingRequest r;
    r.patient = m_patient;
    r.name = XMedit->text();
    r.phone = DHEdit->text();
    r.cardNo = khedit->text();
    r.idNumber = SFZHEdit->text();
    r.slot = m_choice;
    r.doctor = Login().CurEmpNo;
    r.department = Login().CurDeptNo;
    // The window closes as Accepted only after BookAppointment reports success; otherwise the
    // choice and the fields remain for another try.
    if (BookAppointment(m_db, m_insert, r))
        accept();
}

// Bars extra bookings for the schedule of the chosen period, after a question that names the
// schedule's span. The database is changed first and the grid afterwards, so an error leaves the
// colours as they were.
void TFrmYs_Hzbrgh_gd::btnJZYYJHClick()
{
    if (m_choice.ghhbid.isEmpty()) {
        ShowWarning(QStringLiteral("请选择要禁止预约加号的记录!"));
        return;
    }
    try {
        const QString span = ScheduleSpanText(m_db, m_choice.ghhbid);
        if (!ShowYesNo(QStringLiteral("预约日期") + span + QStringLiteral("是否禁止最后时段预约加号？"),
                       QStringLiteral("提示")))
            return;
        BarExtraBookings(m_db, m_choice.ghhbid);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    // The grid is updated in place instead of being loaded again, which keeps the current cell and
    // the choice. In the chosen column, only the last period of the same ghhbid is marked; other
    // schedules on that day are untouched.
    const int col = tsgrdHzxh->currentColumn();
    for (int r = 1; r < m_grid.rowCount(); ++r) {
        SlotCell& c = m_grid.rows[static_cast<size_t>(r)][static_cast<size_t>(col)];
        if (c.kind == SlotCell::Period && c.last && c.ghhbid == m_choice.ghhbid) {
            c.barred = true;
            PaintCell(r, col);
        }
    }
}

bool TFrmYs_Hzbrgh_gd::eventFilter(QObject* watched, QEvent* e)
{
    // Enter in the phone field moves on to the grid. Returning true consumes the key, so neither
    // the edit nor the dialog handles it.
    if (watched == DHEdit && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            tsgrdHzxh->setFocus();
            return true;
        }
    }
    // On release the table has already moved its current cell in response to the press, so arrow
    // keys choose a period just as a click does.
    if (watched == tsgrdHzxh && e->type() == QEvent::KeyRelease)
        tsgrdHzxhClick();
    return QDialog::eventFilter(watched, e);
}

/*
 * Runs the window in which the logged-in doctor's schedules are listed and a patient is booked
 * into one, through the slot dialog or the web booking page. The first showEvent calls FormShow,
 * which sets the filters and calls LoadSchedules; that fills m_rows and the grid so that grid row
 * r shows m_rows[r]. The two booking buttons go through book, which gathers patient and schedule
 * in m_appointment, runs the dialog and reloads the list. The web button reads the card first,
 * because the address needs the patient in m_appointment and the number in m_ssid.
 */
#include "registration/AppointmentDeskWindow.h"
#include "registration/AppointmentDeskOpen.h"
#include "registration/AppointmentSlotDialog.h"

#include "common/DbErrorText.h"
#include "common/StartupPaths.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/OutsideLinks.h"
#include "core_ui/WindowRegistry.h"
#include "outside/CardReading.h"
#include "widgets/GridFilter.h"
#include "widgets/InputEditBDE.h"

#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// The constructor stores this reader in m_readCard, and RICKSpBtnClick reaches it only through
// that member. The employee number ReadICCard also returns is dropped, as the desk books for
// patients.
bool readCardByReader(QString& cardNo, QString& patientId, QString& faceNo)
{
    int empNo = 0;
    return ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo);
}

// Eight characters are split into year, month and day with dots; text of any other length is shown
// unchanged.
QString screenDate(const QString& ymd)
{
    return ymd.size() == 8 ? ymd.left(4) + u'.' + ymd.mid(4, 2) + u'.' + ymd.mid(6, 2) : ymd;
}

// The grid's columns: caption and the value shown.
struct DeskColumn {
    // The caption is a UTF-8 literal, which buildGrid converts with fromUtf8. The value function
    // has no captures, so a plain function pointer can hold it.
    const char* caption;
    QString (*value)(const DeskSchedule&);
};
// The order here is the column order on screen. buildGrid takes the headers and LoadSchedules the
// cells from this one table, so a new entry gives a complete column without further changes.
const DeskColumn DeskColumns[] = {
    {"排班日期", [](const DeskSchedule& s) { return screenDate(s.GHMZSJ); }},
    {"星期", [](const DeskSchedule& s) { return s.XQ0000; }},
    {"开始时间", [](const DeskSchedule& s) { return s.GHQSSJ; }},
    {"结束时间", [](const DeskSchedule& s) { return s.GHJSSJ; }},
    {"科室", [](const DeskSchedule& s) { return s.GHKSMC; }},
    {"诊室", [](const DeskSchedule& s) { return s.CKXXDZ; }},
    {"医生", [](const DeskSchedule& s) { return s.YSXM00; }},
    {"挂号类别", [](const DeskSchedule& s) { return s.GHLBMC; }},
    {"总号数", [](const DeskSchedule& s) { return s.GHXHS0; }},
    {"当前号", [](const DeskSchedule& s) { return s.KYZXXH; }},
    {"已约号源", [](const DeskSchedule& s) { return s.YYHY00; }},
    {"起始号", [](const DeskSchedule& s) { return s.HZQSXH; }},
    {"网络预约数", [](const DeskSchedule& s) { return s.WLYYS0; }},
    {"网络预约号源", [](const DeskSchedule& s) { return s.WLYYMX; }},
};

QPushButton* deskButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog an auto-default button can react to Enter, the key that eventFilter uses to move
    // from one filter to the next.
    b->setAutoDefault(false);
    return b;
}
}  // namespace

// The build steps create the widgets that layOut and wireEvents then use, so those two must come
// last. No data is loaded here; that waits for FormShow.
TFrmYYGH::TFrmYYGH(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db), m_readCard(readCardByReader)
{
    setObjectName(QStringLiteral("FrmYYGH"));
    setWindowTitle(QStringLiteral("预约挂号管理"));

    ui.RICKSpBtn = deskButton(this, "RICKSpBtn", QStringLiteral("读卡(&K)"));
    ui.DJSpbtn = deskButton(this, "DJSpbtn", QStringLiteral("登记(&D)"));
    ui.BDKDJSpbtn = deskButton(this, "BDKDJSpbtn", QStringLiteral("不读卡登记(&A)"));
    ui.WLDJSpbtn = deskButton(this, "WLDJSpbtn", QStringLiteral("12320(&W)"));
    ui.Delspbtn = deskButton(this, "Delspbtn", QStringLiteral("刷新(&R)"));
    ui.CancleSpBtn = deskButton(this, "CancleSpBtn", QStringLiteral("取消(&C)"));
    ui.BGSpbtn = deskButton(this, "BGSpbtn", QStringLiteral("查找(&L)"));
    ui.ExitSpBtn = deskButton(this, "ExitSpBtn", QStringLiteral("退出(&E)"));
    // Both stay hidden until their condition is known: FormShow decides on booking without a card,
    // updateWebButton on the web button for each selected row.
    ui.BDKDJSpbtn->hide();
    ui.WLDJSpbtn->hide();

    buildFilters();
    buildGrid();
    buildMessagePanel();
    layOut();
    wireEvents();
}

// The period, department, doctor and registration category the desk lists.
void TFrmYYGH::buildFilters()
{
    ui.bsSkinDateEdit1 = new QDateEdit(this);
    ui.bsSkinDateEdit1->setObjectName(QStringLiteral("bsSkinDateEdit1"));
    ui.bsSkinDateEdit2 = new QDateEdit(this);
    ui.bsSkinDateEdit2->setObjectName(QStringLiteral("bsSkinDateEdit2"));
    for (QDateEdit* d : {ui.bsSkinDateEdit1, ui.bsSkinDateEdit2}) {
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->setCalendarPopup(true);
        // The filter lets eventFilter catch Enter in the date fields and pass the focus on.
        d->installEventFilter(this);
    }
    ui.edtYYKS = new QLineEdit(this);
    ui.edtYYKS->setObjectName(QStringLiteral("edtYYKS"));
    ui.edtYYYS = new QLineEdit(this);
    ui.edtYYYS->setObjectName(QStringLiteral("edtYYYS"));
    // Doctor and department only display the login. LoadSchedules queries with the numbers from
    // Login(), not with these texts.
    for (QLineEdit* e : {ui.edtYYKS, ui.edtYYYS})
        e->setReadOnly(true);
    ui.InpGHLB = new TInputEditBDE(this);
    ui.InpGHLB->setObjectName(QStringLiteral("InpGHLB"));
    ui.InpGHLB->setSession(&m_db);
    ui.InpGHLB->InputFieldIndex = svPYM;
    {
        TQueryOption o;
        o.TableName = QStringLiteral("BM_GHLBB0");
        o.FilterStr = QStringLiteral("SFYX00='Y'");
        // Four strings describe each field, and the four groups agree with FieldNumber 4. LBBH00
        // is the third group, and LoadSchedules takes the category number from index 2 of
        // SelectedValues, so the order here and that index belong together.
        o.FieldList = QStringList{
            QStringLiteral("LBMC00"), QStringLiteral("类别名称"), QStringLiteral("100"), QStringLiteral("是"),
            QStringLiteral("PY0000"), QStringLiteral("拼音"),     QStringLiteral("60"),  QStringLiteral("是"),
            QStringLiteral("LBBH00"), QStringLiteral("编号"),     QStringLiteral("50"),  QStringLiteral("是"),
            QStringLiteral("WB0000"), QStringLiteral("五笔"),     QStringLiteral("60"),  QStringLiteral("是")};
        o.FieldNumber = 4;
        o.InputFieldBM = QStringLiteral("LBBH00");
        o.InputFieldMC = QStringLiteral("LBMC00");
        o.InputFieldPYM = QStringLiteral("PY0000");
        o.InputFieldWBM = QStringLiteral("WB0000");
        ui.InpGHLB->setQueryOption(o);
    }
    ui.InpGHLB->installEventFilter(this);
}

// The column count comes from DeskColumns. Whole rows are selected, one at a time, because
// booking, tooltip and introduction each work on a single current schedule.
void TFrmYYGH::buildGrid()
{
    ui.DBGrid1 = new QTableWidget(0, int(std::size(DeskColumns)), this);
    ui.DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    QStringList captions;
    for (const DeskColumn& c : DeskColumns)
        captions << QString::fromUtf8(c.caption);
    ui.DBGrid1->setHorizontalHeaderLabels(captions);
    ui.DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.DBGrid1->verticalHeader()->setVisible(false);
    ui.DBGrid1->installEventFilter(this);
    ui.lblCount = new QLabel(this);
    ui.lblCount->setObjectName(QStringLiteral("lblCount"));
    m_filter = new TDbGridEhFilter(this);
    m_filter->DbGridEh = ui.DBGrid1;
}

// The note shown over the grid: the chosen doctor's introduction, or that the booking went through.
void TFrmYYGH::buildMessagePanel()
{
    // The panel is a child of the window but is left out of every layout, so it floats over the
    // grid. ShowInfoPanel has to place and raise it itself.
    ui.Panel5 = new QFrame(this);
    ui.Panel5->setObjectName(QStringLiteral("Panel5"));
    ui.Panel5->setFrameShape(QFrame::Box);
    ui.Panel5->setAutoFillBackground(true);
    ui.LblTitle = new QLabel(ui.Panel5);
    ui.LblTitle->setObjectName(QStringLiteral("LblTitle"));
    ui.LblMessage = new QLabel(ui.Panel5);
    ui.LblMessage->setObjectName(QStringLiteral("LblMessage"));
    ui.LblMessage->setWordWrap(true);
    ui.ImgClose = new QToolButton(ui.Panel5);
    ui.ImgClose->setObjectName(QStringLiteral("ImgClose"));
    ui.ImgClose->setText(QStringLiteral("×"));
    {
        auto* head = new QHBoxLayout;
        head->addWidget(ui.LblTitle, 1);
        head->addWidget(ui.ImgClose);
        auto* v = new QVBoxLayout(ui.Panel5);
        v->addLayout(head);
        v->addWidget(ui.LblMessage, 1);
        ui.Panel5->resize(260, 140);
    }
    ui.Panel5->hide();
}

// Only the grid has a stretch factor in the main column, so it takes the spare height. Panel5 is
// deliberately absent, since a layout would give it a fixed place.
void TFrmYYGH::layOut()
{
    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b :
         {ui.RICKSpBtn, ui.DJSpbtn, ui.BDKDJSpbtn, ui.WLDJSpbtn, ui.Delspbtn, ui.CancleSpBtn, ui.BGSpbtn, ui.ExitSpBtn})
        toolbar->addWidget(b);
    toolbar->addStretch(1);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("预约日期:"), this));
    filters->addWidget(ui.bsSkinDateEdit1);
    filters->addWidget(new QLabel(QStringLiteral("——"), this));
    filters->addWidget(ui.bsSkinDateEdit2);
    filters->addWidget(new QLabel(QStringLiteral("预约科室:"), this));
    filters->addWidget(ui.edtYYKS);
    filters->addWidget(new QLabel(QStringLiteral("预约医生:"), this));
    filters->addWidget(ui.edtYYYS);
    filters->addWidget(new QLabel(QStringLiteral("挂号类别:"), this));
    filters->addWidget(ui.InpGHLB);
    filters->addStretch(1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(new QLabel(QStringLiteral("记录数："), this));
    footer->addWidget(ui.lblCount);
    auto* main = new QVBoxLayout(this);
    main->addLayout(toolbar);
    main->addLayout(filters);
    main->addWidget(ui.DBGrid1, 1);
    main->addLayout(footer);
}

void TFrmYYGH::wireEvents()
{
    connect(ui.RICKSpBtn, &QPushButton::clicked, this, [this] { RICKSpBtnClick(); });
    connect(ui.DJSpbtn, &QPushButton::clicked, this, &TFrmYYGH::DJSpbtnClick);
    connect(ui.BDKDJSpbtn, &QPushButton::clicked, this, &TFrmYYGH::BDKDJSpbtnClick);
    connect(ui.WLDJSpbtn, &QPushButton::clicked, this, &TFrmYYGH::WLDJSpbtnClick);
    connect(ui.Delspbtn, &QPushButton::clicked, this, &TFrmYYGH::LoadSchedules);
    // SelectedValues is cleared as well as the text, because LoadSchedules reads the category from
    // there; clearing only the text would leave the old category in force.
    connect(ui.CancleSpBtn, &QPushButton::clicked, this, [this] {
        ui.InpGHLB->SelectedValues.clear();
        ui.InpGHLB->clear();
    });
    connect(ui.BGSpbtn, &QPushButton::clicked, this, [this] { m_filter->FilterCurrentColumn(); });
    // Inside the main window the desk sits in a QMdiSubWindow, and closing only the inner widget
    // would leave that frame behind. Without such a parent the widget closes itself.
    connect(ui.ExitSpBtn, &QPushButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
    connect(ui.ImgClose, &QToolButton::clicked, ui.Panel5, &QWidget::hide);
    // A click loads the introduction, but a mere change of current cell only updates the web
    // button. LoadSchedules also changes the current cell, and this way a reload neither queries
    // the doctor nor replaces a success note.
    connect(ui.DBGrid1, &QTableWidget::cellClicked, this, [this] { rowChosen(); });
    connect(ui.DBGrid1, &QTableWidget::currentCellChanged, this, [this] { updateWebButton(); });
    for (QDateEdit* d : {ui.bsSkinDateEdit1, ui.bsSkinDateEdit2})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            // FormShow sets both dates in turn while m_shown is false. Without this test each
            // setDate could start a load, the first one with only half the range in place.
            if (m_shown)
                LoadSchedules();
        });
}

// Runs FormShow on the first show; m_shown keeps later shows, such as after minimising, from
// resetting the filters.
void TFrmYYGH::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    // The close is queued so that it happens after this show event has finished, not in the middle
    // of it.
    if (!FormShow())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
                    sub->close();
                else
                    close();
            },
            Qt::QueuedConnection);
}

// Returns false when the desk may not be used, and showEvent then closes the window. The filters
// have to be set before LoadSchedules reads them.
bool TFrmYYGH::FormShow()
{
    m_shown = false;
    ui.edtYYYS->setText(Login().CurEmpName);
    ui.edtYYKS->setText(Login().CurDeptName);
    m_webAddress = WsParams.PhoneBookingAddress;
    // The browser path is looked up only when there is an address to open with it; updateWebButton
    // keeps the web button hidden otherwise.
    if (!m_webAddress.isEmpty())
        GetIEPath(m_browser);
    const DeskDateRange range = AppointmentDateRange(m_db);
    ui.bsSkinDateEdit1->setDate(QDate::fromString(range.from, QStringLiteral("yyyyMMdd")));
    ui.bsSkinDateEdit2->setDate(QDate::fromString(range.to, QStringLiteral("yyyyMMdd")));
    ui.Panel5->hide();
    // Set before the parameter check, so that even a refused opening counts as shown and the
    // warning is not repeated by a further show event.
    m_shown = true;
    if (WsParams.YY_YYSFXMID == 0) {
        ShowWarning(QStringLiteral("请先通知管理员设置参数YY_YYSFXMID，再继续预约！"));
        return false;
    }
    ui.BDKDJSpbtn->setVisible(WsParams.BookingWithoutCard);
    LoadSchedules();
    ui.edtYYYS->setFocus();
    return true;
}

void TFrmYYGH::LoadSchedules()
{
    // The filter belongs to the old rows and is cleared before the grid is refilled.
    m_filter->ClearFilter();
    // With fewer than three selected values no category has been chosen. That gives 0, as does
    // text that is not a number, and LoadDeskSchedules then lists every category.
    const qint64 category = ui.InpGHLB->SelectedValues.size() > 2 ? ui.InpGHLB->SelectedValues.at(2).toLongLong() : 0;
    m_rows = LoadDeskSchedules(m_db, ui.bsSkinDateEdit1->date().toString(QStringLiteral("yyyyMMdd")),
                               ui.bsSkinDateEdit2->date().toString(QStringLiteral("yyyyMMdd")), Login().CurEmpNo,
                               Login().CurDeptNo, category);
    // Rows are written in the order of m_rows, and currentRow relies on this when it uses the
    // grid's row number as an index. Sorting the grid alone would pair a line with the wrong
    // schedule.
    ui.DBGrid1->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const DeskSchedule& s = m_rows[size_t(r)];
        for (int c = 0; c < int(std::size(DeskColumns)); ++c) {
            auto* it = new QTableWidgetItem(DeskColumns[c].value(s));
            it->setForeground(s.stopped() ? QColor(Qt::red) : QColor(Qt::black));
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // loads need no cleanup.
            ui.DBGrid1->setItem(r, c, it);
        }
    }
    ui.lblCount->setText(QString::number(m_rows.size()));
    if (!m_rows.empty())
        ui.DBGrid1->setCurrentCell(0, 0);
    // Called directly because the cell signal does not fire when the current cell is unchanged,
    // for example when it was already 0,0, yet the row behind it may be a different one.
    updateWebButton();
}

// The bounds test covers an empty grid, where the row is -1, and moments when the grid and m_rows
// differ in size during a reload. The pointer is good only until the next LoadSchedules replaces
// m_rows; callers that go on to open dialogs copy the row.
const DeskSchedule* TFrmYYGH::currentRow() const
{
    const int r = ui.DBGrid1->currentRow();
    return r >= 0 && r < int(m_rows.size()) ? &m_rows[size_t(r)] : nullptr;
}

// Reached by a click or by releasing an arrow key. The tooltip is set to empty when no number is
// booked, so the text of the row before does not linger.
void TFrmYYGH::rowChosen()
{
    const DeskSchedule* row = currentRow();
    if (!row)
        return;
    ui.DBGrid1->setToolTip(row->YYHY00.isEmpty() ? QString() : QStringLiteral("已约号:") + row->YYHY00);
    if (!row->GHYSBH.isEmpty())
        ShowInfoPanel(false);
}

// The button needs a current row, a schedule open to the web page and a configured address; an
// empty list hides it.
void TFrmYYGH::updateWebButton()
{
    const DeskSchedule* row = currentRow();
    ui.WLDJSpbtn->setVisible(row && row->webBookable() && !m_webAddress.isEmpty());
}

// Puts the card's patient into m_appointment and the web page's number into m_ssid. After a failed
// read, an unknown patient or a declined question the patient's name is empty, and book and
// WLDJSpbtnClick test that name instead of the result.
bool TFrmYYGH::RICKSpBtnClick()
{
    if (WsParams.YY_YYSFXMID == 0) {
        ShowWarning(QStringLiteral("请先维护参数YY_YYSFXMID，否则无法继续预约！"));
        return false;
    }
    QString cardNo, patientId, faceNo;
    // A missing reader is handled like a failed read. The appointment is emptied so that the
    // patient of an earlier card cannot be booked by mistake.
    if (!m_readCard || !m_readCard(cardNo, patientId, faceNo)) {
        ShowWarning(QStringLiteral("读卡失败！"));
        ClearAppointmentInfo(m_appointment);
        return false;
    }
    // An unknown patient ends here without a message; ReadAppointmentPatient has already emptied
    // the appointment.
    if (!ReadAppointmentPatient(m_db, patientId, cardNo, faceNo, m_appointment, &m_ssid))
        return false;
    // The question appears only when a pending appointment exists. Answering no drops the patient
    // just read.
    if (HasPendingAppointment(m_db, m_appointment.BRXM00) &&
        !ShowYesNo(QStringLiteral("该病人还有有效预约,是否新增预约？"), QStringLiteral("询问"))) {
        ClearAppointmentInfo(m_appointment);
        return false;
    }
    return true;
}

// Mode "1" reads the card first, while "0" opens the dialog with the patient still empty. Both
// begin and end with an emptied appointment, apart from the visit flags, which
// ClearAppointmentInfo carries over to the next booking.
void TFrmYYGH::book(const QString& cardMode)
{
    ClearAppointmentInfo(m_appointment);
    const DeskSchedule* current = currentRow();
    if (!current || current->GHHBID.isEmpty())
        return;
    // Copied, because the card question and the dialog run while this function waits, and a reload
    // in that time would invalidate the pointer into m_rows.
    const DeskSchedule row = *current;
    // Checked before the card is read, so nobody presents a card for a stopped schedule.
    if (row.stopped()) {
        ShowWarning(QStringLiteral("该医生已经停诊，请选择其它医生！"));
        return;
    }
    // Declared outside the try so that the steps after the catch know the outcome; it stays false
    // when an error ends the booking.
    bool booked = false;
    try {
        if (cardMode == QLatin1String("1")) {
            RICKSpBtnClick();
            if (m_appointment.BRXM00.isEmpty())
                return;
        }
        // Filled in after the card is read, because a failed read empties these fields too.
        m_appointment.GHHBID = row.GHHBID;
        m_appointment.YYRQ00 = row.GHMZSJ;
        m_appointment.GHQSSJ = row.GHQSSJ;
        m_appointment.GHJSSJ = row.GHJSSJ;
        auto* dlg = new TfrmYs_yybrgh(m_db, m_appointment, this);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        // The schedule and the card mode are set before FormShow, which prepares the dialog and
        // decides whether it opens at all.
        dlg->SetScheduleId(row.GHHBID);
        dlg->SetCardMode(cardMode);
        if (dlg->FormShow()) {
            // The dialog is freed when its loop ends; its result tells whether it booked.
            booked = RunModal(dlg) == QDialog::Accepted;
        } else {
            // WA_DeleteOnClose acts only when a dialog is closed. This one was never run, so it is
            // deleted by hand.
            delete dlg;
        }
    } catch (const DbError&) {
        // A database error during the booking ends the click; the list shows what is now.
    }
    // The note survives the reload below, since LoadSchedules does not touch the panel. The reload
    // also follows a cancelled or failed dialog, as others may have booked meanwhile.
    if (booked)
        ShowInfoPanel(true);
    ClearAppointmentInfo(m_appointment);
    LoadSchedules();
}

void TFrmYYGH::DJSpbtnClick()
{
    book(QStringLiteral("1"));
}

void TFrmYYGH::BDKDJSpbtnClick()
{
    book(QStringLiteral("0"));
}

// Opens the web page in the external browser and neither books nor reloads here. The patient
// remains in m_appointment afterwards, and book empties it before its own use.
void TFrmYYGH::WLDJSpbtnClick()
{
    const DeskSchedule* current = currentRow();
    if (!current)
        return;
    const DeskSchedule row = *current;
    try {
        RICKSpBtnClick();
        if (m_appointment.BRXM00.isEmpty())
            return;
        StartOutsideProgram(m_browser,
                            {WebBookingAddress(m_webAddress, Login().DeptHospitalID, row, m_appointment, m_ssid)});
    } catch (const DbError&) {
    }
}

// With true it shows the success note; with false, the introduction of the current row's doctor.
void TFrmYYGH::ShowInfoPanel(bool Success)
{
    if (Success) {
        ui.LblTitle->setText(QStringLiteral("提示"));
        ui.LblMessage->setText(QStringLiteral("登记成功"));
        ui.Panel5->show();
        ui.Panel5->raise();
        return;
    }
    // Hidden first, so that a row without a doctor or an introduction does not keep showing the
    // text of the previous one.
    ui.Panel5->hide();
    const DeskSchedule* row = currentRow();
    if (!row || row->GHYSBH.isEmpty())
        return;
    const std::optional<DoctorIntroduction> intro = ReadDoctorIntroduction(m_db, row->GHYSBH.toLongLong());
    if (!intro)
        return;
    // At the right edge, below the current cell when it lies in the upper half, else above it.
    const QRect cell = ui.DBGrid1->visualItemRect(ui.DBGrid1->item(ui.DBGrid1->currentRow(), 0));
    // visualItemRect counts from the grid's viewport while the panel is placed in window
    // coordinates; this offset converts between them.
    const QPoint gridTop = ui.DBGrid1->viewport()->mapTo(this, QPoint(0, 0));
    const int c = gridTop.y() + cell.top();
    // In a window 600 high with a panel 140 high, a cell at 200 gets the panel 3 pixels below its
    // lower edge, and a cell at 400 gets it at 400 - 140 = 260. qMax keeps the panel from starting
    // above the window.
    ui.Panel5->move(width() - ui.Panel5->width(),
                    height() / 2 >= c ? gridTop.y() + cell.bottom() + 3 : qMax(0, c - ui.Panel5->height()));
    ui.LblTitle->setText(QStringLiteral("医生：") + row->YSXM00 + u' ' + intro->sex + u' ' + intro->age);
    ui.LblMessage->setText(intro->expertise);
    ui.Panel5->show();
    ui.Panel5->raise();
}

// Three jobs share this filter: the wheel moves the grid's selection, arrow keys refresh the
// introduction, and Enter leads from the start date to the end date, the category and the grid.
bool TFrmYYGH::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Wheel && watched == ui.DBGrid1 && ui.DBGrid1->rowCount() > 0) {
        const int step = static_cast<QWheelEvent*>(e)->angleDelta().y() < 0 ? 1 : -1;
        // Moves one row per wheel event and stops at the first and last row. qMax supplies column
        // 0 when no cell is current yet. Returning true keeps the grid from scrolling as well.
        ui.DBGrid1->setCurrentCell(qBound(0, ui.DBGrid1->currentRow() + step, ui.DBGrid1->rowCount() - 1),
                                   qMax(0, ui.DBGrid1->currentColumn()));
        return true;
    }
    // Handled on release because the grid has moved its current row by then; on press the old row
    // would still be current. The event is passed on.
    if (e->type() == QEvent::KeyRelease && watched == ui.DBGrid1) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && ui.DBGrid1->rowCount() > 0)
            rowChosen();
        return false;
    }
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui.bsSkinDateEdit1) {
                ui.bsSkinDateEdit2->setFocus();
                return true;
            }
            if (watched == ui.bsSkinDateEdit2) {
                ui.InpGHLB->setFocus();
                return true;
            }
            if (watched == ui.InpGHLB) {
                // The lookup takes its own Enter first; the list follows the chosen category.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        LoadSchedules();
                        ui.DBGrid1->setFocus();
                    },
                    Qt::QueuedConnection);
                // Returning false lets the lookup receive this Enter; the queued call runs
                // afterwards, when the choice is in SelectedValues.
                return false;
            }
        }
    }
    return TfrmOperateModel::eventFilter(watched, e);
}

QWidget* OpenAppointmentDesk(QMdiArea* area)
{
    // The registry knows the window by its name, the class name without its "T".
    return OpenMdiWindow(area, QStringLiteral("FrmYYGH"));
}

/*
 * Books one numbered slot of a doctor's schedule for a patient. FormShow loads the slots and puts
 * the cursor on the lowest free one; the patient is either already in the appointment or is looked
 * up by name here. Confirming checks the entries, completes the appointment and saves it, and the
 * dialog closes only when the save succeeded. The appointment belongs to the caller and is changed
 * in place, so the caller finds the result there. The loaded slots and the table rows run in
 * parallel, and that link must hold for the cursor to mean the right slot.
 */
#include "registration/AppointmentSlotDialog.h"
#include "registration/ColumnText.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "print/TemplatePrinting.h"
#include "widgets/InputEditBDE.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
const QColor SlotKind2Colour(255, 243, 232);
const QColor SlotKind3Colour(232, 245, 255);

// Both conditions are needed: the patient is entered by name only in card mode "0" and only when
// the setting allows booking without a card.
bool byName(const QString& cardMode)
{
    return cardMode == QLatin1String("0") && WsParams.BookingWithoutCard;
}

// Gives a new widget its owner and its object name and returns it with its own type, so creation
// and assignment fit in one line. The parent deletes it.
template <class W> W* slotWidget(QWidget* parent, const char* name, W* w)
{
    w->setParent(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
}  // namespace

// The appointment and the session are held by reference and must outlive the dialog. The insert
// procedure is built once and used again when a booking is retried.
TfrmYs_yybrgh::TfrmYs_yybrgh(DbSession& db, DeskAppointment& appointment, QWidget* parent)
    : QDialog(parent), m_db(db), m_a(appointment), m_insert(NewSP_SF_YYBRB0_INSERT())
{
    setObjectName(QStringLiteral("frmYs_yybrgh"));
    setWindowTitle(QStringLiteral("挂号"));
    resize(640, 460);

    ui.mmo1 = slotWidget(this, "mmo1", new QPlainTextEdit);
    ui.mmo1->setReadOnly(true);
    ui.mmo1->setMaximumHeight(70);
    ui.lblBRXM = slotWidget(this, "lblBRXM", new QLabel(QStringLiteral("病人姓名")));
    ui.BRXMEdit = slotWidget(this, "BRXMEdit", new QLineEdit);
    // Hidden until FormShow finds that the patient is entered by name. BtnConfirmClick later takes
    // the visibility of this box as the sign of that mode.
    ui.lblBRXM->hide();
    ui.BRXMEdit->hide();
    ui.edtBRXX = slotWidget(this, "edtBRXX", new TInputEditBDE);
    ui.edtBRXX->setSession(&m_db);
    ui.edtBRXX->InputFieldIndex = svMC;
    {
        TQueryOption o;
        o.TableName = QStringLiteral("VW_YS_BRXXB0");
        o.RecordNumber = 100;
        // nameChosen reads the chosen row by position: the name at 0 and the patient ID at 8. A
        // field added or moved here shifts those positions.
        const char* const fields[][3] = {
            {"BRXM00", "病人姓名", "是"}, {"BRZJBH", "身份证号", "是"}, {"BRXB00", "性别", "是"},
            {"BRNL00", "年龄", "是"},     {"KMH000", "卡号", "是"},     {"BRDH00", "电话号码", "是"},
            {"FBMC00", "医保名称", "是"}, {"BRJTDZ", "家庭地址", "是"}, {"BRID00", "病人ID", "否"}};
        for (const auto& f : fields)
            o.FieldList << QString::fromLatin1(f[0]) << QString::fromUtf8(f[1]) << QStringLiteral("90")
                        << QString::fromUtf8(f[2]);
        o.FieldNumber = int(std::size(fields));
        o.InputFieldBM = QStringLiteral("BRID00");
        o.InputFieldMC = QStringLiteral("BRXM00");
        // The patients have no search codes: the other two modes find the ID and card numbers.
        o.InputFieldPYM = QStringLiteral("BRZJBH");
        o.InputFieldWBM = QStringLiteral("KMH000");
        ui.edtBRXX->setQueryOption(o);
    }
    // Not part of the layout: openNameLookup lays it over the name box when it is needed.
    ui.edtBRXX->hide();
    ui.SFZHEdit = slotWidget(this, "SFZHEdit", new QLineEdit);
    ui.DHEdit = slotWidget(this, "DHEdit", new QLineEdit);
    ui.bzedit = slotWidget(this, "bzedit", new QLineEdit);
    ui.JSSJDTP = slotWidget(this, "JSSJDTP", new QTimeEdit);
    ui.JSSJDTP->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    ui.ChBSFCZ = slotWidget(this, "ChBSFCZ", new QCheckBox(QStringLiteral("复诊")));
    ui.ChBSFSH = slotWidget(this, "ChBSFSH", new QCheckBox(QStringLiteral("术后")));
    ui.chkChBSFSQZZ = slotWidget(this, "chkChBSFSQZZ", new QCheckBox(QStringLiteral("社区转诊")));
    ui.BtnConfirm = slotWidget(this, "BtnConfirm", new QPushButton(QStringLiteral("确定(&Q)")));
    ui.BtnCancel = slotWidget(this, "BtnCancel", new QPushButton(QStringLiteral("取消(&C)")));
    ui.BtnConfirm->setDefault(true);
    ui.BtnCancel->setAutoDefault(false);
    ui.DBGridEh1 = slotWidget(this, "DBGridEh1", new QTableWidget(0, 2));
    ui.DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("病人姓名")});
    ui.DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.DBGridEh1->verticalHeader()->setVisible(false);
    ui.edt1 = slotWidget(this, "edt1", new QLineEdit);

    auto* form = new QGridLayout;
    form->addWidget(ui.lblBRXM, 0, 0);
    form->addWidget(ui.BRXMEdit, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("证件号码"), this), 1, 0);
    form->addWidget(ui.SFZHEdit, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("电话号码"), this), 2, 0);
    form->addWidget(ui.DHEdit, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("备    注"), this), 3, 0);
    form->addWidget(ui.bzedit, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("预约时间"), this), 4, 0);
    form->addWidget(ui.JSSJDTP, 4, 1);
    auto* flags = new QHBoxLayout;
    flags->addWidget(ui.ChBSFCZ);
    flags->addWidget(ui.ChBSFSH);
    flags->addWidget(ui.chkChBSFSQZZ);
    form->addLayout(flags, 5, 0, 1, 2);
    auto* slotSide = new QVBoxLayout;
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel(QStringLiteral("序号："), this));
    numberRow->addWidget(ui.edt1);
    slotSide->addLayout(numberRow);
    slotSide->addWidget(ui.DBGridEh1, 1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(form, 1);
    middle->addLayout(slotSide, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui.BtnConfirm);
    buttons->addWidget(ui.BtnCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(ui.mmo1);
    main->addLayout(middle, 1);
    main->addLayout(buttons);

    // eventFilter sees only widgets registered here. The casts give the list one common element
    // type.
    for (QWidget* w :
         {static_cast<QWidget*>(ui.SFZHEdit), static_cast<QWidget*>(ui.DHEdit), static_cast<QWidget*>(ui.bzedit),
          static_cast<QWidget*>(ui.JSSJDTP), static_cast<QWidget*>(ui.edt1), static_cast<QWidget*>(ui.BRXMEdit),
          static_cast<QWidget*>(ui.edtBRXX), static_cast<QWidget*>(ui.DBGridEh1)})
        w->installEventFilter(this);

    connect(ui.BtnConfirm, &QPushButton::clicked, this, &TfrmYs_yybrgh::BtnConfirmClick);
    // Empties the caller's appointment before closing, so that nothing half entered is left in it.
    connect(ui.BtnCancel, &QPushButton::clicked, this, [this] {
        ClearAppointmentInfo(m_a);
        reject();
    });
    connect(ui.DBGridEh1, &QTableWidget::cellClicked, this, [this] { setCurrentSlotTime(); });
}

// Prepares the dialog and tells whether it can be used: false means the schedule has no free slot
// and the user has been told. Without a schedule ID the slots are not loaded at all.
bool TfrmYs_yybrgh::FormShow()
{
    m_booked = false;
    if (!m_scheduleId.isEmpty()) {
        // Needed before any call of setCurrentSlotTime, which works the time out from this timing
        // and the slot's number.
        m_timing = LoadSlotTiming(m_db, m_scheduleId);
        const int lowest = LowestFreeSlot(m_db, m_scheduleId);
        if (lowest == 0) {
            ShowWarning(QStringLiteral("所选的医生没有号源,请选择其它医生！"));
            return false;
        }
        // In this order, because filling puts the cursor on the first row, which may be taken; the
        // move then goes to the free slot.
        fillSlots();
        moveToSlot(lowest);
    }
    // A first value only: when a slot is current, setCurrentSlotTime below replaces it with the
    // slot's time. Without slots the schedule's end time stays.
    if (!m_a.GHJSSJ.isEmpty())
        ui.JSSJDTP->setTime(QTime::fromString(m_a.GHJSSJ, QStringLiteral("HH:mm:ss")));
    // No patient is known yet in this mode, so the patient texts are skipped and the user starts
    // in the name box.
    if (byName(m_cardMode)) {
        setCurrentSlotTime();
        ui.mmo1->clear();
        ui.lblBRXM->show();
        ui.BRXMEdit->show();
        ui.BRXMEdit->setFocus();
        return true;
    }
    fillPatientTexts();
    ui.edt1->setFocus();
    return true;
}

// Reloads the slots and rebuilds the table so that row r shows m_slots[r]. currentSlot and
// moveToSlot rely on that, so the table must not be sorted or filtered by itself. Pointers into
// the former slots end here.
void TfrmYs_yybrgh::fillSlots()
{
    m_slots = LoadSlots(m_db, m_scheduleId);
    ui.DBGridEh1->setRowCount(int(m_slots.size()));
    for (int r = 0; r < int(m_slots.size()); ++r) {
        const SlotRow& s = m_slots[size_t(r)];
        auto* no = new QTableWidgetItem(QString::number(s.HZXH00));
        auto* name = new QTableWidgetItem(s.BRXM00);
        for (QTableWidgetItem* it : {no, name}) {
            if (s.YYBZ00 == QLatin1String("2"))
                it->setBackground(SlotKind2Colour);
            else if (s.YYBZ00 == QLatin1String("3"))
                it->setBackground(SlotKind3Colour);
            // The two backgrounds are fixed light colours, so the text is fixed to black as well;
            // a light text colour from a dark palette would be unreadable on them.
            if (s.YYBZ00 == QLatin1String("2") || s.YYBZ00 == QLatin1String("3"))
                it->setForeground(Qt::black);
        }
        ui.DBGridEh1->setItem(r, 0, no);
        ui.DBGridEh1->setItem(r, 1, name);
    }
    if (!m_slots.empty())
        ui.DBGridEh1->setCurrentCell(0, 0);
}

// Null when no row is current. The pointer leads into m_slots and holds until fillSlots runs
// again.
const SlotRow* TfrmYs_yybrgh::currentSlot() const
{
    const int r = ui.DBGridEh1->currentRow();
    return r >= 0 && r < int(m_slots.size()) ? &m_slots[size_t(r)] : nullptr;
}

int TfrmYs_yybrgh::currentSlotNumber() const
{
    const SlotRow* s = currentSlot();
    return s ? s->HZXH00 : -1;
}

// Looks for the slot's number, not its row: with slots 1, 3 and 5, number 3 is row 1. An unknown
// number leaves the cursor where it is.
void TfrmYs_yybrgh::moveToSlot(int number)
{
    for (int r = 0; r < int(m_slots.size()); ++r)
        if (m_slots[size_t(r)].HZXH00 == number) {
            ui.DBGridEh1->setCurrentCell(r, 0);
            return;
        }
}

// Without a current slot the time is left as it is.
void TfrmYs_yybrgh::setCurrentSlotTime()
{
    const int no = currentSlotNumber();
    if (!m_slots.empty() && no >= 0)
        ui.JSSJDTP->setTime(SlotTime(m_timing, no));
}

// Adds to the text already shown, so calling it twice shows the history twice. fillPatientTexts
// sets the patient's line first, which starts the text afresh.
void TfrmYs_yybrgh::ShowVisitHistory()
{
    ui.mmo1->setPlainText(ui.mmo1->toPlainText() + VisitHistoryText(m_db, m_a.BRID00));
}

// Shows what the appointment holds about the patient and overwrites what was typed into the ID and
// phone boxes.
void TfrmYs_yybrgh::fillPatientTexts()
{
    ui.mmo1->setPlainText(m_a.BRXM00 + u' ' + m_a.BRXB00 + u' ' + m_a.BRNL00 + u' ' + m_a.FBMC00);
    ShowVisitHistory();
    ui.SFZHEdit->setText(m_a.SFZH00);
    ui.DHEdit->setText(m_a.BRDH00);
    setCurrentSlotTime();
}

void TfrmYs_yybrgh::ClearPatient()
{
    ClearAppointmentPatient(m_a);
}

// Moves to a slot by its typed number. Text that is no number, or a number not offered, changes
// nothing. The time comes from the slot's own HZQSSJ here, not from the timing that
// setCurrentSlotTime uses.
void TfrmYs_yybrgh::typedNumber()
{
    bool ok = false;
    const int no = ui.edt1->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    // The number must be one of the schedule's offered slots.
    if (!IsOfferedSlot(m_db, m_scheduleId, no))
        return;
    moveToSlot(no);
    if (const SlotRow* s = currentSlot())
        ui.JSSJDTP->setTime(QTime::fromString(s->HZQSSJ, QStringLiteral("HH:mm:ss")));
}

// Lays the lookup exactly over the name box and carries the typed text across. The old selection
// is cleared because nameChosen takes an empty one to mean that no row was chosen.
void TfrmYs_yybrgh::openNameLookup()
{
    ui.edtBRXX->setGeometry(ui.BRXMEdit->geometry());
    ui.edtBRXX->InputFieldIndex = svMC;
    ui.edtBRXX->SelectedValues.clear();
    ui.edtBRXX->setText(ui.BRXMEdit->text());
    ui.edtBRXX->show();
    ui.edtBRXX->raise();
    ui.edtBRXX->setFocus();
}

// Takes over the chosen patient. When the patient cannot be read, or the user declines a second
// booking, the appointment's patient is cleared again, so that no patient stays behind whom the
// user has not accepted.
void TfrmYs_yybrgh::nameChosen()
{
    // Nothing chosen: the texts are set back from the appointment and the lookup stays open.
    if (ui.edtBRXX->SelectedValues.isEmpty()) {
        fillPatientTexts();
        return;
    }
    const QString id = ui.edtBRXX->SelectedValues.value(8);
    ui.edtBRXX->hide();
    ui.BRXMEdit->setText(ui.edtBRXX->SelectedValues.value(0));
    if (!ReadChosenPatient(m_db, id, m_a)) {
        ClearPatient();
        ui.BRXMEdit->setFocus();
        return;
    }
    // The question appears only when a pending appointment is found under the patient's name;
    // otherwise the booking goes on without asking.
    if (HasPendingAppointment(m_db, m_a.BRXM00) &&
        !ShowYesNo(QStringLiteral("该病人还有有效预约,是否新增预约？"), QStringLiteral("询问"))) {
        ClearPatient();
        ui.BRXMEdit->clear();
        ui.BRXMEdit->setFocus();
        return;
    }
    fillPatientTexts();
    ui.edt1->setFocus();
}

// Handles the wheel and the keys of the registered widgets. True swallows the event, false lets
// the widget have it. Enter is swallowed in most fields because it would otherwise reach the
// dialog and press the default button BtnConfirm.
bool TfrmYs_yybrgh::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Wheel && watched == ui.DBGridEh1 && ui.DBGridEh1->rowCount() > 0) {
        const int step = static_cast<QWheelEvent*>(e)->angleDelta().y() < 0 ? 1 : -1;
        // One row a wheel event, kept within the table: with 20 rows, turning down on row 19 stays
        // on 19.
        ui.DBGridEh1->setCurrentCell(qBound(0, ui.DBGridEh1->currentRow() + step, ui.DBGridEh1->rowCount() - 1), 0);
        return true;
    }
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, e);
    const int key = static_cast<QKeyEvent*>(e)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Swallowed, so the space that opens the lookup is not typed into the name.
    if (watched == ui.BRXMEdit && key == Qt::Key_Space) {
        openNameLookup();
        return true;
    }
    if (!enter)
        return QDialog::eventFilter(watched, e);
    if (watched == ui.edt1) {
        typedNumber();
        return true;
    }
    if (watched == ui.BRXMEdit) {
        ui.SFZHEdit->setFocus();
        return true;
    }
    if (watched == ui.edtBRXX) {
        // The lookup sends Enter after a row was chosen; without a choice it stays shown.
        QMetaObject::invokeMethod(
            this, [this] { nameChosen(); }, Qt::QueuedConnection);
        // The event goes on to the lookup, and the queued call runs only after this one is
        // finished, so nameChosen sees the selection the lookup has made.
        return false;
    }
    // Enter walks from ID number to phone, remark, time and the confirm button.
    QWidget* next = nullptr;
    if (watched == ui.SFZHEdit)
        next = ui.DHEdit;
    else if (watched == ui.DHEdit)
        next = ui.bzedit;
    else if (watched == ui.bzedit)
        next = ui.JSSJDTP;
    else if (watched == ui.JSSJDTP)
        next = ui.BtnConfirm;
    if (next) {
        next->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// Checks the entries in turn and stops at the first that fails, with the focus on the field to
// mend. Only after that is the appointment completed and saved. Some fields of the appointment are
// already changed when a later check refuses, and they are simply set again on the next attempt.
void TfrmYs_yybrgh::BtnConfirmClick()
{
    // The lookup is still open, so no patient has been accepted yet.
    if (ui.edtBRXX->isVisible()) {
        ui.BRXMEdit->setFocus();
        return;
    }
    auto refuse = [](const QString& text, QWidget* focus) {
        ShowWarning(text);
        focus->setFocus();
    };
    // The box is visible only when booking by name; otherwise the patient came with the
    // appointment.
    if (ui.BRXMEdit->isVisible() && ui.BRXMEdit->text().trimmed().isEmpty())
        return refuse(QStringLiteral("病人姓名不能为空，请选择病人信息!"), ui.BRXMEdit);
    if (WsParams.YY_ZJBHSFBT && ui.SFZHEdit->text().trimmed().isEmpty())
        return refuse(QStringLiteral("证件编号不能为空，请输入!"), ui.SFZHEdit);
    if (ui.DHEdit->text().trimmed().isEmpty())
        return refuse(QStringLiteral("电话不能为空，请输入!"), ui.DHEdit);
    // Offers to write a changed ID number or phone back to the patient's record. Answering no
    // leaves the record alone, but the appointment still takes the typed values further down.
    if (!WsParams.BookingIdNumberUnchecked) {
        try {
            const QString id = ui.SFZHEdit->text().trimmed();
            if (id != m_a.SFZH00 &&
                ShowYesNo(QStringLiteral("身份证号与原登记号码不一致，是否修改？"), QStringLiteral("询问"))) {
                WriteBackPatientIdNumber(m_db, m_a.BRID00, id);
                // Set only after the write succeeded, so a failed write leaves the difference in
                // place and the question is asked again next time. Once set, a retry does not ask
                // again.
                m_a.SFZH00 = id;
            }
            const QString phone = ui.DHEdit->text().trimmed();
            if (phone != m_a.BRDH00 &&
                ShowYesNo(QStringLiteral("电话号码与原登记号码不一致，是否修改？"), QStringLiteral("询问"))) {
                WriteBackPatientPhone(m_db, m_a.BRID00, phone);
                m_a.BRDH00 = phone;
            }
        } catch (const DbError& e) {
            RollbackQuietly(m_db);
            ShowError(DBErrorMessage(e.text()));
            return;
        }
    }
    if (m_slots.empty())
        return refuse(QStringLiteral("该排班医生没有分配候诊序号, 请与管理员联系！"), ui.DBGridEh1);
    const SlotRow* slot = currentSlot();
    // A free slot was chosen on opening, but the user can move to any row, including taken ones.
    if (!slot || slot->taken())
        return refuse(QStringLiteral("没有选择候诊序号或者所选的候诊序号已经被使用！"), ui.DBGridEh1);
    m_a.YYH000 = QString::number(slot->HZXH00);
    const QString time = ui.JSSJDTP->time().toString(QStringLiteral("HH:mm:ss"));
    const QString refusal = ScheduleTimeRefusal(m_a.GHQSSJ, m_a.GHJSSJ, time);
    if (!refusal.isEmpty())
        return refuse(refusal, ui.JSSJDTP);
    try {
        // Drawn after the checks that show a refusal, so a refused attempt does not use up a
        // number.
        m_a.YYID00 = QString::number(GetSeqNextVal(m_db, QStringLiteral("SQ_SF_YYBRB0_YYID00")));
    } catch (const DbError&) {
        return;
    }
    m_a.SFZH00 = ui.SFZHEdit->text().trimmed();
    m_a.BRDH00 = ui.DHEdit->text().trimmed();
    m_a.BZ0000 = ui.bzedit->text().trimmed();
    m_a.YYJSSJ = time;
    if (m_a.BRXM00.isEmpty())
        return;
    // Kind "1" is the one AppointmentCancelRefusal lets be cancelled from the query window, and
    // state "0" is what that window lists at first.
    m_a.YYLB00 = QStringLiteral("1");
    m_a.YYZT00 = QStringLiteral("0");
    m_a.CZBZ00 = QStringLiteral("1");
    m_a.SFCZ00 = ui.ChBSFCZ->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    m_a.SFSH00 = ui.ChBSFSH->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    m_a.SFSQZZ = ui.chkChBSFSQZZ->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    SaveAppointment();
    // SaveAppointment returns nothing; m_booked tells whether it succeeded.
    if (!m_booked) {
        // The slot may have gone to another desk meanwhile: show the slots as they are now.
        const int keep = currentSlotNumber();
        // The number was read before this call because filling puts the cursor back on the first
        // row. The user returns to the same slot and sees whether it is now taken.
        fillSlots();
        moveToSlot(keep);
        return;
    }
    accept();
}

// Saves the appointment and then prints its receipt when one is wanted. The booking counts as done
// before printing starts, so a failed print is reported but the dialog still closes as booked.
void TfrmYs_yybrgh::SaveAppointment()
{
    if (!SaveSlotAppointment(m_db, m_insert, m_a, Login().CurEmpNo, Login().CurDeptNo))
        return;
    m_booked = true;
    if (!AppointmentReceiptWanted(m_a.YYID00))
        return;
    try {
        PrintBySQLTemplate(AppointmentReceiptSql(), QStringLiteral("1"), WsParams.YS_YYHZDDYID, QString(),
                           {NumberOrNull(m_a.YYID00)});
        // Comes after the print call, so a print that throws is not counted.
        CountAppointmentReceipt(m_db, m_a.YYID00);
    } catch (const DbError& e) {
        RollbackQuietly(m_db);
        ShowDetailMessage(QStringLiteral("错误"), QStringLiteral("打印失败.*"), DBErrorMessage(e.text()), false);
    }
}

/*
 * Books a patient into a numbered slot of a doctor's schedule, or changes an appointment already
 * made; Mode 1 is a new booking and Mode 2 a change. A card read or a typed name and phone
 * identify the patient, the two lookups give department, doctor and schedule, the slot box is
 * refilled from these, and the save checks the combination before writing. The ids are kept in
 * members beside the visible texts, and the save sends those ids, so code that changes a text must
 * keep its id in step. Day, time, ids, Mode and SlotNo have to be set before the slots are
 * refilled.
 */
#include "registration/AppointmentEditDialog.h"
#include "registration/AppointmentDesk.h"
#include "registration/AppointmentPicker.h"
#include "registration/AppointmentEditStore.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "outside/CardReading.h"
#include "widgets/InputEditBDE.h"

#include <QCheckBox>
#include <array>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Gives a new widget its parent, which then owns and deletes it, and its object name. The pointer
// comes back with its own type, so creating, naming and storing a widget fit in one expression.
template <class W> W* editWidget(QWidget* parent, const char* name, W* w)
{
    w->setParent(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The reader a new dialog starts with. ReadICCard also fills a number that the three-argument
// reader has no place for, so it is dropped here.
bool editReadCard(QString& cardNo, QString& patientId, QString& faceNo)
{
    int empNo = 0;
    return ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo);
}

// Builds the options of a lookup field from triples of column, caption and a 是/否 flag. Captions
// and flags go through fromUtf8 because they hold Chinese text, which fromLatin1 would garble.
TQueryOption editLookup(const char* table, std::initializer_list<std::array<const char*, 3>> fields, const char* code,
                        const char* name)
{
    TQueryOption o;
    o.TableName = QString::fromLatin1(table);
    // FieldList is flat, with four strings for a field: column, caption, "80" and flag. Five
    // fields thus give 20 strings, while FieldNumber below stays 5.
    for (const auto& f : fields)
        o.FieldList << QString::fromLatin1(f[0]) << QString::fromUtf8(f[1]) << QStringLiteral("80")
                    << QString::fromUtf8(f[2]);
    o.FieldNumber = int(fields.size());
    o.InputFieldBM = QString::fromLatin1(code);
    o.InputFieldMC = QString::fromLatin1(name);
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    return o;
}
}  // namespace

// The save procedure object is made once here and handed to SaveAppointment at each save. The
// signals are connected last, when the widgets they use exist.
TFrmYYXG::TFrmYYXG(DbSession& db, QWidget* parent)
    : QDialog(parent), m_db(db), m_proc(NewSP_SF_YYBRB0_INSERT()), m_readCard(editReadCard)
{
    setObjectName(QStringLiteral("FrmYYXG"));
    setWindowTitle(QStringLiteral("预约修改"));
    // No caption buttons: the window is left by saving or by 取消 and 退出.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    buildPatientFields();
    buildAppointmentFields();
    ui.RICKSpBtn = editWidget(this, "RICKSpBtn", new QPushButton(QStringLiteral("读卡(&R)")));
    ui.BGSpbtn = editWidget(this, "BGSpbtn", new QPushButton(QStringLiteral("修改(&U)")));
    ui.SaveSpBtn = editWidget(this, "SaveSpBtn", new QPushButton(QStringLiteral("保存(&S)")));
    ui.CancleSpBtn = editWidget(this, "CancleSpBtn", new QPushButton(QStringLiteral("取消(&C)")));
    ui.ExitSpBtn = editWidget(this, "ExitSpBtn", new QPushButton(QStringLiteral("退出(&E)")));
    // In a QDialog, Enter would otherwise press an auto-default button. Here Enter moves between
    // the fields or takes a lookup row, as handled in eventFilter.
    for (QPushButton* b : {ui.RICKSpBtn, ui.BGSpbtn, ui.SaveSpBtn, ui.CancleSpBtn, ui.ExitSpBtn})
        b->setAutoDefault(false);
    layOut();
    connect(ui.SaveSpBtn, &QPushButton::clicked, this, &TFrmYYXG::SaveSpBtnClick);
    connect(ui.CancleSpBtn, &QPushButton::clicked, this, &TFrmYYXG::CancleSpBtnClick);
    connect(ui.ExitSpBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui.RICKSpBtn, &QPushButton::clicked, this, &TFrmYYXG::RICKSpBtnClick);
    connect(ui.BGSpbtn, &QPushButton::clicked, this, &TFrmYYXG::BGSpbtnClick);
}

// Who the patient is; only the name, the card, the phone and the identity number are typed.
void TFrmYYXG::buildPatientFields()
{
    ui.XMedit = editWidget(this, "XMedit", new QLineEdit);
    ui.KHEdit = editWidget(this, "KHEdit", new QLineEdit);
    ui.DHEdit = editWidget(this, "DHEdit", new QLineEdit);
    ui.SFZHEdit = editWidget(this, "SFZHEdit", new QLineEdit);
    ui.XBEdit = editWidget(this, "XBEdit", new QLineEdit);
    ui.CSDate = editWidget(this, "CSDate", new QDateEdit);
    ui.CSDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    ui.NLEdit = editWidget(this, "NLEdit", new QLineEdit);
    ui.DZEdit = editWidget(this, "DZEdit", new QLineEdit);
    ui.JEEdit = editWidget(this, "JEEdit", new QLineEdit);
    // These are filled from the patient's record after a card read or a card check, never by
    // typing.
    for (QLineEdit* e : {ui.XBEdit, ui.NLEdit, ui.DZEdit, ui.JEEdit})
        e->setReadOnly(true);
    ui.CSDate->setReadOnly(true);
    // The filter lets Enter walk from name to phone to card number, and start the card check from
    // there.
    ui.XMedit->installEventFilter(this);
    ui.DHEdit->installEventFilter(this);
    ui.KHEdit->installEventFilter(this);
    ui.SFZHEdit->installEventFilter(this);
    // The phone takes digits and "-" only.
    ui.DHEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), ui.DHEdit));
}

// Where, with whom and when the patient is booked.
void TFrmYYXG::buildAppointmentFields()
{
    ui.YYKSEdit = editWidget(this, "YYKSEdit", new TInputEditBDE);
    // The order of the columns is a contract with DepartmentChosen, which takes the department id
    // from position 1, BMBH00. Add new columns at the end.
    ui.YYKSEdit->setQueryOption(editLookup("vw_yy_mzyyks",
                                           {{{"BMMC00", "部门名称", "是"}},
                                            {{"BMBH00", "编号", "是"}},
                                            {{"PYSM00", "拼音", "是"}},
                                            {{"WBSM00", "五笔码", "是"}},
                                            {{"PBRQ00", "PBRQ00", "否"}}},
                                           "BMBH00", "BMMC00"));
    ui.YYYSEdit = editWidget(this, "YYYSEdit", new TInputEditBDE);
    // DoctorChosen reads this row by position, counted from 0: GHLBMC is 8, YGBH00 is 9, GHLBBH is
    // 10, GHKSBH is 11 and GHHBID is 12. Inserting or moving a column before these would put wrong
    // ids into the appointment without any error.
    ui.YYYSEdit->setQueryOption(editLookup("VW_YY_YSXX00",
                                           {{{"ZWXM00", "姓名", "是"}},
                                            {{"BMMC00", "部门", "是"}},
                                            {{"XKH000", "胸卡号", "是"}},
                                            {{"PYSM00", "拼音码", "是"}},
                                            {{"WBSM00", "五笔码", "是"}},
                                            {{"PBRQ00", "排班日期", "是"}},
                                            {{"PBKSSJ", "起始时间", "是"}},
                                            {{"PBJSSJ", "结束时间", "是"}},
                                            {{"GHLBMC", "挂号类别", "是"}},
                                            {{"YGBH00", "YGBH00", "否"}},
                                            {{"GHLBBH", "GHLBBH", "否"}},
                                            {{"GHKSBH", "GHKSBH", "否"}},
                                            {{"GHHBID", "GHHBID", "否"}}},
                                           "XKH000", "ZWXM00"));
    for (TInputEditBDE* e : {ui.YYKSEdit, ui.YYYSEdit}) {
        e->setSession(&m_db);
        e->InputFieldIndex = svMC;
        // The filter is needed twice: on focus it renews the lookup's conditions, and on Enter it
        // takes over the chosen row.
        e->installEventFilter(this);
    }
    ui.YYLBCBox = editWidget(this, "YYLBCBox", new QComboBox);
    // The position in this list is the stored value: the save writes the index as the kind, and
    // loading turns YYLB00 back into an index. 电话预约 is 0, 分诊台预约 1 and 网络预约 2, so the order must
    // not change.
    ui.YYLBCBox->addItems({QStringLiteral("电话预约"), QStringLiteral("分诊台预约"), QStringLiteral("网络预约")});
    ui.YYLBCBox->setEnabled(false);
    ui.GHLBEDIT = editWidget(this, "GHLBEDIT", new QLineEdit);
    ui.GHLBEDIT->setReadOnly(true);
    ui.YYDateEdit = editWidget(this, "YYDateEdit", new QDateEdit);
    ui.YYDateEdit->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    // Leaving the date field runs DateLeft through the filter.
    ui.YYDateEdit->installEventFilter(this);
    ui.JSSJDTP = editWidget(this, "JSSJDTP", new QTimeEdit);
    ui.JSSJDTP->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    ui.YYHCbox = editWidget(this, "YYHCbox", new QComboBox);
    ui.YYHCbox->installEventFilter(this);
    ui.bzedit = editWidget(this, "bzedit", new QLineEdit);
    ui.bsSknMYYHY = editWidget(this, "bsSknMYYHY", new QPlainTextEdit);
    ui.bsSknMYYHY->setReadOnly(true);
    ui.bsSknMYYHY->setMaximumHeight(50);
    ui.ChBSFCZ = editWidget(this, "ChBSFCZ", new QCheckBox(QStringLiteral("复诊")));
    ui.ChBSFSH = editWidget(this, "ChBSFSH", new QCheckBox(QStringLiteral("术后")));
    ui.chkChBSFSQZZ = editWidget(this, "chkChBSFSQZZ", new QCheckBox(QStringLiteral("社区转诊")));
    ui.ChckBSFCKBR = editWidget(this, "ChckBSFCKBR", new QCheckBox(QStringLiteral("持卡病人")));
    // Set by code alone. The tick decides whether XXHDBtnClick and KHEditEnter check the patient
    // against the card records.
    ui.ChckBSFCKBR->setEnabled(false);
}

void TFrmYYXG::layOut()
{
    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b : {ui.RICKSpBtn, ui.BGSpbtn, ui.SaveSpBtn, ui.CancleSpBtn, ui.ExitSpBtn})
        toolbar->addWidget(b);
    toolbar->addWidget(ui.ChckBSFCKBR);
    toolbar->addStretch(1);
    auto* form = new QGridLayout;
    // A logical column takes two grid columns, caption and field: add(3, 1, …) puts the caption in
    // grid column 2 and the field in 3.
    auto add = [&](int row, int col, const char* caption, QWidget* w) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), this), row, col * 2);
        form->addWidget(w, row, col * 2 + 1);
    };
    add(0, 0, "姓    名", ui.XMedit);
    add(0, 1, "卡 面 号", ui.KHEdit);
    add(1, 0, "电话号码", ui.DHEdit);
    add(1, 1, "身份证号", ui.SFZHEdit);
    add(2, 0, "预约科室", ui.YYKSEdit);
    add(2, 1, "预约医生", ui.YYYSEdit);
    add(3, 0, "预约类别", ui.YYLBCBox);
    add(3, 1, "挂号类别", ui.GHLBEDIT);
    add(4, 0, "预约日期", ui.YYDateEdit);
    add(4, 1, "预约时间", ui.JSSJDTP);
    add(5, 0, "预 约 号", ui.YYHCbox);
    add(5, 1, "备    注", ui.bzedit);
    add(6, 0, "已约号源", ui.bsSknMYYHY);
    add(7, 0, "性    别", ui.XBEdit);
    add(7, 1, "出生日期", ui.CSDate);
    add(8, 0, "年    龄", ui.NLEdit);
    add(8, 1, "可用余额", ui.JEEdit);
    add(9, 0, "联系地址", ui.DZEdit);
    auto* flags = new QHBoxLayout;
    flags->addWidget(ui.ChBSFCZ);
    flags->addWidget(ui.ChBSFSH);
    flags->addWidget(ui.chkChBSFSQZZ);
    auto* main = new QVBoxLayout(this);
    main->addLayout(toolbar);
    main->addLayout(form);
    main->addLayout(flags);
}

// The day as eight digits without separators, the form in which it is compared with PBRQ00 and in
// which YYRQ00 is parsed back. The date field itself shows another format.
QString TFrmYYXG::day() const
{
    return ui.YYDateEdit->date().toString(QStringLiteral("yyyyMMdd"));
}

QString TFrmYYXG::time() const
{
    return ui.JSSJDTP->time().toString(QStringLiteral("HH:mm:ss"));
}

// The opener has to set Mode to 2, AppointmentId and a patient name before this call; otherwise
// nothing is loaded and the form stays as it was.
void TFrmYYXG::FormShow()
{
    if (Mode == 2 && !ui.XMedit->text().isEmpty()) {
        SetEditMode(2);
        LoadAppointment(AppointmentId);
    }
}

// Sets the visible texts only. PatientId and EditCardNo stay as they are, so the patient is not
// yet identified by this call.
void TFrmYYXG::ShowPatient(const QString& name, const QString& cardNo, const QString& phone)
{
    ui.XMedit->setText(name);
    ui.KHEdit->setText(cardNo);
    ui.DHEdit->setText(phone);
}

// State 0 is browsing; any other value opens the form for editing, so 1 and 2 act alike here and
// the difference between new and change lies in Mode. Saving and leaving by 退出 exclude each other,
// while 取消 and 读卡 are not touched and remain usable in both states.
void TFrmYYXG::SetEditMode(int state)
{
    const bool browse = state == 0;
    ui.ExitSpBtn->setEnabled(browse);
    ui.BGSpbtn->setEnabled(browse);
    ui.SaveSpBtn->setEnabled(!browse);
    for (QWidget* w : {static_cast<QWidget*>(ui.YYDateEdit), static_cast<QWidget*>(ui.JSSJDTP),
                       static_cast<QWidget*>(ui.YYKSEdit), static_cast<QWidget*>(ui.YYYSEdit)})
        w->setEnabled(!browse);
}

// Reads the appointment afresh by its id and fills both the ids and the fields. When no row is
// found it returns before changing anything.
void TFrmYYXG::LoadAppointment(qint64 id)
{
    const std::optional<Row> row = ReadEditAppointment(m_db, id);
    if (!row)
        return;
    auto v = [&row](const char* c) { return row->value(QString::fromLatin1(c)); };
    PatientId = v("BRID00").toLongLong();
    // "0" stands for no card throughout this dialog, so an empty number is turned into it.
    EditCardNo = v("ICKH00").isEmpty() ? QStringLiteral("0") : v("ICKH00");
    AppointmentId = v("YYID00").toLongLong();
    ScheduleId = v("GHHBID").toLongLong();
    DeptNo = v("YYKSBH").toLongLong();
    // YYYGBH takes the place of YYYSBH when the latter is empty.
    DoctorNo = v("YYYSBH").isEmpty() ? v("YYYGBH").toLongLong() : v("YYYSBH").toLongLong();
    CategoryId = v("GHLB00").toLongLong();
    // Date and time must be in their fields before RefillSlots below, which reads them back
    // through day() and time().
    ui.YYDateEdit->setDate(QDate::fromString(v("YYRQ00"), QStringLiteral("yyyyMMdd")));
    ui.bzedit->setText(v("BZ0000"));
    ui.SFZHEdit->setText(v("SFZH00"));
    ui.JSSJDTP->setTime(QTime::fromString(v("YYJSSJ"), QStringLiteral("HH:mm:ss")));
    ui.YYKSEdit->setText(v("YYKSMC"));
    ui.YYYSEdit->setText(v("YYYSXM"));
    // The texts now come from the appointment, not from a lookup. A row left over from an earlier
    // choice could otherwise be taken again at the next Enter.
    ui.YYKSEdit->SelectedValues.clear();
    ui.YYYSEdit->SelectedValues.clear();
    ui.YYLBCBox->setCurrentIndex(v("YYLB00").toInt());
    // Must come before RefillSlots, which in Mode 2 asks for this slot to be kept on offer.
    SlotNo = v("YYH000");
    RefillSlots();
    CategoryName = v("GHLBMC");
    ui.GHLBEDIT->setText(CategoryName);
    AppointmentState = v("YYZT00");
    // If the slot is not in the list, findText gives -1 and the box shows no selection; the save
    // then refuses until a slot is picked.
    ui.YYHCbox->setCurrentIndex(ui.YYHCbox->findText(SlotNo));
    ui.ChBSFCZ->setChecked(v("SFCZ00") == QLatin1String("1"));
    ui.ChBSFSH->setChecked(v("SFSH00") == QLatin1String("1"));
    ui.chkChBSFSQZZ->setChecked(v("SFSQZZ") == QLatin1String("1"));
    ui.XMedit->setFocus();
    ui.ChckBSFCKBR->setChecked(PatientId >= 1);
}

// Asks for the slots of the current day, time, department, doctor and schedule, then rebuilds the
// slot box and the text of slots already taken. The callers must have set those values first.
void TFrmYYXG::RefillSlots()
{
    ui.YYHCbox->clear();
    AppointmentSlotQuery query;
    query.day = day();
    query.time = time();
    query.dept = DeptNo;
    query.doctor = DoctorNo;
    query.schedule = ScheduleId;
    // In a change the patient's own slot is already occupied by this very appointment, so it is
    // named here to be offered again.
    if (Mode == 2)
        query.keptSlot = SlotNo;
    const AppointmentSlots offered = ReadAppointmentSlots(m_db, query);
    // The kept slot goes in first, so index 0 selects it. With kept 5 and free 2 and 7 the box
    // holds 5, 2, 7 and starts on 5; without a kept slot it starts on 2.
    if (!offered.kept.isEmpty())
        ui.YYHCbox->addItem(offered.kept);
    ui.YYHCbox->addItems(offered.free);
    if (ui.YYHCbox->count() > 0)
        ui.YYHCbox->setCurrentIndex(0);
    // The kept slot is listed among the taken ones too, ahead of them: kept 5 with taken 1 and 3
    // gives 5、1、3.
    QStringList taken;
    if (!offered.kept.isEmpty())
        taken << offered.kept;
    taken << offered.taken;
    ui.bsSknMYYHY->setPlainText(taken.join(QStringLiteral("、")));
}

// The doctor belonged to the former department, so id, text and chosen row are dropped together.
// The save refuses an empty doctor field, which forces a new entry.
void TFrmYYXG::DepartmentChosen(const QStringList& row)
{
    DeptNo = row.value(1).toLongLong();
    DoctorNo = 0;
    ui.YYYSEdit->clear();
    ui.YYYSEdit->SelectedValues.clear();
}

// The row stands for one schedule of a doctor, so it also settles department and category. The ids
// have to be stored before RefillSlots, which queries with them.
void TFrmYYXG::DoctorChosen(const QStringList& row)
{
    DoctorNo = row.value(9).toLongLong();
    DeptNo = row.value(11).toLongLong();
    ScheduleId = row.value(12).toLongLong();
    CategoryId = row.value(10).toLongLong();
    CategoryName = row.value(8);
    ui.GHLBEDIT->setText(CategoryName);
    RefillSlots();
}

// Runs whenever one of the two lookups gets the focus, because date, time or department may have
// changed since. Copying the option and setting it back keeps its table and columns.
void TFrmYYXG::setLookupFilters()
{
    // Bound values in place of the quoted texts: the department's schedules of the day, the
    // doctors whose schedule covers the day and time (of the department when one is chosen).
    TQueryOption k = ui.YYKSEdit->QueryOption();
    k.FilterStr = QStringLiteral("PBRQ00=?");
    k.FilterValues = {day()};
    ui.YYKSEdit->setQueryOption(k);
    TQueryOption d = ui.YYYSEdit->QueryOption();
    // The time is bound twice to test start <= time <= end: 09:30:00 fits a schedule from 08:00:00
    // to 12:00:00. DeptNo is bound twice as well: with 0 the last test holds for every row and the
    // department does not matter, with 12 only rows of department 12 pass. The values must follow
    // the order of the question marks.
    d.FilterStr = QStringLiteral("PBRQ00=? and PBKSSJ<=? and PBJSSJ>=? and (GHKSBH=? or ?=0)");
    d.FilterValues = {day(), time(), time(), DeptNo, DeptNo};
    ui.YYYSEdit->setQueryOption(d);
}

// Keeps the date within YY_YYTQTS days of today. With a limit of 7, today plus 7 is accepted,
// while today plus 8 brings a warning and puts tomorrow in the field.
void TFrmYYXG::DateLeft()
{
    const QDate today = ServerNow().date();
    const QDate d = ui.YYDateEdit->date();
    if (d > today.addDays(WsParams.YY_YYTQTS)) {
        ShowWarning(QStringLiteral("只能提前") + QString::number(WsParams.YY_YYTQTS) + QStringLiteral("天预约！"));
        ui.YYDateEdit->setDate(today.addDays(1));
    } else if (d < today) {
        ShowInfo(QStringLiteral("预约日期只能是将来的时间"));
        // A past date becomes today where YY_SFYXDTYY allows booking for the same day, and
        // tomorrow otherwise.
        ui.YYDateEdit->setDate(WsParams.YY_SFYXDTYY == Yn::Yes ? today : today.addDays(1));
    }
}

// Empties the patient and booking texts together with the ids behind them. An id left over would
// be saved with the next patient's name. The date, the time and the check boxes keep their values.
void TFrmYYXG::ClearForm()
{
    for (QLineEdit* e : {ui.XMedit, ui.DHEdit, ui.KHEdit, ui.SFZHEdit, ui.NLEdit, ui.JEEdit, ui.XBEdit, ui.DZEdit,
                         static_cast<QLineEdit*>(ui.YYKSEdit), static_cast<QLineEdit*>(ui.YYYSEdit), ui.bzedit})
        e->clear();
    ui.CSDate->setDate(ServerNow().date());
    ui.YYHCbox->clear();
    // Index 1 is 分诊台预约, the kind a new booking starts with.
    ui.YYLBCBox->setCurrentIndex(1);
    PatientId = AppointmentId = ScheduleId = DeptNo = DoctorNo = CategoryId = 0;
    CategoryName.clear();
    SlotNo.clear();
    EditCardNo = QStringLiteral("0");
}

// Drops what was entered and returns to browsing, with the dialog still open. Mode goes back to 1,
// so an abandoned change is not continued by the next save.
void TFrmYYXG::CancleSpBtnClick()
{
    ClearForm();
    SetEditMode(0);
    Mode = 1;
}

// Checks the fields, then the schedule, asks for confirmation in a change, and writes last. A
// refusal or a database error leaves the dialog open; accept() is reached only after
// SaveAppointment has returned without an error.
void TFrmYYXG::SaveSpBtnClick()
{
    if (ui.KHEdit->text().isEmpty() && ui.YYKSEdit->text().isEmpty())
        ui.YYKSEdit->setText(QStringLiteral(" "));
    // Returns nothing, so "return refuse(…)" can warn and leave the method in one statement. The
    // focus is moved only when a widget is given.
    auto refuse = [](const QString& text, QWidget* focus = nullptr) {
        ShowWarning(text);
        if (focus)
            focus->setFocus();
    };
    if (ui.XMedit->text().trimmed().isEmpty() || ui.DHEdit->text().trimmed().isEmpty())
        return refuse(QStringLiteral("操作前请先对病人的信息进行核对！"));
    if (ui.GHLBEDIT->text().trimmed().isEmpty())
        return refuse(QStringLiteral("挂号类别不能为空！"));
    if (ui.YYLBCBox->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("预约类别不能为空！"));
    if (ui.YYKSEdit->text().trimmed().isEmpty()) {
        DeptNo = 0;
        return refuse(QStringLiteral("预约科室不能为空！"));
    }
    if (ui.YYYSEdit->text().trimmed().isEmpty())
        return refuse(QStringLiteral("预约医生不能为空！"));
    if (ui.YYHCbox->count() == 0 || ui.YYHCbox->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("预约号不能为空！"));
    // Whether the identity number is mandatory depends on the parameter YY_ZJBHSFBT.
    if (WsParams.YY_ZJBHSFBT && ui.SFZHEdit->text().trimmed().isEmpty())
        return refuse(QStringLiteral("证件编号不能为空，请输入!"), ui.SFZHEdit);
    const bool creating = Mode == 1;
    try {
        if (creating) {
            // A new booking gets its id only after the field checks have passed, and 0 means none
            // was given. If the schedule check below refuses, the next attempt asks for an id
            // again.
            AppointmentId = NextAppointmentId(m_db);
            if (AppointmentId == 0) {
                ShowWarning(QStringLiteral("数据有误！"));
                ClearForm();
                return;
            }
        }
        // Date and time can still be edited after the doctor was chosen, while the ids keep
        // pointing at the schedule chosen then. This check compares them once more just before
        // saving.
        const ScheduleFit fit =
            CheckAppointmentSchedule(m_db, ScheduleId, DeptNo, DoctorNo, day(), time(), ui.XMedit->text().trimmed());
        if (!fit.fits) {
            // Two different refusals: without a matching schedule the user goes back to the
            // department, while a time outside the schedule shows its hours and puts the focus on
            // the time.
            if (!fit.scheduleFound)
                return refuse(QStringLiteral("选择的号表、时间、科室、医生不匹配，请重新选择！"), ui.YYKSEdit);
            return refuse(QStringLiteral("该医生的就诊时间段为：") + fit.start + u'-' + fit.end +
                              QStringLiteral(",请重新输入时间！"),
                          ui.JSSJDTP);
        }
    } catch (const DbError& e) {
        ShowError(DBErrorMessage(e.text()));
        return;
    }
    if (!creating) {
        // A change needs an existing appointment; the id is 0 after ClearForm until one has been
        // loaded.
        if (AppointmentId < 1) {
            ShowInfo(QStringLiteral("病人信息有误！"));
            return;
        }
        if (!ShowYesNo(QStringLiteral("确认更改预约？"), QStringLiteral("信息提示")))
            return;
    }
    try {
        AppointmentSave s;
        s.id = AppointmentId;
        s.patient = PatientId;
        s.schedule = ScheduleId;
        s.slot = ui.YYHCbox->currentText().trimmed();
        s.name = ui.XMedit->text().trimmed();
        s.phone = ui.DHEdit->text().trimmed();
        // Two card numbers are saved: the face number as shown in the field, and EditCardNo, which
        // is "0" without a card.
        s.cardFace = ui.KHEdit->text().trimmed();
        s.cardNo = EditCardNo;
        s.kind = QString::number(ui.YYLBCBox->currentIndex());
        s.day = day();
        s.time = time();
        // A new booking starts in state "0"; a change writes back the state that was loaded, so
        // editing does not alter it.
        s.state = creating ? QStringLiteral("0") : AppointmentState;
        s.booker = Login().CurEmpNo;
        s.remark = ui.bzedit->text();
        // "1" marks a new booking and "2" a change.
        s.operation = creating ? QStringLiteral("1") : QStringLiteral("2");
        s.bookerDept = Login().CurDeptNo;
        s.idNumber = ui.SFZHEdit->text();
        s.firstVisit = ui.ChBSFCZ->isChecked();
        s.review = ui.ChBSFSH->isChecked();
        s.referral = ui.chkChBSFSQZZ->isChecked();
        SaveAppointment(m_db, m_proc, s);
    } catch (const DbError& e) {
        // The form is not cleared on failure, so the entries can be corrected and saved again.
        ShowDetailMessage(QStringLiteral("错误"),
                          creating ? QStringLiteral("登记失败.*") : QStringLiteral("预约变更失败.*"),
                          DBErrorMessage(e.text()), false);
        return;
    }
    // The form returns to an empty new booking before accept(), so a later showing of the same
    // object does not start with this patient.
    ClearForm();
    SetEditMode(0);
    Mode = 1;
    ui.ChckBSFCKBR->setChecked(true);
    accept();
}

// Reads a card, shows its patient and leads on to a change or a new booking, depending on the
// appointments he already has.
void TFrmYYXG::RICKSpBtnClick()
{
    // HasEnoughBalance checks the account against this item, so without it no card patient could
    // be verified.
    if (WsParams.YY_YYSFXMID == 0) {
        ShowWarning(QStringLiteral("请先维护参数YY_YYSFXMID，否则无法继续预约！"));
        return;
    }
    QString cardNo, patientId, faceNo;
    // The reader is tested first because calling an empty std::function throws.
    if (!m_readCard || !m_readCard(cardNo, patientId, faceNo)) {
        ShowWarning(QStringLiteral("读卡失败！"));
        return;
    }
    try {
        const std::optional<Row> patient = ReadAppointmentCardPatient(m_db, patientId);
        // A card without a patient record empties the form, so the previous patient does not stay
        // on screen under the new card.
        if (!patient) {
            ClearForm();
            return;
        }
        const Row& p = *patient;
        ui.XBEdit->setText(p.value("BRXB00"));
        ui.CSDate->setDate(QDate::fromString(p.value("BRCSRQ"), QStringLiteral("yyyyMMdd")));
        ui.NLEdit->setText(p.value("BRNL"));
        ui.DZEdit->setText(p.value("BRJTDZ"));
        ui.JEEdit->setText(p.value("KYJE00"));
        ui.XMedit->setText(p.value("BRXM00"));
        ui.KHEdit->setText(faceNo);
        ui.DHEdit->setText(p.value("BRDH00"));
        // Id, card number and tick must be set before DJSpbtnClick, whose check uses the card
        // number and the tick to find the right holder.
        PatientId = p.value("BRID00").toLongLong();
        EditCardNo = cardNo;
        ui.ChckBSFCKBR->setChecked(true);
        const auto pending = PendingAppointmentsOf(m_db, ServerNow().toString(QStringLiteral("yyyyMMdd")),
                                                   ui.XMedit->text().trimmed(), ui.DHEdit->text().trimmed());
        // With nothing pending there is no question to ask, and the new booking starts at once.
        if (pending.empty()) {
            DJSpbtnClick();
            return;
        }
        QStringList lines;
        for (const Row& r : pending)
            lines << r.value("YYRQ00") + r.value("YYKSMC") + r.value("YYYSXM") + r.value("YYH000") +
                         QStringLiteral("号");
        // Answering no to both questions leaves the patient on screen without starting anything.
        if (ShowYesNo(QStringLiteral("该病人在院内存在有效预约：\n") + lines.join(u'\n') +
                          QStringLiteral("\n是否修改预约？"),
                      QStringLiteral("询问")))
            BGSpbtnClick();
        else if (ShowYesNo(QStringLiteral("是否新增预约？"), QStringLiteral("询问")))
            DJSpbtnClick();
    } catch (const DbError& e) {
        ShowError(DBErrorMessage(e.text()));
    }
}

// Editing is switched on before the check, not after it: a refused identity cancels back to
// browsing, and switching on afterwards would reopen the form. The check also moves the focus to
// the date field, which must be enabled to take it.
void TFrmYYXG::DJSpbtnClick()
{
    if (ui.XMedit->text().isEmpty())
        return;
    Mode = 1;
    SetEditMode(1);
    XXHDBtnClick();
}

// Used when the card holder may not book. The message is shown first, then the whole form is
// cleared and the user starts again at the name.
void TFrmYYXG::refuseIdentity(const QString& text)
{
    PatientId = 0;
    EditCardNo = QStringLiteral("0");
    ShowWarning(text);
    CancleSpBtnClick();
    ui.XMedit->setFocus();
}

// Compares the phone typed with the one registered. Equal phones pass; on no the field is emptied
// and stop tells the caller to give up; on yes the registered phone is updated right here, ahead
// of any saving of the appointment.
void TFrmYYXG::askPhoneUpdate(const QString& registered, qint64 patient, bool& stop)
{
    stop = false;
    if (registered == ui.DHEdit->text().trimmed())
        return;
    if (!ShowYesNo(QStringLiteral("输入的电话与院内登记电话不一致，是否修改?"), QStringLiteral("修改电话确认"))) {
        ui.DHEdit->clear();
        ui.DHEdit->setFocus();
        stop = true;
        return;
    }
    UpdatePatientPhone(m_db, patient, ui.DHEdit->text().trimmed());
}

// Verifies the patient before a new booking goes on. With the card tick he must be found by card
// and name, have a valid account, agree with the registered name and phone, and have enough
// balance.
void TFrmYYXG::XXHDBtnClick()
{
    if (ui.XMedit->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入病人姓名！"));
        ui.XMedit->setFocus();
        return;
    }
    if (ui.DHEdit->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入病人电话！"));
        ui.DHEdit->setFocus();
        return;
    }
    // Without a card the patient is booked by name and phone alone, with patient id 0 and card
    // "0"; no account or balance is checked.
    if (!ui.ChckBSFCKBR->isChecked()) {
        PatientId = 0;
        EditCardNo = QStringLiteral("0");
        ui.YYDateEdit->setFocus();
        return;
    }
    try {
        // The card read here, when there is one: another patient of the same name whose
        // card carries no face number must not stand in for him.
        const auto found =
            FindAppointmentCardHolders(m_db, ui.KHEdit->text().trimmed(), ui.XMedit->text().trimmed(), EditCardNo);
        if (found.empty()) {
            ShowWarning(QStringLiteral("卡号不存在，请重新输入!"));
            ui.KHEdit->setFocus();
            return;
        }
        const Row& p = found.front();
        const qint64 patient = p.value("BRID00").toLongLong();
        // Any value but "0", an empty one included, counts as an invalid account.
        if (p.value("SFDJ00") != QLatin1String("0"))
            return refuseIdentity(QStringLiteral("病人账户无效,不能继续预约!"));
        if (p.value("BRXM00") != ui.XMedit->text().trimmed())
            return refuseIdentity(QStringLiteral("输入的姓名与院内登记姓名不一致,请重新输入！"));
        bool stop = false;
        askPhoneUpdate(p.value("BRDH00"), patient, stop);
        if (stop)
            return;
        // The balance is checked whether or not the phone was corrected: a corrected
        // phone does not pay for the appointment.
        if (!HasEnoughBalance(patient))
            return refuseIdentity(QStringLiteral("病人账户可用金额不足,不能继续预约!"));
        ui.XBEdit->setText(p.value("BRXB00"));
        ui.CSDate->setDate(QDate::fromString(p.value("BRCSRQ"), QStringLiteral("yyyyMMdd")));
        ui.NLEdit->setText(p.value("BRNL"));
        ui.DZEdit->setText(p.value("BRJTDZ"));
        // The member ids are set only here, after the last check, so a refused holder is never
        // left behind as the current patient.
        PatientId = patient;
        EditCardNo = p.value("ICKH00");
        ui.YYDateEdit->setFocus();
    } catch (const DbError& e) {
        // The phone update above may already have run in this session when the error comes, so the
        // transaction is rolled back before the message.
        RollbackQuietly(m_db);
        ShowError(DBErrorMessage(e.text()));
    }
}

// Without a known patient there is no account to look at, so ids below 1 fail before any query.
bool TFrmYYXG::HasEnoughBalance(qint64 patientId)
{
    if (patientId < 1)
        return false;
    return AppointmentBalanceCovers(m_db, patientId, WsParams.YY_YYSFXMID);
}

// Looks up the appointments of the patient by name and phone and loads one for changing. Mode must
// be 2 before loading, or RefillSlots would not offer the patient's present slot.
void TFrmYYXG::BGSpbtnClick()
{
    if (ui.XMedit->text().isEmpty())
        return;
    Mode = 2;
    SetEditMode(2);
    try {
        const auto found =
            BookedAppointmentsOf(m_db, ServerNow().date().addDays(1).toString(QStringLiteral("yyyyMMdd")),
                                 ui.XMedit->text().trimmed(), ui.DHEdit->text().trimmed());
        // Cancelling here also undoes the Mode and edit state set above.
        if (found.empty()) {
            ShowWarning(QStringLiteral("该病人暂未预约！"));
            CancleSpBtnClick();
            return;
        }
        if (found.size() > 1) {
            auto* picker = new TFrmYYXX(found, this);
            picker->setAttribute(Qt::WA_DeleteOnClose);
            RunModal(picker);
            // A negative result means that nothing was picked; the fields then stay as they were,
            // still in change mode.
            if (picker->Chosen() >= 0)
                TakeAppointment(found[size_t(picker->Chosen())]);
        } else {
            const Row& r = found.front();
            PatientId = r.value("BRID00").toLongLong();
            EditCardNo = r.value("ICKH00").isEmpty() ? QStringLiteral("0") : r.value("ICKH00");
            AppointmentId = r.value("YYID00").toLongLong();
            // A single match needs no picker and is read again in full by its id.
            LoadAppointment(AppointmentId);
        }
    } catch (const DbError& e) {
        ShowError(DBErrorMessage(e.text()));
        return;
    }
    if (ui.YYDateEdit->isEnabled())
        ui.YYDateEdit->setFocus();
}

// Fills the form from a row already found, without the second query LoadAppointment makes. Both
// need the same order: ids, date, time and SlotNo first, then RefillSlots. There is no search for
// the slot here; RefillSlots selects its first entry, which is the kept slot when it is offered.
void TFrmYYXG::TakeAppointment(const Row& r)
{
    ui.GHLBEDIT->clear();
    ui.YYHCbox->clear();
    AppointmentId = r.value("YYID00").toLongLong();
    ScheduleId = r.value("GHHBID").toLongLong();
    DeptNo = r.value("YYKSBH").toLongLong();
    DoctorNo = r.value("YYYSBH").isEmpty() ? r.value("YYYGBH").toLongLong() : r.value("YYYSBH").toLongLong();
    CategoryId = r.value("GHLB00").toLongLong();
    EditCardNo = r.value("ICKH00").isEmpty() ? QStringLiteral("0") : r.value("ICKH00");
    PatientId = r.value("BRID00").toLongLong();
    ui.YYDateEdit->setDate(QDate::fromString(r.value("YYRQ00"), QStringLiteral("yyyyMMdd")));
    ui.bzedit->setText(r.value("BZ0000"));
    ui.SFZHEdit->setText(r.value("SFZH00"));
    ui.JSSJDTP->setTime(QTime::fromString(r.value("YYJSSJ"), QStringLiteral("HH:mm:ss")));
    ui.YYKSEdit->setText(r.value("YYKSMC"));
    ui.YYYSEdit->setText(r.value("YYYSXM"));
    ui.YYKSEdit->SelectedValues.clear();
    ui.YYYSEdit->SelectedValues.clear();
    ui.YYLBCBox->setCurrentIndex(r.value("YYLB00").toInt());
    SlotNo = r.value("YYH000");
    RefillSlots();
    CategoryName = r.value("GHLBMC");
    ui.GHLBEDIT->setText(CategoryName);
    AppointmentState = r.value("YYZT00");
    ui.ChBSFCZ->setChecked(r.value("SFCZ00") == QLatin1String("1"));
    ui.ChBSFSH->setChecked(r.value("SFSH00") == QLatin1String("1"));
    ui.chkChBSFSQZZ->setChecked(r.value("SFSQZZ") == QLatin1String("1"));
}

// Enter in the card field looks up the holder by face number and name and shows his data.
// PatientId and EditCardNo are not set here; that is left to XXHDBtnClick, which also checks the
// account and the balance.
void TFrmYYXG::KHEditEnter()
{
    if (ui.XMedit->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入病人姓名！"));
        return;
    }
    if (!ui.ChckBSFCKBR->isChecked())
        return;
    try {
        const auto found = FindAppointmentCardsByFace(m_db, ui.KHEdit->text().trimmed(), ui.XMedit->text().trimmed());
        if (found.empty()) {
            ShowWarning(QStringLiteral("卡号不存在，请重新输入!"));
            return;
        }
        const Row& p = found.front();
        // A differing name empties the name field only; card number and phone stay for another
        // try.
        if (p.value("BRXM00") != ui.XMedit->text().trimmed()) {
            ShowWarning(QStringLiteral("输入的姓名与院内登记姓名不一致,请重新输入！"));
            ui.XMedit->clear();
            return;
        }
        bool stop = false;
        askPhoneUpdate(p.value("BRDH00"), p.value("BRID00").toLongLong(), stop);
        if (stop)
            return;
        ui.XBEdit->setText(p.value("BRXB00"));
        ui.CSDate->setDate(QDate::fromString(p.value("BRCSRQ"), QStringLiteral("yyyyMMdd")));
        ui.NLEdit->setText(p.value("BRNL"));
        ui.DZEdit->setText(p.value("BRJTDZ"));
        ui.JEEdit->setText(p.value("KYJE00"));
        if (ui.YYDateEdit->isEnabled())
            ui.YYDateEdit->setFocus();
    } catch (const DbError& e) {
        RollbackQuietly(m_db);
        ShowError(DBErrorMessage(e.text()));
    }
}

// Handles focus and Enter for the fields watched. Returning true ends the key there, which keeps
// it from the field itself; other events go on to QDialog.
bool TFrmYYXG::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && (watched == ui.YYKSEdit || watched == ui.YYYSEdit))
        setLookupFilters();
    if (e->type() == QEvent::FocusOut && watched == ui.YYDateEdit)
        DateLeft();
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui.XMedit) {
                ui.DHEdit->setFocus();
                return true;
            }
            if (watched == ui.DHEdit) {
                ui.KHEdit->setFocus();
                return true;
            }
            if (watched == ui.KHEdit) {
                KHEditEnter();
                return true;
            }
            if (watched == ui.SFZHEdit) {
                // The date field is disabled while browsing, and a disabled widget cannot take the
                // focus.
                if (ui.YYDateEdit->isEnabled())
                    ui.YYDateEdit->setFocus();
                return true;
            }
            if (watched == ui.YYHCbox) {
                // The slot is the last choice of a booking, so Enter there saves.
                SaveSpBtnClick();
                return true;
            }
            if (watched == ui.YYKSEdit || watched == ui.YYYSEdit) {
                // The lookup sends Enter after a row was chosen: take the row then.
                auto* edit = static_cast<TInputEditBDE*>(watched);
                // This filter runs before the lookup handles the key itself, so the call is queued
                // and reads the row once control is back in the event loop. With the dialog as
                // context, Qt drops the call if the dialog is destroyed first.
                QMetaObject::invokeMethod(
                    this,
                    [this, edit] {
                        // Text typed without choosing a row, or changed since, must not set any
                        // ids.
                        if (edit->SelectedValues.isEmpty() || !edit->showsChosenRow())
                            return;
                        const QStringList row = edit->SelectedValues;
                        if (edit == ui.YYKSEdit)
                            DepartmentChosen(row);
                        else
                            DoctorChosen(row);
                    },
                    Qt::QueuedConnection);
                // The key has to reach the lookup as well, so it is not consumed here.
                return false;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

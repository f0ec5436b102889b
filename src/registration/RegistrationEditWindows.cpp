/*
 * Lets the user find an outpatient registration in a list and then cancel it or move it to another
 * category in a modal detail window. One list class and one detail class serve both jobs;
 * m_cancel, fixed at construction, picks the branch throughout. The list queries into m_rows,
 * checks card and operator for the chosen row, and hands a copy of that row to the detail. The
 * detail keeps its fee in two parts, CategoryFee and AdditionalFees, beside the total shown in
 * edtGHHJ, and m_filling silences its change handlers while code fills the controls. On OK it
 * applies the zero-fee rule, runs the procedure and, once accepted, closes the list as well.
 */
#include "registration/RegistrationEditWindows.h"
#include "login/ProgramSettings.h"
#include "registration/ColumnText.h"
#include "registration/RegistrationEditRules.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "login/LoginIni.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "outside/CardReading.h"
#include "outside/MagneticCard.h"
#include "registration/RegistrationSessions.h"
#include "widgets/CardInputControls.h"
#include "widgets/GridRoutines.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace regedit_windows {
// The list's columns: field and caption.
const char* const ListColumns[][2] = {
    {"BRBLH0", "病历号"},   {"GHH000", "挂号号"},   {"XM0000", "姓名"},     {"CSRQ00", "出生日期"},
    {"XB0000", "性别"},     {"FBMC00", "费别"},     {"GHKSMC", "挂号科室"}, {"JZYSXM", "挂号医生"},
    {"GHLBMC", "挂号类别"}, {"GHRQ00", "挂号日期"}, {"GHSJ00", "挂号时间"}, {"GHYXM0", "挂号员"},
    {"JFLBMC", "交费类别"}, {"THRQ00", "退号日期"}, {"THYXM0", "退号员"},
};

QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QComboBox* comboBox(QWidget* parent, const char* name, const QStringList& items, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->addItems(items);
    return c;
}

QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so Enter in an edit could click one. Here Enter
    // moves the focus on, which eventFilter does.
    b->setAutoDefault(false);
    return b;
}

QDateEdit* dateEdit(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    d->setCalendarPopup(true);
    return d;
}

bool isEnter(const QKeyEvent* k)
{
    // Qt has separate key codes for the main Enter key and the one on the keypad.
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// A box with its own caption: the windows' notices that are no plain message.
void captionBox(const QString& text, const QString& caption)
{
    MessageBoxes().msgBox(text, IMessageBoxes::Plain, caption);
}
}  // namespace regedit_windows

using namespace regedit_windows;

// ---- the detail window --------------------------------------------------------------------

RegistrationEditDetail::RegistrationEditDetail(DbSession& db, bool cancel, QWidget* parent)
    : QDialog(parent), m_db(db), m_cancel(cancel), m_proc(NewRegistrationEditProc())
{
    setObjectName(cancel ? QStringLiteral("frmMZSF_BRGH00_CANCEL") : QStringLiteral("frmMZYS_BRGH00_CANCEL"));
    ui.edtXM = lineEdit(this, "edtXM");
    ui.cmbXB = comboBox(this, "cmbXB", {QStringLiteral("男"), QStringLiteral("女")}, true);
    ui.dtpCSRQ = dateEdit(this, "dtpCSRQ");
    ui.edtMZ = lineEdit(this, "edtMZ");
    ui.edtZJHM = lineEdit(this, "edtZJHM");
    ui.edtZJLX = lineEdit(this, "edtZJLX");
    ui.edtZJLX->setText(QStringLiteral("身份证"));
    ui.edtZJLX->hide();
    ui.edtJTDZ = lineEdit(this, "edtJTDZ");
    ui.edtFB = lineEdit(this, "edtFB");
    ui.edtDWMC = lineEdit(this, "edtDWMC");
    ui.edtZY = lineEdit(this, "edtZY");
    ui.edtZY->hide();
    ui.cmbSFCZ = comboBox(this, "cmbSFCZ", {QStringLiteral("初诊"), QStringLiteral("复诊")}, true);
    ui.edtBLH = lineEdit(this, "edtBLH");
    ui.edtGHH = lineEdit(this, "edtGHH");
    ui.edtGHH->setReadOnly(true);
    ui.cmbGHLB = comboBox(this, "cmbGHLB", {}, false);
    ui.edtGHKS = lineEdit(this, "edtGHKS");
    ui.edtGHKS->setReadOnly(true);
    // The hidden edits are working storage, not leftovers: SaveRegistrationChange reads the
    // department id from edtGHKSID and the doctor id from edtYSID, and edtXJHJ holds the cash
    // total for the closing notices.
    ui.edtGHKSID = lineEdit(this, "edtGHKSID");
    ui.edtGHKSID->hide();
    ui.edtYSXM = lineEdit(this, "edtYSXM");
    ui.edtYSXM->setReadOnly(true);
    ui.edtYSID = lineEdit(this, "edtYSID");
    ui.edtYSID->hide();
    ui.edtGHHJ = lineEdit(this, "edtGHHJ");
    ui.edtGHHJ->setReadOnly(true);
    ui.edtFJF = lineEdit(this, "edtFJF");
    ui.edtFJF->setReadOnly(true);
    ui.edtFJF->installEventFilter(this);
    ui.edtGHDH = lineEdit(this, "edtGHDH");
    ui.edtGHDH->setText(QStringLiteral("0"));
    ui.dtpGHRQ = dateEdit(this, "dtpGHRQ");
    ui.dtpGHRQ->setEnabled(false);
    ui.cmbLNYD = comboBox(this, "cmbLNYD", {QStringLiteral("是"), QStringLiteral("否")}, true);
    ui.cmbLNYD->setCurrentText(QStringLiteral("否"));
    ui.cmbYXJB = comboBox(this, "cmbYXJB", {}, true);
    ui.cmbYXJB->setCurrentText(QStringLiteral("普通"));
    ui.edtYGHF = lineEdit(this, "edtYGHF");
    ui.edtYGHF->setReadOnly(true);
    ui.edtGFZH = lineEdit(this, "edtGFZH");
    ui.chkBLBF = new QCheckBox(QStringLiteral("补收病历本费(&S)"), this);
    ui.chkBLBF->setObjectName(QStringLiteral("chkBLBF"));
    ui.edtXJHJ = lineEdit(this, "edtXJHJ");
    ui.edtXJHJ->hide();
    ui.btnOK = pushButton(this, "btnOK", QStringLiteral("确定(&Q)"));
    ui.btnExit = pushButton(this, "btnExit", QStringLiteral("退出(&X)"));
    ui.btnPrint = pushButton(this, "btnPrint", QStringLiteral("打印(&P)"));
    ui.btnPrint->hide();

    auto* form = new QGridLayout;
    const std::pair<const char*, QWidget*> fields[] = {
        {"姓名", ui.edtXM},       {"性别", ui.cmbXB},       {"出生日期", ui.dtpCSRQ}, {"民族", ui.edtMZ},
        {"证件号码", ui.edtZJHM}, {"家庭地址", ui.edtJTDZ}, {"费别", ui.edtFB},       {"单位名称", ui.edtDWMC},
        {"是否初诊", ui.cmbSFCZ}, {"病历号", ui.edtBLH},    {"挂号号", ui.edtGHH},    {"挂号类别", ui.cmbGHLB},
        {"挂号科室", ui.edtGHKS}, {"医生姓名", ui.edtYSXM}, {"挂号合计", ui.edtGHHJ}, {"附加费", ui.edtFJF},
        {"挂号单号", ui.edtGHDH}, {"挂号日期", ui.dtpGHRQ}, {"老年优待", ui.cmbLNYD}, {"优先级别", ui.cmbYXJB},
        {"原挂号费", ui.edtYGHF}, {"公费证号", ui.edtGFZH},
    };
    // Two fields share a grid row, each a label and its control. Field 5, for example, lands in
    // row 2 with its label in column 2 and its control in column 3.
    int i = 0;
    for (const auto& [caption, w] : fields) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), this), i / 2, (i % 2) * 2);
        form->addWidget(w, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    form->addWidget(ui.chkBLBF, i / 2 + 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {ui.btnOK, ui.btnPrint, ui.btnExit})
        buttons->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);

    // Has to come after the controls and labels are built, since it covers just the children that
    // exist now. findChildren descends, so the inner line edits of editable boxes and date edits
    // are included.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    connect(ui.btnOK, &QPushButton::clicked, this, &RegistrationEditDetail::OkClick);
    connect(ui.btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui.chkBLBF, &QCheckBox::toggled, this, &RegistrationEditDetail::recordBookToggled);
    connect(ui.cmbGHLB, &QComboBox::currentTextChanged, this, &RegistrationEditDetail::categoryChanged);
    connect(ui.edtGHKS, &QLineEdit::textChanged, this, &RegistrationEditDetail::departmentChanged);
    // The elderly privilege changes the fee but leaves the chosen doctor alone, so this recomputes
    // without going through categoryChanged.
    connect(ui.cmbLNYD, &QComboBox::currentTextChanged, this, [this] {
        if (!m_filling)
            RecomputeFees();
    });
    for (QLineEdit* e : {ui.edtBLH, ui.edtXM, ui.edtFB, ui.edtGHKS, ui.edtGHHJ})
        connect(e, &QLineEdit::textChanged, this, &RegistrationEditDetail::updateOk);
    for (QComboBox* c : {ui.cmbXB, ui.cmbSFCZ, ui.cmbGHLB})
        connect(c, &QComboBox::currentTextChanged, this, &RegistrationEditDetail::updateOk);
    // The fields are still empty here, so OK starts disabled and the textChanged connections above
    // enable it once the row is filled in.
    updateOk();
}

// Must run before the registration is filled in, because the fee steps add the RecordBookPrice
// read here. ChangeKind goes to the procedure as the kind of edit: "0" for the cancel, "1" for the
// change.
void RegistrationEditDetail::SetMode(const QString& mode)
{
    Mode = mode;
    setWindowTitle(QStringLiteral("门诊病人") + mode);
    // The member has the same name as the free function, so the call needs the leading colons; the
    // same holds for CategoryFee and AdditionalFees below.
    RecordBookPrice = ::RecordBookPrice(m_db);
    if (m_cancel) {
        ui.btnOK->setText(QStringLiteral("退号(&Q)"));
        ChangeKind = QStringLiteral("0");
        ui.edtBLH->setReadOnly(true);
        // With these shut, the cancel sends the registration's own values back to the procedure.
        // The slip number edtGHDH stays open and is sent as typed.
        for (QWidget* w :
             std::initializer_list<QWidget*>{ui.edtXM, ui.cmbXB, ui.dtpCSRQ, ui.edtFB, ui.cmbSFCZ, ui.cmbGHLB,
                                             ui.edtGHKS, ui.edtYSXM, ui.cmbLNYD, ui.cmbYXJB, ui.chkBLBF})
            w->setEnabled(false);
        ui.chkBLBF->show();
        ui.btnPrint->hide();
    } else {
        ui.btnOK->setText(QStringLiteral("改号(&Q)"));
        ChangeKind = QStringLiteral("1");
        // Only the category changes here.
        for (QWidget* w :
             std::initializer_list<QWidget*>{ui.edtBLH, ui.edtXM, ui.cmbXB, ui.dtpCSRQ, ui.edtFB, ui.cmbSFCZ,
                                             ui.edtGHKS, ui.edtYSXM, ui.cmbLNYD, ui.cmbYXJB, ui.edtGHDH, ui.edtGFZH})
            w->setEnabled(false);
        // Hidden, but still in force: FormShow ticks the box when the old charge holds a record
        // book, and its state then counts in the fee and is passed to the procedure.
        ui.chkBLBF->hide();
    }
}

// Fills what the listed row does not carry. InsuranceClass has no control of its own; it is kept
// for the procedure call. None of these edits has a fee handler attached, so the order relative to
// FillFromRow does not affect the fee.
void RegistrationEditDetail::LoadPatient(qint64 patient)
{
    const RegistrationPatient p = LoadRegistrationPatient(m_db, patient);
    InsuranceClass = p.insuranceClass;
    ui.edtZJHM->setText(p.idNo);
    ui.edtMZ->setText(p.nation);
    ui.edtZY->setText(p.occupation);
    ui.edtDWMC->setText(p.employer);
    ui.edtJTDZ->setText(p.address);
}

void RegistrationEditDetail::FillFromRow(const ListedRegistration& row)
{
    // Setting the category or department would otherwise fire their handlers, which recompute fees
    // from half-filled controls and empty the doctor.
    m_filling = true;
    PatientId = row.value(QStringLiteral("BRID00")).toLongLong();
    PaymentKind = row.value(QStringLiteral("LBBH00"));
    ui.edtBLH->setText(row.value(QStringLiteral("BRBLH0")));
    ui.edtXM->setText(row.value(QStringLiteral("XM0000")));
    ui.cmbXB->setCurrentText(row.value(QStringLiteral("XB0000")));
    ui.edtGFZH->setText(row.value(QStringLiteral("GFZH00")));
    ui.dtpCSRQ->setDate(YmdTextToDate(row.value(QStringLiteral("CSRQ00"))));
    ui.dtpGHRQ->setDate(YmdTextToDate(row.value(QStringLiteral("GHRQ00"))));
    InsuranceRegNo = row.value(QStringLiteral("YBGHH0"));
    ui.edtGHH->setText(row.value(QStringLiteral("GHH000")));
    // Read before anything is changed. After a change SaveRegistrationChange compares this figure
    // with a fresh total; after a cancel it is the amount to hand back.
    ui.edtXJHJ->setText(MoneyText(RegistrationCashTotal(m_db, ui.edtGHH->text())));
    ui.cmbSFCZ->setCurrentText(row.value(QStringLiteral("SFCZMC")));
    ui.edtFB->setText(row.value(QStringLiteral("FBMC00")));
    ui.cmbLNYD->setCurrentText(row.value(QStringLiteral("NLYDMC")));
    ui.cmbYXJB->setCurrentText(row.value(QStringLiteral("HZLBMC")));
    OwnCategory = row.value(QStringLiteral("GHLBMC"));
    // The box holds the registration's own category alone for now, so the first calculation prices
    // what the patient already has. For a change, FormShow replaces the list later.
    ui.cmbGHLB->clear();
    ui.cmbGHLB->addItem(OwnCategory);
    ui.edtGHKSID->setText(row.value(QStringLiteral("GHKS00")));
    ui.edtGHKS->setText(row.value(QStringLiteral("GHKSMC")));
    m_filling = false;
    ScheduleId = 0;
    // One calculation with the category, privilege, first-visit kind and department id in place.
    RecomputeFees();
    ui.edtYSID->setText(row.value(QStringLiteral("JZYS00")));
    ui.edtYSXM->setText(row.value(QStringLiteral("JZYSXM")));
    updateOk();
}

// Completes the window from the database and settles the fees. It reads the registration number,
// the total and OwnCategory that FillFromRow left, so it has to follow it.
void RegistrationEditDetail::FormShow()
{
    m_filling = true;
    // The registration keeps its own waiting priority: the box cannot be changed here, so
    // the first entry of the list would silently replace it.
    const QString ownPriority = ui.cmbYXJB->currentText().trimmed();
    ui.cmbYXJB->clear();
    ui.cmbYXJB->addItems(PriorityItems(m_db));
    const int own = ui.cmbYXJB->findText(ownPriority);
    // A priority the table no longer lists falls back to the first entry, and an empty table
    // leaves nothing selected; OkClick then puts in "普通".
    ui.cmbYXJB->setCurrentIndex(own >= 0 ? own : (ui.cmbYXJB->count() > 0 ? 0 : -1));
    m_filling = false;
    const RegistrationCharge charge = ReadRegistrationCharge(m_db, ui.edtGHH->text());
    ChargedBefore = charge.chargedBefore;
    // Ticking the box fires recordBookToggled, which adds the book's price to the total and to
    // CategoryFee. It must therefore happen before the total is read below: 12.00 with a book at
    // 1.00 becomes 13.
    if (charge.recordBook)
        ui.chkBLBF->setChecked(true);
    if (m_cancel) {
        const double total = ui.edtGHHJ->text().trimmed().isEmpty() ? 0 : ui.edtGHHJ->text().toDouble();
        // What was charged beyond today's fees: with 15.00 charged and a total of 13.00 the
        // surplus is 2.00. ComputeAdditionalFees adds a positive surplus if the fees of a cancel
        // are computed again.
        ChargeSurplus = ChargedBefore - total;
        ui.edtYGHF->setText(MoneyText(total));
        if (ui.edtGHHJ->text().trimmed().isEmpty())
            ui.edtGHHJ->setText(QStringLiteral("0"));
        // Splits the shown total so that both parts add up to it again: 13.00 less additional fees
        // of 2.00 leaves 11.00, the record book included.
        CategoryFee = total - AdditionalFees;
    } else {
        // The fee of the registration's own category, before anything is chosen.
        const qint64 dept = ui.edtGHKSID->text().trimmed().toLongLong();
        // Without the fallback, a department that has no additional-fee rows of its own adds
        // nothing here. The figure is for display and leaves out the record book; the zero-fee
        // check goes by ChargedBefore instead.
        const double own = ::CategoryFee(m_db, OwnCategory, ui.cmbLNYD->currentText()) +
                           ReadAdditionalFees(m_db, ui.cmbSFCZ->currentText(), OwnCategory, dept, false).sum;
        ui.edtYGHF->setText(QString::number(own));
        // Clearing and refilling the box would fire categoryChanged several times. The guard holds
        // that back, and the explicit call below computes the fee once for the selected entry.
        m_filling = true;
        ui.cmbGHLB->clear();
        // The choices depend on the department and employee logged in, not on those of the
        // registration. An empty answer leaves the box empty, and updateOk then keeps OK disabled.
        for (const auto& [name, code] : ChangeCategoryChoices(m_db, Login().CurDeptNo, Login().CurEmpNo, PatientId))
            ui.cmbGHLB->addItem(name, code);
        ui.cmbGHLB->setCurrentIndex(ui.cmbGHLB->count() > 0 ? 0 : -1);
        m_filling = false;
        categoryChanged();
    }
    updateOk();
}

// Sets CategoryFee afresh, without the record book, and so wipes out what earlier steps added to
// it. The total shown from here is provisional, still using the former additional fees, until
// ComputeAdditionalFees has run.
void RegistrationEditDetail::ComputeCategoryFee()
{
    CategoryFeeText.clear();
    const QString category = ui.cmbGHLB->currentText();
    CategoryFee = ::CategoryFee(m_db, category, ui.cmbLNYD->currentText());
    CategoryFeeText = category + QStringLiteral(":") + QString::number(CategoryFee);
    ShowFeeTotal();
}

// Relies on ComputeCategoryFee having just reset CategoryFee, because the record book is added on
// top of it; a second run on its own would add the price twice. Example: category 10, book 1 and
// additional fees 2 show 13.00.
void RegistrationEditDetail::ComputeAdditionalFees()
{
    const ::AdditionalFees f = ReadAdditionalFees(m_db, ui.cmbSFCZ->currentText(), ui.cmbGHLB->currentText(),
                                                  ui.edtGHKSID->text().trimmed().toLongLong(), true);
    AdditionalFees = f.sum;
    AdditionalFeeText = f.text;
    if (ui.chkBLBF->isChecked())
        CategoryFee += RecordBookPrice;
    // Brings the total of a cancel up to what was charged: 13.00 plus a surplus of 2.00 gives
    // 15.00. The surplus enters the sum but not the text of the breakdown.
    if (m_cancel && ChargeSurplus > 0)
        AdditionalFees += ChargeSurplus;
    ShowFeeTotal();
}

void RegistrationEditDetail::ShowFeeTotal()
{
    ui.edtGHHJ->setText(MoneyText(CategoryFee + AdditionalFees));
    // The breakdown lists the additional fees first and the category last; a double click on the
    // edit shows it in a box.
    ui.edtFJF->setText(AdditionalFeeText + CategoryFeeText);
}

// The order is fixed: the category fee is set first, then the second step adds the record book to
// it. A blank category or department skips its own step and leaves that part as it was.
void RegistrationEditDetail::RecomputeFees()
{
    if (!ui.cmbGHLB->currentText().trimmed().isEmpty())
        ComputeCategoryFee();
    if (!ui.edtGHKS->text().trimmed().isEmpty())
        ComputeAdditionalFees();
}

void RegistrationEditDetail::categoryChanged()
{
    if (m_filling)
        return;
    ScheduleId = 0;
    RecomputeFees();
    // In a change the doctor stays, since the registration is given another category and nothing
    // else.
    if (m_cancel) {
        ui.edtYSID->clear();
        ui.edtYSXM->clear();
    }
}

// Additional fees depend on the department, hence the new calculation. The doctor is emptied so
// that one chosen under the former department is not sent along with the new one.
void RegistrationEditDetail::departmentChanged()
{
    if (m_filling)
        return;
    ScheduleId = 0;
    RecomputeFees();
    ui.edtYSID->clear();
    ui.edtYSXM->clear();
}

// Moves the shown total and CategoryFee by the same amount without asking the database, so the two
// still agree when ShowFeeTotal next writes the sum. Unticking takes off exactly what ticking put
// on.
void RegistrationEditDetail::recordBookToggled(bool on)
{
    const double sign = on ? 1 : -1;
    if (!ui.edtGHHJ->text().trimmed().isEmpty())
        ui.edtGHHJ->setText(QString::number(ui.edtGHHJ->text().toDouble() + sign * RecordBookPrice));
    CategoryFee += sign * RecordBookPrice;
}

// OK needs these seven fields to hold text. They are not trimmed, so blanks count as filled; the
// total is not among them.
void RegistrationEditDetail::updateOk()
{
    bool ok = true;
    for (const QString& t : {ui.edtBLH->text(), ui.edtXM->text(), ui.cmbXB->currentText(), ui.edtFB->text(),
                             ui.cmbSFCZ->currentText(), ui.cmbGHLB->currentText(), ui.edtGHKS->text()})
        ok = ok && !t.isEmpty();
    ui.btnOK->setEnabled(ok);
}

void RegistrationEditDetail::OkClick()
{
    // Blank choices get their defaults before the fee is computed, because the privilege decides
    // which fee row applies.
    if (ui.cmbLNYD->currentText().trimmed().isEmpty())
        ui.cmbLNYD->setCurrentText(QStringLiteral("否"));
    if (ui.cmbYXJB->currentText().trimmed().isEmpty())
        ui.cmbYXJB->setCurrentText(QStringLiteral("普通"));
    const QString firstVisit = ui.cmbSFCZ->currentText().trimmed();
    if (firstVisit != QStringLiteral("初诊") && firstVisit != QStringLiteral("复诊")) {
        captionBox(QStringLiteral("是否初诊只能填写初诊或复诊！"), QStringLiteral("提示"));
        return;
    }
    // A database error ends the action with the error shown; nothing stays open (the
    // voids and the procedure each run in their own unit of work).
    try {
        // A change is priced again right before the check, so the fee sent rests on the current
        // tables. A cancel keeps the total FormShow settled on, since computing again would add
        // ChargeSurplus to it.
        if (!m_cancel)
            RecomputeFees();
        const double total = ui.edtGHHJ->text().toDouble();
        // The old side is what the documents really hold. In a change, a registration with nothing
        // charged and a new total of 5.00 stops here, and the window stays open for another
        // category.
        if (ZeroFeeRefused(m_db, m_cancel, ChargedBefore, total, ui.edtFB->text(), ui.cmbGHLB->currentText())) {
            captionBox(QString::fromUtf8(ZeroFeeRefusalText), QStringLiteral("非法操作"));
            if (ui.cmbGHLB->isEnabled())
                ui.cmbGHLB->setFocus();
            return;
        }
        SaveRegistrationChange();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

// Checks and voids come first for a cancel, then both modes run the same procedure with the values
// on screen. Each early return leaves the window open; accept is reached only after the procedure
// has succeeded.
void RegistrationEditDetail::SaveRegistrationChange()
{
    DbSession& db = m_db;
    const QString regNo = ui.edtGHH->text().trimmed();
    if (m_cancel) {
        if (regNo.isEmpty()) {
            ShowWarning(QStringLiteral("没找到挂号！"));
            return;
        }
        const QString refusal = RegistrationCancelRefusal(db, regNo);
        if (!refusal.isEmpty()) {
            ShowWarning(refusal);
            return;
        }
        // Both questions are asked before anything is written, so a No to either leaves requests,
        // prescriptions and registration as they were.
        if (UnbilledRequestCount(db, regNo) >= 1 &&
            !ShowYesNo(QStringLiteral("该挂号含有未记帐的医技单，是否作废？"), QStringLiteral("作废确认")))
            return;
        if (UnbilledPrescriptionCount(db, regNo) > 0 &&
            !ShowYesNo(QStringLiteral("该挂号含有未记帐的处方单，是否作废？"), QStringLiteral("作废确认")))
            return;
        // Commits in its own unit of work ahead of the procedure. If the procedure then fails, the
        // cancel request already stands, which is why the failure text below says so.
        VoidUnbilledAndRequestCancel(db, regNo);
    }
    RegistrationEdit e;
    e.regNo = regNo;
    e.insuranceRegNo = InsuranceRegNo;
    e.recordNo = ui.edtBLH->text();
    e.category = ui.cmbGHLB->currentText();
    e.firstVisit = ui.cmbSFCZ->currentText();
    e.name = ui.edtXM->text();
    e.sex = ui.cmbXB->currentText();
    e.birth = ui.dtpCSRQ->date().toString(QStringLiteral("yyyyMMdd"));
    e.feeClass = ui.edtFB->text();
    e.elderly = ui.cmbLNYD->currentText();
    e.priority = ui.cmbYXJB->currentText();
    e.slipNo = ui.edtGHDH->text();
    e.insuranceClass = InsuranceClass;
    e.department = ui.edtGHKSID->text().trimmed().toLongLong();
    e.doctor = ui.edtYSID->text().trimmed().toLongLong();
    // A name made of blanks is passed as a null string, not as blanks.
    e.doctorName = ui.edtYSXM->text().trimmed().isEmpty() ? QString() : ui.edtYSXM->text();
    // Taken from the text on screen, so the amount sent is the amount the user saw, rounding
    // included.
    e.fee = ui.edtGHHJ->text().toDouble();
    e.recordBook = ui.chkBLBF->isChecked();
    e.kind = ChangeKind;
    const RegistrationEditResult r =
        RunRegistrationEdit(db, m_proc, e, Login().CurEmpNo, Login().CurEmpName, Login().CurDeptNo);
    if (!r.ok()) {
        if (m_cancel)
            ShowDetailMessage(QStringLiteral("退号失败"),
                              QStringLiteral("退费失败，但已提出退号申请。") + r.userMessage.trimmed(),
                              r.systemMessage);
        else
            ShowDetailMessage(QStringLiteral("操作失败"), r.userMessage.trimmed(), r.systemMessage);
        return;
    }
    // The procedure's work is committed before any box: nothing stays locked while the
    // doctor reads it.
    if (m_cancel) {
        if (PaymentKind == QLatin1String("0"))
            captionBox(QStringLiteral("请退还病人的挂号现金支付金额:") + ui.edtXJHJ->text() + QStringLiteral("元"),
                       QStringLiteral("提示"));
    } else {
        ShowMsgBox(QStringLiteral("改号成功！"), IMessageBoxes::Plain);
        if (PaymentKind == QLatin1String("0")) {
            // Compares the cash total taken while filling the window with the one read now, after
            // the procedure. An empty text means there is nothing to tell.
            const auto [text, caption] =
                CashDifferenceMessage(ui.edtXJHJ->text().toDouble(), RegistrationCashTotal(db, regNo));
            if (!text.isEmpty())
                captionBox(text, caption);
        }
    }
    // The accepted result is what makes the list window close itself too.
    accept();
}

bool RegistrationEditDetail::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui.edtFJF && e->type() == QEvent::MouseButtonDblClick) {
        captionBox(ui.edtFJF->text(), QStringLiteral("挂号费提示"));
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Returning true swallows the key after moving the focus. Push buttons are left out so
        // that Enter can still reach them.
        if (isEnter(k) && !qobject_cast<QPushButton*>(watched)) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

TfrmMZSF_BRGH00_CANCEL::TfrmMZSF_BRGH00_CANCEL(DbSession& db, QWidget* parent)
    : RegistrationEditDetail(db, true, parent)
{
}
TfrmMZYS_BRGH00_CANCEL::TfrmMZYS_BRGH00_CANCEL(DbSession& db, QWidget* parent)
    : RegistrationEditDetail(db, false, parent)
{
}

// ---- the list window ----------------------------------------------------------------------

RegistrationEditList::RegistrationEditList(const RegistrationSessions& sessions, bool cancel, QWidget* parent)
    : TfrmOperateModel(parent), m_db(sessions.db), m_patientInfo(sessions.patientInfo), m_cancel(cancel)
{
    setObjectName(cancel ? QStringLiteral("frmMZSF_BRGH00_Edit00") : QStringLiteral("frmMZYS_BRGH00_Edit00"));
    // Both readers are held as callables and tested before use. This one serves the cancel and
    // delivers a card number; the one below serves the change and also delivers the patient id,
    // while the other values it reads are dropped.
    m_readCardNo = [](QString& cardNo) {
        const std::optional<ChipCardRead> read = ReadCardNo(QStringLiteral("1"));
        if (!read)
            return false;
        cardNo = read->number;
        return true;
    };
    m_readPatientCard = [](QString& cardNo, QString& patientId) {
        QString faceNo;
        int empNo = 0;
        return ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo);
    };

    ui.dtpBegin = dateEdit(this, "dtpBegin");
    ui.dtpEnd = dateEdit(this, "dtpEnd");
    ui.edtKH = lineEdit(this, "edtKH");
    ui.edtBLH = lineEdit(this, "edtBLH");
    ui.edtGHH = lineEdit(this, "edtGHH");
    ui.edtXM = lineEdit(this, "edtXM");
    ui.edtXB = lineEdit(this, "edtXB");
    ui.btnQuery = pushButton(this, "btnQuery", QStringLiteral("查询(&U)"));
    ui.btnReadCard = pushButton(this, "btnReadCard", QStringLiteral("读卡(&R)"));
    ui.btnOK = pushButton(this, "btnOK", QStringLiteral("确定(&Q)"));
    ui.btnExit = pushButton(this, "btnExit", QStringLiteral("退出(&X)"));
    ui.grid = new QTableWidget(0, int(std::size(ListColumns)), this);
    ui.grid->setObjectName(QStringLiteral("grid"));
    QStringList captions;
    for (const auto& c : ListColumns)
        captions << QString::fromUtf8(c[1]);
    ui.grid->setHorizontalHeaderLabels(captions);
    ui.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.grid->verticalHeader()->setVisible(false);

    auto* filters = new QGridLayout;
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    const std::pair<const char*, QWidget*> row[] = {
        {"挂号日期", ui.dtpBegin}, {"至", ui.dtpEnd},  {"卡号", ui.edtKH}, {"病历号", ui.edtBLH},
        {"挂号号", ui.edtGHH},     {"姓名", ui.edtXM}, {"性别", ui.edtXB}};
    int c = 0;
    for (const auto& [caption, w] : row) {
        QLabel* l = label(caption);
        filters->addWidget(l, 0, c++);
        filters->addWidget(w, 0, c++);
        // The change list offers the card number alone. Its date edits are hidden but still bound
        // the query, with the values FormShow gives them.
        if (!cancel && w != ui.edtKH) {
            l->hide();
            w->hide();
            w->setEnabled(false);
        }
    }
    filters->addWidget(ui.btnReadCard, 0, c++);
    filters->addWidget(ui.btnQuery, 0, c++);
    // Without the button, a change query starts from the card reader or from Enter in the card
    // edit.
    if (!cancel) {
        ui.btnQuery->hide();
        ui.btnQuery->setEnabled(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui.btnOK);
    buttons->addWidget(ui.btnExit);
    auto* main = new QVBoxLayout(this);
    main->addLayout(filters);
    main->addWidget(ui.grid, 1);
    main->addLayout(buttons);
    ui.btnOK->setEnabled(false);

    // The filter gives the card edit its swipe handling and makes Enter in a filled edit start the
    // query.
    for (QWidget* w : std::initializer_list<QWidget*>{ui.edtKH, ui.edtBLH, ui.edtGHH, ui.edtXM, ui.edtXB, ui.grid})
        w->installEventFilter(this);

    connect(ui.btnQuery, &QPushButton::clicked, this, [this] {
        // A query started by the button swallows its database error.
        try {
            QueryRegistrations();
        } catch (const DbError&) {
        }
    });
    connect(ui.btnReadCard, &QPushButton::clicked, this, &RegistrationEditList::ReadCardClick);
    connect(ui.btnOK, &QPushButton::clicked, this, &RegistrationEditList::OkClick);
    connect(ui.btnExit, &QPushButton::clicked, this, &RegistrationEditList::closeList);
    connect(ui.grid, &QTableWidget::cellDoubleClicked, this, [this] {
        // A double click must not get past a disabled OK, which stands for an empty list.
        if (ui.btnOK->isEnabled())
            OkClick();
    });
}

void RegistrationEditList::SetMode(const QString& mode)
{
    Mode = mode;
    setWindowTitle(QStringLiteral("门诊病人") + mode);
    // The caption follows the mode text while the action follows m_cancel, so the caller has to
    // pass a mode that fits the window.
    ui.btnOK->setText(mode == QStringLiteral("挂号修改") ? QStringLiteral("改号(&Q)") : QStringLiteral("退号(&Q)"));
}

void RegistrationEditList::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Show events come again when a window is hidden and shown; the flag keeps a later one from
    // resetting the dates. It is set before the call, so a failed start is reported once and not
    // repeated.
    if (!m_shown) {
        m_shown = true;
        try {
            FormShow();
        } catch (const DbError& err) {
            ShowDBError(windowTitle(), err);
        }
    }
}

void RegistrationEditList::FormShow()
{
    const bool icTypes = HasPatientICCardTypes();
    const int magMode = GetMagCardMode();
    if (m_cancel)
        SetCardInputControls(ui.btnReadCard, ui.edtKH, QApplication::palette().color(QPalette::ToolTipBase), icTypes,
                             magMode);
    else
        SetupCardInput(ui.btnReadCard, ui.edtKH, icTypes, magMode);
    // The server's date is used, so a wrong clock on the workstation does not shift the period. A
    // cancel starts with today alone; a change reaches back as far as ChangeListStartDate allows.
    const QDate today = ServerNow().date();
    ui.dtpEnd->setDate(today);
    ui.dtpBegin->setDate(today);
    if (!m_cancel)
        ui.dtpBegin->setDate(ChangeListStartDate(m_db, today));
}

void RegistrationEditList::QueryRegistrations()
{
    RegistrationListFilter f;
    f.cancelList = m_cancel;
    f.employee = Login().CurEmpNo;
    // A change list shows the employee's own registrations unless the parameter is No, so an unset
    // value restricts as well. The cancel list is not narrowed here; OkClick checks the operator
    // there.
    f.ownOnly = !m_cancel && WsParams.SF_GHXGSFBRCZ != Yn::No;
    f.from = ui.dtpBegin->date().toString(QStringLiteral("yyyyMMdd"));
    f.to = ui.dtpEnd->date().toString(QStringLiteral("yyyyMMdd"));
    f.card = ui.edtKH->text();
    // In a change these edits may be filled by ReadCardClick, but they do not narrow the query.
    if (m_cancel) {
        f.recordNo = ui.edtBLH->text();
        f.regNo = ui.edtGHH->text();
        f.name = ui.edtXM->text();
        f.sex = ui.edtXB->text();
    }
    m_rows = ::QueryRegistrations(m_db, f);
    fillGrid();
    if (m_rows.empty()) {
        ui.edtKH->setFocus();
        captionBox(QStringLiteral("系统查找不到满足条件的挂号信息!"), QStringLiteral("系统提示"));
        return;
    }
    const ListedRegistration first = m_rows.front();
    if (m_cancel)
        ui.edtGHH->setText(first.value(QStringLiteral("GHH000")));
    // Kind "1" needs a card. In a cancel the number must be the valid card of the patient in the
    // first row; in a change a non-blank number is enough, as the query was already given it.
    // Otherwise the result is withdrawn so that it cannot be worked on.
    if (first.value(QStringLiteral("LBBH00")) == QLatin1String("1")) {
        const QString card = ui.edtKH->text().trimmed();
        const bool carded =
            !card.isEmpty() &&
            (!m_cancel || card == GetPatientValidCardNo(m_db, first.value(QStringLiteral("BRID00")).toLongLong()));
        if (!carded) {
            closeQuery();
            captionBox(QStringLiteral("请输入就诊卡后,再进行本操作!"), QStringLiteral("提示"));
            return;
        }
    }
    ui.grid->setFocus();
}

// Grid row r shows m_rows[r], and currentRow depends on that. Sorting the grid on its own would
// make OK act on a different registration from the one highlighted.
void RegistrationEditList::fillGrid()
{
    ui.grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r)
        for (int c = 0; c < int(std::size(ListColumns)); ++c)
            ui.grid->setItem(r, c,
                             new QTableWidgetItem(m_rows[size_t(r)].value(QString::fromLatin1(ListColumns[c][0]))));
    if (!m_rows.empty())
        ui.grid->setCurrentCell(0, 0);
    AutoFitGridColumns(ui.grid);
    ui.btnOK->setEnabled(!m_rows.empty());
}

// Rows, grid and OK button are emptied together, so that no action is left without data behind it.
// Pointers obtained from currentRow are dead afterwards.
void RegistrationEditList::closeQuery()
{
    m_rows.clear();
    ui.grid->setRowCount(0);
    ui.btnOK->setEnabled(false);
}

// The pointer leads into m_rows and holds until the next query or closeQuery. With nothing
// selected the grid reports -1 and the result is null.
const ListedRegistration* RegistrationEditList::currentRow() const
{
    const int r = ui.grid->currentRow();
    return r >= 0 && r < int(m_rows.size()) ? &m_rows[size_t(r)] : nullptr;
}

void RegistrationEditList::boxWithCaption(const QString& text, const QString& caption)
{
    captionBox(text, caption);
}

void RegistrationEditList::closeList()
{
    // Inside an MDI area the parent is the frame around this widget, and it is the frame that has
    // to close.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// Returns the number of a card that may be used for the query, or an empty text after telling the
// user why not. It checks in turn the reading, the number, the card's holder, the account and its
// freeze flag. The card edit is emptied first, so a failed reading does not leave the former card
// in the filter.
QString RegistrationEditList::ReadCardForQuery(const QString& /*mode*/)
{
    ui.edtKH->clear();
    QString number;
    bool read = false;
    try {
        read = m_readCardNo && m_readCardNo(number);
    } catch (const std::exception&) {
        read = false;
    }
    if (!read) {
        boxWithCaption(QStringLiteral("读卡操作失败,请稍候再试!"), QStringLiteral("提示"));
        return {};
    }
    number = number.trimmed();
    // The reader answered but gave no number. On Yes the port setting flips, "0" to "1" and
    // anything else to "0"; the card is not read again here, so the user has to start once more.
    if (number.isEmpty()) {
        if (MessageBoxes().question(QStringLiteral("系统读卡操作失败,是否要改变端口的状态后再重新读卡?"),
                                    QStringLiteral("读卡确认"), false) == IMessageBoxes::Yes)
            Program().IckSettings.COMIN =
                Program().IckSettings.COMIN == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0");
        return {};
    }
    const QVariant patient = CardHolder(m_db, number);
    if (!patient.isValid()) {
        ShowWarning(QStringLiteral("在数据库中不存在此IC卡,请入库登记！"));
        return {};
    }
    const std::optional<QString> freeze = AccountFreezeFlag(m_db, patient);
    if (!freeze) {
        boxWithCaption(QStringLiteral("系统查找不到该病人的账户信息!"), QStringLiteral("提示"));
        return {};
    }
    // A frozen account does not rule the card out; the user may go on after confirming.
    if (*freeze != QLatin1String("0") &&
        MessageBoxes().question(QStringLiteral("该持卡病人的账户状态不是有效的状态,是否继续?"), QStringLiteral("确认"),
                                false) != IMessageBoxes::Yes)
        return {};
    return number;
}

// A cancel takes the checked card number and queries by it. A change takes the patient id from the
// card, looks up the record number and first valid card for it, and queries by that card, which
// may differ from the one in the reader.
void RegistrationEditList::ReadCardClick()
{
    if (m_cancel) {
        const QString card = ReadCardForQuery(Mode);
        ui.edtKH->setText(card);
        if (!card.isEmpty())
            QueryRegistrations();
        return;
    }
    QString cardNo, patientId;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = m_readPatientCard && m_readPatientCard(cardNo, patientId);
    QApplication::restoreOverrideCursor();
    if (!read)
        return;
    for (QLineEdit* e : {ui.edtBLH, ui.edtGHH, ui.edtXM, ui.edtXB})
        e->clear();
    DbSession& db = m_db;
    // Text that is no number gives 0, which is reported below as an invalid card, and no query
    // runs.
    const qint64 id = patientId.trimmed().toLongLong();
    ui.edtBLH->setText(PatientRecordNumber(db, id));
    ui.edtKH->setText(PatientFirstValidCard(db, id));
    if (id == 0) {
        ShowWarning(QStringLiteral("无效卡"));
        return;
    }
    // Name and sex as the request routines know the patient; a patient they refuse is told
    // and the filters emptied.
    try {
        // The procedure object is the one handed in with the sessions and is reused, so its inputs
        // are set again for each reading. The two null inputs leave the patient id as the key.
        TStoredProc& sp = m_patientInfo;
        sp.setParam(QStringLiteral("PZYHGHH"), QVariant());
        sp.setParam(QStringLiteral("PMZZYBZ"), QVariant());
        sp.setParam(QStringLiteral("PBRID00"), id);
        sp.ExecProc(db);
        ui.edtXM->setText(sp.ParamByName(QStringLiteral("PXM0000")).asString().trimmed());
        ui.edtXB->setText(sp.ParamByName(QStringLiteral("PXB0000")).asString().trimmed());
    } catch (const DbError& e) {
        // edtKH is not emptied, so the query below still runs with the card number.
        ShowDetailMessage(windowTitle(), e.text());
        for (QLineEdit* e2 : {ui.edtBLH, ui.edtGHH, ui.edtXM, ui.edtXB})
            e2->clear();
    }
    QueryRegistrations();
}

void RegistrationEditList::OkClick()
{
    const ListedRegistration* current = currentRow();
    if (!current)
        return;
    // A copy, because closeQuery empties m_rows and the pointer would then lead nowhere.
    const ListedRegistration row = *current;
    try {
        DbSession& db = m_db;
        const QString regNo = row.value(QStringLiteral("GHH000"));
        if (m_cancel) {
            // The query looked at the first row; this looks at the row chosen. Kinds other than
            // "0" need the patient's own valid card in the edit, otherwise the list is withdrawn.
            if (row.value(QStringLiteral("LBBH00")) != QLatin1String("0") &&
                ui.edtKH->text().trimmed() !=
                    GetPatientValidCardNo(db, row.value(QStringLiteral("BRID00")).toLongLong())) {
                closeQuery();
                boxWithCaption(QStringLiteral("请先读卡后,再进行本操作!"), QStringLiteral("提示"));
                return;
            }
            if (regNo.isEmpty())
                return;
            // A cancel is left to the employee who made the registration. A number without a
            // registration gives operator 0.
            if (RegistrationOperator(db, regNo) != Login().CurEmpNo) {
                ShowMsgBox(QStringLiteral("该挂号不能退号!"), IMessageBoxes::Plain);
                return;
            }
        } else {
            QString refusal;
            // Two cases end a change here: an insurance registration paid in cash, which has to be
            // cancelled and made anew, and another operator's registration while the parameter is
            // Yes.
            if (row.value(QStringLiteral("YBGHH0")) != QLatin1String("0") &&
                row.value(QStringLiteral("LBBH00")) == QLatin1String("0"))
                refusal = QStringLiteral(
                    "您所选择的病人是是现金医保病人，不能直接修改医保病人的挂号信息,请先退号后再重新挂号！");
            else if (row.value(QStringLiteral("GHY000")).toLongLong() != Login().CurEmpNo &&
                     WsParams.SF_GHXGSFBRCZ == Yn::Yes)
                refusal = QStringLiteral("挂号修改只能由原操作员进行修改!您只能将该病人退号后,再进行重新挂号！");
            if (!refusal.isEmpty()) {
                boxWithCaption(refusal, QStringLiteral("程序入口不对"));
                ui.grid->setFocus();
                return;
            }
        }
        RegistrationEditDetail* detail = nullptr;
        if (m_cancel)
            detail = new TfrmMZSF_BRGH00_CANCEL(m_db, this);
        else
            detail = new TfrmMZYS_BRGH00_CANCEL(m_db, this);
        // The window deletes itself on closing, so detail must not be used once RunModal has
        // returned.
        detail->setAttribute(Qt::WA_DeleteOnClose);
        // The order matters: SetMode reads the book price, FillFromRow supplies number, category
        // and total, and FormShow works on these.
        detail->SetMode(Mode);
        detail->LoadPatient(row.value(QStringLiteral("BRID00")).toLongLong());
        detail->FillFromRow(row);
        detail->FormShow();
        // Leaving the detail without saving keeps the list open with its rows.
        if (RunModal(detail) == QDialog::Accepted)
            closeList();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

bool RegistrationEditList::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return TfrmOperateModel::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (watched == ui.grid) {
        if (isEnter(k)) {
            ui.edtGHH->setFocus();
            return true;
        }
        // Other keys go on to the grid, so the arrow keys still move the selection.
        return false;
    }
    if (watched == ui.edtKH && !isEnter(k) && !k->text().isEmpty()) {
        // A swiped card types its stripe here; the reader routine tells it from typing.
        QChar key = k->text().at(0);
        try {
            ReadMagneticCard(QStringLiteral("1"), m_cancel ? QStringLiteral("0") : QStringLiteral("1"), ui.edtKH, key);
        } catch (const std::exception&) {
            if (!m_cancel)
                ui.edtKH->clear();
        }
        // The key event passes on unaltered, as the reader routine was given a copy of the
        // character. After a reader error the change window empties the edit, while the cancel
        // window keeps what is there.
        return false;
    }
    if (isEnter(k)) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // Enter in an empty edit starts no query, which avoids listing registrations without that
        // filter by accident.
        if (edit && !edit->text().trimmed().isEmpty()) {
            QueryRegistrations();
            return true;
        }
    }
    return false;
}

// The two named list windows differ in the flag they pass: true here for the cancel, false below
// for the change.
TfrmMZSF_BRGH00_Edit00::TfrmMZSF_BRGH00_Edit00(const RegistrationSessions& sessions, QWidget* parent)
    : RegistrationEditList(sessions, true, parent)
{
}
TfrmMZYS_BRGH00_Edit00::TfrmMZYS_BRGH00_Edit00(const RegistrationSessions& sessions, QWidget* parent)
    : RegistrationEditList(sessions, false, parent)
{
}

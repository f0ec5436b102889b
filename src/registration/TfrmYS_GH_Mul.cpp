/*
 * Lets a doctor book one patient several times at one go, and lists the registrations that patient
 * still holds. Reading the card supplies the patient id, which reloads the category list and the
 * patient's details and then prices the selection. Confirming checks the screen, the record number
 * and the fee before it hands a single input structure to RegisterMany. The fee fields belong to
 * the current category, ticks and patient, so a change to one of these has to pass through
 * ECmbGhlbChange. The list window is filled before it is shown, so an empty result gives a warning
 * instead of an empty grid.
 */
#include "registration/TfrmYS_GH_Mul.h"

#include "common/Checks.h"
#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"
#include "outside/CardReading.h"
#include "registration/MultipleRegistrationRules.h"
#include "registration/RegistrationDeskStore.h"
#include "registration/RegistrationSessions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString mulMoneyText(Money m)
{
    return m.toDb().toString();
}

// BtnConfirmClick takes name, sex, birth date and fee class back out of these edits. Read only,
// they keep what was loaded for the patient; an editable box would let typed text into the
// registration.
QLineEdit* mulReadOnlyEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

// The window keeps the patient id as a double in which 0 means nobody. That turns into
// DbId::none(), so a fee can be worked out before a card is read.
DbId mulPatientId(double patient)
{
    return patient > 0 ? DbId(qint64(patient)) : DbId::none();
}

}  // namespace

TfrmYS_GH_Mul::TfrmYS_GH_Mul(const RegistrationSessions& sessions, QWidget* parent)
    : QDialog(parent), m_db(sessions.db), m_registration(sessions.registration)
{
    setObjectName(QStringLiteral("frmYS_GH_Mul"));
    setWindowTitle(QStringLiteral("挂号"));
    // The default reader passes on the patient id alone and drops the card number, employee and
    // face number. SetCardReader replaces it.
    m_readCard = [](QString& patientId) {
        QString cardNo, faceNo;
        int employee = 0;
        return ReadICCard(QStringLiteral("1"), cardNo, employee, patientId, faceNo);
    };
    auto* layout = new QVBoxLayout(this);

    auto* patientBox = new QGroupBox(QStringLiteral("病人信息："), this);
    auto* pg = new QGridLayout(patientBox);
    Edtxm = mulReadOnlyEdit(patientBox, "Edtxm");
    Edtxb = mulReadOnlyEdit(patientBox, "Edtxb");
    UMEdtCsrq = mulReadOnlyEdit(patientBox, "UMEdtCsrq");
    EdtFb = mulReadOnlyEdit(patientBox, "EdtFb");
    pg->addWidget(new QLabel(QStringLiteral("姓名:"), patientBox), 0, 0);
    pg->addWidget(Edtxm, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("性别:"), patientBox), 0, 2);
    pg->addWidget(Edtxb, 0, 3);
    pg->addWidget(new QLabel(QStringLiteral("出生日期:"), patientBox), 1, 0);
    pg->addWidget(UMEdtCsrq, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("费    别:"), patientBox), 1, 2);
    pg->addWidget(EdtFb, 1, 3);
    BitBtn1 = new QPushButton(QStringLiteral("读卡(&R)"), patientBox);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    pg->addWidget(BitBtn1, 0, 4, 2, 1);
    layout->addWidget(patientBox);

    auto* regBox = new QGroupBox(QStringLiteral("挂号信息："), this);
    auto* rg = new QGridLayout(regBox);
    ECmbGhlb = new QComboBox(regBox);
    ECmbGhlb->setObjectName(QStringLiteral("ECmbGhlb"));
    ECmbGhlb->installEventFilter(this);
    edtNumber = new QSpinBox(regBox);
    edtNumber->setObjectName(QStringLiteral("edtNumber"));
    // The spin box is what bounds the count here: BtnConfirmClick passes its value on without a
    // check of its own.
    edtNumber->setRange(1, 20);
    edtNumber->setValue(1);
    ChkHz = new QCheckBox(QStringLiteral("复诊"), regBox);
    ChkHz->setObjectName(QStringLiteral("ChkHz"));
    ChkBoxLnyd = new QCheckBox(QStringLiteral("老年优待"), regBox);
    ChkBoxLnyd->setObjectName(QStringLiteral("ChkBoxLnyd"));
    ECmbYxjb = new QComboBox(regBox);
    ECmbYxjb->setObjectName(QStringLiteral("ECmbYxjb"));
    // Hidden and in no layout, yet still in use: FormShow fills it and BtnConfirmClick sends its
    // current text as the priority, which is the first entry as nothing here selects another.
    ECmbYxjb->setVisible(false);
    rg->addWidget(new QLabel(QStringLiteral("挂号类别:"), regBox), 0, 0);
    rg->addWidget(ECmbGhlb, 0, 1);
    rg->addWidget(new QLabel(QStringLiteral("挂 号 数："), regBox), 0, 2);
    rg->addWidget(edtNumber, 0, 3);
    rg->addWidget(ChkHz, 1, 1);
    rg->addWidget(ChkBoxLnyd, 1, 3);
    layout->addWidget(regBox);

    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(Panel1);
    auto* buttons = new QHBoxLayout;
    BtnConfirm = new QPushButton(QStringLiteral("挂号(&G)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnConfirm->setDefault(true);
    BtnHelp = new QPushButton(QStringLiteral("显示有效挂号"), this);
    BtnHelp->setObjectName(QStringLiteral("BtnHelp"));
    BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    buttons->addWidget(BtnHelp);
    buttons->addStretch(1);
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnExit);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmYS_GH_Mul::BitBtn1Click);
    connect(ECmbGhlb, &QComboBox::currentIndexChanged, this, [this] { ECmbGhlbChange(); });
    // Both ticks are connected through clicked, not toggled, so the setChecked(false) in
    // ClearPatient starts no fee calculation; a click by the user does.
    connect(ChkHz, &QCheckBox::clicked, this, [this] { ECmbGhlbChange(); });
    connect(ChkBoxLnyd, &QCheckBox::clicked, this, [this] { ECmbGhlbChange(); });
    connect(BtnConfirm, &QPushButton::clicked, this, &TfrmYS_GH_Mul::BtnConfirmClick);
    connect(BtnHelp, &QPushButton::clicked, this, &TfrmYS_GH_Mul::BtnHelpClick);
    connect(BtnExit, &QPushButton::clicked, this, &TfrmYS_GH_Mul::BtnExitClick);
}

// Qt sends a show event each time the window appears. m_shown limits FormShow to the first, so a
// later show does not wipe the patient already loaded.
void TfrmYS_GH_Mul::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Space opens the category list. Answering true keeps the key from the combo box, which would
// otherwise handle it as well.
bool TfrmYS_GH_Mul::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ECmbGhlb && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
        ECmbGhlb->showPopup();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// The zero id is what makes BtnConfirmClick refuse and BtnHelpClick do nothing. The elderly tick
// goes with the patient; category, count and the follow-up tick stay as they are.
void TfrmYS_GH_Mul::ClearPatient()
{
    m_patient = 0;
    for (QLineEdit* e : {Edtxm, Edtxb, UMEdtCsrq, EdtFb})
        e->clear();
    ChkBoxLnyd->setChecked(false);
}

// The categories the department, doctor and patient may register, as sf_ys_ghxz00 lists them.
bool TfrmYS_GH_Mul::fillCategories(double patient)
{
    // Clearing and filling move the current index, and each move would price a half-built list.
    // The caller has to call ECmbGhlbChange afterwards if it wants a fee.
    const QSignalBlocker block(ECmbGhlb);
    ECmbGhlb->clear();
    const QVariant patientValue = patient > 0 ? QVariant(qint64(patient)) : QVariant(0);
    for (const auto& [name, code] :
         MultipleRegistrationCategories(m_db, Login().CurDeptNo, Login().CurEmpNo, patientValue))
        ECmbGhlb->addItem(name, code);
    return ECmbGhlb->count() > 0;
}

// Opens with no patient, the categories listed for patient 0 and a fee of zero. Nothing is priced
// yet, so m_feeOk stays false until a card is read or a choice changes.
void TfrmYS_GH_Mul::FormShow()
{
    ClearPatient();
    try {
        fillCategories(0);
        ECmbYxjb->clear();
        for (const auto& [name, code] : ReadPriorities(m_db))
            ECmbYxjb->addItem(name, code);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (ECmbGhlb->count() == 0) {
        ShowWarning(QStringLiteral("没有有效的挂号类别！"));
        return;
    }
    {
        const QSignalBlocker block(ECmbGhlb);
        ECmbGhlb->setCurrentIndex(0);
    }
    m_total = Money();
    m_cash = Money();
    showFee();
}

void TfrmYS_GH_Mul::showFee()
{
    Panel1->setText(QStringLiteral("挂号费用:") + mulMoneyText(m_total) + QStringLiteral("元，其中现金支付:") +
                    mulMoneyText(m_cash) + QStringLiteral("元"));
}

void TfrmYS_GH_Mul::BitBtn1Click()
{
    // A read that fails or is given up returns before ClearPatient, so the previous patient stays
    // on screen.
    QString patientText;
    if (!m_readCard || !m_readCard(patientText))
        return;
    ClearPatient();
    const double patient = patientText.trimmed().toDouble();
    if (patient <= 0) {
        ShowWarning(QStringLiteral("无效卡"));
        return;
    }
    try {
        fillCategories(patient);
        const auto row = ReadMultipleRegistrationPatient(m_db, qint64(patient));
        if (!row) {
            ClearPatient();
            ShowWarning(QStringLiteral("无此病人信息！"));
            return;
        }
        // Set only after the row is found, so the id and the displayed details name the same
        // person.
        m_patient = patient;
        Edtxm->setText(row->name);
        UMEdtCsrq->setText(row->birth);
        Edtxb->setText(row->sex);
        EdtFb->setText(row->feeClass);
        if (ECmbGhlb->count() == 0) {
            ShowWarning(QStringLiteral("没有有效的挂号类别！"));
            return;
        }
        {
            // Up to two index changes follow. With signals blocked the fee is calculated once, by
            // the call at the end. If code 10 is not in the list, findData gives -1, nothing stays
            // selected, no fee is calculated and BtnConfirmClick asks for a category.
            const QSignalBlocker block(ECmbGhlb);
            ECmbGhlb->setCurrentIndex(0);
            // A staff member registers in the staff category, or in none when he may not.
            if (IsStaffPatient(m_db, qint64(patient)))
                ECmbGhlb->setCurrentIndex(ECmbGhlb->findData(QStringLiteral("10")));
        }
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    ECmbGhlbChange();
}

// Prices one registration for the current selection and records in m_feeOk whether that worked.
// BtnConfirmClick calls it again when the flag is false.
void TfrmYS_GH_Mul::ECmbGhlbChange()
{
    // Zeroed first, so that with no category selected the panel shows 0 and not the amount of an
    // earlier choice.
    m_total = Money();
    m_cash = Money();
    m_feeOk = false;
    if (ECmbGhlb->currentIndex() >= 0)
        m_feeOk = CalcRegFee(ECmbGhlb->currentData().toString(),
                             ChkHz->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                             ChkBoxLnyd->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"), QStringLiteral("N"),
                             Login().CurDeptNo, mulPatientId(m_patient), m_total, m_cash, Login().CurEmpNo, DbId(0));
    showFee();
}

// The checks run from the screen to the database, and nothing is written until all have passed.
// Each failure returns with the window open and the input intact, so the doctor can correct it and
// click again.
void TfrmYS_GH_Mul::BtnConfirmClick()
{
    if (ECmbGhlb->currentIndex() < 0) {
        ShowWarning(QStringLiteral("请选择挂号类别"));
        return;
    }
    // The test compares the displayed fee class text, so it depends on the exact wording the
    // patient query returns.
    if (EdtFb->text().trimmed() == u"医保" && !WsParams.MZYS_YBBRYXGH) {
        ShowInfo(QStringLiteral("医保病人不能在医生工作站挂号，请到收费处挂号后再来就诊！"));
        return;
    }
    if (m_patient <= 0 || Edtxm->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("没有病人信息"));
        return;
    }
    const qint64 patient = qint64(m_patient);
    QString recordNo;
    try {
        recordNo = PatientRecordNo(m_db, patient);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (recordNo.isEmpty()) {
        ShowWarning(QStringLiteral("病人没有病历号，不能挂号!"));
        return;
    }
    // The fee of every registration is known before the first one is written.
    if (!m_feeOk)
        ECmbGhlbChange();
    if (!m_feeOk)
        return;

    const QString category = ECmbGhlb->currentData().toString();
    const QString categoryName = ECmbGhlb->currentText();
    MultipleRegistrationInput in;
    in.count = edtNumber->value();
    in.patient = patient;
    in.recordNo = recordNo;
    in.categoryName = categoryName;
    in.followUp = ChkHz->isChecked();
    in.elderly = ChkBoxLnyd->isChecked();
    in.priority = ECmbYxjb->currentText();
    in.name = Edtxm->text();
    in.sex = Edtxb->text();
    in.birth = UMEdtCsrq->text();
    in.feeClass = EdtFb->text();
    // CalcRegFee is not told the count, so this is the fee of one registration: for three at 5.00
    // the input carries count 3 and total 5.00, not 15.00.
    in.total = m_total;
    in.cash = m_cash;
    in.dept = Login().CurDeptNo;
    in.doctor = Login().CurEmpNo;
    in.doctorName = Login().CurEmpName;
    const MultipleRegistrationOutcome outcome = RegisterMany(m_db, m_registration, in);
    if (!outcome.done) {
        // Shown after the rollback: nothing of this click is kept.
        ShowDetailMessage(QStringLiteral("保存出错"), outcome.message);
        return;
    }
    // Remembers the category as the next default when the parameter asks for it, but not the staff
    // category, which would be wrong for an ordinary patient. toInt makes 0 of a code that is not
    // a number.
    if (categoryName != u"本院职工" && WsParams.MZYS_GHLBTSYZ == Yn::Yes)
        WsParams.DefaultGhlbBh = category.toInt();
    ShowInfo(QStringLiteral("挂号成功!挂号号为: \n") + outcome.numbers.join(QStringLiteral("、")) +
             QStringLiteral(" !"));
    // Closes the dialog after a success, so the same click cannot be repeated by accident on the
    // same screen.
    accept();
}

void TfrmYS_GH_Mul::BtnHelpClick()
{
    if (m_patient <= 0)
        return;
    // The list lives on the stack for the length of this call. Open has to run before RunModal,
    // since its row count decides whether the window appears at all.
    TfrmYJ_ShowYxgh list(m_db, this);
    try {
        if (list.Open(m_patient) == 0) {
            ShowWarning(QStringLiteral("病人没有有效挂号！"));
            return;
        }
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    RunModal(&list);
}

TfrmYJ_ShowYxgh::TfrmYJ_ShowYxgh(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYJ_ShowYxgh"));
    setWindowTitle(QStringLiteral("有效挂号"));
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new QTableWidget(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The column count also drives the copy loop in Open. Headings and count must follow the order
    // of the values PatientValidRegistrations returns.
    DBGrid1->setColumnCount(8);
    DBGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("挂号号"), QStringLiteral("挂号类别"), QStringLiteral("挂号日期"), QStringLiteral("挂号操作"),
         QStringLiteral("接诊医生"), QStringLiteral("接诊日期"), QStringLiteral("初/复"), QStringLiteral("退回")});
    layout->addWidget(DBGrid1);
}

// Can be called again: the old rows are dropped first. The query runs before that, so when it
// throws the grid is untouched and the caller reports the error.
int TfrmYJ_ShowYxgh::Open(double patient)
{
    const std::vector<QStringList> rows = PatientValidRegistrations(m_db, qint64(patient));
    DBGrid1->setRowCount(0);
    for (const QStringList& row : rows) {
        const int r = DBGrid1->rowCount();
        DBGrid1->insertRow(r);
        // value(c) gives an empty text past the end of a row, so a row of six values shows two
        // blank cells. The table takes ownership of the items.
        for (int c = 0; c < DBGrid1->columnCount(); ++c)
            DBGrid1->setItem(r, c, new QTableWidgetItem(row.value(c)));
    }
    return DBGrid1->rowCount();
}

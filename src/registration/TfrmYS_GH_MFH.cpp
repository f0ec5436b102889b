/*
 * Registers a patient without charge from a card number. Entering the card finds the patient,
 * fills the read-only fields and computes the fee; changing the category or a box computes it
 * again. The confirm button repeats the calculation, refuses a fee above zero, and passes a
 * request built from the fields to FreeRegistration::Register(). The three parts share m_patient,
 * where 0 means that no patient is loaded, and the amounts m_fee and m_cash. After a success the
 * patient is cleared and the window stays open for the next card.
 */
#include "registration/TfrmYS_GH_MFH.h"

#include "common/Checks.h"
#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "registration/FreeRegistration.h"
#include "registration/MultipleRegistrationRules.h"
#include "registration/RegistrationDeskStore.h"
#include "registration/RegistrationSessions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The field can be read but not typed into, so the patient data sent with the registration is what
// the database returned.
QLineEdit* mfhReadOnlyEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

QCheckBox* mfhBox(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QCheckBox(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

TfrmYS_GH_MFH::TfrmYS_GH_MFH(const RegistrationSessions& sessions, QWidget* parent)
    : QDialog(parent), m_db(sessions.db), m_registration(sessions.registration)
{
    // Not one window of its name: every "新增免费号" opens another, so no two share a name
    // the main window would bring forward.
    setObjectName(QStringLiteral("frmYS_GH_MFH_") + QString::number(quintptr(this), 16));
    setWindowTitle(QStringLiteral("免费挂号"));
    // The window deletes itself when closed, so it must be created with new, and no pointer to it
    // may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);

    auto* patientBox = new QGroupBox(QStringLiteral("病人信息："), this);
    auto* pg = new QGridLayout(patientBox);
    EdtKH = new QLineEdit(patientBox);
    EdtKH->setObjectName(QStringLiteral("EdtKH"));
    // Lets eventFilter() take Enter in the card field as the end of the input.
    EdtKH->installEventFilter(this);
    Edtxm = mfhReadOnlyEdit(patientBox, "Edtxm");
    Edtxb = mfhReadOnlyEdit(patientBox, "Edtxb");
    UMEdtCsrq = mfhReadOnlyEdit(patientBox, "UMEdtCsrq");
    EdtFb = mfhReadOnlyEdit(patientBox, "EdtFb");
    pg->addWidget(new QLabel(QStringLiteral("请输卡号："), patientBox), 0, 0);
    pg->addWidget(EdtKH, 0, 1, 1, 3);
    pg->addWidget(new QLabel(QStringLiteral("姓名:"), patientBox), 1, 0);
    pg->addWidget(Edtxm, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("性别:"), patientBox), 1, 2);
    pg->addWidget(Edtxb, 1, 3);
    pg->addWidget(new QLabel(QStringLiteral("出生日期:"), patientBox), 2, 0);
    pg->addWidget(UMEdtCsrq, 2, 1);
    pg->addWidget(new QLabel(QStringLiteral("费    别:"), patientBox), 2, 2);
    pg->addWidget(EdtFb, 2, 3);
    layout->addWidget(patientBox);

    auto* regBox = new QGroupBox(QStringLiteral("挂号信息："), this);
    auto* rg = new QGridLayout(regBox);
    ECmbGhlb = new QComboBox(regBox);
    ECmbGhlb->setObjectName(QStringLiteral("ECmbGhlb"));
    ECmbGhlb->installEventFilter(this);
    edtNumber = new QSpinBox(regBox);
    edtNumber->setObjectName(QStringLiteral("edtNumber"));
    // This range is the only limit on the count passed to Register(): at least 1, at most 20.
    edtNumber->setRange(1, 20);
    edtNumber->setValue(1);
    ChkHz = mfhBox(regBox, "ChkHz", QStringLiteral("复诊"));
    ChkBoxLnyd = mfhBox(regBox, "ChkBoxLnyd", QStringLiteral("老年优待"));
    ChkBSFXJGH = mfhBox(regBox, "ChkBSFXJGH", QStringLiteral("是否现金挂号"));
    ECmbYxjb = new QComboBox(regBox);
    ECmbYxjb->setObjectName(QStringLiteral("ECmbYxjb"));
    // Stays hidden and has no place in the layout, yet its current text is sent as the priority.
    // That is the first entry read, since Qt selects index 0 when an empty combo box gets its
    // first item.
    ECmbYxjb->setVisible(false);
    rg->addWidget(new QLabel(QStringLiteral("挂号类别:"), regBox), 0, 0);
    rg->addWidget(ECmbGhlb, 0, 1);
    rg->addWidget(new QLabel(QStringLiteral("挂 号 数："), regBox), 0, 2);
    rg->addWidget(edtNumber, 0, 3);
    rg->addWidget(ChkHz, 1, 1);
    rg->addWidget(ChkBoxLnyd, 1, 2);
    rg->addWidget(ChkBSFXJGH, 1, 3);
    layout->addWidget(regBox);

    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(Panel1);
    auto* buttons = new QHBoxLayout;
    BtnConfirm = new QPushButton(QStringLiteral("挂号(&G)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    buttons->addStretch(1);
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnExit);
    layout->addLayout(buttons);

    connect(ECmbGhlb, &QComboBox::currentIndexChanged, this, [this] { ECmbGhlbChange(); });
    // clicked fires for the user only, so the setChecked() call in FormShow() does not start a
    // calculation.
    for (QCheckBox* b : {ChkHz, ChkBoxLnyd, ChkBSFXJGH})
        connect(b, &QCheckBox::clicked, this, [this] { ECmbGhlbChange(); });
    connect(BtnConfirm, &QPushButton::clicked, this, &TfrmYS_GH_MFH::BtnConfirmClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::close);
}

// The setup runs at the first show only; showing the window again must not clear a patient already
// entered.
void TfrmYS_GH_MFH::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool TfrmYS_GH_MFH::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Space opens the category list and is consumed, so the combo box does not handle it a
        // second time.
        if (watched == ECmbGhlb && key == Qt::Key_Space) {
            ECmbGhlb->showPopup();
            return true;
        }
        // Consumed here because the dialog would otherwise let Enter press its default button.
        if (watched == EdtKH && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            EdtKHEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Setting m_patient to 0 is what counts: computeFee() then yields zero amounts and
// BtnConfirmClick() refuses. The emptied fields only follow it.
void TfrmYS_GH_MFH::ClearPatient()
{
    m_patient = 0;
    for (QLineEdit* e : {EdtKH, Edtxm, Edtxb, UMEdtCsrq, EdtFb})
        e->clear();
}

void TfrmYS_GH_MFH::showFee()
{
    Panel1->setText(QStringLiteral("挂号费用:") + m_fee.toDb().toString() + QStringLiteral("元，其中现金支付:") +
                    m_cash.toDb().toString() + QStringLiteral("元"));
}

// Prepares an empty form and loads the categories the setting allows. Each early return leaves the
// category list empty, and both the card entry and the confirm button stop on an empty list, so
// the window stays open but cannot register.
void TfrmYS_GH_MFH::FormShow()
{
    ClearPatient();
    showFee();
    ChkBSFXJGH->setChecked(true);
    // The box starts ticked; when YK_YYGXH is "13" it is also disabled, so the tick cannot be
    // removed.
    ChkBSFXJGH->setEnabled(WsParams.YK_YYGXH.trimmed() != u"13");
    const QString setting = WsParams.YS_MZYSMFGHLB.trimmed();
    if (setting.isEmpty() || setting == u"N") {
        ShowWarning(QStringLiteral("参数YS_MZYSMFGHLB为N不允许挂号!"));
        return;
    }
    QList<std::pair<QString, QString>> categories;
    try {
        DbSession& db = m_db;
        ECmbYxjb->clear();
        for (const auto& [name, code] : ReadPriorities(db))
            ECmbYxjb->addItem(name, code);
        // False means that the setting could not be turned into categories. An empty list with a
        // true result is a separate case, reported at the end.
        if (!FreeRegistration::OfferedCategories(db, setting, categories)) {
            ShowWarning(QStringLiteral("参数YS_MZYSMFGHLB设置不对，不允许挂号!"));
            return;
        }
    } catch (const DbError&) {
        ShowWarning(QStringLiteral("参数YS_MZYSMFGHLB设置不对，不允许挂号!"));
        return;
    }
    {
        // Clearing and filling would each change the current index and start a fee calculation;
        // with signals blocked nothing runs until the list is complete.
        const QSignalBlocker block(ECmbGhlb);
        ECmbGhlb->clear();
        for (const auto& [name, code] : categories)
            ECmbGhlb->addItem(name, code);
        if (ECmbGhlb->count() > 0)
            ECmbGhlb->setCurrentIndex(0);
    }
    if (ECmbGhlb->count() == 0)
        ShowWarning(QStringLiteral("没有有效的挂号类别！"));
}

// The fee of the chosen category for the patient; the boxes count once a patient is in.
bool TfrmYS_GH_MFH::computeFee(bool withBoxes)
{
    m_fee = Money();
    m_cash = Money();
    if (m_patient <= 0 || ECmbGhlb->currentIndex() < 0)
        return true;
    const bool followUp = withBoxes && ChkHz->isChecked();
    const bool elderly = withBoxes && ChkBoxLnyd->isChecked();
    // CalcRegFee() writes its results straight into m_fee and m_cash. The cash box plays no part
    // here; it travels only in the request.
    return CalcRegFee(ECmbGhlb->currentData().toString(), followUp ? QStringLiteral("1") : QStringLiteral("0"),
                      elderly ? QStringLiteral("Y") : QStringLiteral("N"), QStringLiteral("N"), Login().CurDeptNo,
                      DbId(qint64(m_patient)), m_fee, m_cash, 0, DbId(0));
}

// Turns the card number into a patient in two steps, card to id and id to personal data. The fee
// follows only when both succeed and a category exists.
void TfrmYS_GH_MFH::EdtKHEnter()
{
    const QString card = EdtKH->text().trimmed();
    DbSession& db = m_db;
    double patient = 0;
    try {
        // -1 stands for an unknown card, and a database error gives the same value, so both end in
        // the same warning.
        patient = ValidCardPatient(db, card).value_or(-1);
    } catch (const DbError&) {
        patient = -1;
    }
    if (patient < 0 || card.isEmpty()) {
        ShowWarning(QStringLiteral("在数据库中不存在此IC卡,请入库登记！"));
        EdtKH->clear();
        return;
    }
    try {
        const auto row = ReadMultipleRegistrationPatient(db, qint64(patient));
        // An id of 0 passes the check for negative values above and is caught here, together with
        // an id that has no patient row.
        if (patient <= 0 || !row) {
            ClearPatient();
            ShowWarning(QStringLiteral("无此病人信息！"));
            return;
        }
        m_patient = patient;
        Edtxm->setText(row->name);
        UMEdtCsrq->setText(row->birth);
        Edtxb->setText(row->sex);
        EdtFb->setText(row->feeClass);
    } catch (const DbError& e) {
        // The error may come after some fields were filled, so all of them are emptied together
        // with m_patient.
        ClearPatient();
        ShowDBError(windowTitle(), e);
        return;
    }
    if (ECmbGhlb->currentIndex() < 0 && ECmbGhlb->count() > 0) {
        // Blocked because the fee is computed once below; the signal would compute it here as
        // well.
        const QSignalBlocker block(ECmbGhlb);
        ECmbGhlb->setCurrentIndex(0);
    }
    if (ECmbGhlb->count() == 0) {
        ShowWarning(QStringLiteral("没有有效的挂号类别！"));
        return;
    }
    // The boxes count from the start: the fee shown is the fee the click registers.
    computeFee(true);
    showFee();
    // The next Enter or Space can then register without the mouse.
    BtnConfirm->setFocus();
}

void TfrmYS_GH_MFH::ECmbGhlbChange()
{
    computeFee(true);
    showFee();
}

// Goes through its checks in order and leaves at the first that fails: category chosen, department
// allowed, fee calculated, fee not above zero, patient present, record number present. Nothing is
// registered before all have passed.
void TfrmYS_GH_MFH::BtnConfirmClick()
{
    if (ECmbGhlb->currentIndex() < 0) {
        ShowWarning(QStringLiteral("请选择挂号类别"));
        return;
    }
    const QString categoryName = ECmbGhlb->currentText().trimmed();
    DbSession& db = m_db;
    try {
        // The permission depends on the department of the login and on the category's name, not
        // its code.
        if (!FreeRegistration::DepartmentMayRegister(db, categoryName, Login().CurDeptNo)) {
            MessageBoxes().msgBox(QStringLiteral("您所登陆的科室挂“") + categoryName +
                                      QStringLiteral("”号权限不足，请联系管理员！"),
                                  IMessageBoxes::Question, QStringLiteral("权限不足"));
            return;
        }
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    // The fee registered is the fee of the category and boxes as they stand now.
    if (!computeFee(true))
        return;
    showFee();
    // Without a patient computeFee() yields zero, so this test lets the click through and the
    // patient check below stops it.
    if (m_fee > Money()) {
        ShowWarning(QStringLiteral("挂号费大于0的挂号类别请到收费处进行挂号!"));
        return;
    }
    if (m_patient <= 0 || Edtxm->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("没有病人信息"));
        return;
    }
    FreeRegistration::FreeRequest r;
    try {
        // Read at the click and not kept from the card entry; an empty number blocks the
        // registration.
        r.recordNo = PatientRecordNo(db, qint64(m_patient));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (r.recordNo.isEmpty()) {
        ShowWarning(QStringLiteral("病人没有病历号，不能挂号!"));
        return;
    }
    r.patient = DbId(qint64(m_patient));
    // Name, sex, birth and fee class come from the read-only fields, which EdtKHEnter() filled for
    // this same m_patient.
    r.name = Edtxm->text();
    r.sex = Edtxb->text();
    r.birth = UMEdtCsrq->text();
    r.feeClass = EdtFb->text();
    r.categoryName = categoryName;
    r.followUp = ChkHz->isChecked();
    r.elderly = ChkBoxLnyd->isChecked();
    r.cash = ChkBSFXJGH->isChecked();
    // Never above zero here because of the check above; both amounts come from the calculation
    // made in this click.
    r.fee = m_fee;
    r.cashPart = m_cash;
    r.priorityName = ECmbYxjb->currentText();
    r.count = edtNumber->value();
    QStringList numbers;
    QString error;
    // On success numbers holds the registration numbers, joined into one message below; on failure
    // error holds the text to show.
    if (!FreeRegistration::Register(db, m_registration, r, numbers, error)) {
        // Shown after the rollback: nothing of this click is kept.
        ShowDetailMessage(QStringLiteral("保存出错"), error);
        return;
    }
    // Keeps the chosen category's code as the default when the parameter is on, except for 本院职工.
    // toInt() gives 0 for a code that is not a number.
    if (categoryName != u"本院职工" && WsParams.MZYS_GHLBTSYZ == Yn::Yes)
        WsParams.DefaultGhlbBh = ECmbGhlb->currentData().toInt();
    ShowInfo(QStringLiteral("挂号成功!挂号号为: \n") + numbers.join(QStringLiteral("、")) + QStringLiteral(" !"));
    // With the patient gone, another click is refused until the next card has been entered, so the
    // same patient is not registered twice by accident.
    ClearPatient();
}

/*
 * Collects identity data that certain prescriptions need: one window takes the patient's ID
 * number, the other the patient's number and the details of the person fetching the drugs. Both
 * strip blanks from an ID number and put it in upper case before it is validated, and what passes
 * the check is the same text the caller reads. Nothing is written to the database here. The rules
 * of the second window sit in NarcoticIdentityRefusal(), which needs no widgets: it returns a
 * message and the objectName of the control to focus, and the window looks that control up.
 */
#include "prescription/PatientDataWindows.h"
#include "db/SqlRoutines.h"
#include "common/IdentityNumber.h"
#include "common/WsParams.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "prescription/DrugPermissions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// With down set, the Down arrow counts as well as the two Enter keys. The single-number window
// passes false, the form with several fields passes true.
bool PdwIsEnterOrDown(QEvent* e, bool down)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter || (down && k == Qt::Key_Down);
}

// Tests only for presence; the form of the numbers is checked by NarcoticIdentityRefusal(). The
// first failure wins, so the order of the tests decides which control gets the focus. A rule other
// than "4", "1" or "2" requires nothing and gives an empty refusal.
IdentityRefusal PdwRequiredRefusal(const PatientIdentity& id, const QString& rule)
{
    const QString r = rule.trimmed();
    if (r == QStringLiteral("4")) {
        // Pairs each value with the objectName of its control, in the order of the form. The names
        // must match those set in the TfrmYS_DMBRXX constructor, or the warning shows without
        // moving the focus.
        const std::pair<const QString*, const char*> order[] = {{&id.BRZJBH, "edBRZJBH"},   {&id.BRLXXM, "edBRLXXM"},
                                                                {&id.LXRXB0, "ECmbBRXB"},   {&id.BRLXDH, "edBRLXDH"},
                                                                {&id.LXRSFZ, "EditLXRZJH"}, {&id.BRLXDZ, "edBRLXDZ"}};
        for (const auto& [value, control] : order)
            if (value->trimmed().isEmpty())
                return {QStringLiteral("所有的资料都要填写！"), QString::fromLatin1(control)};
    } else if (r == QStringLiteral("1")) {
        // Under rule "1" the helper's number is tested first: if both are blank, the focus goes to
        // EditLXRZJH, and to edBRZJBH on the next try.
        if (id.LXRSFZ.trimmed().isEmpty())
            return {QStringLiteral("病人和代办人的身份证号是必须填写！"), QStringLiteral("EditLXRZJH")};
        if (id.BRZJBH.trimmed().isEmpty())
            return {QStringLiteral("病人和代办人的身份证号是必须填写！"), QStringLiteral("edBRZJBH")};
    } else if (r == QStringLiteral("2")) {
        // Under rule "2" one number is enough. With only LXRSFZ filled in, the test passes.
        if (id.LXRSFZ.trimmed().isEmpty() && id.BRZJBH.trimmed().isEmpty())
            return {QStringLiteral("病人和代办人的身份证号是必须填写一个！"), QStringLiteral("edBRZJBH")};
    }
    return {};
}

}  // namespace

TFrmYS_BRSFZSR::TFrmYS_BRSFZSR(const QString& patientName, const QString& idNumber, QWidget* parent)
    : QDialog(parent), FIdNumber(idNumber)
{
    setObjectName(QStringLiteral("TFrmYS_BRSFZSR"));
    setWindowTitle(QStringLiteral("病人身份证信息"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    EditBRXM = new QLineEdit(patientName, this);
    EditBRXM->setObjectName(QStringLiteral("EditBRXM"));
    EditBRXM->setReadOnly(true);
    EditBRZJBH = new QLineEdit(idNumber, this);
    EditBRZJBH->setObjectName(QStringLiteral("EditBRZJBH"));
    EditBRZJBH->installEventFilter(this);
    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnExit = new QPushButton(QStringLiteral("退出"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnExit->setAutoDefault(false);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmYS_BRSFZSR::BtnOKClick);
    connect(BtnExit, &QPushButton::clicked, this, &TFrmYS_BRSFZSR::BtnExitClick);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("姓    名"), EditBRXM);
    form->addRow(QStringLiteral("身份证号"), EditBRZJBH);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    EditBRZJBH->setFocus();
}

bool TFrmYS_BRSFZSR::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == EditBRZJBH && PdwIsEnterOrDown(e, false)) {
        // The key moves on to the button without pressing it, so a second Enter is needed to
        // confirm.
        BtnOK->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TFrmYS_BRSFZSR::BtnOKClick()
{
    // Upper case turns a check character typed as x into X, so the number is validated and stored
    // in one form.
    const QString number = RemoveIdNumberBlanks(EditBRZJBH->text()).toUpper();
    if (!IsValidIdNumber(number, ServerNow().date())) {
        ShowWarning(QStringLiteral("请输入正确的身份证号!"));
        EditBRZJBH->setFocus();
        return;
    }
    // Both results are set only after the number has passed. After a refused try FResult is still
    // "0" and FIdNumber still holds the number given at construction.
    FResult = QStringLiteral("1");
    FIdNumber = number;
    accept();
}

void TFrmYS_BRSFZSR::BtnExitClick()
{
    // Closing by the title bar or Escape goes to reject() without this handler; FResult then keeps
    // its initial "0", so the caller sees the same answer.
    FResult = QStringLiteral("0");
    reject();
}

// Missing values are reported before malformed ones. Under rule "2", a valid patient number with a
// malformed helper's number passes the first step and is still refused by the second, with the
// focus on EditLXRZJH.
IdentityRefusal NarcoticIdentityRefusal(const PatientIdentity& id, const QString& rule, const QDate& today)
{
    const IdentityRefusal required = PdwRequiredRefusal(id, rule);
    if (!required.text.isEmpty())
        return required;
    // A number that is typed must be one, whatever the rule requires: it goes into the
    // patient's row and onto the narcotic register.
    for (const auto& [value, control] : {std::pair{&id.BRZJBH, "edBRZJBH"}, std::pair{&id.LXRSFZ, "EditLXRZJH"}})
        if (!value->isEmpty() && !IsValidIdNumber(*value, today))
            return {IdNumberMessage(), QString::fromLatin1(control)};
    return {};
}

TfrmYS_DMBRXX::TfrmYS_DMBRXX(DbSession& db, DbId patient, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmYS_DMBRXX"));
    setWindowTitle(QStringLiteral("病人基本信息填写"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // Gives each line edit its objectName and the event filter together; a field made without this
    // helper would miss the Enter and Down handling and could not be found by name.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->installEventFilter(this);
        return e;
    };
    edBRXM00 = edit("edBRXM00");
    edBRXM00->setReadOnly(true);
    edBRZJBH = edit("edBRZJBH");
    edBRLXXM = edit("edBRLXXM");
    ECmbBRXB = new QComboBox(this);
    ECmbBRXB->setObjectName(QStringLiteral("ECmbBRXB"));
    ECmbBRXB->addItems({QStringLiteral("男性"), QStringLiteral("女性")});
    ECmbBRXB->installEventFilter(this);
    edBRLXDH = edit("edBRLXDH");
    EditLXRZJH = edit("EditLXRZJH");
    edBRLXDZ = edit("edBRLXDZ");
    BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnCancel = new QPushButton(QStringLiteral("取消(&X)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    connect(BtnConfirm, &QPushButton::clicked, this, &TfrmYS_DMBRXX::BtnConfirmClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("病人姓名"), edBRXM00);
    form->addRow(QStringLiteral("*病人身份证号"), edBRZJBH);
    form->addRow(QStringLiteral("*代办人姓名"), edBRLXXM);
    form->addRow(QStringLiteral("*代办人性别"), ECmbBRXB);
    form->addRow(QStringLiteral("*代办人电话"), edBRLXDH);
    form->addRow(QStringLiteral("*代办人身份证号"), EditLXRZJH);
    form->addRow(QStringLiteral("*代办人地址"), edBRLXDZ);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("注: * 项是必须输入项目"), this));
    buttons->addStretch();
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Without a patient the query is skipped and the form opens blank. The same happens when the
    // id has no row.
    if (!patient.isNone()) {
        auto q =
            db.exec({QStringLiteral("SELECT BRXM00,BRZJBH,BRLXXM,COALESCE(LXRXB0,'男性') LXRXB0,BRLXDH,LXRSFZ,BRLXDZ"
                                    " FROM BM_BRXXB0 WHERE BRID00=?"),
                     {patient.toDb()}});
        if (q.next()) {
            edBRXM00->setText(q.value(0).toString().trimmed());
            edBRZJBH->setText(q.value(1).toString().trimmed());
            edBRLXXM->setText(q.value(2).toString().trimmed());
            const QString sex = q.value(3).toString().trimmed();
            // Only the exact text 女性 selects the second entry; other values, a blank one included,
            // show 男性. The indexes depend on the order in which the items were added.
            ECmbBRXB->setCurrentIndex(sex == QStringLiteral("女性") ? 1 : 0);
            edBRLXDH->setText(q.value(4).toString().trimmed());
            EditLXRZJH->setText(q.value(5).toString().trimmed());
            edBRLXDZ->setText(q.value(6).toString().trimmed());
        }
    }
    edBRZJBH->setFocus();
}

// The values are matched to the members of PatientIdentity by position, so this order has to
// follow the struct.
PatientIdentity TfrmYS_DMBRXX::Identity() const
{
    // ID numbers are kept without the blanks typed between their groups.
    return {RemoveIdNumberBlanks(edBRZJBH->text()).toUpper(),
            edBRLXXM->text().trimmed(),
            ECmbBRXB->currentText().trimmed(),
            edBRLXDH->text().trimmed(),
            RemoveIdNumberBlanks(EditLXRZJH->text()).toUpper(),
            edBRLXDZ->text().trimmed()};
}

bool TfrmYS_DMBRXX::eventFilter(QObject* watched, QEvent* e)
{
    // Down is taken before the sex list sees it, so on the closed list it moves to the next field
    // and does not change the choice. The last field goes straight to the confirm button.
    if (PdwIsEnterOrDown(e, true)) {
        if (watched == edBRLXDZ)
            BtnConfirm->setFocus();
        else
            focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmYS_DMBRXX::BtnConfirmClick()
{
    // Validates the same Identity() the caller reads after accept(), so the values checked and the
    // values saved cannot differ in blanks or letter case.
    const IdentityRefusal refusal = NarcoticIdentityRefusal(Identity(), WsParams.YS_DMCFSFYZXS, ServerNow().date());
    if (!refusal.text.isEmpty()) {
        ShowWarning(refusal.text);
        if (auto* w = findChild<QWidget*>(refusal.control))
            w->setFocus();
        return;
    }
    accept();
}

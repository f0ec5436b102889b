/*
 * Lets the user choose a department and doctor and moves a registration there. The first show
 * fills both lists and, for some emergency registrations, fixes the department. Confirming turns
 * the two choices into a target and passes it with the registration to TransferRegistration(),
 * whose outcome either keeps the dialog open with a warning or closes it as accepted. The visit is
 * optional and must be set before the dialog is shown, because FormShow() reads it.
 */
#include "registration/TfrmYS_GHZK.h"
#include "common/DbErrorText.h"
#include "db/SqlRoutines.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "db/UnitOfWork.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString transferFailed = QStringLiteral("转挂号不成功!");

// Refills a list from scratch. Index 0 is the blank entry with a null number, which TBtnQDClick()
// relies on to recognise that nothing was chosen.
void transferFill(QComboBox* box, const std::vector<std::pair<QString, QVariant>>& items)
{
    box->clear();
    box->addItem(QString(), QVariant());  // no choice
    for (const auto& [name, number] : items)
        box->addItem(name, number);
}

}  // namespace

TfrmYS_GHZK::TfrmYS_GHZK(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYS_GHZK"));
    setWindowTitle(QStringLiteral("门诊挂号转科"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("请选择挂号使用的科室及医师↓"), this), 0, 0, 1, 2);
    EditZKKS = new QComboBox(this);
    EditZKKS->setObjectName(QStringLiteral("EditZKKS"));
    EditZKKS->setEditable(true);
    EditZKYS = new QComboBox(this);
    EditZKYS->setObjectName(QStringLiteral("EditZKYS"));
    EditZKYS->setEditable(true);
    grid->addWidget(new QLabel(QStringLiteral("科室名称："), this), 1, 0);
    grid->addWidget(EditZKKS, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("医师姓名："), this), 2, 0);
    grid->addWidget(EditZKYS, 2, 1);
    EditGHID = new QLineEdit(this);
    EditBRID = new QLineEdit(this);
    EditBRXM = new QLineEdit(this);
    // These fields are never seen; they only carry the registration from SetRegistration() to the
    // confirm step.
    for (QLineEdit* e : {EditGHID, EditBRID, EditBRXM})
        e->hide();
    TBtnQD = new QPushButton(QStringLiteral("确定(&S)"), this);
    TBtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    TBtnQD->setAutoDefault(false);
    TBtnExit->setAutoDefault(false);
    grid->addWidget(TBtnQD, 3, 0);
    grid->addWidget(TBtnExit, 3, 1);
    connect(TBtnQD, &QPushButton::clicked, this, [this] { TBtnQDClick(); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { reject(); });
    // In an editable combo box the keys arrive at the inner line edit, so the filter is installed
    // there and not on the box.
    EditZKKS->lineEdit()->installEventFilter(this);
    EditZKYS->lineEdit()->installEventFilter(this);
}

void TfrmYS_GHZK::SetRegistration(const QString& BRID00, const QString& BRXM00, const QString& GHID00)
{
    EditBRID->setText(BRID00);
    EditBRXM->setText(BRXM00);
    EditGHID->setText(GHID00);
}

// Without a visit nothing is known about the category, and the answer is false.
bool TfrmYS_GHZK::emergency() const
{
    return m_visit && IsEmergencyCategory(m_visit->CurGhxx.GHLBMC);
}

void TfrmYS_GHZK::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmYS_GHZK::FormShow()
{
    m_keepsDoctor = false;
    DbSession& db = m_db;
    try {
        // Has its own try block, so a failure here is reported but the lists are still loaded.
        EnsurePreRegistrationCategory(db, WsParams);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    try {
        transferFill(EditZKKS, TransferDepartments(db));
        transferFill(EditZKYS, TransferDoctors(db));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    // An emergency registration stays in its department when the parameter says so.
    if (m_visit && WsParams.YS_JZZGHSFZYXZYS && emergency()) {
        // The current department is appended after the loaded ones and selected by the last index,
        // so it is shown even if the list did not contain it.
        const QVariant dept = NumberOrNull(m_visit->CurGhxx.JZKS00);
        EditZKKS->addItem(m_visit->CurGhxx.GHKSMC.trimmed(), dept);
        EditZKKS->setCurrentIndex(EditZKKS->count() - 1);
        EditZKKS->setEnabled(false);
        m_deptLocked = true;
    }
    // For an emergency the cursor starts at the doctor, whether or not the department was locked.
    if (emergency())
        EditZKYS->setFocus();
    else
        EditZKKS->setFocus();
}

void TfrmYS_GHZK::TBtnQDClick()
{
    TransferTarget target;
    // A typed text that names no entry of the list is no choice.
    auto chosen = [](QComboBox* box, qint64& number, QString& name) {
        const int i = box->findText(box->currentText().trimmed());
        // Index 0 is the blank entry and -1 means not found, so only i > 0 counts. Otherwise the
        // target keeps its initial values, and TransferRegistration() gets no choice for that
        // part.
        if (i > 0 && !box->itemData(i).isNull()) {
            number = box->itemData(i).toLongLong();
            name = box->itemText(i);
        }
    };
    chosen(EditZKKS, target.dept, target.deptName);
    chosen(EditZKYS, target.doctor, target.doctorName);
    TransferredRegistration reg;
    reg.GHID00 = EditGHID->text().trimmed();
    reg.BRID00 = EditBRID->text().trimmed();
    reg.BRXM00 = EditBRXM->text().trimmed();
    if (m_visit) {
        reg.GHH000 = m_visit->CurGhxx.GHH000;
        reg.GHLBMC = m_visit->CurGhxx.GHLBMC;
    }
    TransferOutcome out;
    try {
        out = TransferRegistration(m_db, WsParams, reg, target, m_deptLocked);
    } catch (const DbError& e) {
        ShowDBError(transferFailed, transferFailed, e.text());
        return;
    }
    // A refusal leaves the dialog open for another try. With a locked department the focus goes to
    // the doctor, because a disabled box cannot take it.
    if (!out.refusal.isEmpty()) {
        ShowWarning(out.refusal);
        (out.focusDoctor || m_deptLocked ? EditZKYS : EditZKKS)->setFocus();
        return;
    }
    // Keeps the visit in memory in step with the transfer: the logged-in employee becomes its
    // doctor.
    if (m_visit && out.ownedByDesk)
        m_visit->CurGhxx.JZYS00 = QString::number(Login().CurEmpNo);
    m_keepsDoctor = out.keepsDoctor;
    accept();
}

// Enter leads from department to doctor to the confirm button. It is consumed on the way, so the
// dialog does not act on it as well.
bool TfrmYS_GHZK::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == EditZKKS->lineEdit())
                EditZKYS->setFocus();
            else if (watched == EditZKYS->lineEdit())
                TBtnQD->setFocus();
            else
                return QDialog::eventFilter(watched, e);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

#include "registration/TfrmYS_GHZK.h"
#include "common/DbErrorText.h"
#include "core/SqlRoutines.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/DbSession.h"
#include "core/MessageBoxes.h"
#include "core/SessionContext.h"
#include "core/UnitOfWork.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString transferFailed = QStringLiteral("转挂号不成功!");

bool transferIsEmergency(const QString& category)
{
    return category.trimmed() == QStringLiteral("急诊");
}

void transferFill(QComboBox* box, DbSession& db, const QString& sql)
{
    box->clear();
    box->addItem(QString(), QVariant());  // no choice
    DbResult rows = db.exec(sql);
    while (rows.next())
        box->addItem(rows.text(0).trimmed(), rows.value(1));
}

}  // namespace

TransferOutcome TransferRegistration(DbSession& db, const TransferredRegistration& reg, const TransferTarget& target,
                                     bool departmentLocked)
{
    TransferOutcome out;
    const SessionContext& login = Login();
    out.ownedByDesk = db.scalar(QStringLiteral("select count(*) from YS_BRBQB0 where GHH000=? and JZYSXM<>?"),
                                {PadKey(reg.GHH000.trimmed(), 12), login.CurEmpName})
                          .toInt() == 0;

    const qint64 dept = target.dept != 0 ? target.dept : login.CurDeptNo;
    const QString deptName = target.dept != 0 ? target.deptName : login.CurDeptName;
    const qint64 doctor = target.doctor != 0 ? target.doctor : login.CurEmpNo;
    const QString doctorName = target.doctor != 0 ? target.doctorName : login.CurEmpName;
    const bool emergency = transferIsEmergency(reg.GHLBMC);
    const bool ownDoctor = doctor == login.CurEmpNo;
    const bool ownDept = dept == login.CurDeptNo;

    if (WsParams.YS_JZZGHSFZYXZYS == QStringLiteral("Y") && emergency) {
        const bool holds =
            db.scalar(QStringLiteral("select count(*) from BM_BMBM00 where FLAG00='1' and BMXZ00='1' "
                                     "and BMBH00 in (select BMBH00 from VW_XT_YHBMQX where XTDM00='8' and YGBH00=?) "
                                     "and BMBH00=?"),
                      {doctor, dept})
                .toInt() > 0;
        if (!holds) {
            out.refusal = QStringLiteral("该医生没有该部门权限!");
            out.focusDoctor = departmentLocked;
            return out;
        }
        if (ownDoctor && !ownDept) {
            out.refusal = QStringLiteral("医生登陆科室与转挂号科室不一致,请重新登陆后再转挂号!");
            return out;
        }
    }
    out.keepsDoctor = ownDoctor && (ownDept || emergency);

    // Where registrations follow the schedule, the target doctor must have a schedule row
    // of today covering the present time, not stopped, with quota left unless it allows
    // registrations beyond it.
    QVariant schedule;
    if (WsParams.YS_HSZYGH) {
        schedule = db.scalar(QStringLiteral("select GHHBID from SF_YSGHHB where GHYSBH=? "
                                            "and GHMZSJ=to_char(localtimestamp,'YYYYMMDD')::bpchar "
                                            "and GHQSSJ<=to_char(localtimestamp,'HH24:MI:SS')::bpchar "
                                            "and GHJSSJ>=to_char(localtimestamp,'HH24:MI:SS')::bpchar and TZBZ00='0' "
                                            "and (((GHXHS0-YYXHS0)>(GHYGHS-GHYYHS) and SFZJGH='0') or SFZJGH='1') "
                                            "order by GHHBID limit 1"),
                             {doctor});
        if (!schedule.isValid() || schedule.isNull()) {
            out.keepsDoctor = false;
            out.refusal = QStringLiteral("该医生这个时间不就诊!");
            out.focusDoctor = true;
            return out;
        }
    }
    const bool scheduled = schedule.isValid() && !schedule.isNull();
    const bool noSlotInQueue = WsParams.YS_BQYHSYGHZGHSFJRDL.trimmed() == QStringLiteral("Y");
    const bool numbered = scheduled && (WsParams.YS_HSGHXZHZXH || noSlotInQueue);

    UnitOfWork work(db);
    // The next free number of the schedule, read while its numbers are held: another
    // workstation taking one meanwhile waits, and no number is given twice.
    qint64 slot = 0;
    if (numbered) {
        db.exec(QStringLiteral("select 1 from YS_HBHZXH where GHHBID=? for update"), {schedule});
        const qint64 taken = db.scalar(QStringLiteral("select COALESCE(max(HZXH00),0) from YS_HBHZXH where GHHBID=? "
                                                      "and BRID00 is not null and YYBZ00='1'"),
                                       {schedule})
                                 .toLongLong();
        const qint64 last = db.scalar(QStringLiteral("select COALESCE(max(HZXH00),0) from YS_HBHZXH where GHHBID=? "
                                                     "and YYBZ00='1'"),
                                      {schedule})
                                .toLongLong();
        if (taken != 0 && last != 0 && taken >= last) {
            out.keepsDoctor = false;
            out.refusal = QStringLiteral("该医生排班序号已满！!");
            return out;  // the unit rolls back as it leaves, before the refusal is shown
        }
        slot = db.scalar(QStringLiteral("select COALESCE(min(HZXH00),0) from YS_HBHZXH where GHHBID=? and YYBZ00='1' "
                                        "and HZXH00 between ? and ?"),
                         {schedule, taken + 1, last})
                   .toLongLong();
        if (slot == 0)
            slot = 1;
    }
    // A department without a chosen doctor puts the registration into the department's
    // pool (doctor 0); the queue entry still names a doctor.
    const bool pool = target.dept != 0 && target.doctor == 0;
    db.exec(QStringLiteral("update SF_BRXXB0 set SFZGH0='1', JZKS00=?, GHKS00=?, JZYS00=?, JZYSXM=? where GHID00=?"),
            {dept, dept, pool ? qint64(0) : doctor, pool ? QString() : doctorName, NumberOrNull(reg.GHID00)});
    // The queue entry takes the number given; without one it keeps its own.
    if (noSlotInQueue || !numbered)
        db.exec(QStringLiteral("update SF_HZBR00 set HZZT00='0', JZKS00=?, JZKSMC=?, GHYS00=?, GHYSXM=? "
                               "where GHH000=(select GHH000 from SF_BRXXB0 where GHID00=?) and HZZT00<>'3'"),
                {dept, deptName, doctor, doctorName, NumberOrNull(reg.GHID00)});
    else
        db.exec(QStringLiteral("update SF_HZBR00 set HZZT00='0', JZKS00=?, JZKSMC=?, GHYS00=?, GHYSXM=?, HZXH00=? "
                               "where GHH000=(select GHH000 from SF_BRXXB0 where GHID00=?) and HZZT00<>'3'"),
                {dept, deptName, doctor, doctorName, slot, NumberOrNull(reg.GHID00)});
    if (scheduled && WsParams.YS_HSGHXZHZXH)
        db.exec(QStringLiteral("update YS_HBHZXH set BRID00=?, BRXM00=? where GHHBID=? and HZXH00=?"),
                {NumberOrNull(reg.BRID00), reg.BRXM00, schedule, slot});
    work.commit();
    out.done = true;
    return out;
}

TfrmYS_GHZK::TfrmYS_GHZK(QWidget* parent) : QDialog(parent)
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
    EditZKKS->lineEdit()->installEventFilter(this);
    EditZKYS->lineEdit()->installEventFilter(this);
}

void TfrmYS_GHZK::SetRegistration(const QString& BRID00, const QString& BRXM00, const QString& GHID00)
{
    EditBRID->setText(BRID00);
    EditBRXM->setText(BRXM00);
    EditGHID->setText(GHID00);
}

bool TfrmYS_GHZK::emergency() const
{
    return m_visit && transferIsEmergency(m_visit->CurGhxx.GHLBMC);
}

void TfrmYS_GHZK::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void EnsurePreRegistrationCategory(DbSession& db)
{
    if (!WsParams.YS_HSZYGH || db.exec(QStringLiteral("select 1 from BM_GHLBB0 where LBBH00=-99999")).next())
        return;
    try {
        UnitOfWork work(db);
        db.exec(QStringLiteral("insert into BM_GHLBB0 (LBBH00,LBMC00,SFYX00,PY0000,WB0000,GHQXBZ,GHDJ00) "
                               "values (-99999,'预挂号','Y','ygh','crk','0',-1)"));
        work.commit();
    } catch (const DbError& e) {
        ShowWarning(QStringLiteral("插入预挂号失败,门诊护士不能挂号: ") + DBErrorMessage(e.text()));
    }
}

void TfrmYS_GHZK::FormShow()
{
    m_keepsDoctor = false;
    DbSession& db = frmDB->DBHis;
    try {
        EnsurePreRegistrationCategory(db);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    try {
        transferFill(EditZKKS, db, QStringLiteral("select BMMC00, BMBH00 from VW_YS_MZLCKS order by BH0000, BMBH00"));
        transferFill(EditZKYS, db, QStringLiteral("select ZWXM00, YGBH00 from VW_YS_MZCFYS order by XKH000, YGBH00"));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    // An emergency registration stays in its department when the parameter says so.
    if (m_visit && WsParams.YS_JZZGHSFZYXZYS == QStringLiteral("Y") && emergency()) {
        const QVariant dept = NumberOrNull(m_visit->CurGhxx.JZKS00);
        EditZKKS->addItem(m_visit->CurGhxx.GHKSMC.trimmed(), dept);
        EditZKKS->setCurrentIndex(EditZKKS->count() - 1);
        EditZKKS->setEnabled(false);
        m_deptLocked = true;
    }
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
        out = TransferRegistration(frmDB->DBHis, reg, target, m_deptLocked);
    } catch (const DbError& e) {
        ShowDBError(transferFailed, transferFailed, e.text());
        return;
    }
    if (!out.refusal.isEmpty()) {
        ShowWarning(out.refusal);
        (out.focusDoctor || m_deptLocked ? EditZKYS : EditZKKS)->setFocus();
        return;
    }
    if (m_visit && out.ownedByDesk)
        m_visit->CurGhxx.JZYS00 = QString::number(Login().CurEmpNo);
    m_keepsDoctor = out.keepsDoctor;
    accept();
}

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

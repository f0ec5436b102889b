#include "registration/RegistrationEditWindows.h"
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

TRegistrationEditDetail::TRegistrationEditDetail(DbSession& db, bool cancel, QWidget* parent)
    : QDialog(parent), m_db(db), m_cancel(cancel), m_proc(NewRegistrationEditProc())
{
    setObjectName(cancel ? QStringLiteral("frmMZSF_BRGH00_CANCEL") : QStringLiteral("frmMZYS_BRGH00_CANCEL"));
    edtXM = lineEdit(this, "edtXM");
    cmbXB = comboBox(this, "cmbXB", {QStringLiteral("男"), QStringLiteral("女")}, true);
    dtpCSRQ = dateEdit(this, "dtpCSRQ");
    edtMZ = lineEdit(this, "edtMZ");
    edtZJHM = lineEdit(this, "edtZJHM");
    edtZJLX = lineEdit(this, "edtZJLX");
    edtZJLX->setText(QStringLiteral("身份证"));
    edtZJLX->hide();
    edtJTDZ = lineEdit(this, "edtJTDZ");
    edtFB = lineEdit(this, "edtFB");
    edtDWMC = lineEdit(this, "edtDWMC");
    edtZY = lineEdit(this, "edtZY");
    edtZY->hide();
    cmbSFCZ = comboBox(this, "cmbSFCZ", {QStringLiteral("初诊"), QStringLiteral("复诊")}, true);
    edtBLH = lineEdit(this, "edtBLH");
    edtGHH = lineEdit(this, "edtGHH");
    edtGHH->setReadOnly(true);
    cmbGHLB = comboBox(this, "cmbGHLB", {}, false);
    edtGHKS = lineEdit(this, "edtGHKS");
    edtGHKS->setReadOnly(true);
    edtGHKSID = lineEdit(this, "edtGHKSID");
    edtGHKSID->hide();
    edtYSXM = lineEdit(this, "edtYSXM");
    edtYSXM->setReadOnly(true);
    edtYSID = lineEdit(this, "edtYSID");
    edtYSID->hide();
    edtGHHJ = lineEdit(this, "edtGHHJ");
    edtGHHJ->setReadOnly(true);
    edtFJF = lineEdit(this, "edtFJF");
    edtFJF->setReadOnly(true);
    edtFJF->installEventFilter(this);
    edtGHDH = lineEdit(this, "edtGHDH");
    edtGHDH->setText(QStringLiteral("0"));
    dtpGHRQ = dateEdit(this, "dtpGHRQ");
    dtpGHRQ->setEnabled(false);
    cmbLNYD = comboBox(this, "cmbLNYD", {QStringLiteral("是"), QStringLiteral("否")}, true);
    cmbLNYD->setCurrentText(QStringLiteral("否"));
    cmbYXJB = comboBox(this, "cmbYXJB", {}, true);
    cmbYXJB->setCurrentText(QStringLiteral("普通"));
    edtYGHF = lineEdit(this, "edtYGHF");
    edtYGHF->setReadOnly(true);
    edtGFZH = lineEdit(this, "edtGFZH");
    chkBLBF = new QCheckBox(QStringLiteral("补收病历本费(&S)"), this);
    chkBLBF->setObjectName(QStringLiteral("chkBLBF"));
    edtXJHJ = lineEdit(this, "edtXJHJ");
    edtXJHJ->hide();
    btnOK = pushButton(this, "btnOK", QStringLiteral("确定(&Q)"));
    btnExit = pushButton(this, "btnExit", QStringLiteral("退出(&X)"));
    btnPrint = pushButton(this, "btnPrint", QStringLiteral("打印(&P)"));
    btnPrint->hide();

    auto* form = new QGridLayout;
    const std::pair<const char*, QWidget*> fields[] = {
        {"姓名", edtXM},     {"性别", cmbXB},       {"出生日期", dtpCSRQ}, {"民族", edtMZ},
        {"证件号码", edtZJHM}, {"家庭地址", edtJTDZ}, {"费别", edtFB},       {"单位名称", edtDWMC},
        {"是否初诊", cmbSFCZ}, {"病历号", edtBLH},    {"挂号号", edtGHH},    {"挂号类别", cmbGHLB},
        {"挂号科室", edtGHKS}, {"医生姓名", edtYSXM}, {"挂号合计", edtGHHJ}, {"附加费", edtFJF},
        {"挂号单号", edtGHDH}, {"挂号日期", dtpGHRQ}, {"老年优待", cmbLNYD}, {"优先级别", cmbYXJB},
        {"原挂号费", edtYGHF}, {"公费证号", edtGFZH},
    };
    int i = 0;
    for (const auto& [caption, w] : fields) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), this), i / 2, (i % 2) * 2);
        form->addWidget(w, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    form->addWidget(chkBLBF, i / 2 + 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {btnOK, btnPrint, btnExit})
        buttons->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);

    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    connect(btnOK, &QPushButton::clicked, this, &TRegistrationEditDetail::OkClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkBLBF, &QCheckBox::toggled, this, &TRegistrationEditDetail::recordBookToggled);
    connect(cmbGHLB, &QComboBox::currentTextChanged, this, &TRegistrationEditDetail::categoryChanged);
    connect(edtGHKS, &QLineEdit::textChanged, this, &TRegistrationEditDetail::departmentChanged);
    connect(cmbLNYD, &QComboBox::currentTextChanged, this, [this] {
        if (!m_filling)
            RecomputeFees();
    });
    for (QLineEdit* e : {edtBLH, edtXM, edtFB, edtGHKS, edtGHHJ})
        connect(e, &QLineEdit::textChanged, this, &TRegistrationEditDetail::updateOk);
    for (QComboBox* c : {cmbXB, cmbSFCZ, cmbGHLB})
        connect(c, &QComboBox::currentTextChanged, this, &TRegistrationEditDetail::updateOk);
    updateOk();
}

void TRegistrationEditDetail::SetMode(const QString& mode)
{
    Mode = mode;
    setWindowTitle(QStringLiteral("门诊病人") + mode);
    RecordBookPrice = ::RecordBookPrice(m_db);
    if (m_cancel) {
        btnOK->setText(QStringLiteral("退号(&Q)"));
        ChangeKind = QStringLiteral("0");
        edtBLH->setReadOnly(true);
        for (QWidget* w : std::initializer_list<QWidget*>{edtXM, cmbXB, dtpCSRQ, edtFB, cmbSFCZ, cmbGHLB, edtGHKS,
                                                          edtYSXM, cmbLNYD, cmbYXJB, chkBLBF})
            w->setEnabled(false);
        chkBLBF->show();
        btnPrint->hide();
    } else {
        btnOK->setText(QStringLiteral("改号(&Q)"));
        ChangeKind = QStringLiteral("1");
        // Only the category changes here.
        for (QWidget* w : std::initializer_list<QWidget*>{edtBLH, edtXM, cmbXB, dtpCSRQ, edtFB, cmbSFCZ, edtGHKS,
                                                          edtYSXM, cmbLNYD, cmbYXJB, edtGHDH, edtGFZH})
            w->setEnabled(false);
        chkBLBF->hide();
    }
}

void TRegistrationEditDetail::LoadPatient(qint64 patient)
{
    const RegistrationPatient p = LoadRegistrationPatient(m_db, patient);
    InsuranceClass = p.insuranceClass;
    edtZJHM->setText(p.idNo);
    edtMZ->setText(p.nation);
    edtZY->setText(p.occupation);
    edtDWMC->setText(p.employer);
    edtJTDZ->setText(p.address);
}

void TRegistrationEditDetail::FillFromRow(const ListedRegistration& row)
{
    m_filling = true;
    PatientId = row.value(QStringLiteral("BRID00")).toLongLong();
    PaymentKind = row.value(QStringLiteral("LBBH00"));
    edtBLH->setText(row.value(QStringLiteral("BRBLH0")));
    edtXM->setText(row.value(QStringLiteral("XM0000")));
    cmbXB->setCurrentText(row.value(QStringLiteral("XB0000")));
    edtGFZH->setText(row.value(QStringLiteral("GFZH00")));
    dtpCSRQ->setDate(YmdTextToDate(row.value(QStringLiteral("CSRQ00"))));
    dtpGHRQ->setDate(YmdTextToDate(row.value(QStringLiteral("GHRQ00"))));
    InsuranceRegNo = row.value(QStringLiteral("YBGHH0"));
    edtGHH->setText(row.value(QStringLiteral("GHH000")));
    edtXJHJ->setText(MoneyText(RegistrationCashTotal(m_db, edtGHH->text())));
    cmbSFCZ->setCurrentText(row.value(QStringLiteral("SFCZMC")));
    edtFB->setText(row.value(QStringLiteral("FBMC00")));
    cmbLNYD->setCurrentText(row.value(QStringLiteral("NLYDMC")));
    cmbYXJB->setCurrentText(row.value(QStringLiteral("HZLBMC")));
    OwnCategory = row.value(QStringLiteral("GHLBMC"));
    cmbGHLB->clear();
    cmbGHLB->addItem(OwnCategory);
    edtGHKSID->setText(row.value(QStringLiteral("GHKS00")));
    edtGHKS->setText(row.value(QStringLiteral("GHKSMC")));
    m_filling = false;
    ScheduleId = 0;
    RecomputeFees();
    edtYSID->setText(row.value(QStringLiteral("JZYS00")));
    edtYSXM->setText(row.value(QStringLiteral("JZYSXM")));
    updateOk();
}

void TRegistrationEditDetail::FormShow()
{
    m_filling = true;
    // The registration keeps its own waiting priority: the box cannot be changed here, so
    // the first entry of the list would silently replace it.
    const QString ownPriority = cmbYXJB->currentText().trimmed();
    cmbYXJB->clear();
    cmbYXJB->addItems(PriorityItems(m_db));
    const int own = cmbYXJB->findText(ownPriority);
    cmbYXJB->setCurrentIndex(own >= 0 ? own : (cmbYXJB->count() > 0 ? 0 : -1));
    m_filling = false;
    const RegistrationCharge charge = ReadRegistrationCharge(m_db, edtGHH->text());
    ChargedBefore = charge.chargedBefore;
    if (charge.recordBook)
        chkBLBF->setChecked(true);
    if (m_cancel) {
        const double total = edtGHHJ->text().trimmed().isEmpty() ? 0 : edtGHHJ->text().toDouble();
        ChargeSurplus = ChargedBefore - total;
        edtYGHF->setText(MoneyText(total));
        if (edtGHHJ->text().trimmed().isEmpty())
            edtGHHJ->setText(QStringLiteral("0"));
        CategoryFee = total - AdditionalFees;
    } else {
        // The fee of the registration's own category, before anything is chosen.
        const qint64 dept = edtGHKSID->text().trimmed().toLongLong();
        const double own = ::CategoryFee(m_db, OwnCategory, cmbLNYD->currentText()) +
                           ReadAdditionalFees(m_db, cmbSFCZ->currentText(), OwnCategory, dept, false).sum;
        edtYGHF->setText(QString::number(own));
        m_filling = true;
        cmbGHLB->clear();
        for (const auto& [name, code] : ChangeCategoryChoices(m_db, Login().CurDeptNo, Login().CurEmpNo, PatientId))
            cmbGHLB->addItem(name, code);
        cmbGHLB->setCurrentIndex(cmbGHLB->count() > 0 ? 0 : -1);
        m_filling = false;
        categoryChanged();
    }
    updateOk();
}

void TRegistrationEditDetail::ComputeCategoryFee()
{
    CategoryFeeText.clear();
    const QString category = cmbGHLB->currentText();
    CategoryFee = ::CategoryFee(m_db, category, cmbLNYD->currentText());
    CategoryFeeText = category + QStringLiteral(":") + QString::number(CategoryFee);
    ShowFeeTotal();
}

void TRegistrationEditDetail::ComputeAdditionalFees()
{
    const ::AdditionalFees f = ReadAdditionalFees(m_db, cmbSFCZ->currentText(), cmbGHLB->currentText(),
                                                edtGHKSID->text().trimmed().toLongLong(), true);
    AdditionalFees = f.sum;
    AdditionalFeeText = f.text;
    if (chkBLBF->isChecked())
        CategoryFee += RecordBookPrice;
    if (m_cancel && ChargeSurplus > 0)
        AdditionalFees += ChargeSurplus;
    ShowFeeTotal();
}

void TRegistrationEditDetail::ShowFeeTotal()
{
    edtGHHJ->setText(MoneyText(CategoryFee + AdditionalFees));
    edtFJF->setText(AdditionalFeeText + CategoryFeeText);
}

void TRegistrationEditDetail::RecomputeFees()
{
    if (!cmbGHLB->currentText().trimmed().isEmpty())
        ComputeCategoryFee();
    if (!edtGHKS->text().trimmed().isEmpty())
        ComputeAdditionalFees();
}

void TRegistrationEditDetail::categoryChanged()
{
    if (m_filling)
        return;
    ScheduleId = 0;
    RecomputeFees();
    if (m_cancel) {
        edtYSID->clear();
        edtYSXM->clear();
    }
}

void TRegistrationEditDetail::departmentChanged()
{
    if (m_filling)
        return;
    ScheduleId = 0;
    RecomputeFees();
    edtYSID->clear();
    edtYSXM->clear();
}

void TRegistrationEditDetail::recordBookToggled(bool on)
{
    const double sign = on ? 1 : -1;
    if (!edtGHHJ->text().trimmed().isEmpty())
        edtGHHJ->setText(QString::number(edtGHHJ->text().toDouble() + sign * RecordBookPrice));
    CategoryFee += sign * RecordBookPrice;
}

void TRegistrationEditDetail::updateOk()
{
    bool ok = true;
    for (const QString& t : {edtBLH->text(), edtXM->text(), cmbXB->currentText(), edtFB->text(),
                             cmbSFCZ->currentText(), cmbGHLB->currentText(), edtGHKS->text()})
        ok = ok && !t.isEmpty();
    btnOK->setEnabled(ok);
}

void TRegistrationEditDetail::OkClick()
{
    if (cmbLNYD->currentText().trimmed().isEmpty())
        cmbLNYD->setCurrentText(QStringLiteral("否"));
    if (cmbYXJB->currentText().trimmed().isEmpty())
        cmbYXJB->setCurrentText(QStringLiteral("普通"));
    const QString firstVisit = cmbSFCZ->currentText().trimmed();
    if (firstVisit != QStringLiteral("初诊") && firstVisit != QStringLiteral("复诊")) {
        captionBox(QStringLiteral("是否初诊只能填写初诊或复诊！"), QStringLiteral("提示"));
        return;
    }
    // A database error ends the action with the error shown; nothing stays open (the
    // voids and the procedure each run in their own unit of work).
    try {
        if (!m_cancel)
            RecomputeFees();
        const double total = edtGHHJ->text().toDouble();
        if (ZeroFeeRefused(m_db, m_cancel, ChargedBefore, total, edtFB->text(), cmbGHLB->currentText())) {
            captionBox(QString::fromUtf8(ZeroFeeRefusalText), QStringLiteral("非法操作"));
            if (cmbGHLB->isEnabled())
                cmbGHLB->setFocus();
            return;
        }
        SaveRegistrationChange();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

void TRegistrationEditDetail::SaveRegistrationChange()
{
    DbSession& db = m_db;
    const QString regNo = edtGHH->text().trimmed();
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
        if (UnbilledRequestCount(db, regNo) >= 1 &&
            !ShowYesNo(QStringLiteral("该挂号含有未记帐的医技单，是否作废？"), QStringLiteral("作废确认")))
            return;
        if (UnbilledPrescriptionCount(db, regNo) > 0 &&
            !ShowYesNo(QStringLiteral("该挂号含有未记帐的处方单，是否作废？"), QStringLiteral("作废确认")))
            return;
        VoidUnbilledAndRequestCancel(db, regNo);
    }
    RegistrationEdit e;
    e.regNo = regNo;
    e.insuranceRegNo = InsuranceRegNo;
    e.recordNo = edtBLH->text();
    e.category = cmbGHLB->currentText();
    e.firstVisit = cmbSFCZ->currentText();
    e.name = edtXM->text();
    e.sex = cmbXB->currentText();
    e.birth = dtpCSRQ->date().toString(QStringLiteral("yyyyMMdd"));
    e.feeClass = edtFB->text();
    e.elderly = cmbLNYD->currentText();
    e.priority = cmbYXJB->currentText();
    e.slipNo = edtGHDH->text();
    e.insuranceClass = InsuranceClass;
    e.department = edtGHKSID->text().trimmed().toLongLong();
    e.doctor = edtYSID->text().trimmed().toLongLong();
    e.doctorName = edtYSXM->text().trimmed().isEmpty() ? QString() : edtYSXM->text();
    e.fee = edtGHHJ->text().toDouble();
    e.recordBook = chkBLBF->isChecked();
    e.kind = ChangeKind;
    const RegistrationEditResult r =
        RunRegistrationEdit(db, m_proc, e, Login().CurEmpNo, Login().CurEmpName, Login().CurDeptNo);
    if (!r.ok()) {
        if (m_cancel)
            ShowDetailMessage(QStringLiteral("退号失败"),
                              QStringLiteral("退费失败，但已提出退号申请。") + r.userMessage.trimmed(), r.systemMessage);
        else
            ShowDetailMessage(QStringLiteral("操作失败"), r.userMessage.trimmed(), r.systemMessage);
        return;
    }
    // The procedure's work is committed before any box: nothing stays locked while the
    // doctor reads it.
    if (m_cancel) {
        if (PaymentKind == QLatin1String("0"))
            captionBox(QStringLiteral("请退还病人的挂号现金支付金额:") + edtXJHJ->text() + QStringLiteral("元"),
                       QStringLiteral("提示"));
    } else {
        ShowMsgBox(QStringLiteral("改号成功！"), IMessageBoxes::Plain);
        if (PaymentKind == QLatin1String("0")) {
            const auto [text, caption] =
                CashDifferenceMessage(edtXJHJ->text().toDouble(), RegistrationCashTotal(db, regNo));
            if (!text.isEmpty())
                captionBox(text, caption);
        }
    }
    accept();
}

bool TRegistrationEditDetail::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == edtFJF && e->type() == QEvent::MouseButtonDblClick) {
        captionBox(edtFJF->text(), QStringLiteral("挂号费提示"));
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (isEnter(k) && !qobject_cast<QPushButton*>(watched)) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

TfrmMZSF_BRGH00_CANCEL::TfrmMZSF_BRGH00_CANCEL(DbSession& db, QWidget* parent)
    : TRegistrationEditDetail(db, true, parent)
{
}
TfrmMZYS_BRGH00_CANCEL::TfrmMZYS_BRGH00_CANCEL(DbSession& db, QWidget* parent)
    : TRegistrationEditDetail(db, false, parent)
{
}

// ---- the list window ----------------------------------------------------------------------

TRegistrationEditList::TRegistrationEditList(const RegistrationSessions& sessions, bool cancel, QWidget* parent)
    : TfrmOperateModel(parent), m_db(sessions.db), m_patientInfo(sessions.patientInfo), m_cancel(cancel)
{
    setObjectName(cancel ? QStringLiteral("frmMZSF_BRGH00_Edit00") : QStringLiteral("frmMZYS_BRGH00_Edit00"));
    m_readCardNo = [](QString& cardNo) {
        const std::optional<TCardRead> read = ReadCardNo(QStringLiteral("1"));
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

    dtpBegin = dateEdit(this, "dtpBegin");
    dtpEnd = dateEdit(this, "dtpEnd");
    edtKH = lineEdit(this, "edtKH");
    edtBLH = lineEdit(this, "edtBLH");
    edtGHH = lineEdit(this, "edtGHH");
    edtXM = lineEdit(this, "edtXM");
    edtXB = lineEdit(this, "edtXB");
    btnQuery = pushButton(this, "btnQuery", QStringLiteral("查询(&U)"));
    btnReadCard = pushButton(this, "btnReadCard", QStringLiteral("读卡(&R)"));
    btnOK = pushButton(this, "btnOK", QStringLiteral("确定(&Q)"));
    btnExit = pushButton(this, "btnExit", QStringLiteral("退出(&X)"));
    grid = new QTableWidget(0, int(std::size(ListColumns)), this);
    grid->setObjectName(QStringLiteral("grid"));
    QStringList captions;
    for (const auto& c : ListColumns)
        captions << QString::fromUtf8(c[1]);
    grid->setHorizontalHeaderLabels(captions);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);

    auto* filters = new QGridLayout;
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    const std::pair<const char*, QWidget*> row[] = {{"挂号日期", dtpBegin}, {"至", dtpEnd}, {"卡号", edtKH},
                                                    {"病历号", edtBLH},    {"挂号号", edtGHH}, {"姓名", edtXM},
                                                    {"性别", edtXB}};
    int c = 0;
    for (const auto& [caption, w] : row) {
        QLabel* l = label(caption);
        filters->addWidget(l, 0, c++);
        filters->addWidget(w, 0, c++);
        if (!cancel && w != edtKH) {
            l->hide();
            w->hide();
            w->setEnabled(false);
        }
    }
    filters->addWidget(btnReadCard, 0, c++);
    filters->addWidget(btnQuery, 0, c++);
    if (!cancel) {
        btnQuery->hide();
        btnQuery->setEnabled(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    auto* main = new QVBoxLayout(this);
    main->addLayout(filters);
    main->addWidget(grid, 1);
    main->addLayout(buttons);
    btnOK->setEnabled(false);

    for (QWidget* w : std::initializer_list<QWidget*>{edtKH, edtBLH, edtGHH, edtXM, edtXB, grid})
        w->installEventFilter(this);

    connect(btnQuery, &QPushButton::clicked, this, [this] {
        // A query started by the button swallows its database error.
        try {
            QueryRegistrations();
        } catch (const DbError&) {
        }
    });
    connect(btnReadCard, &QPushButton::clicked, this, &TRegistrationEditList::ReadCardClick);
    connect(btnOK, &QPushButton::clicked, this, &TRegistrationEditList::OkClick);
    connect(btnExit, &QPushButton::clicked, this, &TRegistrationEditList::closeList);
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btnOK->isEnabled())
            OkClick();
    });
}

void TRegistrationEditList::SetMode(const QString& mode)
{
    Mode = mode;
    setWindowTitle(QStringLiteral("门诊病人") + mode);
    btnOK->setText(mode == QStringLiteral("挂号修改") ? QStringLiteral("改号(&Q)") : QStringLiteral("退号(&Q)"));
}

void TRegistrationEditList::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        try {
            FormShow();
        } catch (const DbError& err) {
            ShowDBError(windowTitle(), err);
        }
    }
}

void TRegistrationEditList::FormShow()
{
    const bool icTypes = HasPatientICCardTypes();
    const int magMode = GetMagCardMode();
    if (m_cancel)
        SetCardInputControls(btnReadCard, edtKH, QApplication::palette().color(QPalette::ToolTipBase), icTypes, magMode);
    else
        SetupCardInput(btnReadCard, edtKH, icTypes, magMode);
    const QDate today = ServerNow().date();
    dtpEnd->setDate(today);
    dtpBegin->setDate(today);
    if (!m_cancel)
        dtpBegin->setDate(ChangeListStartDate(m_db, today));
}

void TRegistrationEditList::QueryRegistrations()
{
    RegistrationListFilter f;
    f.cancelList = m_cancel;
    f.employee = Login().CurEmpNo;
    f.ownOnly = !m_cancel && WsParams.SF_GHXGSFBRCZ != Yn::No;
    f.from = dtpBegin->date().toString(QStringLiteral("yyyyMMdd"));
    f.to = dtpEnd->date().toString(QStringLiteral("yyyyMMdd"));
    f.card = edtKH->text();
    if (m_cancel) {
        f.recordNo = edtBLH->text();
        f.regNo = edtGHH->text();
        f.name = edtXM->text();
        f.sex = edtXB->text();
    }
    m_rows = ::QueryRegistrations(m_db, f);
    fillGrid();
    if (m_rows.empty()) {
        edtKH->setFocus();
        captionBox(QStringLiteral("系统查找不到满足条件的挂号信息!"), QStringLiteral("系统提示"));
        return;
    }
    const ListedRegistration first = m_rows.front();
    if (m_cancel)
        edtGHH->setText(first.value(QStringLiteral("GHH000")));
    if (first.value(QStringLiteral("LBBH00")) == QLatin1String("1")) {
        const QString card = edtKH->text().trimmed();
        const bool carded =
            !card.isEmpty() &&
            (!m_cancel || card == GetPatientValidCardNo(m_db, first.value(QStringLiteral("BRID00")).toLongLong()));
        if (!carded) {
            closeQuery();
            captionBox(QStringLiteral("请输入就诊卡后,再进行本操作!"), QStringLiteral("提示"));
            return;
        }
    }
    grid->setFocus();
}

void TRegistrationEditList::fillGrid()
{
    grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r)
        for (int c = 0; c < int(std::size(ListColumns)); ++c)
            grid->setItem(r, c, new QTableWidgetItem(m_rows[size_t(r)].value(QString::fromLatin1(ListColumns[c][0]))));
    if (!m_rows.empty())
        grid->setCurrentCell(0, 0);
    AutoFitGridColumns(grid);
    btnOK->setEnabled(!m_rows.empty());
}

void TRegistrationEditList::closeQuery()
{
    m_rows.clear();
    grid->setRowCount(0);
    btnOK->setEnabled(false);
}

const ListedRegistration* TRegistrationEditList::currentRow() const
{
    const int r = grid->currentRow();
    return r >= 0 && r < int(m_rows.size()) ? &m_rows[size_t(r)] : nullptr;
}

void TRegistrationEditList::boxWithCaption(const QString& text, const QString& caption)
{
    captionBox(text, caption);
}

void TRegistrationEditList::closeList()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

QString TRegistrationEditList::ReadCardForQuery(const QString& /*mode*/)
{
    edtKH->clear();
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
    if (number.isEmpty()) {
        if (MessageBoxes().question(QStringLiteral("系统读卡操作失败,是否要改变端口的状态后再重新读卡?"),
                                    QStringLiteral("读卡确认"), false) == IMessageBoxes::Yes)
            IckSettings.COMIN = IckSettings.COMIN == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0");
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
    if (*freeze != QLatin1String("0") &&
        MessageBoxes().question(QStringLiteral("该持卡病人的账户状态不是有效的状态,是否继续?"), QStringLiteral("确认"),
                                false) != IMessageBoxes::Yes)
        return {};
    return number;
}

void TRegistrationEditList::ReadCardClick()
{
    if (m_cancel) {
        const QString card = ReadCardForQuery(Mode);
        edtKH->setText(card);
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
    for (QLineEdit* e : {edtBLH, edtGHH, edtXM, edtXB})
        e->clear();
    DbSession& db = m_db;
    const qint64 id = patientId.trimmed().toLongLong();
    edtBLH->setText(PatientRecordNumber(db, id));
    edtKH->setText(PatientFirstValidCard(db, id));
    if (id == 0) {
        ShowWarning(QStringLiteral("无效卡"));
        return;
    }
    // Name and sex as the request routines know the patient; a patient they refuse is told
    // and the filters emptied.
    try {
        TStoredProc& sp = m_patientInfo;
        sp.setParam(QStringLiteral("PZYHGHH"), QVariant());
        sp.setParam(QStringLiteral("PMZZYBZ"), QVariant());
        sp.setParam(QStringLiteral("PBRID00"), id);
        sp.ExecProc(db);
        edtXM->setText(sp.ParamByName(QStringLiteral("PXM0000")).asString().trimmed());
        edtXB->setText(sp.ParamByName(QStringLiteral("PXB0000")).asString().trimmed());
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        for (QLineEdit* e2 : {edtBLH, edtGHH, edtXM, edtXB})
            e2->clear();
    }
    QueryRegistrations();
}

void TRegistrationEditList::OkClick()
{
    const ListedRegistration* current = currentRow();
    if (!current)
        return;
    const ListedRegistration row = *current;
    try {
        DbSession& db = m_db;
        const QString regNo = row.value(QStringLiteral("GHH000"));
        if (m_cancel) {
            if (row.value(QStringLiteral("LBBH00")) != QLatin1String("0") &&
                edtKH->text().trimmed() != GetPatientValidCardNo(db, row.value(QStringLiteral("BRID00")).toLongLong())) {
                closeQuery();
                boxWithCaption(QStringLiteral("请先读卡后,再进行本操作!"), QStringLiteral("提示"));
                return;
            }
            if (regNo.isEmpty())
                return;
            if (RegistrationOperator(db, regNo) != Login().CurEmpNo) {
                ShowMsgBox(QStringLiteral("该挂号不能退号!"), IMessageBoxes::Plain);
                return;
            }
        } else {
            QString refusal;
            if (row.value(QStringLiteral("YBGHH0")) != QLatin1String("0") &&
                row.value(QStringLiteral("LBBH00")) == QLatin1String("0"))
                refusal = QStringLiteral("您所选择的病人是是现金医保病人，不能直接修改医保病人的挂号信息,请先退号后再重新挂号！");
            else if (row.value(QStringLiteral("GHY000")).toLongLong() != Login().CurEmpNo &&
                     WsParams.SF_GHXGSFBRCZ == Yn::Yes)
                refusal = QStringLiteral("挂号修改只能由原操作员进行修改!您只能将该病人退号后,再进行重新挂号！");
            if (!refusal.isEmpty()) {
                boxWithCaption(refusal, QStringLiteral("程序入口不对"));
                grid->setFocus();
                return;
            }
        }
        TRegistrationEditDetail* detail = nullptr;
        if (m_cancel)
            detail = new TfrmMZSF_BRGH00_CANCEL(m_db, this);
        else
            detail = new TfrmMZYS_BRGH00_CANCEL(m_db, this);
        detail->setAttribute(Qt::WA_DeleteOnClose);
        detail->SetMode(Mode);
        detail->LoadPatient(row.value(QStringLiteral("BRID00")).toLongLong());
        detail->FillFromRow(row);
        detail->FormShow();
        if (RunModal(detail) == QDialog::Accepted)
            closeList();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

bool TRegistrationEditList::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return TfrmOperateModel::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (watched == grid) {
        if (isEnter(k)) {
            edtGHH->setFocus();
            return true;
        }
        return false;
    }
    if (watched == edtKH && !isEnter(k) && !k->text().isEmpty()) {
        // A swiped card types its stripe here; the reader routine tells it from typing.
        QChar key = k->text().at(0);
        try {
            ReadMagneticCard(QStringLiteral("1"), m_cancel ? QStringLiteral("0") : QStringLiteral("1"), edtKH, key);
        } catch (const std::exception&) {
            if (!m_cancel)
                edtKH->clear();
        }
        return false;
    }
    if (isEnter(k)) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && !edit->text().trimmed().isEmpty()) {
            QueryRegistrations();
            return true;
        }
    }
    return false;
}

TfrmMZSF_BRGH00_Edit00::TfrmMZSF_BRGH00_Edit00(const RegistrationSessions& sessions, QWidget* parent)
    : TRegistrationEditList(sessions, true, parent)
{
}
TfrmMZYS_BRGH00_Edit00::TfrmMZYS_BRGH00_Edit00(const RegistrationSessions& sessions, QWidget* parent)
    : TRegistrationEditList(sessions, false, parent)
{
}

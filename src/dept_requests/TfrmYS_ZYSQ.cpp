#include "dept_requests/TfrmYS_ZYSQ.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "dept_requests/RequestGrids.h"
#include "dept_requests/TfrmYS_BQCWCX.h"
#include "outside/CardReading.h"
#include "outside/MagneticCard.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString admissionFlagText(const QString& v)
{
    return v.trimmed() == QLatin1String("1") ? QStringLiteral("已接收") : QStringLiteral("未接收");
}

bool isTypedCharacter(const QKeyEvent* k)
{
    return !k->text().isEmpty() && k->text().at(0).isPrint() &&
           !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool isEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

}  // namespace

TfrmYS_ZYSQ::TfrmYS_ZYSQ(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYS_ZYSQ"));
    setWindowTitle(QStringLiteral("病人住院申请"));
    m_readCard = [](QString& patientId) {
        QString cardNo, faceNo;
        int empNo = 0;
        return ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo);
    };
    m_openBeds = [](QWidget* owner) {
        auto* beds = new TfrmYS_BQCWCX(owner);
        beds->setWindowFlag(Qt::Window);
        beds->setAttribute(Qt::WA_DeleteOnClose);
        beds->resize(900, 500);
        beds->show();
    };

    auto* bar = new QToolBar(this);
    tbReadCard = RequestToolButton(bar, "tbReadCard", QStringLiteral("读卡(&K)"));
    tbBeds = RequestToolButton(bar, "tbBeds", QStringLiteral("空床(&Q)"));
    tbApply = RequestToolButton(bar, "tbApply", QStringLiteral("申请(&A)"));
    tbModify = RequestToolButton(bar, "tbModify", QStringLiteral("修改(&E)"));
    tbDelete = RequestToolButton(bar, "tbDelete", QStringLiteral("删除(&D)"));
    tbConfirm = RequestToolButton(bar, "tbConfirm", QStringLiteral("确认(&S)"));
    tbCancel = RequestToolButton(bar, "tbCancel", QStringLiteral("取消(&C)"));
    tbRefresh = RequestToolButton(bar, "tbRefresh", QStringLiteral("刷新(&R)"));
    tbExit = RequestToolButton(bar, "tbExit", QStringLiteral("退出(&X)"));
    bar->addSeparator();
    tbFirst = RequestToolButton(bar, "tbFirst", QStringLiteral("首记录"));
    tbPrior = RequestToolButton(bar, "tbPrior", QStringLiteral("上一记录"));
    tbNext = RequestToolButton(bar, "tbNext", QStringLiteral("下一记录"));
    tbLast = RequestToolButton(bar, "tbLast", QStringLiteral("末记录"));

    auto* entry = new QWidget(this);
    auto* g = new QGridLayout(entry);
    cbWard = new TExpandComboBox(entry);
    cbWard->setObjectName(QStringLiteral("cbWard"));
    cbWard->setMinimumWidth(180);
    edtBed = new TInputEditBDE(entry);
    edtBed->setObjectName(QStringLiteral("edtBed"));
    edtBed->DataBaseName = QStringLiteral("His_DB");
    {
        TQueryOption o;
        o.TableName = QStringLiteral("VW_YS_BQCW");
        o.RecordNumber = 30;
        o.FieldList = QStringList{"CH0000", "床号", "60", "是", "BQMC00", "病区名称", "100", "是",
                                  "CWSF00", "费用", "60", "是", "CWDJMC", "等级", "60", "是",
                                  "ZYYSXM", "住院医师", "70", "是", "ZZYSXM", "主治医师", "70", "是",
                                  "ZRYSXM", "主任医师", "70", "是"};
        o.FieldNumber = 7;
        o.InputFieldBM = QStringLiteral("CH0000");
        o.InputFieldMC = QStringLiteral("CH0000");
        o.InputFieldPYM = QStringLiteral("CH0000");
        o.InputFieldWBM = QStringLiteral("CH0000");
        edtBed->InputFieldIndex = svBM;
        edtBed->setQueryOption(o);
    }
    edtRegistrationNo = new QLineEdit(entry);
    edtRegistrationNo->setObjectName(QStringLiteral("edtRegistrationNo"));
    cbDepartment = new TExpandComboBox(entry);
    cbDepartment->setObjectName(QStringLiteral("cbDepartment"));
    cbDepartment->setMinimumWidth(180);
    edtCardNo = new QLineEdit(entry);
    edtCardNo->setObjectName(QStringLiteral("edtCardNo"));
    edtRecordNo = new QLineEdit(entry);
    edtRecordNo->setObjectName(QStringLiteral("edtRecordNo"));
    edtDiagnosis = new TInputEditBDE(entry);
    edtDiagnosis->setObjectName(QStringLiteral("edtDiagnosis"));
    edtDiagnosis->DataBaseName = QStringLiteral("His_DB");
    {
        TQueryOption o;
        o.TableName = QStringLiteral("VW_YS_JBZDZD");
        o.RecordNumber = 30;
        o.FieldList = QStringList{"JBMC00", "疾病名称", "180", "是", "ICD900", "诊断码", "80", "是",
                                  "PYSM00", "拼音首码", "70", "是", "WBSM00", "五笔首码", "70", "是"};
        o.FieldNumber = 4;
        o.InputFieldBM = QStringLiteral("ICD900");
        o.InputFieldMC = QStringLiteral("JBMC00");
        o.InputFieldPYM = QStringLiteral("PYSM00");
        o.InputFieldWBM = QStringLiteral("WBSM00");
        edtDiagnosis->InputFieldIndex = svBM;
        edtDiagnosis->setQueryOption(o);
    }
    g->addWidget(new QLabel(QStringLiteral("病区："), entry), 0, 0);
    g->addWidget(cbWard, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("床位："), entry), 0, 2);
    g->addWidget(edtBed, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("挂号号："), entry), 0, 4);
    g->addWidget(edtRegistrationNo, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("科室："), entry), 1, 0);
    g->addWidget(cbDepartment, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("卡号:"), entry), 1, 2);
    g->addWidget(edtCardNo, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("病历号："), entry), 1, 4);
    g->addWidget(edtRecordNo, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("诊断:"), entry), 2, 0);
    g->addWidget(edtDiagnosis, 2, 1, 1, 5);

    m_list = new TRequestListModel(
        {{QStringLiteral("BRXM00"), QStringLiteral("病人姓名"), {}},
         {QStringLiteral("SQRQ00"), QStringLiteral("申请日期"), RequestDateText},
         {QStringLiteral("SQSJ00"), QStringLiteral("申请时间"), {}},
         {QStringLiteral("BQMC00"), QStringLiteral("病区名称"), {}},
         {QStringLiteral("KSMC00"), QStringLiteral("科室名称"), {}},
         {QStringLiteral("CH0000"), QStringLiteral("床位号"), {}},
         {QStringLiteral("CWDJMC"), QStringLiteral("床位等级"), {}},
         {QStringLiteral("CWSF00"), QStringLiteral("床位费用"), {}},
         {QStringLiteral("ZYYSXM"), QStringLiteral("住院医师"), {}},
         {QStringLiteral("ZZYSXM"), QStringLiteral("主治医师"), {}},
         {QStringLiteral("ZRYSXM"), QStringLiteral("主任医师"), {}},
         {QStringLiteral("ZRHSXM"), QStringLiteral("责任护士"), {}},
         {QStringLiteral("JSBZ00"), QStringLiteral("接收标志"), admissionFlagText}},
        this);
    gridList = new QTableView(this);
    gridList->setObjectName(QStringLiteral("gridList"));
    gridList->setModel(m_list);
    gridList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridList->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridList->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* status = new QWidget(this);
    auto* srow = new QHBoxLayout(status);
    lblCount = new QLabel(status);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblMode = new QLabel(status);
    lblMode->setObjectName(QStringLiteral("lblMode"));
    srow->addWidget(lblCount);
    srow->addWidget(lblMode);
    srow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(entry);
    layout->addWidget(gridList, 1);
    layout->addWidget(status);

    for (QWidget* w : std::initializer_list<QWidget*>{cbWard, cbDepartment, edtBed, edtRegistrationNo, edtCardNo,
                                                      edtRecordNo, edtDiagnosis, gridList})
        w->installEventFilter(this);

    connect(tbReadCard, &QToolButton::clicked, this, [this] { Guarded([this] { ReadCardClick(); }); });
    connect(tbBeds, &QToolButton::clicked, this, &TfrmYS_ZYSQ::BedsClick);
    connect(tbApply, &QToolButton::clicked, this, &TfrmYS_ZYSQ::ApplyClick);
    connect(tbModify, &QToolButton::clicked, this, [this] { Guarded([this] { ModifyClick(); }); });
    connect(tbDelete, &QToolButton::clicked, this, [this] { Guarded([this] { DeleteClick(); }); });
    connect(tbConfirm, &QToolButton::clicked, this, [this] { Guarded([this] { ConfirmClick(); }); });
    connect(tbCancel, &QToolButton::clicked, this, &TfrmYS_ZYSQ::CancelClick);
    connect(tbRefresh, &QToolButton::clicked, this, [this] { Guarded([this] { RefreshClick(); }); });
    connect(tbExit, &QToolButton::clicked, this, &QWidget::close);
    auto go = [this](int which) {
        const int n = m_list->rowCount();
        if (n == 0)
            return;
        const int at = CurrentListRow();
        const int to = which == 0 ? 0 : which == 3 ? n - 1 : std::clamp(at + (which == 1 ? -1 : 1), 0, n - 1);
        gridList->setCurrentIndex(m_list->index(to, 0));
    };
    connect(tbFirst, &QToolButton::clicked, this, [go] { go(0); });
    connect(tbPrior, &QToolButton::clicked, this, [go] { go(1); });
    connect(tbNext, &QToolButton::clicked, this, [go] { go(2); });
    connect(tbLast, &QToolButton::clicked, this, [go] { go(3); });
    connect(gridList, &QTableView::doubleClicked, this, [this] {
        if (m_mode == Browse)
            Guarded([this] { ModifyClick(); });
    });
    connect(cbWard, &QComboBox::currentIndexChanged, this, [this] { WardChanged(); });
    // Any change of the diagnosis drops the code a modified request came with.
    connect(edtDiagnosis, &QLineEdit::textEdited, this, [this] { m_loadedDiseaseCode.clear(); });
}

void TfrmYS_ZYSQ::Guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), DBErrorMessage(e.text()));
    }
}

void TfrmYS_ZYSQ::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    Guarded([this] { FillWards(); });
    SetMode(Browse);
    Guarded([this] { RefreshClick(); });
}

void TfrmYS_ZYSQ::FillWards()
{
    const QSignalBlocker block(cbWard);
    FillWardBox(cbWard);
    cbWard->setCurrentIndex(-1);
}

void TfrmYS_ZYSQ::ClearEntry()
{
    {
        const QSignalBlocker block(cbWard);
        cbWard->setCurrentIndex(-1);
    }
    cbDepartment->clear();
    cbDepartment->Values.clear();
    edtBed->clear();
    edtBed->SelectedValues.clear();
    edtRegistrationNo->clear();
    edtCardNo->clear();
    edtRecordNo->clear();
    edtDiagnosis->clear();
    edtDiagnosis->SelectedValues.clear();
    m_requestId.clear();
    m_patientId = 0;
    m_patientName.clear();
    m_checkedRecordNo.clear();
    m_checkedRegistrationNo.clear();
    m_bed.clear();
    m_diseaseCode.clear();
    m_loadedDiseaseCode.clear();
}

void TfrmYS_ZYSQ::RefreshClick()
{
    ClearEntry();
    m_byCard = false;
    m_list->setResult(LoadAdmissionList(frmDB->DBHis, Login().CurDeptNo, Login().CurEmpNo));
    lblCount->setText(QStringLiteral("记录数:") + QString::number(m_list->rowCount()));
    if (m_list->rowCount() > 0)
        gridList->setCurrentIndex(m_list->index(0, 0));
}

void TfrmYS_ZYSQ::SetMode(Mode mode)
{
    m_mode = mode;
    const bool browse = mode == Browse;
    for (QToolButton* b : {tbApply, tbModify, tbReadCard, tbDelete, tbRefresh, tbExit, tbFirst, tbPrior, tbNext, tbLast})
        b->setEnabled(browse);
    tbConfirm->setEnabled(!browse);
    tbCancel->setEnabled(!browse);
    const QColor readOnly = DelphiColour(WsParams.YS_READONLYCOLOR);
    for (QLineEdit* e : {static_cast<QLineEdit*>(edtRecordNo), static_cast<QLineEdit*>(edtDiagnosis), edtRegistrationNo}) {
        e->setReadOnly(browse);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, browse ? readOnly : palette().color(QPalette::Base));
        e->setPalette(p);
    }
    if (browse)
        edtRegistrationNo->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{cbWard, cbDepartment, edtBed})
        w->setEnabled(!browse);
    gridList->setEnabled(browse);
    lblMode->setText(browse ? QStringLiteral("浏览") : mode == Applying ? QStringLiteral("申请") : QStringLiteral("修改"));
}

void TfrmYS_ZYSQ::StartRequest()
{
    ClearEntry();
    SetMode(Applying);
    edtRecordNo->setFocus();
}

void TfrmYS_ZYSQ::ApplyClick()
{
    m_byCard = false;
    StartRequest();
}

void TfrmYS_ZYSQ::ReadCardClick()
{
    if (m_mode != Browse)
        return;
    QString patientId;
    if (!m_readCard || !m_readCard(patientId))
        return;
    PatientFromCard(patientId);
}

void TfrmYS_ZYSQ::PatientFromCard(const QString& patientId)
{
    const std::optional<QString> recordNo = RecordNoOfPatient(frmDB->DBHis, patientId);
    if (!recordNo) {
        ShowWarning(QStringLiteral("该病历号病人不存在！"));
        return;
    }
    const QString card = edtCardNo->text();
    StartRequest();
    edtCardNo->setText(card);
    edtRecordNo->setText(*recordNo);
    m_byCard = true;
    if (CheckRecordNo())
        cbWard->setFocus();
}

void TfrmYS_ZYSQ::CardNoKey(QChar key)
{
    const std::optional<TMagneticCard> card = ReadMagneticCard(QStringLiteral("1"), QStringLiteral("0"), edtCardNo, key);
    if (!card)
        return;
    Guarded([this, &card] { PatientFromCard(card->patientId); });
}

bool TfrmYS_ZYSQ::CheckRecordNo()
{
    const QString recordNo = edtRecordNo->text().trimmed();
    const TAdmissionPatient p = CheckAdmissionPatient(frmDB->DBHis, recordNo, m_mode == Applying, m_byCard,
                                                      TAdmissionRules::Current(), &PatientHasCard);
    if (p.ok()) {
        m_patientId = p.PatientId;
        m_patientName = p.Name;
        m_checkedRecordNo = recordNo;
        return true;
    }
    m_checkedRecordNo.clear();
    m_patientId = 0;
    ShowWarning(p.Warning);
    edtRegistrationNo->clear();
    if (p.Refused != TAdmissionPatient::Unknown) {
        edtRecordNo->clear();
        edtDiagnosis->clear();
        m_diseaseCode.clear();
        m_loadedDiseaseCode.clear();
    }
    const bool cancel = p.Refused == TAdmissionPatient::CardHolder ||
                        (p.Refused == TAdmissionPatient::NoRegistration && m_byCard);
    if (cancel)
        CancelClick();
    else
        edtRecordNo->setFocus();
    return false;
}

bool TfrmYS_ZYSQ::CheckPendingFields()
{
    if (m_checking || m_mode == Browse)
        return true;
    m_checking = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_checking};
    const QString number = edtRegistrationNo->text().trimmed();
    if (!number.isEmpty() && number != m_checkedRegistrationNo) {
        const std::optional<QString> recordNo = RecordNoOfRegistration(frmDB->DBHis, number);
        if (!recordNo) {
            ShowWarning(QStringLiteral("该挂号不存在或已失效！"));
            edtRegistrationNo->clear();
            edtRegistrationNo->setFocus();
            return false;
        }
        m_checkedRegistrationNo = number;
        edtRecordNo->setText(*recordNo);
    }
    const QString recordNo = edtRecordNo->text().trimmed();
    if (!recordNo.isEmpty() && recordNo != m_checkedRecordNo)
        return CheckRecordNo();
    return true;
}

void TfrmYS_ZYSQ::WardChanged()
{
    cbDepartment->clear();
    cbDepartment->Values.clear();
    edtBed->clear();
    edtBed->SelectedValues.clear();
    m_bed.clear();
}

void TfrmYS_ZYSQ::FillDepartments()
{
    const QString ward = cbWard->currentValue();
    if (ward.isEmpty())
        return;
    const QString kept = cbDepartment->currentValue();
    cbDepartment->clear();
    cbDepartment->Values.clear();
    DbResult r = frmDB->DBHis.exec({QStringLiteral("select distinct BQH000, KSH000, KSMC00 from VW_YS_BQCW_ZYSQ "
                                                  "where BQH000 = ?") +
                                       ExtraBedCondition(TAdmissionRules::Current()) +
                                       QStringLiteral(" order by KSH000"),
                                   {ward.toInt()}});
    while (r.next()) {
        const QString code = r.value(1).toString().trimmed();
        cbDepartment->addItem(code + QStringLiteral("  ") + r.value(2).toString().trimmed());
        cbDepartment->Values << code;
    }
    cbDepartment->selectValue(kept);
}

void TfrmYS_ZYSQ::ApplyBedFilter()
{
    TQueryOption o = edtBed->QueryOption();
    o.FilterStr = QStringLiteral("BQH000 = ?") + ExtraBedCondition(TAdmissionRules::Current());
    o.FilterValues = {cbWard->currentValue().toInt()};
    edtBed->setQueryOption(o);
}

void TfrmYS_ZYSQ::DiagnosisPicked()
{
    if (edtDiagnosis->showsChosenRow() && edtDiagnosis->SelectedValues.size() >= 2) {
        edtDiagnosis->setText(edtDiagnosis->SelectedValues.value(0).trimmed());
        m_diseaseCode = edtDiagnosis->SelectedValues.value(1).trimmed();
    } else if (!m_loadedDiseaseCode.isEmpty()) {
        m_diseaseCode = m_loadedDiseaseCode;
    } else {
        // Free text is kept without a code.
        m_diseaseCode.clear();
    }
}

void TfrmYS_ZYSQ::ModifyClick()
{
    const int row = CurrentListRow();
    if (row < 0)
        return;
    ClearEntry();
    SetMode(Modifying);
    m_requestId = m_list->text(row, QStringLiteral("ZYSQID"));
    m_patientId = m_list->text(row, QStringLiteral("BRID00")).toLongLong();
    m_patientName = m_list->text(row, QStringLiteral("BRXM00"));
    edtRecordNo->setText(m_list->text(row, QStringLiteral("BRBLH0")));
    m_checkedRecordNo = edtRecordNo->text().trimmed();
    edtDiagnosis->setText(m_list->text(row, QStringLiteral("ZDMC00")));
    m_diseaseCode = m_loadedDiseaseCode = m_list->text(row, QStringLiteral("ZDM000"));
    cbWard->selectValue(m_list->text(row, QStringLiteral("BQH000")));
    FillDepartments();
    cbDepartment->selectValue(m_list->text(row, QStringLiteral("KSH000")));
    m_bed = m_list->text(row, QStringLiteral("CH0000"));
    edtBed->setText(m_bed);
    edtRecordNo->setFocus();
}

void TfrmYS_ZYSQ::DeleteClick()
{
    const int row = CurrentListRow();
    if (row < 0 || m_mode != Browse)
        return;
    if (!ShowYesNo(QStringLiteral("真的要删除吗?"), QStringLiteral("询问")))
        return;
    const QString error = DeleteAdmission(frmDB->DBHis, m_list->text(row, QStringLiteral("ZYSQID")));
    if (!error.isEmpty())
        ShowWarning(error);
    RefreshClick();
    SetMode(Browse);
}

void TfrmYS_ZYSQ::CancelClick()
{
    ClearEntry();
    m_byCard = false;
    SetMode(Browse);
}

void TfrmYS_ZYSQ::BedsClick()
{
    if (m_openBeds)
        m_openBeds(this);
}

void TfrmYS_ZYSQ::ConfirmClick()
{
    if (m_mode == Browse)
        return;
    // What the user was typing counts as if he had left the field.
    LeaveBed();
    DiagnosisPicked();
    edtRecordNo->setFocus();
    if (cbDepartment->currentText().trimmed().isEmpty())
        cbDepartment->setCurrentIndex(-1);
    if (!CheckPendingFields())
        return;
    const QString recordNo = edtRecordNo->text().trimmed();
    if (recordNo.isEmpty()) {
        ShowWarning(QStringLiteral("病历号不能为空！"));
        edtRecordNo->setFocus();
        return;
    }
    const TAdmissionRules rules = TAdmissionRules::Current();
    const QString ward = cbWard->currentValue();
    if (ward.isEmpty()) {
        ShowWarning(QStringLiteral("病区不能为空！"));
        cbWard->setFocus();
        return;
    }
    if (rules.DepartmentRequired && cbDepartment->currentValue().isEmpty()) {
        ShowWarning(QStringLiteral("科室不能为空！"));
        cbDepartment->setFocus();
        return;
    }
    if (rules.DiagnosisRequired && edtDiagnosis->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("入院诊断不能为空！"));
        edtDiagnosis->setFocus();
        return;
    }
    if (m_mode == Applying && !m_bed.isEmpty() && BedAlreadyRequested(frmDB->DBHis, m_bed) &&
        !ShowYesNo(QStringLiteral("该空床已被他人申请，是否继续?"), QStringLiteral("询问"))) {
        edtBed->setFocus();
        return;
    }
    TAdmissionRequest request;
    request.Id = m_requestId;
    request.PatientId = m_patientId;
    request.DeptNo = Login().CurDeptNo;
    request.EmpNo = Login().CurEmpNo;
    request.Ward = ward.toInt();
    request.Department = cbDepartment->currentValue().toInt();
    request.Bed = m_bed;
    request.Diagnosis = edtDiagnosis->text().trimmed();
    request.DiseaseCode = m_diseaseCode;
    if (m_mode == Applying) {
        // The question comes before the unit of work: nothing is held while it waits.
        if (const std::optional<QString> q = PendingAdmissionQuestion(frmDB->DBHis, m_patientId, m_patientName);
            q && !ShowYesNo(*q, QStringLiteral("提示")))
            return;
        const QString error = ApplyAdmission(frmDB->DBHis, request, m_patientName);
        if (!error.isEmpty()) {
            ShowWarning(error);
            CancelClick();
            RefreshClick();
            return;
        }
    } else {
        const QString error = ModifyAdmission(frmDB->DBHis, request);
        if (!error.isEmpty()) {
            ShowWarning(error);
            return;
        }
    }
    RefreshClick();
    SetMode(Browse);
}

void TfrmYS_ZYSQ::LeaveBed()
{
    if (edtBed->text().trimmed().isEmpty())
        m_bed.clear();
    else if (edtBed->showsChosenRow() && !edtBed->SelectedValues.isEmpty())
        m_bed = edtBed->SelectedValues.value(0).trimmed();
}

int TfrmYS_ZYSQ::CurrentListRow() const
{
    const QModelIndex i = gridList->currentIndex();
    return i.isValid() && i.row() < m_list->rowCount() ? i.row() : (m_list->rowCount() > 0 ? 0 : -1);
}

void TfrmYS_ZYSQ::closeEvent(QCloseEvent* e)
{
    if (m_mode != Browse && !ShowYesNo(QStringLiteral("还未保存,您真的要退出吗？"), QStringLiteral("询问"))) {
        e->ignore();
        return;
    }
    TfrmOperateModel::closeEvent(e);
}

void TfrmYS_ZYSQ::MoveFocus(QWidget* from, bool forward)
{
    const bool diagnosisRequired = WsParams.YS_ZYSQZDSFBT;
    QWidget* to = nullptr;
    if (forward) {
        if (from == edtRecordNo)
            to = edtRegistrationNo->text().trimmed().isEmpty() ? static_cast<QWidget*>(cbWard) : edtRegistrationNo;
        else if (from == edtRegistrationNo)
            to = cbWard;
        else if (from == cbWard)
            to = cbDepartment;
        else if (from == cbDepartment)
            to = edtBed;
        else if (from == edtBed)
            to = diagnosisRequired ? static_cast<QWidget*>(edtDiagnosis) : edtRecordNo;
        else if (from == edtDiagnosis)
            to = !edtRegistrationNo->isReadOnly() ? static_cast<QWidget*>(edtRegistrationNo)
                 : !edtRecordNo->isReadOnly()     ? static_cast<QWidget*>(edtRecordNo)
                                                  : cbWard;
    } else {
        if (from == cbWard)
            to = edtRecordNo;
        else if (from == cbDepartment)
            to = cbWard;
        else if (from == edtBed)
            to = cbDepartment;
        else if (from == edtRecordNo)
            to = edtBed;
    }
    if (to)
        to->setFocus(Qt::TabFocusReason);
}

bool TfrmYS_ZYSQ::FormKeyDown(QKeyEvent* e)
{
    // Z reaches the registration number from wherever typing does not need the letter.
    const bool typing = qobject_cast<QLineEdit*>(focusWidget()) != nullptr;
    if (e->key() == Qt::Key_Z && !edtRegistrationNo->isReadOnly() &&
        ((e->modifiers() & Qt::AltModifier) || (!typing && !(e->modifiers() & Qt::ControlModifier)))) {
        edtRegistrationNo->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return TfrmOperateModel::FormKeyDown(e);
}

bool TfrmYS_ZYSQ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A box or a hint list taking the focus is not the user leaving the field.
        if (m_mode == Browse || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return TfrmOperateModel::eventFilter(watched, event);
        if (watched == edtRecordNo || watched == edtRegistrationNo) {
            // Checked once the focus has arrived where it goes: a refusal may take it back.
            QTimer::singleShot(0, this, [this] { Guarded([this] { CheckPendingFields(); }); });
        } else if (watched == edtBed) {
            LeaveBed();
        } else if (watched == edtDiagnosis) {
            DiagnosisPicked();
        }
    } else if (event->type() == QEvent::FocusIn && m_mode != Browse) {
        if (watched == cbDepartment)
            Guarded([this] { FillDepartments(); });
        else if (watched == edtBed && !cbWard->currentValue().isEmpty())
            ApplyBedFilter();
    } else if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (watched == edtCardNo) {
            const QChar key = isEnter(k) ? QChar(CardEnterKey) : (k->text().isEmpty() ? QChar() : k->text().at(0));
            if (!key.isNull())
                CardNoKey(key);
            if (key == QChar(CardEnterKey))
                return true;
        }
        if (m_mode != Browse && (watched == cbWard || watched == cbDepartment)) {
            auto* box = static_cast<TExpandComboBox*>(watched);
            if (k->key() == Qt::Key_Space) {
                if (box == cbDepartment && cbWard->currentValue().isEmpty()) {
                    ShowWarning(QStringLiteral("请先选择病区！"));
                    cbWard->setFocus();
                    return true;
                }
                if (box->count() > 0) {
                    box->setCurrentIndex(0);
                    box->showPopup();
                }
                return true;
            }
            if (isEnter(k) || k->key() == Qt::Key_Right || k->key() == Qt::Key_Left) {
                MoveFocus(box, k->key() != Qt::Key_Left);
                return true;
            }
            if (isTypedCharacter(k))
                return true;  // the boxes are chosen from, not typed into
        }
        if (m_mode != Browse && watched == edtBed && k->key() == Qt::Key_Space && cbWard->currentValue().isEmpty()) {
            ShowWarning(QStringLiteral("请先选择病区！"));
            cbWard->setFocus();
            return true;
        }
        if (m_mode != Browse && isEnter(k) && (watched == edtRecordNo || watched == edtRegistrationNo)) {
            bool passed = false;
            Guarded([this, &passed] { passed = CheckPendingFields(); });
            if (passed)
                MoveFocus(static_cast<QWidget*>(watched), true);
            return true;
        }
        if (m_mode != Browse && isEnter(k) &&
            ((watched == edtBed && !edtBed->hintWindow()->isVisible()) ||
             (watched == edtDiagnosis && !edtDiagnosis->hintWindow()->isVisible()))) {
            MoveFocus(static_cast<QWidget*>(watched), true);
            return true;
        }
        if (watched == gridList && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)) {
            const QModelIndex at = gridList->currentIndex();
            const int columns = m_list->columnCount();
            int cell = (at.isValid() ? at.row() * columns + at.column() : -1) + (k->key() == Qt::Key_Tab ? 1 : -1);
            cell = std::clamp(cell, 0, std::max(0, m_list->rowCount() * columns - 1));
            gridList->setCurrentIndex(m_list->index(cell / columns, cell % columns));
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

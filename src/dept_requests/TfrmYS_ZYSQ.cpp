/*
 * Takes, changes, deletes and lists requests to admit a patient to a ward. The window is in
 * Browse, Applying or Modifying, and SetMode enables the controls to match: Apply or a card opens
 * an empty entry, Modify copies the current list row into it, and a finished Confirm or a Cancel
 * returns to Browse. Typed numbers are checked when the focus leaves them, on Enter and again at
 * the save, all through CheckPendingFields. Patient, bed and disease code are saved from members,
 * not from the field texts, so code that changes those fields must keep the members in step.
 */
#include "dept_requests/TfrmYS_ZYSQ.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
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

// Anything that does not trim to "1", blank included, reads as not received.
QString admissionFlagText(const QString& v)
{
    return v.trimmed() == QLatin1String("1") ? QStringLiteral("已接收") : QStringLiteral("未接收");
}

// Keys without text, such as arrows, control characters such as Tab, and combinations with Ctrl or
// Alt do not count, so navigation and shortcuts still get through where typing is swallowed.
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

struct TfrmYS_ZYSQ::Ui {
    QToolButton* tbReadCard = nullptr;
    QToolButton* tbBeds = nullptr;
    QToolButton* tbApply = nullptr;
    QToolButton* tbModify = nullptr;
    QToolButton* tbDelete = nullptr;
    QToolButton* tbConfirm = nullptr;
    QToolButton* tbCancel = nullptr;
    QToolButton* tbRefresh = nullptr;
    QToolButton* tbExit = nullptr;
    QToolButton* tbFirst = nullptr;
    QToolButton* tbPrior = nullptr;
    QToolButton* tbNext = nullptr;
    QToolButton* tbLast = nullptr;
    TExpandComboBox* cbWard = nullptr;        // "病区："
    TInputEditBDE* edtBed = nullptr;          // "床位："
    QLineEdit* edtRegistrationNo = nullptr;   // "挂号号："
    TExpandComboBox* cbDepartment = nullptr;  // "科室："
    QLineEdit* edtCardNo = nullptr;           // "卡号:"
    QLineEdit* edtRecordNo = nullptr;         // "病历号："
    TInputEditBDE* edtDiagnosis = nullptr;    // "诊断:"
    QTableView* gridList = nullptr;
    QLabel* lblCount = nullptr;
    QLabel* lblMode = nullptr;
};

// Defined where Ui is complete, as unique_ptr needs for the destruction.
TfrmYS_ZYSQ::~TfrmYS_ZYSQ() = default;

TfrmYS_ZYSQ::TfrmYS_ZYSQ(DbSession& db, QWidget* parent)
    : TfrmOperateModel(parent), m_db(db), ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("frmYS_ZYSQ"));
    setWindowTitle(QStringLiteral("病人住院申请"));
    // Just the patient's id is handed on; the other values the reader fills in are dropped. A
    // false result makes ReadCardClick stop without changing the window.
    m_readCard = [](QString& patientId) {
        QString cardNo, faceNo;
        int empNo = 0;
        return ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo);
    };
    // Qt::Window gives the bed list a window of its own although it has an owner. It is shown
    // without blocking, so the entry can go on beside it, and it deletes itself on closing; one
    // still open goes with its owner.
    m_openBeds = [this](QWidget* owner) {
        auto* beds = new TfrmYS_BQCWCX(m_db, owner);
        beds->setWindowFlag(Qt::Window);
        beds->setAttribute(Qt::WA_DeleteOnClose);
        beds->resize(900, 500);
        beds->show();
    };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildToolBar());
    layout->addWidget(BuildEntry());
    BuildList();
    layout->addWidget(ui->gridList, 1);
    layout->addWidget(BuildStatusBar());

    // The build steps above must have run by now: the loop and WireHandlers dereference the
    // widgets they create.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->cbWard, ui->cbDepartment, ui->edtBed, ui->edtRegistrationNo,
                                                      ui->edtCardNo, ui->edtRecordNo, ui->edtDiagnosis, ui->gridList})
        w->installEventFilter(this);
    WireHandlers();
}

QWidget* TfrmYS_ZYSQ::BuildToolBar()
{
    auto* bar = new QToolBar(this);
    ui->tbReadCard = RequestToolButton(bar, "tbReadCard", QStringLiteral("读卡(&K)"));
    ui->tbBeds = RequestToolButton(bar, "tbBeds", QStringLiteral("空床(&Q)"));
    ui->tbApply = RequestToolButton(bar, "tbApply", QStringLiteral("申请(&A)"));
    ui->tbModify = RequestToolButton(bar, "tbModify", QStringLiteral("修改(&E)"));
    ui->tbDelete = RequestToolButton(bar, "tbDelete", QStringLiteral("删除(&D)"));
    ui->tbConfirm = RequestToolButton(bar, "tbConfirm", QStringLiteral("确认(&S)"));
    ui->tbCancel = RequestToolButton(bar, "tbCancel", QStringLiteral("取消(&C)"));
    ui->tbRefresh = RequestToolButton(bar, "tbRefresh", QStringLiteral("刷新(&R)"));
    ui->tbExit = RequestToolButton(bar, "tbExit", QStringLiteral("退出(&X)"));
    bar->addSeparator();
    ui->tbFirst = RequestToolButton(bar, "tbFirst", QStringLiteral("首记录"));
    ui->tbPrior = RequestToolButton(bar, "tbPrior", QStringLiteral("上一记录"));
    ui->tbNext = RequestToolButton(bar, "tbNext", QStringLiteral("下一记录"));
    ui->tbLast = RequestToolButton(bar, "tbLast", QStringLiteral("末记录"));
    return bar;
}

QWidget* TfrmYS_ZYSQ::BuildEntry()
{
    auto* entry = new QWidget(this);
    auto* g = new QGridLayout(entry);
    ui->cbWard = new TExpandComboBox(entry);
    ui->cbWard->setObjectName(QStringLiteral("cbWard"));
    ui->cbWard->setMinimumWidth(180);
    ui->edtBed = new TInputEditBDE(entry);
    ui->edtBed->setObjectName(QStringLiteral("edtBed"));
    ui->edtBed->DataBaseName = QStringLiteral("His_DB");
    {
        TQueryOption o;
        o.TableName = QStringLiteral("VW_YS_BQCW");
        o.RecordNumber = 30;
        // Four strings describe a column, and FieldNumber gives the number of columns: 28 strings
        // / 4 = 7. Keep the bed number first, because LeaveBed takes the first selected value as
        // the bed.
        o.FieldList = QStringList{"CH0000",   "床号",   "60",     "是",       "BQMC00",   "病区名称", "100",
                                  "是",       "CWSF00", "费用",   "60",       "是",       "CWDJMC",   "等级",
                                  "60",       "是",     "ZYYSXM", "住院医师", "70",       "是",       "ZZYSXM",
                                  "主治医师", "70",     "是",     "ZRYSXM",   "主任医师", "70",       "是"};
        o.FieldNumber = 7;
        // Code, name and both shorthand searches all point at the bed number, so whichever kind of
        // search is used looks in the same field.
        o.InputFieldBM = QStringLiteral("CH0000");
        o.InputFieldMC = QStringLiteral("CH0000");
        o.InputFieldPYM = QStringLiteral("CH0000");
        o.InputFieldWBM = QStringLiteral("CH0000");
        ui->edtBed->InputFieldIndex = svBM;
        ui->edtBed->setQueryOption(o);
    }
    ui->edtRegistrationNo = new QLineEdit(entry);
    ui->edtRegistrationNo->setObjectName(QStringLiteral("edtRegistrationNo"));
    ui->cbDepartment = new TExpandComboBox(entry);
    ui->cbDepartment->setObjectName(QStringLiteral("cbDepartment"));
    ui->cbDepartment->setMinimumWidth(180);
    ui->edtCardNo = new QLineEdit(entry);
    ui->edtCardNo->setObjectName(QStringLiteral("edtCardNo"));
    ui->edtRecordNo = new QLineEdit(entry);
    ui->edtRecordNo->setObjectName(QStringLiteral("edtRecordNo"));
    ui->edtDiagnosis = new TInputEditBDE(entry);
    ui->edtDiagnosis->setObjectName(QStringLiteral("edtDiagnosis"));
    ui->edtDiagnosis->DataBaseName = QStringLiteral("His_DB");
    {
        TQueryOption o;
        o.TableName = QStringLiteral("VW_YS_JBZDZD");
        o.RecordNumber = 30;
        // Here 16 strings / 4 = 4 columns. The order matters: DiagnosisPicked reads value 0 as the
        // disease name and value 1 as its code.
        o.FieldList = QStringList{"JBMC00", "疾病名称", "180", "是", "ICD900", "诊断码",   "80", "是",
                                  "PYSM00", "拼音首码", "70",  "是", "WBSM00", "五笔首码", "70", "是"};
        o.FieldNumber = 4;
        o.InputFieldBM = QStringLiteral("ICD900");
        o.InputFieldMC = QStringLiteral("JBMC00");
        o.InputFieldPYM = QStringLiteral("PYSM00");
        o.InputFieldWBM = QStringLiteral("WBSM00");
        ui->edtDiagnosis->InputFieldIndex = svBM;
        ui->edtDiagnosis->setQueryOption(o);
    }
    g->addWidget(new QLabel(QStringLiteral("病区："), entry), 0, 0);
    g->addWidget(ui->cbWard, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("床位："), entry), 0, 2);
    g->addWidget(ui->edtBed, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("挂号号："), entry), 0, 4);
    g->addWidget(ui->edtRegistrationNo, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("科室："), entry), 1, 0);
    g->addWidget(ui->cbDepartment, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("卡号:"), entry), 1, 2);
    g->addWidget(ui->edtCardNo, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("病历号："), entry), 1, 4);
    g->addWidget(ui->edtRecordNo, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("诊断:"), entry), 2, 0);
    g->addWidget(ui->edtDiagnosis, 2, 1, 1, 5);
    return entry;
}

void TfrmYS_ZYSQ::BuildList()
{
    // The columns are what the user sees. ModifyClick and DeleteClick also read fields by name
    // that are not shown, such as ZYSQID, BRID00 and BQH000, so the result set behind the list has
    // to carry those as well.
    m_list = new RequestListModel({{QStringLiteral("BRXM00"), QStringLiteral("病人姓名"), {}},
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
    ui->gridList = new QTableView(this);
    ui->gridList->setObjectName(QStringLiteral("gridList"));
    ui->gridList->setModel(m_list);
    ui->gridList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->gridList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->gridList->setSelectionMode(QAbstractItemView::SingleSelection);
}

QWidget* TfrmYS_ZYSQ::BuildStatusBar()
{
    auto* status = new QWidget(this);
    auto* srow = new QHBoxLayout(status);
    ui->lblCount = new QLabel(status);
    ui->lblCount->setObjectName(QStringLiteral("lblCount"));
    ui->lblMode = new QLabel(status);
    ui->lblMode->setObjectName(QStringLiteral("lblMode"));
    srow->addWidget(ui->lblCount);
    srow->addWidget(ui->lblMode);
    srow->addStretch(1);
    return status;
}

// Handlers that reach the database here run inside Guarded, because an exception must not travel
// through Qt's signal delivery. Apply, Cancel and Beds are connected directly, since they make no
// query of their own.
void TfrmYS_ZYSQ::WireHandlers()
{
    connect(ui->tbReadCard, &QToolButton::clicked, this, [this] { Guarded([this] { ReadCardClick(); }); });
    connect(ui->tbBeds, &QToolButton::clicked, this, &TfrmYS_ZYSQ::BedsClick);
    connect(ui->tbApply, &QToolButton::clicked, this, &TfrmYS_ZYSQ::ApplyClick);
    connect(ui->tbModify, &QToolButton::clicked, this, [this] { Guarded([this] { ModifyClick(); }); });
    connect(ui->tbDelete, &QToolButton::clicked, this, [this] { Guarded([this] { DeleteClick(); }); });
    connect(ui->tbConfirm, &QToolButton::clicked, this, [this] { Guarded([this] { ConfirmClick(); }); });
    connect(ui->tbCancel, &QToolButton::clicked, this, &TfrmYS_ZYSQ::CancelClick);
    connect(ui->tbRefresh, &QToolButton::clicked, this, [this] { Guarded([this] { RefreshClick(); }); });
    connect(ui->tbExit, &QToolButton::clicked, this, &QWidget::close);
    auto go = [this](int which) {
        const int n = m_list->rowCount();
        // An empty list leaves before the clamp, whose upper bound would be -1, below its lower
        // one.
        if (n == 0)
            return;
        const int at = CurrentListRow();
        // 0 is first, 1 previous, 2 next and 3 last. In a list of 5 with row 4 current, next gives
        // 5 and is clamped back to 4.
        const int to = which == 0 ? 0 : which == 3 ? n - 1 : std::clamp(at + (which == 1 ? -1 : 1), 0, n - 1);
        ui->gridList->setCurrentIndex(m_list->index(to, 0));
    };
    connect(ui->tbFirst, &QToolButton::clicked, this, [go] { go(0); });
    connect(ui->tbPrior, &QToolButton::clicked, this, [go] { go(1); });
    connect(ui->tbNext, &QToolButton::clicked, this, [go] { go(2); });
    connect(ui->tbLast, &QToolButton::clicked, this, [go] { go(3); });
    connect(ui->gridList, &QTableView::doubleClicked, this, [this] {
        // Modifying starts from Browse; a second start would throw away the open entry through
        // ClearEntry.
        if (m_mode == Browse)
            Guarded([this] { ModifyClick(); });
    });
    connect(ui->cbWard, &QComboBox::currentIndexChanged, this, [this] { WardChanged(); });
    // Any change of the diagnosis drops the code a modified request came with.
    connect(ui->edtDiagnosis, &QLineEdit::textEdited, this, [this] { m_loadedDiseaseCode.clear(); });
}

// Catches DbError and nothing else. The action ends where it threw, and what it had already set
// stays: if the save in ConfirmClick throws, the mode and the entry remain and the user can
// confirm again.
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
    // Wards and list are guarded separately, so a failure to read the wards does not keep the list
    // from loading. The mode is set between them and holds even if the list cannot be read.
    Guarded([this] { FillWards(); });
    SetMode(Browse);
    Guarded([this] { RefreshClick(); });
}

void TfrmYS_ZYSQ::FillWards()
{
    // Adding items moves the current index and would run WardChanged. The fill ends at -1, so that
    // a new request starts without a ward instead of with the first one.
    const QSignalBlocker block(ui->cbWard);
    FillWardBox(m_db, ui->cbWard);
    ui->cbWard->setCurrentIndex(-1);
}

// Resets the fields together with the members behind them. The remembered numbers must go too: if
// m_checkedRecordNo survived, the same number typed into the next request would pass as checked
// while m_patientId is 0.
void TfrmYS_ZYSQ::ClearEntry()
{
    {
        // WardChanged is held off because the lines below clear the department and bed themselves.
        const QSignalBlocker block(ui->cbWard);
        ui->cbWard->setCurrentIndex(-1);
    }
    ui->cbDepartment->clear();
    ui->cbDepartment->Values.clear();
    ui->edtBed->clear();
    ui->edtBed->SelectedValues.clear();
    ui->edtRegistrationNo->clear();
    ui->edtCardNo->clear();
    ui->edtRecordNo->clear();
    ui->edtDiagnosis->clear();
    ui->edtDiagnosis->SelectedValues.clear();
    m_requestId.clear();
    m_patientId = 0;
    m_patientName.clear();
    m_checkedRecordNo.clear();
    m_checkedRegistrationNo.clear();
    m_bed.clear();
    m_diseaseCode.clear();
    m_loadedDiseaseCode.clear();
}

// Drops the entry as well as reloading the list, so callers use it once the entry is saved or
// given up. It leaves the mode alone; they set that themselves.
void TfrmYS_ZYSQ::RefreshClick()
{
    ClearEntry();
    m_byCard = false;
    m_list->setResult(LoadAdmissionList(m_db, Login().CurDeptNo, Login().CurEmpNo));
    ui->lblCount->setText(QStringLiteral("记录数:") + QString::number(m_list->rowCount()));
    if (m_list->rowCount() > 0)
        ui->gridList->setCurrentIndex(m_list->index(0, 0));
}

// The single place where m_mode changes. The card number field and the bed list button are left
// untouched and so work in each mode, while the list is disabled during an entry, which keeps the
// user from moving off the row being modified.
void TfrmYS_ZYSQ::SetMode(Mode mode)
{
    m_mode = mode;
    const bool browse = mode == Browse;
    for (QToolButton* b : {ui->tbApply, ui->tbModify, ui->tbReadCard, ui->tbDelete, ui->tbRefresh, ui->tbExit,
                           ui->tbFirst, ui->tbPrior, ui->tbNext, ui->tbLast})
        b->setEnabled(browse);
    ui->tbConfirm->setEnabled(!browse);
    ui->tbCancel->setEnabled(!browse);
    const QColor readOnly = DelphiColour(WsParams.YS_READONLYCOLOR);
    // These fields are made read-only rather than disabled, so their text can still be selected
    // and copied. The background shows the state and returns to the window's own base colour for
    // an entry.
    for (QLineEdit* e :
         {static_cast<QLineEdit*>(ui->edtRecordNo), static_cast<QLineEdit*>(ui->edtDiagnosis), ui->edtRegistrationNo}) {
        e->setReadOnly(browse);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, browse ? readOnly : palette().color(QPalette::Base));
        e->setPalette(p);
    }
    if (browse)
        ui->edtRegistrationNo->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->cbWard, ui->cbDepartment, ui->edtBed})
        w->setEnabled(!browse);
    ui->gridList->setEnabled(browse);
    ui->lblMode->setText(browse             ? QStringLiteral("浏览")
                         : mode == Applying ? QStringLiteral("申请")
                                            : QStringLiteral("修改"));
}

void TfrmYS_ZYSQ::StartRequest()
{
    ClearEntry();
    SetMode(Applying);
    ui->edtRecordNo->setFocus();
}

void TfrmYS_ZYSQ::ApplyClick()
{
    // Tells the later patient check that the number is typed and not taken from a card;
    // PatientFromCard sets the opposite.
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
    // Looked up before StartRequest, so a card without a known patient gives a warning and leaves
    // the window as it was.
    const std::optional<QString> recordNo = RecordNoOfPatient(m_db, patientId);
    if (!recordNo) {
        ShowWarning(QStringLiteral("该病历号病人不存在！"));
        return;
    }
    // StartRequest clears the card number along with the other fields, so it is kept here and put
    // back.
    const QString card = ui->edtCardNo->text();
    StartRequest();
    ui->edtCardNo->setText(card);
    ui->edtRecordNo->setText(*recordNo);
    // Must be set before CheckRecordNo, which passes it to the patient check and cancels the
    // request on some refusals of a card patient. After a refusal that method has already placed
    // the focus or cancelled, so the focus moves on to the ward only on success.
    m_byCard = true;
    if (CheckRecordNo())
        ui->cbWard->setFocus();
}

// Called for the keys pressed in the card number field, before the field itself sees them. No
// value means there is no patient to go on with, and the key is then handled as usual.
void TfrmYS_ZYSQ::CardNoKey(QChar key)
{
    const std::optional<MagneticCard> card =
        ReadMagneticCard(QStringLiteral("1"), QStringLiteral("0"), ui->edtCardNo, key);
    if (!card)
        return;
    Guarded([this, &card] { PatientFromCard(card->patientId); });
}

// Asks whether the patient may be admitted and takes over the id and name. The check is told
// whether this is a new request, since a modification is judged under a different flag. Returns
// false after showing the reason.
bool TfrmYS_ZYSQ::CheckRecordNo()
{
    const QString recordNo = ui->edtRecordNo->text().trimmed();
    const AdmissionPatient p =
        CheckAdmissionPatient(m_db, recordNo, m_mode == Applying, m_byCard, AdmissionRules::Current(), &PatientHasCard);
    if (p.ok()) {
        m_patientId = p.PatientId;
        m_patientName = p.Name;
        m_checkedRecordNo = recordNo;
        return true;
    }
    // Forgetting the number makes the same text count as unchecked, so it is tested again at the
    // next attempt.
    m_checkedRecordNo.clear();
    m_patientId = 0;
    ShowWarning(p.Warning);
    ui->edtRegistrationNo->clear();
    // An unknown number stays in the field to be corrected. For the other refusals the number and
    // the diagnosis are cleared, code included.
    if (p.Refused != AdmissionPatient::Unknown) {
        ui->edtRecordNo->clear();
        ui->edtDiagnosis->clear();
        m_diseaseCode.clear();
        m_loadedDiseaseCode.clear();
    }
    // Decides whether the request ends. A missing registration for a typed number leaves the
    // request open with the focus back in the field; the same refusal after a card cancels it, as
    // does CardHolder either way.
    const bool cancel =
        p.Refused == AdmissionPatient::CardHolder || (p.Refused == AdmissionPatient::NoRegistration && m_byCard);
    if (cancel)
        CancelClick();
    else
        ui->edtRecordNo->setFocus();
    return false;
}

// Checks the registration and record numbers that changed since their last check. True means
// nothing was refused, not that a patient is there: an empty record number passes, and
// ConfirmClick tests for that itself.
bool TfrmYS_ZYSQ::CheckPendingFields()
{
    // A warning shown below runs its own event loop, and the focus changes it causes can queue
    // another check. That nested call returns at once instead of warning a second time.
    if (m_checking || m_mode == Browse)
        return true;
    m_checking = true;
    // The destructor clears the flag on each way out, a thrown DbError included. A flag left set
    // would switch off the checks from then on.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_checking};
    const QString number = ui->edtRegistrationNo->text().trimmed();
    // A new registration number is turned into its record number, which then differs from
    // m_checkedRecordNo and goes through CheckRecordNo below. When the field is left again
    // unchanged, both comparisons match and no query is made.
    if (!number.isEmpty() && number != m_checkedRegistrationNo) {
        const std::optional<QString> recordNo = RecordNoOfRegistration(m_db, number);
        if (!recordNo) {
            ShowWarning(QStringLiteral("该挂号不存在或已失效！"));
            ui->edtRegistrationNo->clear();
            ui->edtRegistrationNo->setFocus();
            return false;
        }
        m_checkedRegistrationNo = number;
        ui->edtRecordNo->setText(*recordNo);
    }
    const QString recordNo = ui->edtRecordNo->text().trimmed();
    if (!recordNo.isEmpty() && recordNo != m_checkedRecordNo)
        return CheckRecordNo();
    return true;
}

// Departments and beds belong to the ward, so the choices made under the old one are dropped. The
// new ward's departments are read when their box gets the focus.
void TfrmYS_ZYSQ::WardChanged()
{
    ui->cbDepartment->clear();
    ui->cbDepartment->Values.clear();
    ui->edtBed->clear();
    ui->edtBed->SelectedValues.clear();
    m_bed.clear();
}

void TfrmYS_ZYSQ::FillDepartments()
{
    const QString ward = ui->cbWard->currentValue();
    if (ward.isEmpty())
        return;
    // The box is refilled whenever it gets the focus, also when its own list closes, so the
    // current choice is kept by its code and selected again afterwards.
    const QString kept = ui->cbDepartment->currentValue();
    ui->cbDepartment->clear();
    ui->cbDepartment->Values.clear();
    DbResult r = ReadWardDepartments(m_db, ward.toInt(), AdmissionRules::Current());
    while (r.next()) {
        const QString code = r.value(1).toString().trimmed();
        ui->cbDepartment->addItem(code + QStringLiteral("  ") + r.value(2).toString().trimmed());
        ui->cbDepartment->Values << code;
    }
    ui->cbDepartment->selectValue(kept);
}

// Limits the bed lookup to the chosen ward. One value is bound for the one placeholder written
// here, so text added by ExtraBedCondition must not bring placeholders of its own. The eventFilter
// calls this just when a ward is chosen.
void TfrmYS_ZYSQ::ApplyBedFilter()
{
    TQueryOption o = ui->edtBed->QueryOption();
    o.FilterStr = QStringLiteral("BQH000 = ?") + ExtraBedCondition(AdmissionRules::Current());
    o.FilterValues = {ui->cbWard->currentValue().toInt()};
    ui->edtBed->setQueryOption(o);
}

// Settles which code goes with the diagnosis text: a row picked in the lookup supplies name and
// code, an unedited text of a modified request keeps the code it was loaded with, and other text
// has none. It runs when the field is left and once more at the save.
void TfrmYS_ZYSQ::DiagnosisPicked()
{
    if (ui->edtDiagnosis->showsChosenRow() && ui->edtDiagnosis->SelectedValues.size() >= 2) {
        ui->edtDiagnosis->setText(ui->edtDiagnosis->SelectedValues.value(0).trimmed());
        m_diseaseCode = ui->edtDiagnosis->SelectedValues.value(1).trimmed();
    } else if (!m_loadedDiseaseCode.isEmpty()) {
        m_diseaseCode = m_loadedDiseaseCode;
    } else {
        // Free text is kept without a code.
        m_diseaseCode.clear();
    }
}

// Opens the current row as an entry. The order of the steps matters, because ClearEntry and the
// ward's change signal both wipe fields that are filled here.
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
    ui->edtRecordNo->setText(m_list->text(row, QStringLiteral("BRBLH0")));
    // The loaded number counts as checked, so the patient is not tested again unless the user
    // changes it.
    m_checkedRecordNo = ui->edtRecordNo->text().trimmed();
    ui->edtDiagnosis->setText(m_list->text(row, QStringLiteral("ZDMC00")));
    m_diseaseCode = m_loadedDiseaseCode = m_list->text(row, QStringLiteral("ZDM000"));
    // Has to come before department and bed: the index change runs WardChanged at once, and that
    // empties both.
    ui->cbWard->selectValue(m_list->text(row, QStringLiteral("BQH000")));
    // Called directly because the department box has not had the focus yet and is empty, so there
    // would be nothing to select the saved code from.
    FillDepartments();
    ui->cbDepartment->selectValue(m_list->text(row, QStringLiteral("KSH000")));
    // Setting the text picks no row in the lookup, so the member is set as well. LeaveBed then
    // keeps it as long as no other row is picked and the field is not emptied.
    m_bed = m_list->text(row, QStringLiteral("CH0000"));
    ui->edtBed->setText(m_bed);
    ui->edtRecordNo->setFocus();
}

void TfrmYS_ZYSQ::DeleteClick()
{
    const int row = CurrentListRow();
    if (row < 0 || m_mode != Browse)
        return;
    if (!ShowYesNo(QStringLiteral("真的要删除吗?"), QStringLiteral("询问")))
        return;
    // A refusal comes back as text, while a database failure is thrown and ends the method here.
    // After a refusal the list is still reloaded, so the user sees the request's present state.
    const QString error = DeleteAdmission(m_db, m_list->text(row, QStringLiteral("ZYSQID")));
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
    // Runs on Enter-less clicks too: the save button may not take the focus, and then no FocusOut
    // has settled the diagnosis code.
    DiagnosisPicked();
    ui->edtRecordNo->setFocus();
    // A box showing blank text is set to no selection, so that no department counts as chosen.
    if (ui->cbDepartment->currentText().trimmed().isEmpty())
        ui->cbDepartment->setCurrentIndex(-1);
    // Run directly because the check queued by FocusOut may not have happened yet. A refusal can
    // also have cancelled the request, so nothing below may run after it.
    if (!CheckPendingFields())
        return;
    const QString recordNo = ui->edtRecordNo->text().trimmed();
    if (recordNo.isEmpty()) {
        ShowWarning(QStringLiteral("病历号不能为空！"));
        ui->edtRecordNo->setFocus();
        return;
    }
    const AdmissionRules rules = AdmissionRules::Current();
    const QString ward = ui->cbWard->currentValue();
    if (ward.isEmpty()) {
        ShowWarning(QStringLiteral("病区不能为空！"));
        ui->cbWard->setFocus();
        return;
    }
    if (rules.DepartmentRequired && ui->cbDepartment->currentValue().isEmpty()) {
        ShowWarning(QStringLiteral("科室不能为空！"));
        ui->cbDepartment->setFocus();
        return;
    }
    if (rules.DiagnosisRequired && ui->edtDiagnosis->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("入院诊断不能为空！"));
        ui->edtDiagnosis->setFocus();
        return;
    }
    // The conditions go from cheap to costly: the database is asked only for a new request with a
    // bed, and the user only if that bed is already requested. A modification is saved without
    // this question.
    if (m_mode == Applying && !m_bed.isEmpty() && BedAlreadyRequested(m_db, m_bed) &&
        !ShowYesNo(QStringLiteral("该空床已被他人申请，是否继续?"), QStringLiteral("询问"))) {
        ui->edtBed->setFocus();
        return;
    }
    // For a new request the Id is empty, as ClearEntry left it. If the rules do not require a
    // department and none is chosen, the empty value converts to 0.
    AdmissionRequest request;
    request.Id = m_requestId;
    request.PatientId = m_patientId;
    request.DeptNo = Login().CurDeptNo;
    request.EmpNo = Login().CurEmpNo;
    request.Ward = ward.toInt();
    request.Department = ui->cbDepartment->currentValue().toInt();
    request.Bed = m_bed;
    request.Diagnosis = ui->edtDiagnosis->text().trimmed();
    request.DiseaseCode = m_diseaseCode;
    if (m_mode == Applying) {
        // The question comes before the unit of work: nothing is held while it waits.
        if (const std::optional<QString> q = PendingAdmissionQuestion(m_db, m_patientId, m_patientName);
            q && !ShowYesNo(*q, QStringLiteral("提示")))
            return;
        const QString error = ApplyAdmission(m_db, request, m_patientName);
        if (!error.isEmpty()) {
            // A refused new request is given up: the entry is cleared and the list reloaded.
            ShowWarning(error);
            CancelClick();
            RefreshClick();
            return;
        }
    } else {
        // Unlike a refused new request, a refused change stays open with its fields, so the user
        // can correct it and confirm again.
        const QString error = ModifyAdmission(m_db, request);
        if (!error.isEmpty()) {
            ShowWarning(error);
            return;
        }
    }
    RefreshClick();
    SetMode(Browse);
}

// Brings m_bed in line with the field. An empty field means no bed, and a row picked in the lookup
// gives its bed number. Text without a picked row leaves m_bed as it is, which is how a modified
// request keeps its loaded bed.
void TfrmYS_ZYSQ::LeaveBed()
{
    if (ui->edtBed->text().trimmed().isEmpty())
        m_bed.clear();
    else if (ui->edtBed->showsChosenRow() && !ui->edtBed->SelectedValues.isEmpty())
        m_bed = ui->edtBed->SelectedValues.value(0).trimmed();
}

// Falls back to the first row when the list has no valid current one, and gives -1 for an empty
// list. Callers must test for -1 before reading a row.
int TfrmYS_ZYSQ::CurrentListRow() const
{
    const QModelIndex i = ui->gridList->currentIndex();
    return i.isValid() && i.row() < m_list->rowCount() ? i.row() : (m_list->rowCount() > 0 ? 0 : -1);
}

void TfrmYS_ZYSQ::closeEvent(QCloseEvent* e)
{
    // Also covers closing by the window frame, which stays possible while the exit button is
    // disabled during an entry.
    if (m_mode != Browse && !ShowYesNo(QStringLiteral("还未保存,您真的要退出吗？"), QStringLiteral("询问"))) {
        e->ignore();
        return;
    }
    TfrmOperateModel::closeEvent(e);
}

// Sets the order in which Enter and the arrow keys walk the entry. Forward it runs from record
// number to ward, department and bed, passing the registration number when that has text; from the
// bed it goes to the diagnosis if that is required, or else round to the record number.
void TfrmYS_ZYSQ::MoveFocus(QWidget* from, bool forward)
{
    const bool diagnosisRequired = WsParams.YS_ZYSQZDSFBT;
    QWidget* to = nullptr;
    if (forward) {
        if (from == ui->edtRecordNo)
            to = ui->edtRegistrationNo->text().trimmed().isEmpty() ? static_cast<QWidget*>(ui->cbWard)
                                                                   : ui->edtRegistrationNo;
        else if (from == ui->edtRegistrationNo)
            to = ui->cbWard;
        else if (from == ui->cbWard)
            to = ui->cbDepartment;
        else if (from == ui->cbDepartment)
            to = ui->edtBed;
        else if (from == ui->edtBed)
            to = diagnosisRequired ? static_cast<QWidget*>(ui->edtDiagnosis) : ui->edtRecordNo;
        else if (from == ui->edtDiagnosis)
            to = !ui->edtRegistrationNo->isReadOnly() ? static_cast<QWidget*>(ui->edtRegistrationNo)
                 : !ui->edtRecordNo->isReadOnly()     ? static_cast<QWidget*>(ui->edtRecordNo)
                                                      : ui->cbWard;
    } else {
        if (from == ui->cbWard)
            to = ui->edtRecordNo;
        else if (from == ui->cbDepartment)
            to = ui->cbWard;
        else if (from == ui->edtBed)
            to = ui->cbDepartment;
        else if (from == ui->edtRecordNo)
            to = ui->edtBed;
    }
    // Fields without a step in the asked direction keep the focus. The Tab reason matters:
    // eventFilter ignores focus losses caused by popups or window changes, so this one still sets
    // off the checks.
    if (to)
        to->setFocus(Qt::TabFocusReason);
}

bool TfrmYS_ZYSQ::FormKeyDown(QKeyEvent* e)
{
    // Z reaches the registration number from wherever typing does not need the letter.
    const bool typing = qobject_cast<QLineEdit*>(focusWidget()) != nullptr;
    // Alt+Z works even while typing, a bare Z when the focus is not in a line edit, and Ctrl+Z
    // without Alt is left alone for undo. In Browse the field is read-only and the key goes on to
    // the base class.
    if (e->key() == Qt::Key_Z && !ui->edtRegistrationNo->isReadOnly() &&
        ((e->modifiers() & Qt::AltModifier) || (!typing && !(e->modifiers() & Qt::ControlModifier)))) {
        ui->edtRegistrationNo->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return TfrmOperateModel::FormKeyDown(e);
}

// Joins the fields to the checks and the keyboard walk. Returning true swallows a key; focus
// events are passed on in every case, so the widgets still react to them.
bool TfrmYS_ZYSQ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A box or a hint list taking the focus is not the user leaving the field.
        if (m_mode == Browse || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return TfrmOperateModel::eventFilter(watched, event);
        if (watched == ui->edtRecordNo || watched == ui->edtRegistrationNo) {
            // Checked once the focus has arrived where it goes: a refusal may take it back.
            QTimer::singleShot(0, this, [this] { Guarded([this] { CheckPendingFields(); }); });
        } else if (watched == ui->edtBed) {
            // Bed and diagnosis are settled at once, as this only moves values between the field
            // and its members and neither queries nor warns.
            LeaveBed();
        } else if (watched == ui->edtDiagnosis) {
            DiagnosisPicked();
        }
    } else if (event->type() == QEvent::FocusIn && m_mode != Browse) {
        // The lists that depend on the ward are prepared on entering the field, so they match the
        // ward chosen by then.
        if (watched == ui->cbDepartment)
            Guarded([this] { FillDepartments(); });
        else if (watched == ui->edtBed && !ui->cbWard->currentValue().isEmpty())
            ApplyBedFilter();
    } else if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (watched == ui->edtCardNo) {
            // Both Enter keys become the one character the card routine knows as the end. Keys
            // without text, such as the arrows, give a null character and are not passed to it.
            const QChar key = isEnter(k) ? QChar(CardEnterKey) : (k->text().isEmpty() ? QChar() : k->text().at(0));
            if (!key.isNull())
                CardNoKey(key);
            // Enter stops here, while other characters go on into the field, so the number typed
            // or swiped can be seen there.
            if (key == QChar(CardEnterKey))
                return true;
        }
        if (m_mode != Browse && (watched == ui->cbWard || watched == ui->cbDepartment)) {
            auto* box = static_cast<TExpandComboBox*>(watched);
            if (k->key() == Qt::Key_Space) {
                if (box == ui->cbDepartment && ui->cbWard->currentValue().isEmpty()) {
                    ShowWarning(QStringLiteral("请先选择病区！"));
                    ui->cbWard->setFocus();
                    return true;
                }
                // Space starts from the first entry and opens the list. In the ward box this can
                // change the index, and then WardChanged empties department and bed. An empty box
                // opens nothing.
                if (box->count() > 0) {
                    box->setCurrentIndex(0);
                    box->showPopup();
                }
                return true;
            }
            // Enter and Right go forward, Left goes back. Taking the arrows here also keeps them
            // from changing the box's selection.
            if (isEnter(k) || k->key() == Qt::Key_Right || k->key() == Qt::Key_Left) {
                MoveFocus(box, k->key() != Qt::Key_Left);
                return true;
            }
            if (isTypedCharacter(k))
                return true;  // the boxes are chosen from, not typed into
        }
        if (m_mode != Browse && watched == ui->edtBed && k->key() == Qt::Key_Space &&
            ui->cbWard->currentValue().isEmpty()) {
            ShowWarning(QStringLiteral("请先选择病区！"));
            ui->cbWard->setFocus();
            return true;
        }
        // The check runs at once, so the focus moves on only after it has passed. A DbError leaves
        // passed false and the focus where it is. The FocusOut that follows a move finds both
        // numbers already checked.
        if (m_mode != Browse && isEnter(k) && (watched == ui->edtRecordNo || watched == ui->edtRegistrationNo)) {
            bool passed = false;
            Guarded([this, &passed] { passed = CheckPendingFields(); });
            if (passed)
                MoveFocus(static_cast<QWidget*>(watched), true);
            return true;
        }
        // While the lookup's list is open, Enter is left to it for picking a row; only with the
        // list closed does it lead to the next field.
        if (m_mode != Browse && isEnter(k) &&
            ((watched == ui->edtBed && !ui->edtBed->hintWindow()->isVisible()) ||
             (watched == ui->edtDiagnosis && !ui->edtDiagnosis->hintWindow()->isVisible()))) {
            MoveFocus(static_cast<QWidget*>(watched), true);
            return true;
        }
        if (watched == ui->gridList && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)) {
            const QModelIndex at = ui->gridList->currentIndex();
            const int columns = m_list->columnCount();
            // Cells count row by row. With 13 columns, Tab on row 1, column 12 gives 25 + 1 = 26,
            // which is row 2, column 0. Without a current cell Tab starts at 0, and the clamp
            // holds the ends and an empty list at a valid number.
            int cell = (at.isValid() ? at.row() * columns + at.column() : -1) + (k->key() == Qt::Key_Tab ? 1 : -1);
            cell = std::clamp(cell, 0, std::max(0, m_list->rowCount() * columns - 1));
            ui->gridList->setCurrentIndex(m_list->index(cell / columns, cell % columns));
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

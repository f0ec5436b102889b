/*
 * Lets a user list, enter, change, send, delete and print the transfusion requests of a patient.
 * OpenForVisit is the way in for a visit: FormShow prepares boxes and settings, getTQBRXX loads
 * the patient and the list, and a new request is started. m_list holds the requests, the list grid
 * shows them row for row, and Mode tells whether the entry panel is open. Save, delete and send go
 * to m_rules; on success the list is reread, which also puts the form back in browse mode.
 * QuerySXSQAfterScroll is the path by which a selected request reaches the boxes and the result
 * grid.
 */
#include "requests/TFrmZS_SXSQ00.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "db/SqlRoutines.h"
#include "print/ReportLayout.h"
#include "print/TemplateDataset.h"
#include "requests/OverlayLookup.h"
#include "requests/RequestLookups.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Shared by the three staff lookups, so a change here shows for the requesting doctor, the
// reviewing doctor and the blood collector alike.
const std::initializer_list<LookupColumn> kTransfusionStaffColumns = {{"ZWXM00", "姓名", 80, true},
                                                                      {"XKH000", "工号", 80, true},
                                                                      {"YGBH00", "编号", 60, false},
                                                                      {"PYSM00", "拼音首码", 60, false}};
const std::initializer_list<LookupColumn> kTransfusionDiagnosisColumns = {{"ZDMC00", "诊断名称", 180, true},
                                                                          {"ICD100", "ICD10编码", 80, true},
                                                                          {"PYSM00", "拼音首码", 60, false},
                                                                          {"WBSM00", "五笔首码", 60, false}};

// The object name is needed at run time: ToolBtnSaveClick finds the box to focus by the name that
// SaveCheck returns.
QLineEdit* transfusionEdit(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

QComboBox* transfusionCombo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    // Adding items to an empty QComboBox makes the first one current. Setting -1 leaves the box
    // blank, and currentText gives an empty string until something is chosen.
    c->setCurrentIndex(-1);
    return c;
}

// The eight-digit text used for the list's date range and for YJSXRQ; ToolBtnPrintClick tests for
// that length before it splits the day. An invalid date gives an empty string.
QString transfusionDay(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

}  // namespace

TFrmZS_SXSQ00::TFrmZS_SXSQ00(DbSession& db, QWidget* parent, TransfusionRequests::Bridge bridge)
    : TfrmQueryModel(parent), m_db(db), m_bridge(std::move(bridge))
{
    setObjectName(QStringLiteral("FrmZS_SXSQ00"));
    setWindowTitle(QStringLiteral("输血申请单"));
    // Comes before setBrowse, which touches the buttons, panel and grids made here. The rules
    // object below starts with default settings; FormShow replaces it with one holding the
    // settings read at that time, and m_bridge stays a member so that it can be passed again.
    build();
    m_rules = std::make_unique<TransfusionRequests>(m_db, TransfusionSettings{}, m_bridge);
    setBrowse();
}

TFrmZS_SXSQ00::~TFrmZS_SXSQ00() = default;

// Puts the tool row on top, the list on the left and the entry panel on the right, and attaches
// the lookups last because each needs its edit box. The boxes and the result grid of a request all
// sit inside PanelEntry, so enabling or disabling that one widget opens or locks them together.
void TFrmZS_SXSQ00::build()
{
    auto* outer = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    const auto tool = [&](QPushButton*& b, const char* name, const char* caption, void (TFrmZS_SXSQ00::*slot)()) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        tools->addWidget(b);
    };
    tool(ToolBtnqry, "ToolBtnqry", "查询", &TFrmZS_SXSQ00::ToolBtnqryClick);
    tool(ToolBtnAdd, "ToolBtnAdd", "增加", &TFrmZS_SXSQ00::ToolBtnAddClick);
    tool(ToolBtnDelete, "ToolBtnDelete", "删除", &TFrmZS_SXSQ00::ToolBtnDeleteClick);
    tool(ToolBtnEdit, "ToolBtnEdit", "修改", &TFrmZS_SXSQ00::ToolBtnEditClick);
    tool(ToolBtnSave, "ToolBtnSave", "保存", &TFrmZS_SXSQ00::ToolBtnSaveClick);
    tool(ToolBtnCancle, "ToolBtnCancle", "取消", &TFrmZS_SXSQ00::ToolBtnCancleClick);
    tool(ToolBtnSend, "ToolBtnSend", "发送", &TFrmZS_SXSQ00::ToolBtnSendClick);
    tool(ToolBtnPrint, "ToolBtnPrint", "打印(&P)", &TFrmZS_SXSQ00::ToolBtnPrintClick);
    tool(ToolBtnExit, "ToolBtnExit", "退出", &TFrmZS_SXSQ00::ToolBtnExitClick);
    tools->addStretch(1);
    outer->addLayout(tools);

    auto* body = new QHBoxLayout;
    auto* listSide = new QVBoxLayout;
    auto* range = new QHBoxLayout;
    DateTimePickerQRQ = new QDateEdit(this);
    DateTimePickerQRQ->setObjectName(QStringLiteral("DateTimePickerQRQ"));
    DateTimePickerZRQ = new QDateEdit(this);
    DateTimePickerZRQ->setObjectName(QStringLiteral("DateTimePickerZRQ"));
    for (QDateEdit* d : {DateTimePickerQRQ, DateTimePickerZRQ})
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    range->addWidget(new QLabel(QStringLiteral("起日期"), this));
    range->addWidget(DateTimePickerQRQ);
    range->addWidget(new QLabel(QStringLiteral("止日期"), this));
    range->addWidget(DateTimePickerZRQ);
    listSide->addLayout(range);
    listSide->addWidget(new QLabel(QStringLiteral("申请单列表"), this));
    DBGridEh1 = new QTableWidget(0, 4, this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels(
        {QStringLiteral("申请单号"), QStringLiteral("病人姓名"), QStringLiteral("状态"), QStringLiteral("挂号号")});
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The signal also fires for a move between columns. Going from row 1, column 0 to row 1,
    // column 2 keeps the same request, so nothing is read again.
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, [this](int row, int, int before, int) {
        if (row != before)
            QuerySXSQAfterScroll();
    });
    listSide->addWidget(DBGridEh1, 1);
    body->addLayout(listSide, 1);

    PanelEntry = new QWidget(this);
    PanelEntry->setObjectName(QStringLiteral("PanelEntry"));
    auto* entry = new QVBoxLayout(PanelEntry);
    auto* patient = new QGroupBox(QStringLiteral("病人基本信息"), PanelEntry);
    auto* pg = new QGridLayout(patient);
    EditBRXM = transfusionEdit(patient, "EditBRXM", true);
    EditXB = transfusionEdit(patient, "EditXB", true);
    EditNL = transfusionEdit(patient, "EditNL", true);
    EditMRN = transfusionEdit(patient, "EditMRN", true);
    EditZYH = transfusionEdit(patient, "EditZYH", true);
    EditKSMC = transfusionEdit(patient, "EditKSMC", true);
    DBEditZDXX = transfusionEdit(patient, "DBEditZDXX");
    EditCHYS = transfusionEdit(patient, "EditCHYS");
    EditSCS = transfusionEdit(patient, "EditSCS");
    ComBoxSXZSD = transfusionCombo(patient, "ComBoxSXZSD", {QStringLiteral("本市"), QStringLiteral("外埠")});
    ComBoxSXJWS = transfusionCombo(patient, "ComBoxSXJWS", {QStringLiteral("无"), QStringLiteral("有")});
    const std::pair<const char*, QWidget*> patientBoxes[] = {
        {"姓名", EditBRXM},          {"性别", EditXB},   {"年龄", EditNL},     {"病历号", EditMRN},
        {"挂号号", EditZYH},         {"科室", EditKSMC}, {"诊断", DBEditZDXX}, {"受血者属地", ComBoxSXZSD},
        {"既往输血史", ComBoxSXJWS}, {"孕", EditCHYS},   {"产", EditSCS}};
    // Three label and box pairs go on a grid row. For i = 4 (挂号号) the row is 4 / 3 = 1 and the
    // label column (4 % 3) * 2 = 2, with its box in column 3.
    int i = 0;
    for (const auto& [caption, w] : patientBoxes) {
        pg->addWidget(new QLabel(QString::fromUtf8(caption), patient), i / 3, (i % 3) * 2);
        pg->addWidget(w, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    entry->addWidget(patient);

    auto* info = new QGroupBox(QStringLiteral("输血信息"), PanelEntry);
    auto* ig = new QGridLayout(info);
    DateTimePickerSXRQ = new QDateEdit(info);
    DateTimePickerSXRQ->setObjectName(QStringLiteral("DateTimePickerSXRQ"));
    DateTimePickerSXRQ->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    DateTimePicker1 = new QTimeEdit(info);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    ComBoxSXMD = transfusionCombo(info, "ComBoxSXMD", {QStringLiteral("输血"), QStringLiteral("备血")});
    ComboBoxSxCF = transfusionCombo(info, "ComboBoxSxCF", {});
    DBEditSXYDL = transfusionEdit(info, "DBEditSXYDL");
    ComboBoxSXDW =
        transfusionCombo(info, "ComboBoxSXDW", {QStringLiteral("ml"), QStringLiteral("u"), QStringLiteral("治疗单位")});
    ComboBoxSXXZ = transfusionCombo(info, "ComboBoxSXXZ", {});
    DBEditSQYS = transfusionEdit(info, "DBEditSQYS");
    DBEditSHYS = transfusionEdit(info, "DBEditSHYS");
    InputEditBDE1 = transfusionEdit(info, "InputEditBDE1");
    Edit_SQZT = transfusionEdit(info, "Edit_SQZT", true);
    const std::pair<const char*, QWidget*> infoBoxes[] = {{"预定输血日期", DateTimePickerSXRQ},
                                                          {"时间", DateTimePicker1},
                                                          {"输血目的", ComBoxSXMD},
                                                          {"预定输血成分", ComboBoxSxCF},
                                                          {"预定输血量", DBEditSXYDL},
                                                          {"单位", ComboBoxSXDW},
                                                          {"输血性质", ComboBoxSXXZ},
                                                          {"申请医生", DBEditSQYS},
                                                          {"审核医生", DBEditSHYS},
                                                          {"采血员", InputEditBDE1},
                                                          {"状态", Edit_SQZT}};
    // The count starts again because this group has a grid of its own.
    i = 0;
    for (const auto& [caption, w] : infoBoxes) {
        ig->addWidget(new QLabel(QString::fromUtf8(caption), info), i / 3, (i % 3) * 2);
        ig->addWidget(w, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    entry->addWidget(info);

    auto* results = new QGroupBox(QStringLiteral("受血者检验结果"), PanelEntry);
    auto* rl = new QVBoxLayout(results);
    DBGridEh2 = new QTableWidget(0, 2, results);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setHorizontalHeaderLabels({QStringLiteral("检验项目"), QStringLiteral("检验结果")});
    DBGridEh2->horizontalHeader()->setStretchLastSection(true);
    rl->addWidget(DBGridEh2);
    BitBtn1 = new QPushButton(QStringLiteral("读检验结果"), results);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmZS_SXSQ00::BitBtn1Click);
    rl->addWidget(BitBtn1);
    entry->addWidget(results);
    body->addWidget(PanelEntry, 2);
    outer->addLayout(body, 1);

    // The lambda captures the window, so each call tests the Mode of that moment. A plain bool
    // passed here would stay at its value from build.
    const auto entering = [this] { return Mode != QLatin1String("BROWSE"); };
    SQYSLookup = new OverlayLookup(DBEditSQYS, "edSQYSXM", QStringLiteral("BM_YGBM00"), kTransfusionStaffColumns,
                                   "YGBH00", 2, entering);
    // Keeps staff whose ygxz00 contains a 1 and whose czbz00 is not 2: "013" passes the first
    // test, "02" does not. A null in either column also drops the row, since the SQL comparison is
    // then not true. The reviewing doctor has the same filter; the collector has only the second
    // condition.
    SQYSLookup->setFilter(QStringLiteral("strpos(ygxz00,'1')>0 and czbz00<>'2'"));
    SHYSLookup = new OverlayLookup(DBEditSHYS, "edSHYSXM", QStringLiteral("BM_YGBM00"), kTransfusionStaffColumns,
                                   "YGBH00", 2, entering);
    SHYSLookup->setFilter(QStringLiteral("strpos(ygxz00,'1')>0 and czbz00<>'2'"));
    SHYSLookup->OnChosen = [this] { ComboBoxSXXZ->setFocus(Qt::OtherFocusReason); };
    CollectorLookup = new OverlayLookup(InputEditBDE1, "InputEditBDE1Lookup", QStringLiteral("BM_YGBM00"),
                                        kTransfusionStaffColumns, "YGBH00", 2, entering);
    CollectorLookup->setFilter(QStringLiteral("czbz00<>'2'"));
    ZDXXLookup = new OverlayLookup(DBEditZDXX, "IedtZDM000", QStringLiteral("vw_XT_ICD900"),
                                   kTransfusionDiagnosisColumns, "ICD100", 1, entering);
    for (OverlayLookup* l : {SQYSLookup, SHYSLookup, CollectorLookup, ZDXXLookup})
        l->setSession(&m_db);
}

// Resets the form for an opening and returns false when the settings give a refusal text, which
// makes OpenForVisit stop. A catalogue that can't be read is reported but doesn't end the opening;
// the combos then keep what they held when the error came.
bool TFrmZS_SXSQ00::FormShow()
{
    TfrmQueryModel::FormShow();
    for (QComboBox* c : {ComBoxSXZSD, ComBoxSXJWS, ComBoxSXMD})
        c->setCurrentIndex(-1);
    Edit_SQZT->clear();
    VisitId = DbId();
    const QDate today = ServerNow().date();
    for (QDateEdit* d : {DateTimePickerQRQ, DateTimePickerZRQ, DateTimePickerSXRQ})
        d->setDate(today);
    // The unit starts at "ml", the first of the three entries, while the other choices start
    // blank.
    ComboBoxSXDW->setCurrentIndex(0);
    // Built anew at each showing, so settings changed since the last one take effect. It has to
    // precede the uses of m_rules->Settings() below, which would otherwise see the former values.
    m_rules = std::make_unique<TransfusionRequests>(m_db, TransfusionSettings::Read(), m_bridge);
    try {
        ComboBoxSxCF->clear();
        auto c = m_db.exec(QStringLiteral("SELECT SXCFMC FROM VW_XK_SXCFBM ORDER BY SXCFBM"));
        while (c.next())
            ComboBoxSxCF->addItem(c.text(0).trimmed());
        ComboBoxSXXZ->clear();
        auto n = m_db.exec(QStringLiteral("SELECT SXXZMC FROM VW_XK_SXXZBM ORDER BY SXXZBM"));
        while (n.next())
            ComboBoxSXXZ->addItem(n.text(0).trimmed());
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
    // Filling a box made its first entry current. Without these two lines the first component and
    // the first nature would look chosen and entered() would take them over.
    ComboBoxSxCF->setCurrentIndex(-1);
    ComboBoxSXXZ->setCurrentIndex(-1);
    // Only a capital Y shows the button: "Y " passes after trimming, "y" does not.
    BitBtn1->setVisible(m_rules->Settings().autoRead.trimmed() == QLatin1String("Y"));
    const QString refusal = m_rules->Settings().Refusal();
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return false;
    }
    return true;
}

// The order is fixed: FormShow clears VisitId and builds the rules object, so the visit can be set
// only after it. getTQBRXX then needs VisitId to find the patient, and ToolBtnAddClick refuses to
// start a request without one.
bool TFrmZS_SXSQ00::OpenForVisit(DbId visit, int loginDept, const QString& empName)
{
    m_loginDept = loginDept;
    m_empName = empName;
    if (!FormShow())
        return false;
    VisitId = visit;
    getTQBRXX();
    ToolBtnAddClick();
    return true;
}

void TFrmZS_SXSQ00::getTQBRXX()
{
    try {
        m_patient = m_rules->Patient(VisitId);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    EditBRXM->setText(m_patient.XM0000);
    EditXB->setText(m_patient.XB0000);
    EditNL->setText(m_patient.NL0000);
    EditMRN->setText(m_patient.MRN000);
    EditKSMC->setText(m_patient.KSMC00);
    EditZYH->setText(m_patient.ZYH000);
    ComBoxSXZSD->setCurrentIndex(ComBoxSXZSD->findText(m_patient.SXZSD0));
    DBEditZDXX->setText(m_patient.LCZDMC);
    EditCHYS->setText(m_patient.CHYS00);
    EditSCS->setText(m_patient.SCS000);
    // The transfusion history is left blank here, unlike the boxes filled from m_patient around
    // it.
    ComBoxSXJWS->setCurrentIndex(-1);
    // Has to be set before the query below, which lists requests by PatientId.
    PatientId = m_patient.BRID00;
    ToolBtnqryClick();
}

// Rereads the list for the date range and PatientId. Assigning m_list makes pointers taken earlier
// from Current() invalid, so callers that want to select the same request again copy its number
// first. After a database error the list is emptied, so no rows of an earlier query remain.
void TFrmZS_SXSQ00::ToolBtnqryClick()
{
    try {
        m_list = m_rules->List(transfusionDay(DateTimePickerQRQ->date()), transfusionDay(DateTimePickerZRQ->date()),
                               PatientId);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        m_list.clear();
    }
    // Comes before fillList, whose last step is QuerySXSQAfterScroll: with Mode still ADD or EDIT,
    // that would take its branch for abandoned entry instead of showing the request.
    setBrowse();
    fillList({});
}

// The grid row serves as the index into m_list, which holds because fillList writes the rows in
// list order. The upper bound matters while m_list has been replaced but the grid not yet
// refilled, as in the setBrowse call of ToolBtnqryClick. The pointer is good only until m_list
// changes.
const TransfusionRequest* TFrmZS_SXSQ00::Current() const
{
    const int row = currentRow();
    return row >= 0 && row < int(m_list.size()) ? &m_list[size_t(row)] : nullptr;
}

int TFrmZS_SXSQ00::currentRow() const
{
    return DBGridEh1->currentRow();
}

// Rebuilds the grid from m_list and selects the request numbered locate. With an empty or unknown
// number the first row is selected. Signals are blocked because changing the rows and the current
// cell would run QuerySXSQAfterScroll in the middle of the refill; it is called once at the end
// instead.
void TFrmZS_SXSQ00::fillList(const QString& locate)
{
    const QSignalBlocker quiet(DBGridEh1);
    DBGridEh1->setRowCount(int(m_list.size()));
    // For an empty list -1 leaves the grid with no current cell. Current() then gives null and
    // QuerySXSQAfterScroll returns without touching the boxes.
    int at = m_list.empty() ? -1 : 0;
    for (int r = 0; r < int(m_list.size()); ++r) {
        const TransfusionRequest& q = m_list[size_t(r)];
        // Codes 1, 2 and 3 have their own names and anything else reads 录入. showRequest holds the
        // same mapping, so a new state has to be added in both places.
        const QString stateName = q.SQZT00 == u"1"   ? QStringLiteral("申请")
                                  : q.SQZT00 == u"2" ? QStringLiteral("配血")
                                  : q.SQZT00 == u"3" ? QStringLiteral("发血")
                                                     : QStringLiteral("录入");
        const QStringList cells{q.SQDH00, q.BRXM00, stateName, q.ZYH000};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (q.SQZT00 != u"0")
                item->setForeground(Qt::red);
            DBGridEh1->setItem(r, c, item);
        }
        if (!locate.isEmpty() && q.SQDH00 == locate)
            at = r;
    }
    DBGridEh1->setCurrentCell(at, 0);
    QuerySXSQAfterScroll();
}

void TFrmZS_SXSQ00::showRequest(const TransfusionRequest& r)
{
    EditBRXM->setText(r.BRXM00);
    EditXB->setText(r.XB0000);
    EditNL->setText(r.NL0000);
    EditMRN->setText(r.MRN000);
    EditZYH->setText(r.ZYH000);
    EditKSMC->setText(r.KSMC00);
    // findText gives -1 for a text that isn't among the entries, which blanks the box. The same
    // goes for the purpose, component, unit and nature below.
    ComBoxSXZSD->setCurrentIndex(ComBoxSXZSD->findText(r.SXZSD0));
    // SFJWSX stores the index of the entry: "0" selects 无, "1" selects 有, and an empty value
    // leaves the box blank. entered() writes it back the same way, so the order of the two entries
    // must not change.
    ComBoxSXJWS->setCurrentIndex(r.SFJWSX.isEmpty() ? -1 : r.SFJWSX.toInt());
    DBEditZDXX->setText(r.LCZDMC);
    EditCHYS->setText(r.CHYS00);
    EditSCS->setText(r.SCS000);
    ComBoxSXMD->setCurrentIndex(ComBoxSXMD->findText(r.SXMD00));
    ComboBoxSxCF->setCurrentIndex(ComboBoxSxCF->findText(r.SXCF00));
    ComboBoxSXDW->setCurrentIndex(ComboBoxSXDW->findText(r.SXDW00));
    ComboBoxSXXZ->setCurrentIndex(ComboBoxSXXZ->findText(r.SXSZ00));
    DBEditSXYDL->setText(r.SXSL00);
    // The request has a code field only for the requesting doctor. The reviewer and the collector
    // are kept by name, so their lookups get an empty code.
    SQYSLookup->SetChosen(r.SQYSXM, r.SQYSBH.trimmed());
    SHYSLookup->SetChosen(r.SHYSXM, {});
    CollectorLookup->SetChosen(r.CXRXM0, {});
    // A planned day that is empty or not in yyyyMMdd form falls back to the server's current day.
    const QDate planned = QDate::fromString(r.YJSXRQ, QStringLiteral("yyyyMMdd"));
    DateTimePickerSXRQ->setDate(planned.isValid() ? planned : ServerNow().date());
    const QTime time = QTime::fromString(r.YJSRSJ, QStringLiteral("HH:mm:ss"));
    if (time.isValid())
        DateTimePicker1->setTime(time);
    const QString stateName = r.SQZT00 == u"1"   ? QStringLiteral("申请")
                              : r.SQZT00 == u"2" ? QStringLiteral("配血")
                              : r.SQZT00 == u"3" ? QStringLiteral("发血")
                                                 : QStringLiteral("录入");
    Edit_SQZT->setText(stateName);
}

void TFrmZS_SXSQ00::showResults(const std::vector<TransfusionResult>& lines)
{
    // Kept beside the grid in the same row order, because resultLines puts the typed values back
    // by row number.
    m_results = lines;
    DBGridEh2->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        auto* name = new QTableWidgetItem(lines[size_t(r)].JYXMMC);
        // Only the result column may be typed in. Whether typing is possible at all is decided by
        // the edit triggers that setBrowse and setEntryMode set.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        DBGridEh2->setItem(r, 0, name);
        DBGridEh2->setItem(r, 1, new QTableWidgetItem(lines[size_t(r)].JYJG00));
    }
}

// Runs after each change of the current request, either from the grid's signal or from the end of
// fillList. In browse mode it shows the request and reads its results. The row numbered "-1" is
// the one being added; returning for it keeps the boxes the user is typing in.
void TFrmZS_SXSQ00::QuerySXSQAfterScroll()
{
    const TransfusionRequest* r = Current();
    if (!r)
        return;
    if (r->SQDH00 == QLatin1String("-1"))
        return;
    if (Mode != QLatin1String("BROWSE")) {
        // Moving to another request drops the changes of the one being entered.
        const QString number = r->SQDH00;
        // A new request has its own row at the end of the list, which must go. An edited one needs
        // no undo, since m_list still holds the loaded values. The fillList below calls this
        // method again, now in browse mode, and so shows the chosen request.
        if (!m_list.empty() && m_list.back().SQDH00 == QLatin1String("-1"))
            m_list.pop_back();
        setBrowse();
        fillList(number);
        return;
    }
    showRequest(*r);
    ToolBtnSend->setEnabled(r->SQZT00 == QLatin1String("0"));
    try {
        showResults(m_rules->Results(*r));
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
}

// Locks the entry panel and frees the list buttons; setEntryMode is its counterpart. Send is open
// only for a selected request in state 0, and QuerySXSQAfterScroll applies the same test again
// when the selection changes.
void TFrmZS_SXSQ00::setBrowse()
{
    Mode = QStringLiteral("BROWSE");
    Editing = false;
    PanelEntry->setEnabled(false);
    for (QPushButton* b : {ToolBtnqry, ToolBtnAdd, ToolBtnEdit, ToolBtnDelete, ToolBtnExit, ToolBtnPrint})
        b->setEnabled(true);
    const TransfusionRequest* r = Current();
    ToolBtnSend->setEnabled(r && r->SQZT00 == QLatin1String("0"));
    ToolBtnCancle->setEnabled(false);
    ToolBtnSave->setEnabled(false);
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Closes the list buttons, so only save, cancel or picking another row in the list leads out of
// entry. Editing is not set here; the add and edit handlers set it after this call.
void TFrmZS_SXSQ00::setEntryMode(const QString& mode)
{
    Mode = mode;
    PanelEntry->setEnabled(true);
    for (QPushButton* b : {ToolBtnqry, ToolBtnAdd, ToolBtnEdit, ToolBtnDelete, ToolBtnExit, ToolBtnPrint, ToolBtnSend})
        b->setEnabled(false);
    ToolBtnCancle->setEnabled(true);
    ToolBtnSave->setEnabled(true);
    DBGridEh2->setEditTriggers(QAbstractItemView::AllEditTriggers);
}

// Starts a request as an extra last row of m_list, prefilled from the boxes and m_patient, and
// reads the visit's lab results into the result grid. Nothing is stored until ToolBtnSaveClick.
// Without a visit it warns and stays in browse mode.
void TFrmZS_SXSQ00::ToolBtnAddClick()
{
    if (VisitId.isNone() || VisitId.value() == 0) {
        ShowWarning(QStringLiteral("请先在病人列表选择需要操作的病人!"));
        setBrowse();
        return;
    }
    TransfusionRequest r;
    r.BRXM00 = EditBRXM->text();
    r.XB0000 = EditXB->text();
    r.NL0000 = EditNL->text();
    r.MRN000 = EditMRN->text();
    r.KSMC00 = EditKSMC->text();
    r.ZYH000 = EditZYH->text();
    r.SXZSD0 = ComBoxSXZSD->currentText();
    r.LCZDMC = DBEditZDXX->text();
    r.CHYS00 = EditCHYS->text();
    r.SCS000 = EditSCS->text();
    r.CSRQ00 = m_patient.CSRQ00;
    r.BRID00 = PatientId;
    r.ZYID00 = VisitId;
    r.YJSXRQ = transfusionDay(ServerNow().date());
    m_list.push_back(r);
    {
        const QSignalBlocker quiet(DBGridEh1);
        // The new row is found by the number "-1", for which QuerySXSQAfterScroll returns early,
        // so the texts in the boxes are not overwritten.
        fillList(QStringLiteral("-1"));
    }
    Edit_SQZT->setText(QStringLiteral("录入"));
    DateTimePickerSXRQ->setDate(ServerNow().date());
    try {
        showResults(m_rules->LabResults(VisitId));
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
    // Must come before setFocus, because Qt does not give focus to a box inside a disabled panel.
    setEntryMode(QStringLiteral("ADD"));
    Editing = true;
    ComBoxSXZSD->setFocus(Qt::OtherFocusReason);
}

void TFrmZS_SXSQ00::ToolBtnEditClick()
{
    const TransfusionRequest* r = Current();
    if (!r || r->SQDH00 == QLatin1String("-1"))
        return;
    setEntryMode(QStringLiteral("EDIT"));
    Editing = true;
}

// A cancelled addition only removes its row from m_list and selects the first request, without
// reading the database. A cancelled edit rereads the list and then selects the same request again
// by the number copied beforehand.
void TFrmZS_SXSQ00::ToolBtnCancleClick()
{
    const TransfusionRequest* r = Current();
    const QString number = r ? r->SQDH00 : QString();
    if (Mode == QLatin1String("ADD")) {
        if (!m_list.empty() && m_list.back().SQDH00 == QLatin1String("-1"))
            m_list.pop_back();
        setBrowse();
        fillList({});
        return;
    }
    ToolBtnqryClick();
    fillList(number);
}

// Starts from a copy of the selected request, so fields not read from a box here, such as the
// request number, age and birth date, pass through unchanged. For an addition that copy is the
// "-1" row filled by ToolBtnAddClick.
TransfusionRequest TFrmZS_SXSQ00::entered() const
{
    TransfusionRequest r = Current() ? *Current() : TransfusionRequest{};
    r.BRXM00 = EditBRXM->text().trimmed();
    r.XB0000 = EditXB->text().trimmed();
    r.MRN000 = EditMRN->text().trimmed();
    r.ZYH000 = EditZYH->text().trimmed();
    r.KSMC00 = EditKSMC->text().trimmed();
    r.SXZSD0 = ComBoxSXZSD->currentText();
    // A blank choice is kept as an empty string, so it stays distinct from "0", which means 无.
    r.SFJWSX = ComBoxSXJWS->currentIndex() < 0 ? QString() : QString::number(ComBoxSXJWS->currentIndex());
    r.LCZDMC = DBEditZDXX->text().trimmed();
    r.CHYS00 = EditCHYS->text().trimmed();
    r.SCS000 = EditSCS->text().trimmed();
    r.SXMD00 = ComBoxSXMD->currentText();
    r.SXCF00 = ComboBoxSxCF->currentText();
    r.SXSL00 = DBEditSXYDL->text().trimmed();
    r.SXDW00 = ComboBoxSXDW->currentText();
    r.SXSZ00 = ComboBoxSXXZ->currentText();
    r.SQYSXM = DBEditSQYS->text().trimmed();
    r.SQYSBH = SQYSLookup->Code();
    r.SHYSXM = DBEditSHYS->text().trimmed();
    r.CXRXM0 = InputEditBDE1->text().trimmed();
    r.YJSXRQ = transfusionDay(DateTimePickerSXRQ->date());
    r.YJSRSJ = DateTimePicker1->time().toString(QStringLiteral("HH:mm:ss"));
    // A request without its own patient or visit id takes those of the window; ids already present
    // are never replaced.
    if (r.BRID00.isNone())
        r.BRID00 = PatientId;
    if (r.ZYID00.isNone())
        r.ZYID00 = VisitId;
    return r;
}

// Takes the lines last shown and replaces only the result texts with what the grid now holds. A
// cell without an item keeps the earlier value, and the item names always come from m_results.
std::vector<TransfusionResult> TFrmZS_SXSQ00::resultLines() const
{
    std::vector<TransfusionResult> lines = m_results;
    for (int r = 0; r < int(lines.size()) && r < DBGridEh2->rowCount(); ++r)
        if (QTableWidgetItem* item = DBGridEh2->item(r, 1))
            lines[size_t(r)].JYJG00 = item->text().trimmed();
    return lines;
}

void TFrmZS_SXSQ00::ToolBtnSaveClick()
{
    if (Mode == QLatin1String("BROWSE"))
        return;
    const TransfusionRequest r = entered();
    const TransfusionRequests::Missing missing = TransfusionRequests::SaveCheck(r);
    if (!missing.message.isEmpty()) {
        ShowWarning(missing.message);
        // The check names the missing box by its object name, so renaming a widget in build would
        // leave the warning without the move of focus.
        if (auto* box = findChild<QWidget*>(missing.box))
            box->setFocus(Qt::OtherFocusReason);
        return;
    }
    const std::vector<TransfusionResult> results = resultLines();
    const QString number = m_rules->Save(r, Mode == QLatin1String("ADD"), Editing ? &results : nullptr, m_loginDept,
                                         m_empName, windowTitle());
    // An empty number means nothing was saved. The form then stays in entry mode with the typed
    // values, so the user can go on from there.
    if (number.isEmpty())
        return;
    ToolBtnqryClick();
    // The query has selected the first row; this moves to the saved request if it lies within the
    // date range, and otherwise the first row stays selected.
    fillList(number);
}

// The number "-1" marks a request that is not stored yet, so there is nothing to delete. The list
// is reread only when Delete reports success; otherwise the selection stays as it was.
void TFrmZS_SXSQ00::ToolBtnDeleteClick()
{
    const TransfusionRequest* r = Current();
    if (!r || r->SQDH00 == QLatin1String("-1"))
        return;
    if (m_rules->Delete(r->SQDH00, m_loginDept, windowTitle()))
        ToolBtnqryClick();
}

void TFrmZS_SXSQ00::ToolBtnSendClick()
{
    const TransfusionRequest* r = Current();
    if (!r || r->SQDH00 == QLatin1String("-1"))
        return;
    // Copied because ToolBtnqryClick replaces m_list, after which r points to a row that no longer
    // exists.
    const QString number = r->SQDH00;
    if (m_rules->Send(number, m_loginDept, windowTitle())) {
        ToolBtnqryClick();
        fillList(number);
    }
}

// Prints the selected request through the template file in the program folder. The template gets
// two datasets: the request's row of VW_XK_SXSQ00, and a single row of ready-made texts whose
// columns are named after the memos. A missing or unreadable template ends in a warning before the
// database is touched.
void TFrmZS_SXSQ00::ToolBtnPrintClick()
{
    const TransfusionRequest* r = Current();
    if (!r || r->SQDH00 == QLatin1String("-1"))
        return;
    const QString name = QStringLiteral("输血申请单.fr3");
    QFile file(ProgramFile(name));
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        ShowWarning(QStringLiteral("不存在文件\"输血申请单.fr3\""));
        return;
    }
    try {
        ReportEngine report;
        if (!report.LoadFromStream(file.readAll(), name)) {
            ShowWarning(report.LastError());
            return;
        }
        auto row = std::make_shared<TemplateDataset>();
        row->open(m_db, QStringLiteral("select * from VW_XK_SXSQ00 where SQDH00=?"), {r->SQDH00});
        const TransfusionRequest q = m_rules->Read(r->SQDH00);
        QString lines;
        // The conditions on A stand in the join and not in WHERE, so an item of the report
        // registration without a stored result still gets its line. The three values follow the
        // order of the question marks: visit, request number, registration. A registration setting
        // that isn't a number becomes 0.
        auto res =
            m_db.exec({QStringLiteral("SELECT B.JYXMMC, A.JYJG00 FROM XK_JYBGXM B LEFT JOIN XK_SQDJG0 A "
                                      "ON A.BGXMID=B.BGXMID AND A.ZYID00=? AND A.SQDH00=? WHERE B.BGDJID=? "
                                      "ORDER BY B.JYXMBH"),
                       {q.ZYID00.toDb(), q.SQDH00, m_rules->Settings().reportRegistration.trimmed().toLongLong()}});
        while (res.next())
            lines += res.text(0).trimmed() + QStringLiteral(":") + res.text(1).trimmed() + QStringLiteral("\n \n");
        // Puts points into an eight-character day, YYYYMMDD giving YYYY.MM.DD. With any other
        // length the day is left out and only the time is printed.
        const QString day = q.YJSXRQ.size() == 8 ? q.YJSXRQ.left(4) + QLatin1Char('.') + q.YJSXRQ.mid(4, 2) +
                                                       QLatin1Char('.') + q.YJSXRQ.mid(6, 2)
                                                 : QString();
        // Paired by position with texts below, 17 entries each, and not in the order of the memo
        // numbers: the 11th, Memo26, takes the transfusion history and the 14th, Memo25, takes
        // SXZSD0. A field added here needs its text at the same place there.
        const QStringList fields{QStringLiteral("Memo4"),  QStringLiteral("Memo6"),  QStringLiteral("Memo8"),
                                 QStringLiteral("Memo10"), QStringLiteral("Memo12"), QStringLiteral("Memo14"),
                                 QStringLiteral("Memo16"), QStringLiteral("Memo18"), QStringLiteral("Memo20"),
                                 QStringLiteral("Memo22"), QStringLiteral("Memo26"), QStringLiteral("Memo28"),
                                 QStringLiteral("Memo30"), QStringLiteral("Memo25"), QStringLiteral("Memo32"),
                                 QStringLiteral("Memo34"), QStringLiteral("Memo61")};
        const QString history = q.SFJWSX == u"1" ? QStringLiteral("有") : QStringLiteral("无");
        const QStringList texts{day + QLatin1Char(' ') + q.YJSRSJ,
                                q.BRXM00,
                                q.XB0000,
                                q.NL0000,
                                q.MRN000,
                                q.KSMC00,
                                q.BQMC00,
                                q.CH0000,
                                q.LCZDMC,
                                q.SXMD00,
                                history,
                                q.CHYS00,
                                q.SCS000,
                                q.SXZSD0,
                                q.SXCF00,
                                q.SXSL00 + QLatin1Char(' ') + q.SXDW00,
                                lines};
        std::vector<TemplateDataset::Value> values;
        for (const QString& t : texts)
            values.push_back({TemplateDataset::Text, t});
        auto memos = std::make_shared<TemplateDataset>();
        // One row only: values holds the texts as its columns.
        memos->setRows(fields, {values});
        report.SetDataset(ReportEngine::MainDatasetName(), row);
        report.SetDataset(ReportEngine::TitleDatasetName(), memos);
        report.ShowReport(this);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
}

// Replaces the lines in the result grid, typed values included, with the lab results of the
// request's own visit, or of the window's visit when the request has none. Nothing is stored until
// the save. The button lies in PanelEntry, so it can be pressed only during entry.
void TFrmZS_SXSQ00::BitBtn1Click()
{
    const TransfusionRequest* r = Current();
    const DbId visit = r && !r->ZYID00.isNone() ? r->ZYID00 : VisitId;
    try {
        showResults(m_rules->LabResults(visit));
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    Editing = true;
}

// Makes Enter walk through the entry boxes in working order. Other keys go to the base class, and
// so does Enter in a box that starts no pair, such as the diagnosis or the blood collector.
bool TFrmZS_SXSQ00::FormKeyDown(QKeyEvent* e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return TfrmQueryModel::FormKeyDown(e);
    // The walk passes over boxes that are usually left as they are: from the planned day it goes
    // to the purpose and not to the time, and from the amount to the nature and not to the unit.
    const std::pair<QWidget*, QWidget*> walk[] = {
        {ComBoxSXZSD, DBEditZDXX},     {ComBoxSXJWS, EditCHYS},          {EditCHYS, EditSCS},
        {EditSCS, DateTimePickerSXRQ}, {DateTimePickerSXRQ, ComBoxSXMD}, {DateTimePicker1, ComBoxSXMD},
        {ComBoxSXMD, ComboBoxSxCF},    {ComboBoxSxCF, DBEditSXYDL},      {DBEditSXYDL, ComboBoxSXXZ},
        {ComboBoxSXXZ, DBEditSQYS},    {ComboBoxSXDW, DBEditSQYS},       {DBEditSQYS, DBEditSHYS},
        {DBEditSHYS, InputEditBDE1}};
    QWidget* focused = QApplication::focusWidget();
    // The ancestor test covers composite widgets, where the focus may sit on an inner editor and
    // not on the box listed in the walk.
    for (const auto& [from, to] : walk)
        if (focused && (focused == from || from->isAncestorOf(focused))) {
            to->setFocus(Qt::TabFocusReason);
            return true;
        }
    return TfrmQueryModel::FormKeyDown(e);
}

// The button is disabled during entry, so leaving through it takes a save or a cancel first.
void TFrmZS_SXSQ00::ToolBtnExitClick()
{
    close();
}

/*
 * Finds an outpatient by card or by number, record number and name, shows three lists of charges
 * awaiting correction, and corrects the selected one. ReadCard and FindClick set the conditions
 * and hand over to Search, which takes the patient from the first registration found and goes on
 * to LoadLists. The rows are kept beside the grids that show them, with a grid's current row as
 * the index into its list. OkClick runs Correct, which asks for a reason and an approver in the
 * dialog defined first, and reloads the lists unless the database failed.
 */
#include "registration/FeeCorrectionWindow.h"
#include "login/ProgramSettings.h"
#include "registration/FeeCorrectionStore.h"

#include "common/Checks.h"
#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// One grid column: field is the upper-case key looked up in a CorrectionRow, title the UTF-8
// header text.
struct CorrectionColumn {
    const char* field;
    const char* title;
};

// Builds an empty read-only grid where one whole row is selected at a time, since a correction
// works on a single current row.
QTableWidget* correctionGrid(QWidget* parent, const QString& name, std::initializer_list<CorrectionColumn> columns)
{
    auto* g = new QTableWidget(0, int(columns.size()), parent);
    g->setObjectName(name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList titles, fields;
    for (const auto& c : columns) {
        titles << QString::fromUtf8(c.title);
        fields << QString::fromLatin1(c.field);
    }
    g->setHorizontalHeaderLabels(titles);
    // The field names travel with the grid in column order, so fillCorrectionGrid can fill any
    // grid built here without knowing its columns.
    g->setProperty("fields", fields);
    return g;
}

// Replaces the grid's contents: column c shows the value under fields[c], and a key missing from
// the row gives an empty cell.
void fillCorrectionGrid(QTableWidget* g, const std::vector<QHash<QString, QString>>& rows)
{
    const QStringList fields = g->property("fields").toStringList();
    // Without the blocker, refilling would emit currentCellChanged and run showDetail's query in
    // the middle of the fill. The price is that showList must call showDetail itself afterwards.
    const QSignalBlocker block(g);
    g->clearContents();
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < fields.size(); ++c)
            g->setItem(r, c, new QTableWidgetItem(rows[size_t(r)].value(fields[c])));
    // Three rows leave row 0 current; no rows leave the current row at -1, which showDetail and
    // Correct catch with their range checks.
    if (!rows.empty())
        g->setCurrentCell(0, 0);
}

}  // namespace

// ---- the approver dialog -----------------------------------------------------------------

TfrmZYSF_YJJTK0_TKSH00_REG000::TfrmZYSF_YJJTK0_TKSH00_REG000(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZYSF_YJJTK0_TKSH00_REG000"));
    setWindowTitle(QStringLiteral("退款审核提示"));
    edTKYY00 = new QComboBox(this);
    edTKYY00->setObjectName(QStringLiteral("edTKYY00"));
    // Editable, so a reason outside the three offered can be typed, and so SetKind can preset a
    // text that is not in the list.
    edTKYY00->setEditable(true);
    edTKYY00->addItems(
        {QStringLiteral("病人余额足够"), QStringLiteral("病人现金发生短缺"), QStringLiteral("病人挂床")});
    edTKSHR0 = new QLineEdit(this);
    edTKSHR0->setObjectName(QStringLiteral("edTKSHR0"));
    edTKSHSJ = new QDateTimeEdit(ServerNow(), this);
    edTKSHSJ->setObjectName(QStringLiteral("edTKSHSJ"));
    lblReason = new QLabel(this);
    lblReason->setObjectName(QStringLiteral("lblReason"));
    lblDate = new QLabel(QStringLiteral("审核时间:"), this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    auto* form = new QGridLayout;
    form->addWidget(lblReason, 0, 0);
    form->addWidget(edTKYY00, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("审核人:"), this), 1, 0);
    form->addWidget(edTKSHR0, 1, 1);
    form->addWidget(lblDate, 2, 0);
    form->addWidget(edTKSHSJ, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnExit);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);
    connect(BtnConfirm, &QPushButton::clicked, this, &TfrmZYSF_YJJTK0_TKSH00_REG000::BtnConfirmClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Words the dialog for one kind of approval and presets its answers. With "更正" the title becomes
// "更正审核", the label "更正原因:", the reason "更正" and the approver the logged-in employee, while the
// date row is hidden. Confirming without typing then passes, provided the login has a name.
void TfrmZYSF_YJJTK0_TKSH00_REG000::SetKind(const QString& kind)
{
    m_kind = kind;
    setWindowTitle(kind + QStringLiteral("审核"));
    lblReason->setText(kind + QStringLiteral("原因:"));
    edTKSHR0->setText(Login().CurEmpName);
    // On an editable box this sets the text itself; on a fixed one it would do nothing for a kind
    // missing from the items.
    edTKYY00->setCurrentText(kind);
    const bool dated = kind == QLatin1String("退款") || kind == QLatin1String("作废");
    lblDate->setVisible(dated);
    edTKSHSJ->setVisible(dated);
}

// The text is returned as it stands in the box; BtnConfirmClick trims it just for its emptiness
// test.
QString TfrmZYSF_YJJTK0_TKSH00_REG000::Reason() const
{
    return edTKYY00->currentText();
}

QString TfrmZYSF_YJJTK0_TKSH00_REG000::Approver() const
{
    return edTKSHR0->text();
}

// Accepts the dialog once reason and approver both hold more than blanks. The reason is tested
// first; a failed test puts the focus on the field concerned and leaves the dialog open.
void TfrmZYSF_YJJTK0_TKSH00_REG000::BtnConfirmClick()
{
    if (edTKYY00->currentText().trimmed().isEmpty()) {
        MessageBoxes().msgBox(QStringLiteral("请输入") + m_kind + QStringLiteral("原因!"), IMessageBoxes::Information,
                              QStringLiteral("提示"));
        edTKYY00->setFocus();
        return;
    }
    if (edTKSHR0->text().trimmed().isEmpty()) {
        MessageBoxes().msgBox(QStringLiteral("请输入审核人!"), IMessageBoxes::Information, QStringLiteral("提示"));
        edTKSHR0->setFocus();
        return;
    }
    if (Program().DBHospitalID == QLatin1String("615839"))
        MessageBoxes().msgBox(QStringLiteral("确定作废发票"), IMessageBoxes::Information, QStringLiteral("提示"));
    accept();
}

// ---- the window --------------------------------------------------------------------------

TfrmMZSF_FYXX00_TuiFei::TfrmMZSF_FYXX00_TuiFei(DbSession& db, QWidget* parent)
    : QWidget(parent), m_db(db), m_readCard([&db] { return ReadCardWithAccount(db, QStringLiteral("1")); })
{
    // The window keeps a reference to the session, and the default card reader captures it as
    // well, so the session must outlive the window. SetCardReader can replace the reader.
    setObjectName(QStringLiteral("frmMZSF_FYXX00_TuiFei"));
    setWindowTitle(QStringLiteral("病人费用更正处理"));
    // The window must be created with new. Qt defers the deletion to the event loop, so after
    // close() in LoadLists the callers still return through a living object.
    setAttribute(Qt::WA_DeleteOnClose);
    edICKH00 = new QLineEdit(this);
    edICKH00->setObjectName(QStringLiteral("edICKH00"));
    edICKH00->setReadOnly(true);
    BitBtn1 = new QPushButton(QStringLiteral("读卡(&R)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Both date fields start from one reading of the clock, so the default search covers a single
    // day even if the window opens at midnight.
    const QDate today = ServerNow().date();
    edFromDate = new QDateEdit(today, this);
    edFromDate->setObjectName(QStringLiteral("edFromDate"));
    edToDate = new QDateEdit(today, this);
    edToDate->setObjectName(QStringLiteral("edToDate"));
    edMZH001 = new QLineEdit(this);
    edMZH001->setObjectName(QStringLiteral("edMZH001"));
    edBRBLH01 = new QLineEdit(this);
    edBRBLH01->setObjectName(QStringLiteral("edBRBLH01"));
    edBRXM01 = new QLineEdit(this);
    edBRXM01->setObjectName(QStringLiteral("edBRXM01"));
    edBRXM01->setReadOnly(true);
    btnFidnByTwo = new QPushButton(QStringLiteral("查找(&U)"), this);
    btnFidnByTwo->setObjectName(QStringLiteral("btnFidnByTwo"));
    auto* search = new QGroupBox(QStringLiteral("病人信息查询"), this);
    auto* sg = new QGridLayout(search);
    sg->addWidget(new QLabel(QStringLiteral("就诊卡号"), search), 0, 0);
    sg->addWidget(edICKH00, 0, 1);
    sg->addWidget(BitBtn1, 0, 2);
    sg->addWidget(new QLabel(QStringLiteral("挂号日期:"), search), 0, 3);
    sg->addWidget(edFromDate, 0, 4);
    sg->addWidget(new QLabel(QStringLiteral("至"), search), 0, 5);
    sg->addWidget(edToDate, 0, 6);
    sg->addWidget(new QLabel(QStringLiteral("挂 号 号"), search), 1, 0);
    sg->addWidget(edMZH001, 1, 1);
    sg->addWidget(new QLabel(QStringLiteral("病历号"), search), 1, 2);
    sg->addWidget(edBRBLH01, 1, 3);
    sg->addWidget(new QLabel(QStringLiteral("姓  名"), search), 1, 4);
    sg->addWidget(edBRXM01, 1, 5);
    sg->addWidget(btnFidnByTwo, 1, 6);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The page numbers 0 prescriptions, 1 requests and 2 fee lines are shared by Grids, m_lists,
    // the tab captions, the success messages and the store's page argument. Reordering one of them
    // means reordering the others.
    Grids[0] = correctionGrid(this, QStringLiteral("DBGridCF"),
                              {{"BCCFH0", "被冲处方号"},
                               {"CFLSH0", "处方号"},
                               {"GHH000", "挂号号"},
                               {"BRXM00", "病人姓名"},
                               {"SRRQ00", "输入日期"},
                               {"SRSJ00", "输入时间"},
                               {"CFZJE0", "处方总金额"},
                               {"DJH000", "记账流水号"}});
    DetailGrids[0] = correctionGrid(this, QStringLiteral("DBGridCFMX"),
                                    {{"CFLSH0", "处方号"},
                                     {"YPNM00", "药品编码"},
                                     {"YPMC00", "药品名称"},
                                     {"YPGG00", "药品规格"},
                                     {"CFDW00", "单位"},
                                     {"YPZSL0", "数量"},
                                     {"LSDJ00", "单价"}});
    Grids[1] = correctionGrid(this, QStringLiteral("DBGridYJ"),
                              {{"CXDJH0", "被冲单据号"},
                               {"YJDJH0", "单据号"},
                               {"GHH000", "挂号号"},
                               {"BRXM00", "病人姓名"},
                               {"XB0000", "性别"},
                               {"KDRQ00", "开单日期"},
                               {"KDSJ00", "开单时间"},
                               {"KDKSMC", "开单科室"},
                               {"KDYSXM", "开单医生"}});
    DetailGrids[1] = correctionGrid(this, QStringLiteral("DBGridYJMX"),
                                    {{"YJDJH0", "单据号"},
                                     {"SFXMMC", "项目名称"},
                                     {"XMDJ00", "收费标准"},
                                     {"XMSL00", "数量"},
                                     {"AMOUNT", "合计金额"},
                                     {"ZFJE00", "现金支付"},
                                     {"JZJE00", "记账金额"},
                                     {"GFJE00", "其它支付"},
                                     {"CXBZ00", "冲销标志"}});
    // A fee line has no lines below it, so page 2 has no detail grid; DetailGrids and m_details
    // end at index 1, hence the page < 2 tests.
    Grids[2] = correctionGrid(this, QStringLiteral("DBGridFY"),
                              {{"DJH000", "单据号"},
                               {"XMMC00", "项目名称"},
                               {"XMDJ00", "单价"},
                               {"XMSL00", "数量"},
                               {"HJJE00", "合计金额"},
                               {"ZFJE00", "现金支付"},
                               {"JZJE00", "记账金额"},
                               {"GFJE00", "其它支付"},
                               {"JMJE00", "减免金额"},
                               {"JMSHR0", "审核人"},
                               {"JMYY00", "原因"}});
    const QString captions[3] = {QStringLiteral("待审批的处方项目(&P) "), QStringLiteral("待审批的非处方项目(&F) "),
                                 QStringLiteral("未结算的费用列表(&N) ")};
    for (int p = 0; p < 3; ++p) {
        auto* page = new QWidget(PageControl1);
        auto* pl = new QVBoxLayout(page);
        pl->addWidget(Grids[p], 2);
        if (p < 2) {
            pl->addWidget(DetailGrids[p], 1);
            // p is captured by value because the handler runs long after the loop has ended.
            connect(Grids[p], &QTableWidget::currentCellChanged, this, [this, p] { showDetail(p); });
        }
        PageControl1->addTab(page, captions[p]);
    }
    btnOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Stays disabled until updateOk finds rows on the current tab.
    btnOK->setEnabled(false);
    BitBtn2 = new QPushButton(QStringLiteral("退出(&X)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(BitBtn2);
    auto* main = new QVBoxLayout(this);
    main->addWidget(search);
    main->addWidget(PageControl1, 1);
    main->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmMZSF_FYXX00_TuiFei::ReadCard);
    connect(btnFidnByTwo, &QPushButton::clicked, this, &TfrmMZSF_FYXX00_TuiFei::FindClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmMZSF_FYXX00_TuiFei::OkClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    // Connected last on purpose: adding the first tab already emits currentChanged, and updateOk
    // would then have used btnOK before it was created.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmMZSF_FYXX00_TuiFei::updateOk);
}

// Searches by card alone. Starting from an empty CorrectionSearch drops a number, record number or
// name left by an earlier FindClick; Search itself fills in the dates.
void TfrmMZSF_FYXX00_TuiFei::ReadCard()
{
    m_search = CorrectionSearch();
    const QString card = m_readCard ? m_readCard().trimmed() : QString();
    edICKH00->setText(card);
    m_search.card = card;
    Search();
}

// Searches by the three text conditions, at least one of which must be more than blanks, and
// without a card condition. Afterwards the card field is filled from the patient found.
void TfrmMZSF_FYXX00_TuiFei::FindClick()
{
    const QString ghh = edMZH001->text(), blh = edBRBLH01->text(), name = edBRXM01->text();
    if (ghh.trimmed().isEmpty() && blh.trimmed().isEmpty() && name.trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("病人姓名、病历号、挂号号 不能同时为空"));
        edMZH001->setFocus();
        return;
    }
    m_search = CorrectionSearch();
    m_search.regNo = ghh;
    m_search.recordNo = blh;
    m_search.name = name;
    Search();
    // Search empties the patient id when no registration matches, so there is no card to look up.
    if (m_patientId.isEmpty())
        return;
    try {
        edICKH00->setText(FirstCardNumber(m_db, m_patientId));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

// Starts over for the conditions in m_search: forget the old patient, read the registrations, take
// the patient from the first, load the lists. Rows and grids are emptied before the first query,
// so a database error leaves no earlier patient's charges on show to be corrected.
void TfrmMZSF_FYXX00_TuiFei::Search()
{
    m_name.clear();
    m_sex.clear();
    m_searched = false;
    for (auto& l : m_lists)
        l.clear();
    for (auto& d : m_details)
        d.clear();
    for (int p = 0; p < 3; ++p)
        showList(p);
    // MM is the month in Qt's format, mm would be minutes. The fifth of March ends in 0305, the
    // fixed-width form CorrectionSearch expects.
    m_search.from = edFromDate->date().toString(QStringLiteral("yyyyMMdd"));
    m_search.to = edToDate->date().toString(QStringLiteral("yyyyMMdd"));
    std::vector<Row> found;
    try {
        found = CorrectionRegistrations(m_db, m_search);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (found.empty()) {
        MessageBoxes().msgBox(QStringLiteral("系统未找到该持卡病人的信息,请稍候再试!"), IMessageBoxes::Information,
                              QStringLiteral("提示"));
        for (QLineEdit* e : {edICKH00, edBRXM01, edBRBLH01, edMZH001})
            e->clear();
        m_patientId.clear();
        updateOk();
        return;
    }
    // Registrations come in number order, and the first one supplies the name, sex, patient id and
    // ybghh used by the lists and by the correction.
    const Row& first = found.front();
    m_name = first.value("XM0000");
    m_sex = first.value("XB0000");
    m_patientId = first.value("BRID00");
    m_ybghh = first.value("YBGHH0");
    edBRXM01->setText(m_name);
    edBRBLH01->setText(first.value("BRBLH0"));
    // Set once the patient's fields are filled; until then LoadLists does nothing.
    m_searched = true;
    LoadLists();
}

// Reads the three lists for the last search; Search calls it, and so does OkClick after a
// correction. It uses the dates stored in m_search, so date fields changed since then take effect
// with the next search.
void TfrmMZSF_FYXX00_TuiFei::LoadLists()
{
    if (!m_searched)
        return;
    try {
        CorrectionLists read = ReadCorrectionLists(m_db, m_search, m_patientId, m_ybghh);
        // With incomplete set there are no lists to show, so the user is told and the window
        // closes.
        if (read.incomplete) {
            MessageBoxes().msgBox(QStringLiteral("该医保病人数据不完整,查找不到该医保病人的就诊卡号！"),
                                  IMessageBoxes::Warning, QStringLiteral("操作失败"));
            close();
            return;
        }
        // The lists are replaced after the whole read has succeeded. If it throws, the old rows
        // stay and still match what the grids show.
        for (int p = 0; p < 3; ++p)
            m_lists[p] = std::move(read.lists[size_t(p)]);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    for (int p = 0; p < 3; ++p)
        showList(p);
    updateOk();
}

// Shows a list and then the lines of its first row; the explicit call is needed because the fill
// emits no signals.
void TfrmMZSF_FYXX00_TuiFei::showList(int page)
{
    fillCorrectionGrid(Grids[page], m_lists[page]);
    if (page < 2)
        showDetail(page);
}

// Reads the lines of the current row, both on a row change and after a fill. The row number
// indexes m_lists directly, which holds because the grid keeps the list's order; sorting in the
// grid would pair rows with the wrong lines.
void TfrmMZSF_FYXX00_TuiFei::showDetail(int page)
{
    // Cleared first, so that with no current row or after a database error the detail grid ends up
    // empty instead of showing another row's lines.
    m_details[page].clear();
    const int r = Grids[page]->currentRow();
    if (r >= 0 && r < int(m_lists[page].size())) {
        try {
            m_details[page] = CorrectionDetails(m_db, page, m_lists[page][size_t(r)]);
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    }
    fillCorrectionGrid(DetailGrids[page], m_details[page]);
}

// Depends on the current tab, so it must run after a tab change as well as after the lists change.
void TfrmMZSF_FYXX00_TuiFei::updateOk()
{
    btnOK->setEnabled(!m_lists[PageControl1->currentIndex()].empty());
}

void TfrmMZSF_FYXX00_TuiFei::OkClick()
{
    // After a database error the lists stay as they were.
    if (Correct())
        LoadLists();
}

// Returns true when the lists may be reloaded: after success, a refusal by the routine, a
// cancelled dialog, or when no row is current. A database error alone gives false.
bool TfrmMZSF_FYXX00_TuiFei::Correct()
{
    const int page = PageControl1->currentIndex();
    const int r = Grids[page]->currentRow();
    if (r < 0 || r >= int(m_lists[page].size()))
        return true;
    // A copy, so that the correction applies to the row chosen before the dialog opened, even if
    // m_lists is replaced meanwhile.
    const Row row = m_lists[page][size_t(r)];
    auto* dlg = new TfrmZYSF_YJJTK0_TKSH00_REG000(this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->SetKind(QStringLiteral("更正"));
    QString reason, who;
    // The dialog deletes itself on closing, so its answers are fetched while accepted is being
    // signalled; dlg must not be used after RunModal returns.
    QObject::connect(dlg, &QDialog::accepted, this, [&] {
        reason = dlg->Reason();
        who = dlg->Approver();
    });
    if (RunModal(dlg) != QDialog::Accepted)
        return true;
    const SessionContext& s = Login();
    QString userMsg, systemMsg;
    try {
        // The braces fill CorrectionBy by position: doctor, name, department, approver, reason.
        // The last two are both strings, so swapping them would still compile and store them the
        // wrong way round.
        const CorrectionOutcome outcome =
            CorrectCharge(m_db, page, row, m_name, m_sex, {s.CurEmpNo, s.CurEmpName, s.CurDeptNo, who, reason});
        userMsg = outcome.userMessage;
        systemMsg = outcome.systemMessage;
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), DBErrorMessage(e.text()));
        return false;
    }
    // An empty user message means the correction was committed. Otherwise the routine refused, and
    // true is returned so that the lists are read afresh.
    if (!userMsg.isEmpty()) {
        ShowDetailMessage(QStringLiteral("操作失败"), userMsg, systemMsg);
        return true;
    }
    static const char* const done[] = {"处方项目更正处理成功!", "非处方项目更正处理成功!", "未结算的费用更正处理成功!"};
    MessageBoxes().msgBox(QString::fromUtf8(done[page]), IMessageBoxes::Information, QStringLiteral("恭喜"));
    return true;
}

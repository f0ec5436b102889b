/*
 * Lets a doctor look up one patient's inpatient stays and the exams of the chosen stay. A card
 * read leads to LoadStays, which fills the upper grid and then makes its first row current; that
 * change of row runs LoadExams, so the lower grid follows the upper one. Keys and report addresses
 * travel in the cells' Qt::UserRole data instead of the visible text. The exams query, the
 * discharge summary and the report viewers all take their stay from currentStay. The window only
 * selects from the database, through the shared session frmDB->DBHis.
 */
#include "history/TFrmYS_BRZYXXCX.h"

#include "common/DbErrorText.h"
#include "common/ResultOpening.h"
#include "common/StartupPaths.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/OutsideLinks.h"
#include "core_ui/WindowRegistry.h"
#include "outside/CardReading.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

// The grid starts without rows; LoadStays and LoadExams size it to their result before they fill
// it.
QTableWidget* infoGrid(QWidget* parent, const char* name, const QStringList& captions)
{
    auto* g = new QTableWidget(0, int(captions.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(captions);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    return g;
}

// The default key is a null string, so plain cells carry no user data. A cell given an empty key
// and one given none both read back as an empty string, which the readers treat as "nothing here".
QTableWidgetItem* infoCell(const QString& text, const QString& key = {})
{
    auto* i = new QTableWidgetItem(text.trimmed());
    if (!key.isNull())
        i->setData(Qt::UserRole, key);
    return i;
}

// The exam grid's hidden columns hold the request, the two addresses and the report state.
enum ExamColumn { KDRQ00, ZLXMJC, SL0000, KDYSXM, ZTMC00, BGZT00, WZBG00, TXBG00 };

}  // namespace

// Shows a failed database step in a message box titled like the window, so the window stays
// usable. Only DbError is caught; an exception of another type passes through.
template <class F> void TFrmYS_BRZYXXCX::guarded(F&& step)
{
    try {
        step();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

TFrmYS_BRZYXXCX::TFrmYS_BRZYXXCX(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("FrmYS_BRZYXXCX"));
    setWindowTitle(QStringLiteral("病人住院信息查询"));
    // The default reader, which SetCardReader can replace. The card number, employee and face
    // number are local and dropped; only the patient id reaches the caller.
    m_readCard = [](QString& patientId) {
        QString cardNo, faceNo;
        int emp = 0;
        return ReadICCard(QStringLiteral("1"), cardNo, emp, patientId, faceNo);
    };
    auto* col = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    BtnReadCard = new QPushButton(QStringLiteral("读卡"), this);
    BtnReadCard->setObjectName(QStringLiteral("BtnReadCard"));
    BtnCyxj = new QPushButton(QStringLiteral("出院小结"), this);
    BtnCyxj->setObjectName(QStringLiteral("BtnCyxj"));
    BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    bar->addWidget(BtnReadCard);
    bar->addWidget(BtnCyxj);
    bar->addStretch(1);
    bar->addWidget(BtnExit);
    col->addLayout(bar);
    col->addWidget(new QLabel(QStringLiteral("住院记录"), this));
    DBGridZyjl = infoGrid(this, "DBGridZyjl",
                          {QStringLiteral("住院号"), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("入院日期"),
                           QStringLiteral("出院日期"), QStringLiteral("医生姓名"), QStringLiteral("科室名称")});
    col->addWidget(DBGridZyjl, 1);
    col->addWidget(new QLabel(QStringLiteral("检查记录"), this));
    DBGridJcjl = infoGrid(this, "DBGridJcjl",
                          {QStringLiteral("开单日期"), QStringLiteral("项目名称"), QStringLiteral("数量"),
                           QStringLiteral("开单医生"), QStringLiteral("状态"), QStringLiteral("报告状态"),
                           QStringLiteral("文字报告"), QStringLiteral("图像")});
    // Hidden, not left out: the enum values are column positions, so WZBG00 must stay 6 and TXBG00
    // 7.
    DBGridJcjl->setColumnHidden(BGZT00, true);
    col->addWidget(DBGridJcjl, 2);

    PmnuJYDDY = new QMenu(this);
    PmnuJYDDY->setObjectName(QStringLiteral("PmnuJYDDY"));
    QAction* imageReport = PmnuJYDDY->addAction(QStringLiteral("图文报告"));
    imageReport->setObjectName(QStringLiteral("mni_jytwbg"));
    QAction* images = PmnuJYDDY->addAction(QStringLiteral("图象浏览"));
    images->setObjectName(QStringLiteral("Myjytxll"));
    QAction* lis = PmnuJYDDY->addAction(QStringLiteral("LIS检验报告"));
    lis->setObjectName(QStringLiteral("MnuLISJYBG"));
    connect(imageReport, &QAction::triggered, this, [this] { guarded([this] { OpenResult(QStringLiteral("0")); }); });
    connect(images, &QAction::triggered, this, [this] { guarded([this] { OpenResult(QStringLiteral("1")); }); });
    connect(lis, &QAction::triggered, this, [this] { guarded([this] { OpenResult(QStringLiteral("2")); }); });
    DBGridJcjl->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this point in viewport coordinates, so it is mapped from the viewport
    // and not from the grid, which would shift the menu by the header's height.
    connect(DBGridJcjl, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PmnuJYDDY->popup(DBGridJcjl->viewport()->mapToGlobal(at)); });

    connect(BtnReadCard, &QPushButton::clicked, this, [this] { guarded([this] { BtnReadCardClick(); }); });
    connect(BtnCyxj, &QPushButton::clicked, this, [this] { BtnCyxjClick(); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
    // The signal also comes when only the column changes; comparing rows avoids querying the same
    // stay again. The first selection moves from row -1 to 0 and therefore loads.
    connect(DBGridZyjl, &QTableWidget::currentCellChanged, this, [this](int row, int, int before, int) {
        if (row != before)
            guarded([this] { LoadExams(); });
    });
    connect(DBGridJcjl, &QTableWidget::cellClicked, this, [this](int row, int column) { OpenAddress(row, column); });
}

void TFrmYS_BRZYXXCX::BtnReadCardClick()
{
    QString patient;
    // A missing reader or a failed read ends quietly and leaves the stays shown before in place.
    if (!m_readCard || !m_readCard(patient))
        return;
    if (patient.trimmed().isEmpty() || patient.trimmed() == QLatin1String("0")) {
        ShowWarning(QStringLiteral("无效卡"));
        return;
    }
    LoadStays(patient.trimmed());
}

void TFrmYS_BRZYXXCX::LoadStays(const QString& patientId)
{
    // Both grids are emptied before the query, so a failing query cannot leave the previous
    // patient's rows under the new card.
    DBGridJcjl->setRowCount(0);
    DBGridZyjl->setRowCount(0);
    DbResult q = frmDB->DBHis.exec(QStringLiteral("select ZYID00, ZYH000, XM0000, XB0000, RYRQ00, CYRQ00, YSXM00, KSMC00 "
                                                  "from VW_YS_BRZYJL where BRID00=?::numeric order by RYRQ00 desc"),
                                   {patientId});
    int row = 0;
    DBGridZyjl->setRowCount(q.size());
    while (q.next()) {
        // The stay's key ZYID00 (result column 0) is kept behind the visible admission number
        // (result column 1); currentStay reads it from there.
        DBGridZyjl->setItem(row, 0, infoCell(q.text(1), q.text(0).trimmed()));
        // Result columns 2 to 7 move one to the left because the key has no column of its own:
        // CYRQ00, result column 5, lands in grid column 4.
        for (int c = 2; c <= 7; ++c)
            DBGridZyjl->setItem(row, c - 1, infoCell(q.text(c)));
        ++row;
    }
    // Must follow the filling: the change of row runs LoadExams at once, and that needs the key in
    // the row's first cell.
    if (row > 0)
        DBGridZyjl->setCurrentCell(0, 0);
}

// An empty string means that no stay is current.
QString TFrmYS_BRZYXXCX::currentStay() const
{
    const int row = DBGridZyjl->currentRow();
    const QTableWidgetItem* i = row >= 0 ? DBGridZyjl->item(row, 0) : nullptr;
    return i ? i->data(Qt::UserRole).toString() : QString();
}

void TFrmYS_BRZYXXCX::LoadExams()
{
    DBGridJcjl->setRowCount(0);
    const QString stay = currentStay();
    if (stay.isEmpty())
        return;
    DbResult q = frmDB->DBHis.exec(QStringLiteral("select KDRQ00, ZLXMJC, SL0000, KDYSXM, ZTMC00, BGZT00, YJDJH0, WZURL0, "
                                                  "YXURL0 from VW_YS_ZYJCMX where ZYID00=?::numeric order by KDRQ00"),
                                   {stay});
    DBGridJcjl->setRowCount(q.size());
    int row = 0;
    while (q.next()) {
        // The date cell carries the request number YJDJH0 (result column 6) for OpenResult.
        DBGridJcjl->setItem(row, KDRQ00, infoCell(q.text(0), q.text(6).trimmed()));
        // The enum values 1 to 5 serve both as grid and as result columns, so the select list must
        // keep the enum's order.
        for (int c = ZLXMJC; c <= BGZT00; ++c)
            DBGridJcjl->setItem(row, c, infoCell(q.text(c)));
        // The caption appears only where an address exists, and the address itself is the cell's
        // key. OpenAddress therefore ignores a click on an empty cell.
        DBGridJcjl->setItem(row, WZBG00, infoCell(q.text(7).trimmed().isEmpty() ? QString() : QStringLiteral("文字报告"),
                                                  q.text(7).trimmed()));
        DBGridJcjl->setItem(row, TXBG00, infoCell(q.text(8).trimmed().isEmpty() ? QString() : QStringLiteral("图像"),
                                                  q.text(8).trimmed()));
        ++row;
    }
}

void TFrmYS_BRZYXXCX::OpenAddress(int row, int column)
{
    if (column != WZBG00 && column != TXBG00)
        return;
    const QTableWidgetItem* i = DBGridJcjl->item(row, column);
    const QString url = i ? i->data(Qt::UserRole).toString().trimmed() : QString();
    if (url.isEmpty())
        return;
    // The pointer deletes the window when the function ends, also when it turns out not to be a
    // dialog; its parent alone would keep it until this window closes.
    std::unique_ptr<QWidget> window(CreateRegisteredWindow(QStringLiteral("TFrmYS_OSZJYY"), this));
    auto* dialog = qobject_cast<QDialog*>(window.get());
    if (!dialog) {
        ShowError(UnregisteredWindowText(QStringLiteral("FrmYS_OSZJYY")));
        return;
    }
    // The address and caption are handed over as named properties, so no header of that window is
    // needed. They are set before the modal run starts.
    dialog->setProperty("PageUrl", url);
    dialog->setProperty("PageCaption", QStringLiteral("检查检验结果") + url);
    dialog->resize(700, 600);
    RunModal(dialog);
}

void TFrmYS_BRZYXXCX::BtnCyxjClick()
{
    const QString stay = currentStay();
    if (stay.isEmpty())
        return;
    QString browser;
    GetIEPath(browser);
    // The parameter is appended without a separator, so the configured address must already end
    // with one: "page?" and stay 15 give "page?zyid00=15".
    StartOutsideProgram(browser, {WsParams.YS_BRCYXJURL.trimmed() + QStringLiteral("zyid00=") + stay});
}

void TFrmYS_BRZYXXCX::OpenResult(const QString& kind)
{
    TResultRequest request;
    request.visitId = currentStay();
    request.visitClass = QStringLiteral("1");
    const int row = DBGridJcjl->currentRow();
    // The request number goes along only while the exam grid has the focus and a current row;
    // otherwise the viewer gets the stay alone.
    if (DBGridJcjl->hasFocus() && row >= 0 && DBGridJcjl->item(row, KDRQ00))
        request.requestNo = DBGridJcjl->item(row, KDRQ00)->data(Qt::UserRole).toString();
    if (kind == u"0")
        OpenImageTextReport(frmDB->DBHis, request);
    else if (kind == u"1")
        OpenImageBrowse(frmDB->DBHis, request);
    else
        OpenLabReport(frmDB->DBHis, request);
}

// Makes the window available by its class name through the registry, the way OpenAddress obtains
// its web-page window.
void RegisterInpatientInfoWindow()
{
    RegisterWindowClass(QStringLiteral("TFrmYS_BRZYXXCX"), [](QWidget* p) -> QWidget* { return new TFrmYS_BRZYXXCX(p); });
}

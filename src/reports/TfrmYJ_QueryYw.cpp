/*
 * Shows the requests of the login department in an upper grid and, for the current request, its
 * result lines and price lines in two grids below. TBtnQueryClick turns the widgets into a filter
 * and opens Query1; each move to another row then leads to Query1AfterScroll, which opens QueryMx
 * and QueryJj by that row's request number. m_hold blocks this path while Query1 is being loaded,
 * after which the handler is called once directly. The model of the upper grid also colours its
 * rows by three of their fields.
 */
#include "reports/TfrmYJ_QueryYw.h"
#include "common/GuardedStep.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "login/SessionContext.h"
#include "db/SqlRoutines.h"
#include "print/GridReport.h"
#include "reports/ItemQueries.h"
#include "reports/StatGrid.h"
#include "widgets/GridNavigator.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The request grid's rows in the colours of their reversal and state.
class YjywRequestsModel : public StatColumnsModel {
public:
    using StatColumnsModel::StatColumnsModel;
    // Answers the two colour roles from the row's own fields, so that every cell of a row gets the
    // same colours; all other roles go to the base class.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (index.isValid() && (role == Qt::ForegroundRole || role == Qt::BackgroundRole)) {
            const auto field = [&](const char* name) {
                const int c = columnOf(QLatin1String(name));
                // Calls the base class by name, so reading a field does not come back into this
                // override. A column that is not found gives an invalid QVariant, which toString
                // turns into an empty text and toLongLong into 0.
                return c < 0 ? QVariant() : StatColumnsModel::data(this->index(index.row(), c), Qt::DisplayRole);
            };
            const YjywRequestColours colours =
                YjywRowColours(field("CXDJH0").toString(), field("SFBCX0").toLongLong(), field("XMZT00").toString());
            const QColor c = role == Qt::ForegroundRole ? colours.text : colours.background;
            // An invalid colour means that the row has none of its own for this role; the base
            // class then answers as for any other cell.
            if (c.isValid())
                return c;
        }
        return StatColumnsModel::data(index, role);
    }
};

QDateEdit* itemQueryDateEdit(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

QLineEdit* itemQueryLineEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

}  // namespace

TfrmYJ_QueryYw::TfrmYJ_QueryYw(QWidget* parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYJ_QueryYw"));
    setWindowTitle(QStringLiteral("医技业务查询"));
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    TBtnQuery = StatButton(this, "TBtnQuery", "查询(&Q)");
    TBtnSelect = StatButton(this, "TBtnSelect", "选项(&O)");
    TBtnFilter = StatButton(this, "TBtnFilter", "过滤(&F)");
    TBtnRefresh = StatButton(this, "TBtnRefresh", "刷新(&R)");
    TBtnPrint = StatButton(this, "TBtnPrint", "打印(&P)");
    TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    for (QPushButton* b : {TBtnQuery, TBtnSelect, TBtnFilter, TBtnRefresh, TBtnPrint, TBtnExit})
        tools->addWidget(b);
    // The stretch has to be the last item when the navigator is inserted at count() - 1. With six
    // buttons and the stretch the count is 7, so the navigator lands at index 6, between the exit
    // button and the stretch.
    tools->addStretch(1);
    col->addLayout(tools);

    auto* panel = new QHBoxLayout;
    DTPFrom = itemQueryDateEdit(this, "DTPFrom");
    DTPEnd = itemQueryDateEdit(this, "DTPEnd");
    RBtnKdrq = StatRadio(this, "RBtnKdrq", "开单日期", false);
    RBtnJzrq = StatRadio(this, "RBtnJzrq", "记帐日期", true);
    EdtBh = itemQueryLineEdit(this, "EdtBh");
    CmbBoxBrlb = new QComboBox(this);
    CmbBoxBrlb->setObjectName(QStringLiteral("CmbBoxBrlb"));
    // The order matters: TBtnQueryClick takes index 1 for inpatients, and FormShow selects index 0
    // for outpatients.
    CmbBoxBrlb->addItems({QStringLiteral("门诊"), QStringLiteral("住院")});
    CmbBoxBrlb->installEventFilter(this);
    EdtXm = itemQueryLineEdit(this, "EdtXm");
    EdtName = itemQueryLineEdit(this, "EdtName");
    panel->addWidget(DTPFrom);
    panel->addWidget(new QLabel(QStringLiteral("至"), this));
    panel->addWidget(DTPEnd);
    panel->addWidget(RBtnKdrq);
    panel->addWidget(RBtnJzrq);
    panel->addWidget(new QLabel(QStringLiteral("类\n别"), this));
    panel->addWidget(CmbBoxBrlb);
    panel->addWidget(new QLabel(QStringLiteral("挂号/\n住院号"), this));
    panel->addWidget(EdtBh);
    panel->addWidget(new QLabel(QStringLiteral("项\n目"), this));
    panel->addWidget(EdtXm);
    panel->addWidget(new QLabel(QStringLiteral("姓\n名"), this));
    panel->addWidget(EdtName);
    panel->addStretch(1);
    col->addLayout(panel);

    auto* split = new QSplitter(Qt::Vertical, this);
    DBGridEh1 = NewStatGrid(split, "DBGridEh1");
    // The record navigator after the buttons.
    tools->insertWidget(tools->count() - 1, NewGridNavigator(this, DBGridEh1));
    DBGridEh2 = NewStatGrid(split, "DBGridEh2");
    DBGridEh3 = NewStatGrid(split, "DBGridEh3");
    for (TDBGridEh* g : {DBGridEh1, DBGridEh2, DBGridEh3})
        split->addWidget(g);
    col->addWidget(split, 1);

    m_requests = new YjywRequestsModel(this);
    m_requests->setSourceModel(Query1.view());
    m_requests->setColumns({StatCol("YJDJH0", "医技单据号", StatGridColumn::Text, "合计"),
                            StatCol("MZZYBZ", "门诊住院"),
                            StatCol("ZYHGHH", "挂号号 住院号"),
                            StatCol("BRXM00", "姓名"),
                            StatCol("XB0000", "性别"),
                            StatCol("ZLXMJC", "项目名称"),
                            StatCol("SL0000", "数量", StatGridColumn::Sum),
                            StatCol("DW0000", "单位"),
                            StatCol("ZJE000", "总金额", StatGridColumn::Sum),
                            StatCol("XMZT00", "状态"),
                            StatCol("ZXSL00", "执行次数"),
                            StatCol("SRRQSJ", "开单日期"),
                            StatCol("BMMC00", "开单科室"),
                            StatCol("KDYSXM", "开单 医生"),
                            StatCol("JZRQ00", "记帐日期"),
                            StatCol("SFYXM0", "记帐人"),
                            StatCol("SFDJH0", "收费单号"),
                            StatCol("ZXRXM0", "执行人"),
                            StatCol("ZXRQSJ", "执行日期"),
                            StatCol("LRXM00", "录入人"),
                            StatCol("CXDJH0", "被冲单号"),
                            StatCol("ZDMC00", "诊断"),
                            StatCol("BZ0000", "备 注")});
    // A view gets a new selection model with setModel, so this has to come before the
    // currentRowChanged connection below. Setting another model later would leave that connection
    // on the old selection model.
    DBGridEh1->setModel(m_requests);
    m_results = new StatColumnsModel(this);
    m_results->setSourceModel(QueryMx.view());
    m_results->setColumns({StatCol("XMMC00", "项目明细"), StatCol("JGDW00", "单位"), StatCol("SL0000", "数量"),
                           StatCol("CKZ000", "参考值"), StatCol("JGMS00", "结果"), StatCol("BZ0000", "备注"),
                           StatCol("ZXRXM0", "执行人"), StatCol("ZXRQSJ", "执行日期")});
    DBGridEh2->setModel(m_results);
    m_prices = new StatColumnsModel(this);
    m_prices->setSourceModel(QueryJj.view());
    m_prices->setColumns({StatCol("XMMC00", "收费项目名称"), StatCol("FJFYBZ", "附加"), StatCol("SL0000", "数量"),
                          StatCol("DW0000", "单位"), StatCol("SFCS00", "倍数"), StatCol("JJJE00", "单价"),
                          StatCol("CXBZ00", "冲销"), StatCol("MXID00", "冲销号")});
    DBGridEh3->setModel(m_prices);
    GridFilter = new TDbGridEhFilter(this);
    GridFilter->DbGridEh = DBGridEh1;
    GridAgent = new TDBgridEhAgent(this);
    GridAgent->Source = DBGridEh1;

    connect(TBtnQuery, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnQueryClick(); }); });
    connect(TBtnSelect, &QPushButton::clicked, this, [this] { GridAgent->Execute(); });
    connect(TBtnFilter, &QPushButton::clicked, this, [this] { GridFilter->FilterCurrentColumn(); });
    connect(TBtnRefresh, &QPushButton::clicked, this, [this] { GridFilter->ClearFilter(); });
    connect(TBtnPrint, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnPrintClick(); }); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    // The field holds a registration number for outpatients and an admission number for
    // inpatients. A number typed for one kind means nothing for the other, so it is dropped on a
    // change.
    connect(CmbBoxBrlb, &QComboBox::currentIndexChanged, this, [this] { EdtBh->clear(); });
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                // Moves made while a query is loading are skipped, as is a move to no row at all;
                // TBtnQueryClick calls the handler itself when it has finished.
                if (m_hold == 0 && now.isValid())
                    RunGuarded(windowTitle(), [this] { Query1AfterScroll(); });
            });
    SortStatGridByTitles(DBGridEh1, Query1);
}

TfrmYJ_QueryYw::~TfrmYJ_QueryYw()
{
    // The three queries are members and are destroyed before the QWidget base deletes the child
    // grids. Views are therefore taken off the models, and then the models off the queries, while
    // all of them still exist.
    for (TDBGridEh* g : {DBGridEh1, DBGridEh2, DBGridEh3})
        g->setModel(nullptr);
    for (StatColumnsModel* m : {m_requests, m_results, m_prices})
        m->setSourceModel(nullptr);
}

void TfrmYJ_QueryYw::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    // Later shows leave the dates and choices as the user has set them.
    if (m_shown)
        return;
    m_shown = true;
    RunGuarded(windowTitle(), [this] { FormShow(); });
}

void TfrmYJ_QueryYw::FormShow()
{
    GridAgent->AgentCreate();
    // Both ends start on the server's current day, so the first query covers one day whatever the
    // workstation's clock says.
    const QDate today = ServerNow().date();
    DTPFrom->setDate(today);
    DTPEnd->setDate(today);
    CmbBoxBrlb->setCurrentIndex(0);
    RBtnJzrq->setChecked(true);
}

// Reads the widgets into a filter and reloads all three grids. Errors are passed on to the caller;
// the button's connection runs this method under RunGuarded.
void TfrmYJ_QueryYw::TBtnQueryClick()
{
    YjywFilter f;
    f.byChargeDay = RBtnJzrq->isChecked();
    f.inpatient = CmbBoxBrlb->currentIndex() == 1;
    f.from = DTPFrom->date();
    f.to = DTPEnd->date();
    // The department comes from the login and not from a widget, so the user cannot pick another
    // one here.
    f.dept = Login().CurDeptNo;
    f.number = EdtBh->text();
    f.item = EdtXm->text();
    f.name = EdtName->text();
    // The lower queries are closed first, so that lines of a previous request do not stay active
    // beside a new list or after a failed query.
    QueryMx.Close();
    QueryJj.Close();
    // Opening the query and choosing the first row can each move the current row, and every move
    // would run two more queries. With the counter raised from 0 to 1 these moves are ignored.
    ++m_hold;
    try {
        OpenStatQuery(Query1, YjywRequestStatement(f), DBGridEh1, m_requests);
        if (!Query1.IsEmpty())
            DBGridEh1->setCurrentIndex(m_requests->index(0, m_requests->columnOf(QStringLiteral("YJDJH0"))));
    } catch (...) {
        // Without this the counter would stay above zero after an error and the lower grids would
        // no longer follow the current row.
        --m_hold;
        throw;
    }
    --m_hold;
    // The signal for the first row was held back, so its lines are loaded here. The call is also
    // needed for an empty list, where it clears the lower grids.
    Query1AfterScroll();
}

// Brings the two lower grids in line with the current row of the upper one, either by closing them
// or by loading the lines of its request.
void TfrmYJ_QueryYw::Query1AfterScroll()
{
    const int row = StatCurrentRow(DBGridEh1);
    // No current row or no open list means that there is no request to look up. The queries are
    // closed and their grids laid out anew.
    if (row < 0 || !Query1.Active()) {
        QueryMx.Close();
        QueryJj.Close();
        LayStatGrid(DBGridEh2, m_results);
        LayStatGrid(DBGridEh3, m_prices);
        return;
    }
    // Row and number are both taken through the grid, so the lines belong to the row the user sees
    // as current. The same number opens both lower queries.
    const QString number = StatRowValue(DBGridEh1, row, QStringLiteral("yjdjh0")).toString();
    OpenStatQuery(QueryMx, YjywResultLinesStatement(number), DBGridEh2, m_results);
    OpenStatQuery(QueryJj, YjywPriceLinesStatement(number), DBGridEh3, m_prices);
}

void TfrmYJ_QueryYw::TBtnPrintClick()
{
    // Before the first query, or when it found nothing, the button does nothing instead of opening
    // an empty report.
    if (!Query1.Active() || Query1.IsEmpty())
        return;
    ShowGridReport(DBGridEh1, QStringLiteral("医技业务查询"), StatDateLine(DTPFrom->date(), DTPEnd->date()), QString());
}

// Gives the patient kind box its keyboard handling: the space bar opens the list and Enter moves
// on to the number field. Returning true consumes the key, so the box does not act on it as well;
// other keys and events go to the base class.
bool TfrmYJ_QueryYw::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CmbBoxBrlb && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space) {
            CmbBoxBrlb->showPopup();
            return true;
        }
        // Key_Return is the main Enter key and Key_Enter the one on the keypad, so both have to be
        // checked.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EdtBh->setFocus();
            return true;
        }
    }
    return TfrmQueryModel::eventFilter(watched, event);
}

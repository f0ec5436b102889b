/*
 * Shows the weekly duty roster of outpatient doctors as a read-only grid and reloads it when the
 * user queries, picks a name, changes the weekday tab or clicks a header. Search is the hub: it
 * gathers both inputs, the tab and m_orderField into a DutyRosterQuery, lets LoadDutyRoster run
 * it, keeps the result in m_rows and rebuilds the grid. FormShow prepares the starting filters on
 * first display and then sets m_shown, which holds back tab-triggered searches until that moment.
 * The pickers write a chosen name into an input and search again.
 */
#include "registration/DutyRosterWindow.h"
#include "registration/ColumnText.h"
#include "registration/DutyRosterPickers.h"

#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The position in this array is the grid column. Captions, cell filling, the sort field of a
// header click and the column hiding in FormShow rely on it, so inserting or moving an entry
// shifts the indexes used there. The first text is both the key in a loaded row and the name put
// into ORDER BY.
const char* const RosterColumns[][2] = {
    {"YSXKH0", "胸卡号"},         {"YSXM00", "门诊医生"},       {"YSKSMC", "门诊科室"},
    {"YSZC00", "地点(诊室)"},     {"YSMZLB", "挂号类别"},       {"YSZKMC", "专科名称"},
    {"PBXQMC", "星期"},           {"YSPBSJ", "排班时间"},       {"YSPBXH", "限号"},
    {"YSYYH0", "预约限号"},       {"YYXHMX", "限号明细"},       {"HZQSXH", "起始序号"},
    {"TZBZMC", "停诊标志"},       {"FZYYS0", "分诊预约数"},     {"DHYYS0", "电话预约号"},
    {"WLYYS0", "网络预约号"},     {"FZYYMX", "分诊预约号明细"}, {"DHYYMX", "电话预约号明细"},
    {"WLYYMX", "网络预约号明细"}, {"PJZZSJ", "平均时间(分钟)"},
};
// The tabs in order and the weekday each finds (0 all).
const std::pair<const char*, int> RosterTabs[] = {{"所有 ", 0},   {"星期一 ", 2}, {"星期二 ", 3}, {"星期三 ", 4},
                                                  {"星期四 ", 5}, {"星期五 ", 6}, {"星期六 ", 7}, {"星期日 ", 1}};
}  // namespace

// Appends a value to the list in the same step as its placeholder, so both keep one order. With
// department "内科", no doctor and weekday 2 the statement has two placeholders, bound to "内科" and
// 2.
std::vector<QHash<QString, QString>> LoadDutyRoster(DbSession& db, const DutyRosterQuery& q)
{
    QString sql = QStringLiteral(" select * from vw_sf_yspbb0  where  1 = 1 ");
    QVariantList values;
    if (!q.department.trimmed().isEmpty()) {
        sql += QStringLiteral("  and  YSKSMC = ?");
        values << q.department;
    }
    if (!q.doctor.trimmed().isEmpty()) {
        sql += QStringLiteral("  and  YSXM00 = ?");
        values << q.doctor;
    }
    sql += QStringLiteral(" and PBLX00='0'");
    if (q.weekday > 0) {
        sql += QStringLiteral(" and  YSPBXQ = ?");
        values << q.weekday;
    }
    // The order field is one of our own column names, never typed text.
    for (const auto& c : RosterColumns)
        if (q.orderField == QLatin1String(c[0]))
            sql += QStringLiteral(" order  by  ") + q.orderField;
    auto r = db.exec({sql, values});
    std::vector<QHash<QString, QString>> rows;
    while (r.next()) {
        QHash<QString, QString> row;
        // Keys are put in upper case so that lookups by the names in RosterColumns match whatever
        // case the database reports.
        for (int c = 0; c < r.columnCount(); ++c)
            row.insert(r.columnName(c).toUpper(), registration::text(r.value(c)));
        rows.push_back(std::move(row));
    }
    return rows;
}

TfrmMZSF_YSPBB0::TfrmMZSF_YSPBB0(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmMZSF_YSPBB0"));
    setWindowTitle(QStringLiteral("门诊医师排班管理"));
    edKSMC = new QLineEdit(this);
    edKSMC->setObjectName(QStringLiteral("edKSMC"));
    edYS = new QLineEdit(this);
    edYS->setObjectName(QStringLiteral("edYS"));
    btnQuery = new QPushButton(QStringLiteral("查询(&U)"), this);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    btnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    TabSet1 = new QTabBar(this);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    for (const auto& t : RosterTabs)
        TabSet1->addTab(QString::fromUtf8(t.first));
    DBGrid1 = new QTableWidget(0, int(std::size(RosterColumns)), this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    QStringList captions;
    for (const auto& c : RosterColumns)
        captions << QString::fromUtf8(c[1]);
    DBGrid1->setHorizontalHeaderLabels(captions);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->setVisible(false);
    for (QWidget* w : {static_cast<QWidget*>(edKSMC), static_cast<QWidget*>(edYS), static_cast<QWidget*>(DBGrid1)})
        w->installEventFilter(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("门诊科室"), this));
    top->addWidget(edKSMC);
    top->addWidget(new QLabel(QStringLiteral("门诊医生"), this));
    top->addWidget(edYS);
    top->addWidget(btnQuery);
    top->addWidget(btnExit);
    top->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(TabSet1);
    main->addWidget(DBGrid1, 1);

    connect(btnQuery, &QPushButton::clicked, this, &TfrmMZSF_YSPBB0::Search);
    connect(btnExit, &QPushButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
    // Before FormShow has run, a tab change must not search, since the doctor filter is not filled
    // in yet.
    connect(TabSet1, &QTabBar::currentChanged, this, [this] {
        if (m_shown)
            Search();
    });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The clicked section is the index in RosterColumns. The field stays in m_orderField, so
        // later searches by tab or button keep the same order.
        if (section >= 0 && section < int(std::size(RosterColumns))) {
            m_orderField = QString::fromLatin1(RosterColumns[section][0]);
            Search();
        }
    });
}

void TfrmMZSF_YSPBB0::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // A window can be shown again after being hidden; the filters are set up on the first show and
    // kept on later ones.
    if (!m_shown)
        FormShow();
}

void TfrmMZSF_YSPBB0::FormShow()
{
    m_orderField.clear();
    const bool all = WsParams.MZHS_SFQYYYGHXT != YesNoM::No && WsParams.MZHS_SFQYYYGHXT != YesNoM::M;
    // Columns 13 and 14 are the triage and telephone numbers, 16 and 17 their details; the online
    // columns 15 and 18 stay visible.
    for (int c : {13, 14, 16, 17})
        DBGrid1->setColumnHidden(c, !all);
    edYS->setText(Login().CurEmpName);
    TabSet1->setCurrentIndex(0);
    // Set after the tab is reset, so that on the first run the reset starts no search and the call
    // below does the one load.
    m_shown = true;
    Search();
}

void TfrmMZSF_YSPBB0::Search()
{
    DutyRosterQuery q;
    q.department = edKSMC->text();
    q.doctor = edYS->text();
    const int tab = TabSet1->currentIndex();
    // Tab 1 (星期一) gives weekday 2 and tab 7 (星期日) gives 1; an index outside the table, such as -1
    // without a current tab, gives 0 and filters no day.
    q.weekday = tab >= 0 && tab < int(std::size(RosterTabs)) ? RosterTabs[tab].second : 0;
    q.orderField = m_orderField;
    m_rows = LoadDutyRoster(m_db, q);
    DBGrid1->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const bool stopped = m_rows[size_t(r)].value(QStringLiteral("TZBZMC")) == QStringLiteral("停诊");
        for (int c = 0; c < int(std::size(RosterColumns)); ++c) {
            auto* it = new QTableWidgetItem(m_rows[size_t(r)].value(QString::fromLatin1(RosterColumns[c][0])));
            it->setForeground(stopped ? QColor(Qt::red) : QColor(Qt::black));
            DBGrid1->setItem(r, c, it);
        }
    }
    if (m_rows.empty())
        edKSMC->setFocus();
    else
        DBGrid1->setFocus();
}

void TfrmMZSF_YSPBB0::pickDepartment()
{
    auto* dlg = new TfrmMZSF_ShowBMMC(m_db, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->SetKind(QStringLiteral("挂号科室"));
    QString chosen;
    // With WA_DeleteOnClose the dialog may already be gone when RunModal returns, so the name is
    // taken while accepted is being signalled.
    connect(dlg, &QDialog::accepted, this, [dlg, &chosen] { chosen = dlg->CurrentName(); });
    if (RunModal(dlg) == QDialog::Accepted && !chosen.isEmpty()) {
        edKSMC->setText(chosen);
        Search();
    }
}

void TfrmMZSF_YSPBB0::pickDoctor()
{
    auto* dlg = new TfrmMZSF_ShowInput(m_db, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    QString chosen;
    connect(dlg, &QDialog::accepted, this, [dlg, &chosen] { chosen = dlg->CurrentName(); });
    if (RunModal(dlg) == QDialog::Accepted && !chosen.isEmpty()) {
        edYS->setText(chosen);
        Search();
    }
}

bool TfrmMZSF_YSPBB0::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Returning true swallows the key, so Space opens the picker without leaving a blank in
        // the input.
        if (watched == edKSMC && key == Qt::Key_Space) {
            pickDepartment();
            return true;
        }
        if (watched == edYS && key == Qt::Key_Space) {
            pickDoctor();
            return true;
        }
        // Enter walks from department to doctor to the query button, and from the grid back to the
        // department.
        if (enter && watched == edKSMC) {
            edYS->setFocus();
            return true;
        }
        if (enter && watched == edYS) {
            btnQuery->setFocus();
            return true;
        }
        if (enter && watched == DBGrid1) {
            edKSMC->setFocus();
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, e);
}

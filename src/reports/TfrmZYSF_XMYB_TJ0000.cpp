/*
 * Builds the averages window and runs its statistic in two steps on the shared session. The first
 * click handler commits the merged summary rows, then opens a second unit of work whose result
 * rows are read into qryGetBRFYTJ and rolled back. The grid's columns are rebuilt on each
 * successful run, because the invoice categories and their captions come from the database.
 * Printing takes the grid as it stands and depends on the query being open, so its button follows
 * the outcome of the last run.
 */
#include "reports/TfrmZYSF_XMYB_TJ0000.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "print/GridReport.h"
#include "common/GuardedStep.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmZYSF_XMYB_TJ0000::TfrmZYSF_XMYB_TJ0000(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmZYSF_XMYB_TJ0000"));
    setWindowTitle(QStringLiteral("Quennel医保平均数统计"));
    auto* col = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("查询(&S)"), this);
    auto* row = new QHBoxLayout(box);
    dtpBegin = new QDateEdit(box);
    dtpBegin->setObjectName(QStringLiteral("dtpBegin"));
    dtpEnd = new QDateEdit(box);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    for (QDateEdit* d : {dtpBegin, dtpEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    row->addWidget(new QLabel(QStringLiteral("记账时间"), box));
    row->addWidget(dtpBegin);
    row->addWidget(new QLabel(QStringLiteral("至"), box));
    row->addWidget(dtpEnd);
    // The three radios share the parent box, so Qt keeps exactly one of them checked; the run
    // starts out on 非A卡病人.
    rbAK = StatRadio(box, "rbAK", "A卡病人", false);
    rbFAK = StatRadio(box, "rbFAK", "非A卡病人", true);
    rbYB = StatRadio(box, "rbYB", "医保病人", false);
    BtnQuery = StatButton(box, "BtnQuery", "统计(&U)");
    BtnTSDY = StatButton(box, "BtnTSDY", "特殊打印(&T)");
    BtnExit = StatButton(box, "BtnExit", "退出(&X)");
    // The list type is spelled out because radios and buttons are different pointer types, from
    // which a plain braced list could not be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{rbAK, rbFAK, rbYB, BtnQuery, BtnTSDY, BtnExit})
        row->addWidget(w);
    // Stays off until BtnQueryClick ends with rows in the query.
    BtnTSDY->setEnabled(false);
    row->addStretch(1);
    col->addWidget(box);
    col->addWidget(new QLabel(QStringLiteral("门诊病人费用统计结果列表:"), this));
    DBGridEh1 = NewStatGrid(this, "DBGridEh1");
    col->addWidget(DBGridEh1, 1);
    auto* status = new QHBoxLayout;
    for (const char* t : {"提示", ""}) {
        auto* l = new QLabel(QString::fromUtf8(t), this);
        StatusPanels << l;
        status->addWidget(l);
    }
    status->addStretch(1);
    col->addLayout(status);

    // No columns yet: the category captions are known at run time, and BtnQueryClick sets the full
    // list before it opens the query.
    m_model = NewStatModel(this, DBGridEh1, qryGetBRFYTJ, {});
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEh1;
    connect(BtnQuery, &QPushButton::clicked, this, [this] { BtnQueryClick(); });
    connect(BtnTSDY, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { BtnTSDYClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this] { DbGridEhFilter1->FilterCurrentColumn(); });
    SortStatGridByTitles(DBGridEh1, qryGetBRFYTJ);
}

TfrmZYSF_XMYB_TJ0000::~TfrmZYSF_XMYB_TJ0000()
{
    // The query is a member and is destroyed before the base class deletes the child widgets. Grid
    // and model are detached first, so that neither reaches into a query that is already gone.
    DBGridEh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TfrmZYSF_XMYB_TJ0000::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Qt sends a show event each time the window appears again; the dates are preset on the first
    // one, and later ones leave the user's choice alone.
    if (m_shown)
        return;
    m_shown = true;
    const QDate today = ServerNow().date();
    dtpBegin->setDate(today);
    dtpEnd->setDate(today);
}

void TfrmZYSF_XMYB_TJ0000::closeEvent(QCloseEvent* e)
{
    // The runs leave no work open, so closing has nothing to roll back (a bare rollback
    // here would discard what another window has pending on the shared session).
    DbGridEhFilter1->ClearFilter();
    TfrmOperateModel::closeEvent(e);
}

void TfrmZYSF_XMYB_TJ0000::BtnQueryClick()
{
    // Comes before the button is disabled, so this early return leaves it usable.
    if (!frmDB)
        return;
    DbSession& db = StatSession();
    // Blocks a second click during the run. The merge's error branch and the end of the method
    // both switch it on again, and a new early return must do the same.
    BtnQuery->setEnabled(false);
    // The filter belongs to the former result, whose columns may be replaced below.
    DbGridEhFilter1->ClearFilter();
    // With neither rbAK nor rbYB checked the remaining choice is rbFAK, which maps to
    // OtherThanACard.
    const AveragePatientClass cls = rbAK->isChecked()   ? AveragePatientClass::ACard
                                    : rbYB->isChecked() ? AveragePatientClass::Insured
                                                        : AveragePatientClass::OtherThanACard;
    try {
        // The summary's rows added since the last run are merged in a unit that keeps
        // them; the run's own unit is rolled back.
        UnitOfWork merge(db);
        PrescriptionAverageMerge(db, dtpBegin->date(), dtpEnd->date());
        merge.commit();
    } catch (const DbError& e) {
        // Unwinding has already destroyed the merge unit here, so no transaction stays open while
        // the message waits for the user. The averages are not run after a failed merge.
        ShowDBError(windowTitle(), e);
        BtnQuery->setEnabled(true);
        return;
    }
    {
        // The result rows live only until they are read: the unit ends in a rollback.
        UnitOfWork work(db);
        // The try sits inside the unit's scope, so the handler below can still reach work.
        try {
            const IncomeResult res = PrescriptionAverageRun(db, dtpBegin->date(), dtpEnd->date(), cls);
            // The run can also refuse by returning a message instead of throwing; a blank one
            // means success.
            if (!res.userMessage.trimmed().isEmpty()) {
                work.rollback();
                ShowDetailMessage(QStringLiteral("门诊病人费用统计失败!"), res.userMessage, res.systemMessage);
            } else {
                // When the parameter is set, the || stops there and the user's right is not looked
                // up.
                const bool ownOnly = WsParams.YS_BRFYTJSFZXSBR || !HoldsAllDoctorsAverageRight(db, Login().CurEmpNo);
                const QMap<int, QString> captions = IncomeCategoryCaptions(db, IncomeKind::Invoice, 0);
                QList<StatGridColumn> cols{StatCol("BMMC00", "科室"),       StatCol("ZWXM00", "医生"),
                                           StatCol("XMHJ00", "处方总金额"), StatCol("CFS000", "处方数"),
                                           StatCol("PJS000", "处方平均数"), StatCol("YPPJS0", "药品平均数")};
                // One column per category number, the field name padded to two digits: 1 gives
                // SFXM01, 80 gives SFXM80. If the captions hold just 1 and 3, SFXM02 is still
                // added, but hidden and untitled.
                for (int n = 1; n <= 80; ++n) {
                    StatGridColumn c;
                    c.field = QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
                    c.title = captions.value(n);
                    c.shown = captions.contains(n);
                    cols << c;
                }
                // Closed before the columns change, so that the new list is not laid over the old
                // rows.
                qryGetBRFYTJ.Close();
                m_model->setColumns(cols);
                // Has to be opened inside the unit: the rows found by res.id vanish with its
                // rollback.
                OpenStatQuery(qryGetBRFYTJ, PrescriptionAverageStatement(res.id, ownOnly, Login().CurEmpNo), DBGridEh1,
                              m_model);
            }
        } catch (const DbError& e) {
            // Unlike the merge unit, work is still open in this handler. It is rolled back before
            // the message box, which would otherwise hold the transaction for as long as the user
            // reads.
            work.rollback();
            ShowDBError(windowTitle(), e);
        }
    }
    ClearStatWorkRows(db, {"BM_XMPJS0"});
    BtnTSDY->setEnabled(qryGetBRFYTJ.Active() && !qryGetBRFYTJ.IsEmpty());
    BtnQuery->setEnabled(true);
}

void TfrmZYSF_XMYB_TJ0000::BtnTSDYClick()
{
    if (!qryGetBRFYTJ.Active())
        return;
    const QString f = QStringLiteral("yyyy-MM-dd");
    ShowGridReport(DBGridEh1, windowTitle(),
                   QStringLiteral("统计时间:") + dtpBegin->date().toString(f) + QStringLiteral(" ") +
                       QStringLiteral(" 至 ") + dtpEnd->date().toString(f),
                   QStringLiteral("审核人:_________    制表人: ") + Login().CurEmpName +
                       QStringLiteral("   制表时间:") + ServerNow().date().toString(f));
}

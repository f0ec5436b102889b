/*
 * Lists the unoccupied beds of one ward, or of all wards, in a grid that cannot be edited. The
 * constructor only builds widgets; the first show fills the ward box and runs the first query, and
 * from then on a change of ward or the query button runs QueryClick, which replaces the grid's
 * rows. m_shown ties these together: until it is set, index changes of the box start no query.
 * FillWardBox also serves the admission request window and leaves it to its caller to hold off the
 * box's signals and to catch DbError.
 */
#include "dept_requests/TfrmYS_BQCWCX.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "dept_requests/AdmissionRequests.h"
#include "dept_requests/RequestGrids.h"
#include "widgets/InputControls.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

struct TfrmYS_BQCWCX::Ui {
    QToolButton* tbQuery = nullptr;
    QToolButton* tbExit = nullptr;
    TExpandComboBox* cbWard = nullptr;
    QTableView* gridBeds = nullptr;
};

void FillWardBox(DbSession& db, TExpandComboBox* box)
{
    // Items and Values are parallel lists: entry n of one belongs to entry n of the other, so both
    // are emptied and filled together. The first addItem may already change the current index,
    // before its code is in Values, which is why callers keep their index handlers quiet during
    // the fill.
    box->clear();
    box->Values.clear();
    const QString hospital = Login().DeptHospitalID;
    for (bool ofHospital : {true, false}) {
        DbResult r = ReadWards(db, hospital, ofHospital);
        while (r.next()) {
            const QString code = r.value(0).toString().trimmed();
            box->addItem(code + QStringLiteral("  ") + r.value(1).toString().trimmed());
            box->Values << code;
        }
    }
}

// Defined here because unique_ptr needs the complete Ui to destroy it, and the header only
// declares it.
TfrmYS_BQCWCX::~TfrmYS_BQCWCX() = default;

TfrmYS_BQCWCX::TfrmYS_BQCWCX(DbSession& db, QWidget* parent)
    : TfrmOperateModel(parent), m_db(db), ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("frmYS_BQCWCX"));
    setWindowTitle(QStringLiteral("病区空床位查询"));
    auto* bar = new QToolBar(this);
    ui->tbQuery = RequestToolButton(bar, "tbQuery", QStringLiteral("查询(&Q)"));
    ui->tbExit = RequestToolButton(bar, "tbExit", QStringLiteral("退出(&X)"));

    auto* head = new QWidget(this);
    auto* row = new QHBoxLayout(head);
    row->addWidget(new QLabel(QStringLiteral("病区："), head));
    ui->cbWard = new TExpandComboBox(head);
    ui->cbWard->setObjectName(QStringLiteral("cbWard"));
    ui->cbWard->setMinimumWidth(200);
    ui->cbWard->installEventFilter(this);
    row->addWidget(ui->cbWard);
    row->addWidget(new QLabel(QStringLiteral("(F1)"), head));
    row->addStretch(1);

    m_beds = new RequestListModel({{QStringLiteral("CH0000"), QStringLiteral("床位号"), {}},
                                   {QStringLiteral("BQMC00"), QStringLiteral("病区名称"), {}},
                                   {QStringLiteral("KSMC00"), QStringLiteral("科室名称"), {}},
                                   {QStringLiteral("CWDJMC"), QStringLiteral("床位等级"), {}},
                                   {QStringLiteral("CWSF00"), QStringLiteral("床位费用"), {}},
                                   {QStringLiteral("ZYYSXM"), QStringLiteral("住院医生"), {}},
                                   {QStringLiteral("ZZYSXM"), QStringLiteral("主治医生"), {}},
                                   {QStringLiteral("ZRYSXM"), QStringLiteral("主任医生"), {}},
                                   {QStringLiteral("ZRHSXM"), QStringLiteral("责任护士"), {}}},
                                  this);
    ui->gridBeds = new QTableView(this);
    ui->gridBeds->setObjectName(QStringLiteral("gridBeds"));
    ui->gridBeds->setModel(m_beds);
    ui->gridBeds->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->gridBeds->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->gridBeds->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(head);
    layout->addWidget(ui->gridBeds, 1);

    connect(ui->tbQuery, &QToolButton::clicked, this, &TfrmYS_BQCWCX::QueryClick);
    connect(ui->tbExit, &QToolButton::clicked, this, &QWidget::close);
    connect(ui->cbWard, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown)
            QueryClick();
    });
}

void TfrmYS_BQCWCX::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Spontaneous shows come from the window system, for instance when a minimised window is
    // restored; they must not reset the chosen ward.
    if (e->spontaneous() || m_shown)
        return;
    try {
        FillWardBox(m_db, ui->cbWard);
        // The first item stands for every ward.
        ui->cbWard->insertItem(0, QString());
        // The empty value has to go in at the same position as the empty item. Both lists shift by
        // one, so the ward that was at 0 is at 1 in each.
        ui->cbWard->Values.prepend(QString());
        ui->cbWard->setCurrentIndex(0);
    } catch (const DbError& err) {
        ShowDetailMessage(QStringLiteral("错误"), DBErrorMessage(err.text()));
    }
    // Set after the fill, so that filling and setCurrentIndex start no query and the one below is
    // the first. It is set after a failed fill too, so a later show does not try again.
    m_shown = true;
    QueryClick();
    ui->cbWard->setFocus();
}

void TfrmYS_BQCWCX::QueryClick()
{
    const AdmissionRules rules = AdmissionRules::Current();
    try {
        m_beds->setResult(ReadEmptyBeds(m_db, ui->cbWard->currentValue(), rules));
    } catch (const DbError& err) {
        // The old rows go when the query fails, so that beds of the previous ward do not stand
        // beside the newly chosen one.
        m_beds->clear();
        ShowDetailMessage(QStringLiteral("错误"), DBErrorMessage(err.text()));
    }
}

bool TfrmYS_BQCWCX::FormKeyDown(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        ui->cbWard->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return TfrmOperateModel::FormKeyDown(e);
}

bool TfrmYS_BQCWCX::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (watched == ui->cbWard && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            ui->gridBeds->setFocus();
            ui->gridBeds->setCurrentIndex(m_beds->index(0, 0));
            return true;
        }
        if (watched == ui->gridBeds && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)) {
            // Tab walks the cells and wraps to the next or previous row.
            const QModelIndex at = ui->gridBeds->currentIndex();
            const int columns = m_beds->columnCount();
            // Cells are numbered row by row. With 9 columns, Tab on row 0, column 8 gives 8 + 1 =
            // 9, which is row 1, column 0; Backtab leads back to 8. With no current cell, Tab
            // gives -1 + 1 = 0. The clamp stops at the first and last cell and yields 0 for an
            // empty list.
            int cell = (at.isValid() ? at.row() * columns + at.column() : -1) + (k->key() == Qt::Key_Tab ? 1 : -1);
            cell = std::clamp(cell, 0, std::max(0, m_beds->rowCount() * columns - 1));
            ui->gridBeds->setCurrentIndex(m_beds->index(cell / columns, cell % columns));
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

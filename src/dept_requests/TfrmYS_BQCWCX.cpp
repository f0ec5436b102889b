#include "dept_requests/TfrmYS_BQCWCX.h"

#include "common/DbErrorText.h"
#include "db/DataModule.h"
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

void FillWardBox(TExpandComboBox* box)
{
    box->clear();
    box->Values.clear();
    const QString hospital = Login().DeptHospitalID;
    for (const char* same : {"=", "<>"}) {
        DbResult r = frmDB->DBHis.exec({QStringLiteral("select BMBH00, BMMC00 from BM_BMBM00 where BMXZ00 = '9' and "
                                                      "COALESCE(CZBZ00, '0') <> '2' and FLAG00 = '1' and COALESCE(YYID00, '') ") +
                                           QString::fromLatin1(same) + QStringLiteral(" COALESCE(?::text, '') order by BMBH00"),
                                       {hospital}});
        while (r.next()) {
            const QString code = r.value(0).toString().trimmed();
            box->addItem(code + QStringLiteral("  ") + r.value(1).toString().trimmed());
            box->Values << code;
        }
    }
}

TfrmYS_BQCWCX::TfrmYS_BQCWCX(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYS_BQCWCX"));
    setWindowTitle(QStringLiteral("病区空床位查询"));
    auto* bar = new QToolBar(this);
    tbQuery = RequestToolButton(bar, "tbQuery", QStringLiteral("查询(&Q)"));
    tbExit = RequestToolButton(bar, "tbExit", QStringLiteral("退出(&X)"));

    auto* head = new QWidget(this);
    auto* row = new QHBoxLayout(head);
    row->addWidget(new QLabel(QStringLiteral("病区："), head));
    cbWard = new TExpandComboBox(head);
    cbWard->setObjectName(QStringLiteral("cbWard"));
    cbWard->setMinimumWidth(200);
    cbWard->installEventFilter(this);
    row->addWidget(cbWard);
    row->addWidget(new QLabel(QStringLiteral("(F1)"), head));
    row->addStretch(1);

    m_beds = new TRequestListModel({{QStringLiteral("CH0000"), QStringLiteral("床位号"), {}},
                                    {QStringLiteral("BQMC00"), QStringLiteral("病区名称"), {}},
                                    {QStringLiteral("KSMC00"), QStringLiteral("科室名称"), {}},
                                    {QStringLiteral("CWDJMC"), QStringLiteral("床位等级"), {}},
                                    {QStringLiteral("CWSF00"), QStringLiteral("床位费用"), {}},
                                    {QStringLiteral("ZYYSXM"), QStringLiteral("住院医生"), {}},
                                    {QStringLiteral("ZZYSXM"), QStringLiteral("主治医生"), {}},
                                    {QStringLiteral("ZRYSXM"), QStringLiteral("主任医生"), {}},
                                    {QStringLiteral("ZRHSXM"), QStringLiteral("责任护士"), {}}},
                                   this);
    gridBeds = new QTableView(this);
    gridBeds->setObjectName(QStringLiteral("gridBeds"));
    gridBeds->setModel(m_beds);
    gridBeds->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridBeds->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    gridBeds->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(head);
    layout->addWidget(gridBeds, 1);

    connect(tbQuery, &QToolButton::clicked, this, &TfrmYS_BQCWCX::QueryClick);
    connect(tbExit, &QToolButton::clicked, this, &QWidget::close);
    connect(cbWard, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown)
            QueryClick();
    });
}

void TfrmYS_BQCWCX::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    try {
        FillWardBox(cbWard);
        // The first item stands for every ward.
        cbWard->insertItem(0, QString());
        cbWard->Values.prepend(QString());
        cbWard->setCurrentIndex(0);
    } catch (const DbError& err) {
        ShowDetailMessage(QStringLiteral("错误"), DBErrorMessage(err.text()));
    }
    m_shown = true;
    QueryClick();
    cbWard->setFocus();
}

void TfrmYS_BQCWCX::QueryClick()
{
    QString sql = QStringLiteral("select * from VW_YS_BQCW where 1=1");
    QVariantList values;
    const QString ward = cbWard->currentValue();
    if (!ward.isEmpty()) {
        sql += QStringLiteral(" and BQH000 = ?");
        values << ward.toInt();
    }
    sql += ExtraBedCondition(TAdmissionRules::Current()) + QStringLiteral(" order by BQMC00, CWDJMC, CH0000");
    try {
        m_beds->setResult(frmDB->DBHis.exec({sql, values}));
    } catch (const DbError& err) {
        m_beds->clear();
        ShowDetailMessage(QStringLiteral("错误"), DBErrorMessage(err.text()));
    }
}

bool TfrmYS_BQCWCX::FormKeyDown(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        cbWard->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return TfrmOperateModel::FormKeyDown(e);
}

bool TfrmYS_BQCWCX::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (watched == cbWard && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            gridBeds->setFocus();
            gridBeds->setCurrentIndex(m_beds->index(0, 0));
            return true;
        }
        if (watched == gridBeds && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)) {
            // Tab walks the cells and wraps to the next or previous row.
            const QModelIndex at = gridBeds->currentIndex();
            const int columns = m_beds->columnCount();
            int cell = (at.isValid() ? at.row() * columns + at.column() : -1) + (k->key() == Qt::Key_Tab ? 1 : -1);
            cell = std::clamp(cell, 0, std::max(0, m_beds->rowCount() * columns - 1));
            gridBeds->setCurrentIndex(m_beds->index(cell / columns, cell % columns));
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

/*
 * Lists a patient's prescriptions for a range of days and, below them, the drug lines of the
 * current prescription. The patient id is read from the hidden EditBRID, which must be filled
 * before the window is first shown, because that show searches at once. TBtnCXClick loads the
 * upper grid; QueryBRCFAfterScroll loads the lower one, after a search and whenever the current
 * row changes. m_hold keeps row changes during the search from loading the lines as well.
 */
#include "reports/TfrmYS_BRCFCX.h"
#include "common/GuardedStep.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "history/PrescriptionSearch.h"
#include "reports/StatGrid.h"
#include "widgets/DataGrids.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmYS_BRCFCX::TfrmYS_BRCFCX(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYS_BRCFCX"));
    setWindowTitle(QStringLiteral("病人处方查询"));
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    TBtnCX = StatButton(this, "TBtnCX", "查询(&Q)");
    TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    tools->addWidget(TBtnCX);
    tools->addWidget(TBtnExit);
    tools->addStretch(1);
    col->addLayout(tools);
    auto* dates = new QHBoxLayout;
    EditBRID = new QLineEdit(this);
    EditBRID->setObjectName(QStringLiteral("EditBRID"));
    EditBRID->hide();
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new QDateEdit(this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->setCalendarPopup(true);
    }
    dates->addWidget(new QLabel(QStringLiteral("查询日期："), this));
    dates->addWidget(DateTimePicker1);
    dates->addWidget(new QLabel(QStringLiteral("......至......"), this));
    dates->addWidget(DateTimePicker2);
    dates->addStretch(1);
    col->addLayout(dates);
    DbgEHBRCF = NewStatGrid(this, "DbgEHBRCF");
    col->addWidget(DbgEHBRCF, 3);
    col->addWidget(new QLabel(QStringLiteral("对应处方明细↓"), this));
    DbgEHBRCFMX = NewStatGrid(this, "DbgEHBRCFMX");
    col->addWidget(DbgEHBRCFMX, 2);

    m_cf = new StatColumnsModel(this);
    m_cf->setSourceModel(QueryBRCF.view());
    m_cf->setColumns({StatCol("CFLSH0", "处方号"), StatCol("GHH000", "挂号号"), StatCol("JBMC00", "主诊断名"),
                      StatCol("ZWXM00", "就诊医生"), StatCol("BMMC00", "就诊科室"), StatCol("YPDLBH", "药品类别"),
                      StatCol("CFXZ00", "性质"), StatCol("ZYTS00", "帖数"), StatCol("SRRQ00", "就诊日期"),
                      StatCol("SRSJ00", "就诊时间")});
    // Turns codes into names for display. The same digit reads differently by field: "1" is 成药 in
    // ypdlbh but 毒品 in cfxz00. Blanks around a code are ignored, and an unknown code is shown as
    // it is. Other fields get an invalid value, meaning no replacement text.
    m_cf->Display = [](int, const QString& field, const QVariant& v) -> QVariant {
        const QString code = v.toString().trimmed();
        if (field.compare(QStringLiteral("ypdlbh"), Qt::CaseInsensitive) == 0)
            return code == QStringLiteral("0")   ? QStringLiteral("西药")
                   : code == QStringLiteral("1") ? QStringLiteral("成药")
                   : code == QStringLiteral("2") ? QStringLiteral("草药")
                                                 : code;
        if (field.compare(QStringLiteral("cfxz00"), Qt::CaseInsensitive) == 0)
            return code == QStringLiteral("0")   ? QStringLiteral("普通")
                   : code == QStringLiteral("1") ? QStringLiteral("毒品")
                   : code == QStringLiteral("2") ? QStringLiteral("麻醉")
                   : code == QStringLiteral("3") ? QStringLiteral("神经")
                                                 : code;
        return {};
    };
    DbgEHBRCF->setModel(m_cf);
    m_mx = new StatColumnsModel(this);
    m_mx->setSourceModel(QueryBRCFMX.view());
    // Some titles are two halves of one heading, such as "【次用" and "量】" or "【疗" and "程】". These
    // neighbours have to stay side by side and in this order to be readable.
    m_mx->setColumns({StatCol("YPMC00", "药品名称"), StatCol("YPGG00", "规格"), StatCol("CSL000", "【次用"),
                      StatCol("JLDW00", "量】"), StatCol("YFMC", "用法"), StatCol("PCMC", "频次"),
                      StatCol("YYSJ00", "【疗"), StatCol("LCDW", "程】"), StatCol("PSMC", "皮试"),
                      StatCol("ZB0000", "组别"), StatCol("LSDJ00", "单价"), StatCol("YPZSL0", "【总数"),
                      StatCol("CFDW00", "量】")});
    DbgEHBRCFMX->setModel(m_mx);

    connect(TBtnCX, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { TBtnCXClick(); }); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(DateTimePicker1, &QDateEdit::editingFinished, this, [this] { DateTimePicker1CloseUp(); });
    connect(DateTimePicker2, &QDateEdit::editingFinished, this, [this] { DateTimePicker2CloseUp(); });
    // Connected to the selection model that setModel created above, so the model has to be set
    // first.
    connect(DbgEHBRCF->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (m_hold == 0 && now.isValid())
                    RunGuarded(windowTitle(), [this] { QueryBRCFAfterScroll(); });
            });
}

TfrmYS_BRCFCX::~TfrmYS_BRCFCX()
{
    // The queries are members and are gone before the QWidget base deletes the child grids, so
    // grids and models are detached while everything still exists.
    DbgEHBRCF->setModel(nullptr);
    DbgEHBRCFMX->setModel(nullptr);
    m_cf->setSourceModel(nullptr);
    m_mx->setSourceModel(nullptr);
}

void TfrmYS_BRCFCX::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    RunGuarded(windowTitle(), [this] { FormShow(); });
}

void TfrmYS_BRCFCX::FormShow()
{
    // Both dates are set before the search, so the first list covers the server's current day
    // only.
    const QDate today = ServerNow().date();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);
    TBtnCXClick();
}

void TfrmYS_BRCFCX::TBtnCXClick()
{
    SqlStatement st;
    // The dates are bound as yyyyMMdd text, whose alphabetical order is also the order of the
    // days. Both ends are included, so equal dates search a single day.
    st.add(
        QStringLiteral("select * from vw_YS_JSCFBL where BRID00=? and SRRQ00>=? and SRRQ00<=? order by GHH000,CFLSH0"),
        {EditBRID->text().trimmed(), DateTimePicker1->date().toString(QStringLiteral("yyyyMMdd")),
         DateTimePicker2->date().toString(QStringLiteral("yyyyMMdd"))});
    QueryBRCFMX.Close();
    // Loading the list and choosing its first row can move the current row; raised to 1, the
    // counter makes the connected handler ignore this.
    ++m_hold;
    try {
        OpenStatQuery(QueryBRCF, st, DbgEHBRCF, m_cf);
        if (!QueryBRCF.IsEmpty())
            DbgEHBRCF->setCurrentIndex(m_cf->index(0, m_cf->columnOf(QStringLiteral("CFLSH0"))));
    } catch (...) {
        // Released on an error too, or the lower grid would stop following the upper one.
        --m_hold;
        throw;
    }
    --m_hold;
    // Makes up for the held-back signal, and closes the lines when the search found nothing.
    QueryBRCFAfterScroll();
    DbgEHBRCF->setFocus();
}

// Loads the lines of the current prescription, or closes them when there is none. The statement
// needs the drug category as well as the prescription number.
void TfrmYS_BRCFCX::QueryBRCFAfterScroll()
{
    const int row = StatCurrentRow(DbgEHBRCF);
    if (row < 0 || !QueryBRCF.Active()) {
        QueryBRCFMX.Close();
        LayStatGrid(DbgEHBRCFMX, m_mx);
        return;
    }
    const SqlStatement lines =
        PrescriptionLinesStatement(StatRowValue(DbgEHBRCF, row, QStringLiteral("cflsh0")).toString(),
                                   StatRowValue(DbgEHBRCF, row, QStringLiteral("ypdlbh")).toString());
    SqlStatement st;
    st.add(lines.sql, lines.values);
    OpenStatQuery(QueryBRCFMX, st, DbgEHBRCFMX, m_mx);
}

// Runs when editing is finished, not at each keystroke. A new start wins over the end: with a
// start on the 10th and an end on the 5th, the end moves to the 10th.
void TfrmYS_BRCFCX::DateTimePicker1CloseUp()
{
    if (DateTimePicker1->date() > DateTimePicker2->date()) {
        MessageBoxes().msgBox(QStringLiteral("错误,起始日期不能大于终止日期!"), IMessageBoxes::Warning,
                              QStringLiteral("提示框"));
        DateTimePicker2->setDate(DateTimePicker1->date());
    }
}

// Here the new end gives way: with a start on the 10th, an end set to the 5th goes back to the
// 10th. Both checks adjust only the end date, leaving a one-day range.
void TfrmYS_BRCFCX::DateTimePicker2CloseUp()
{
    if (DateTimePicker2->date() < DateTimePicker1->date()) {
        MessageBoxes().msgBox(QStringLiteral("错误,终止日期不能小于起始日期!"), IMessageBoxes::Warning,
                              QStringLiteral("提示框"));
        DateTimePicker2->setDate(DateTimePicker1->date());
    }
}

/*
 * Lists the drugs held in the pharmacies, narrowed by up to four combo boxes. FormShow fills the
 * boxes once with names and keeps the codes beside them in Values. TBtnCXClick turns the text of
 * each box back into a code, opens Query1 with the result and puts the row count into the footer.
 * Nothing is queried until the button is pressed. eventFilter lets the keyboard walk through the
 * boxes in a fixed order.
 */
#include "reports/TfrmYS_YWZHCX.h"
#include "common/GuardedStep.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/DbSession.h"
#include "login/Session.h"
#include "reports/DrugPatientQueries.h"
#include "reports/StatGrid.h"
#include "widgets/GridNavigator.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"
#include "widgets/InputControls.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Builds an editable box that accepts typed text. NoInsert keeps that text out of the list, where
// an extra item would put the names out of step with the codes in Values.
static TExpandComboBox* drugFilterBox(QWidget* parent, const char* name)
{
    auto* c = new TExpandComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(120);
    return c;
}

// Names shown, codes kept beside them; nothing chosen.
static void drugFilterBoxFill(TExpandComboBox* box, const QString& sql, int codeColumn, int nameColumn)
{
    // List and Values are emptied and refilled in step, so item i and code i come from the same
    // row.
    box->clear();
    box->Values.clear();
    DbResult r = StatReadSession().exec(sql);
    while (r.next()) {
        box->addItem(r.text(nameColumn).trimmed());
        box->Values << r.text(codeColumn).trimmed();
    }
    // The first item added to an empty combo box becomes current by itself; this undoes it, so the
    // box starts without a filter.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

// Gathers the item names in list order, which is also the order of Values, and leaves it to
// YwzhcxFilterCode to find the code for the text in the box. That text may have been typed and
// need not be one of the items.
static QString drugFilterBoxCode(const TExpandComboBox* box)
{
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    return YwzhcxFilterCode(box->currentText(), names, box->Values);
}

TfrmYS_YWZHCX::TfrmYS_YWZHCX(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYS_YWZHCX"));
    setWindowTitle(QStringLiteral("药物综合查询"));
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    TBtnCZ = StatButton(this, "TBtnCZ", "查找(&V)");
    TBtnCX = StatButton(this, "TBtnCX", "查询(&Q)");
    TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    for (QPushButton* b : {TBtnCZ, TBtnCX, TBtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    col->addLayout(tools);
    auto* filters = new QHBoxLayout;
    cmbYF = drugFilterBox(this, "cmbYF");
    cmbLB = drugFilterBox(this, "cmbLB");
    cmbYL = drugFilterBox(this, "cmbYL");
    cmbJX = drugFilterBox(this, "cmbJX");
    const std::pair<const char*, TExpandComboBox*> labelled[] = {
        {"药房：", cmbYF}, {"类别：", cmbLB}, {"药理：", cmbYL}, {"剂型：", cmbJX}};
    for (const auto& [label, box] : labelled) {
        filters->addWidget(new QLabel(QString::fromUtf8(label), this));
        filters->addWidget(box);
        if (box == cmbYF)
            filters->addWidget(new QLabel(QStringLiteral("(F2)"), this));
        // Watching both the box and its inner line edit catches the keys whichever of the two
        // receives them.
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }
    filters->addStretch(1);
    col->addLayout(filters);
    dbgrideh1 = NewStatGrid(this, "dbgrideh1");
    // The record navigator after the buttons.
    tools->insertWidget(tools->count() - 1, NewGridNavigator(this, dbgrideh1));
    dbgrideh1->setTabKeyNavigation(true);
    QPalette pal = dbgrideh1->palette();
    pal.setColor(QPalette::Base, DelphiColour(WsParams.YS_READONLYCOLOR));
    dbgrideh1->setPalette(pal);
    col->addWidget(dbgrideh1, 1);
    GridFilter = new TDbGridEhFilter(this);
    GridFilter->DbGridEh = dbgrideh1;

    m_model = new StatColumnsModel(this);
    m_model->setSourceModel(Query1.view());
    // The footer of the first column holds the fixed label; the number belonging to it is written
    // under YPMC00 by TBtnCXClick.
    m_model->setColumns({StatCol("BMMC00", "药  房", StatGridColumn::Text, "合计:"), StatCol("YPBM00", "药品编码"),
                         StatCol("YPMC00", "药品名称", StatGridColumn::Text), StatCol("YPGG00", "规格"),
                         StatCol("PYSM00", "拼音首码"), StatCol("WBSM00", "五笔首码"), StatCol("LSJ000", "零售价"),
                         StatCol("SJKCSL", "库存状态"), StatCol("kcsl", "库存数量")});
    // Replaces the stock state by its text. The field name is compared without regard to case, and
    // any other field gets an invalid QVariant.
    m_model->Display = [](int, const QString& field, const QVariant& value) -> QVariant {
        if (field.compare(QLatin1String("SJKCSL"), Qt::CaseInsensitive) == 0)
            return StockStateText(value);
        return {};
    };
    dbgrideh1->setModel(m_model);

    connect(TBtnCZ, &QPushButton::clicked, this, [this] { GridFilter->FilterCurrentColumn(); });
    connect(TBtnCX, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { TBtnCXClick(); }); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
}

// The grid and m_model outlive the member Query1 because they are deleted as children, so they are
// detached from it first.
TfrmYS_YWZHCX::~TfrmYS_YWZHCX()
{
    dbgrideh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TfrmYS_YWZHCX::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    // Set before FormShow runs, so the boxes are filled on the first show only and a later show
    // keeps the choices made.
    m_shown = true;
    RunGuarded(windowTitle(), [this] { FormShow(); });
}

void TfrmYS_YWZHCX::FormShow()
{
    drugFilterBoxFill(cmbYF,
                      QStringLiteral("select BMBH00,BMMC00 from BM_BMBM00 where ((BMXZ00='2') or (BMXZ00='3'))"
                                     " and Flag00='1' and CZBZ00<>'2' order by bmbh00"),
                      0, 1);
    drugFilterBoxFill(cmbLB, QStringLiteral("select LBBH00,LBMC00 from BM_YPLB00 order by LBBH00"), 0, 1);
    // Every pharmacological class and dosage form, whatever the class chosen.
    drugFilterBoxFill(cmbYL, QStringLiteral("select LBBH00,YLBH00,YLMC00 from BM_YPYL00 order by LBBH00,YLBH00"), 1, 2);
    // The class code comes first in these rows, so the code to keep is column 1 and the name
    // column 2, unlike the first two boxes with 0 and 1.
    drugFilterBoxFill(cmbJX, QStringLiteral("select LBBH00,JXBH00,JXMC00 from BM_YPJX00 order by LBBH00,JXBH00"), 1, 2);
    // The quantity column is shown or hidden by a workstation setting; the stock state column does
    // not depend on it.
    if (StatGridColumn* stock = m_model->column(QStringLiteral("kcsl")))
        stock->shown = WsParams.YS_YWZHCXXSKC;
    cmbYF->setFocus();
}

// Any grid filter belongs to the previous result and is dropped before the new one is opened.
void TfrmYS_YWZHCX::TBtnCXClick()
{
    GridFilter->ClearFilter();
    YwzhcxFilter f;
    f.pharmacy = drugFilterBoxCode(cmbYF);
    f.drugClass = drugFilterBoxCode(cmbLB);
    f.pharmClass = drugFilterBoxCode(cmbYL);
    f.form = drugFilterBoxCode(cmbJX);
    // The old count is removed first, so it does not remain in the footer if opening the query
    // throws.
    if (StatGridColumn* name = m_model->column(QStringLiteral("YPMC00")))
        name->footerText.clear();
    OpenStatQuery(Query1, YwzhcxStatement(f), dbgrideh1, m_model);
    if (StatGridColumn* name = m_model->column(QStringLiteral("YPMC00")))
        name->footerText = QString::number(m_model->rowCount());
    // The count is known only after the query has opened, so the grid is laid out once more with
    // the footer text in place.
    LayStatGrid(dbgrideh1, m_model);
}

bool TfrmYS_YWZHCX::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TfrmOperateModel::eventFilter(watched, event);
    // The order of this list is the order in which the keys move through the boxes.
    const QList<TExpandComboBox*> order{cmbYF, cmbLB, cmbYL, cmbJX};
    // Index of the box the key belongs to; -1 stands for a widget that is none of the four, whose
    // keys go to the base class.
    qsizetype at = -1;
    for (qsizetype i = 0; i < order.size(); ++i)
        if (watched == order[i] || watched == order[i]->lineEdit())
            at = i;
    if (at < 0)
        return TfrmOperateModel::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    switch (k->key()) {
    // Space always opens the list, so it cannot be typed into a box.
    case Qt::Key_Space:
        order[at]->showPopup();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Right:
        // Enter in the dosage form goes back to the pharmacy; Right stops there.
        if (at + 1 < order.size())
            order[at + 1]->setFocus();
        else if (k->key() != Qt::Key_Right)
            order[0]->setFocus();
        return true;
    // Left in the pharmacy box (at = 0) moves nowhere but is still swallowed; from the dosage form
    // (at = 3) it goes to index 2.
    case Qt::Key_Left:
        if (at > 0)
            order[at - 1]->setFocus();
        return true;
    default:
        return TfrmOperateModel::eventFilter(watched, event);
    }
}

/*
 * Looks up patients by record number, name and fee category and shows the matches with their
 * account balances in a grid. Each way of searching ends in TBtnCXClick, which reads the three
 * filters, reopens Query1 and writes the row count into the first status panel. A card, whether
 * read by button or through the card field, is first turned into a record number by patientFound
 * and then takes the same path. eventFilter moves the focus between the fields and starts the
 * query when a text field is left. m_shown holds these automatic queries back until FormShow has
 * filled the fee categories.
 */
#include "reports/TfrmYS_BRXXCX.h"
#include "common/GuardedStep.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/DbSession.h"
#include "login/Session.h"
#include "outside/CardReading.h"
#include "outside/MagneticCard.h"
#include "reports/DrugPatientQueries.h"
#include "reports/StatGrid.h"
#include "widgets/GridNavigator.h"
#include "widgets/CardInputControls.h"
#include "widgets/DataGrids.h"
#include "widgets/InputControls.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmYS_BRXXCX::TfrmYS_BRXXCX(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYS_BRXXCX"));
    setWindowTitle(QStringLiteral("病人信息查询"));
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    TBtnReadICK = StatButton(this, "TBtnReadICK", "读卡(&K)");
    TBtnCX = StatButton(this, "TBtnCX", "查询(&Q)");
    TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    for (QPushButton* b : {TBtnReadICK, TBtnCX, TBtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    col->addLayout(tools);
    auto* filters = new QHBoxLayout;
    // Each text field gets this window as its event filter, since the focus and key handling in
    // eventFilter depends on it.
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->installEventFilter(this);
        return e;
    };
    EditBLH = edit("EditBLH");
    EditBRXM = edit("EditBRXM");
    EdtKH = edit("EdtKH");
    cmbFB = new TExpandComboBox(this);
    cmbFB->setObjectName(QStringLiteral("cmbFB"));
    cmbFB->setEditable(true);
    // Typed text must not become a list item, because the items have to stay in step with
    // cmbFB->Values.
    cmbFB->setInsertPolicy(QComboBox::NoInsert);
    cmbFB->installEventFilter(this);
    cmbFB->lineEdit()->installEventFilter(this);
    filters->addWidget(new QLabel(QStringLiteral("病历号："), this));
    filters->addWidget(EditBLH);
    filters->addWidget(new QLabel(QStringLiteral("(F1)"), this));
    filters->addWidget(new QLabel(QStringLiteral("病人姓名："), this));
    filters->addWidget(EditBRXM);
    filters->addWidget(new QLabel(QStringLiteral("费别："), this));
    filters->addWidget(cmbFB);
    filters->addWidget(new QLabel(QStringLiteral("卡号:"), this));
    filters->addWidget(EdtKH);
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
    auto* bar = new QHBoxLayout;
    for (int width : {100, 100, 50}) {
        auto* l = new QLabel(this);
        // SB.size() is read before the label is appended, which gives the names SB0, SB1 and SB2.
        l->setObjectName(QStringLiteral("SB%1").arg(SB.size()));
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(width);
        bar->addWidget(l);
        SB << l;
    }
    bar->addStretch(1);
    col->addLayout(bar);

    m_model = new StatColumnsModel(this);
    m_model->setSourceModel(Query1.view());
    m_model->setColumns({StatCol("BRBLH0", "病历号"), StatCol("BRXM00", "病人姓名"), StatCol("BRXB00", "性别"),
                         StatCol("BRCSRQ", "出生年月"), StatCol("BRMZ00", "民族"), StatCol("FBMC00", "费别"),
                         StatCol("XJYE00", "现金余额"), StatCol("ZZYE00", "转帐余额"), StatCol("ZYE000", "帐户余额")});
    dbgrideh1->setModel(m_model);

    connect(TBtnReadICK, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnReadICKClick(); }); });
    connect(TBtnCX, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { TBtnCXClick(); }); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    // Typing in the box as well as picking from it changes the edit text, so each change reruns
    // the query. Code that resets the box must block its signals first, or the reset itself would
    // query.
    connect(cmbFB, &QComboBox::editTextChanged, this, [this] {
        if (m_shown)
            RunGuarded(windowTitle(), [this] { TBtnCXClick(); });
    });
}

// Query1 is a member and is destroyed before the child widgets and m_model, which QWidget deletes
// later. Detaching grid and model here keeps them from reaching the view of a query that no longer
// exists.
TfrmYS_BRXXCX::~TfrmYS_BRXXCX()
{
    dbgrideh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TfrmYS_BRXXCX::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    // FormShow runs while m_shown is still false, so text and focus changes it causes start no
    // query. Later shows return above and keep the filters as the user left them.
    RunGuarded(windowTitle(), [this] { FormShow(); });
    m_shown = true;
}

void TfrmYS_BRXXCX::FormShow()
{
    SetCardInputControls(TBtnReadICK, EdtKH, palette().color(QPalette::ToolTipBase), HasPatientICCardTypes(),
                         GetMagCardMode());
    const QSignalBlocker quiet(cmbFB);
    cmbFB->clear();
    // Items and Values are cleared and filled together: the code at index i belongs to the name at
    // index i.
    cmbFB->Values.clear();
    DbResult r =
        StatReadSession().exec(QStringLiteral("select FBBH00,FBMC00 from BM_BRFBB0 where SFYX00='Y' order by FBBH00"));
    while (r.next()) {
        cmbFB->addItem(r.text(1).trimmed());
        cmbFB->Values << r.text(0).trimmed();
    }
    // Adding the first item to an empty combo box makes it current. Resetting the index and the
    // text leaves no category chosen, so the first search is not narrowed by one.
    cmbFB->setCurrentIndex(-1);
    cmbFB->setEditText(QString());
    EditBLH->setFocus();
}

// Reopens Query1 with the trimmed filters. The fee category goes in as the text shown, not as its
// code, and the card number is not a filter at all. The count is taken from the model after the
// query has opened.
void TfrmYS_BRXXCX::TBtnCXClick()
{
    OpenStatQuery(
        Query1, BrxxcxStatement(EditBLH->text().trimmed(), EditBRXM->text().trimmed(), cmbFB->currentText().trimmed()),
        dbgrideh1, m_model);
    SB[0]->setText(QStringLiteral("记录数:") + QString::number(m_model->rowCount()));
}

// Common end of both card paths. The callers have already emptied the name and the fee category,
// so the record number alone narrows the search. Setting the text starts no query by itself, hence
// the explicit call.
void TfrmYS_BRXXCX::patientFound(const QString& patientId)
{
    EditBLH->setText(PatientRecordNo(patientId));
    TBtnCXClick();
}

void TfrmYS_BRXXCX::TBtnReadICKClick()
{
    // The other filters are emptied before the card is read. After a failed read they stay empty,
    // while the record number and the rows in the grid are left alone.
    EditBRXM->clear();
    {
        // Without the blocker, emptying the box would fire editTextChanged and run a query before
        // the card is known.
        const QSignalBlocker quiet(cmbFB);
        cmbFB->setCurrentIndex(-1);
        cmbFB->setEditText(QString());
    }
    QString cardNo, brid, face;
    int emp = 0;
    if (!ReadICCard(QStringLiteral("1"), cardNo, emp, brid, face))
        return;
    patientFound(brid);
}

// Handles focus loss and keys for the filter fields. Leaving the record number or the name runs
// the query, so Enter there searches indirectly: it moves the focus on, and the resulting FocusOut
// does the rest. The event is still passed to the base class.
bool TfrmYS_BRXXCX::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == EditBLH || watched == EditBRXM)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A box taking the focus is not the user leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && m_shown)
            RunGuarded(windowTitle(), [this] { TBtnCXClick(); });
        return TfrmOperateModel::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return TfrmOperateModel::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (watched == EdtKH) {
        // Enter is handed on as CardEnterKey and other keys as their first character. Keys without
        // text, such as Shift or the arrows, are no card input and leave the filters untouched.
        const QChar key = enter ? QChar(CardEnterKey) : (k->text().isEmpty() ? QChar() : k->text().at(0));
        if (key.isNull())
            return TfrmOperateModel::eventFilter(watched, event);
        EditBRXM->clear();
        {
            const QSignalBlocker quiet(cmbFB);
            cmbFB->setCurrentIndex(-1);
            cmbFB->setEditText(QString());
        }
        QChar typed = key;
        RunGuarded(windowTitle(), [this, &typed] {
            if (const auto card = ReadMagneticCard(QStringLiteral("1"), QStringLiteral("0"), EdtKH, typed))
                patientFound(card->patientId);
        });
        // The key is not swallowed, so a typed character still reaches the card field.
        return TfrmOperateModel::eventFilter(watched, event);
    }
    // Right leaves the field wherever the caret stands, so it cannot be used to move within the
    // text.
    if (watched == EditBLH && (enter || k->key() == Qt::Key_Right)) {
        EditBRXM->setFocus();
        return true;
    }
    if (watched == EditBRXM) {
        if (enter || k->key() == Qt::Key_Right) {
            cmbFB->setFocus();
            return true;
        }
        if (k->key() == Qt::Key_Left) {
            EditBLH->setFocus();
            return true;
        }
    }
    // The filter is installed on the combo box and on its inner line edit, so both are checked
    // here. Space opens the list and is therefore never typed into the box; Enter closes the
    // circle back to the record number.
    if (watched == cmbFB || watched == cmbFB->lineEdit()) {
        if (k->key() == Qt::Key_Space) {
            cmbFB->showPopup();
            return true;
        }
        if (enter) {
            EditBLH->setFocus();
            return true;
        }
        if (k->key() == Qt::Key_Left) {
            EditBRXM->setFocus();
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

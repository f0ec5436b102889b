/*
 * Shows where the patient of a card picks up today's prescriptions: pharmacy, window, queue number
 * and prescription number. Reading a card sets PatientId, fills the patient fields and goes
 * straight on to the query. The query button repeats the search for the same PatientId and does
 * nothing while there is none.
 */
#include "reports/TfrmYS_DTPYCFCX.h"
#include "common/GuardedStep.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "outside/CardReading.h"
#include "reports/PrescriptionQueries.h"
#include "reports/StatGrid.h"
#include "widgets/DataGrids.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmYS_DTPYCFCX::TfrmYS_DTPYCFCX(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("FrmYS_DTPYCFCX"));
    setWindowTitle(QStringLiteral("当天配药处方查询"));
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    TBtnReadCard = StatButton(this, "TBtnReadCard", "读卡(&K)");
    TBtnQuery = StatButton(this, "TBtnQuery", "查询(&Q)");
    TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    for (QPushButton* b : {TBtnReadCard, TBtnQuery, TBtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    col->addLayout(tools);
    auto* patient = new QHBoxLayout;
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // The fields only display what a card read brought; a card number cannot be typed in.
        e->setReadOnly(true);
        return e;
    };
    EdtBLH = edit("EdtBLH");
    EdtXM = edit("EdtXM");
    EdtKH = edit("EdtKH");
    patient->addWidget(new QLabel(QStringLiteral("病历号："), this));
    patient->addWidget(EdtBLH);
    patient->addWidget(new QLabel(QStringLiteral("病人姓名："), this));
    patient->addWidget(EdtXM);
    patient->addWidget(new QLabel(QStringLiteral("卡号:"), this));
    patient->addWidget(EdtKH);
    patient->addStretch(1);
    col->addLayout(patient);
    DBGridEh1 = NewStatGrid(this, "DBGridEh1");
    col->addWidget(DBGridEh1, 1);
    auto* bar = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(l);
        StatusPanels << l;
    }
    bar->addStretch(1);
    col->addLayout(bar);

    m_model = new StatColumnsModel(this);
    m_model->setSourceModel(Query1.view());
    m_model->setColumns({StatCol("FYYF00", "取药药房"), StatCol("FYCK00", "取药窗口"), StatCol("FYDLXH", "取药序号"),
                         StatCol("CFLSH0", "处方号")});
    DBGridEh1->setModel(m_model);
    EdtKH->setFocus();

    connect(TBtnReadCard, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnReadCardClick(); }); });
    connect(TBtnQuery, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnQueryClick(); }); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
}

// Query1, a member, is destroyed before the grid and m_model, which are deleted as children. Both
// are detached first so that neither is left on its view.
TfrmYS_DTPYCFCX::~TfrmYS_DTPYCFCX()
{
    DBGridEh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

// Drops the previous patient before the read, so after a failed read the query button finds no
// PatientId and does nothing.
void TfrmYS_DTPYCFCX::TBtnReadCardClick()
{
    EdtXM->clear();
    EdtBLH->clear();
    EdtKH->clear();
    PatientId.clear();
    QString cardNo, brid, face;
    int emp = 0;
    if (!ReadICCard(QStringLiteral("1"), cardNo, emp, brid, face))
        return;
    PatientId = brid.trimmed();
    DbResult r =
        StatReadSession().exec({QStringLiteral("select BRBLH0,BRXM00 from bm_brxxb0 where BRID00=?"), {PatientId}});
    // If no row matches the id, record number and name stay blank, but the prescriptions are still
    // queried, since that needs only PatientId.
    if (r.next()) {
        EdtBLH->setText(r.text(0).trimmed());
        EdtXM->setText(r.text(1).trimmed());
    }
    EdtKH->setText(cardNo);
    TBtnQueryClick();
}

void TfrmYS_DTPYCFCX::TBtnQueryClick()
{
    if (PatientId.isEmpty())
        return;
    // The day comes from ServerNow rather than the workstation clock, so a wrong local date does
    // not shift what counts as today.
    OpenStatQuery(Query1, DtpycfcxStatement(PatientId, ServerNow().date()), DBGridEh1, m_model);
    StatusPanels[0]->setText(QStringLiteral("记录数:") + QString::number(m_model->rowCount()));
}

void TfrmYS_DTPYCFCX::closeEvent(QCloseEvent* e)
{
    // The base class goes first because it may refuse the close. PatientId is dropped only once
    // the close is accepted; if the window is shown again, a card has to be read before the query
    // does anything.
    TfrmOperateModel::closeEvent(e);
    if (e->isAccepted())
        PatientId.clear();
}

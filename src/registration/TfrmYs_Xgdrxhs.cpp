#include "registration/TfrmYs_Xgdrxhs.h"

#include "common/DbErrorText.h"
#include "core/DbSession.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

TfrmYs_Xgdrxhs::TfrmYs_Xgdrxhs(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYs_Xgdrxhs"));
    setWindowTitle(QStringLiteral("修改当前应诊单元限号数"));
    ECombosjd = new QComboBox(this);
    ECombosjd->setObjectName(QStringLiteral("ECombosjd"));
    EditYzjssj = new QTimeEdit(this);
    EditYzjssj->setObjectName(QStringLiteral("EditYzjssj"));
    EditYzjssj->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    Editghlbmc = new QLineEdit(this);
    Editghlbmc->setObjectName(QStringLiteral("Editghlbmc"));
    Editghlbmc->setReadOnly(true);
    EditYzdyXhs = new QLineEdit(this);
    EditYzdyXhs->setObjectName(QStringLiteral("EditYzdyXhs"));
    EditYzdyXhs->setValidator(new QIntValidator(0, 99999, EditYzdyXhs));
    CheckBox1 = new QCheckBox(QStringLiteral("允许增加挂号"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("医生停诊"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    BtnOK = new QPushButton(QStringLiteral("确定(&S)"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnExit = new QPushButton(QStringLiteral("退出"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnOK->setAutoDefault(false);
    BtnExit->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("应诊单元开始时间:"), ECombosjd);
    form->addRow(QStringLiteral("应诊单元结束时间:"), EditYzjssj);
    form->addRow(QStringLiteral("挂号类别:"), Editghlbmc);
    form->addRow(QStringLiteral("限号数:"), EditYzdyXhs);
    auto* checks = new QHBoxLayout;
    checks->addWidget(CheckBox1);
    checks->addWidget(CheckBox2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnExit);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(checks);
    main->addLayout(buttons);

    connect(ECombosjd, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            ECombosjdChange();
    });
    connect(BtnOK, &QPushButton::clicked, this, &TfrmYs_Xgdrxhs::BtnOKClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmYs_Xgdrxhs::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TfrmYs_Xgdrxhs::FormShow()
{
    m_filling = true;
    ECombosjd->clear();
    ClearRow();
    try {
        m_rows = LoadTodaysScheduleRows(m_db, Login().CurDeptNo, Login().CurEmpNo);
    } catch (const DbError& e) {
        m_rows.clear();
        ShowDBError(windowTitle(), e);
        m_filling = false;
        return;
    }
    for (const ScheduleLimitRow& r : m_rows)
        ECombosjd->addItem(r.GHQSSJ, r.GHHBID);
    const int preselected = PreselectedScheduleRow(m_rows, ServerNow().toString(QStringLiteral("HH:mm:ss")));
    ECombosjd->setCurrentIndex(preselected);
    m_filling = false;
    if (m_rows.empty()) {
        ShowWarning(QStringLiteral("医生今日没有排班，不能设定限号数！"));
        return;
    }
    ShowRow(m_rows[static_cast<size_t>(preselected)]);
    EditYzdyXhs->setFocus();
    EditYzdyXhs->selectAll();
}

void TfrmYs_Xgdrxhs::ShowRow(const ScheduleLimitRow& row)
{
    m_shown = row;
    EditYzjssj->setTime(QTime::fromString(row.GHJSSJ, QStringLiteral("HH:mm:ss")));
    Editghlbmc->setText(row.GHLBMC);
    EditYzdyXhs->setText(QString::number(row.GHXHS0));
    CheckBox1->setChecked(row.SFZJGH);
    CheckBox2->setChecked(row.TZBZ00);
}

void TfrmYs_Xgdrxhs::ClearRow()
{
    m_shown.reset();
    EditYzjssj->setTime(QTime(0, 0));
    Editghlbmc->clear();
    EditYzdyXhs->clear();
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
}

void TfrmYs_Xgdrxhs::ECombosjdChange()
{
    const QString id = ECombosjd->currentData().toString();
    if (id.isEmpty())
        return;
    try {
        if (const auto row = LoadTodaysScheduleRow(m_db, id))
            ShowRow(*row);
        else
            ClearRow();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

void TfrmYs_Xgdrxhs::BtnOKClick()
{
    ScheduleLimitEdit edit;
    edit.limit = EditYzdyXhs->text();
    edit.endTime = EditYzjssj->time().toString(QStringLiteral("HH:mm:ss"));
    edit.extraAllowed = CheckBox1->isChecked();
    edit.stopped = CheckBox2->isChecked();
    switch (SaveScheduleLimit(m_db, ShownRow(), edit, windowTitle())) {
    case LimitSave::Saved:
        accept();
        break;
    case LimitSave::Failed:
        EditYzdyXhs->setFocus();
        EditYzdyXhs->selectAll();
        break;
    case LimitSave::Refused:
        break;
    case LimitSave::Changed:
        // what is stored now, so the doctor decides on that
        ECombosjdChange();
        EditYzdyXhs->setFocus();
        EditYzdyXhs->selectAll();
        break;
    }
}

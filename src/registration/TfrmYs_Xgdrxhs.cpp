/*
 * Edits the logged-in doctor's schedule rows of today: end time, registration limit and two flags.
 * Each time the program shows the window, the rows are loaded again and one is preselected by the
 * server's time. Choosing another start time rereads that row from the database by its id. OK
 * passes the entered values and ShownRow() to SaveScheduleLimit, whose result decides whether the
 * window closes, stays as it is or reloads the row.
 */
#include "registration/TfrmYs_Xgdrxhs.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"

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
    ui.ECombosjd = new QComboBox(this);
    ui.ECombosjd->setObjectName(QStringLiteral("ECombosjd"));
    ui.EditYzjssj = new QTimeEdit(this);
    ui.EditYzjssj->setObjectName(QStringLiteral("EditYzjssj"));
    ui.EditYzjssj->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    ui.Editghlbmc = new QLineEdit(this);
    ui.Editghlbmc->setObjectName(QStringLiteral("Editghlbmc"));
    ui.Editghlbmc->setReadOnly(true);
    ui.EditYzdyXhs = new QLineEdit(this);
    ui.EditYzdyXhs->setObjectName(QStringLiteral("EditYzdyXhs"));
    // The validator limits typing to 0 to 99999, but an emptied field can still reach BtnOKClick
    // as an empty string.
    ui.EditYzdyXhs->setValidator(new QIntValidator(0, 99999, ui.EditYzdyXhs));
    ui.CheckBox1 = new QCheckBox(QStringLiteral("允许增加挂号"), this);
    ui.CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    ui.CheckBox2 = new QCheckBox(QStringLiteral("医生停诊"), this);
    ui.CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    ui.BtnOK = new QPushButton(QStringLiteral("确定(&S)"), this);
    ui.BtnOK->setObjectName(QStringLiteral("BtnOK"));
    ui.BtnExit = new QPushButton(QStringLiteral("退出"), this);
    ui.BtnExit->setObjectName(QStringLiteral("BtnExit"));
    // With autoDefault off on both buttons, Enter in a field neither saves nor closes the dialog.
    ui.BtnOK->setAutoDefault(false);
    ui.BtnExit->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("应诊单元开始时间:"), ui.ECombosjd);
    form->addRow(QStringLiteral("应诊单元结束时间:"), ui.EditYzjssj);
    form->addRow(QStringLiteral("挂号类别:"), ui.Editghlbmc);
    form->addRow(QStringLiteral("限号数:"), ui.EditYzdyXhs);
    auto* checks = new QHBoxLayout;
    checks->addWidget(ui.CheckBox1);
    checks->addWidget(ui.CheckBox2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui.BtnOK);
    buttons->addWidget(ui.BtnExit);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(checks);
    main->addLayout(buttons);

    // clear, addItem and setCurrentIndex emit this signal too; the flag keeps them from starting a
    // database read for each step of the filling.
    connect(ui.ECombosjd, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            ECombosjdChange();
    });
    connect(ui.BtnOK, &QPushButton::clicked, this, &TfrmYs_Xgdrxhs::BtnOKClick);
    connect(ui.BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmYs_Xgdrxhs::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; reloading then would discard what the doctor has typed.
    if (!e->spontaneous())
        FormShow();
}

void TfrmYs_Xgdrxhs::FormShow()
{
    // Must be false again on every way out, the error return included, or later choices in the
    // combo box would be ignored.
    m_filling = true;
    ui.ECombosjd->clear();
    ClearRow();
    try {
        m_rows = LoadTodaysScheduleRows(m_db, Login().CurDeptNo, Login().CurEmpNo);
    } catch (const DbError& e) {
        m_rows.clear();
        ShowDBError(windowTitle(), e);
        m_filling = false;
        return;
    }
    // The start time is only the label; the id kept as item data is what ECombosjdChange looks the
    // row up by.
    for (const ScheduleLimitRow& r : m_rows)
        ui.ECombosjd->addItem(r.GHQSSJ, r.GHHBID);
    const int preselected = PreselectedScheduleRow(m_rows, ServerNow().toString(QStringLiteral("HH:mm:ss")));
    ui.ECombosjd->setCurrentIndex(preselected);
    m_filling = false;
    // Tested before m_rows is indexed, since an empty list has no row to show. For a filled list,
    // preselected has to be a valid index because the cast below does not check it.
    if (m_rows.empty()) {
        ShowWarning(QStringLiteral("医生今日没有排班，不能设定限号数！"));
        return;
    }
    ShowRow(m_rows[static_cast<size_t>(preselected)]);
    ui.EditYzdyXhs->setFocus();
    ui.EditYzdyXhs->selectAll();
}

// Keeps the row in m_shown along with filling the fields, so both must change together. The end
// time is parsed as HH:mm:ss, the format BtnOKClick writes back: "11:30:00" comes out unchanged if
// not edited.
void TfrmYs_Xgdrxhs::ShowRow(const ScheduleLimitRow& row)
{
    m_shown = row;
    ui.EditYzjssj->setTime(QTime::fromString(row.GHJSSJ, QStringLiteral("HH:mm:ss")));
    ui.Editghlbmc->setText(row.GHLBMC);
    ui.EditYzdyXhs->setText(QString::number(row.GHXHS0));
    ui.CheckBox1->setChecked(row.SFZJGH);
    ui.CheckBox2->setChecked(row.TZBZ00);
}

void TfrmYs_Xgdrxhs::ClearRow()
{
    m_shown.reset();
    ui.EditYzjssj->setTime(QTime(0, 0));
    ui.Editghlbmc->clear();
    ui.EditYzdyXhs->clear();
    ui.CheckBox1->setChecked(false);
    ui.CheckBox2->setChecked(false);
}

void TfrmYs_Xgdrxhs::ECombosjdChange()
{
    const QString id = ui.ECombosjd->currentData().toString();
    // No selection gives an empty id; the fields then stay as they are.
    if (id.isEmpty())
        return;
    try {
        // A row that no longer exists empties the fields and m_shown, whereas a database error
        // leaves the previous row on display.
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
    edit.limit = ui.EditYzdyXhs->text();
    edit.endTime = ui.EditYzjssj->time().toString(QStringLiteral("HH:mm:ss"));
    edit.extraAllowed = ui.CheckBox1->isChecked();
    edit.stopped = ui.CheckBox2->isChecked();
    // Only Saved closes the window. Failed puts the cursor back on the limit with the entries
    // kept, and Refused leaves everything untouched.
    switch (SaveScheduleLimit(m_db, ShownRow(), edit, windowTitle())) {
    case LimitSave::Saved:
        accept();
        break;
    case LimitSave::Failed:
        ui.EditYzdyXhs->setFocus();
        ui.EditYzdyXhs->selectAll();
        break;
    case LimitSave::Refused:
        break;
    case LimitSave::Changed:
        // what is stored now, so the doctor decides on that
        ECombosjdChange();
        ui.EditYzdyXhs->setFocus();
        ui.EditYzdyXhs->selectAll();
        break;
    }
}

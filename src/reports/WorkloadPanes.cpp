/*
 * Builds the controls the workload windows share and fills the printed visit register. The layout
 * functions create widgets under the given parent, add them to a row or page and hand them back
 * through reference parameters, so the caller's pointers are overwritten while the Qt parent keeps
 * ownership. PreviewWorkloadRegister instead drives a form and a report in a fixed order: query,
 * layout, labels, preview.
 */
#include "reports/WorkloadPanes.h"

#include "history/HistoryPrints.h"
#include "reports/StatGrid.h"
#include "widgets/DataGrids.h"
#include "widgets/InputControls.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

void AddWorkloadDates(QWidget* owner, QObject* watcher, QHBoxLayout* row, const char* caption, QDateEdit*& from,
                      QDateEdit*& to)
{
    from = new QDateEdit(owner);
    from->setObjectName(QStringLiteral("DateTimePicker1"));
    to = new QDateEdit(owner);
    to->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* d : {from, to}) {
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->setCalendarPopup(true);
        // The watcher gets the picker's events before the picker itself does.
        d->installEventFilter(watcher);
    }
    row->addWidget(new QLabel(QString::fromUtf8(caption), owner));
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("至"), owner));
    row->addWidget(to);
}

void AddWorkloadHospital(QWidget* owner, QHBoxLayout* row, const char* caption, QLabel*& label, TExpandComboBox*& box)
{
    label = new QLabel(QString::fromUtf8(caption), owner);
    box = new TExpandComboBox(owner);
    box->setObjectName(QStringLiteral("cbbHospName"));
    row->addWidget(label);
    row->addWidget(box);
}

// The page must not have a layout yet, since the new one installs itself on it. The three ticks
// start on. The middle one keeps the name ChkBoxGhks whatever its caption, so a lookup by name
// works the same in each window.
void BuildWorkloadRegistrationPage(QWidget* page, const char* caption, const char* secondTick, QCheckBox*& daily,
                                   QCheckBox*& second, QCheckBox*& kind, TDBGridEh*& grid)
{
    auto* v = new QVBoxLayout(page);
    auto* opts = new QHBoxLayout;
    opts->addWidget(new QLabel(QString::fromUtf8(caption), page));
    daily = StatCheck(page, "ChkBoxMrmx", "每日明细", true);
    second = StatCheck(page, "ChkBoxGhks", secondTick, true);
    kind = StatCheck(page, "ChkBoxGhlb", "挂号类别", true);
    for (QCheckBox* b : {daily, second, kind})
        opts->addWidget(b);
    opts->addStretch(1);
    v->addLayout(opts);
    grid = NewStatGrid(page, "DbGridEhCltj");
    v->addWidget(grid, 1);
}

// Radio buttons under one parent exclude one another, so the two questions, what to count and by
// which side, get a group box each. In a shared box, choosing the executing side would clear the
// chosen item kind.
void AddWorkloadChargeKinds(QWidget* page, QHBoxLayout* row, const char* byOrder, const char* byExecution,
                            QRadioButton*& items, QRadioButton*& invoice, QRadioButton*& treatment,
                            QRadioButton*& ordered, QRadioButton*& executed)
{
    auto* kind = new QGroupBox(QStringLiteral("统计选项"), page);
    auto* kl = new QHBoxLayout(kind);
    items = StatRadio(kind, "RBtnSfxm", "收费项目", true);
    invoice = StatRadio(kind, "RBtnfpxm", "发票项目", false);
    treatment = StatRadio(kind, "RBtnZLxm", "诊疗项目", false);
    for (QRadioButton* b : {items, invoice, treatment})
        kl->addWidget(b);
    auto* by = new QGroupBox(page);
    auto* bl = new QHBoxLayout(by);
    ordered = StatRadio(by, "RBtnKdtj", byOrder, true);
    executed = StatRadio(by, "RBtnZxtj", byExecution, false);
    bl->addWidget(ordered);
    bl->addWidget(executed);
    row->addWidget(kind);
    row->addWidget(by);
}

// The SQL and parameters are copied from the visit list, so the register prints what that list's
// filter selects, read afresh. The form's query is closed before it is changed and opened before
// Prepare lays the report out; visits itself is not touched.
void PreviewWorkloadRegister(DbSession& db, TfrmYS_BRJBDJ_PRN& form, RegisterReport& report, const GridQuery& visits,
                             const QString& title, const QString& dates, const QString& doctor, bool pageCount)
{
    form.QueryGHTJ.Close();
    form.QueryGHTJ.SQL = visits.SQL;
    form.QueryGHTJ.Params = visits.Params;
    form.QueryGHTJ.Open(db);
    form.Prepare(report);
    report.SetLabel(report.TitleLabel, title);
    report.SetLabel(report.DateLabel, dates);
    if (!report.DoctorLabel.isEmpty())
        report.SetLabel(report.DoctorLabel, doctor);
    // The page count is asked for after Prepare, because it depends on the finished layout.
    if (pageCount)
        report.SetLabel(report.PageCountLabel,
                        QStringLiteral("共") + QString::number(report.PageCount()) + QStringLiteral("页"));
    form.Preview(report);
}

// Both ticks start off, which agrees with averageCostColumns hiding 科室 at first.
void BuildWorkloadAverageCostPage(QWidget* page, QCheckBox*& bySubCentre, QCheckBox*& orderingDept, TDBGridEh*& grid)
{
    auto* v = new QVBoxLayout(page);
    auto* opts = new QHBoxLayout;
    bySubCentre = StatCheck(page, "CheckBoxYBFZX", "按医保分中心", false);
    orderingDept = StatCheck(page, "CheckBoxKD", "显示开单科室", false);
    opts->addWidget(bySubCentre);
    opts->addWidget(orderingDept);
    opts->addStretch(1);
    v->addLayout(opts);
    grid = NewStatGrid(page, "DBGridEhCJFY");
    v->addWidget(grid, 1);
}

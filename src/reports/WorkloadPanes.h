#pragma once
#include <QString>

class QCheckBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QObject;
class QRadioButton;
class QWidget;
class TDBGridEh;
class TExpandComboBox;
class GridQuery;
class RegisterReport;
class TfrmYS_BRJBDJ_PRN;
class DbSession;

// The pieces the three workload windows (doctor, department, hospital) lay out alike.

// A caption, the from-date picker, "至" and the to-date picker on a row; both pickers
// report their keys to the watcher.
void AddWorkloadDates(QWidget* owner, QObject* watcher, QHBoxLayout* row, const char* caption, QDateEdit*& from,
                      QDateEdit*& to);
// The branch-hospital caption and box on a row.
void AddWorkloadHospital(QWidget* owner, QHBoxLayout* row, const char* caption, QLabel*& label, TExpandComboBox*& box);

// The registration page: its caption over the three ticks (daily, the doctor or department
// column, the registration kind) and the grid.
void BuildWorkloadRegistrationPage(QWidget* page, const char* caption, const char* secondTick, QCheckBox*& daily,
                                   QCheckBox*& second, QCheckBox*& kind, TDBGridEh*& grid);

// The charge page's "统计选项" box (charge item, invoice category, treatment item) and the
// box choosing by ordering or executing side, added to a row.
void AddWorkloadChargeKinds(QWidget* page, QHBoxLayout* row, const char* byOrder, const char* byExecution,
                            QRadioButton*& items, QRadioButton*& invoice, QRadioButton*& treatment,
                            QRadioButton*& ordered, QRadioButton*& executed);

// Fills the register form's query from the visit list's statement (read through db), lays
// the report out with its title and date line (and the doctor's name and page count where
// the layout has them) and shows its preview.
void PreviewWorkloadRegister(DbSession& db, TfrmYS_BRJBDJ_PRN& form, RegisterReport& report, const GridQuery& visits,
                             const QString& title, const QString& dates, const QString& doctor, bool pageCount);

// The average-cost page: the ticks "按医保分中心" and "显示开单科室" over its grid.
void BuildWorkloadAverageCostPage(QWidget* page, QCheckBox*& bySubCentre, QCheckBox*& orderingDept, TDBGridEh*& grid);

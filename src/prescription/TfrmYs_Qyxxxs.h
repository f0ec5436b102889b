#pragma once
#include "prescription/PickupSlip.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QTableWidget;

// "填写取药凭条": after the doctor's desk has charged the visit's prescriptions from the
// deposit, tells the patient where to fetch them: one line per prescription with the
// patient, the pharmacy, its window and the queue number. It has no rules of its own; the
// charging fills it.
class TfrmYs_Qyxxxs : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYs_Qyxxxs(QWidget* parent = nullptr);

    // Creates the window with the rows, shows it modally (RunModal) and frees it; the
    // window's result (Accepted when closed with its button).
    static int Open(QWidget* parent, const QList<PickupRow>& rows);

    void SetRows(const QList<PickupRow>& rows);

private:
    // The window's widgets by their names (tests find them by these object names).
    QTableWidget* DBGridEhYwmx = nullptr;
    QLabel* Label1 = nullptr;  // "请告知病人药费已从预交金中扣除"
    QLabel* Label2 = nullptr;  // "务必取药！"
    QPushButton* TBtnSave = nullptr;
};

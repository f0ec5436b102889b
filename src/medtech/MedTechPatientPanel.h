#pragma once
#include "medtech/MedTechRules.h"

#include <QString>
#include <functional>

class QComboBox;
class QToolButton;
class QDateEdit;
class QLineEdit;
class QWidget;

// Reads a patient card: true with the patient id.
using TMedTechCardReader = std::function<bool(QString& patientId)>;
// The card reader of the executing departments' windows: ReadICCard("1", …).
TMedTechCardReader MedTechCardReader();

// A read-only box and a date box as the executing departments' windows show them.
QLineEdit* MedTechReadOnlyEdit(QWidget* parent, const char* name);
QDateEdit* MedTechDateEdit(QWidget* parent, const char* name);

// The patient boxes as a window first shows them: the card button and number box set up
// for the hospital's patient cards, the order dates from a week ago to today, the
// outpatient category.
void StartMedTechPatientBoxes(QToolButton* readCard, QLineEdit* cardNo, QDateEdit* from, QDateEdit* to,
                              QComboBox* category);

// The patient panel of the pricing and write-off windows: number, category, card number
// and order dates on the first row; name, sex, age, bed (write-off only), department, fee
// class and the account balance on the second.
struct TMedTechPatientPanel {
    QWidget* Panel = nullptr;
    QLineEdit* UMEdtZYHGHH = nullptr;
    QComboBox* CmbBoxBrlb = nullptr;
    QLineEdit* EdtKH = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QDateEdit* DTPEnd = nullptr;
    QLineEdit* Edtxm = nullptr;
    QLineEdit* Edtxb = nullptr;
    QLineEdit* UMEdtCsrq = nullptr;
    QLineEdit* EdtCh = nullptr;  // only with the bed
    QLineEdit* EdtKb = nullptr;
    QLineEdit* EdtFb = nullptr;
    QComboBox* ECmbBoxZhye = nullptr;

    void Clear();
    // Shows the patient; with both balances the outpatient and inpatient accounts are
    // listed (selectCategory: the patient's own category chosen), else the category's.
    void Fill(const TMedTechPatient& p, bool bothBalances, bool selectCategory);
};
TMedTechPatientPanel BuildMedTechPatientPanel(QWidget* parent, bool withBed);

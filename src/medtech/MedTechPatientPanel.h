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
class MedTechPatientPanel {
public:
    // The panel, for the window's layout.
    QWidget* Widget() const { return Panel; }
    // The number box (住院号 or 门诊号), for the window's wiring, and what it holds.
    QLineEdit* NumberEdit() const { return UMEdtZYHGHH; }
    QString Number() const;
    void FocusNumber();
    // The category box: 0 outpatient, 1 inpatient, -1 none.
    QComboBox* CategoryBox() const { return CmbBoxBrlb; }
    // The card number box, where a magnetic card is swiped.
    QLineEdit* CardEdit() const { return EdtKH; }
    int CategoryIndex() const;
    void SetCategoryIndex(int index);
    // The order dates as "yyyyMMdd".
    QString FromDay() const;
    QString ToDay() const;
    // The boxes as the window first shows them, with its card button.
    void Start(QToolButton* readCard);

    void Clear();
    // Shows the patient; with both balances the outpatient and inpatient accounts are
    // listed (selectCategory: the patient's own category chosen), else the category's. The
    // fee class is the insurance's name, or with ownFeeClass (a swiped card) the patient's.
    void Fill(const MedTechPatient& p, bool bothBalances, bool selectCategory, bool ownFeeClass = false);

private:
    friend MedTechPatientPanel BuildMedTechPatientPanel(QWidget* parent, bool withBed);

    // The widgets, by the object names tests find them by.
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
};
MedTechPatientPanel BuildMedTechPatientPanel(QWidget* parent, bool withBed);

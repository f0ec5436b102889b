#pragma once
#include <QString>

// The patient dialogs of the encounter window that it creates by class name through the
// window registry and hands the patient before it runs them modally. A registered class
// without its interface answers as a window that is not available.

// "TfrmYs_BRNLXG" ("病人年龄修改"): the birth date, age and sex of the patient, written
// by the dialog itself; OK when it wrote them.
class IPatientAgeDialog {
public:
    virtual ~IPatientAgeDialog() = default;
    virtual void SetPatientId(const QString& BRID00) = 0;
};

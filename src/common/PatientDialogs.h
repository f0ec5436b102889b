#pragma once
#include <QString>

// The patient dialogs that the encounter window and its pages create by class name
// through the window registry and hand the patient before they run them modally: the age
// correction "TfrmYs_BRNLXG" ("病人年龄修改", the birth date, age and sex, written by the
// dialog itself; OK when it wrote them) and the weight registration "TfrmYS_BRTZDJ"
// ("病人体重登记"). A registered class without this interface answers as a window that
// is not available.
class IPatientDialog {
public:
    virtual ~IPatientDialog() = default;
    virtual void SetPatientId(const QString& BRID00) = 0;
};

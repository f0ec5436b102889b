#pragma once
#include <QString>
#include <optional>

// What a request page hands the special-disease window ("特殊病种"): the patient's
// insurance centre class, the login department and the patient.
struct TSpecialDiseaseAsk {
    QString ybzxlb;
    qint64 deptNo = 0;
    QString patientId;
};

// The special-disease window as the request pages reach it. The window belongs to the
// clinical record; the encounter window hands the pages its implementation. Choose shows
// it modally: the chosen code (empty for "无") when accepted, nothing when it was closed
// otherwise.
class ISpecialDiseaseChoice {
public:
    virtual ~ISpecialDiseaseChoice() = default;
    virtual std::optional<QString> Choose(const TSpecialDiseaseAsk& ask) = 0;
};

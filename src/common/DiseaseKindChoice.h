#pragma once
#include "common/WsParamValues.h"

#include <QList>
#include <QString>
#include <optional>

class VisitContext;

// What a request page hands the special-disease window ("特殊病种"): the patient's
// insurance centre class, the login department and the patient.
struct SpecialDiseaseChoiceInput {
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
    virtual std::optional<QString> Choose(const SpecialDiseaseChoiceInput& ask) = 0;
};

// Whether the visit's patient may be asked for a special disease: insured (centre class
// set and not "0"), WsParams.MZYS_YBTSBZ "Y", WsParams.YS_SFTCXZTSBZCT one of the given
// values, and the class has special diseases (the patient's load found them).
using SpecialDiseaseAsks = QList<SpecialDiseaseAsk>;
bool SpecialDiseaseAskable(const VisitContext& visit, const SpecialDiseaseAsks& switches);
// The special-disease window for the visit's patient; the code chosen there becomes the
// visit's special disease (VisitSpecialDiseaseCode). True when it was accepted.
bool AskVisitSpecialDisease(ISpecialDiseaseChoice* choice, VisitContext& visit, qint64 deptNo);

#pragma once
#include <QString>

class ISpecialDiseaseChoice;
class QComboBox;
class QLabel;
class VisitContext;
struct TSpecialDiseaseControls;

// The insurance special-disease combos of the request pages ("医保特殊病种："): shown,
// hidden, emptied or refilled as the load of the patient decided (names shown, codes as
// the entries' values, the empty first entry selected after a refill).
void ApplySpecialDiseaseControls(const TSpecialDiseaseControls& controls, QComboBox* combo, QLabel* label);
// The code of the selected entry; empty without a selection or while the combo is hidden.
QString SpecialDiseaseCode(const QComboBox* combo);
// Selects the entry of a code (the empty first entry when the code is not listed).
void SelectSpecialDisease(QComboBox* combo, const QString& code);

// Whether the visit's patient may be asked for a special disease: insured (centre class
// set and not "0"), WsParams.MZYS_YBTSBZ "Y", WsParams.YS_SFTCXZTSBZCT one of the given
// letters, and the class has special diseases (the patient's load found them).
bool SpecialDiseaseAskable(const VisitContext& visit, const QString& switchLetters);
// The special-disease window for the visit's patient; the code chosen there becomes the
// visit's special disease (VisitSpecialDiseaseCode). True when it was accepted.
bool AskVisitSpecialDisease(ISpecialDiseaseChoice* choice, VisitContext& visit, qint64 deptNo);
// The window at the exam pages' "增  加": with WsParams.YS_LXLRJCJYSFBDCTCTSBZTS "N" and
// the switch "D" or "E" for a patient who may be asked. True when a code was chosen.
bool AskSpecialDiseaseOnExamAdd(ISpecialDiseaseChoice* choice, VisitContext& visit, qint64 deptNo);

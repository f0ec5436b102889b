#pragma once
#include "common/DiseaseKindChoice.h"
#include "widgets/InsuranceDiseaseCombo.h"

#include <QString>

class VisitContext;

// The window at the exam pages' "增  加": with WsParams.YS_LXLRJCJYSFBDCTCTSBZTS "N" and
// the switch "D" or "E" for a patient who may be asked. True when a code was chosen.
bool AskSpecialDiseaseOnExamAdd(ISpecialDiseaseChoice* choice, VisitContext& visit, qint64 deptNo);

// The window at the save of the catalogue lab and exam pages, before their requests are
// written: for a patient who may be asked under the switch "Y" or "D", when
// WsParams.YS_TSBZXZCFXM is "N" (their show never asks), or "Y" with
// WsParams.YS_LXLRJCJYSFBDCTCTSBZTS "Y". True when a code was chosen.
bool AskSpecialDiseaseOnCatalogueSave(ISpecialDiseaseChoice* choice, VisitContext& visit, qint64 deptNo);

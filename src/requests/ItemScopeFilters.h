#pragma once
#include "common/PickerScopeFilters.h"

class IEncounterFrame;
class TInputEditBDE;

// TfrmYS_CFLR.SetLabItemPickerFilter and SetExamItemPickerFilter as the request pages call
// them: the patient, the login and the doctor's stored scope of the window's visit (the
// page then adds what is its own: a special disease chosen on it, the newer lab picker's
// base filter); and a picker given the table, filter and colour column worked out.
TScopedPickerInputs ScopedItemInputs(IEncounterFrame& frame, char scope);
void ApplyItemPickerFilter(TInputEditBDE* picker, const TItemPickerFilter& filter);

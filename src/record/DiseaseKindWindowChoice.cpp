/*
 * Asks for a special disease in a modal window; a window closed without accepting gives nullopt,
 * distinct from any accepted text.
 */
#include "record/DiseaseKindWindowChoice.h"
#include "record/TFrmYS_XZTSBZ.h"

#include "core_ui/ModalDialogs.h"

std::optional<QString> SpecialDiseaseWindowChoice::Choose(const SpecialDiseaseChoiceInput& ask)
{
    TFrmYS_XZTSBZ window(m_db, ask.ybzxlb, ask.deptNo, m_parent);
    window.PatientId = ask.patientId;
    if (RunModal(&window) != QDialog::Accepted)
        return std::nullopt;
    return window.ChosenSpecialDisease();
}

#pragma once

#include <QStringList>

// What a page of the encounter window can do beyond IEncounterPage (EncounterPage.h). The
// window and its commands ask a page for one of these roles (dynamic_cast to the
// interface) and never for the page's class: a page offers a role by implementing it, and
// a page without the role is simply passed by. Roles that only prescription sheets have
// are declared with their rules (prescription/PrescriptionSheet.h, prescription/TemplateUse.h).

// A page whose template buttons ("模板引用(&Y)", "另存模板(&O)") pop up a template menu of
// its own instead of the order-template chooser.
class ITemplateMenuPage {
public:
    virtual ~ITemplateMenuPage() = default;
    virtual void PopupTemplateMenu() = 0;
};

// A page where the visit's diagnoses are entered: the order gate sends the doctor there
// when a diagnosis is missing.
class IDiagnosisEntryPage {
public:
    virtual ~IDiagnosisEntryPage() = default;
    // A TCM diagnosis is asked for: the focus to the TCM diagnosis grid, when it is shown.
    virtual void FocusTcmDiagnoses() = 0;
};

// A request page an order template of items is applied to ("模板引用(&Y)" on the page):
// the template's items are written as requests of the visit by the template rules, then
// the page is told.
class IItemTemplatePage {
public:
    virtual ~IItemTemplatePage() = default;
    // The template's items were written (written: the new requests' numbers, possibly
    // none): the page reads its requests again and offers what it offers after a save
    // (the execution of the login department's own items). A page being written keeps
    // its lines.
    virtual void TemplateItemsWritten(const QStringList& written) = 0;
};

// A request page whose lines are written in place and saved with the visit (the
// other-items page): while it is written, a template's items applied on another page
// leave its lines their own restriction and are followed by its save.
class IRequestLinesPage {
public:
    virtual ~IRequestLinesPage() = default;
    // Whether the page holds request lines (written or being written).
    virtual bool HasLines() const = 0;
};

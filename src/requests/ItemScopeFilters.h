#pragma once
#include "common/ItemClasses.h"
#include "common/PickerScopeFilters.h"

#include <QObject>
#include <functional>

class DbSession;
class IEncounterFrame;
class QAction;
class QComboBox;
class TInputEditBDE;

// TfrmYS_CFLR.SetLabItemPickerFilter and SetExamItemPickerFilter as the request pages call
// them: the patient, the login and the doctor's stored scope of the window's visit (the
// page then adds what is its own: a special disease chosen on it, the newer lab picker's
// base filter); and a picker given the table, filter and colour column worked out.
ScopedPickerInputs ScopedItemInputs(IEncounterFrame& frame, char scope);
void ApplyItemPickerFilter(TInputEditBDE* picker, const ItemPickerFilter& filter);

// The item-class choice of a request page's "类别：" box: the nodes read (ItemClassNodes),
// one entry each in their order ("全部", a first-level class by name, a second-level one
// indented under it), the first chosen, no change signalled. Answers the nodes, which the
// box's entries index. Database errors reach the caller with the box left empty.
QList<TZLXMInfo> FillItemClassChoice(QComboBox* box, DbSession& db);

// "个人常用字典" and "科室常用字典" of the exam and other-items lists' popups: ticked by the
// doctor's scope of exam items (YS_JCCYZD "2" personal, "1" department); a click ticks the
// one clicked (or clears it, back to every item), the other goes off, and the page's item
// picker searches again under the new scope.
class CommonItemsPopup : public QObject {
public:
    CommonItemsPopup(QObject* owner, std::function<void()> refilter);
    // Before the popup shows: hidden when the hospital keeps the common dictionaries off
    // the menus (YS_BSYGRZD "Y"), disabled when they are not offered (YS_SFXSGXZD "N").
    void Prepare(bool hidden);
    QAction* personal = nullptr;    // MitemGrcyjczd
    QAction* department = nullptr;  // MitemKscyjczd

private:
    void clicked(QAction* item);
    std::function<void()> m_refilter;
};

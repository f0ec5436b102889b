#pragma once

#include "common/PageTag.h"
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class DbSession;
class IEncounterPage;
class ISpecialDiseaseChoice;
class QWidget;
class VisitContext;

// The encounter window is composed of page sets: each folder with pages for the window
// (record/, prescription/, requests/, the window's own summary) registers a function that
// makes its pages and hands each what it needs of the window, through IEncounterPageHost.
// The window runs every registered set when it is made, so that a new page is a file in
// its own folder and a line in that folder's set: the window's sources do not name it.

// What the encounter window offers the page sets while it is being composed. The pages
// keep what they are handed for the window's life.
class IEncounterPageHost {
public:
    virtual ~IEncounterPageHost() = default;
    // Adds a page with its sheet; the sheet goes to its place in the window's sheet order
    // (EncounterSheets), whatever the order of the calls.
    virtual void AddPage(IEncounterPage* page, QWidget* sheet) = 0;
    // The window itself: the parent of the pages' dialogs; its caption titles their boxes.
    virtual QWidget* HostWindow() = 0;
    virtual VisitContext& Visit() = 0;
    virtual DbSession& Session() = 0;
    // The order gate for the page in front, and for the page of a tag (origin "0" a new
    // order, "1" a quoted one). A refusal ends the caller's command through SilentAbort.
    virtual void CheckNewOrderAllowed(const QString& origin) = 0;
    virtual void CheckNewOrderAllowedFor(PageTag tag, const QString& origin) = 0;
    // The window's save command run at once, whatever its button shows.
    virtual void RunSaveCommand() = 0;
    // The save button pressed as the doctor would press it: nothing while it is off.
    virtual void PressSaveButton() = 0;
    // The patient's balance read again; a database error is shown in the window's words
    // and ends nothing else.
    virtual void RefreshPatientBalance() = 0;
    // The visit's unpaid money shown again after a document of a page was deleted.
    virtual void ShowUnpaidAfterDeletion() = 0;
    // The window's special-disease choice: one for every page of the window.
    virtual std::shared_ptr<ISpecialDiseaseChoice> SpecialDiseaseChoice() = 0;
};

// Makes the pages of one set into a window being composed.
using EncounterPageSet = std::function<void(IEncounterPageHost& host)>;

// Registers a page set under its name; place orders the sets (lower first: the record
// sheet 10, the prescription sheets 20, the request pages 30, the summary 40), which is
// the order the window holds its pages in. A set registered again under its name replaces
// the earlier one.
void RegisterEncounterPageSet(const QString& name, int place, EncounterPageSet set);
void UnregisterEncounterPageSet(const QString& name);
// Runs every registered set into the window, in the order of their places.
void AddEncounterPageSets(IEncounterPageHost& host);
// The registered sets in the order of their places, for a window that runs them itself.
std::vector<EncounterPageSet> EncounterPageSetsInOrder();

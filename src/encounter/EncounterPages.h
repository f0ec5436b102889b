#pragma once
#include "common/PageTag.h"
#include "common/EncounterPage.h"

#include <map>
#include <optional>
#include <vector>

// The pages of the encounter window's page control by tag, in the order of the sheets,
// and the commands that go to one of them: the active page's new document, modify,
// browse, quote and delete, and the page-wide operations (show, reset, read-only,
// settings, button state) for one tag or every page (-1). Pages of subsystems that are
// not built are simply not here; an operation on a missing tag does nothing.
class EncounterPages {
public:
    // Adds a page (one per tag; a second page for a tag replaces the first). The page
    // belongs to the caller.
    void Add(IEncounterPage* page);
    IEncounterPage* Page(PageTag tag) const;
    // The pages in sheet order.
    const std::vector<IEncounterPage*>& Pages() const { return m_pages; }

    PageTag ActiveTag() const { return m_activeTag; }
    void SetActiveTag(PageTag tag) { m_activeTag = tag; }
    IEncounterPage* ActivePage() const { return Page(m_activeTag); }

    // The active page's commands.
    void NewDocument();
    void BeginEdit();
    void Browse(bool next);
    void Quote(bool next);
    // False when the active page's deletion stopped (IEncounterPage::DeleteCurrent).
    bool DeleteCurrent();
    // The Show handler of a page.
    void ShowPage(PageTag tag);

    // One tag, or every page for -1.
    void ResetPage(PageTag tag);
    void SetReadOnly(bool readOnly, PageTag tag);
    void ApplySettings(const EncounterPageSettings& settings);
    void ApplyButtonState(int mode);
    // A page added after the others were told their read-only state and button state is
    // told the last of each its tag was told (nothing when none was).
    void TellLastStates(IEncounterPage& page) const;

private:
    std::vector<IEncounterPage*> m_pages;
    std::optional<bool> m_readOnlyAll;
    std::map<PageTag, bool> m_readOnlyOf;
    std::optional<int> m_buttonState;
    PageTag m_activeTag = PageTag::Record;
};

/*
 * Keeps the encounter window's pages in sheet order and passes commands to the active page, to the
 * page of one tag, or to every page. Pages are borrowed pointers found by a linear search on their
 * tag. The last read-only and button states sent out are remembered here, so that TellLastStates
 * can bring a later page to the same state; Add does not do this itself.
 */
#include "encounter/EncounterPages.h"
#include "common/PageTag.h"

#include <algorithm>

namespace {

// A tag that is not among the sheets gets the sheet count, so its page sorts behind the known
// ones.
int SheetIndex(PageTag tag)
{
    const auto& sheets = EncounterSheets();
    for (size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].tag == tag)
            return int(i);
    return int(sheets.size());
}

}  // namespace

void EncounterPages::Add(IEncounterPage* page)
{
    if (!page)
        return;
    // Removing the old page of this tag first keeps tags unique; inserting before the first higher
    // sheet index keeps the order.
    std::erase_if(m_pages, [page](IEncounterPage* p) { return p->Tag() == page->Tag(); });
    const auto at = std::find_if(m_pages.begin(), m_pages.end(),
                                 [page](IEncounterPage* p) { return SheetIndex(p->Tag()) > SheetIndex(page->Tag()); });
    m_pages.insert(at, page);
}

IEncounterPage* EncounterPages::Page(PageTag tag) const
{
    for (IEncounterPage* p : m_pages)
        if (p->Tag() == tag)
            return p;
    return nullptr;
}

void EncounterPages::NewDocument()
{
    if (IEncounterPage* p = ActivePage())
        p->NewDocument();
}

void EncounterPages::BeginEdit()
{
    if (IEncounterPage* p = ActivePage())
        p->BeginEdit();
}

void EncounterPages::Browse(bool next)
{
    if (IEncounterPage* p = ActivePage())
        p->Browse(next);
}

void EncounterPages::Quote(bool next)
{
    if (IEncounterPage* p = ActivePage())
        p->Quote(next);
}

bool EncounterPages::DeleteCurrent()
{
    IEncounterPage* p = ActivePage();
    // Without an active page nothing stopped a deletion, so the answer is true.
    return !p || p->DeleteCurrent();
}

void EncounterPages::ShowPage(PageTag tag)
{
    if (IEncounterPage* p = Page(tag))
        p->ShowPage();
}

void EncounterPages::ResetPage(PageTag tag)
{
    for (IEncounterPage* p : m_pages)
        if (tag == PageTag::All || p->Tag() == tag)
            p->ResetPage();
}

void EncounterPages::SetReadOnly(bool readOnly, PageTag tag)
{
    // An order for every page outdates the single-tag ones, which would otherwise win in
    // TellLastStates.
    if (tag == PageTag::All) {
        m_readOnlyAll = readOnly;
        m_readOnlyOf.clear();
    } else {
        m_readOnlyOf[tag] = readOnly;
    }
    for (IEncounterPage* p : m_pages)
        if (tag == PageTag::All || p->Tag() == tag)
            p->SetReadOnly(readOnly);
}

void EncounterPages::ApplySettings(const EncounterPageSettings& settings)
{
    for (IEncounterPage* p : m_pages)
        p->ApplySettings(settings);
}

void EncounterPages::ApplyButtonState(int mode)
{
    m_buttonState = mode;
    for (IEncounterPage* p : m_pages)
        p->ApplyButtonState(mode);
}

void EncounterPages::TellLastStates(IEncounterPage& page) const
{
    if (const auto own = m_readOnlyOf.find(page.Tag()); own != m_readOnlyOf.end())
        page.SetReadOnly(own->second);
    else if (m_readOnlyAll)
        page.SetReadOnly(*m_readOnlyAll);
    if (m_buttonState)
        page.ApplyButtonState(*m_buttonState);
}

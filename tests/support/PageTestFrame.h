#pragma once

#include "common/PageTag.h"
#include "common/EncounterPage.h"
#include "common/VisitContext.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <map>

class DbSession;

// The encounter window as a page sees it, for a page tested without the window: the tab
// shown (tag), the visit, the commands as the page left them (a command the page never
// set counts as disabled), and what the page asked of the window (captions, button
// states, read-only switches as "tag:0/1").
class PageTestFrame : public IEncounterFrame {
public:
    PageTestFrame(DbSession& db, PageTag shownTag) : tag(shownTag), m_db(db) {}
    VisitContext& Visit() override { return visit; }
    DbSession& Session() override { return m_db; }
    PageTag ActiveTag() const override { return tag; }
    bool CommandEnabled(EncounterCommand c) const override
    {
        auto it = enabled.find(c);
        return it != enabled.end() && it->second;
    }
    void SetCommandEnabled(EncounterCommand c, bool on) override { enabled[c] = on; }
    void SetCommandCaption(EncounterCommand c, const QString& caption) override { captions[c] = caption; }
    void SetStatusPanel(int, const QString&) override {}
    void SetMainStatusText(const QString&) override {}
    void SetButtonState(int mode) override { modes << mode; }
    void SetPageReadOnly(bool readOnly, PageTag page) override
    {
        readOnlyCalls << QStringLiteral("%1:%2").arg(PageTagNumber(page)).arg(readOnly);
    }
    bool IsAnyPageEditing() const override { return visit.IsAnyPageEditing(); }
    bool IsEditOnActivePage() const override { return visit.IsEditOnActivePage(tag); }
    void ActivateEditedPage() override {}
    void CancelEdit() override {}
    void ShowActivePage() override {}
    void FocusCardNumber() override {}
    void ShowPopupMessage(const QString&) override {}

    VisitContext visit;
    PageTag tag;
    std::map<EncounterCommand, bool> enabled;
    std::map<EncounterCommand, QString> captions;
    QList<int> modes;
    QStringList readOnlyCalls;

private:
    DbSession& m_db;
};

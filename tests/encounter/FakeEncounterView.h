#pragma once
// The encounter window's own controls for tests of the page rules without the window:
// commands with their enabled state and caption, status panels, sheets with their
// visibility, the address panel. Showing a sheet reports it back to the rules as the
// window's page control does.
#include "common/PageTag.h"
#include "encounter/EncounterPageRules.h"

#include <map>

class FakeEncounterView : public IEncounterView {
public:
    EncounterPageRules* rules = nullptr;  // told when a sheet is shown

    bool CommandEnabled(EncounterCommand c) const override
    {
        auto it = enabled.find(c);
        return it != enabled.end() && it->second;
    }
    void SetCommandEnabled(EncounterCommand c, bool on) override { enabled[c] = on; }
    void SetCommandCaption(EncounterCommand c, const QString& caption) override { captions[c] = caption; }
    void SetStatusPanel(int index, const QString& text) override { panels[index] = text; }
    void SetMainStatusText(const QString& text) override { mainPanel4 = text; }
    bool MainActionEnabled(const QString& name) const override { return name == mainActionOn; }
    void ShowSheet(PageTag tag) override
    {
        if (!SheetVisible(tag))
            return;
        shownSheets.push_back(tag);
        if (rules)
            rules->SheetShown(tag);
    }
    bool SheetVisible(PageTag tag) const override
    {
        for (PageTag t : sheets)
            if (t == tag)
                return !hidden.count(tag);
        return false;
    }
    void SetSheetVisible(PageTag tag, bool visible) override
    {
        if (visible)
            hidden.erase(tag);
        else
            hidden.insert({tag, true});
    }
    std::vector<PageTag> VisibleSheetTags() const override
    {
        std::vector<PageTag> v;
        for (PageTag t : sheets)
            if (!hidden.count(t))
                v.push_back(t);
        return v;
    }
    void SetAddressReadOnly(const AddressReadOnly& state) override { address = state; }
    void ShowAddress(const PatientAddress& a) override { shownAddress = a; }
    void SetRecordNumberEnabled(bool on) override { recordNumberEnabled = on; }
    void FocusCardNumber() override { ++cardFocus; }
    void ShowPopupMessage(const QString& text) override { notices << text; }

    std::vector<PageTag> sheets;  // present sheets in order
    std::map<PageTag, bool> hidden;
    std::map<EncounterCommand, bool> enabled;
    std::map<EncounterCommand, QString> captions;
    std::map<int, QString> panels;
    QString mainPanel4;
    QString mainActionOn;
    std::vector<PageTag> shownSheets;
    AddressReadOnly address;
    PatientAddress shownAddress;
    bool recordNumberEnabled = false;
    int cardFocus = 0;
    QStringList notices;
};

#pragma once
// A page of the encounter window for tests: it records every call the window makes, in
// order, into a log shared by the pages of a test ("W.NewDocument", "H.SetReadOnly(1)"),
// and behaves as the contract asks of a page: new and modify set its edit flag (the flag
// of its tag in the frame's visit, or one of its own for tags without one) and call the
// frame's SetButtonState and SetPageReadOnly right after. Its one save part takes part
// while its flag is set, at the step of its tag, and records its check, write and
// after-commit; the check may refuse and the write may fail.
#include "common/PageTag.h"
#include "common/EncounterPage.h"
#include "db/DbError.h"
#include "db/DbId.h"
#include "login/MessageBoxes.h"

#include <QString>
#include <QStringList>

class RecordingEncounterPage : public IEncounterPage {
public:
    RecordingEncounterPage(PageTag tag, QString name, QStringList& log) : m_tag(tag), m_name(std::move(name)), m_log(log) {}

    PageTag Tag() const override { return m_tag; }
    void Attach(IEncounterFrame* frame) override
    {
        m_frame = frame;
        note(QStringLiteral("Attach"));
    }
    void ApplySettings(const EncounterPageSettings& settings) override
    {
        lastSettings = settings;
        ++settingsApplied;
        note(QStringLiteral("ApplySettings"));
    }
    void ShowPage() override { note(QStringLiteral("ShowPage")); }
    void ResetPage() override { note(QStringLiteral("ResetPage")); }
    void NewDocument() override
    {
        note(QStringLiteral("NewDocument"));
        setFlag(2);
        if (m_frame) {
            m_frame->SetButtonState(OperMode::Add);
            m_frame->SetPageReadOnly(false, m_tag);
        }
    }
    void BeginEdit() override
    {
        note(QStringLiteral("BeginEdit"));
        setFlag(1);
        if (m_frame) {
            m_frame->SetButtonState(OperMode::Modify);
            m_frame->SetPageReadOnly(false, m_tag);
        }
    }
    void CancelEdit(bool activePage) override
    {
        note(QStringLiteral("CancelEdit(%1)").arg(activePage ? 1 : 0));
        if (activePage)
            ShowPage();
    }
    void SetReadOnly(bool readOnly) override
    {
        this->readOnly = readOnly;
        note(QStringLiteral("SetReadOnly(%1)").arg(readOnly ? 1 : 0));
    }
    void ApplyButtonState(int mode) override { note(QStringLiteral("ButtonState(%1)").arg(mode)); }
    bool DeleteCurrent() override
    {
        note(QStringLiteral("DeleteCurrent"));
        return true;
    }
    void Quote(bool next) override { note(next ? QStringLiteral("Quote(next)") : QStringLiteral("Quote(prev)")); }
    void Browse(bool next) override { note(next ? QStringLiteral("Browse(next)") : QStringLiteral("Browse(prev)")); }
    int EditFlag() const override
    {
        const int* flag = m_frame ? m_frame->Visit().EditFlagOfTag(m_tag) : nullptr;
        return flag ? *flag : m_ownFlag;
    }
    std::vector<IVisitSavePart*> SaveParts() override { return {&m_part}; }
    void EditedPageActivated() override { note(QStringLiteral("EditedPageActivated")); }
    // Counted, not logged: the window asks it at the end of paths whose logs tests compare.
    void LeaveBrowseSheet() override { ++browseSheetLeft; }
    int browseSheetLeft = 0;
    void WindowActivated() override { note(QStringLiteral("WindowActivated")); }
    void ShowChargedState(const QString& text) override { note(QStringLiteral("ChargedState(%1)").arg(text)); }
    QWidget* HistoryEditor() const override { return historyEditor; }
    QWidget* historyEditor = nullptr;

    IEncounterFrame* frame() const { return m_frame; }
    const QString& name() const { return m_name; }

    bool readOnly = true;
    int settingsApplied = 0;
    EncounterPageSettings lastSettings;
    QString refuseCheck;  // a text: the check shows it as a warning and refuses
    QString refuseWrite;  // a text makes Write throw it as a database error
    int saveStep = -1;    // the part's step; -1: by the tag (record 200, others 100 + tag)
    DbId writtenFor;      // the visit id of the save that wrote the page last

private:
    void note(const QString& what) { m_log << m_name + u'.' + what; }
    void setFlag(int value)
    {
        if (int* flag = m_frame ? m_frame->Visit().EditFlagOfTag(m_tag) : nullptr)
            *flag = value;
        else
            m_ownFlag = value;
    }

    class Part : public IVisitSavePart {
    public:
        explicit Part(RecordingEncounterPage& page) : m_page(page) {}
        SaveStep Step() const override
        {
            if (m_page.saveStep >= 0)
                return SaveStep(m_page.saveStep);
            return m_page.m_tag == PageTag::Record ? SaveStep::Record : SaveStep(100 + PageTagNumber(m_page.m_tag));
        }
        bool TakesPart(const SaveRun&) const override { return m_page.EditFlag() != 0; }
        bool CheckBeforeSave(SaveRun&) override
        {
            m_page.note(QStringLiteral("Check"));
            if (m_page.refuseCheck.isEmpty())
                return true;
            ShowWarning(m_page.refuseCheck);
            return false;
        }
        void Write(UnitOfWork&, SaveRun& run) override
        {
            m_page.note(QStringLiteral("Write"));
            m_page.writtenFor = run.visit().GHID00;
            if (!m_page.refuseWrite.isEmpty())
                throw DbError(m_page.refuseWrite);
        }
        void AfterCommit(SaveRun&) override { m_page.note(QStringLiteral("AfterCommit")); }

    private:
        RecordingEncounterPage& m_page;
    };

    PageTag m_tag;
    QString m_name;
    Part m_part{*this};
    QStringList& m_log;
    IEncounterFrame* m_frame = nullptr;
    int m_ownFlag = 0;
};

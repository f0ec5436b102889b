#pragma once
// The encounter window offscreen on this executable's database: the fixture of the
// encounter tests with the parameter cache, and a window made on demand with a recording
// page on every sheet (REdtBs, the history edit the address panel's path ends in, lies
// on the record page's sheet).
#include "EncounterFixture.h"
#include "db/Parameter.h"
#include "encounter/TfrmYS_CFLR.h"
#include "support/RecordingEncounterPage.h"
#include "db/DataModule.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTextEdit>
#include <QVBoxLayout>
#include <memory>
#include <vector>

class EncounterWindowFixture : public EncounterFixture {
protected:
    void SetUp() override
    {
        EncounterFixture::SetUp();
        loadParameters();
    }
    void TearDown() override
    {
        closeWindow();
        EncounterFixture::TearDown();
        for (const QString& name : m_parameters)
            m_parameterRows.exec({QStringLiteral("delete from XT_XTCS00 where NAME00 = ? and SYXT00 = '8'"), {name}});
    }

    // A system parameter of program "8", committed for the test (and deleted after it),
    // then the cache read again.
    void systemParameter(const char* name, const QString& value)
    {
        const QString key = QString::fromLatin1(name);
        m_parameterRows.exec({QStringLiteral("delete from XT_XTCS00 where NAME00 = ? and SYXT00 = '8'"), {key}});
        m_parameterRows.exec({QStringLiteral("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00) values (?, ?, '8')"),
                             {key, value}});
        m_parameters << key;
        loadParameters();
    }
    void loadParameters() { SysParameter = std::make_unique<Tparameter>(db, QStringLiteral("8")); }

    // Creates the window with pages for the given tags (every sheet by default); shown
    // unless asked not to.
    TfrmYS_CFLR& openWindow(std::vector<int> tags = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}, bool showIt = true)
    {
        window = new TfrmYS_CFLR(frmDB->DBHis, frmDB->Journal, nullptr);
        window->SetScreenWidthForTest(1366);
        window->resize(1366, 700);
        for (int tag : tags) {
            auto page = std::make_unique<RecordingEncounterPage>(tag, QString::number(tag), log);
            auto* sheet = new QWidget;
            if (tag == PageTag::Record) {
                auto* layout = new QVBoxLayout(sheet);
                history = new QTextEdit(sheet);
                history->setObjectName(QStringLiteral("REdtBs"));
                layout->addWidget(history);
                page->historyEditor = history;
            }
            window->AddPage(page.get(), sheet);
            pages.push_back(std::move(page));
        }
        if (showIt)
            window->show();
        return *window;
    }
    RecordingEncounterPage* page(int tag)
    {
        for (auto& p : pages)
            if (p->Tag() == tag)
                return p.get();
        return nullptr;
    }
    void closeWindow()
    {
        if (window) {
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            delete window.data();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pages.clear();
    }
    // The open window's visit; the fixture's own before a window is open.
    VisitContext& visit() override { return window ? window->Visit() : EncounterFixture::visit(); }

    // The visible sheets' names in order.
    QString visibleSheets() const
    {
        QStringList names;
        for (int tag : window->VisibleSheetTags())
            names << QString::fromLatin1(EncounterSheetOf(tag)->name);
        return names.join(u' ');
    }

    QStringList log;
    QPointer<TfrmYS_CFLR> window;
    TestSession m_parameterRows{QStringLiteral("encounter_parameters"), true};
    QStringList m_parameters;
    std::vector<std::unique_ptr<RecordingEncounterPage>> pages;
    QPointer<QTextEdit> history;
};

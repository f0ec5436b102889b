#pragma once
// The encounter window offscreen on this executable's database: the fixture of the
// encounter tests with the parameter cache, and a window made on demand with a recording
// page on every sheet (REdtBs, the history edit the address panel's path ends in, lies
// on the record page's sheet).
#include "EncounterFixture.h"
#include "EncounterWindowParts.h"
#include "common/WsParams.h"
#include "WindowVisit.h"
#include "common/EncounterPage.h"
#include "common/EncounterState.h"
#include "db/Parameter.h"
#include "encounter/EncounterWindows.h"
#include "prescription/PrescriptionPageSet.h"
#include "record/RecordPageSet.h"
#include "encounter/TfrmYS_CFLR.h"
#include "support/FindWidget.h"
#include "support/RecordingEncounterPage.h"
#include "db/DataModule.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <functional>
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
    void loadParameters()
    {
        SysParameter = std::make_unique<Tparameter>(db, QStringLiteral("8"));
        LoadCachedSettings(SysParameter.get());
    }

    // Creates the window with pages for the given tags (every sheet by default); shown
    // unless asked not to.
    // A session given makes the window another workstation's (its own connection).
    TfrmYS_CFLR& openWindow(std::vector<PageTag> tags = {PageTag::Record, PageTag::Western, PageTag::Herbal, PageTag::Narcotic, PageTag::Exam,
                                                     PageTag::Lab, PageTag::Other, PageTag::Summary, PageTag::LabLN, PageTag::ExamLN}, bool showIt = true,
                            DbSession* session = nullptr)
    {
        window = new TfrmYS_CFLR(session ? *session : frmDB->DBHis, frmDB->Journal, nullptr);
        window->SetScreenWidthForTest(1366);
        window->resize(1366, 700);
        for (PageTag tag : tags) {
            auto page = std::make_unique<RecordingEncounterPage>(tag, QString::number(PageTagNumber(tag)), log);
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
    // The window with the record and prescription sheets on the visit, the doctor 1001 of
    // department 101 (his home department too) on a paid and valid 普通 registration
    // that no doctor has taken yet. `doctor` sets what the test's doctor has more, before
    // the window shows. No sheet is in front yet: showSheet brings one.
    void openVisitWindow(const WindowVisit& v, const std::function<void(EncounterWindowState&)>& doctor = {},
                         DbSession* session = nullptr)
    {
        openWindow({}, false, session);
        AddRecordSheet(*window);
        AddPrescriptionPages(*window);
        EncounterWindowState& st = window->State();
        st.FDoctorId = QStringLiteral("1001");
        st.FDeptId = QStringLiteral("101");
        st.EmpHomeDeptNo = QStringLiteral("101");
        if (doctor)
            doctor(st);
        window->show();
        t_Ghxx& ghxx = visit().CurGhxx;
        ghxx.GHH000 = v.ghh;
        ghxx.GHID00 = DbId(v.ghid);
        ghxx.GHLBMC = QStringLiteral("普通");
        if (!v.deptName.isEmpty())
            ghxx.GHKSMC = v.deptName;
        ghxx.JZYS00 = QStringLiteral("0");
        ghxx.FeeCollected = true;
        ghxx.RegistrationValid = true;
        t_Brxx& brxx = visit().CurBrxx;
        brxx.BRID00 = DbId(v.patient);
        brxx.BRXM00 = v.name;
        if (!v.sex.isEmpty())
            brxx.BRXB00 = v.sex;
        if (!v.birth.isEmpty())
            brxx.BRCSRQ = v.birth;
        brxx.FBBH00 = QStringLiteral("1");
        if (!v.idNumber.isEmpty())
            brxx.BRZJBH = v.idNumber;
    }
    // The sheet of the tag brought to the front as the doctor does: the visit's load shows
    // the page in front, then a click on the sheet's tab.
    void showSheet(PageTag tag)
    {
        PartsOf(window).Rules().ShowActivePage();
        clickSheet(tag);
        ASSERT_EQ(window->ActiveTag(), tag);
    }
    // A click on the tab of the tag's sheet.
    void clickSheet(PageTag tag)
    {
        auto* sheets = Find<QTabWidget>(window, "PgConCF");
        ASSERT_NE(sheets, nullptr);
        const QString name = QString::fromLatin1(EncounterSheetOf(tag)->name);
        const auto* page = dynamic_cast<const QWidget*>(PartsOf(window).Pages().Page(tag));
        QTabBar* bar = sheets->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (sheets->widget(i) == page || sheets->widget(i)->objectName() == name) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                return;
            }
        FAIL() << "no sheet " << tag;
    }

    // A click on the command's button, which must be enabled.
    void click(EncounterCommand c)
    {
        QAbstractButton* b = window->Button(c);
        ASSERT_TRUE(b->isEnabled()) << s(EncounterCommandName(c));
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    RecordingEncounterPage* page(PageTag tag)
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
        for (PageTag tag : window->VisibleSheetTags())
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

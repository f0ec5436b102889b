#pragma once
// A running session of the login tests' small hospital: 张明 (1001, badge "1001", password
// "1234") logged in to 内科 (101) with a login journal row and the workstation bound, the
// parameter cache read, and a main window on demand. Modules: 检索病历 (T_Jsbl) for the
// doctors' group, 医师工作量 (T_Ysgzl) for the group "T_SW" that only 李芳 (1002) holds.
#include "LoginFixture.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "app/SystemMessages.h"
#include "app/TFrmUserMessage.h"
#include "common/WsParams.h"
#include "core/ApplicationEnd.h"
#include "login/SessionJournal.h"
#include "login/SessionLinks.h"
#include "db/SqlRoutines.h"
#include "core_ui/BaseWindows.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "support/ManualTicks.h"
#include "widgets/LookupEditSettings.h"
#include "support/TestLogin.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

class SessionFixture : public LoginDb {
protected:
    void SetUp() override
    {
        LoginDb::SetUp();
        ticks = std::make_unique<ManualTicks>();
        admin.exec("DELETE FROM XT_XTMK00 WHERE MKDM00 LIKE '8S%'");
        admin.exec("DELETE FROM XT_ZBQX00 WHERE ZBDM00 = 'T_SW'");
        admin.exec("DELETE FROM XT_YHCS00 WHERE YGBH00 BETWEEN 1001 AND 1004");
        admin.exec("DELETE FROM XT_YHXXRZ");
        admin.exec("DELETE FROM XT_XTTSXX");
        admin.exec("INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES"
                   " ('8S01', 'T_Jsbl', '检索病历', '8', '1'), ('8S02', 'T_Ysgzl', '医师工作量', '8', '1')");
        admin.exec("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('8', 'MZYS', '8S01'), ('8', 'T_SW', '8S02')");
        admin.exec("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (1002, 'T_SW')");
        ClearWindowRegistry();
        ResetEndApplication();
    }
    void TearDown() override
    {
        SetModalHandler({});
        StopMessageTimer();
        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowRegistry();
        SetLookupEditsConfigurator({});
        ResetWsParams();
        ticks.reset();
        LoginDb::TearDown();
    }

    // 张明 logged in to 内科 as the login window leaves him.
    void logIn1001()
    {
        dm.OpenWorking(testdb::ownerParams());
        ASSERT_TRUE(dm.DBHis.isOpen());
        LogInDoctor();
        Login().LocalHostName = QStringLiteral("test-host");
        Login().LoginMode = QStringLiteral("0");
        Login().CurCardNo = QStringLiteral("1001");
        Login().HospitalShortName = QStringLiteral("省人民医院");
        Login().LoginUserCode = QStringLiteral("1001");
        ASSERT_TRUE(WriteLoginLog());
        ASSERT_TRUE(BindWorkstation());
        SysParameter = std::make_unique<Tparameter>(dm.DBHis, "8");
        LoadCachedSettings(SysParameter.get());
        CopySessionToPublicVars();
    }
    TfrmMain* showMain()
    {
        main = CreateMainWindow(dm);
        return main;
    }
    // The running source of that name (the main window's timers are found by name).
    static bool fire(TickSource* source) { return static_cast<ManualTickSource*>(source)->fire(); }

    // The rows of the login journal, oldest first: employee, department, logged off.
    struct JournalRow {
        int emp;
        int dept;
        bool closed;
    };
    std::vector<JournalRow> journal()
    {
        std::vector<JournalRow> rows;
        auto q = admin.exec("SELECT YGBH00, DLKS00, TCRQ00 IS NOT NULL FROM XT_XTRZ00 ORDER BY LSH000");
        while (q.next())
            rows.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toBool()});
        return rows;
    }

    std::unique_ptr<ManualTicks> ticks;
    QPointer<TfrmMain> main;
};

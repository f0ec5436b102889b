#pragma once
// The world of a main-window test: a program folder of its own, the data module on this
// executable's database, scripted boxes, manual ticks and a logged-in employee.
#include "app/MainWindow.h"
#include "widgets/LookupEditSettings.h"
#include "common/WsParams.h"
#include "core_ui/BaseWindows.h"
#include "core/DataModule.h"
#include "core/Parameter.h"
#include "core/ProgramFolder.h"
#include "core/Session.h"
#include "core_ui/WindowRegistry.h"
#include "support/ManualTicks.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <initializer_list>

class MainWindowFixture : public ::testing::Test {
protected:
    // rowsConnection: the autocommit session the test writes its rows with.
    explicit MainWindowFixture(const QString& rowsConnection) : db(rowsConnection, true) {}

    // The session of employee empNo of department 101 (内科), program "8", as after a
    // login; the window registry starts empty.
    void logIn(int empNo, const QString& empName)
    {
        ASSERT_TRUE(folder.isValid());
        SetProgramFolder(folder.path());
        dm.OpenWorking(testdb::ownerParams());
        frmDB = &dm;
        ResetSessionGlobals();
        ResetWsParams();
        SystemCode = QStringLiteral("8");
        CurEmpNo = empNo;
        CurEmpName = empName;
        CurDeptNo = 101;
        CurDeptName = QStringLiteral("内科");
        HospitalShortName = QStringLiteral("测试医院");
        ClearWindowRegistry();
    }
    // A module of program "8" (switched on unless on is "0"), granted to the rights group
    // when one is named.
    struct Module {
        const char* code;
        const char* name;
        const char* caption;
        const char* on;
        const char* group;
    };
    void addModules(std::initializer_list<Module> modules)
    {
        for (const Module& m : modules) {
            db.exec("insert into XT_XTMK00(MKDM00,MKNBMC,MKWBMC,XTDM00,BZ0000) values(?,?,?,'8',?)",
                    {m.code, m.name, QString::fromUtf8(m.caption), m.on});
            if (m.group)
                db.exec("insert into XT_ZBQX00(XTDM00,ZBDM00,MKDM00) values('8',?,?)", {m.group, m.code});
        }
    }

    // Frees the main window and its children and undoes what logIn and the window set.
    void logOut()
    {
        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowRegistry();
        SetLookupEditsConfigurator({});
        SysParameter.reset();
        frmDB = nullptr;
        dm.CloseAll();
        ResetSessionGlobals();
        ResetWsParams();
        SetProgramFolder({});
    }
    // Clicks a menu's item as a user would: opens the menu, clicks the item.
    void clickMenuItem(const QString& menuName, QAction* item)
    {
        QMenu* m = main->menu(menuName);
        ASSERT_NE(m, nullptr);
        m->popup(main->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m));
        const QRect r = m->actionGeometry(item);
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(m, Qt::LeftButton, {}, r.center());
    }

    QTemporaryDir folder;
    TestSession db;
    TfrmDB dm;
    ScriptedMessageBoxes boxes;
    ManualTicks ticks;
    QPointer<TfrmMain> main;
};

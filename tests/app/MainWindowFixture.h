#pragma once
// The world of a main-window test: the one test environment (program folder, data module,
// scripted boxes and dialogs, manual ticks) and a logged-in employee.
#include "app/MainWindow.h"
#include "login/ProgramSettings.h"
#include "widgets/LookupEditSettings.h"
#include "common/WsParams.h"
#include "core_ui/BaseWindows.h"
#include "db/DataModule.h"
#include "db/Parameter.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "core_ui/WindowRegistry.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"
#include "support/TestLogin.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <initializer_list>

// A fixture that overrides SetUp or TearDown calls MainWindowFixture's first (TearDown:
// after logOut, so that the check of open work sees what the closed windows left).
class MainWindowFixture : public TestEnvironment {
protected:
    // rowsConnection: the autocommit session the test writes its rows with.
    explicit MainWindowFixture(const QString& rowsConnection) : db(rowsConnection, true) {}

    // The session of employee empNo of department 101 (内科), program "8", as after a
    // login; the window registry starts empty.
    void logIn(int empNo, const QString& empName)
    {
        if (!dm.DBHis.isOpen() || !dm.Journal.isOpen())
            dm.OpenWorking(testdb::ownerParams());
        Program().SystemCode = QStringLiteral("8");
        LogInDoctor(empNo, empName);
        Login().HospitalShortName = QStringLiteral("测试医院");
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
            db.exec({"insert into XT_XTMK00(MKDM00,MKNBMC,MKWBMC,XTDM00,BZ0000) values(?,?,?,'8',?)",
                    {m.code, m.name, QString::fromUtf8(m.caption), m.on}});
            if (m.group)
                db.exec({"insert into XT_ZBQX00(XTDM00,ZBDM00,MKDM00) values('8',?,?)", {m.group, m.code}});
        }
    }

    // Frees the main window and its children; the environment undoes the rest at the end.
    void logOut()
    {
        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

    // Each command opens one window of its class and caption, brings the open one forward
    // when triggered again, and the closed window frees itself; no box shows on the way.
    struct CommandWindow {
        const char* action;
        const char* caption;
        const char* className;
    };
    void expectEachCommandOpensOneWindow(std::initializer_list<CommandWindow> rows)
    {
        for (const CommandWindow& r : rows) {
            SCOPED_TRACE(r.action);
            QAction* a = main->action(QString::fromLatin1(r.action));
            ASSERT_NE(a, nullptr);
            a->trigger();
            EXPECT_EQ(boxes.pending(), 0u);
            ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
            QMdiSubWindow* sub = main->mdiArea()->subWindowList().front();
            EXPECT_EQ(sub->widget()->metaObject()->className(), std::string(r.className));
            EXPECT_EQ(sub->widget()->windowTitle().toStdString(), r.caption);
            a->trigger();
            EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1) << "the open window comes forward";
            sub->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(main->mdiArea()->subWindowList().size(), 0) << "the window frees itself";
        }
        EXPECT_EQ(boxes.pending(), 0u);
    }

    TestSession db;
    TfrmDB& dm = module;
    QTemporaryDir& folder = dir;
    QPointer<TfrmMain> main;
};

// Opening child windows by class name: one instance per name, the message for a name
// no class answers, and the base classes that free themselves when closed.
#include "core_ui/BaseWindows.h"
#include "core_ui/WindowRegistry.h"
#include "support/TestEnvironment.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Fixture for tests that open windows by name in a real QMdiArea. Each test registers its own
// factories, opens windows through OpenMdiWindow, then checks the returned widget against the
// area's list of frames and its active frame.
class WindowRegistryTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        area.resize(800, 600);
        area.show();
        // Waits until the area is really on screen, since the tests read the active frame and its
        // maximised state. A fatal failure here makes gtest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    }
    // Raised by the factories that capture the fixture, so a test can tell a window that was
    // reused from one that was built again.
    int created = 0;
    QMdiArea area;
};

TEST_F(WindowRegistryTest, OneInstancePerNameWhateverTheCase)
{
    // The class is registered with a leading T, but the windows are asked for without it:
    // "TfrmYs_Pccx" answers to "frmYs_Pccx".
    RegisterWindowClass(QStringLiteral("TfrmYs_Pccx"), [this](QWidget* parent) {
        ++created;
        auto* w = new TfrmQueryModel(parent);
        w->setObjectName(QStringLiteral("frmYs_Pccx"));
        return w;
    });
    RegisterWindowClass(QStringLiteral("TfrmYs_Cfcx"), [this](QWidget* parent) {
        ++created;
        return new TfrmOperateModel(parent);  // a design without a name keeps the one asked for
    });
    EXPECT_TRUE(IsWindowClassRegistered(QStringLiteral("TFRMYS_PCCX")));

    QWidget* first = OpenMdiWindow(&area, QStringLiteral("frmYs_Pccx"));
    ASSERT_NE(first, nullptr);
    QWidget* other = OpenMdiWindow(&area, QStringLiteral("frmYs_Cfcx"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->objectName(), QStringLiteral("frmYs_Cfcx"));
    EXPECT_EQ(area.activeSubWindow()->widget(), other);
    EXPECT_TRUE(area.activeSubWindow()->isMaximized());  // a business window

    // The query window again, spelt otherwise: the open one comes forward.
    EXPECT_EQ(OpenMdiWindow(&area, QStringLiteral("FRMYS_PCCX")), first);
    EXPECT_EQ(area.activeSubWindow()->widget(), first);
    EXPECT_EQ(OpenMdiWindow(&area, QStringLiteral("frmys_cfcx")), other);
    // Four calls of OpenMdiWindow, two names: each factory ran once and the two repeated calls
    // built nothing.
    EXPECT_EQ(created, 2);
    EXPECT_EQ(area.subWindowList().size(), 2);
}

// Asked for again, an open window comes forward as it was: maximised stays maximised and
// inside the area; a minimised one gets back its state.
TEST_F(WindowRegistryTest, AnOpenWindowComesForwardAsItWas)
{
    RegisterWindowClass(QStringLiteral("TfrmYS_CFLR"), [](QWidget* parent) {
        auto* w = new TfrmOperateModel(parent);
        w->setObjectName(QStringLiteral("frmYS_CFLR"));
        return w;
    });
    RegisterWindowClass(QStringLiteral("TfrmYs_Pccx"), [](QWidget* parent) { return new TfrmQueryModel(parent); });
    QWidget* encounter = OpenMdiWindow(&area, QStringLiteral("frmYS_CFLR"));
    ASSERT_NE(encounter, nullptr);
    // QMdiArea wraps the window in a QMdiSubWindow, which becomes its parent. The maximised and
    // minimised states belong to that frame, not to the window inside.
    auto* sub = qobject_cast<QMdiSubWindow*>(encounter->parentWidget());
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(sub->isMaximized());
    // A second window takes the activation away, so the next call has to bring the first one back
    // instead of finding it in front already.
    OpenMdiWindow(&area, QStringLiteral("frmYs_Pccx"));

    EXPECT_EQ(OpenMdiWindow(&area, QStringLiteral("frmYS_CFLR")), encounter);
    EXPECT_EQ(area.activeSubWindow(), sub);
    EXPECT_TRUE(sub->isMaximized());
    // The frame's geometry is relative to the viewport, so the two rectangles can be compared
    // directly.
    EXPECT_TRUE(area.viewport()->rect().contains(sub->geometry())) << "nothing outside the work area";

    sub->showMinimized();
    OpenMdiWindow(&area, QStringLiteral("frmYS_CFLR"));
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_TRUE(sub->isMaximized()) << "back as it was before it was minimised";
}

TEST_F(WindowRegistryTest, AWindowClosingItselfTakesItsFrameAlong)
{
    RegisterWindowClass(QStringLiteral("TfrmYs_Pccx"), [](QWidget* parent) { return new TfrmQueryModel(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Cfcx"), [](QWidget* parent) { return new TfrmOperateModel(parent); });
    // QPointer turns null when its object is destroyed, which lets the test look at windows that
    // free themselves without touching a dangling pointer.
    QPointer<QWidget> query = OpenMdiWindow(&area, QStringLiteral("frmYs_Pccx"));
    QPointer<QWidget> operate = OpenMdiWindow(&area, QStringLiteral("frmYs_Cfcx"));
    ASSERT_TRUE(query && operate);
    QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(query->parentWidget());
    ASSERT_TRUE(frame);

    // Its own exit button closes the window itself, not the frame around it.
    query->close();
    // deleteLater only posts a DeferredDelete event, and a plain processEvents outside an event
    // loop doesn't deliver it, so the test sends it by hand. The second round below catches a
    // deletion queued while the first was being handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(query.isNull());
    EXPECT_TRUE(frame.isNull()) << "no empty frame is left in the area";
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(area.subWindowList().front()->widget(), operate.data());

    // Closing through the frame still frees both, once.
    QPointer<QMdiSubWindow> other = area.subWindowList().front();
    other->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(other.isNull());
    EXPECT_TRUE(operate.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(WindowRegistryTest, UnknownNamesAndFailingWindowsAnswerWithTheMessage)
{
    // The second way to fail: the name is registered, but its factory throws. The exception must
    // not leave OpenMdiWindow; the caller gets nullptr and the same message as for an unknown
    // name.
    RegisterWindowClass(QStringLiteral("TfrmYS_Broken"), [](QWidget*) -> QWidget* {
        throw std::runtime_error("creation fails");
    });
    for (const char* name : {"frmYS_Unknown", "frmYS_Broken"}) {
        EXPECT_EQ(OpenMdiWindow(&area, QString::fromUtf8(name)), nullptr);
        // The message starts with the name as it was asked for, without the T of the registered
        // class.
        boxes.expectOne(IMessageBoxes::Error,
                        QString::fromUtf8(name) + QStringLiteral("没有注册,请在TfrmMain.FormShow中注册! "));
    }
    // Neither failure may leave an empty frame behind.
    EXPECT_TRUE(area.subWindowList().isEmpty());
    // Registered in mixed case and removed in lower case: removal ignores case just as lookup
    // does.
    UnregisterWindowClass(QStringLiteral("tfrmys_broken"));
    EXPECT_FALSE(IsWindowClassRegistered(QStringLiteral("TfrmYS_Broken")));
}

TEST_F(WindowRegistryTest, BaseWindowsFreeThemselvesWhenClosed)
{
    RegisterWindowClass(QStringLiteral("TfrmQ"), [this](QWidget* parent) {
        ++created;
        return new TfrmQueryModel(parent);
    });
    RegisterWindowClass(QStringLiteral("TfrmO"), [this](QWidget* parent) {
        ++created;
        return new TfrmOperateModel(parent);
    });
    for (const char* name : {"frmQ", "frmO"}) {
        SCOPED_TRACE(name);
        QPointer<QWidget> w = OpenMdiWindow(&area, QString::fromUtf8(name));
        ASSERT_TRUE(w);
        // Opening activates the new window, so the active frame is the one around w, also in the
        // second round, when the reopened frmQ is still in the area.
        QPointer<QMdiSubWindow> sub = area.activeSubWindow();
        ASSERT_TRUE(sub);
        sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        EXPECT_TRUE(sub.isNull());
        // Opening it again makes a new one.
        const int before = created;
        EXPECT_NE(OpenMdiWindow(&area, QString::fromUtf8(name)), nullptr);
        // Exactly one more factory run: the registry must not hand out the window that was just
        // freed, nor build two.
        EXPECT_EQ(created, before + 1);
    }
}

TEST_F(WindowRegistryTest, ActivationRunsTheInstalledLookupSettings)
{
    QList<QWidget*> configured;
    // The setter returns the configurator it replaces. It is put back at the end because the
    // lambda refers to a local list that is gone once the test returns.
    const LookupEditsConfigurator before =
        SetLookupEditsConfigurator([&](QWidget* window) { configured << window; });
    // Lives on the stack and must not be closed here, since windows of this class delete
    // themselves on closing.
    TfrmOperateModel window;
    ActivateChildWindow(&window);
    ActivateChildWindow(nullptr);
    QWidget plain;
    ActivateChildWindow(&plain);  // not a window of the base classes
    // Three activations but one entry: the null pointer and the plain widget are passed over
    // without reaching the configurator.
    EXPECT_EQ(configured, QList<QWidget*>{&window});
    SetLookupEditsConfigurator(before);
}

}  // namespace

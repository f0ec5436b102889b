// The windows of the base classes preview their keys: a window's key handler sees a key
// typed into any of its controls before the control does, and may take it away.
#include "core_ui/BaseWindows.h"
#include "support/TestEnvironment.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class PreviewForm : public TfrmRootModel {
public:
    explicit PreviewForm(QWidget* parent = nullptr) : TfrmRootModel(parent)
    {
        auto* box = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        box->addWidget(edit);
    }
    // Records the key with what the control held at that moment; takes "x" and F5.
    bool FormKeyDown(QKeyEvent* e) override
    {
        seen << (e->key() == Qt::Key_F5 ? QStringLiteral("F5") : e->text()) + u':' + edit->text();
        return e->key() == Qt::Key_X || e->key() == Qt::Key_F5;
    }
    bool FormKeyUp(QKeyEvent*) override
    {
        ++released;
        return false;
    }
    QLineEdit* edit;
    QStringList seen;
    int released = 0;
};

void focusInto(QWidget* window, QWidget* control)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    control->setFocus();
    ASSERT_TRUE(control->hasFocus());
}

using KeyPreviewTest = TestEnvironment;

TEST_F(KeyPreviewTest, TheWindowSeesEveryKeyBeforeItsControlAndMayTakeIt)
{
    PreviewForm form;
    ASSERT_TRUE(form.KeyPreview) << "on for every window of the base classes";
    focusInto(&form, form.edit);
    QTest::keyClicks(form.edit, QStringLiteral("abxc"));
    QTest::keyClick(form.edit, Qt::Key_F5);
    EXPECT_EQ(form.edit->text().toStdString(), "abc") << "the window took the x";
    EXPECT_EQ(form.seen, (QStringList{"a:", "b:a", "x:ab", "c:ab", "F5:abc"}));
    EXPECT_EQ(form.released, 5);

    form.KeyPreview = false;
    form.seen.clear();
    QTest::keyClicks(form.edit, QStringLiteral("x"));
    EXPECT_TRUE(form.seen.isEmpty());
    EXPECT_EQ(form.edit->text().toStdString(), "abcx");
}

// Inside the main window's area the child window previews the keys of its controls.
TEST_F(KeyPreviewTest, AChildWindowPreviewsTheKeysOfItsControls)
{
    QMdiArea area;
    area.resize(600, 400);
    auto* form = new PreviewForm;
    QMdiSubWindow* sub = area.addSubWindow(form);
    sub->show();
    focusInto(&area, form->edit);
    QTest::keyClicks(form->edit, QStringLiteral("yx"));
    EXPECT_EQ(form->edit->text().toStdString(), "y");
    EXPECT_EQ(form->seen, (QStringList{"y:", "x:y"}));
}

}  // namespace

// The scripted answers to modal dialogs: a dialog the test expects is answered by its
// handler, which types and clicks as a user would; anything else fails the test and is
// rejected, so that no test waits on a modal.
#include "core_ui/ModalDialogs.h"
#include "support/TestEnvironment.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// A small dialog with a name field and OK/Cancel, as the program's dialogs are built.
class NameDialog : public QDialog {
public:
    explicit NameDialog(const QString& name)
    {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edtName"));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
        layout->addWidget(edit);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    QLineEdit* edit;
};

using ScriptedDialogsTest = TestEnvironment;

TEST_F(ScriptedDialogsTest, TheExpectedDialogIsTypedIntoAndAccepted)
{
    dialogs.expect(QStringLiteral("dlgName"), [](QWidget* d) {
        EXPECT_TRUE(d->isVisible()) << "shown before the handler runs";
        QTest::keyClicks(ScriptedDialogs::child<QLineEdit>(d, QStringLiteral("edtName")), QStringLiteral("Zhang San"));
        QTest::mouseClick(ScriptedDialogs::child<QPushButton>(d, QStringLiteral("btnOK")), Qt::LeftButton);
        return static_cast<QDialog*>(d)->result();
    });
    NameDialog d(QStringLiteral("dlgName"));
    EXPECT_EQ(RunModal(&d), QDialog::Accepted);
    EXPECT_EQ(d.edit->text(), QStringLiteral("Zhang San"));
    EXPECT_FALSE(d.isVisible()) << "closed after its answer";
    EXPECT_EQ(dialogs.shown(), QStringList{QStringLiteral("dlgName")});
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(ScriptedDialogsTest, AnUnexpectedDialogFailsAndIsRejected)
{
    NameDialog d(QStringLiteral("dlgSurprise"));
    int result = QDialog::Accepted;
    EXPECT_NONFATAL_FAILURE(result = RunModal(&d), "unexpected modal dialog: dlgSurprise");
    EXPECT_EQ(result, QDialog::Rejected);

    // Another dialog than the next one expected: failed and rejected, the expectation stays.
    dialogs.expect(QStringLiteral("dlgFirst"), QDialog::Accepted);
    NameDialog other(QStringLiteral("dlgSecond"));
    EXPECT_NONFATAL_FAILURE(result = RunModal(&other), "modal dialog dlgSecond run where the test expects dlgFirst");
    EXPECT_EQ(result, QDialog::Rejected);
    NameDialog first(QStringLiteral("dlgFirst"));
    EXPECT_EQ(RunModal(&first), QDialog::Accepted);
    EXPECT_EQ(dialogs.shown(), (QStringList{"dlgSurprise", "dlgSecond", "dlgFirst"}));
}

TEST_F(ScriptedDialogsTest, ADialogThatNeverCameFailsAtTheEnd)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs inner;
            inner.expect(QStringLiteral("dlgLost"), QDialog::Accepted);
        },
        "modal dialog expected by the test but never run: dlgLost");
    // The environment's own script is in force again.
    dialogs.expect(QStringLiteral("dlgAfter"), 7);
    NameDialog d(QStringLiteral("dlgAfter"));
    EXPECT_EQ(RunModal(&d), 7);
}

TEST_F(ScriptedDialogsTest, ADialogOpenedFromADialogIsAnsweredInTurn)
{
    NameDialog inner(QStringLiteral("dlgInner"));
    dialogs.expect(QStringLiteral("dlgOuter"), [&](QWidget*) {
        // The outer dialog's button opens another modal dialog.
        return RunModal(&inner) == QDialog::Accepted ? 5 : 6;
    });
    dialogs.expect(QStringLiteral("dlgInner"), QDialog::Accepted);
    NameDialog outer(QStringLiteral("dlgOuter"));
    EXPECT_EQ(RunModal(&outer), 5);
    EXPECT_EQ(dialogs.shown(), (QStringList{"dlgOuter", "dlgInner"}));
}

TEST_F(ScriptedDialogsTest, AMissingWidgetFailsTheTest)
{
    NameDialog d(QStringLiteral("dlgName"));
    QLineEdit* w = nullptr;
    EXPECT_NONFATAL_FAILURE(w = ScriptedDialogs::child<QLineEdit>(&d, QStringLiteral("edtNone")),
                            "dialog dlgName has no widget edtNone");
    EXPECT_EQ(w, nullptr);
}

}  // namespace

// The employee's lookup settings applied to the lookup edits of a window.
#include "widgets/InputEditBDE.h"
#include "widgets/LookupEditSettings.h"
#include "common/WsParams.h"
#include "support/TestEnvironment.h"
#include "support/TestText.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>
#include <gtest/gtest.h>

namespace {

class LookupEditSettingsTest : public TestEnvironment {
protected:
    void settings(const char* memo, const char* field, const char* mode, const char* rows, const char* enterCode)
    {
        WsParams.YS_XSYPSC = QString::fromUtf8(memo) == QStringLiteral("Y");  // on only for "Y"
        WsParams.FZSRF0 = QString::fromUtf8(field);
        WsParams.IPTDRT = LetterOf<LookupMatch>(QString::fromUtf8(mode));
        WsParams.RTNRUM = QString::fromUtf8(rows);
        WsParams.YS_INPUTBMDIRECT = QString::fromUtf8(enterCode) == QStringLiteral("Y");  // on only for "Y"
    }
};

// One employee's settings and what every lookup edit of the window holds afterwards.
// The edits start from the opposite of what is expected, so that every setting shows;
// the memo and the Enter lookup are only ever switched on ("Y"), so for them the three
// edits start off, on and off, and a setting other than "Y" leaves each as it was.
struct Case {
    const char* what;
    const char* memo;  // YS_XSYPSC
    const char* field;  // FZSRF0
    const char* mode;  // IPTDRT
    const char* rows;  // RTNRUM
    const char* enterCode;  // YS_INPUTBMDIRECT
    TSRMValue startField;
    TSRMValue inputField;
    TPPFXValue ppfx;
    int recordNumber;  // 99 is what the edits start with
    bool settingEnds;  // the row count raised: the edit keeps the rest as it was
};

TEST_F(LookupEditSettingsTest, EveryEditOfTheWindowTakesTheEmployeesSettings)
{
    const Case cases[] = {
        {"the defaults", "Y", "拼音码", "Y", "30", "N", svBM, svPYM, pvXHPP, 30, false},
        {"wubi, anywhere", "N", "五笔码", "N", "12", "Y", svBM, svWBM, pvQHPP, 12, false},
        {"code, in order, no row count", "Y", "编码", "X", "", "Y", svMC, svBM, pvWQPP, 99, false},
        {"name; lower case is no Y", "y", "名称", "", "7", "y", svBM, svMC, pvWQPP, 7, false},
        {"all fields; lower n is no N", "Y", "所有", "n", "5", "N", svBM, svALL, pvWQPP, 5, false},
        {"an unknown field keeps the edit's own", "N", "首字母", "Y", "30", "N", svWBM, svWBM, pvXHPP, 30, false},
        {"an empty field keeps the edit's own", "N", "", "Y", "30", "N", svMC, svMC, pvXHPP, 30, false},
        // A row count that is no number ends the setting of each edit after the match
        // mode: the row count, the Enter lookup and the emptying stay as they were, and
        // every edit of the window still gets the first three settings.
        {"a row count that is no number", "Y", "五笔码", "N", "abc", "Y", svBM, svWBM, pvQHPP, 99, true},
        {"a row count with a decimal point", "N", "名称", "Y", "1.5", "Y", svBM, svMC, pvXHPP, 99, true},
    };
    const bool startsOn[] = {false, true, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings(c.memo, c.field, c.mode, c.rows, c.enterCode);
        const bool memoOn = QString::fromUtf8(c.memo) == QStringLiteral("Y");
        const bool enterOn = QString::fromUtf8(c.enterCode) == QStringLiteral("Y") && !c.settingEnds;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QList<TInputEditBDE*> edits;
        for (int i = 0; i < 3; ++i) {
            auto* edit = new TInputEditBDE(&window);
            edit->setObjectName(QStringLiteral("Edit%1").arg(i));
            layout->addWidget(edit);
            edit->QueryOption().DisplayMemo = startsOn[i];
            edit->EnterBh = startsOn[i];
            edit->InputFieldIndex = c.startField;
            edit->PPFX = c.ppfx == pvXHPP ? pvQHPP : pvXHPP;
            edit->QueryOption().RecordNumber = 99;
            edit->setText(QStringLiteral("amx"));
            edits << edit;
        }
        // The middle edit holds a chosen row, the others only typed text.
        edits[1]->SelectedValues = QStringList{QStringLiteral("阿莫西林胶囊"), QStringLiteral("1001")};
        edits[1]->setText(QStringLiteral("阿莫西林胶囊"));

        ApplyInputEditSettingsTo(&window);

        for (int i = 0; i < 3; ++i) {
            TInputEditBDE* edit = edits[i];
            SCOPED_TRACE(s(edit->objectName()));
            EXPECT_EQ(edit->QueryOption().DisplayMemo, memoOn || startsOn[i]);
            EXPECT_EQ(edit->InputFieldIndex, c.inputField);
            EXPECT_EQ(edit->PPFX, c.ppfx);
            EXPECT_EQ(edit->QueryOption().RecordNumber, c.recordNumber);
            EXPECT_EQ(edit->EnterBh, enterOn || startsOn[i]);
        }
        EXPECT_EQ(s(edits[0]->text()), c.settingEnds ? "amx" : "");
        EXPECT_EQ(s(edits[1]->text()), "阿莫西林胶囊");
        EXPECT_EQ(s(edits[2]->text()), c.settingEnds ? "amx" : "");
        EXPECT_EQ(edits[1]->SelectedValues.size(), 2);
    }
}

TEST_F(LookupEditSettingsTest, OneEditSetByHandInTheSameSteps)
{
    // A row count that is no number raises after the match mode, so the caller learns
    // that this edit was left half set.
    settings("Y", "编码", "N", "x12", "Y");
    TInputEditBDE edit;
    edit.setText(QStringLiteral("typed"));
    EXPECT_THROW(ApplyInputEditSetting(edit), std::invalid_argument);
    EXPECT_TRUE(edit.QueryOption().DisplayMemo);
    EXPECT_EQ(edit.InputFieldIndex, svBM);
    EXPECT_EQ(edit.PPFX, pvQHPP);
    EXPECT_EQ(edit.QueryOption().RecordNumber, 30);
    EXPECT_FALSE(edit.EnterBh);
    EXPECT_EQ(s(edit.text()), "typed");

    WsParams.RTNRUM = QStringLiteral("0");
    ApplyInputEditSetting(edit);
    EXPECT_EQ(edit.QueryOption().RecordNumber, 0);
    EXPECT_TRUE(edit.EnterBh);
    EXPECT_EQ(s(edit.text()), "");
}

TEST_F(LookupEditSettingsTest, EditsAreWalkedFromTheLastPlacedAndOtherWindowsKeepTheirOwn)
{
    settings("Y", "拼音码", "Y", "30", "N");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QStringList emptied;
    auto place = [&](QWidget* parent, const char* name) {
        auto* edit = new TInputEditBDE(parent);
        edit->setObjectName(QString::fromUtf8(name));
        edit->setText(QStringLiteral("typed"));
        edit->InputFieldIndex = svMC;
        QObject::connect(edit, &QLineEdit::textChanged, [&emptied, edit](const QString& t) {
            if (t.isEmpty())
                emptied << edit->objectName();
        });
        return edit;
    };
    layout->addWidget(place(&window, "EdtFirst"));
    auto* panel = new QWidget(&window);
    auto* inner = new QVBoxLayout(panel);
    inner->addWidget(place(panel, "EdtInPanel"));
    layout->addWidget(panel);
    layout->addWidget(place(&window, "EdtLast"));
    // A dialog the window owns is a window of its own: it is set when it is activated.
    auto* dialog = new QDialog(&window);
    TInputEditBDE* dialogEdit = place(dialog, "EdtOfDialog");

    ApplyInputEditSettingsTo(&window);
    EXPECT_EQ(emptied, (QStringList{QStringLiteral("EdtLast"), QStringLiteral("EdtInPanel"), QStringLiteral("EdtFirst")}))
        << s(emptied.join(','));
    EXPECT_EQ(s(dialogEdit->text()), "typed");
    EXPECT_EQ(dialogEdit->InputFieldIndex, svMC);

    ApplyInputEditSettingsTo(dialog);
    EXPECT_EQ(s(dialogEdit->text()), "");
    EXPECT_EQ(dialogEdit->InputFieldIndex, svPYM);
}

TEST_F(LookupEditSettingsTest, AnEditRemovedWhileAnotherIsEmptiedIsPassedOver)
{
    settings("Y", "五笔码", "Y", "30", "N");
    QWidget window;
    auto* first = new TInputEditBDE(&window);
    QPointer<TInputEditBDE> second = new TInputEditBDE(&window);
    auto* last = new TInputEditBDE(&window);
    for (TInputEditBDE* e : {first, second.data(), last})
        e->setText(QStringLiteral("typed"));
    // The window drops the second edit as soon as the last one is emptied.
    QObject::connect(last, &QLineEdit::textChanged, [&second](const QString& t) {
        if (t.isEmpty())
            delete second.data();
    });
    ApplyInputEditSettingsTo(&window);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(first->InputFieldIndex, svWBM);
    EXPECT_EQ(s(first->text()), "");
    EXPECT_EQ(last->InputFieldIndex, svWBM);
}

}  // namespace

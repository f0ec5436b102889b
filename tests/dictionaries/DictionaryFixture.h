#pragma once
// The world of a dictionary-window test: the data module on this executable's database,
// scripted boxes, the logged-in doctor 1001 of department 101, and the dictionary tables
// emptied (the windows commit their saves, so every test starts from empty tables and
// fresh sequences).
#include "common/WsParams.h"
#include "login/Session.h"
#include "widgets/DictGrid.h"
#include "support/DataModuleSuite.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/GridCells.h"
#include "support/ShownWindows.h"
#include "support/UserTyping.h"
#include "support/TestLogin.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest>
#include <type_traits>

class DictionaryFixture : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        ResetWsParams();
        LogInDoctor();
        for (const char* t : {"BM_YPYF00", "BM_YPYFSM", "BM_PS0000", "BM_ZDMS00", "YS_ZDCL00", "BM_BBZD00", "BQ_YFLB00"})
            db.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        for (const char* q : {"SQ_BM_YPYF00_YFID00", "SQ_BM_YPYFSM_YFSMID", "SQ_BM_PS0000_PSID00",
                              "SQ_BM_ZDMS00_ZDMSH0", "SQ_YS_ZDCL00_ZDCLID"})
            db.exec(QStringLiteral("select setval('%1', 1, false)").arg(QLatin1String(q)));
        db.commit();
    }
    void TearDown() override
    {
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetSessionGlobals();
        DataModuleSuite::TearDown();
    }

    // Rows written before the window opens (committed: the window reads them).
    void given(const QString& sql, const QVariantList& values = {})
    {
        db.exec({sql, values});
        db.commit();
    }
    // Shows the window as the main window would: on the working connection when the window
    // takes the session it works on.
    template <typename W>
    W* open()
    {
        if constexpr (std::is_constructible_v<W, DbSession&>) {
            auto* w = new W(db);
            window = w;
            w->resize(900, 500);
            w->show();
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
            return w;
        } else {
            return showWindow<W>(window, 900, 500);
        }
    }
    static void click(QAbstractButton* b) { clickEnabled(b); }
    // Types a text into a cell as the user does: the editor opens on the cell, the text is
    // typed over what it held, Enter closes it.
    static void typeCell(DictGrid* grid, int row, int column, const QString& text, bool enter = true)
    {
        QLineEdit* edit = openCellEditor<QLineEdit>(grid, row, column, QStringLiteral("CellEditor"));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        typeText(edit, text);
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            grid->PostEditor();
    }
    // Typing: ASCII key by key, Chinese as the input method hands it over.
    static void typeText(QWidget* w, const QString& text) { typeAsUser(w, text); }
    // Picks an entry of a cell's drop-down list.
    static void pickCell(DictGrid* grid, int row, int column, const QString& name)
    {
        QComboBox* box = openCellEditor<QComboBox>(grid, row, column, QStringLiteral("PickList"));
        ASSERT_NE(box, nullptr);
        const int i = box->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        box->setCurrentIndex(i);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static void key(DictGrid* grid, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key(k), m);
    }
    QString cell(const QString& sql, const QVariantList& values = {})
    {
        const QVariant v = db.scalar({sql, values});
        return v.isValid() && !v.isNull() ? v.toString().trimmed() : QString();
    }
    int count(const QString& table)
    {
        return db.scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }

    ScriptedMessageBoxes boxes;
    QPointer<QWidget> window;
};

#pragma once
// The encounter window offscreen with its prescription sheets on the save fixture's visit
// (patient 7400001 王小明, registration 740001, the western pharmacy 401 of 内科 with the
// drugs 7101-7104, usage 口服 "kf" and frequency 每日三次 "mrsc"), and the one way the
// tests write a prescription: the doctor's keys in the sheet's grid. A picker opens with
// the first letter typed in its cell, the rest goes into its hint list and Enter chooses;
// a cell is typed through its editor; Enter moves as the doctor's Enter does.
#include "common/PageTag.h"
#include "EncounterWindowFixture.h"
#include "EncounterWindowParts.h"
#include "SaveFixture.h"
#include "encounter/EncounterWindows.h"
#include "prescription/HerbalPage.h"
#include "prescription/WesternPage.h"
#include "support/GridCells.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

class PrescriptionWindowFixture : public EncounterWindowFixture {
protected:
    using C = EncounterCommand;

    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        InsertSaveVisitRows(journal);
    }
    void TearDown() override
    {
        EncounterWindowFixture::TearDown();
        CleanSaveVisitRows(journal);
    }

    // The window with the record and prescription sheets on the visit, the sheet of the
    // tag in front.
    void openSheet(PageTag tag)
    {
        openVisitWindow(saveVisit(QStringLiteral("110101198001010011")),
                        [](EncounterWindowState& st) {
                            st.FPrescriberLevels.CFJB00 = QStringLiteral("2");
                            st.FPrescriberLevels.KSSJB0 = QStringLiteral("2");
                        });
        western = dynamic_cast<WesternPrescriptionPage*>(PartsOf(window).Pages().Page(PageTag::Western));
        herbal = dynamic_cast<HerbalPrescriptionPage*>(PartsOf(window).Pages().Page(PageTag::Herbal));
        narcotic = dynamic_cast<WesternPrescriptionPage*>(PartsOf(window).Pages().Page(PageTag::Narcotic));
        ASSERT_NE(western, nullptr);
        ASSERT_NE(herbal, nullptr);
        showSheet(tag);
    }
    // The first letter typed in the cell opens the picker; the rest is typed into its
    // hint list and Enter chooses the first row.
    void pickIn(DictGrid* grid, int row, int column, const QString& letters, TInputEditBDE* lookup)
    {
        grid->setFocus();
        grid->GoTo(row, column);
        QTest::keyClick(grid, letters[0].toLatin1());
        QCoreApplication::processEvents();
        ASSERT_TRUE(lookup->isVisible()) << s(lookup->objectName());
        TfrmdisplayinputBDE* hint = lookup->hintWindow();
        QTest::keyClicks(hint->SearchEdit(), letters.mid(1));
        QCoreApplication::processEvents();
        ASSERT_GT(hint->rowCount(), 0) << s(letters);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    void typeIn(DictGrid* grid, int row, int column, const QString& text)
    {
        QLineEdit* edit = openCellEditor<QLineEdit>(grid, row, column, QStringLiteral("CellEditor"));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    void enterIn(DictGrid* grid, int row, int column)
    {
        grid->setFocus();
        grid->GoTo(row, column);
        QTest::keyClick(grid, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // ---- the western sheet -----------------------------------------------------------------
    void pick(int row, int column, const QString& letters, TInputEditBDE* lookup)
    {
        pickIn(Find<DictGrid>(western, "DBgEhXYCF"), row, column, letters, lookup);
    }
    void typeCell(int row, int column, const QString& text) { typeIn(Find<DictGrid>(western, "DBgEhXYCF"), row, column, text); }
    void enterAt(int row, int column) { enterIn(Find<DictGrid>(western, "DBgEhXYCF"), row, column); }
    // A western line: the drug by its pinyin, the dose, 口服, 每日三次 and the days.
    void writeLine(int row, const char* pinyin, const char* dose, const char* days)
    {
        pick(row, 1, QString::fromLatin1(pinyin), Find<TInputEditBDE>(western, "IptEdtXyyp"));
        typeCell(row, 3, QString::fromLatin1(dose));
        pick(row, 5, QStringLiteral("kf"), Find<TInputEditBDE>(western, "IptEdtXyyf"));
        pick(row, 6, QStringLiteral("mrsc"), Find<TInputEditBDE>(western, "IptEdtXypc"));
        typeCell(row, 7, QString::fromLatin1(days));
    }
    QString cell(int row, const char* field) { return western->Lines().text(row, QString::fromLatin1(field)).trimmed(); }
    int column() const { return Find<DictGrid>(western, "DBgEhXYCF")->currentIndex().column(); }

    // ---- the herbal sheet --------------------------------------------------------------------
    // A herb by its pinyin in the drug cell.
    void pickHerb(int row, const QString& letters) { pickIn(Find<DictGrid>(herbal, "DBgEhCYCF"), row, 1, letters, Find<TInputEditBDE>(herbal, "IptEdtZyyp")); }
    QString herbCell(int row, const char* field) { return herbal->Lines().text(row, QString::fromLatin1(field)).trimmed(); }

    QString one(const QString& sql, const QVariantList& values = {})
    {
        return journal.scalar({sql, values}).toString().trimmed();
    }

    DbSession& journal = module.Journal;
    WesternPrescriptionPage* western = nullptr;
    HerbalPrescriptionPage* herbal = nullptr;
    WesternPrescriptionPage* narcotic = nullptr;
};

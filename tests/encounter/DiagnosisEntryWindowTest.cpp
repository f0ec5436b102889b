// The diagnoses of a visit typed into the record page's grids of the encounter window
// offscreen, as the entry settings decide: free text or the lookup edit, the ICD picker,
// the 诊断分类 button; the reminder of an infectious disease and the save that refuses a
// record whose infectious diagnosis has no report card until the card window wrote one.
#include "EncounterWindowFixture.h"
#include "common/PageTag.h"
#include "EncounterWindowParts.h"
#include "SaveFixture.h"
#include "common/WsParams.h"
#include "db/SqlRoutines.h"
#include "encounter/DocumentCommands.h"
#include "encounter/EncounterWindows.h"
#include "record/DiagnosisGrids.h"
#include "record/InfectiousPrompts.h"
#include "record/RecordPage.h"
#include "support/FindWidget.h"
#include "record/TfrmICDBM.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/TestLogin.h"
#include "support/UserTyping.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QScopeGuard>
#include <QMenu>
#include <QAction>
#include <QTextEdit>
#include <QStyledItemDelegate>
#include <QComboBox>
#include <QHeaderView>
#include <QTest>

namespace {

using C = EncounterCommand;

class DiagnosisEntryWindowTest : public EncounterWindowFixture {
protected:
    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        InsertSaveVisitRows(journal);
        cleanInfectious();
        journal.exec(QStringLiteral("insert into XT_ICD900 (ICD900, JBMC00, PYSM00, SFCRB0) values "
                                    "('A09.901', '感染性腹泻', 'grxfx', '1')"));
        LogInDoctor();
    }
    void TearDown() override
    {
        EncounterWindowFixture::TearDown();
        cleanInfectious();
        CleanSaveVisitRows(journal);
    }
    void cleanInfectious()
    {
        journal.exec({QStringLiteral("delete from YS_CRBDJ0 where BRID00 = ?"), {SavePatient}});
        // A record a test saved would make the next one's 修改 a change, not a new record.
        journal.exec({QStringLiteral("delete from YS_BRBQB0 where GHID00 = ?"), {SaveGhid}});
        journal.exec({QStringLiteral("delete from YS_BRBL00 where GHID00 = ?"), {SaveGhid}});
        journal.exec(QStringLiteral("delete from XT_ICD900 where ICD900 = 'A09.901'"));
    }

    // The window on the visit with the record page in front and a new record in edit.
    void open()
    {
        openVisitWindow(saveVisit(),
                        [](EncounterWindowState&) {
                            // read as the window shows
                            WsParams.YS_ZDFLANSFKJ = true;
                            WsParams.YS_SFQYCRBGKGN = true;
                        });
        sheet = dynamic_cast<RecordPage*>(PartsOf(window).Pages().Page(PageTag::Record));
        ASSERT_NE(sheet, nullptr);
        sheet->SetCardShower([this](const ReportCardOpening& opening) {
            ++cardsShown;
            shownVisit = opening.CardVisitId.toString();
            shownCard = opening.CardId;
            shownBrowsing = opening.CardBrowseOnly;
            if (cardWrites)
                journal.exec({QStringLiteral("insert into YS_CRBDJ0 (DJID00, MZID00, BRID00, JBMC00, CZRQ00) values "
                                            "(nextval('SQ_YS_CRBDJ0_DJID00'), ?, ?, '感染性腹泻', "
                                            "to_char(localtimestamp, 'YYYYMMDD'))"),
                             {SaveGhid, SavePatient}});
        });
        PartsOf(window).Rules().ShowActivePage();
        clickSheet(PageTag::Western);
        clickSheet(PageTag::Record);
        // 修改 on a visit without a record starts a new one.
        click(C::TBtnEdit);
        ASSERT_EQ(visit().EditFlagRecord, 2);
        ASSERT_TRUE(PartsOf(window).Diagnoses().Editing());
        grid = sheet->Grids()->WesternGrid();
    }
    // Letters into the lookup's hint list and Enter on the first match (the western
    // diagnosis lookup unless another is named).
    void chooseInLookup(const QString& letters, int expectedRows, TInputEditBDE* lookup = nullptr)
    {
        if (!lookup)
            lookup = sheet->Grids()->WesternLookup();
        ASSERT_TRUE(lookup->isVisible());
        TfrmdisplayinputBDE* hint = lookup->hintWindow();
        QString rest = letters;
        // An empty lookup takes the first letter itself and opens its hint list with it.
        if (!hint || !hint->isVisible()) {
            QTest::keyClicks(lookup, rest.left(1));
            QCoreApplication::processEvents();
            rest = rest.mid(1);
            hint = lookup->hintWindow();
            ASSERT_TRUE(hint && hint->isVisible());
        }
        QTest::keyClicks(hint->SearchEdit(), rest);
        QCoreApplication::processEvents();
        ASSERT_EQ(hint->rowCount(), expectedRows) << s(letters);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(lookup->isVisible());
    }
    QString name(int row) { return PartsOf(window).Diagnoses().Western().text(row, QStringLiteral("ZDMC00")).trimmed(); }
    QString code(int row) { return PartsOf(window).Diagnoses().Western().text(row, QStringLiteral("ICD900")).trimmed(); }
    QString one(const QString& sql, const QVariantList& values = {})
    {
        return journal.scalar({sql, values}).toString().trimmed();
    }

    DbSession& journal = module.Journal;
    ScriptedDialogs dialogs;
    RecordPage* sheet = nullptr;
    DictGrid* grid = nullptr;
    int cardsShown = 0;
    QString shownVisit;
    DbId shownCard;
    bool shownBrowsing = false;
    bool cardWrites = false;
};

// Entry mode "Y" with the lookup edit: a letter is free text in the cell, Space opens the
// lookup; mode "N" opens it with the letter typed.
TEST_F(DiagnosisEntryWindowTest, FreeTextOrTheLookupByTheEntryMode)
{
    WsParams.YS_SRZDYZD = QStringLiteral("Y");
    open();
    QTest::keyClick(grid, 'g');
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->Grids()->WesternLookup()->isVisible()) << "a letter stays in the cell";
    auto* cellEdit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(cellEdit, nullptr);
    EXPECT_EQ(cellEdit->parentWidget(), grid->viewport());
    QTest::keyClicks(cellEdit, QStringLiteral("xy"));
    QTest::keyClick(cellEdit, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(s(name(0)), "gxy") << "free text";
    EXPECT_TRUE(code(0).isEmpty());
    EXPECT_FALSE(sheet->Grids()->WesternLookup()->isVisible()) << "initials the dictionary does not know stay as typed";

    // Space on a new row opens the lookup empty.
    grid->setFocus();
    const int row = PartsOf(window).Diagnoses().AppendWestern();
    grid->GoTo(row, PartsOf(window).Diagnoses().Western().columnOf(QStringLiteral("ZDMC00")));
    QTest::keyClick(grid, Qt::Key_Space);
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet->Grids()->WesternLookup()->isVisible());
    EXPECT_TRUE(sheet->Grids()->WesternLookup()->text().isEmpty());
    chooseInLookup(QStringLiteral("jxzq"), 1);
    EXPECT_EQ(s(name(row)), "急性支气管炎");
    EXPECT_EQ(code(row), "J20.900");

    // "N": the letter opens the lookup and is its first.
    WsParams.YS_SRZDYZD = QStringLiteral("N");
    grid->setFocus();
    const int third = PartsOf(window).Diagnoses().AppendWestern();
    grid->GoTo(third, PartsOf(window).Diagnoses().Western().columnOf(QStringLiteral("ZDMC00")));
    QTest::keyClick(grid, 'j');
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet->Grids()->WesternLookup()->isVisible());
    chooseInLookup(QStringLiteral("xshx"), 1);
    EXPECT_EQ(s(name(third)), "急性上呼吸道感染");
    EXPECT_EQ(code(third), "J06.900");

    // Back to "Y": initials typed as free text and confirmed with Enter find their
    // diagnosis in the list offered (Esc keeps the text as typed); a name of the
    // dictionary typed whole is taken as it is.
    WsParams.YS_SRZDYZD = QStringLiteral("Y");
    TInputEditBDE* lookup = sheet->Grids()->WesternLookup();
    struct Case {
        const char* typed;
        bool offered;
        bool choose;  // Enter in the list offered (else Esc)
        const char* stored;
        const char* code;
    } cases[] = {{"jxzq", true, false, "jxzq", ""},
                 {"jxzq", true, true, "急性支气管炎", "J20.900"},
                 {"急性支气管炎", false, false, "急性支气管炎", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        grid->setFocus();
        const int r = PartsOf(window).Diagnoses().AppendWestern();
        grid->GoTo(r, PartsOf(window).Diagnoses().Western().columnOf(QStringLiteral("ZDMC00")));
        QTest::keyClick(grid, 'x');
        QCoreApplication::processEvents();
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        // The list opens once the cell's editor has closed, its hint window after it.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(lookup->isVisible(), c.offered);
        if (c.offered) {
            TfrmdisplayinputBDE* hint = lookup->hintWindow();
            ASSERT_TRUE(hint && hint->isVisible());
            EXPECT_EQ(s(hint->SearchEdit()->text()), c.typed) << "the list for the text typed";
            ASSERT_EQ(hint->rowCount(), 1);
            QTest::keyClick(hint->SearchEdit(), c.choose ? Qt::Key_Return : Qt::Key_Escape);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (lookup->isVisible())
                QTest::keyClick(lookup, Qt::Key_Escape);
            QCoreApplication::processEvents();
            EXPECT_FALSE(lookup->isVisible());
        }
        EXPECT_EQ(s(name(r)), c.stored);
        EXPECT_EQ(code(r), c.code);
    }
}

// The record page's western grid takes its position and body part from their words by
// the initials and the remark from its phrases after Space; Enter on a remark goes on to a
// new diagnosis. Tab and Shift+Tab leave the grids for the sections around them.
TEST_F(DiagnosisEntryWindowTest, ThePositionPartAndRemarkLookupsFillTheRowAndTabLeavesForTheSections)
{
    journal.exec(QStringLiteral("insert into BM_TYZD00 (ZDMC00, BH0000, MC0000) values ('诊断方位', 'F1', '左侧'),"
                                " ('诊断部位', 'B1', '膝关节'), ('诊断部位', 'B2', '肘关节'), ('诊断备注', 'M1', '反复发作'),"
                                " ('诊断备注', 'M2', '首次发作')"));
    auto clean = qScopeGuard([this] {
        journal.exec(QStringLiteral("delete from BM_TYZD00 where ZDMC00 in ('诊断方位','诊断部位','诊断备注')"));
    });
    WsParams.YS_ZYGSBL = true;
    open();
    CachedRowsModel& list = PartsOf(window).Diagnoses().Western();
    for (const char* f : {"FWMC00", "BWMC00"})
        grid->setColumnHidden(list.columnOf(QString::fromLatin1(f)), false);
    struct Case {
        const char* column;
        Qt::Key key;
        TInputEditBDE* lookup;
        const char* letters;
        const char* chosen;
    };
    const Case cases[] = {
        {"FWMC00", Qt::Key_Z, sheet->Grids()->PositionLookup(), "", "左侧"},  // 肘关节 is a body part, not a position
        {"BWMC00", Qt::Key_X, sheet->Grids()->PositionLookup(), "g", "膝关节"},
        {"ZDMSMC", Qt::Key_Space, sheet->Grids()->RemarkLookup(), "fff", "反复发作"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        grid->setFocus();
        grid->GoTo(0, list.columnOf(QString::fromLatin1(c.column)));
        QCoreApplication::processEvents();
        QTest::keyClick(grid, c.key);
        QCoreApplication::processEvents();
        chooseInLookup(QString::fromLatin1(c.letters), 1, c.lookup);
        EXPECT_EQ(s(list.text(0, QString::fromLatin1(c.column))), c.chosen);
    }
    ASSERT_EQ(list.rowCount(), 2) << "Enter on the remark starts the next diagnosis";
    EXPECT_EQ(grid->currentIndex().row(), 1);

    struct Tab {
        DictGrid* from;
        bool back;
        QWidget* to;
    } tabs[] = {{sheet->Grids()->WesternGrid(), false, Find<QTextEdit>(sheet, "REdtCl")},
                {sheet->Grids()->WesternGrid(), true, sheet->Grids()->TcmGrid()},
                {sheet->Grids()->TcmGrid(), false, sheet->Grids()->WesternGrid()},
                {sheet->Grids()->TcmGrid(), true, Find<QTextEdit>(sheet, "REdtJyjc")}};
    for (const Tab& t : tabs) {
        SCOPED_TRACE(s(t.from->objectName()) + (t.back ? " Shift+Tab" : " Tab"));
        t.from->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(t.from, t.back ? Qt::Key_Backtab : Qt::Key_Tab, t.back ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), t.to);
    }
    WsParams.YS_ZYGSBL = false;
}

// Infectious rows are red; with YS_ZDSHBXZZD "Y" the category is not typed into once the
// grid is entered; the popup switches both pickers to the doctor's or the department's
// lists and tells when the visit's diagnoses have no preparation of the hospital.
// The syndrome category reads "证型" on the first-visit TCM grid and "证候" on the follow-up
// sheet's, in the cell and in the cell's choice list: one list of diagnoses, two captions.
TEST_F(DiagnosisEntryWindowTest, TheFollowUpTcmGridNamesTheSyndromeCategoryZhengHou)
{
    open();
    CachedRowsModel& tcm = PartsOf(window).Diagnoses().Tcm();
    const int r = PartsOf(window).Diagnoses().AppendTcm();
    tcm.setValue(r, QStringLiteral("ZZDBZ0"), QStringLiteral("2"));
    const int c = tcm.columnOf(QStringLiteral("ZZDBZ0"));
    const std::pair<DictGrid*, const char*> grids[] = {{sheet->Grids()->TcmGrid(), "证型"},
                                                        {sheet->Grids()->TcmGrid(true), "证候"}};
    for (const auto& [g, caption] : grids) {
        SCOPED_TRACE(caption);
        ASSERT_NE(g, nullptr);
        const QModelIndex i = g->model()->index(r, c);
        QAbstractItemDelegate* d = g->itemDelegateForIndex(i);
        auto* styled = qobject_cast<QStyledItemDelegate*>(d);
        ASSERT_NE(styled, nullptr);
        EXPECT_EQ(s(styled->displayText(i.data(), QLocale())), caption);
        QWidget* editor = d->createEditor(g->viewport(), QStyleOptionViewItem(), i);
        auto* box = qobject_cast<QComboBox*>(editor);
        ASSERT_NE(box, nullptr);
        EXPECT_GE(box->findText(QString::fromUtf8(caption)), 0);
        EXPECT_EQ(box->findText(QString::fromUtf8(caption) == QStringLiteral("证型") ? QStringLiteral("证候")
                                                                                    : QStringLiteral("证型")),
                  -1);
        delete editor;
    }
}

// The record page's own boxes carry the encounter window's title, not the main window's
// (inside the workspace the page's window is the main window).
TEST_F(DiagnosisEntryWindowTest, TheRecordPagesQuestionsCarryTheEncounterWindowsTitle)
{
    WsParams.YS_CRBDJSFQZSR = true;
    open();
    window->setWindowTitle(QStringLiteral("门诊医生就诊(张明)"));
    ASSERT_TRUE(Find<QPushButton>(sheet, "BtnAdd_CZ")->isEnabled());
    auto* ticked = Find<QCheckBox>(sheet, "CheckCRB_CZ");
    ticked->setChecked(false);
    boxes.answer(IMessageBoxes::No);
    ticked->click();
    ASSERT_TRUE(ticked->isChecked());
    EXPECT_EQ(s(boxes.expectOne(IMessageBoxes::Question, QStringLiteral("是否填写传染病报告")).caption),
              "门诊医生就诊(张明)");
    EXPECT_EQ(cardsShown, 0) << "No opens no card";
}

// Enter walks the row's columns in the order the grid shows them: any of the first three
// is taken even when locked (the doctor may have dragged the locked ICD code there), a
// locked one further on is passed over, and after the row's last the next row begins.
TEST_F(DiagnosisEntryWindowTest, EnterTakesTheFirstThreeColumnsEvenLockedAndPassesLockedOnesAfter)
{
    open();
    CachedRowsModel& list = PartsOf(window).Diagnoses().Western();
    if (list.rowCount() == 0)
        PartsOf(window).Diagnoses().AppendWestern();
    list.setValue(0, QStringLiteral("ZDMC00"), QStringLiteral("头痛"));
    const int icd = list.columnOf(QStringLiteral("ICDJMC"));
    ASSERT_TRUE(list.columns().at(icd).readOnly);
    QHeaderView* h = grid->horizontalHeader();
    grid->setFocus();
    QCoreApplication::processEvents();

    h->moveSection(h->visualIndex(icd), 1);
    grid->setCurrentIndex(grid->model()->index(0, h->logicalIndex(0)));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().column(), icd) << "the locked code in the second place is taken";
    EXPECT_EQ(grid->currentIndex().row(), 0);

    h->moveSection(h->visualIndex(icd), h->count() - 1);
    int before = -1;
    for (int v = h->count() - 2; v >= 3 && before < 0; --v)
        if (!grid->isColumnHidden(h->logicalIndex(v)) && !list.columns().at(h->logicalIndex(v)).readOnly)
            before = h->logicalIndex(v);
    ASSERT_GE(before, 0);
    grid->setCurrentIndex(grid->model()->index(0, before));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_NE(grid->currentIndex().column(), icd) << "the locked code at the end is passed over";
    EXPECT_EQ(grid->currentIndex().row(), 1) << "the next row begins";
}

TEST_F(DiagnosisEntryWindowTest, RedInfectiousRowsTheCategoryLockAndThePopup)
{
    WsParams.YS_ZDSHBXZZD = true;
    WsParams.YS_SFXSGXZD = Yn::Yes;
    open();
    CachedRowsModel& list = PartsOf(window).Diagnoses().Western();
    list.setValue(0, QStringLiteral("ZDMC00"), QStringLiteral("感染性腹泻"));
    list.setValue(0, QStringLiteral("SFCRB0"), QStringLiteral("1"));
    const int second = PartsOf(window).Diagnoses().AppendWestern();
    list.setValue(second, QStringLiteral("ZDMC00"), QStringLiteral("头痛"));
    list.setValue(second, QStringLiteral("SFCRB0"), QStringLiteral("0"));
    for (int c : {list.columnOf(QStringLiteral("ZDMC00")), list.columnOf(QStringLiteral("ZZDBZ0"))}) {
        EXPECT_EQ(list.data(list.index(0, c), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        EXPECT_FALSE(list.data(list.index(second, c), Qt::ForegroundRole).value<QColor>().isValid());
    }

    Find<QTextEdit>(sheet, "REdtCl")->setFocus();
    grid->setFocus();
    QCoreApplication::processEvents();
    const int category = list.columnOf(QStringLiteral("ZZDBZ0"));
    EXPECT_TRUE(list.columns().at(category).readOnly) << "the category is locked";
    EXPECT_FALSE(list.flags(list.index(0, category)) & Qt::ItemIsEditable);

    sheet->PCyzdPopup();
    ASSERT_TRUE(Find<QAction>(sheet, "MitemGrcyzd")->isEnabled());
    Find<QAction>(sheet, "MitemGrcyzd")->trigger();
    EXPECT_EQ(s(sheet->Grids()->WesternLookup()->QueryOption().TableName), "vw_ys_ysjbzd");
    EXPECT_EQ(s(sheet->Grids()->TcmDiseaseLookup()->QueryOption().TableName), "vw_ys_cyzyzd");
    EXPECT_EQ(s(sheet->Grids()->TcmDiseaseLookup()->QueryOption().FilterValues.value(0).toString()), "张明");
    Find<QAction>(sheet, "MitemKscyzd")->trigger();
    EXPECT_FALSE(Find<QAction>(sheet, "MitemGrcyzd")->isChecked()) << "one list at a time";
    EXPECT_EQ(s(sheet->Grids()->WesternLookup()->QueryOption().TableName), "vw_ys_ksjbzd");
    EXPECT_EQ(s(sheet->Grids()->TcmDiseaseLookup()->QueryOption().FilterValues.value(0).toString()), "内科");
    Find<QAction>(sheet, "MitemKscyzd")->trigger();
    EXPECT_EQ(s(sheet->Grids()->WesternLookup()->QueryOption().TableName), "vw_ys_jbzdzd");
    EXPECT_EQ(s(sheet->Grids()->TcmDiseaseLookup()->QueryOption().TableName), "vw_bm_zyjbzd");

    Find<QAction>(sheet, "MitemZDDYZJ")->trigger();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("无此诊断对应的本院制剂！"));
    WsParams.YS_ZDSHBXZZD = false;
}

// Input mode "1": the key opens the ICD picker with the letter; the disease chosen there
// fills the row. 诊断分类 opens it too, without a start text.
TEST_F(DiagnosisEntryWindowTest, TheIcdPickerByTheInputModeAndTheClassButton)
{
    systemParameter("YS_MZYSZDSRFS", QStringLiteral("1"));
    WsParams.YS_SRZDYZD = QStringLiteral("N");
    WsParams.FZSRF0 = QStringLiteral("拼音码");  // the user's lookup settings: pinyin from the start
    WsParams.IPTDRT = LookupMatch::FromStart;
    open();
    dialogs.expect(QStringLiteral("frmICDBM"), [&](QWidget* w) {
        auto* d = static_cast<TfrmICDBM*>(w);
        EXPECT_EQ(s(Find<QLineEdit>(d, "IedtFind")->text()), "j") << "the key starts the search";
        EXPECT_FALSE(Find<QLineEdit>(d, "IedtFind")->hasSelectedText()) << "the next key adds to it";
        typeAsUser(Find<QLineEdit>(d, "IedtFind"), QStringLiteral("xzq"));
        EXPECT_EQ(Find<QTableView>(d, "DBGridEhICD")->model()->rowCount(), 1);
        if (Find<QTableView>(d, "DBGridEhICD")->model()->rowCount() > 0) {
            EXPECT_EQ(s(Find<QTableView>(d, "DBGridEhICD")->model()->index(0, 1).data().toString()), "急性支气管炎");
        }
        QTest::keyClick(Find<QLineEdit>(d, "IedtFind"), Qt::Key_Return);
        return d->result();
    });
    QTest::keyClick(grid, 'j');
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(s(name(0)), "急性支气管炎");
    EXPECT_EQ(code(0), "J20.900");
    EXPECT_EQ(PartsOf(window).Diagnoses().Western().text(0, QStringLiteral("SFCRB0")).trimmed(), "0");

    // 诊断分类 on the next row's name.
    const int row = PartsOf(window).Diagnoses().AppendWestern();
    grid->GoTo(row, PartsOf(window).Diagnoses().Western().columnOf(QStringLiteral("ZDMC00")));
    ASSERT_TRUE(Find<QPushButton>(sheet, "BtnZDFL")->isVisible());
    ASSERT_TRUE(Find<QPushButton>(sheet, "BtnZDFL")->isEnabled());
    dialogs.expect(QStringLiteral("frmICDBM"), [&](QWidget* w) {
        auto* d = static_cast<TfrmICDBM*>(w);
        EXPECT_TRUE(Find<QLineEdit>(d, "IedtFind")->text().isEmpty());
        typeAsUser(Find<QLineEdit>(d, "IedtFind"), QStringLiteral("grxfx"));
        QTest::keyClick(Find<QLineEdit>(d, "IedtFind"), Qt::Key_Return);
        return d->result();
    });
    QTest::mouseClick(Find<QPushButton>(sheet, "BtnZDFL"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(s(name(row)), "感染性腹泻");
    EXPECT_EQ(code(row), "A09.901");
    EXPECT_EQ(PartsOf(window).Diagnoses().Western().text(row, QStringLiteral("SFCRB0")).trimmed(), "1");
}

// An infectious disease chosen from the lookup reminds of its card. With YS_CRBDJSFQZSR "Y"
// the save opens the card window for the visit and, with no card written, refuses; once
// the card window wrote the card, the save goes through.
TEST_F(DiagnosisEntryWindowTest, AnInfectiousDiagnosisRemindsAndIsNotSavedWithoutItsCard)
{
    WsParams.YS_SRZDYZD = QStringLiteral("N");
    WsParams.YS_CRBDJSFQZSR = true;
    open();
    EXPECT_TRUE(Find<QPushButton>(sheet, "BtnAdd_CZ")->isEnabled()) << "the visit has no card yet";
    EXPECT_FALSE(Find<QPushButton>(sheet, "BtnUPDATE_CZ")->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(sheet, "CheckCRB_CZ")->isVisible());
    QTest::keyClick(grid, 'g');
    QCoreApplication::processEvents();
    chooseInLookup(QStringLiteral("rxfx"), 1);
    boxes.expectOne(IMessageBoxes::Information, QString::fromUtf8(kInfectiousReminder));
    EXPECT_EQ(s(name(0)), "感染性腹泻");

    // The record's own checks come first: an onset date after today is refused before the
    // card window opens.
    systemParameter("YS_GHDJSSFBXTXFBRQ", QStringLiteral("Y"));
    const QDate today = ServerNow().date();
    Find<QLineEdit>(sheet, "edtFBRQ00")->setText(today.addDays(1).toString(QStringLiteral("yyyy.MM.dd")));
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("发病日期不能大于今天!"));
    EXPECT_EQ(cardsShown, 0);
    Find<QLineEdit>(sheet, "edtFBRQ00")->setText(today.toString(QStringLiteral("yyyy.MM.dd")));

    click(C::TBtnSave);
    EXPECT_EQ(cardsShown, 1) << "the card window opened once";
    EXPECT_EQ(shownVisit, QString::number(SaveGhid));
    const auto refused = boxes.expectOne(IMessageBoxes::Information, QString::fromUtf8(kInfectiousNotReported));
    EXPECT_EQ(s(refused.caption), "提示");
    EXPECT_EQ(one("select count(*) from YS_BRZDXX where GHID00=?", {SaveGhid}), "0") << "nothing written";
    EXPECT_TRUE(PartsOf(window).Diagnoses().Editing()) << "the record stays in edit";
    EXPECT_FALSE(his.inTransaction());

    cardWrites = true;
    click(C::TBtnSave);
    EXPECT_EQ(cardsShown, 2);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(one("select ICD900||ZDMC00 from YS_BRZDXX where GHID00=?", {SaveGhid})), "A09.901感染性腹泻");
    EXPECT_FALSE(his.inTransaction());

    // Saved with its card, the visit's 修改 opens the card.
    click(C::TBtnEdit);
    EXPECT_FALSE(Find<QPushButton>(sheet, "BtnAdd_CZ")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(sheet, "BtnUPDATE_CZ")->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(sheet, "CheckCRB_CZ")->isChecked());
    EXPECT_FALSE(Find<QPushButton>(sheet, "BtnAdd_FZ")->isEnabled()) << "the follow-up sheet's controls say the same";
    EXPECT_TRUE(Find<QPushButton>(sheet, "BtnUPDATE_FZ")->isEnabled());
    QTest::mouseClick(Find<QPushButton>(sheet, "BtnUPDATE_CZ"), Qt::LeftButton);
    EXPECT_EQ(cardsShown, 3);
    EXPECT_FALSE(shownCard.isNone()) << "修改 opens the visit's card";
    EXPECT_TRUE(shownBrowsing) << "the card the first-visit 增加 found is shown browsing from then on";
}

// A visit that came with its card: 修改 opens it as the visit holds the browse flag, which
// nothing here has set, so the doctor edits it; neither button sets the flag.
TEST_F(DiagnosisEntryWindowTest, TheRecordPagesChangeButtonOpensTheVisitsCardForEditing)
{
    open();
    journal.exec({QStringLiteral("insert into YS_CRBDJ0 (DJID00, MZID00, BRID00, JBMC00, CZRQ00) values "
                                "(nextval('SQ_YS_CRBDJ0_DJID00'), ?, ?, '感染性腹泻', to_char(localtimestamp, 'YYYYMMDD'))"),
                 {SaveGhid, SavePatient}});
    boxes.answer(IMessageBoxes::Yes);
    click(C::TBtnCancel);
    boxes.take();
    click(C::TBtnEdit);
    ASSERT_TRUE(Find<QPushButton>(sheet, "BtnUPDATE_CZ")->isEnabled());
    for (QPushButton* change : {Find<QPushButton>(sheet, "BtnUPDATE_CZ"), Find<QPushButton>(sheet, "BtnUPDATE_FZ")}) {
        shownBrowsing = true;
        change->click();
        EXPECT_FALSE(shownCard.isNone());
        EXPECT_FALSE(shownBrowsing) << s(change->objectName()) << " opens the card for editing";
        EXPECT_FALSE(visit().ReportCard.CardBrowseOnly);
    }
    EXPECT_EQ(cardsShown, 2);
}

// The shared side buttons speak of the sheet in front: of visits on the record page, also
// after the prescription sheet renamed them.
TEST_F(DiagnosisEntryWindowTest, TheSideButtonsSpeakOfVisitsOnTheRecordPageAfterThePrescriptionSheet)
{
    open();  // the western sheet first, then the record page, its new record in edit
    EXPECT_EQ(s(window->Button(C::TBtnPrev)->text()), "上一诊(&F)");
    boxes.answer(IMessageBoxes::Yes);
    click(C::TBtnCancel);
    boxes.take();
    struct Case {
        PageTag tag;
        const char* prev;
        const char* next;
    } cases[] = {{PageTag::Record, "上一诊(&F)", "下一诊(&N)"},
                 {PageTag::Western, "上一方(&F)", "下一方(&N)"},
                 {PageTag::Record, "上一诊(&F)", "下一诊(&N)"}};
    for (const Case& c : cases) {
        clickSheet(c.tag);
        QCoreApplication::processEvents();
        EXPECT_EQ(s(window->Button(C::TBtnPrev)->text()), c.prev) << c.tag;
        EXPECT_EQ(s(window->Button(C::TBtnLast)->text()), c.next) << c.tag;
    }
}

}  // namespace

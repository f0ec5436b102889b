// The record page of the encounter window offscreen, written as a doctor writes it: the
// chief complaint, a phrase quoted from the dictionary, an examination with one bold word
// and a western diagnosis, saved with 保存; the rows afterwards, the page opened again, the
// refusals of the edit and of the save, the follow-up sheet prefilled from the doctor's
// latest diagnoses, and the record printed and saved as a file.
#include "EncounterWindowFixture.h"
#include "common/PageTag.h"
#include "EncounterWindowParts.h"
#include "SaveFixture.h"
#include "common/RecordTemplates.h"
#include "common/WsParams.h"
#include "core/ProgramFolder.h"
#include "db/SqlRoutines.h"
#include "core_ui/OutsideLinks.h"
#include "core_ui/WindowRegistry.h"
#include "encounter/DocumentCommands.h"
#include "encounter/EncounterWindows.h"
#include "record/RecordPageSet.h"
#include "login/LoginIni.h"
#include "outside/CardReading.h"
#include "outside/OutsideLibrary.h"
#include "print/TFrm_Tpl_Preview.h"
#include "record/DiagnosisGrids.h"
#include "record/RecordPage.h"
#include "record/RecordSave.h"
#include "support/FindWidget.h"
#include "support/BuildFolders.h"
#include "support/ChipCardReader.h"
#include "templates/CategoryTree.h"
#include "templates/RecordTemplateDialogs.h"
#include "templates/SectionTemplateWindows.h"
#include "support/GridCells.h"
#include "support/TestDatabase.h"
#include "support/TestLogin.h"
#include "support/TestMainFrame.h"
#include "support/UserTyping.h"
#include "widgets/DictGrid.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"
#include "widgets/RtfCodec.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QPushButton>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QSpinBox>
#include <functional>

namespace {

using C = EncounterCommand;

// The phrase dictionary as the record page sees it: the doctor picks a phrase and confirms.
class FakePhraseDialog : public QDialog, public IDictionaryTextDialog {
public:
    using QDialog::QDialog;
    QString DictionaryText() const override { return text; }
    QString text;
};

class RecordPageWindowTest : public EncounterWindowFixture {
protected:
    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        InsertSaveVisitRows(journal);
        cleanRecordRows();
        LogInDoctor();
        RegisterWindowClass(QString::fromLatin1(RecordTemplateDialog::PhraseDictionary), [](QWidget* p) -> QWidget* {
            auto* d = new FakePhraseDialog(p);
            d->setObjectName(QStringLiteral("TfrmYs_Dyzdyy"));
            return d;
        });
    }
    void TearDown() override
    {
        EncounterWindowFixture::TearDown();
        cleanRecordRows();
        CleanSaveVisitRows(journal);
        UnregisterWindowClass(QString::fromLatin1(RecordTemplateDialog::PhraseDictionary));
    }
    void cleanRecordRows()
    {
        for (const char* sql : {"delete from YS_BRBQB0 where GHID00 in (7400001, 7400000)",
                                "delete from YS_BRBL00 where GHID00 in (7400001, 7400000)",
                                "delete from YS_BRZDXX where GHID00 = 7400000",
                                "delete from SF_BRXXB0 where GHID00 = 7400000",
                                "delete from BM_TYZD00 where ZDMC00 = '医生预约' and MC0000 like '测试%'"})
            journal.exec(QString::fromUtf8(sql));
    }

    // session: the window of another workstation, on its own connection.
    void open(DbSession* session = nullptr)
    {
        WindowVisit v = saveVisit();
        v.deptName = QStringLiteral("内科");
        openVisitWindow(v, {}, session);
        record = dynamic_cast<RecordPage*>(PartsOf(window).Pages().Page(PageTag::Record));
        ASSERT_NE(record, nullptr);
        PartsOf(window).Rules().ShowActivePage();
    }
    void reopen()
    {
        closeWindow();
        open();
    }
    void pickDiagnosis()
    {
        // With the entry mode "N" every key of the name column opens the lookup.
        WsParams.YS_SRZDYZD = QStringLiteral("N");
        // The doctor comes back to the window (a dialog may have been the active one).
        window->activateWindow();
        QCoreApplication::processEvents();
        DictGrid* dx = record->Grids()->WesternGrid();
        dx->setFocus();
        dx->GoTo(0, PartsOf(window).Diagnoses().Western().columnOf(QStringLiteral("ZDMC00")));
        QTest::keyClick(dx, 'j');
        QCoreApplication::processEvents();
        ASSERT_TRUE(record->Grids()->WesternLookup()->isVisible());
        TfrmdisplayinputBDE* hint = record->Grids()->WesternLookup()->hintWindow();
        QTest::keyClicks(hint->SearchEdit(), QStringLiteral("xshx"));
        QCoreApplication::processEvents();
        ASSERT_EQ(hint->rowCount(), 1);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Selects characters [from, to) of an edit as the mouse would.
    static void select(QTextEdit* e, int from, int to)
    {
        QTextCursor c = e->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        e->setTextCursor(c);
    }
    QString one(const QString& sql, const QVariantList& values = {})
    {
        return journal.scalar({sql, values}).toString().trimmed();
    }
    QByteArray blob(const QString& sql)
    {
        return journal.scalar({sql, {SaveGhid}}).toByteArray();
    }
    // An earlier visit of the patient (7400000, seen by 张明) with diagnoses given as rows
    // of ZZDBZ0, ZDMC00, SFYZ00, SFXYZD and ZDRQ00.
    void earlierVisit(const QString& diagnoses)
    {
        journal.exec({QStringLiteral("insert into SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, JZYS00) values"
                                    " (7400000, '740000', ?, '2', '20240101', 1001)"),
                     {SavePatient}});
        journal.exec(QStringLiteral("insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ZDMC00, SFYZ00, SFXYZD, JZYS00,"
                                    " ZDRQ00, ZDSJ00) select nextval('SQ_YS_BRZDXX_ZDXXID'), 7400000, '740000', v.*,"
                                    " '09:00:00' from (values ") +
                     diagnoses + QStringLiteral(") v (z, mc, yz, xy, ys, rq)"));
    }

    DbSession& journal = module.Journal;
    RecordPage* record = nullptr;
};

// Leaving the browse sheet: from "浏览" to "初诊", or to "复诊" where the visit has no
// first-visit sheet; from any other sheet nothing moves.
TEST_F(RecordPageWindowTest, LeavingTheBrowseSheetGoesToTheEntrySheet)
{
    open();
    auto* tabs = Find<QTabWidget>(record, "PgConBl");
    QWidget* browse = Find<QWidget>(record, "TsBlnr");
    QWidget* first = Find<QWidget>(record, "TsCz");
    QWidget* followUp = Find<QWidget>(record, "TsFz");
    ASSERT_TRUE(tabs->isTabVisible(tabs->indexOf(browse)));
    tabs->setCurrentWidget(browse);
    record->LeaveBrowseSheet();
    EXPECT_EQ(tabs->currentWidget(), first);
    record->LeaveBrowseSheet();
    EXPECT_EQ(tabs->currentWidget(), first) << "not on the browse sheet: nothing moves";
    tabs->setTabVisible(tabs->indexOf(followUp), true);
    tabs->setTabVisible(tabs->indexOf(first), false);
    tabs->setCurrentWidget(browse);
    record->LeaveBrowseSheet();
    EXPECT_EQ(tabs->currentWidget(), followUp);
}

TEST_F(RecordPageWindowTest, ARecordWrittenWithAPhraseAndABoldWordIsSavedAndComesBackAsWritten)
{
    open();
    click(C::TBtnEdit);
    ASSERT_EQ(visit().EditFlagRecord, 2) << "no record yet: a new one";
    ASSERT_EQ(Find<QTabWidget>(record, "PgConBl")->currentWidget(), Find<QWidget>(record, "TsCz"));
    EXPECT_FALSE(Find<QTextEdit>(record, "REdtBs")->isReadOnly());

    Find<QLineEdit>(record, "REdtZs")->setFocus();
    typeAsUser(Find<QLineEdit>(record, "REdtZs"), QStringLiteral("发热两天"));
    // A phrase quoted into the history.
    Find<QTextEdit>(record, "REdtBs")->setFocus();
    dialogs.expect(QStringLiteral("TfrmYs_Dyzdyy"), [](QWidget* d) {
        static_cast<FakePhraseDialog*>(d)->text = QStringLiteral(" 无明显诱因\r\n");
        return int(QDialog::Accepted);
    });
    record->PMenuPopup(Find<QTextEdit>(record, "REdtBs"));
    ASSERT_TRUE(Find<QAction>(record, "PMenuItemYydyzd")->isVisible());
    EXPECT_FALSE(Find<QAction>(record, "PMenuItemYyTjzd")->isVisible()) << "the exam dictionary belongs to the examination";
    EXPECT_EQ(s(Find<QAction>(record, "PMenuItemYydxmb")->text()), "引用病史模板");
    Find<QAction>(record, "PMenuItemYydyzd")->trigger();
    EXPECT_EQ(s(Find<QTextEdit>(record, "REdtBs")->toPlainText()), " 无明显诱因\n");

    // The examination, its last word made bold with the toolbar.
    Find<QTextEdit>(record, "REdtTgjc")->setFocus();
    typeAsUser(Find<QTextEdit>(record, "REdtTgjc"), QStringLiteral("心肺听诊正常"));
    EXPECT_EQ(record->CurrentRichEdit(), Find<QTextEdit>(record, "REdtTgjc"));
    select(Find<QTextEdit>(record, "REdtTgjc"), 4, 6);
    QTest::mouseClick(Find<QToolButton>(record, "BoldButton"), Qt::LeftButton);
    EXPECT_EQ(s(window->Panel(0)->text()), "行:   1   列:   7") << "the caret at the end of the selection";
    auto* modifiedPanel = Find<QStatusBar>(record, "StatusBar")->findChild<QLabel*>(QStringLiteral("StatusBarPanel1"));
    ASSERT_NE(modifiedPanel, nullptr);
    EXPECT_EQ(s(modifiedPanel->text()), "修改") << "the section in hand is modified";

    pickDiagnosis();
    CachedRowsModel& w = PartsOf(window).Diagnoses().Western();
    ASSERT_EQ(w.rowCount(), 1);
    EXPECT_EQ(s(w.text(0, QStringLiteral("ZDMC00"))), "急性上呼吸道感染");
    EXPECT_EQ(s(w.text(0, QStringLiteral("ZZDBZ0"))), "3") << "the first row of a first visit is the main one";

    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagRecord, 0);
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(s(one("select ZS0000||'/'||SFCZ00||'/'||JZYS00||'/'||JZYSXM||'/'||SFHC00 from YS_BRBQB0 where GHID00=?",
                    {SaveGhid})),
              "发热两天/1/1001/张明/0");
    EXPECT_EQ(s(one("select count(*) from YS_BRBQB0 where GHID00=?", {SaveGhid})), "1");
    EXPECT_EQ(s(one("select SFLG00||SFZRZY from SF_BRXXB0 where GHID00=?", {SaveGhid})), "NN");
    EXPECT_EQ(s(one("select ZZDBZ0||ZDMC00 from YS_BRZDXX where GHID00=?", {SaveGhid})), "3急性上呼吸道感染");
    const QByteArray exam = blob(QStringLiteral("select TGJC00 from YS_BRBQB0 where GHID00=?"));
    EXPECT_EQ(s(RtfToPlainText(exam)), "心肺听诊正常");
    EXPECT_TRUE(exam.contains("\\b ")) << exam.toStdString();
    {
        auto* tabs = Find<QTabWidget>(record, "PgConBl");
        QWidget* followUp = Find<QWidget>(record, "TsFz");
        EXPECT_FALSE(followUp->isVisibleTo(record) && tabs->isTabVisible(tabs->indexOf(followUp)))
            << "after a first-visit save the follow-up sheet goes";
    }

    // Closed and opened again: the record as it was written, its bold word bold.
    reopen();
    EXPECT_EQ(s(Find<QLineEdit>(record, "REdtZs")->text()), "发热两天");
    EXPECT_EQ(s(Find<QTextEdit>(record, "REdtTgjc")->toPlainText()), "心肺听诊正常");
    const QTextBlock b = Find<QTextEdit>(record, "REdtTgjc")->document()->begin();
    bool boldSeen = false, plainSeen = false;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.text() == QStringLiteral("正常"))
            boldSeen = f.charFormat().fontWeight() == QFont::Bold;
        if (f.text() == QStringLiteral("心肺听诊"))
            plainSeen = f.charFormat().fontWeight() == QFont::Normal;
    }
    EXPECT_TRUE(boldSeen);
    EXPECT_TRUE(plainSeen);
    EXPECT_EQ(DocumentToRtf(*Find<QTextEdit>(record, "REdtTgjc")->document()).toStdString(), exam.toStdString())
        << "the section reads back to the bytes stored";
    EXPECT_TRUE(Find<QTextEdit>(record, "REdtTgjc")->isReadOnly());
    EXPECT_TRUE(Find<QStatusBar>(record, "StatusBar")->findChild<QLabel*>(QStringLiteral("StatusBarPanel1"))->text().isEmpty())
        << "a section loaded is not modified";

    // Modified and saved again: one row, updated, and the section's bytes unchanged.
    click(C::TBtnEdit);
    EXPECT_EQ(visit().EditFlagRecord, 1);
    click(C::TBtnSave);
    EXPECT_EQ(s(one("select count(*) from YS_BRBQB0 where GHID00=?", {SaveGhid})), "1");
    EXPECT_EQ(blob(QStringLiteral("select TGJC00 from YS_BRBQB0 where GHID00=?")).toStdString(), exam.toStdString());
}

// Every format the toolbar sets, typed into a section, is stored and comes back when the
// visit is opened again; saved again without an edit, the section keeps its bytes.
// The record page emptied before any visit was shown on it (a card read that finds no
// registration) shows the visit time under its mask, never the bare digits.
TEST_F(RecordPageWindowTest, AnEmptiedPageShowsTheVisitTimeAsADate)
{
    openWindow({}, false);
    AddRecordSheet(*window);
    window->show();
    record = dynamic_cast<RecordPage*>(PartsOf(window).Pages().Page(PageTag::Record));
    ASSERT_NE(record, nullptr);
    record->ClearRecordPage();
    const QString shown = Find<QLineEdit>(record, "MEdtJzrq")->displayText();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}年\\d\\d月\\d\\d日\\d\\d时\\d\\d分$")).match(shown).hasMatch())
        << s(shown);
}

// 主诉 keeps 100 characters: the empty field shows the limit, and a phrase the input method
// hands over past it is cut there with the cut said in the main window's hint panel.
TEST_F(RecordPageWindowTest, TheComplaintShowsItsLimitAndSaysWhereATypedPhraseIsCut)
{
    TestMainFrame frame;
    open();
    click(C::TBtnEdit);
    auto* complaint = Find<QLineEdit>(record, "REdtZs");
    EXPECT_EQ(s(complaint->placeholderText()), "主诉最多100个字");
    complaint->setFocus();
    const QString ninetyFour = QString(47, QChar(0x54B3)) + QString(47, QChar(0x55FD));  // 咳 … 嗽 …
    typeAsUser(complaint, ninetyFour);
    const QString cut = QStringLiteral("主诉最多100个字，多出的字未能录入");
    EXPECT_NE(s(MainStatusPanel(MainPanel::Hint)), s(cut)) << "nothing cut yet";
    typeAsUser(complaint, QStringLiteral("持续数日夜间加重明显"));
    EXPECT_EQ(complaint->text().size(), 100);
    EXPECT_TRUE(complaint->text().endsWith(QStringLiteral("嗽持续数日夜间"))) << s(complaint->text().right(8));
    EXPECT_EQ(s(MainStatusPanel(MainPanel::Hint)), s(cut));
}

// Each visit opens at the top of its record sheet: the next patient is not shown where
// the doctor had scrolled to in the last one; the same visit shown again stays put.
TEST_F(RecordPageWindowTest, EachVisitOpensAtTheTopOfItsSheet)
{
    earlierVisit(QStringLiteral("('1', '咳嗽', '0', '1', 1001, '20240101')"));
    open();
    auto* sheet = Find<QScrollArea>(record, "ScrollBox2");
    window->resize(1000, 400);
    QCoreApplication::processEvents();
    record->LoadVisitRecord(DbId(SaveGhid));
    ASSERT_GT(sheet->verticalScrollBar()->maximum(), 0) << "the sheet is taller than the window";
    sheet->verticalScrollBar()->setValue(sheet->verticalScrollBar()->maximum());
    record->LoadVisitRecord(DbId(SaveGhid));
    EXPECT_EQ(sheet->verticalScrollBar()->value(), sheet->verticalScrollBar()->maximum()) << "the same visit stays put";
    record->LoadVisitRecord(DbId(7400000));
    EXPECT_EQ(sheet->verticalScrollBar()->value(), 0) << "another visit opens at its top";
}

TEST_F(RecordPageWindowTest, EveryToolbarFormatIsStoredAndComesBackAndAnUneditedSectionKeepsItsBytes)
{
    open();
    click(C::TBtnEdit);
    QTextEdit* e = Find<QTextEdit>(record, "REdtBs");
    e->setFocus();
    const QStringList lines{QStringLiteral("门诊病历"), QStringLiteral("多饮水"), QStringLiteral("注意休息"),
                            QStringLiteral("三日后复诊"), QStringLiteral("粗斜下划线")};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(e, Qt::Key_Return);
        typeAsUser(e, lines[i]);
    }
    QTextDocument* d = e->document();
    ASSERT_EQ(d->blockCount(), 5);
    auto at = [e, d](int block, int from, int to) {
        const int start = d->findBlockByNumber(block).position();
        select(e, start + from, start + to);
    };
    auto press = [](QToolButton* b) { QTest::mouseClick(b, Qt::LeftButton); };
    at(0, 0, 0);
    press(Find<QToolButton>(record, "CenterAlign"));
    // The two middle lines become a bulleted list.
    select(e, d->findBlockByNumber(1).position(), d->findBlockByNumber(2).position() + 2);
    press(Find<QToolButton>(record, "BulletsButton"));
    at(3, 1, 1);
    press(Find<QToolButton>(record, "RightAlign"));
    at(4, 0, 1);
    press(Find<QToolButton>(record, "BoldButton"));
    at(4, 1, 2);
    press(Find<QToolButton>(record, "ItalicButton"));
    at(4, 2, 5);
    press(Find<QToolButton>(record, "UnderlineButton"));
    at(0, 0, 4);
    Find<QSpinBox>(record, "FontSize")->setValue(18);
    const QString family = Find<QComboBox>(record, "FontName")->itemText(Find<QComboBox>(record, "FontName")->count() - 1);
    Find<QComboBox>(record, "FontName")->setCurrentText(family);
    click(C::TBtnSave);
    ASSERT_EQ(visit().EditFlagRecord, 0);
    const QByteArray stored = blob(QStringLiteral("select BS0000 from YS_BRBQB0 where GHID00=?"));

    reopen();
    d = Find<QTextEdit>(record, "REdtBs")->document();
    ASSERT_EQ(d->blockCount(), 5);
    EXPECT_EQ(s(Find<QTextEdit>(record, "REdtBs")->toPlainText()), s(lines.join(u'\n')));
    auto block = [d](int n) { return d->findBlockByNumber(n); };
    auto charAt = [d](int n, int offset) {
        QTextCursor c(d);
        c.setPosition(d->findBlockByNumber(n).position() + offset + 1);
        return c.charFormat();
    };
    EXPECT_TRUE(block(0).blockFormat().alignment() & Qt::AlignHCenter) << "the centred title";
    EXPECT_EQ(charAt(0, 0).fontPointSize(), 18);
    EXPECT_EQ(s(charAt(0, 0).fontFamilies().toStringList().value(0)), s(family));
    ASSERT_NE(block(1).textList(), nullptr) << "the bulleted lines";
    EXPECT_EQ(block(1).textList(), block(2).textList());
    EXPECT_EQ(block(1).textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(block(3).textList(), nullptr);
    EXPECT_TRUE(block(3).blockFormat().alignment() & Qt::AlignRight);
    EXPECT_EQ(charAt(4, 0).fontWeight(), QFont::Bold);
    EXPECT_FALSE(charAt(4, 0).fontItalic());
    EXPECT_TRUE(charAt(4, 1).fontItalic());
    EXPECT_TRUE(charAt(4, 2).fontUnderline());
    EXPECT_TRUE(charAt(4, 4).fontUnderline());
    EXPECT_EQ(charAt(4, 2).fontWeight(), QFont::Normal);
    EXPECT_EQ(DocumentToRtf(*d).toStdString(), stored.toStdString()) << "read back to the bytes stored";

    // Modified and saved without an edit: the same bytes.
    click(C::TBtnEdit);
    click(C::TBtnSave);
    EXPECT_EQ(blob(QStringLiteral("select BS0000 from YS_BRBQB0 where GHID00=?")).toStdString(), stored.toStdString());
}

// A section template written in its maintenance window is what the record page's section
// picker offers and quotes into the field in hand.
TEST_F(RecordPageWindowTest, ASectionTemplateKeptInItsMaintenanceWindowIsQuotedIntoTheRecord)
{
    auto cleanTemplates = [this] {
        his.rollback();
        his.exec("delete from YS_BQDXMB where SYDXBH in (1001, 101, 0)");
        his.exec("delete from YS_MBXJBH where SYDXBH in (1001, 101, 0)");
        his.commit();
    };
    cleanTemplates();
    auto done = qScopeGuard([&] {
        UnregisterWindowClass(QString::fromLatin1(RecordTemplateDialog::SectionTemplate));
        cleanTemplates();
    });
    {
        TfrmYs_GrBldxmbwh keep;
        keep.resize(900, 600);
        keep.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&keep));
        const auto exam = keep.Tree->findItems(QStringLiteral("体格检查"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(exam.size(), 1);
        keep.Tree->setCurrentItem(exam.first());
        QTest::mouseClick(keep.TBtnAdd, Qt::LeftButton);
        typeAsUser(keep.EdtMbmc, QStringLiteral("心肺"));
        QTest::keyClick(keep.EdtMbmc, Qt::Key_Return);
        typeAsUser(keep.REdtMbnr, QStringLiteral("双肺呼吸音清"));
        QTest::mouseClick(keep.TBtnSave, Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Information, QStringLiteral("模板\"心肺\"增加成功!"));
    }
    RegisterWindowClass(QString::fromLatin1(RecordTemplateDialog::SectionTemplate),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Bldxmbyy(p); });

    open();
    click(C::TBtnEdit);
    Find<QTextEdit>(record, "REdtTgjc")->setFocus();
    typeAsUser(Find<QTextEdit>(record, "REdtTgjc"), QStringLiteral("旧的文字"));
    dialogs.expect(QStringLiteral("TfrmYs_Bldxmbyy"), [](QWidget* d) {
        auto* tree = ScriptedDialogs::child<QTreeWidget>(d, QStringLiteral("TrvwDxmb"));
        auto* ok = ScriptedDialogs::child<QPushButton>(d, QStringLiteral("BtnConfirm"));
        if (!tree || !ok)
            return 0;
        EXPECT_EQ(d->windowTitle().toStdString(), "引用体格检查模板");
        const auto kept = tree->findItems(QStringLiteral("心肺"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(kept.size(), 1);
        if (kept.isEmpty())
            return 0;
        tree->setCurrentItem(kept.first());
        ok->click();
        return 1;
    });
    record->PMenuPopup(Find<QTextEdit>(record, "REdtTgjc"));
    Find<QAction>(record, "PMenuItemYydxmb")->trigger();
    EXPECT_EQ(s(Find<QTextEdit>(record, "REdtTgjc")->toPlainText()), "双肺呼吸音清") << "the template replaces the field's text";
    boxes.answer(IMessageBoxes::Yes);
    click(C::TBtnCancel);
    boxes.take();
}

// Sections as another editor wrote them (WordPad: GBK bytes, its own control words) and as
// this program writes them: the first shows with its formatting, the second is stored again
// byte for byte, and the first, once written by this program, stays byte-stable too.
TEST_F(RecordPageWindowTest, SectionsOfAnotherEditorShowTheirFormattingAndOurOwnKeepTheirBytes)
{
    QFile wordpad(SourceFolder() + QStringLiteral("/tests/record/fixtures/wordpad_exam.rtf"));
    ASSERT_TRUE(wordpad.open(QIODevice::ReadOnly));
    QFile own(SourceFolder() + QStringLiteral("/tests/widgets/fixtures/rtf/formats/expected.rtf"));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    const QByteArray ownBytes = own.readAll();
    journal.exec({QStringLiteral("insert into YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000, SFCZ00, SFHC00, JZYS00, JZYSXM,"
                                " JZRQSJ, BS0000, TGJC00) values (nextval('SQ_YS_BRBQB0_BRBQID'), ?, ?, '头痛', '1', '0',"
                                " 1001, '张明', to_char(localtimestamp,'YYYYMMDDHH24MI'), ?, ?)"),
                 {SaveGhid, QString::fromLatin1(SaveGhh), ownBytes, wordpad.readAll()}});
    open();
    ASSERT_EQ(s(Find<QTextEdit>(record, "REdtTgjc")->toPlainText()), "心肺听诊正常，腹软，无压痛\n双下肢不肿");
    struct Expected {
        const char* text;
        bool bold, italic, underline;
    } expected[] = {{"心肺听诊", false, false, false}, {"正常", true, false, false}, {"腹软", false, true, false},
                    {"无压痛", false, false, true}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.text);
        const int at = int(Find<QTextEdit>(record, "REdtTgjc")->toPlainText().indexOf(QString::fromUtf8(e.text)));
        ASSERT_GE(at, 0);
        QTextCursor c(Find<QTextEdit>(record, "REdtTgjc")->document());
        c.setPosition(at + 1);  // the format of the character just before the cursor
        EXPECT_EQ(c.charFormat().fontWeight() == QFont::Bold, e.bold);
        EXPECT_EQ(c.charFormat().fontItalic(), e.italic);
        EXPECT_EQ(c.charFormat().fontUnderline(), e.underline);
    }
    const QTextBlock second = Find<QTextEdit>(record, "REdtTgjc")->document()->begin().next();
    ASSERT_TRUE(second.isValid());
    EXPECT_EQ(second.begin().fragment().charFormat().fontPointSize(), 14.0) << "\\fs28: 14 points";
    EXPECT_TRUE(Find<QTextEdit>(record, "REdtBs")->toPlainText().contains(QStringLiteral("bold italic")));

    click(C::TBtnEdit);
    ASSERT_EQ(visit().EditFlagRecord, 1);
    click(C::TBtnSave);
    ASSERT_EQ(visit().EditFlagRecord, 0);
    EXPECT_EQ(blob(QStringLiteral("select BS0000 from YS_BRBQB0 where GHID00=?")).toStdString(), ownBytes.toStdString())
        << "a section in this program's own form is stored as it was read";
    const QByteArray exam = blob(QStringLiteral("select TGJC00 from YS_BRBQB0 where GHID00=?"));
    EXPECT_EQ(s(RtfToPlainText(exam)), "心肺听诊正常，腹软，无压痛\n双下肢不肿");

    reopen();
    click(C::TBtnEdit);
    click(C::TBtnSave);
    EXPECT_EQ(blob(QStringLiteral("select TGJC00 from YS_BRBQB0 where GHID00=?")).toStdString(), exam.toStdString())
        << "saved, loaded and saved again: the same bytes";
    EXPECT_EQ(blob(QStringLiteral("select BS0000 from YS_BRBQB0 where GHID00=?")).toStdString(), ownBytes.toStdString());
}

// A visit opened and left alone is not modified: the status panel stays empty whatever the
// visit holds (no record yet, a first-visit record, a follow-up record) and wherever the
// doctor enters.
TEST_F(RecordPageWindowTest, AVisitOpenedAndLeftAloneIsNotShownModified)
{
    struct Case {
        const char* name;
        const char* kind;  // SFCZ00 of the stored record; none: no record
    } cases[] = {{"no record", nullptr}, {"a first-visit record", "1"}, {"a follow-up record", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cleanRecordRows();
        if (c.kind)
            journal.exec({QStringLiteral("insert into YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000, SFCZ00, SFHC00, JZYS00,"
                                        " JZYSXM, JZRQSJ) values (nextval('SQ_YS_BRBQB0_BRBQID'), ?, ?, '头痛', ?, '0',"
                                        " 1001, '张明', to_char(localtimestamp,'YYYYMMDDHH24MI'))"),
                         {SaveGhid, QString::fromLatin1(SaveGhh), QString::fromLatin1(c.kind)}});
        open();
        auto* tabs = Find<QTabWidget>(record, "PgConBl");
        ASSERT_NE(tabs, nullptr);
        if (c.kind) {
            EXPECT_EQ(tabs->currentWidget(), Find<QWidget>(record, *c.kind == '1' ? "TsCz" : "TsFz"));
        }
        QLabel* modified = Find<QStatusBar>(record, "StatusBar")->findChild<QLabel*>(QStringLiteral("StatusBarPanel1"));
        ASSERT_NE(modified, nullptr);
        EXPECT_EQ(s(modified->text()), "") << "opened";
        for (const char* section : {"REdtBs", "REdtTgjc", "REdtBqbh", "REdtFzcl"}) {
            Find<QTextEdit>(record, section)->setFocus();
            QCoreApplication::processEvents();
            EXPECT_EQ(s(modified->text()), "") << "entered " << section;
        }
        for (QWidget* sheet : {Find<QWidget>(record, "TsFz"), Find<QWidget>(record, "TsCz")}) {
            tabs->setCurrentWidget(sheet);
            QCoreApplication::processEvents();
            EXPECT_EQ(s(modified->text()), "") << "sheet " << s(sheet->objectName());
        }
        closeWindow();
    }
}

// The window's 模板引用 and 另存模板 on this page pop up the page's template menu for the
// section last written in.
TEST_F(RecordPageWindowTest, TheTemplateButtonsPopUpTheRecordPagesMenu)
{
    open();
    click(C::TBtnEdit);
    Find<QTextEdit>(record, "REdtTgjc")->setFocus();
    typeAsUser(Find<QTextEdit>(record, "REdtTgjc"), QStringLiteral("心肺"));
    ASSERT_EQ(record->CurrentRichEdit(), Find<QTextEdit>(record, "REdtTgjc"));
    click(C::TBtnRefrnd);
    EXPECT_TRUE(Find<QMenu>(record, "PMenu")->isVisible());
    EXPECT_EQ(s(Find<QAction>(record, "PMenuItemYydxmb")->text()), "引用体格检查模板");
    EXPECT_TRUE(Find<QAction>(record, "PMenuItemYywzmb")->isVisible());
    EXPECT_TRUE(Find<QAction>(record, "PMenuItemYyTjzd")->isVisible()) << "the exam dictionary for the examination";
    Find<QMenu>(record, "PMenu")->close();
}

// Enter on the patient's address and phone hands the focus on to the record's history,
// the section a doctor writes next.
TEST_F(RecordPageWindowTest, EnterOnThePatientsPhoneAndCityGoesOnToTheRecordsHistory)
{
    WsParams.YS_YSSFBJDZDXX = YesNoM::Yes;
    WsParams.YS_CFLR_QTXXMRDG = true;
    open();
    click(C::TBtnEdit);
    ASSERT_EQ(visit().EditFlagRecord, 2);
    QApplication::setActiveWindow(window);
    ASSERT_EQ(record->HistoryEditor(), Find<QTextEdit>(record, "REdtBs"));
    Find<QLineEdit>(window, "EditBRDH")->setFocus();
    QTest::keyClick(Find<QLineEdit>(window, "EditBRDH"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Find<QTextEdit>(record, "REdtBs"));

    // Without the other information the city is the last address field.
    Find<QCheckBox>(window, "CheckBOtherMessage")->setChecked(false);
    window->CheckBOtherMessageClick();
    Find<QLineEdit>(window, "edBRDZS0")->setFocus();
    QTest::keyClick(Find<QLineEdit>(window, "edBRDZS0"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Find<QTextEdit>(record, "REdtBs"));
    typeAsUser(Find<QTextEdit>(record, "REdtBs"), QStringLiteral("既往体健"));
    EXPECT_EQ(s(Find<QTextEdit>(record, "REdtBs")->toPlainText()), "既往体健");
}

// "居民健康信息网(全)" of the sections' menu: offered while the net has an address and a
// patient is open; it opens the net's page of the patient's card in the browser.
TEST_F(RecordPageWindowTest, TheHealthNetItemOpensThePatientsPageInTheBrowserAndTheReportQuerySaysItIsMissing)
{
    std::vector<QStringList> started;
    SetOutsideProgramStarter([&](const QString& program, const QStringList& arguments) {
        started.push_back(QStringList{program} + arguments);
        return true;
    });
    qputenv("BROWSER", "/opt/browser/bin/web");
    const auto restore = qScopeGuard([] {
        SetOutsideProgramStarter({});
        qunsetenv("BROWSER");
    });
    WsParams.ExamAppointmentUrl.clear();
    open();
    record->PMenuPopup(Find<QTextEdit>(record, "REdtBs"));
    EXPECT_FALSE(Find<QAction>(record, "N_JMJKXXW")->isVisible()) << "the net has no address";

    WsParams.ExamAppointmentUrl = QStringLiteral("http://net.example/jm?kh=");
    visit().CurBrxx.ICKH00 = QStringLiteral("0591234567");
    record->PMenuPopup(Find<QTextEdit>(record, "REdtBs"));
    ASSERT_TRUE(Find<QAction>(record, "N_JMJKXXW")->isVisible());
    Find<QAction>(record, "N_JMJKXXW")->trigger();
    ASSERT_EQ(started.size(), 1u);
    // The card without its first four characters (JK_JMJKKHQZ "N").
    EXPECT_EQ(s(started[0].join(u' ')), "/opt/browser/bin/web http://net.example/jm?kh=234567");

    visit().CurBrxx.BRID00 = DbId();
    record->PMenuPopup(Find<QTextEdit>(record, "REdtBs"));
    EXPECT_FALSE(Find<QAction>(record, "N_JMJKXXW")->isVisible()) << "no patient";

    // The report query beside it has no window yet and says so.
    Find<QAction>(record, "N_JYJCBGCX")->trigger();
    boxes.expectOne(IMessageBoxes::Error, UnregisteredWindowText(QStringLiteral("Frm_JYJCBGCX")));
}

// The report query window that "检验检查报告查询" opens: it is handed the patient of the
// visit, under the caption the hospital chose; with YS_BLBJJMYJJYJCBGSFZJTCPACSJM "Y" the
// PACS viewer is asked for the patient's latest exam instead (here without an address).
class PatientReportsProbe : public QWidget, public IEncounterPatientWindow {
public:
    explicit PatientReportsProbe(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("Frm_JYJCBGCX")); }
    void SetEncounterPatient(std::function<DbId()> patient) override { Patient = patient ? patient() : DbId::none(); }
    DbId Patient = DbId::none();
};

TEST_F(RecordPageWindowTest, TheReportQueryOpensForThePatientOfTheVisit)
{
    QPointer<PatientReportsProbe> opened;
    RegisterWindowClass(QStringLiteral("TFrm_JYJCBGCX"), [&opened](QWidget* p) -> QWidget* {
        opened = new PatientReportsProbe(p);
        return opened.data();
    });
    const auto unregister = qScopeGuard([&opened] {
        UnregisterWindowClass(QStringLiteral("TFrm_JYJCBGCX"));
        delete opened.data();
    });
    systemParameter("YS_BSYJCDJYJCBGCXCKMC", QStringLiteral("1"));
    open();
    const DbId patient = visit().CurBrxx.BRID00;
    ASSERT_FALSE(patient.isNone());
    Find<QAction>(record, "N_JYJCBGCX")->trigger();
    ASSERT_FALSE(opened.isNull());
    EXPECT_EQ(opened->Patient.toString(), patient.toString());
    EXPECT_EQ(s(opened->windowTitle()), "超声图文报告");
    EXPECT_TRUE(opened->isVisible());
    delete opened.data();

    systemParameter("YS_BLBJJMYJJYJCBGSFZJTCPACSJM", QStringLiteral("Y"));
    WsParams.YS_PACSTWBGWZ.clear();
    Find<QAction>(record, "N_JYJCBGCX")->trigger();
    EXPECT_TRUE(opened.isNull()) << "the viewer instead of the window";
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("还未在数据库中配置图文报告的网址！"));
}

// A modify whose record row is not there stores the record all the same: the row another
// workstation deleted while the doctor wrote, and the follow-up registration whose edit
// counts as a modify although the visit never had a row. Nothing typed is lost and no
// save of nothing is reported.
TEST_F(RecordPageWindowTest, AModifyThatFindsNoRecordRowStoresTheRecordAllTheSame)
{
    struct Case {
        const char* name;
        bool rowDeletedMeanwhile;  // else: the follow-up rule and no row at all
    } cases[] = {{"the row deleted by another workstation", true}, {"a follow-up registration without a row", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cleanRecordRows();
        WsParams.YS_FZHBXSFZBL = !c.rowDeletedMeanwhile;
        if (c.rowDeletedMeanwhile)
            journal.exec({QStringLiteral("insert into YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000, SFCZ00, SFHC00, JZYS00,"
                                        " JZYSXM, JZRQSJ) values (nextval('SQ_YS_BRBQB0_BRBQID'), ?, ?, '头痛', '1', '0',"
                                        " 1001, '张明', to_char(localtimestamp,'YYYYMMDDHH24MI'))"),
                         {SaveGhid, QString::fromLatin1(SaveGhh)}});
        open();
        if (!c.rowDeletedMeanwhile)
            visit().CurGhxx.SFCZ00 = QStringLiteral("1");
        click(C::TBtnEdit);
        ASSERT_EQ(visit().EditFlagRecord, 1) << "the edit is a modify";
        QTextEdit* handling = c.rowDeletedMeanwhile ? Find<QTextEdit>(record, "REdtCl") : Find<QTextEdit>(record, "REdtFzcl");
        ASSERT_TRUE(handling->isVisibleTo(record));
        handling->setFocus();
        typeAsUser(handling, QStringLiteral("多饮水，三日后复诊"));
        if (c.rowDeletedMeanwhile)
            journal.exec({QStringLiteral("delete from YS_BRBQB0 where GHID00=?"), {SaveGhid}});
        click(C::TBtnSave);
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(visit().EditFlagRecord, 0);
        EXPECT_FALSE(his.inTransaction());
        EXPECT_EQ(s(one("select count(*) from YS_BRBQB0 where GHID00=?", {SaveGhid})), "1") << "the record is stored";
        EXPECT_EQ(s(one("select SFCZ00||'/'||JZYS00 from YS_BRBQB0 where GHID00=?", {SaveGhid})),
                  c.rowDeletedMeanwhile ? "1/1001" : "0/1001");
        EXPECT_EQ(s(RtfToPlainText(blob(QStringLiteral("select ZDCLNR from YS_BRBQB0 where GHID00=?")))),
                  "多饮水，三日后复诊");
        reopen();
        EXPECT_EQ(s(Find<QTextEdit>(record, c.rowDeletedMeanwhile ? "REdtCl" : "REdtFzcl")->toPlainText()),
                  "多饮水，三日后复诊")
            << "the record comes back when the visit is opened again";
        closeWindow();
    }
}

// Two workstations (two copies of the program, one doctor, each on its own connection)
// have the same visit's record open and both change it. The first save stores its text;
// the second is stopped in the program's words, its page stays in edit with what its
// doctor typed, and the first one's text is not overwritten. Opened anew, the second
// workstation shows the stored record and saves over it.
TEST_F(RecordPageWindowTest, TheLaterOfTwoWorkstationsSavingOneRecordIsStoppedAndKeepsItsText)
{
    journal.exec({QStringLiteral("insert into YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000, SFCZ00, SFHC00, JZYS00,"
                                " JZYSXM, JZRQSJ) values (nextval('SQ_YS_BRBQB0_BRBQID'), ?, ?, '头痛', '1', '0',"
                                " 1001, '张明', to_char(localtimestamp,'YYYYMMDDHH24MI'))"),
                 {SaveGhid, QString::fromLatin1(SaveGhh)}});
    TestSession secondConnection(QStringLiteral("record_second_workstation"));
    open();
    QPointer<TfrmYS_CFLR> first = window;
    RecordPage* firstRecord = record;
    window = nullptr;
    open(&secondConnection);
    QPointer<TfrmYS_CFLR> second = window;
    RecordPage* secondRecord = record;
    const auto guard = qScopeGuard([&] {
        if (second) {
            second->setAttribute(Qt::WA_DeleteOnClose, false);
            delete second.data();
        }
        window = first;
    });
    auto edit = [&](TfrmYS_CFLR* w, RecordPage* page, const QString& text) {
        window = w;
        record = page;
        w->activateWindow();
        click(C::TBtnEdit);
        ASSERT_EQ(visit().EditFlagRecord, 1) << "the edit is a modify";
        QTextEdit* handling = Find<QTextEdit>(page, "REdtCl");
        handling->setFocus();
        handling->moveCursor(QTextCursor::End);
        typeAsUser(handling, text);
    };
    edit(first, firstRecord, QStringLiteral("多饮水，三日后复诊"));
    edit(second, secondRecord, QStringLiteral("卧床休息"));

    window = first;
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(first->Visit().EditFlagRecord, 0);

    window = second;
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Warning, RecordChangedElsewhereText());
    EXPECT_EQ(second->Visit().EditFlagRecord, 1) << "the second page stays in edit";
    EXPECT_EQ(s(Find<QTextEdit>(secondRecord, "REdtCl")->toPlainText()), "卧床休息") << "its text is kept";
    EXPECT_FALSE(secondConnection.inTransaction());
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(s(one("select count(*) from YS_BRBQB0 where GHID00=?", {SaveGhid})), "1");
    EXPECT_EQ(s(RtfToPlainText(blob(QStringLiteral("select ZDCLNR from YS_BRBQB0 where GHID00=?")))),
              "多饮水，三日后复诊")
        << "the first save is not overwritten";

    // The second workstation gives its edit up and opens the visit again: the stored record,
    // and a change saved over that version goes in.
    delete second.data();
    window = nullptr;
    open(&secondConnection);
    second = window;
    secondRecord = record;
    EXPECT_EQ(s(Find<QTextEdit>(secondRecord, "REdtCl")->toPlainText()), "多饮水，三日后复诊");
    edit(second, secondRecord, QStringLiteral("，卧床休息"));
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(RtfToPlainText(blob(QStringLiteral("select ZDCLNR from YS_BRBQB0 where GHID00=?")))),
              "多饮水，三日后复诊，卧床休息");
}

// Diagnoses the page shows from an earlier visit of the patient are moved onto the visit
// saved (YS_SFXSSCZD "Y"), although the save's checks point every row at the open visit
// before the move runs: the rows keep their ids and the earlier visit keeps none.
TEST_F(RecordPageWindowTest, DiagnosesShownFromAnEarlierVisitAreMovedOntoTheVisitSaved)
{
    WsParams.YS_SFXSSCZD = true;
    earlierVisit(QStringLiteral("('3', '原发性高血压', '0', '1', 1001, '20240101'), ('1', '眩晕', '0', '0', 1001, '20240101')"));
    const QString ids = one("select string_agg(ZDXXID::text, ',' order by ZDXXID) from YS_BRZDXX where GHID00=7400000");
    open();
    click(C::TBtnEdit);
    ASSERT_NE(visit().EditFlagRecord, 0);
    // The lists show the earlier visit's diagnoses, as they are stored.
    PartsOf(window).Diagnoses().Load(his, DbId(7400000));
    ASSERT_EQ(PartsOf(window).Diagnoses().Western().rowCount(), 1);
    Find<QTextEdit>(record, "REdtCl")->setFocus();
    typeAsUser(Find<QTextEdit>(record, "REdtCl"), QStringLiteral("继续服药"));
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagRecord, 0);
    EXPECT_EQ(s(one("select count(*) from YS_BRZDXX where GHID00=7400000")), "0") << "the earlier visit keeps none";
    EXPECT_EQ(s(one("select string_agg(ZDXXID::text, ',' order by ZDXXID) from YS_BRZDXX where GHID00=?", {SaveGhid})),
              s(ids))
        << "the same rows, moved";
    EXPECT_EQ(s(one("select string_agg(distinct trim(GHH000), ',') from YS_BRZDXX where GHID00=?", {SaveGhid})),
              SaveGhh);
}

TEST_F(RecordPageWindowTest, AnotherDoctorsRecordIsNotOpenedForChange)
{
    open();
    visit().CurGhxx.JZYS00 = QStringLiteral("1002");
    click(C::TBtnEdit);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("非本医师书写的病历,无权修改！"));
    EXPECT_EQ(visit().EditFlagRecord, 0);
    EXPECT_TRUE(Find<QTextEdit>(record, "REdtBs")->isReadOnly());
    EXPECT_FALSE(window->Button(C::TBtnSave)->isEnabled());
}

TEST_F(RecordPageWindowTest, TheFollowUpSheetStartsFromTheDoctorsLatestDiagnoses)
{
    systemParameter("YS_SFDZDCSYZD", QStringLiteral("Y"));
    WsParams.YS_SFDZDCSYZD = true;
    // An earlier visit of the patient where 张明 wrote two diagnoses, and one of 李芳's
    // later on, which is not his.
    earlierVisit(QStringLiteral("('3', '原发性高血压', '0', '1', 1001, '20240101'), ('5', '头晕', '1', '1', 1001, '20240101'),"
                                " ('4', '旧诊断', '0', '1', 1001, '20231201')"));
    open();
    // The patient came from the waiting queue: the record is written on the follow-up sheet.
    window->State().FTakenFromQueue = true;
    click(C::TBtnEdit);
    ASSERT_EQ(visit().EditFlagRecord, 2);
    ASSERT_EQ(Find<QTabWidget>(record, "PgConBl")->currentWidget(), Find<QWidget>(record, "TsFz"));
    EXPECT_EQ(s(window->Panel(9)->text()), "复诊");
    CachedRowsModel& w = PartsOf(window).Diagnoses().Western();
    ASSERT_EQ(w.rowCount(), 2);
    EXPECT_EQ(s(w.text(0, QStringLiteral("ZDMC00"))), "原发性高血压");
    EXPECT_EQ(s(w.text(1, QStringLiteral("ZDMC00")) + u'/' + w.text(1, QStringLiteral("SFYZ00"))), "头晕/1");
    EXPECT_TRUE(w.text(0, QStringLiteral("ZDXXID")).isEmpty()) << "taken over as new rows of this visit";
    CachedRowsModel& t = PartsOf(window).Diagnoses().Tcm();
    ASSERT_EQ(t.rowCount(), 1) << "no earlier TCM diagnosis: one empty row of the default category";
    EXPECT_EQ(s(t.text(0, QStringLiteral("ZZDBZ0"))), "1");
    EXPECT_TRUE(Find<QWidget>(record, "PnlFzzd")->isVisibleTo(record));
}

TEST_F(RecordPageWindowTest, AnAppointmentDateOfTodayIsRefusedAndTomorrowIsTaken)
{
    // The kinds' codes are texts with a leading zero, as in the hospitals' dictionaries; the
    // registration keeps the number.
    journal.exec(QStringLiteral("insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, NBBH00, BZ0000, XSXH00, YXBZ00) values"
                                " ('医生预约', '91', '测试指定日期', '091', '0', 1, '1'),"
                                " ('医生预约', '92', '测试不预约', '092', '-1', 2, '1')"));
    open();
    ASSERT_FALSE(Find<QWidget>(record, "Pnl_CZ_YYLB")->isHidden());
    click(C::TBtnEdit);
    Find<TExpandComboBox>(record, "ExCBox_CZ_YYLB")->setCurrentIndex(0);
    ASSERT_FALSE(Find<QLineEdit>(record, "DateEdit_CZ_YYRQ")->isHidden()) << "a kind with 0 days asks for the date";
    Find<QLineEdit>(record, "DateEdit_CZ_YYRQ")->setText(ServerNow().date().toString(QStringLiteral("yyyy.MM.dd")));
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("预约日期要求大于今天!"));
    EXPECT_EQ(visit().EditFlagRecord, 2) << "nothing written, still in edit";
    EXPECT_EQ(s(one("select count(*) from YS_BRBQB0 where GHID00=?", {SaveGhid})), "0");

    const QDate tomorrow = ServerNow().date().addDays(1);
    Find<QLineEdit>(record, "DateEdit_CZ_YYRQ")->setText(tomorrow.toString(QStringLiteral("yyyy.MM.dd")));
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(one("select YYLBID||'/'||YYKBRQ from SF_BRXXB0 where GHID00=?", {SaveGhid})),
              s(QStringLiteral("91/") + tomorrow.toString(QStringLiteral("yyyyMMdd"))));
    EXPECT_EQ(s(Find<TExpandComboBox>(record, "ExCBox_CZ_YYLB")->currentText()), "测试指定日期") << "the saved kind stays shown";
    EXPECT_EQ(s(Find<QLineEdit>(record, "DateEdit_CZ_YYRQ")->text()), s(tomorrow.toString(QStringLiteral("yyyy.MM.dd"))));
    // Opened again, the page shows the appointment as saved.
    reopen();
    EXPECT_EQ(Find<TExpandComboBox>(record, "ExCBox_CZ_YYLB")->currentIndex(), 0);
    EXPECT_EQ(s(Find<QLineEdit>(record, "DateEdit_CZ_YYRQ")->text()), s(tomorrow.toString(QStringLiteral("yyyy.MM.dd"))));
}

// Every refusal of the record's save that names a field brings it into the page's view and
// gives it the focus, on a window too short to show the whole page: the doctor reads the
// box and types on where it points.
TEST_F(RecordPageWindowTest, EveryRefusalOfTheSaveThatNamesAFieldIsScrolledIntoViewAndFocused)
{
    journal.exec(QStringLiteral("insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, NBBH00, BZ0000, XSXH00, YXBZ00) values"
                                " ('医生预约', '91', '测试指定日期', '091', '0', 1, '1')"));
    open();
    window->resize(900, 420);
    window->activateWindow();
    QApplication::setActiveWindow(window.data());
    QCoreApplication::processEvents();
    click(C::TBtnEdit);
    ASSERT_EQ(visit().EditFlagRecord, 2);
    const QString today = ServerNow().date().toString(QStringLiteral("yyyy.MM.dd"));
    const QString tomorrow = ServerNow().date().addDays(1).toString(QStringLiteral("yyyy.MM.dd"));
    CachedRowsModel& dx = PartsOf(window).Diagnoses().Western();
    struct Case {
        const char* refusal;
        int kind;
        std::function<void()> arrange;
        QWidget* field;
    } cases[] = {
        {"请选择预约类别!", IMessageBoxes::Warning, [&] { Find<TExpandComboBox>(record, "ExCBox_CZ_YYLB")->setCurrentIndex(-1); },
         Find<TExpandComboBox>(record, "ExCBox_CZ_YYLB")},
        {"请选择预约日期!", IMessageBoxes::Information,
         [&] {
             Find<TExpandComboBox>(record, "ExCBox_CZ_YYLB")->setCurrentIndex(0);
             Find<QLineEdit>(record, "DateEdit_CZ_YYRQ")->clear();
         },
         Find<QLineEdit>(record, "DateEdit_CZ_YYRQ")},
        {"预约日期要求大于今天!", IMessageBoxes::Warning, [&] { Find<QLineEdit>(record, "DateEdit_CZ_YYRQ")->setText(today); },
         Find<QLineEdit>(record, "DateEdit_CZ_YYRQ")},
        // A date that is none is refused whatever the hospital's onset rule: never dropped.
        {"选择的发病日期非有效日期!", IMessageBoxes::Warning,
         [&] {
             Find<QLineEdit>(record, "DateEdit_CZ_YYRQ")->setText(tomorrow);
             Find<QLineEdit>(record, "edtFBRQ00")->setText(QStringLiteral("2026.13.41"));
         },
         Find<QLineEdit>(record, "edtFBRQ00")},
        {"发病日期不能大于今天!", IMessageBoxes::Warning,
         [&] {
             Find<QLineEdit>(record, "DateEdit_CZ_YYRQ")->setText(tomorrow);
             systemParameter("YS_GHDJSSFBXTXFBRQ", QStringLiteral("Y"));
             Find<QLineEdit>(record, "edtFBRQ00")->setText(tomorrow);
         },
         Find<QLineEdit>(record, "edtFBRQ00")},
        {"西医诊断类别必须填写！", IMessageBoxes::Warning,
         [&] {
             Find<QLineEdit>(record, "edtFBRQ00")->setText(today);
             const int row = dx.rowCount() > 0 ? 0 : PartsOf(window).Diagnoses().AppendWestern();
             dx.setValue(row, QStringLiteral("ZDMC00"), QStringLiteral("头痛"));
             dx.setValue(row, QStringLiteral("ZZDBZ0"), QString());
         },
         record->Grids()->WesternGrid()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        c.arrange();
        Find<QLineEdit>(window, "EditGHH")->setFocus();
        Find<QScrollArea>(record, "ScrollBox2")->verticalScrollBar()->setValue(Find<QScrollArea>(record, "ScrollBox2")->verticalScrollBar()->maximum());
        click(C::TBtnSave);
        boxes.expectOne(c.kind, QString::fromUtf8(c.refusal));
        EXPECT_EQ(QApplication::focusWidget(), c.field) << s(QApplication::focusWidget()
                                                                  ? QApplication::focusWidget()->objectName()
                                                                  : QString());
        QWidget* view = Find<QScrollArea>(record, "ScrollBox2")->viewport();
        const QRect shown(c.field->mapTo(view, QPoint(0, 0)), c.field->size());
        EXPECT_TRUE(view->rect().intersects(shown)) << "the field is scrolled into view";
        EXPECT_EQ(visit().EditFlagRecord, 2) << "still in edit";
        EXPECT_FALSE(his.inTransaction());
        Find<QScrollArea>(record, "ScrollBox2")->verticalScrollBar()->setValue(0);
    }
    EXPECT_EQ(s(one("select count(*) from YS_BRBQB0 where GHID00=?", {SaveGhid})), "0") << "nothing written";
}

TEST_F(RecordPageWindowTest, TheRecordPrintsWithItsDiagnosisAndDoctorAndSavesAsAFileTheDoctorNames)
{
    open();
    click(C::TBtnEdit);
    Find<QLineEdit>(record, "REdtZs")->setText(QStringLiteral("咳嗽三天"));
    Find<QTextEdit>(record, "REdtCl")->setPlainText(QStringLiteral("多饮水"));
    pickDiagnosis();
    click(C::TBtnSave);
    ASSERT_EQ(visit().EditFlagRecord, 0);

    QString pages;
    boxes.answer(IMessageBoxes::No);
    dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), [&pages](QWidget* d) {
        auto* p = qobject_cast<TFrm_Tpl_Preview*>(d);
        EXPECT_EQ(s(p->windowTitle()), "门诊病历打印预览");
        pages = p->Document().dump();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(Find<QToolButton>(record, "PrintButton"), Qt::LeftButton);
    EXPECT_EQ(s(boxes.expectOne(IMessageBoxes::Question, QStringLiteral("是否打印处方")).caption), "询问");
    EXPECT_TRUE(pages.contains(QStringLiteral("初步诊断：")));
    EXPECT_TRUE(pages.contains(QStringLiteral("西医诊断：急性上呼吸道感染")));
    EXPECT_TRUE(pages.contains(QStringLiteral("医师：张明"))) << s(pages);
    EXPECT_TRUE(pages.contains(QStringLiteral("主诉：咳嗽三天")));
    EXPECT_EQ(s(one("select SFHC00 from YS_BRBQB0 where GHID00=?", {SaveGhid})), "1") << "the text is stored";
    EXPECT_TRUE(RtfToPlainText(blob(QStringLiteral("select BLNR00 from YS_BRBL00 where GHID00=?")))
                    .contains(QStringLiteral("初步诊断：")));

    // 病历另存: the file the doctor names in the save dialog.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("record.rtf"));
    dialogs.expect(QStringLiteral("SaveDialog1"), [&file](QWidget* d) {
        static_cast<QFileDialog*>(d)->selectFile(file);
        return int(QDialog::Accepted);
    });
    Find<QAction>(record, "N1")->trigger();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = RtfToPlainText(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("姓名:王小明"))) << s(text);
    EXPECT_TRUE(text.contains(QStringLiteral("挂号号:740001")));
}

// The doctor types more than the record keeps: the complaint takes 100 characters, the
// tongue, its coating and the pulse 40 each, and the record stores what was taken.
TEST_F(RecordPageWindowTest, TheComplaintTakesAHundredCharactersAndTongueCoatingAndPulseFortyEach)
{
    open();
    click(C::TBtnEdit);
    QTest::keyClicks(Find<QLineEdit>(record, "REdtZs"), QString(120, u'c'));
    EXPECT_EQ(Find<QLineEdit>(record, "REdtZs")->text().size(), 100);
    for (const char* name : {"ECmbSz", "ECmbSt", "EcmbMx"}) {
        QComboBox* box = Find<QComboBox>(record, name);
        ASSERT_NE(box, nullptr) << name;
        QTest::keyClicks(box->lineEdit(), QString(50, QLatin1Char(name[5])));
        EXPECT_EQ(box->currentText().size(), 40) << name;
    }
    pickDiagnosis();
    click(C::TBtnSave);
    ASSERT_EQ(visit().EditFlagRecord, 0);
    EXPECT_EQ(s(one("select length(ZS0000)||','||length(SZ0000)||','||length(ST0000)||','||length(MX0000) "
                    "from YS_BRBQB0 where GHID00=?",
                    {SaveGhid})),
              "100,40,40,40");
}

// Where the workstation asks for it (MZYS_SFDYJYSQD "Y"), the record's print is followed by
// the lab request sheets of the visit's same-specimen groups, under the hospital's short
// name; otherwise the record prints alone.
TEST_F(RecordPageWindowTest, TheRecordPrintIsFollowedByTheVisitsLabSheetsWhereTheWorkstationAsks)
{
    open();
    click(C::TBtnEdit);
    Find<QLineEdit>(record, "REdtZs")->setText(QStringLiteral("咳嗽三天"));
    pickDiagnosis();
    click(C::TBtnSave);
    ASSERT_EQ(visit().EditFlagRecord, 0);
    journal.exec({QStringLiteral("insert into YJ_YW0000 (YJDJH0, YJFZH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, ZLXMJC, "
                                "SL0000, XMZT00, KDRQ00) values ('7400081', 7400081, ?, ?, ?, '0', 7400081, '血常规', 1, "
                                "'0', '20240305')"),
                  {SavePatient, SaveGhid, QString::fromLatin1(SaveGhh)}});
    journal.exec(QStringLiteral("insert into YJ_YWMX00 (YJDJH0, ZLXMID, XMMC00) values ('7400081', 7400082, '白细胞计数'), "
                                "('7400081', 7400083, '红细胞计数')"));
    const auto cleanup = qScopeGuard([this] {
        journal.exec(QStringLiteral("delete from YJ_YWMX00 where YJDJH0 = '7400081'"));
        journal.exec(QStringLiteral("delete from YJ_YW0000 where YJDJH0 = '7400081'"));
    });
    Login().HospitalShortName = QStringLiteral("市一院");
    for (const Yn asked : {Yn::Yes, Yn::No}) {
        SCOPED_TRACE(char(asked));
        WsParams.MZYS_SFDYJYSQD = asked;
        QStringList previews;
        const auto keep = [&previews](QWidget* d) {
            previews << qobject_cast<TFrm_Tpl_Preview*>(d)->Document().dump();
            return int(QDialog::Accepted);
        };
        dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), keep);
        if (asked == Yn::Yes)
            dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), keep);
        boxes.answer(IMessageBoxes::No);
        QTest::mouseClick(Find<QToolButton>(record, "PrintButton"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Question, QStringLiteral("是否打印处方"));
        ASSERT_EQ(previews.size(), asked == Yn::Yes ? 2 : 1);
        EXPECT_TRUE(previews[0].contains(QStringLiteral("主诉：咳嗽三天")));
        if (asked == Yn::Yes) {
            for (const char* text : {"市一院检验申请单", "白细胞计数", "红细胞计数"})
                EXPECT_TRUE(previews[1].contains(QString::fromUtf8(text))) << text << "\n" << s(previews[1]);
        }
    }
}

// Each record editor lays its text from 6 pixels inside its left side to 6 pixels inside
// its right side, from its very top; also after the window changes size.
TEST_F(RecordPageWindowTest, TheRecordEditorsKeepTheirTextSixPixelsFromTheirSidesAndNoneFromTheTop)
{
    open();
    for (const QSize size : {QSize(1366, 700), QSize(1024, 600)}) {
        window->resize(size);
        QCoreApplication::processEvents();
        int laidOut = 0;
        for (const char* name : {"REdtBs", "REdtTgjc", "REdtJyjc", "REdtCl", "REdtBqbh", "REdtFztgjc", "REdtFzcl"}) {
            SCOPED_TRACE(name);
            auto* edit = Find<QTextEdit>(record, name);
            ASSERT_NE(edit, nullptr);
            // The sheet not shown is laid out when it shows.
            if (!edit->isVisible())
                continue;
            ++laidOut;
            edit->setPlainText(QStringLiteral("主诉"));
            const QRectF first = edit->document()->documentLayout()->blockBoundingRect(edit->document()->begin());
            const QPoint origin = edit->viewport()->mapTo(edit, first.topLeft().toPoint());
            const QRect inside = edit->contentsRect();
            EXPECT_EQ(origin.x() - inside.left(), 6);
            EXPECT_EQ(origin.y() - inside.top(), 0);
            EXPECT_EQ(qRound(first.width()), inside.width() - 12);
        }
        EXPECT_GE(laidOut, 4) << "the first-visit sheet's editors";
    }
}

// The record goes to the workstation's record printer (YS_BLPrinter) whether the hospital
// put its own layout beside the program or the record's own page preview prints it.
TEST_F(RecordPageWindowTest, TheRecordGoesToTheRecordPrinterWithOrWithoutTheHospitalsLayout)
{
    open();
    click(C::TBtnEdit);
    Find<QLineEdit>(record, "REdtZs")->setText(QStringLiteral("咳嗽三天"));
    pickDiagnosis();
    click(C::TBtnSave);
    ASSERT_EQ(visit().EditFlagRecord, 0);
    WsParams.YS_BLPrinter = QStringLiteral(" 病历打印机 ");
    const QString layout = ProgramFile(QStringLiteral("MZYS_BLDY.fr3"));
    const auto removeLayout = qScopeGuard([layout] { QFile::remove(layout); });
    for (const bool hospitalLayout : {true, false}) {
        SCOPED_TRACE(hospitalLayout);
        QFile::remove(layout);
        if (hospitalLayout) {
            QFile f(layout);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(R"(<report width="148" height="105"><text name="Rich1" left="100" top="150" width="1280" height="800"/></report>)");
        }
        QString printer = QStringLiteral("(not shown)");
        boxes.answer(IMessageBoxes::No);
        dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), [&printer](QWidget* d) {
            printer = qobject_cast<TFrm_Tpl_Preview*>(d)->PrinterName();
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(Find<QToolButton>(record, "PrintButton"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Question, QStringLiteral("是否打印处方"));
        EXPECT_EQ(s(printer), "病历打印机");
    }
}

// The drug-use consents of the visit from the print menu, each on the hospital's layout
// beside the program, in the report preview; without the layout the doctor is told and
// nothing prints.
TEST_F(RecordPageWindowTest, TheVisitsConsentsPrintOnTheLayoutBesideTheProgramAndAMissingOneIsTold)
{
    journal.exec({QStringLiteral("insert into YS_ZQTYS0 (TYSID0, BRID00, GHID00, GHH000, CFLSH0, JBZD00, CFMX00, YSLXDH)"
                                " values (7400091, ?, ?, ?, '7400091', '寒痹', '制附子 30g;细辛 10g;甘草', '13900000009')"),
                 {SavePatient, SaveGhid, QString::fromLatin1(SaveGhh)}});
    const QString layout = ProgramFile(QStringLiteral("知情同意书.fr3"));
    QFile::remove(layout);
    auto cleanup = qScopeGuard([this, layout] {
        QFile::remove(layout);
        journal.exec(QStringLiteral("delete from YS_ZQTYS0 where TYSID0 = 7400091"));
    });
    open();

    Find<QAction>(record, "MitemZQTYSDY")->trigger();
    boxes.expectOne(IMessageBoxes::Plain, QStringLiteral("”知情同意书“模板文件不存在，请和管理员联系！"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    ASSERT_TRUE(QFile::copy(SourceFolder() + QStringLiteral("/resources/layouts/知情同意书.fr3"), layout));
    QString pages;
    dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), [&pages](QWidget* d) {
        pages = qobject_cast<TFrm_Tpl_Preview*>(d)->Document().dump();
        return int(QDialog::Accepted);
    });
    Find<QAction>(record, "MitemZQTYSDY")->trigger();
    EXPECT_EQ(boxes.pending(), 0u);
    for (const char* text : {"寒痹", "制附子 30g;", "细辛 10g;", "甘草", "13900000009", "7400091"})
        EXPECT_TRUE(pages.contains(QString::fromUtf8(text))) << text << "\n" << s(pages);

    // The layout's page takes the workstation's record paper; the consent goes to the record
    // printer, else to the prescription printer.
    WsParams.YS_BLPAGEWIDTH = 182;
    WsParams.YS_BLPAGEHEIGHT = 128;
    struct Case {
        const char* recordPrinter;
        const char* prescriptionPrinter;
        const char* used;
    } cases[] = {{"病历打印机", "处方打印机", "病历打印机"}, {"", "处方打印机", "处方打印机"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.used);
        WsParams.YS_BLPrinter = QString::fromUtf8(k.recordPrinter);
        WsParams.YS_CFPrinter = QString::fromUtf8(k.prescriptionPrinter);
        QString paper;
        dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), [&paper](QWidget* d) {
            auto* preview = qobject_cast<TFrm_Tpl_Preview*>(d);
            paper = QStringLiteral("%1x%2 %3")
                        .arg(preview->Document().paperWidthMm())
                        .arg(preview->Document().paperHeightMm())
                        .arg(preview->PrinterName());
            return int(QDialog::Accepted);
        });
        Find<QAction>(record, "MitemZQTYSDY")->trigger();
        EXPECT_EQ(s(paper), std::string("182x128 ") + k.used);
    }
}

// The visit's record with a western diagnosis and its composed text, and a record of the
// patient's earlier visit beside it (which no deletion may touch).
class RecordDeleteWindowTest : public RecordPageWindowTest {
protected:
    void SetUp() override
    {
        RecordPageWindowTest::SetUp();
        journal.exec({QStringLiteral("insert into SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHKS00, JZKS00, "
                                    "JZYS00, GHLBMC, XM0000) values (7400000, '740000', ?, '1', '20240101', 101, 101, "
                                    "1001, '普通', '王小明')"),
                     {SavePatient}});
        for (const auto& [ghid, ghh] : {std::pair{SaveGhid, QString::fromLatin1(SaveGhh)},
                                        std::pair{qint64(7400000), QStringLiteral("740000")}}) {
            journal.exec({QStringLiteral("insert into YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000, SFCZ00, JZYS00) "
                                        "values (nextval('SQ_YS_BRBQB0_BRBQID'), ?, ?, '咳嗽三天', '1', '1001')"),
                         {ghid, ghh}});
            journal.exec({QStringLiteral("insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZDMC00, SFXYZD, ZZDBZ0, JZYS00) "
                                        "values (? * 10 + 1, ?, ?, '急性支气管炎', '0', '3', '1001')"),
                         {ghid, ghid, ghh}});
            journal.exec({QStringLiteral("insert into YS_BRBL00 (GHID00, GHH000, BLNR00) values (?, ?, convert_to('{\\rtf1 x}', 'UTF8'))"),
                         {ghid, ghh}});
        }
    }
    void TearDown() override
    {
        journal.exec({QStringLiteral("delete from YS_CFXXB0 where GHID00 = ?"), {SaveGhid}});
        RecordPageWindowTest::TearDown();
    }
    // Rows of the diagnoses, the record and its text of a visit.
    QString rowsOf(qint64 ghid)
    {
        return one(QStringLiteral("select (select count(*) from YS_BRZDXX where GHID00=?)||','||"
                                  "(select count(*) from YS_BRBQB0 where GHID00=?)||','||"
                                  "(select count(*) from YS_BRBL00 where GHID00=?)"),
                   {ghid, ghid, ghid});
    }
    void openOwnVisit()
    {
        open();
        visit().CurGhxx.JZYS00 = QStringLiteral("1001");
        ASSERT_TRUE(window->State().FRecordExists);
        ASSERT_EQ(s(Find<QLineEdit>(record, "REdtZs")->text()), "咳嗽三天");
    }
    void pressDelete()
    {
        QTest::mouseClick(window->Button(C::TBtnDel), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

TEST_F(RecordDeleteWindowTest, TheOwnRecordGoesWholeAfterTheQuestionAndNothingElseGoes)
{
    openOwnVisit();
    ASSERT_EQ(PartsOf(window).Diagnoses().Tcm().rowCount() + PartsOf(window).Diagnoses().Western().rowCount(), 1);
    boxes.answer(IMessageBoxes::Yes);
    pressDelete();
    const auto asked = boxes.take();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, IMessageBoxes::Question);
    EXPECT_EQ(s(asked[0].text), "真的要删除挂号号为\"740001\"病人的病历?");
    EXPECT_EQ(s(asked[0].caption), "询问");
    EXPECT_EQ(asked[0].defaultAnswer, IMessageBoxes::No);
    EXPECT_EQ(rowsOf(SaveGhid), "0,0,0");
    EXPECT_EQ(rowsOf(7400000), "1,1,1") << "the earlier visit keeps its record";
    EXPECT_FALSE(his.inTransaction());
    EXPECT_FALSE(window->State().FRecordExists);
    EXPECT_TRUE(Find<QLineEdit>(record, "REdtZs")->text().isEmpty());
    EXPECT_EQ(PartsOf(window).Diagnoses().Tcm().rowCount() + PartsOf(window).Diagnoses().Western().rowCount(), 0);

    // Nothing left to delete: the button asks nothing.
    pressDelete();
    EXPECT_EQ(boxes.pending(), 0u);
}

// 删除 first asks for the card of a patient whose valid card is a chip card: another
// patient's card at the reader deletes nothing and says "无卡不能删除！"; the own card lets
// the deletion go on to its question.
TEST_F(RecordDeleteWindowTest, APatientWithAChipCardMustPresentItBeforeADeletion)
{
    ChipCardReader reader(journal, dir);
    reader.addCard(QStringLiteral("1100001740001"), QStringLiteral("9100001740001"), QStringLiteral("F74001"),
                   SavePatient);
    reader.addCard(QStringLiteral("1100001740099"), QStringLiteral("9100001740099"), QStringLiteral("F74099"),
                   QVariant());
    openOwnVisit();

    reader.read(QStringLiteral("1100001740099"), QStringLiteral("9100001740099"));
    pressDelete();
    QStringList shown;
    for (const auto& box : boxes.take())
        shown << box.text;
    EXPECT_EQ(s(shown.join(u'|')), "此卡不是该病人的卡|无卡不能删除！");
    EXPECT_EQ(rowsOf(SaveGhid), "1,1,1");

    reader.read(QStringLiteral("1100001740001"), QStringLiteral("9100001740001"));
    boxes.answer(IMessageBoxes::No);
    pressDelete();
    EXPECT_EQ(s(boxes.expectOne(IMessageBoxes::Question, QStringLiteral("真的要删除挂号号为\"740001\"病人的病历?")).caption),
              "询问");
    EXPECT_EQ(rowsOf(SaveGhid), "1,1,1") << "No keeps the record";
}

TEST_F(RecordDeleteWindowTest, RefusalsAndNoLeaveEveryRow)
{
    struct Case {
        const char* what;
        const char* doctor;      // JZYS00 of the registration
        const char* keepRecords;  // YS_SFXZSCBL
        bool herbalWithSyndromeRule;
        int answer;               // -1: no question expected
        const char* shown;        // the warning, or "" for none
    };
    const Case cases[] = {
        {"another doctor's", "1002", "N", false, -1, "非本医师书写的病历,无权删除！"},
        {"an unregistered doctor", "0", "N", false, -1, "非本医师书写的病历,无权删除！"},
        {"records are kept", "1001", "Y", false, -1, ""},
        {"herbs need the syndrome", "1001", "N", true, -1,
         "对不起，系统已经定义在开具成药或者是草药处方后必须要中医证型类诊断,所以不能直接删除病人病历！"},
        {"the doctor says No", "1001", "N", false, IMessageBoxes::No, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.herbalWithSyndromeRule) {
            systemParameter("YS_ZYJBZDSFBXYZHZD", QStringLiteral("M"));
            journal.exec({QStringLiteral("insert into YS_CFXXB0 (CFLSH0, GHID00, YPDLBH) values ('T7400001', ?, '2')"),
                         {SaveGhid}});
        }
        WsParams.YS_SFXZSCBL = QLatin1String(c.keepRecords) != QLatin1String("N");
        open();
        visit().CurGhxx.JZYS00 = QString::fromLatin1(c.doctor);
        if (c.answer >= 0)
            boxes.answer(IMessageBoxes::Answer(c.answer));
        pressDelete();
        const auto shown = boxes.take();
        if (c.answer >= 0) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].kind, IMessageBoxes::Question);
        } else if (*c.shown) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].kind, IMessageBoxes::Warning);
            EXPECT_EQ(s(shown[0].text), c.shown);
        } else {
            EXPECT_TRUE(shown.empty()) << "records kept: the button does nothing and asks nothing";
        }
        EXPECT_EQ(rowsOf(SaveGhid), "1,1,1");
        EXPECT_EQ(s(Find<QLineEdit>(record, "REdtZs")->text()), "咳嗽三天") << "the record stays shown";
        EXPECT_FALSE(his.inTransaction());
        WsParams.YS_SFXZSCBL = false;
        if (c.herbalWithSyndromeRule) {
            systemParameter("YS_ZYJBZDSFBXYZHZD", QStringLiteral("N"));
            journal.exec({QStringLiteral("delete from YS_CFXXB0 where GHID00 = ?"), {SaveGhid}});
        }
        closeWindow();
    }
}

// 上一诊 shows the earlier visit's record; 删除 there deletes nothing, neither the record
// shown nor the open visit's.
TEST_F(RecordDeleteWindowTest, AnEarlierVisitSteppedToIsNotDeleted)
{
    openOwnVisit();
    click(C::TBtnPrev);
    ASSERT_EQ(visit().CurOperYwdh.RecordId, DbId(7400000));
    pressDelete();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(rowsOf(SaveGhid), "1,1,1");
    EXPECT_EQ(rowsOf(7400000), "1,1,1");
}

TEST_F(RecordDeleteWindowTest, AFailureInTheMiddleLeavesEveryRowInPlace)
{
    openOwnVisit();
    TestSession admin(QStringLiteral("record_delete_admin"), true);
    admin.exec("CREATE FUNCTION test_refuse_record_text_delete() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
               "RAISE EXCEPTION '病历被锁定'; END $$");
    admin.exec("CREATE TRIGGER test_refuse_record_text_delete BEFORE DELETE ON YS_BRBL00 FOR EACH ROW "
               "EXECUTE FUNCTION test_refuse_record_text_delete()");
    auto dropTrigger = qScopeGuard([&admin] {
        admin.exec("DROP TRIGGER test_refuse_record_text_delete ON YS_BRBL00");
        admin.exec("DROP FUNCTION test_refuse_record_text_delete()");
    });
    boxes.answer(IMessageBoxes::Yes);
    pressDelete();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, IMessageBoxes::Question);
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("病历被锁定")) || shown[1].details.contains(QStringLiteral("病历被锁定")))
        << s(shown[1].text);
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(rowsOf(SaveGhid), "1,1,1") << "the diagnoses and the record went before the text refused";
    EXPECT_EQ(s(Find<QLineEdit>(record, "REdtZs")->text()), "咳嗽三天");
}

// 上一诊 while the record is browsed shows the earlier visit's record, which cannot be
// modified or deleted from here; 下一诊 comes back to the open visit, where both can again.
TEST_F(RecordDeleteWindowTest, AnEarlierRecordIsShownWithModifyAndDeleteOff)
{
    openOwnVisit();
    ASSERT_TRUE(window->Button(C::TBtnEdit)->isEnabled());
    click(C::TBtnPrev);
    EXPECT_EQ(visit().CurOperYwdh.RecordId, DbId(7400000));
    EXPECT_FALSE(window->Button(C::TBtnEdit)->isEnabled());
    EXPECT_FALSE(window->Button(C::TBtnDel)->isEnabled());
    click(C::TBtnLast);
    EXPECT_EQ(visit().CurOperYwdh.RecordId, DbId(SaveGhid));
    EXPECT_TRUE(window->Button(C::TBtnEdit)->isEnabled());
    EXPECT_TRUE(window->Button(C::TBtnDel)->isEnabled());
}

// 上一诊 while the record is being modified quotes the earlier first-visit record into it;
// the open visit's own record is never quoted into itself, and the record stays in edit.
TEST_F(RecordDeleteWindowTest, AnEarlierRecordOfTheSameKindIsQuotedIntoTheEdit)
{
    journal.exec(QStringLiteral("update YS_BRBQB0 set ZS0000='旧病咳嗽' where GHID00=7400000"));
    openOwnVisit();
    click(C::TBtnEdit);
    ASSERT_EQ(visit().EditFlagRecord, 1);
    ASSERT_TRUE(window->Button(C::TBtnPrev)->isEnabled());
    click(C::TBtnPrev);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(Find<QLineEdit>(record, "REdtZs")->text()), "旧病咳嗽");
    EXPECT_EQ(visit().EditFlagRecord, 1) << "still being modified";
    EXPECT_EQ(visit().CurOperYwdh.RecordId, DbId(7400000));
    // Both buttons follow the record quoted, before they are pressed.
    EXPECT_FALSE(window->Button(C::TBtnPrev)->isEnabled()) << "no earlier first-visit record";
    EXPECT_FALSE(window->Button(C::TBtnLast)->isEnabled()) << "the open visit is not quoted into itself";
    EXPECT_EQ(s(Find<QLineEdit>(record, "REdtZs")->text()), "旧病咳嗽");
}

}  // namespace

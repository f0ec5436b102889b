// The card-reader settings window, driven by clicks: what it shows from Login.INI and the
// run-time settings, what OK writes, and that the next card read uses the new settings
// (the fake reader library records the reader it is asked to read through).
#include "widgets/TfrmICK_DKJXX.h"
#include "login/ProgramSettings.h"
#include "widgets/InputControls.h"
#include "widgets/WidgetsWindows.h"
#include "outside/CardReading.h"
#include "db/DataModule.h"
#include "login/LoginIni.h"
#include "login/Session.h"
#include "core_ui/WindowRegistry.h"
#include "support/FakeLibraryFolder.h"
#include "support/QtPrinters.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// COM, ICKJ and BRKL hold one entry per reader, parted by semicolons; commas part the card types
// of one reader. So the first reader has port 100, MW-RD-QV and two types, the second port 2,
// YKT-1 and SLE4428. The sections before and after [ICK] are there to show that a save leaves them
// alone.
const QByteArray kLoginIni =
    "[MAIN]\r\nSERVERNAME=mzys-test\r\n"
    "[ICK]\r\nCOM=100;2\r\nICKJ=MW-RD-QV;YKT-1\r\nBRKL=SLE4442,SLE4428;SLE4428\r\nYGKL=SLE4442\r\n"
    "YGKL2=SLE4428\r\nYBKL=YB-CARD\r\nCOMIN=1\r\nCWXSFS=0\r\n"
    "[打印参数]\r\n处方打印机=HP LaserJet\r\n";

class CardReaderSettingsTest : public FakeLibraryFolder {
protected:
    // Runs once before the first test, so all tests of the suite share one data module. Rows
    // therefore outlive a test unless clearRows removes them.
    static void SetUpTestSuite()
    {
        s_dm = new TfrmDB;
        s_dm->OpenWorking(testdb::ownerParams());
    }
    static void TearDownTestSuite()
    {
        delete s_dm;
        s_dm = nullptr;
    }
    void SetUp() override
    {
        FakeLibraryFolder::SetUp();
        // The global points at the shared module only while a test runs; TearDown sets it back to
        // null, so it never outlasts the deleted object.
        frmDB = s_dm;
        install("ICK_DLL", QStringLiteral("ICK_DLL.dll"));
        scriptFile = dir.filePath(QStringLiteral("ick.txt"));
        qputenv("MZYS_FAKE_ICK", QFile::encodeName(scriptFile));
        clearRows();
        // The last column decides whether a row is offered: OLD-1 and OLD4442 carry 0 and must
        // appear in no list the tests compare.
        sql("insert into IC_KJDM00 (KJDH00,KJMC00,SYBZ00) values ('MW-RD-QV','明华读卡器',1),"
            " ('YKT-1','一卡通读卡器',2), ('OLD-1','停用读卡器',0), ('BRIM-750','医保读卡器',4)");
        // KLLB00 separates the card types: the two rows with '1' are the ones expected in the
        // insurance list, while the staff list takes both kinds.
        sql("insert into IC_KLDM00 (KLDH00,KLLB00,KHQZBH,KLWBMC,SYBZ00) values ('SLE4442','0','','院内IC卡',1),"
            " ('SLE4428','0','','院内IC卡2',2), ('YB-LYYB','1','LY','医保卡',3), ('YB-CARD','1','YB','医保CPU卡',4),"
            " ('OLD4442','0','','停用卡',0)");
        writeLoginIni(kLoginIni);
        ResetSessionGlobals();
        ResetCardGlobals();
        Login().HospitalID = QStringLiteral("100001");
        // The file has to be on disk before this call, and the resets have to come earlier, or
        // they would wipe what is loaded here.
        ReadLoginIni(QStringList{QStringLiteral("mzys")});
        BuildCardSettings();
    }
    void TearDown() override
    {
        clearRows();
        frmDB = nullptr;
        qunsetenv("MZYS_FAKE_ICK");
        ResetCardGlobals();
        ResetSessionGlobals();
        FakeLibraryFolder::TearDown();
    }
    void sql(const QString& statement)
    {
        s_dm->Journal.exec(statement);
    }
    // Empties both tables completely, not just the rows SetUp adds, so the test database must hold
    // nothing there worth keeping. SetUp calls it too, which covers rows left by a run that broke
    // off.
    void clearRows()
    {
        sql("delete from IC_KJDM00");
        sql("delete from IC_KLDM00");
        sql("delete from XT_XTCS00 where NAME00 = 'IC_BBH'");
    }
    void writeLoginIni(const QByteArray& content)
    {
        QFile f(dir.filePath(QStringLiteral("Login.INI")));
        // A failed ASSERT leaves only this helper; the calling test carries on. The file is
        // closed, and so flushed, when f goes out of scope.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QByteArray loginIni() const
    {
        QFile f(dir.filePath(QStringLiteral("Login.INI")));
        // Bytes are read without text translation, so comparisons also cover the CRLF line ends. A
        // file that cannot be opened gives an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A window opened by its registered name, as the main window opens it.
    TfrmICK_DKJXX* open()
    {
        RegisterWidgetsWindows();
        auto* w = qobject_cast<TfrmICK_DKJXX*>(CreateRegisteredWindow(QStringLiteral("TfrmICK_DKJXX"), nullptr));
        EXPECT_NE(w, nullptr);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
    static void click(RadioGroup* group, const QString& item)
    {
        for (QRadioButton* b : group->findChildren<QRadioButton*>())
            if (b->text() == item) {
                // On the round indicator: a stretched button takes clicks on its label only.
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
                return;
            }
        // Reached only when no button has the text, so a misspelt or missing item fails the test
        // instead of silently clicking nothing.
        ADD_FAILURE() << "no item " << item.toStdString();
    }
    // Gives the displayed names; the matching codes are in the box's Values and currentValue.
    static QStringList names(const TExpandComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    QStringList readerCalls() const
    {
        QStringList out;
        for (const QString& l : calls())
            if (l.startsWith(QStringLiteral("ICK_DKH|")))
                out << l.section(u'|', 0, 4);
        return out;
    }

    static inline TfrmDB* s_dm = nullptr;
    QString scriptFile;
    ScriptedMessageBoxes boxes;
};

TEST_F(CardReaderSettingsTest, TheWindowShowsTheReadersAsConfigured)
{
    TfrmICK_DKJXX* w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("读卡设置"));
    EXPECT_EQ(w->RdGroupCOMIN->ItemIndex(), 1) << "占用";
    EXPECT_EQ(w->RdGroupKJS->ItemIndex(), 1) << "two readers";
    EXPECT_TRUE(w->PageControl1->isTabVisible(1));
    EXPECT_FALSE(w->PageControl1->isTabVisible(2));
    EXPECT_FALSE(w->PageControl1->isTabVisible(3));
    // Ports 1 to 4 are items 0 to 3 and USB is item 4, so COM=100;2 shows as items 4 and 1.
    EXPECT_EQ(w->RadioGroupKJ[0]->ItemIndex(), 4) << "USB";
    EXPECT_EQ(w->RadioGroupKJ[1]->ItemIndex(), 1) << "COM2";
    // The insurance reader is offered to the last reader only.
    EXPECT_EQ(names(w->EpCmbBoxKJ[0]), (QStringList{"明华读卡器", "一卡通读卡器"}));
    EXPECT_EQ(names(w->EpCmbBoxKJ[1]), (QStringList{"明华读卡器", "一卡通读卡器", "医保读卡器"}));
    EXPECT_EQ(w->EpCmbBoxKJ[1]->currentValue(), QStringLiteral("YKT-1"));
    EXPECT_EQ(w->EpCmbBoxBRKL[0]->currentValue(), QStringLiteral("SLE4442")) << "the reader's first type";
    EXPECT_EQ(w->EpCmbBoxBRKL[1]->currentValue(), QStringLiteral("SLE4428"));
    EXPECT_EQ(names(w->EpCmbBoxYBKL), (QStringList{"医保卡", "医保CPU卡"}));
    EXPECT_EQ(w->EpCmbBoxYBKL->currentValue(), QStringLiteral("YB-CARD"));
    // Five card types are inserted and one is out of use, which leaves four.
    EXPECT_EQ(names(w->EpCmbBoxYGKL).size(), 4);
    EXPECT_EQ(w->EpCmbBoxYGKL->currentValue(), QStringLiteral("SLE4442"));

    // One reader: the insurance reader may now be the first.
    click(w->RdGroupKJS, QStringLiteral("1"));
    // The click changes the run-time count at once, before OK; only the file waits for OK, as the
    // last check of this test shows.
    EXPECT_EQ(CardReaderState().CardReaderCount, 1);
    EXPECT_FALSE(w->PageControl1->isTabVisible(1));
    EXPECT_EQ(names(w->EpCmbBoxKJ[0]), (QStringList{"明华读卡器", "一卡通读卡器", "医保读卡器"}));

    // The insurance reader reads insurance cards only.
    const int brim = int(w->EpCmbBoxKJ[0]->Values.indexOf(QStringLiteral("BRIM-750")));
    // Setting the index in code is enough to make the window refill this reader's card types. The
    // index is looked up by code, since Values runs parallel to the items.
    w->EpCmbBoxKJ[0]->setCurrentIndex(brim);
    EXPECT_EQ(names(w->EpCmbBoxBRKL[0]), (QStringList{"医保卡", "医保CPU卡"}));
    w->close();
    EXPECT_EQ(loginIni(), kLoginIni) << "nothing written before OK";
}

TEST_F(CardReaderSettingsTest, OkWritesTheIckKeysAndTheNextReadUsesThem)
{
    TfrmICK_DKJXX* w = open();
    click(w->RdGroupCOMIN, QStringLiteral("关闭"));
    click(w->RadioGroupKJ[0], QStringLiteral("COM3"));
    w->PageControl1->setCurrentIndex(1);
    // The new reader takes no SLE4428, so its card type falls to the first insurance type,
    // YB-LYYB.
    w->EpCmbBoxKJ[1]->setCurrentIndex(int(w->EpCmbBoxKJ[1]->Values.indexOf(QStringLiteral("BRIM-750"))));
    EXPECT_EQ(w->EpCmbBoxBRKL[1]->currentValue(), QStringLiteral("YB-LYYB"));
    w->EpCmbBoxYBKL->selectValue(QStringLiteral("YB-LYYB"));
    QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 1000)) << "OK closes the window";

    const QString ini = QString::fromUtf8(loginIni());
    // Each reader is saved with the one type its box shows, so SLE4442,SLE4428 becomes SLE4442.
    // COMIN stays 1 in the file although 关闭 was clicked.
    EXPECT_TRUE(ini.contains(QStringLiteral("[ICK]\r\nCOM=3;2\r\nICKJ=MW-RD-QV;BRIM-750\r\nBRKL=SLE4442;YB-LYYB\r\n"
                                            "YGKL=SLE4442\r\nYGKL2=SLE4428\r\nYBKL=YB-LYYB\r\nCOMIN=1\r\n")))
        << ini.toStdString();
    EXPECT_TRUE(ini.startsWith(QStringLiteral("[MAIN]\r\nSERVERNAME=mzys-test\r\n")));
    EXPECT_TRUE(ini.endsWith(QStringLiteral("[打印参数]\r\n处方打印机=HP LaserJet\r\n"))) << "other sections stay";

    EXPECT_EQ(Program().IckSettings.COMIN, QStringLiteral("0")) << "the port state holds for this run only";
    EXPECT_EQ(CardReaderState().CardReaderCount, 2);
    EXPECT_EQ(CardReaderState().CardPorts[0], 3);
    EXPECT_EQ(CardReaderState().CardPorts[1], 2);
    EXPECT_EQ(CardReaderState().CurCardPort, 3);
    EXPECT_EQ(CardReaderState().CurCardReader, QStringLiteral("MW-RD-QV"));

    // The first reader finds no card, the second reads an insurance card.
    QFile script(scriptFile);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // One line answers one read: the first reports result 1 with no number, the second result 0
    // with the card number. The file must be closed before the read so that the fake library finds
    // the whole text.
    script.write("ICK_DKH|1|-|-\nICK_DKH|0|LY350102198805050021|LY350102198805050021\n");
    script.close();
    const std::optional<ChipCardRead> read = ReadCardNo(QStringLiteral("1"));
    ASSERT_TRUE(read);
    // The fields after the second are port, reader and card type. They match the values just
    // saved, in reader order, without Login.INI being loaded again.
    EXPECT_EQ(readerCalls(), (QStringList{"ICK_DKH|1|3|MW-RD-QV|SLE4442", "ICK_DKH|1|2|BRIM-750|YB-LYYB"}));
    EXPECT_EQ(read->type, QStringLiteral("YB-LYYB"));
    boxes.take();
}

TEST_F(CardReaderSettingsTest, APortBeyondTheComPortsIsAUsbReader)
{
    // Overrides the state SetUp built from the file, and must come before the window opens,
    // because opening it turns port 7 into 100.
    CardReaderState().CardPorts = {7, 0, 0, 0};
    CardReaderState().CardReaderCount = 1;
    TfrmICK_DKJXX* w = open();
    EXPECT_EQ(w->RadioGroupKJ[0]->ItemIndex(), 4);
    EXPECT_EQ(CardReaderState().CardPorts[0], 100);
    EXPECT_EQ(w->RadioGroupKJ[1]->ItemIndex(), 0) << "an unset reader beyond the count shows COM1";
    EXPECT_EQ(CardReaderState().CardPorts[1], 0);
    QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
    // The line end directly after 100 proves that only the one counted reader is written.
    EXPECT_TRUE(QString::fromUtf8(loginIni()).contains(QStringLiteral("COM=100\r\n")));
    EXPECT_EQ(boxes.pending(), 0u);

    // Cancel writes nothing.
    writeLoginIni(kLoginIni);
    // Only the file was put back; the run-time settings are still those of the first window.
    w = open();
    click(w->RadioGroupKJ[0], QStringLiteral("COM4"));
    QTest::mouseClick(w->BitBtn4, Qt::LeftButton);
    EXPECT_EQ(loginIni(), kLoginIni);
}

using ReaderPortItemTest = TestEnvironment;

TEST_F(ReaderPortItemTest, PortsAsTheGroupsShowThem)
{
    const struct {
        // item is the expected return value and kept the port afterwards. Port 4 gives item 3 and
        // stays 4; port 7 gives item 4 and becomes 100. Port 0 shows item 0 but becomes 1 only for
        // a reader within the count: reader 1 of 2 gets 1, reader 1 of 1 keeps 0.
        int reader, count, port, item, kept;
    } cases[] = {
        {0, 1, 1, 0, 1}, {0, 1, 4, 3, 4}, {0, 1, 100, 4, 100}, {0, 1, 7, 4, 100}, {0, 1, 0, 0, 1},
        {1, 2, 0, 0, 1}, {1, 1, 0, 0, 0}, {3, 2, -1, 0, 0},
    };
    for (const auto& c : cases) {
        // ReaderPortItem corrects the port through its argument, so it gets a copy and the table
        // row stays intact for the failure message.
        int port = c.port;
        EXPECT_EQ(ReaderPortItem(c.reader, c.count, port), c.item) << c.reader << "/" << c.count << "/" << c.port;
        EXPECT_EQ(port, c.kept) << c.reader << "/" << c.count << "/" << c.port;
    }
}

}  // namespace

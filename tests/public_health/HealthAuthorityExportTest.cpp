// The health-authority export offscreen against the test database: the file in the
// program's folder is replaced by the figures of the chosen days, read back as the
// authority's interface reads it.
#include "CardFixture.h"
#include "support/FindWidget.h"
#include "core/ProgramFolder.h"
#include "public_health/DbfFile.h"
#include "public_health/HealthAuthorityExport.h"
#include "public_health/TfrmYS_Wstjk.h"

#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The temporary folder becomes the program folder for one test, so the export reads and writes its
// file there; before keeps the real one for TearDown. The visits lie on server days -1, -2 and -5,
// which leaves -3 and -4 as a range without figures.
class HealthAuthorityExportTest : public CardFixture {
protected:
    // The base set-up runs first because given, patient and the database come from it.
    void SetUp() override
    {
        CardFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        before = ProgramFolder();
        SetProgramFolder(folder.path());
        given(u("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, JKBH01) VALUES (103, '0103', '儿科', '1', 'EK'),"
                " (104, '0104', '眼科', '1', 'YK')"));
        // Only EK gets a name in the specialty dictionary. Department 104 carries YK, so its
        // exported row must show an empty specialty name.
        given(u("INSERT INTO bm_zkbm00 (zkbm00, zkmc00) VALUES ('EK', '儿科专业')"));
        patient(610001, "陈晓明");
        // Same doctor, department and day, once before and once after noon: the two visits must
        // fold into one row that counts 2.
        seen(730001, 103, 1001, -1, "09:00:00");
        seen(730002, 103, 1001, -1, "15:00:00");
        seen(730003, 104, 1002, -2, "10:00:00");
        seen(730004, 103, 1001, -5, "10:00:00");
    }
    void TearDown() override
    {
        // The window goes before the rows are deleted. It is still nullptr when a test opened
        // none, and deleting that does nothing.
        delete window;
        SetProgramFolder(before);
        given(u("DELETE FROM bm_zkbm00"));
        given(u("DELETE FROM BM_BMBM00 WHERE BMBH00 IN (103, 104)"));
        CardFixture::TearDown();
    }
    // The day is an offset from the server's date and fills both date columns. Each visit belongs
    // to patient 610001, whom SetUp creates.
    void seen(qint64 ghid, int dept, int doctor, int day, const char* time)
    {
        given(u("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, JZRQ00, JZSJ00, JZKS00, JZYS00, THBZ00)"
                " VALUES (?, ?, 610001, ?, ?, ?, ?, ?, '2')"),
              {ghid, QString::number(ghid), serverDay(day), serverDay(day), u(time), dept, doctor});
    }
    QString file() const { return folder.path() + u("/wstjksj.dbf"); }
    // WriteOnly truncates, so the content replaces whatever was there. A failed ASSERT leaves only
    // this helper, not the calling test.
    void placeFile(const QByteArray& content)
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // A file that cannot be opened reads as empty, so compare with non-empty content to prove that
    // the file is still there.
    QByteArray fileBytes() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // TearDown deletes only the window opened last, so call this once per test.
    TfrmYS_Wstjk& open()
    {
        window = new TfrmYS_Wstjk(db);
        window->show();
        return *window;
    }

    QTemporaryDir folder;
    QString before;
    TfrmYS_Wstjk* window = nullptr;
};

TEST_F(HealthAuthorityExportTest, TheFileMustExistAndAnEmptyRangeLeavesItAlone)
{
    auto& w = open();
    EXPECT_EQ(Find<QDateEdit>(&w, "edCZRQ00")->date(), serverDate(-2));
    EXPECT_EQ(Find<QDateEdit>(&w, "edCZRQ00_End")->date(), serverDate(-1));
    EXPECT_EQ(s(Find<QLineEdit>(&w, "Edit1")->text()), "wstjksj.dbf");
    EXPECT_TRUE(Find<QLineEdit>(&w, "Edit1")->isReadOnly());

    Find<QPushButton>(&w, "BtnConfirm")->click();
    boxes.expectOne(IMessageBoxes::Information, u("指定的文件不存在,请重新选择！"));

    // The content is no table, which shows that the export asks only whether the file exists. The
    // range -4 to -3 falls between the visits of -5 and -2.
    placeFile("the authority's old file");
    Find<QDateEdit>(&w, "edCZRQ00")->setDate(serverDate(-4));
    Find<QDateEdit>(&w, "edCZRQ00_End")->setDate(serverDate(-3));
    Find<QPushButton>(&w, "BtnConfirm")->click();
    boxes.expectOne(IMessageBoxes::Warning, u("没有数据可以导出！"));
    EXPECT_EQ(fileBytes(), QByteArray("the authority's old file"));
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(HealthAuthorityExportTest, TheDaysFiguresReplaceTheFilesRows)
{
    placeFile("old");
    auto& w = open();
    Find<QPushButton>(&w, "BtnConfirm")->click();
    boxes.expectOne(IMessageBoxes::Warning, u("导出数据完成！"));
    DbfTable t = ReadDbfFile(file());
    EXPECT_EQ(t.fields, HealthAuthorityFields());
    // Of the four visits the one of day -5 is out of range and the two of day -1 share a row: 4 -
    // 1 - 1 = 2.
    ASSERT_EQ(t.rows.size(), 2) << "one row per doctor and day of the two days";
    // The order of rows in the file is left open, so they are sorted here by field 13, the day,
    // newest first.
    std::sort(t.rows.begin(), t.rows.end(), [](const QStringList& a, const QStringList& b) { return a[13] > b[13]; });
    // Yesterday 张明 in 儿科: two visits, morning and afternoon; the day before 李芳 in 眼科,
    // whose specialty the dictionary lacks.
    EXPECT_EQ(s(t.rows[0].join(u("|"))), s(u("0103|1001|张明|儿科||EK|儿科专业|2|2|0|0|0|0|") + serverDay(-1) + u("|") +
                                             serverDay(-1)));
    EXPECT_EQ(s(t.rows[1].mid(0, 9).join(u("|"))), "0104|1002|李芳|眼科||YK||1|1");

    // A second export leaves only its own range.
    Find<QDateEdit>(&w, "edCZRQ00")->setDate(serverDate(-5));
    // One day as both start and end must still find its visit, so both ends belong to the range.
    Find<QDateEdit>(&w, "edCZRQ00_End")->setDate(serverDate(-5));
    Find<QPushButton>(&w, "BtnConfirm")->click();
    boxes.expectOne(IMessageBoxes::Warning, u("导出数据完成！"));
    t = ReadDbfFile(file());
    ASSERT_EQ(t.rows.size(), 1);
    EXPECT_EQ(t.rows[0][13], serverDay(-5));
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(HealthAuthorityExportTest, TheFileIsADbaseTableOfGbkTexts)
{
    const QString path = folder.path() + u("/t.dbf");
    DbfTable t;
    t.fields = QStringList{u("Kh"), u("name")};
    // The longest values are 0203 and the two-character name, each 4 bytes in GBK, and the empty
    // text tests padding alone.
    t.rows = {{u("01"), u("张明")}, {u("0203"), u("")}};
    ASSERT_TRUE(WriteDbfFile(path, t));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    EXPECT_EQ(quint8(b[0]), 0x03);
    EXPECT_EQ(quint8(b[4]), 2) << "two records";
    // Little-endian header length: 32 bytes, two field descriptors of 32 and one end byte give 97,
    // where the first record starts.
    EXPECT_EQ(quint8(b[8]) | (quint8(b[9]) << 8), 32 + 2 * 32 + 1);
    // One byte of deletion flag and two fields of 4 make a record of 9 bytes.
    EXPECT_EQ(quint8(b[10]) | (quint8(b[11]) << 8), 1 + 4 + 4) << "each field as wide as its longest value";
    EXPECT_EQ(b.mid(32, 2), QByteArray("Kh"));
    EXPECT_EQ(b[32 + 11], 'C');
    // The leading blank marks a record that is not deleted; 01 is padded on the right to the
    // field's 4 bytes.
    EXPECT_EQ(b.mid(32 + 64 + 1, 9), QByteArray(" 01  \xd5\xc5\xc3\xf7")) << "张明 in GBK";
    EXPECT_EQ(quint8(b[b.size() - 1]), 0x1A);
    // Reading must strip that padding again, or 01 and the empty text would not compare equal.
    const DbfTable back = ReadDbfFile(path);
    EXPECT_EQ(back.fields, t.fields);
    EXPECT_EQ(back.rows, t.rows);
}

}  // namespace

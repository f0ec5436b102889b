/*
 * Checks how documents are packed, unpacked and saved in a database row. A stored value is the
 * document's length in four little-endian bytes followed by a zlib stream, and the first tests
 * check that format in memory, with damaged values as well as good ones. The two fixtures further
 * down run the save and load routines on the working connection his and look at the table through
 * a separate session, check, which sees only what was committed. Message boxes are answered and
 * collected by the test environment, so a test queues its answer before the call and inspects the
 * box after it.
 */
#include "common/RequestDocument.h"
#include "common/StoredDocument.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtEndian>
#include "db/UnitOfWork.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// The fixed seeds give the same bytes on each run. Random bytes hardly compress, so they cover the
// case where the stream is no smaller than the document.
QByteArray randomBytes(int n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (char& c : b)
        c = char(gen.bounded(256));
    return b;
}

// CompressStream replaces its argument in place. Working on a copy leaves the caller's document
// intact for the comparison.
QByteArray stored(const QByteArray& document, int level = StoreDefault)
{
    QByteArray s = document;
    CompressStream(s, level);
    return s;
}

using StoredDocumentTest = TestEnvironment;

TEST_F(StoredDocumentTest, RoundTripsAtEveryLevelWithTheLittleEndianLength)
{
    const QByteArray documents[] = {
        QByteArray(),
        QByteArray("a"),
        QString("<申请单><主诉>腹痛三天</主诉></申请单>").toUtf8(),
        QByteArray(300000, 'x'),
        randomBytes(70000, 11),
    };
    for (const QByteArray& doc : documents) {
        for (int level : {StoreNone, StoreFastest, StoreDefault, StoreBest}) {
            SCOPED_TRACE(testing::Message() << "size " << doc.size() << ", level " << level);
            const QByteArray s = stored(doc, level);
            // Even an empty document takes more than the four length bytes: the two-byte zlib
            // header is the least that must follow.
            ASSERT_GE(s.size(), 4 + 2);
            EXPECT_EQ(qFromLittleEndian<quint32>(s.constData()), quint32(doc.size()));
            // The rest is exactly what zlib itself expands.
            QByteArray viaZlib(doc.size() + 1, '\0');
            // The length goes in as the room available and comes out as the bytes written. The
            // buffer is one byte larger than the document, so it is not empty for the empty
            // document, and a stream that expands to one byte too many is noticed.
            uLongf len = uLongf(viaZlib.size());
            ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(viaZlib.data()), &len,
                                 reinterpret_cast<const Bytef*>(s.constData() + 4), uLong(s.size() - 4)),
                      Z_OK);
            EXPECT_EQ(viaZlib.left(qsizetype(len)), doc);

            QByteArray back("untouched");
            ASSERT_TRUE(ExpandStoredDocument(s, back));
            EXPECT_EQ(back, doc);
        }
    }
}

TEST_F(StoredDocumentTest, TheDefaultLevelWritesZlibsDefaultHeader)
{
    const QByteArray s = stored("hello hello hello");
    // The text has 17 bytes, hexadecimal 11, and the low byte comes first: 11 00 00 00, then
    // zlib's header 78 9C.
    EXPECT_EQ(s.mid(0, 6), QByteArray::fromHex("110000" "00" "789c"));
    // A file of 0 bytes: the size 0 and an empty zlib stream.
    const QByteArray empty = stored({});
    EXPECT_EQ(empty.left(6), QByteArray::fromHex("00000000789c"));
    QByteArray back("x");
    ASSERT_TRUE(ExpandStoredDocument(empty, back));
    EXPECT_TRUE(back.isEmpty());
}

TEST_F(StoredDocumentTest, DamagedValuesAreRefusedWithAReason)
{
    const QByteArray doc = randomBytes(5000, 7) + QByteArray(5000, 'a');
    const QByteArray good = stored(doc);

    // The flipped bytes start at 20, behind the four length bytes and the two header bytes, so the
    // header still looks right and the damage shows only while expanding.
    QByteArray flipped = good;
    for (int i = 20; i < 60; ++i)
        flipped[i] = char(flipped[i] ^ 0x5A);
    // The last byte belongs to the checksum at the end of a zlib stream. The data itself is whole
    // here, so the value is refused only if the stream is read to its end and verified.
    QByteArray badChecksum = good;
    badChecksum[badChecksum.size() - 1] = char(badChecksum[badChecksum.size() - 1] ^ 1);
    QByteArray tooLong = good;
    // The length now says 10010, but the stream yields only 10000 bytes. The opposite case, a
    // length shorter than the stream, is accepted by the next test.
    qToLittleEndian<quint32>(quint32(doc.size() + 10), tooLong.data());
    QByteArray huge = good.left(40);
    qToLittleEndian<quint32>(0xFFFFFFFFu, huge.data());
    // A length of 0 does not excuse a missing stream: a properly stored empty document still has
    // one, so four zero bytes count as damaged.
    QByteArray emptyWithoutStream(4, '\0');

    const struct {
        const char* what;
        QByteArray value;
    } cases[] = {
        {"empty", QByteArray()},
        {"1 byte", QByteArray(1, '\x05')},
        {"3 bytes", QByteArray("\x05\x00\x00", 3)},
        {"length only", QByteArray("\x05\x00\x00\x00", 4)},
        {"size 0 without a stream", emptyWithoutStream},
        {"not zlib", QByteArray("\x05\x00\x00\x00" "hello", 9)},
        {"flipped bytes", flipped},
        {"checksum", badChecksum},
        {"cut short", good.left(good.size() / 2)},
        {"length beyond the stream", tooLong},
        {"length of 4 GB", huge},
    };
    for (const auto& c : cases) {
        // A refusal must leave the output as it was and give a reason. Callers may therefore pass
        // a buffer that already holds something worth keeping.
        QByteArray out("untouched");
        QString why;
        EXPECT_FALSE(ExpandStoredDocument(c.value, out, &why)) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
        EXPECT_EQ(out, QByteArray("untouched")) << c.what;
    }
}

// The stored length decides how much is taken: the stream holds ten bytes, the length says 4, and
// the result is the first four without an error.
TEST_F(StoredDocumentTest, AShorterStoredLengthTakesThatManyBytes)
{
    QByteArray s = stored("0123456789");
    qToLittleEndian<quint32>(4u, s.data());
    QByteArray out;
    ASSERT_TRUE(ExpandStoredDocument(s, out));
    EXPECT_EQ(out, QByteArray("0123"));
}

TEST_F(StoredDocumentTest, DecompressToBlobShowsTheErrorAndKeepsTheField)
{
    QByteArray field("stored bytes");
    // Two bytes cannot even hold the length, so the value is refused before any expanding; the
    // field keeps its old content and the user sees one plain box.
    EXPECT_FALSE(DecompressToBlob(QByteArray("\x09\x00", 2), field));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, IMessageBoxes::Plain);
    EXPECT_FALSE(shown[0].text.isEmpty());
    EXPECT_EQ(field, QByteArray("stored bytes"));

    EXPECT_TRUE(DecompressToBlob(stored("文档"), field));
    EXPECT_EQ(field, QString("文档").toUtf8());
}

// The save runs on the working connection of the environment (his).
class RequestDocumentTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        file = dir.filePath("SQDNR0.DOC");
        check.exec("DELETE FROM YS_XMSQD0");
        // The number is given as text with leading zeros, while the queries look for 12345: the
        // column holds it as a number.
        doc.No = "0000012345";
        doc.FormId = "7";
        doc.FormName = "胃镜检查申请单";
        doc.FileName = file;
    }
    void writeDoc(const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is closed when f goes out of scope, so the bytes are on disk before the save
        // under test opens it.
        f.write(bytes);
    }
    int rows() { return check.scalar("SELECT count(*) FROM YS_XMSQD0").toInt(); }
    QByteArray storedContent()
    {
        QByteArray doc;
        const QByteArray s = check.scalar("SELECT SQDNR0 FROM YS_XMSQD0 WHERE YJDJH0=12345 AND SQDID0=7").toByteArray();
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions can be used only in
        // functions that return void.
        EXPECT_TRUE(ExpandStoredDocument(s, doc));
        return doc;
    }

    QString file;
    EditedRequestDocument doc;
    TestSession check{"reqdoc_check", true};
};

// doc.Inserted carries the state between the saves. While it is false the save writes the form row
// together with the document and then sets it; after that only the document is updated. Both go
// through one call that commits before it returns, which is why check can see the result.
TEST_F(RequestDocumentTest, TheFirstSaveWritesTheRowAndLaterSavesOnlyTheDocument)
{
    const QByteArray first = randomBytes(20000, 3);
    writeDoc(first);
    ASSERT_TRUE(SaveRequestDocument(his, doc));
    EXPECT_FALSE(his.inTransaction());
    EXPECT_TRUE(doc.Inserted);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(storedContent(), first);
    // The date is compared with the database's own clock read in the same query, so a difference
    // between the two machines' clocks does not matter. The time column has to be six digits.
    auto q = check.exec("SELECT SQDMC0,SQRQ00,SQSJ00,to_char(localtimestamp,'YYYYMMDD') FROM YS_XMSQD0");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "胃镜检查申请单");
    EXPECT_EQ(q.value(1).toString(), q.value(3).toString());
    EXPECT_TRUE(QRegularExpression("^\\d{6}$").match(q.value(2).toString()).hasMatch()) << q.value(2).toString().toStdString();

    // The second document is far shorter than the first 20000 bytes, so anything left over from
    // the old content would show.
    const QByteArray second = QString("修改后的申请单").toUtf8();
    writeDoc(second);
    ASSERT_TRUE(SaveRequestDocument(his, doc));
    EXPECT_EQ(rows(), 1) << "a second save must not write a second form row";
    EXPECT_EQ(storedContent(), second);
    EXPECT_EQ(boxes.pending(), 0u);
}

// A true Inserted makes the save look for an existing row. If none is found it reports the error
// and ends its transaction; it does not fall back to writing the row.
TEST_F(RequestDocumentTest, WithoutItsRowNothingIsSaved)
{
    writeDoc("document");
    doc.Inserted = true;  // the pages believed the row was there
    EXPECT_FALSE(SaveRequestDocument(his, doc));
    boxes.expectOne(IMessageBoxes::Error, "保存时，没有找到要保存的文件，保存失败");
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(rows(), 0);
}

// The flag must follow the database. The failed save takes its new row back, so Inserted has to
// stay false; were it true, the next save would look for a row that is not there and fail as in
// the test above.
TEST_F(RequestDocumentTest, AFailedSaveRollsBackTheNewRowSoTheNextSaveWritesIt)
{
    doc.FileName = dir.filePath("gone.doc");
    EXPECT_FALSE(SaveRequestDocument(his, doc));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, IMessageBoxes::Error);
    EXPECT_TRUE(shown[0].text.startsWith("保存失败")) << shown[0].text.toStdString();
    EXPECT_GT(shown[0].text.size(), QString("保存失败").size()) << "the reason follows";
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(doc.Inserted);

    writeDoc("now it is there");
    doc.FileName = file;
    ASSERT_TRUE(SaveRequestDocument(his, doc));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(storedContent(), QByteArray("now it is there"));

    // A database refusal ends the same way.
    doc.Inserted = false;
    // With Inserted back at false the save tries to write a new row, and the database refuses the
    // text for the number column. The count stays at 1, the row committed by the save before.
    doc.No = "not a number";
    EXPECT_FALSE(SaveRequestDocument(his, doc));
    EXPECT_TRUE(boxes.take().at(0).text.startsWith("保存失败"));
    EXPECT_FALSE(his.inTransaction());
    EXPECT_EQ(rows(), 1);
}

// The save will not work inside a unit that somebody else has opened: it reports failure, writes
// nothing and neither commits nor rolls back, so the caller still decides about its own row.
TEST_F(RequestDocumentTest, InsideACallersUnitNothingIsWrittenAndTheCallersWorkIsKept)
{
    writeDoc("document");
    UnitOfWork caller(his);
    his.exec("INSERT INTO YS_XMSQD0 (SQID00,YJDJH0,SQDID0,SQDMC0) VALUES (nextval('sq_YS_XMSQD0_SQID00'),999,9,'别的申请单')");
    // (No caller of the program saves a document inside its unit: the box shown so is
    // reported as work left open under a box.)
    bool saved = true;
    // The macro passes only if the statement raises exactly one non-fatal failure containing this
    // text, which here comes from the test environment. The variable starts as true, so the false
    // below must come from the call.
    EXPECT_NONFATAL_FAILURE(saved = SaveRequestDocument(his, doc), "a box waits for the user while the working connection");
    EXPECT_FALSE(saved);
    EXPECT_TRUE(boxes.take().at(0).text.startsWith("保存失败"));
    EXPECT_FALSE(doc.Inserted);
    EXPECT_EQ(his.openUnits(), 1) << "the caller's unit is still open";
    // Counted through his and not check, because the caller's row is not committed yet and only
    // its own connection can see it.
    EXPECT_EQ(his.scalar("SELECT count(*) FROM YS_XMSQD0 WHERE YJDJH0=12345").toInt(), 0);
    EXPECT_EQ(his.scalar("SELECT count(*) FROM YS_XMSQD0 WHERE YJDJH0=999").toInt(), 1);
    caller.rollback();
    EXPECT_EQ(rows(), 0);
}

// The file routines over a request's form row (YS_XMSQD0 by SQID00), on the working
// connection; the rows are written and read by a second connection of their own.
class StoredDocumentFileTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        check.exec("DELETE FROM YS_XMSQD0");
        // The row is created without a value for SQDNR0, so each test starts from a form that
        // exists but has no document.
        check.exec("INSERT INTO YS_XMSQD0 (SQID00, YJDJH0, SQDID0, SQDMC0) VALUES (501, 12345, 7, '胃镜检查申请单')");
    }
    void TearDown() override
    {
        TestEnvironment::TearDown();
        check.exec("DELETE FROM YS_XMSQD0");
    }
    // Names the table, the key column and the key value that the file routines use to find their
    // row. 501 is the row from SetUp; the tests pass 999 for a row that does not exist.
    static StoredDocumentRow row(qint64 sqid = 501) { return {"YS_XMSQD0", {"SQID00"}, {sqid}}; }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray readFile(const QString& name)
    {
        QFile f(name);
        // The marker text keeps a missing file apart from an empty one, which gives no bytes; both
        // outcomes occur in these tests.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
    QByteArray storedValue() { return check.scalar("SELECT SQDNR0 FROM YS_XMSQD0 WHERE SQID00=501").toByteArray(); }

    TestSession check{"storeddoc_check", true};
};

TEST_F(StoredDocumentFileTest, ADocumentSavedAndLoadedBackIsByteIdentical)
{
    const struct {
        const char* what;
        QByteArray document;
    } cases[] = {
        {"empty file", QByteArray()},
        {"xml form", QString("<?xml version=\"1.0\"?><申请单><主诉>腹痛三天</主诉></申请单>").toUtf8()},
        {"every byte value", [] {
             QByteArray b;
             for (int i = 0; i < 256 * 4; ++i)
                 b += char(i & 0xFF);
             return b;
         }()},
        {"large random document", randomBytes(250000, 5)},
    };
    const QString saved = dir.filePath("SQDNR0.XML");
    // The file is loaded into another folder under the same name, so the comparison reads what the
    // load wrote and not the file that was saved.
    const QString loaded = dir.filePath("out/SQDNR0.XML");
    ASSERT_TRUE(QDir(dir.path()).mkpath("out"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(saved, c.document);
        ASSERT_TRUE(SaveRequestFormFile(his, row(), saved, "SQDNR0"));
        EXPECT_FALSE(his.inTransaction()) << "the save commits";

        // Stored as the other programs read it: the length little-endian, then zlib's
        // default header 78 9C.
        const QByteArray value = storedValue();
        ASSERT_GE(value.size(), 6);
        EXPECT_EQ(qFromLittleEndian<quint32>(value.constData()), quint32(c.document.size()));
        EXPECT_EQ(value.mid(4, 2), QByteArray::fromHex("789c"));

        // The empty file is loaded without a question, because its stored value still has a length
        // and a stream. Only a row without any stored value asks the user, as in
        // AnEmptyDocumentAsksWhetherToStartOne.
        ASSERT_TRUE(LoadRequestFormFile(his, row(), loaded, "SQDNR0"));
        EXPECT_EQ(readFile(loaded), c.document);
        // The stored bytes stay beside it under the "_temp" name.
        EXPECT_EQ(readFile(dir.filePath("out/SQDNR0_temp.XML")), value);
        EXPECT_EQ(boxes.pending(), 0u);
    }
}

// Only dots in the file name count: the one in the folder v1.2 is passed over, and form.tar.gz is
// split at its first dot. A name without a dot gets "_temp" in front, so FORM becomes _tempFORM.
TEST_F(StoredDocumentFileTest, TheTemporaryNameTakesTempBeforeTheNamesFirstDot)
{
    EXPECT_EQ(StoredDocumentTempName("SQDNR0.DOC"), "SQDNR0_temp.DOC");
    EXPECT_EQ(StoredDocumentTempName("/work/Templet/SQDNR02.XML"), "/work/Templet/SQDNR02_temp.XML");
    EXPECT_EQ(StoredDocumentTempName("/work/v1.2/form.tar.gz"), "/work/v1.2/form_temp.tar.gz");
    EXPECT_EQ(StoredDocumentTempName("/work/v1.2/FORM"), "/work/v1.2/_tempFORM");
}

// No returns false and creates no file; Yes returns true and leaves an empty file for the user to
// start from. The caller can thus go on with the file whenever the answer is true.
TEST_F(StoredDocumentFileTest, AnEmptyDocumentAsksWhetherToStartOne)
{
    const QString file = dir.filePath("SQDNR0.DOC");
    boxes.answer(IMessageBoxes::No);
    EXPECT_FALSE(LoadRequestFormFile(his, row(), file, "SQDNR0"));
    auto asked = boxes.expectOne(IMessageBoxes::Question, "该申请单没有内容，是否要自己创建申请单");
    EXPECT_EQ(asked.caption, "询问");
    EXPECT_FALSE(QFile::exists(file));

    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(LoadRequestFormFile(his, row(), file, "SQDNR0"));
    boxes.expectOne(IMessageBoxes::Question, "该申请单没有内容，是否要自己创建申请单");
    EXPECT_EQ(readFile(file), QByteArray());

    // A row that is not there answers false without a question.
    EXPECT_FALSE(LoadRequestFormFile(his, row(999), file, "SQDNR0"));
    EXPECT_EQ(boxes.pending(), 0u);
}

// The stored value is expanded before the target is touched, so a damaged one leaves the user's
// existing file as it was. The box is plain, and no transaction stays open.
TEST_F(StoredDocumentFileTest, ADamagedDocumentIsReportedAndNoFileIsWritten)
{
    QByteArray damaged = stored(randomBytes(4000, 9));
    damaged.truncate(damaged.size() / 2);
    check.exec({"UPDATE YS_XMSQD0 SET SQDNR0=? WHERE SQID00=501", {damaged}});
    const QString file = dir.filePath("SQDNR0.DOC");
    writeFile(file, "the document the user had");
    EXPECT_FALSE(LoadRequestFormFile(his, row(), file, "SQDNR0"));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, IMessageBoxes::Plain);
    EXPECT_EQ(readFile(file), QByteArray("the document the user had"));
    EXPECT_FALSE(his.inTransaction());
}

TEST_F(StoredDocumentFileTest, SaveRefusesAMissingFileOrRowAndRollsBackOnFailure)
{
    // No row: nothing happens.
    const QString file = dir.filePath("SQDMB0.XML");
    writeFile(file, "template");
    // A missing row is answered by false alone, without a box, so telling the user is left to the
    // caller; a missing file is reported by the routine itself.
    EXPECT_FALSE(SaveRequestFormFile(his, row(999), file, "SQDNR0"));
    EXPECT_EQ(boxes.pending(), 0u);

    // No file.
    const QString gone = dir.filePath("gone.xml");
    EXPECT_FALSE(SaveRequestFormFile(his, row(), gone, "SQDNR0"));
    boxes.expectOne(IMessageBoxes::Warning, gone + " 文件不存在，保存失败!");
    EXPECT_TRUE(check.scalar("SELECT SQDNR0 FROM YS_XMSQD0 WHERE SQID00=501").isNull());

    // The caller's own write before it is committed with the document, as the form
    // windows rely on.
    his.exec("UPDATE YS_XMSQD0 SET SQDMC0='改名的申请单' WHERE SQID00=501");
    ASSERT_TRUE(SaveRequestFormFile(his, row(), file, "SQDNR0"));
    EXPECT_EQ(check.scalar("SELECT SQDMC0 FROM YS_XMSQD0 WHERE SQID00=501").toString(), "改名的申请单");

    // A failing write rolls back everything open and says why.
    his.exec("UPDATE YS_XMSQD0 SET SQDMC0='不该留下' WHERE SQID00=501");
    EXPECT_FALSE(SaveRequestFormFile(his, row(), file, "SQDID0"));  // bytes into a number column
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, IMessageBoxes::Warning);
    EXPECT_TRUE(shown[0].text.startsWith("保存失败")) << shown[0].text.toStdString();
    EXPECT_GT(shown[0].text.size(), QString("保存失败").size());
    EXPECT_FALSE(his.inTransaction());
    // The name is the one committed by the successful save: the failed one took the caller's
    // second rename back along with its own write.
    EXPECT_EQ(check.scalar("SELECT SQDMC0 FROM YS_XMSQD0 WHERE SQID00=501").toString(), "改名的申请单");
}

}  // namespace

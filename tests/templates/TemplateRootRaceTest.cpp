// The roots and nodes a template window creates on its first opening, when a second session
// of the same owner (another copy of the program) creates the same one at the same moment:
// the second waits for the first, finds its row and leaves it; no doubled root, no key error.
#include "TemplateFixture.h"
#include "support/ConcurrentChange.h"
#include "templates/RecordTemplateStore.h"

namespace {

constexpr qint64 kOwner = 97901;

class TemplateRootRace : public TemplateFixture {
protected:
    void SetUp() override
    {
        TemplateFixture::SetUp();
        removeRows();
    }
    void TearDown() override
    {
        TemplateFixture::TearDown();
        removeRows();
    }
    void removeRows()
    {
        db.rollback();
        for (const char* sql : {"delete from YS_BQMB00 where SYDXBH=97901", "delete from YS_BQDXMB where SYDXBH=97901",
                                "delete from YS_BLDY00 where SYDXBH=97901", "delete from XT_TJXM00 where KSBMBH=97901"})
            db.exec(sql);
        db.commit();
    }
};

TEST_F(TemplateRootRace, ASecondSessionCreatingTheSameRootWaitsAndFindsIt)
{
    const struct {
        const char* what;
        const char* otherSql;  // the other session's root, not yet committed
        std::function<void(RecordTemplateStore&)> ensure;
        const char* count;
    } cases[] = {
        {"whole-record root",
         "insert into YS_BQMB00 (MBID00, MBBH00, SYDXBH, MBMC00, YXFW00) values (nextval('SQ_YS_BQMB00_MBID00'), '0', 97901, '根', '0'); "
         "select pg_advisory_xact_lock(hashtext('YS_BQMB00'), hashtext('0/97901'))",
         [](RecordTemplateStore& s) { s.EnsureWholeRecordRoot(kOwner, QStringLiteral("0"), QStringLiteral("根")); },
         "select count(*) from YS_BQMB00 where SYDXBH=97901"},
        {"section node",
         "insert into YS_BQDXMB (MBBH00, SYDXBH, MBMC00, YXFW00, MBLB00) values ('0', 97901, '根', '0', '0')",
         [](RecordTemplateStore& s) {
             s.EnsureSectionNode(kOwner, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("根"), QStringLiteral("0"));
         },
         "select count(*) from YS_BQDXMB where SYDXBH=97901"},
        {"phrase root",
         "insert into YS_BLDY00 (DYBH00, SYDXBH, DYMC00, YXFW00) values ('0', 97901, '根', '0')",
         [](RecordTemplateStore& s) { s.EnsurePhraseRoot(kOwner, QStringLiteral("0"), QStringLiteral("根")); },
         "select count(*) from YS_BLDY00 where SYDXBH=97901"},
        {"exam item root",
         "insert into XT_TJXM00 (TJXMBH, KSBMBH, TJXMMC) values ('0', 97901, '根')",
         [](RecordTemplateStore& s) { s.EnsureExamItemRoot(kOwner, QStringLiteral("0"), QStringLiteral("根")); },
         "select count(*) from XT_TJXM00 where KSBMBH=97901"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TConcurrentChange other(QStringLiteral("other_copy"));
        other.Begin([&](DbSession& o) {
            for (const QString& sql : QString::fromUtf8(c.otherSql).split(QStringLiteral("; ")))
                o.exec(sql);
        });
        RecordTemplateStore store(db);
        EXPECT_TRUE(other.Run([&] { EXPECT_NO_THROW(c.ensure(store)); })) << "waited for the other session's root";
        EXPECT_EQ(db.scalar(QString::fromLatin1(c.count)).toInt(), 1);
        EXPECT_FALSE(db.inTransaction());
    }
}

}  // namespace

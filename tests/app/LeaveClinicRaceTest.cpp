// The leave-clinic mark when two sessions of one doctor (two copies of the program) mark
// him at the same moment: the second finds the first one's row and sets it, and neither
// fails on the key.
#include "app/LeaveClinic.h"
#include "support/ConcurrentChange.h"
#include "support/DataModuleSuite.h"

namespace {

class LeaveClinicRaceTest : public DataModuleSuite {};

TEST_F(LeaveClinicRaceTest, ASecondSessionMarkingAtTheSameMomentSetsTheRowTheFirstInserted)
{
    // The other session's row as it inserts it: not yet left ("1"), or left ("0").
    for (const char* otherValue : {"1", "0"}) {
        SCOPED_TRACE(otherValue);
        db.exec("DELETE FROM XT_YHCS00 WHERE YGBH00 = 7001");
        db.commit();
        TConcurrentChange other(QStringLiteral("other_copy"));
        other.Begin([&](DbSession& o) {
            o.exec({QStringLiteral("INSERT INTO XT_YHCS00 (YGBH00, NAME00, VALUE0) VALUES (7001, 'YS_JZZTSZ', ?)"),
                    {QString::fromLatin1(otherValue)}});
        });
        EXPECT_TRUE(other.Run([&] { EXPECT_NO_THROW(MarkDoctorLeft(module.Journal, 7001)); }))
            << "the mark waited for the other session's row";
        EXPECT_EQ(db.scalar("SELECT string_agg(VALUE0, ',') FROM XT_YHCS00 WHERE YGBH00 = 7001 AND NAME00 = 'YS_JZZTSZ'")
                      .toString()
                      .toStdString(),
                  "0");
    }
}

}  // namespace

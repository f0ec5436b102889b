#pragma once
// The supply room of these tests (供应室, 601) with three goods — a pack (0001 换药包), a
// disposable (0002 一次性注射器) and a sterilised good (0003 消毒纱布) — and the ward's
// standing list of the first two; every test starts and ends without the parameter of the
// goods a department may ask for (GY_WPLYLB).
#include "RequestFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBoxes.h"

#include <chrono>
#include <thread>

namespace reqtest {

// The supply room's workstation in the middle of its work: a connection of its own that
// has changed a request and holds it uncommitted until a window's statement waits on it,
// then commits (after about 4 s at the latest, so a window that does not wait cannot hang
// the test).
class SupplyRoomWork {
public:
    explicit SupplyRoomWork(const char* change) : m_session(QStringLiteral("supply_room_ws"))
    {
        m_session.exec("SET lock_timeout = '10s'");
        m_session.exec(change);
        m_thread = std::thread([this] {
            for (int i = 0; i < 200 && !m_waitedOn; ++i) {
                m_waitedOn = m_session.scalar("SELECT count(*) FROM pg_stat_activity WHERE "
                                              "pg_backend_pid() = ANY(pg_blocking_pids(pid))")
                                 .toInt() > 0;
                if (!m_waitedOn)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            m_session.commit();
        });
    }
    ~SupplyRoomWork() { committedAfterAWait(); }
    // Waits for the commit; true when a statement of another session waited on the
    // workstation's rows before it.
    bool committedAfterAWait()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_waitedOn;
    }

private:
    TestSession m_session;
    std::thread m_thread;
    bool m_waitedOn = false;
};

class SupplyRoomDb : public RequestWindowsDb {
protected:
    static void SetUpTestSuite()
    {
        RequestWindowsDb::SetUpTestSuite();
        DbSession& a = admin();
        if (a.scalar("SELECT count(*) FROM BM_BMBM00 WHERE BMBH00 = 601").toInt() > 0)
            return;
        a.exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00, FLAG00) VALUES (601, '供应室', '8', '1')");
        a.exec("INSERT INTO GY_WPBM00 (WPBH00, WPMC00, PYSM00, WBSM00, WPXZ00, WPGG00, WPDW00, WPDJ00, GYKSBH, DQKCL0) "
               "VALUES ('0001', '换药包', 'hyb', 'rab', '0', '中号', '包', 12.5, 601, 40), "
               "('0002', '一次性注射器', 'ycxzsq', 'ghqi', '1', '5ml', '支', 0.8, 601, 500), "
               "('0003', '消毒纱布', 'xdsb', 'itxd', '2', '10片', '包', 3, 601, 80)");
        a.exec("INSERT INTO GY_KSLYWH (BMBH00, WPBH00) VALUES (101, '0001'), (101, '0002')");
    }
    void SetUp() override
    {
        RequestWindowsDb::SetUp();
        admin().exec("DELETE FROM XT_XTCS00 WHERE NAME00 = 'GY_WPLYLB'");
    }
    void TearDown() override
    {
        closeWindows();
        admin().exec("DELETE FROM XT_XTCS00 WHERE NAME00 = 'GY_WPLYLB'");
        RequestWindowsDb::TearDown();
    }

    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
};

}  // namespace reqtest

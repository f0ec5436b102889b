#pragma once
// The ward of these tests (内科, 101) with its pharmacies and drug stores, three drugs and
// their stock, committed once per executable. Every test starts without request documents
// and runs as 张明 (1001) in 内科.
#include "db/DataModule.h"
#include "core_ui/BaseWindows.h"
#include "core_ui/WindowRegistry.h"
#include "dept_requests/DeptRequestsWindows.h"
#include "login/Session.h"
#include "login/SessionLinks.h"
#include "support/AdminRowsSuite.h"
#include "support/TestDatabase.h"
#include "support/TestText.h"
#include "support/TestLogin.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QString>
#include <QTest>
#include <QVariant>

namespace reqtest {
constexpr int Ward = 101;
constexpr int OtherWard = 102;
constexpr int Central = 403;    // 中心药房
constexpr int Emergency = 404;  // 急诊药房
constexpr int Western = 501;    // 西药库
constexpr int Herbal = 502;     // 中药库
// 测试胶囊: three units (板 of 1, 盒 of 3, 粒 of 0.5 base units), 10.00 a box.
constexpr int Capsule = 9001;
// 同名片: all three units named 片.
constexpr int SameUnits = 9002;
// 头孢片: kept by both pharmacies.
constexpr int Cefalo = 9003;

class RequestDb : public AdminRowsSuite {
protected:
    static void SetUpTestSuite()
    {
        AdminRowsSuite::SetUpTestSuite();
        DbSession& a = openAdmin(QStringLiteral("request_admin"));
        if (a.scalar("SELECT count(*) FROM BM_BMBM00 WHERE BMBH00 = 403").toInt() > 0)
            return;
        a.exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00, FLAG00) VALUES (101, '内科', '1', '1'), "
               "(102, '外科', '1', '1'), (403, '中心药房', '2', '1'), (404, '急诊药房', '3', '1'), "
               "(405, '旧药房', '2', '0'), (501, '西药库', '6', '1'), (502, '中药库', '6', '1')");
        a.exec("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00) VALUES (1001, '1001', '张明', 101), "
               "(1002, '1002', '李芳', 101)");
        a.exec("INSERT INTO BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, PYSM00, WBSM00, JLDW00, KCDW00, ZYFYDW, "
               "MZFYDW, K2J000, Z2J000, M2J000, LSJ000, GJJ000) VALUES "
               "(9001, 'T001', '测试胶囊', '0.5g*6粒', 'csjn', 'iiem', 'g', '盒', '板', '粒', 3, 1, 0.5, 10.00, 8.00), "
               "(9002, 'T002', '同名片', '10mg*1片', 'tmp', 'mqt', 'mg', '片', '片', '片', 1, 1, 1, 2.00, 1.50), "
               "(9003, 'T003', '头孢片', '0.25g*12片', 'tbp', 'uft', 'g', '盒', '片', '片', 3, 0.25, 0.25, 35.60, "
               "30.00)");
        a.exec("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, SJKCSL) VALUES (403, 9001, 30), (403, 9002, 10), "
               "(403, 9003, 36), (404, 9003, 12)");
        a.exec("INSERT INTO YK_YPKCXX (YKBMBH, YPNM00, KCSL00, GJDJ00) VALUES (501, 9001, 100, 7.50), "
               "(501, 9003, 40, NULL)");
    }
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        for (const char* t : {"YF_YPCKMX", "YF_YPCKD0", "YK_YPQLMX", "YK_YPQLD0"})
            admin().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        LogInDoctor(1001, QStringLiteral("张明"), Ward);
        CopySessionToPublicVars();
        m_today = admin().scalar("SELECT to_char(localtimestamp, 'YYYYMMDD')").toString();
    }

    const QString& today() const { return m_today; }
    QString day(int fromToday) const
    {
        return admin()
            .scalar({"SELECT to_char(localtimestamp + ? * interval '1 day', 'YYYYMMDD')", {fromToday}})
            .toString();
    }

    // A borrowing of the ward (committed) with lines of (drug, quantity).
    void addBorrowing(const QString& number, const QString& date, const QString& state = QStringLiteral("0"),
                      int dept = Ward, const QString& confirmed = {}, int pharmacy = Central)
    {
        admin().exec({"INSERT INTO YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CKZT00, JYSFGH, CZY000, SRRQ00, SRSJ00, "
                     "QRRQ00) VALUES (?, ?, ?, '08', ?, 'N', 1001, ?, '08:00:00', ?)",
                     {number, pharmacy, dept, state, date, confirmed}});
    }
    void addBorrowingLine(const QString& number, int drug, const QString& quantity, const QString& unit = QStringLiteral("板"),
                          const QString& rate = QStringLiteral("1"), const QString& price = QStringLiteral("3.34"))
    {
        admin().exec({"INSERT INTO YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, LSDJ00, GJDJ00, "
                     "CKSL00, CXBZ00) SELECT nextval('SQ_YF_YPCKMX_YPCKPC'), ?, YPNM00, YPMC00, YPGG00, ?, ?, ?, 1, ?, 'Z' "
                     "FROM BM_YD0000 WHERE YPNM00 = ?",
                     {number, unit, rate, price, quantity, drug}});
    }
    void addClaim(const QString& number, const QString& date, const QString& state = QStringLiteral("0"),
                  int dept = Ward, int store = Western)
    {
        admin().exec({"INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, QLRQ00, QLSJ00, CZYBH0, QLZT00) VALUES "
                     "(?, ?, ?, '05', ?, '09:00:00', 1002, ?)",
                     {number, store, dept, date, state}});
    }
    void addClaimLine(const QString& number, int drug, const QString& quantity)
    {
        admin().exec({"INSERT INTO YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLDJ00, GJDJ00, "
                     "QLSL00, CXBZ00) SELECT nextval('SQ_YK_YPQLMX_YPQLPC'), ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, "
                     "LSJ000, GJJ000, ?, 'Z' FROM BM_YD0000 WHERE YPNM00 = ?",
                     {number, quantity, drug}});
    }
    // One value of the committed rows, trimmed; empty for none or NULL.
    QString committed(const QString& sql, const QVariantList& values = {})
    {
        const QVariant v = admin().scalar({sql, values});
        return v.isNull() || !v.isValid() ? QString() : v.toString().trimmed();
    }
    int count(const QString& sql, const QVariantList& values = {})
    {
        return admin().scalar({sql, values}).toInt();
    }

private:
    QString m_today;
};

// The same world with the folder's windows registered and a shown MDI area to open them
// in, activating a child the way the main window does.
class RequestWindowsDb : public RequestDb {
protected:
    void SetUp() override
    {
        RequestDb::SetUp();
        ClearWindowRegistry();
        RegisterDeptRequestsWindows();
        area = new QMdiArea;
        area->resize(1200, 800);
        QObject::connect(area, &QMdiArea::subWindowActivated, area, [](QMdiSubWindow* sub) {
            if (sub)
                ActivateChildWindow(sub->widget());
        });
        area->show();
        area->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(area));
    }
    void TearDown() override
    {
        closeWindows();
        RequestDb::TearDown();
    }
    // Closes the area with its windows, for a suite that clears what they use after them.
    void closeWindows()
    {
        delete area;
        area = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowRegistry();
    }
    // A window opened by name the way the main window opens it.
    template <typename W>
    W* open(const QString& name)
    {
        QWidget* w = OpenMdiWindow(area, name);
        QCoreApplication::processEvents();
        return qobject_cast<W*>(w);
    }

    QMdiArea* area = nullptr;
};

}  // namespace reqtest

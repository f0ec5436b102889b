#pragma once
// The world of an order-template test: the one test environment (its data module and
// scripted boxes), doctor 1001 of department 101 logged in, the template tables emptied
// (the windows commit), and a small dictionary: one western drug, one herbal drug, a
// frequency, a usage and a treatment item.
#include "common/WsParams.h"
#include "login/Session.h"
#include "support/DataModuleSuite.h"
#include "support/UserTyping.h"
#include "support/TestLogin.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPointer>
#include <QtTest>

class TemplateFixture : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        ResetWsParams();
        LogInDoctor();
        Login().DeptHospitalID = QStringLiteral("1");
        clear();
        db.exec("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, PYSM00, WBSM00, JLDW00, MZFYDW, "
                "ZYFYDW, KCDW00, M2J000, Z2J000, K2J000, CYL000, QZFS00, ZTBZ00) values "
                "(97001, '97001', '阿莫西林胶囊', '0.25g*24', '0', 'amxljn', 'bamx', 'g', '盒', '粒', '盒', 24, 1, 24, "
                "2, '0', '0'), "
                "(97002, '97002', '甘草', '1kg', '2', 'gc', 'afa', 'g', 'g', 'g', 'kg', 1, 1, 1000, 10, '0', '0')");
        db.exec("insert into BM_PC0000 (PCID00, PCMC00, YXBZ00, PYSM00, WBSM00, ZQCD00, ZQDW00, ZQCS00, BH0000, MZZYBZ) "
                "values ('97t', 'tid', 'Y', 'tid', 'tid', 1, '天', 3, 'tid', '0'), "
                "('97w', 'biw', 'Y', 'biw', 'biw', 2, '周', 2, 'biw', '0')");
        db.exec("insert into BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00, YPYFBZ, TYBZ00) values "
                "('97k', '口服', 'kf', 'kf', '1', '1'), ('97j', '水煎服', 'sjf', 'sjf', '2', '1')");
        db.commit();
    }
    void TearDown() override
    {
        // The check of open work sees what the test left, before the clean-up commits.
        CheckNoOpenWork();
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clear();
        DataModuleSuite::TearDown();
    }
    void clear()
    {
        db.rollback();
        db.exec("delete from XT_YZMBLB");
        db.exec("delete from BM_YD0000 where YPNM00 in (97001, 97002)");
        db.exec("delete from BM_PC0000 where PCID00 in ('97t', '97w')");
        db.exec("delete from BM_YPYF00 where YFID00 in ('97k', '97j')");
        // Rows single tests add, gone even when such a test stopped half-way.
        db.exec("delete from BM_ZLZD00 where ZLXMID between 97800 and 97899");
        db.exec("delete from YF_YPKCXX where YFBMBH between 97600 and 97699");
        db.exec("delete from BM_BMBM00 where BMBH00 between 97600 and 97699");
        db.exec("delete from XT_YYXX00 where YYID00='1' and YYQC00='第一医院'");
        db.commit();
    }
    // Rows written before the window opens (committed: the window reads them).
    void given(const QString& sql, const QVariantList& values = {})
    {
        db.exec({sql, values});
        db.commit();
    }
    QString cell(const QString& sql, const QVariantList& values = {})
    {
        const QVariant v = db.scalar({sql, values});
        return v.isValid() && !v.isNull() ? v.toString().trimmed() : QString();
    }
    int count(const QString& sql, const QVariantList& values = {}) { return db.scalar({sql, values}).toInt(); }

    // Typing: ASCII key by key, Chinese as the input method hands it over.
    static void typeText(QWidget* w, const QString& text) { typeAsUser(w, text); }

    QPointer<QWidget> window;
};

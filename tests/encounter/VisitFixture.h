#pragma once
// The encounter window with a small hospital's day committed to the database, for the
// choice of the patient and the load of the visit: the queue mark of the choice commits
// at once, so the rows it reads and changes must be committed too. They go in and out
// through the journal connection (autocommit) around every test.
//
//   departments 101 内科 and 102 外科 of hospital H1, 201 分院内科 of hospital H2;
//   patients (BRID00 7100001 …, record numbers "R7100001" …) with an account each unless
//   said: 7100001 张三 (fee class 1), 7100002 李四 (an inpatient), 7100003 王五 (a chip
//   card 1100001710003, no account), 7100004 赵六 (insurance class "3", category "A1");
//   registrations of today (GHH000 "81001" …, GHID00 8100001 …) with their queue rows
//   waiting, made through registerToday().
#include "EncounterWindowFixture.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "encounter/PatientChooser.h"
#include "encounter/VisitLoader.h"
#include "registration/DeskRegistrationWindows.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

// The registration picker of the registration work as the encounter sees it: it runs the
// statement it is given, and the test's modal handler chooses a row.
class FakeRegistrationPicker : public QDialog, public IRegistrationPicker {
    Q_OBJECT
public:
    using QDialog::QDialog;
    void SetQueryYXGH(const QString& sql, const QVariantList& values) override
    {
        this->sql = sql;
        this->values = values;
    }
    // Copies the row of the number into the opener's visit as the picker's Enter does;
    // false when the statement does not list it.
    bool choose(const QString& ghh, VisitContext& into)
    {
        auto rows = frmDB->DBHis.exec({sql, values});
        while (rows.next()) {
            if (rows.value(QStringLiteral("GHH000")).toString().trimmed() != ghh)
                continue;
            auto v = [&](const char* n) { return rows.value(QString::fromLatin1(n)).toString(); };
            into.CurGhxx.GHLB00 = v("GHLB00");
            into.CurGhxx.GHH000 = v("GHH000");
            into.CurGhxx.GHID00 = DbId::fromText(v("GHID00"));
            into.CurGhxx.GHKS00 = v("GHKS00");
            into.CurGhxx.JZYS00 = v("JZYS00");
            into.CurGhxx.GHKSMC = v("GHKSMC");
            into.CurGhxx.JZYSXM = v("JZYSXM");
            into.CurGhxx.JZKS00 = v("JZKS00");
            into.CurGhxx.SFCZ00 = v("SFCZ00");
            into.CurGhxx.GHLBMC = v("GHLBMC");
            into.CurGhxx.ZDFF00 = v("ZDFF00");
            into.CurGhxx.ZLFA00 = v("ZLFA00");
            into.CurGhxx.RegistrationValid = true;
            into.CurGhxx.FeeCollected = true;
            into.CurGhxx.HZLBMC.clear();
            into.CurGhxx.SFNLYD = false;
            return true;
        }
        return false;
    }
    QString sql;
    QVariantList values;
};

// The registration window: two labels the opener fills.
class FakeRegistrationWindow : public QDialog, public IRegistrationWindow {
    Q_OBJECT
public:
    explicit FakeRegistrationWindow(QWidget* parent) : QDialog(parent)
    {
        auto* layout = new QVBoxLayout(this);
        for (const char* name : {"Label1", "Label2"}) {
            auto* l = new QLabel(this);
            l->setObjectName(QString::fromLatin1(name));
            layout->addWidget(l);
        }
    }
    void SetOpenerTexts(const QString& caption, const QString& patient) override
    {
        findChild<QLabel*>(QStringLiteral("Label1"))->setText(caption);
        findChild<QLabel*>(QStringLiteral("Label2"))->setText(patient);
    }
    QString label(const char* name) const { return findChild<QLabel*>(QString::fromLatin1(name))->text(); }
};

// The preparations window: as many rows as the test says.
class FakePreparationsWindow : public QDialog, public IPreparationsNotice {
    Q_OBJECT
public:
    using QDialog::QDialog;
    int QueryPreparations(const QString& ghid) override
    {
        queriedFor = ghid;
        return rows;
    }
    static inline int rows = 0;
    static inline QString queriedFor;
};

class VisitFixture : public EncounterWindowFixture {
protected:
    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        Login().DeptHospitalID = QStringLiteral("H1");
        cleanRows();
        seed();
        ClearWindowRegistry();
        FakePreparationsWindow::rows = 0;
        FakePreparationsWindow::queriedFor.clear();
    }
    void TearDown() override
    {
        SetModalHandler({});
        ClearWindowRegistry();
        EncounterWindowFixture::TearDown();
        cleanRows();
    }

public:
    // A statement committed at once on its own connection.
    void commit(const QString& sql, const QVariantList& values = {}) { journal.exec({sql, values}); }

    void cleanRows()
    {
        commit(QStringLiteral("delete from SF_HZBR00 where GHID00 between 8100000 and 8199999"));
        commit(QStringLiteral("delete from SF_BRXXB0 where GHID00 between 8100000 and 8199999"));
        commit(QStringLiteral("delete from YS_BRZDXX where GHID00 between 8100000 and 8199999"));
        commit(QStringLiteral("delete from IC_YHXX00 where BRID00 between 7100000 and 7199999"));
        commit(QStringLiteral("delete from SF_BRZHXX where BRID00 between 7100000 and 7199999"));
        commit(QStringLiteral("delete from BM_BRXXB0 where BRID00 between 7100000 and 7199999"));
        commit(QStringLiteral("delete from BM_BMBM00 where BMBH00 in (101, 102, 201)"));
        commit(QStringLiteral("delete from BM_BRFBB0 where FBBH00 in ('1', '3')"));
        commit(QStringLiteral("delete from IC_YBBRLB where FBBH00='3'"));
        commit(QStringLiteral("delete from BM_GHLBB0 where LBBH00 in (1, 2, -5)"));
        commit(QStringLiteral("delete from SF_GHLBFY where LBBH00 in (1, 2)"));
        commit(QStringLiteral("delete from IC_KLDM00 where KLDH00 in ('SLE4442', 'CK')"));
        commit(QStringLiteral("delete from XT_XTCS00 where NAME00 like 'VISIT_TEST%' or NAME00 in"
                              " ('YS_ZYBRSFXZMZJZ', 'XT_SGLRKH', 'IC_BBH', 'YS_TDJCSSBXKBZLZF', 'YS_TDGHLBBSZYBZF')"));
    }

    void seed()
    {
        commit(QStringLiteral("insert into BM_BMBM00 (BMBH00, BMMC00, YYID00) values"
                              " (101, '内科', 'H1'), (102, '外科', 'H1'), (201, '分院内科', 'H2')"));
        commit(QStringLiteral("insert into BM_BRFBB0 (FBBH00, FBMC00) values ('1', '自费'), ('3', '医保')"));
        commit(QStringLiteral("insert into IC_YBBRLB (FBBH00, YBLB00, YBMC00) values ('3', '1', '市医保')"));
        commit(QStringLiteral("insert into BM_GHLBB0 (LBBH00, LBMC00, SFYX00) values"
                              " (1, '普通门诊', 'Y'), (2, '专家门诊', 'Y'), (-5, '现金挂号', 'Y')"));
        commit(QStringLiteral("insert into SF_GHLBFY (LBBH00, XMBH00, XMMC00, DJ0000, SL0000) values"
                              " (1, 1, '挂号费', 5, 1), (2, 1, '挂号费', 15, 1)"));
        commit(QStringLiteral(
            "insert into BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, BRJTDZ, BRDH00, BRSZSF, BRSZC0,"
            " BRSZQY, BRZY00, ZYZT00, YBZXLB, YBBRLB, YBLB00) values"
            " (7100001, 'R7100001', '张三', '男', '19800101', '1', '鼓楼区一号', '13900000001', '福建', '东村', '1',"
            "  '工人', '0', null, null, null),"
            " (7100002, 'R7100002', '李四', '女', '19700202', '1', '台江区二号', null, null, null, '0', null, '1',"
            "  null, null, null),"
            " (7100003, 'R7100003', '王五', '男', '19900303', '1', '仓山区三号', null, null, null, '0', null, '0',"
            "  null, null, null),"
            " (7100004, 'R7100004', '赵六', '女', '19600404', '3', '晋安区四号', null, null, null, '0', null, '0',"
            "  'A1', '01', '1')"));
        commit(QStringLiteral("insert into SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00) values"
                              " (7100001, 1, 120.50, 100), (7100002, 1, 10, 10), (7100004, 1, 0, 0)"));
        commit(QStringLiteral("insert into IC_KLDM00 (KLDH00, KLLB00, KHQZBH, KLWBMC, SYBZ00) values"
                              " ('SLE4442', '0', '', '院内IC卡', 1), ('CK', '0', '', '磁卡', 2)"));
        commit(QStringLiteral("insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, BRID00, ZT0000) values"
                              " ('1100001710003', '9100001710003', '710003', 'SLE4442', 7100003, '1')"));
    }

    // A registration of today and its queue entry waiting: number "8100" + n, visit
    // 8100000 + n. LBBH00 "0" a registration made without a card.
    void registerToday(int n, qint64 patient, int dept = 101, int doctor = 1001, int category = 1,
                       const QString& lbbh = QStringLiteral("0"), double fee = 5, const QString& day = {})
    {
        const QString ghh = QStringLiteral("8100%1").arg(n);
        commit(QStringLiteral(
                   "insert into SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHLBMC,"
                   " GHKS00, JZKS00, JZYS00, JZYSXM, GHY000, GHYXM0, SFCZ00, GHJE00, ZFJE00, HZLBMC, ZDFF00, ZLFA00)"
                   " values (?, ?, ?, ?, '1', coalesce(?, to_char(localtimestamp,'YYYYMMDD')), '08:00:00', ?,"
                   " (select LBMC00 from BM_GHLBB0 where LBBH00=?), ?, ?, ?, ?, 9001, '挂号员甲', '0', ?, ?, '普通',"
                   " '1', '0,2')"),
               {8100000 + n, ghh, patient, lbbh, day.isEmpty() ? QVariant() : QVariant(day), category, category, dept,
                dept, doctor, doctor == 0 ? QVariant() : QVariant(doctor == 1001 ? QStringLiteral("张明") : QStringLiteral("李芳")),
                fee, fee});
        commit(QStringLiteral("insert into SF_HZBR00 (ID0000, GHH000, GHID00, BRID00, JZKS00, JZYS00, HZRQ00, HZZT00)"
                              " values (nextval('SQ_SF_HZBR00_ID0000'), ?, ?, ?, ?, ?, to_char(localtimestamp,'YYYYMMDD'), '0')"),
               {ghh, 8100000 + n, patient, dept, doctor});
    }

    // The queue state of a registration as another workstation sees it (committed only).
    QString queueState(int n)
    {
        return journal.scalar({QStringLiteral("select HZZT00 from SF_HZBR00 where GHID00=?"), {8100000 + n}}).toString();
    }

    // Types into a header edit and presses Enter, as the doctor does.
    void typeAndEnter(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

protected:
    void registerFakes()
    {
        RegisterWindowClass(QString::fromLatin1(RegistrationPickerClass),
                            [](QWidget* p) -> QWidget* { return new FakeRegistrationPicker(p); });
        RegisterWindowClass(QString::fromLatin1(RegistrationWindowClass),
                            [](QWidget* p) -> QWidget* { return new FakeRegistrationWindow(p); });
        RegisterWindowClass(QString::fromLatin1(PreparationsWindowClass),
                            [](QWidget* p) -> QWidget* { return new FakePreparationsWindow(p); });
    }

    DbSession& journal = module.Journal;
};

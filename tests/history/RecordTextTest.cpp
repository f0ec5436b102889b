// The composed record text of a visit without a stored one: the lines the record tab's
// preview shows for the visit, stored at once under its registration number.
#include "HistoryWindowFixture.h"
#include "support/FindWidget.h"
#include "common/SharedRoutines.h"
#include "history/VisitRecordRules.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QScopeGuard>
#include <QTextBlock>

using namespace historytest;

namespace {

// Checks the record text composed for a visit, line by line, and the row it leaves in YS_BRBL00.
// Choosing a visit without stored text composes one into the preview and stores it in the same
// step, so parameters, ticks and deliberate database faults have to be in place before the visit
// is chosen. Once stored, the text is what the tab loads next time, which is why some tests delete
// the row first. Changes made to the schema or the patient master are undone by scope guards. The
// last two tests call the formatting functions without a window.
class RecordTextTest : public HistoryWindowTest {
protected:
    // Splitting keeps empty lines, so each blank line of the text needs its own QString() in the
    // expected lists.
    static QStringList lines(const QTextEdit* e) { return e->toPlainText().split(u'\n'); }
    // Strips the RTF of the stored text, so that it can be compared with the same list as the
    // preview.
    QStringList storedLines(const QString& regNo)
    {
        const QVariant v = db.scalar({"SELECT BLNR00 FROM YS_BRBL00 WHERE GHH000 = ?", {regNo}});
        return RtfToPlainText(v.toByteArray()).split(u'\n');
    }
    static QString doctorLine(const char* name) { return QString(50, u' ') + u("医师：") + u(name); }
    // digits is the day followed by the hour, ten digits cut as 4, 2, 2 and 2. Empty arguments
    // would give the bare labels that follow-ups and visits without a record row show.
    static QString headerOf(const QString& digits, const QString& dept)
    {
        return u("  ") + digits.mid(0, 4) + u("年") + digits.mid(4, 2) + u("月") + digits.mid(6, 2) + u("日") +
               digits.mid(8, 2) + u("时              科别：") + dept;
    }
};

TEST_F(RecordTextTest, AFollowUpIsComposedFromItsPagesAndStoredWithTheVisitMarked)
{
    // The tick adds three lines between the complaint and the diagnosis: vitals, examination and
    // tongue, making ten lines out of seven. This visit has only a tongue coating, so the tongue
    // line is 舌苔薄黄， with its comma left at the end.
    struct Case {
        const char* name;
        bool examination;
        QStringList expected;
    } cases[] = {
        {"examination unticked", false,
         {u("  年月日时              科别："), u("头痛减轻"), u("  西医诊断：高血压（备注：）"), u("处理："),
          u("继续服药"), QString(), doctorLine("李二")}},
        {"examination ticked", true,
         {u("  年月日时              科别："), u("头痛减轻"), u("    T   37℃,P 76次/分,R17次/分,BP130/ 85mmHg"),
          u("血压130/85"), u("    舌苔薄黄，"), u("  西医诊断：高血压（备注：）"), u("处理："), u("继续服药"), QString(),
          doctorLine("李二")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second pass would load the text stored by the first, and the tick would
        // have no effect on it.
        admin().exec("DELETE FROM YS_BRBL00 WHERE GHH000 = '720002'");
        TfrmYS_Bscx* w = deptOnRecordTab(QStringLiteral("720001"));
        VisitRecordTab* t = Find<VisitRecordTab>(w, "tsJBXX");
        // The box has to be ticked before 720002 is chosen, because choosing it composes and
        // stores the text. The click goes near the left edge, as a check box wider than its label
        // does not react on the empty part.
        if (c.examination)
            QTest::mouseClick(Find<QCheckBox>(t, "ChkTgjc"), Qt::LeftButton, {}, QPoint(5, Find<QCheckBox>(t, "ChkTgjc")->height() / 2));
        EXPECT_EQ(Find<QCheckBox>(t, "ChkTgjc")->isChecked(), c.examination);
        chooseOtherVisit(w, 1);  // 720002, the follow-up
        EXPECT_EQ(lines(Find<QTextEdit>(t, "REdtBlnr")), c.expected);
        EXPECT_TRUE(Find<QTextEdit>(t, "REdtBlnr")->isReadOnly());
        EXPECT_EQ(storedLines(QStringLiteral("720002")), c.expected);
        // The time of storing cannot be predicted, so only its length is compared: 8 characters,
        // as in 08:40:00.
        DbResult q = db.exec("SELECT GHID00, BRID00, CZYS00, CZRQ00, length(CZSJ00) FROM YS_BRBL00 WHERE GHH000 = '720002'");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toLongLong(), 720002);
        EXPECT_EQ(q.value(1).toLongLong(), 710001);
        EXPECT_EQ(q.value(2).toInt(), DrLi) << "the visit's doctor";
        EXPECT_EQ(q.value(3).toString(), today());
        EXPECT_EQ(q.value(4).toInt(), 8);
        // Storing the text also marks the visit in YS_BRBQB0. The mark belongs to the composed
        // visit alone, so 720001, which was shown just before, keeps its 0.
        EXPECT_EQ(s(db.scalar("SELECT SFHC00 FROM YS_BRBQB0 WHERE GHID00 = 720002").toString()), "1");
        EXPECT_EQ(s(db.scalar("SELECT SFHC00 FROM YS_BRBQB0 WHERE GHID00 = 720001").toString()), "0");
        EXPECT_FALSE(db.inTransaction());
        // Each pass needs a new window: the tick box starts unticked again and 720002 is not
        // already the visit shown.
        delete w;
    }
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(RecordTextTest, AVisitWithoutRecordRowGetsTheBlankLinesAndTheUsersName)
{
    // Two blank rows from this parameter plus the empty line that precedes the doctor line in the
    // other composed texts make the three empty strings expected below.
    WsParams.YS_BLBLANKROWS = 2;
    // With no record row to compose from, the doctor line takes the name of the logged-in user.
    Login().CurEmpName = QStringLiteral("值班医生");
    TfrmYS_Bscx* w = deptOnRecordTab(QStringLiteral("720001"));
    chooseOtherVisit(w, 0);  // 720005
    const QStringList expected{u("  年月日时              科别："), QString(), QString(), QString(), doctorLine("值班医生")};
    EXPECT_EQ(lines(Find<QTextEdit>(Find<VisitRecordTab>(w, "tsJBXX"), "REdtBlnr")), expected);
    EXPECT_EQ(storedLines(QStringLiteral("720005")), expected);
}

TEST_F(RecordTextTest, AFirstVisitHasPatientLinesBoldLabelsAndItsDiagnoses)
{
    TfrmYS_Bscx* w = deptOnRecordTab(QStringLiteral("720001"));
    VisitRecordTab* t = Find<VisitRecordTab>(w, "tsJBXX");
    // 720001 has a stored text, so opening the tab does not compose one. BuildRecordText is
    // therefore called directly, on a cleared preview that holds nothing of the stored text.
    Find<QTextEdit>(t, "REdtBlnr")->clear();
    t->BuildRecordText(720001, QStringLiteral("720001"), DrLi);
    const QString day = today();
    // Column widths count a Chinese character as two. 东街1号 takes 7 columns and 29 blanks fill its
    // field to 36; the missing contact leaves 12 blanks. Later diagnoses of a group have 12 blanks
    // in place of the label, and a suspected one gets a question mark.
    const QStringList expected{
        headerOf(day + u("08"), u("心内科")),
        u("姓名:周一      性别:男  年龄:") + FixWidthText(w->HistoryPatient.BRNL00, 6, false) +
            u("职业:教师    电话:13900000001 "),
        u("地址:东街1号") + QString(29, u' ') + u("联系人:") + QString(12, u' '),
        u("主述：头痛三天"),
        u("病史："),
        u("反复头痛三天"),
        u("体格检查："),
        u("    T 36.5℃,P 80次/分,R18次/分,BP120/ 80mmHg"),
        u("心肺未见异常"),
        u("    舌质淡红，舌苔薄白，脉弦"),
        u("辅助检查："),
        u("血常规正常"),
        u("初步诊断："),
        u("  西医诊断：高血压（备注：）"),
        u("            头痛?（备注：）"),
        u("  中医诊断：头风（备注：）"),
        u("处理："),
        u("口服降压药"),
        // The visit's prescription and request.
        u("    西药处方："),
        u("    组  ") + FixWidthText(u("药品名称/规格"), 30, false) + FixWidthText(u("详细用法"), 30, false) +
            FixWidthText(u("总量"), 10, false),
        QString(30, u' ') + QString(250, u'_'),
        u("        ") + FixWidthText(u("硝苯地平片 10mg*24片"), 30, false) + FixWidthText(u("口服"), 30, false) +
            FixWidthText(u("1盒"), 10, false),
        u("    治疗："),
        u("    ") + FixWidthText(u("项目名称"), 46, false) + FixWidthText(u("数量"), 8, false) +
            FixWidthText(u("备注"), 20, false),
        QString(12, u' ') + QString(250, u'_'),
        u("    ") + FixWidthText(u("血常规"), 46, false) + FixWidthText(u("1"), 8, false) + QString(20, u' '),
        QString(),
        doctorLine("张一"),
    };
    EXPECT_EQ(s(lines(Find<QTextEdit>(t, "REdtBlnr")).join(u'\n')), s(expected.join(u'\n')));
    // Bold may be set on the block's character format or on its first fragment, and either counts.
    // The three labels have to be bold, while the 主述 line, which holds label and content together,
    // must not be.
    for (QTextBlock b = Find<QTextEdit>(t, "REdtBlnr")->document()->begin(); b.isValid(); b = b.next()) {
        const bool label = b.text() == u("病史：") || b.text() == u("初步诊断：") || b.text() == u("处理：");
        if (label || b.text() == u("主述：头痛三天")) {
            EXPECT_EQ(b.charFormat().fontWeight() == QFont::Bold || b.begin().fragment().charFormat().fontWeight() ==
                                                                         QFont::Bold,
                      label)
                << s(b.text());
        }
    }
    // The stored row keeps all but its text.
    DbResult q = db.exec("SELECT CZYS00, CZSJ00, BLNR00 FROM YS_BRBL00 WHERE GHH000 = '720001'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), DrZhang);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("08:40:00"));
    EXPECT_EQ(RtfToPlainText(q.value(2).toByteArray()).split(u'\n'), expected);
    // Composing again replaces the text in the existing row, so no second row may appear under the
    // same registration number.
    EXPECT_FALSE(q.next());
}

TEST_F(RecordTextTest, TheHospitalWindowMasksTheDoctorAndTheExportWindowHeadsEveryVisitWithThePatient)
{
    WsParams.YS_QYBLHQYBSSFPBYS = Yn::Yes;
    auto* h = open<TfrmYS_QYBscx>();
    Find<CheckedDatePicker>(h, "DtpQsrq")->setChecked(false);
    enter(Find<QLineEdit>(h, "EditGHH"), QStringLiteral("720001"));
    Find<QTabWidget>(h, "PgConCF")->setCurrentWidget(Find<VisitRecordTab>(h, "tsJBXX"));
    chooseOtherVisit(h, 1);  // 720002, the follow-up of 李二
    // Index 6 is the last of the seven lines a follow-up has with the examination unticked.
    // value() gives an empty string if the text is shorter, so the check fails without crashing.
    EXPECT_EQ(lines(Find<QTextEdit>(Find<VisitRecordTab>(h, "tsJBXX"), "REdtBlnr")).value(6), doctorLine("***"));
    delete h;

    auto* x = open<TfrmYS_MZBLDC>();
    click(Find<QPushButton>(x, "BitBtn1"));
    // The row is searched for by number, so the test does not depend on the order of the export
    // list.
    const int row = rowOf(Find<TDBGridEh>(x, "DBGridEhGH"), "GHH000", QStringLiteral("720003"));
    ASSERT_GE(row, 0);
    Find<QTabWidget>(x, "PgConCF")->setCurrentWidget(Find<VisitRecordTab>(x, "tsJBXX"));
    // The grid needs the focus for the Down keys to reach it. Moving by keys makes the row change
    // as a user would cause it, and the loop ends only if each key advances the current row.
    Find<TDBGridEh>(x, "DBGridEhGH")->setFocus();
    while (GridCurrentRow(Find<TDBGridEh>(x, "DBGridEhGH")) < row)
        QTest::keyClick(Find<TDBGridEh>(x, "DBGridEhGH"), Qt::Key_Down);
    ASSERT_EQ(s(Find<VisitRecordTab>(x, "tsJBXX")->ShownVisit().toString()), "720003");
    const QStringList l = lines(Find<QTextEdit>(Find<VisitRecordTab>(x, "tsJBXX"), "REdtBlnr"));
    ASSERT_GE(l.size(), 3);
    EXPECT_TRUE(l[0].endsWith(u("科别：心内科"))) << s(l[0]);
    EXPECT_TRUE(l[1].startsWith(u("姓名:吴二      性别:女  "))) << s(l[1]);
    EXPECT_TRUE(l[2].startsWith(u("地址:南路3号"))) << s(l[2]);
    EXPECT_EQ(l.last(), doctorLine("张一"));
    // 720003 starts without a stored text, so what is read back here was composed and stored while
    // the window showed it.
    EXPECT_EQ(storedLines(QStringLiteral("720003")), l);
}

TEST_F(RecordTextTest, AFailedStoreIsShownUnderTheHistoryWindowsCaptionInsideTheMainWindow)
{
    // The history window as the program holds it: a child of the main window's area.
    QMainWindow main;
    // The title has to differ from the history window's, or the caption checks below could not
    // tell which of the two named the box.
    main.setWindowTitle(u("门诊医生工作站"));
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto* w = new TfrmYS_Bscx(db);
    w->SetQueryMode(QString::fromUtf8(kScopeDepartment));
    area->addSubWindow(w);
    main.resize(1200, 800);
    main.show();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    admin().exec("DELETE FROM YS_BRBL00 WHERE GHH000 = '720002'");
    // NOT VALID leaves existing rows unchecked, but new ones are still tested, so storing the text
    // of 720002 fails while other visits can be stored.
    admin().exec("ALTER TABLE YS_BRBL00 ADD CONSTRAINT test_no_720002 CHECK (GHH000 <> '720002') NOT VALID");
    const auto back = qScopeGuard([this] { admin().exec("ALTER TABLE YS_BRBL00 DROP CONSTRAINT test_no_720002"); });
    Find<CheckedDatePicker>(w, "DtpQsrq")->setChecked(false);
    enter(Find<QLineEdit>(w, "EditGHH"), QStringLiteral("720001"));
    Find<QTabWidget>(w, "PgConCF")->setCurrentWidget(Find<VisitRecordTab>(w, "tsJBXX"));
    chooseOtherVisit(w, 1);  // 720002, composed and stored
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, -1);
    EXPECT_EQ(s(shown[0].caption), s(w->windowTitle()));
    EXPECT_NE(s(shown[0].caption), "门诊医生工作站");
    EXPECT_FALSE(Find<QTextEdit>(Find<VisitRecordTab>(w, "tsJBXX"), "REdtBlnr")->toPlainText().isEmpty()) << "the composed text stays on screen";
    EXPECT_TRUE(Find<QTextEdit>(Find<VisitRecordTab>(w, "tsJBXX"), "REdtBlnr")->isReadOnly());
    // A failed statement must not leave its transaction open: PostgreSQL would refuse every later
    // statement on the connection until a rollback.
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(RecordTextTest, AComposingErrorLeavesThePreviewReadOnly)
{
    // The stored text has to go first, or the tab would load it and never reach the patient lines
    // that read the renamed column.
    admin().exec("DELETE FROM YS_BRBL00 WHERE GHH000 = '720001'");
    // The patient lines of a first visit read the master's contact columns: one is gone.
    admin().exec("ALTER TABLE BM_BRXXB0 RENAME COLUMN BRLXXM TO BRLXXM_GONE");
    const auto back = qScopeGuard([this] { admin().exec("ALTER TABLE BM_BRXXB0 RENAME COLUMN BRLXXM_GONE TO BRLXXM"); });
    // Composing runs inside this call, so both the deletion and the rename have to come before it.
    TfrmYS_Bscx* w = deptOnRecordTab(QStringLiteral("720001"));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u) << "the composing error's box";
    EXPECT_TRUE(Find<QTextEdit>(Find<VisitRecordTab>(w, "tsJBXX"), "REdtBlnr")->isReadOnly());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM YS_BRBL00 WHERE GHH000 = '720001'").toInt(), 0) << "nothing stored";
}

TEST_F(RecordTextTest, AVisitWhosePatientIsMissingShowsNoneOfThePatientBefore)
{
    TfrmYS_Bscx* w = deptOnRecordTab(QStringLiteral("720001"));
    Find<QTabWidget>(w, "PgConCF")->setCurrentWidget(Find<QWidget>(w, "TSGhxx"));
    // A ticked start date with an empty number turns the search from one visit into the day's
    // visits, which puts two different patients next to each other in the list.
    Find<CheckedDatePicker>(w, "DtpQsrq")->setChecked(true);
    Find<QLineEdit>(w, "EditGHH")->clear();
    click(Find<QPushButton>(w, "BitBtn1"));  // today's visits: 720001 (周一) and 720003 (吴二)
    ASSERT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), (QStringList{"720001", "720003"}));
    ASSERT_EQ(s(w->HistoryPatient.BRXM00), "周一");
    // Moving the master row to another id leaves visit 720003 pointing at patient 710002, who no
    // longer exists there. The list is already loaded, so the gap is met only when the row
    // changes.
    admin().exec("UPDATE BM_BRXXB0 SET BRID00 = 719002 WHERE BRID00 = 710002");
    const auto back = qScopeGuard([this] { admin().exec("UPDATE BM_BRXXB0 SET BRID00 = 710002 WHERE BRID00 = 719002"); });
    Find<TDBGridEh>(w, "DBGridEhGH")->setFocus();
    QTest::keyClick(Find<TDBGridEh>(w, "DBGridEhGH"), Qt::Key_Down);
    ASSERT_EQ(GridCurrentRow(Find<TDBGridEh>(w, "DBGridEhGH")), 1);
    // The id comes from the visit and stays usable for listing that patient's visits, while name,
    // patient line and record number are emptied instead of keeping those of 周一.
    EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "710002") << "the visit's own patient";
    EXPECT_EQ(s(w->HistoryPatient.BRXM00), "");
    EXPECT_EQ(s(Find<QTextEdit>(w, "EditBRXX")->toPlainText()), "");
    EXPECT_EQ(s(Find<QLineEdit>(w, "EditBLH")->text()), "");
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhHisGh"), "GHH000"), QStringList{"720003"}) << "that patient's visits";
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(RecordTextTest, NoVisitComposesNothing)
{
    TfrmYS_Bscx* w = deptOnRecordTab(QStringLiteral("720001"));
    VisitRecordTab* t = Find<VisitRecordTab>(w, "tsJBXX");
    const QString before = Find<QTextEdit>(t, "REdtBlnr")->toPlainText();
    const qlonglong rows = db.scalar("SELECT count(*) FROM YS_BRBL00").toLongLong();
    // The registration number and doctor are real ones, and 720003 has no stored text, so if the
    // id of -1 were ignored the text would change and the row count would grow.
    t->BuildRecordText(QStringLiteral("-1"), QStringLiteral("720003"), DrZhang);
    EXPECT_EQ(Find<QTextEdit>(t, "REdtBlnr")->toPlainText(), before);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM YS_BRBL00").toLongLong(), rows);
}

TEST_F(RecordTextTest, DiagnosisListsFollowTheWindowAndTheCategory)
{
    // The fields are category code, name, suspected flag and note.
    const RecordDiagnosis main{u("3"), u("高血压"), u("1"), u("待查")};
    const RecordDiagnosis sub{u("5"), u("头痛"), u("0"), QString()};
    const RecordDiagnosis odd{u("9"), u("其他"), u("0"), QString()};
    const RecordDiagnosis disease{u("1"), u("头风"), u("1"), QString()};
    const RecordDiagnosis syndrome{u("2"), u("肝阳上亢"), u("0"), QString()};
    const QString twelve(12, u' ');
    // The label 西医诊断： with its two leading blanks is 12 columns wide, which is the indent of later
    // lines; subordinate ones get two more. In the second case code 9 prints no line but still
    // counts as the first row, so 高血压 is indented without a label. In the TCM case code 3 has no
    // place and its row is dropped.
    struct Case {
        const char* name;
        HistoryMember member;
        bool western;
        QList<RecordDiagnosis> rows;
        QStringList expected;
    } cases[] = {
        {"suspected with note, subordinate", HistoryMember::Dept, true, {main, sub},
         {u("  西医诊断：高血压?（备注：待查）"), twelve + u("  头痛（备注：）")}},
        {"an odd first category uses up the label", HistoryMember::Doctor, true, {odd, main},
         {twelve + u("高血压?（备注：待查）")}},
        {"TCM categories", HistoryMember::Hospital, false, {disease, syndrome, main},
         {u("  中医诊断：头风?（备注：）"), twelve + u("  肝阳上亢（备注：）")}},
        {"export: bracketed mark, no note", HistoryMember::Export, true, {main, sub},
         {u("  西医诊断：高血压(?)"), twelve + u("  头痛")}},
        {"one patient: the same", HistoryMember::Patient, false, {disease},
         {u("  中医诊断：头风(?)")}},
        {"no rows", HistoryMember::Dept, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordDiagnosisLines(c.rows, c.member, c.western), c.expected);
    }
}

TEST_F(RecordTextTest, FixedColumnsCutWithoutSplittingACharacter)
{
    // The name field has 10 columns: a and four Chinese characters take 9, a fifth would need 11,
    // so it is dropped and one blank fills the field. The 15-digit telephone number is cut to 12.
    t_Brxx p;
    p.BRXM00 = u("a欧阳诸葛长");
    p.BRXB00 = u("男");
    p.BRNL00 = u("45岁");
    p.BRZY00 = u("教师");
    const QStringList l = HistoryPatientLines(p, RecordContact{u("东街1号"), u("139000000011234"), u("王五")});
    EXPECT_EQ(l.value(0), u("姓名:a欧阳诸葛 性别:男  年龄:45岁  职业:教师    电话:139000000011"));
    EXPECT_EQ(l.value(1), u("地址:东街1号") + QString(29, u' ') + u("联系人:王五") + QString(8, u' '));
    // Vitals keep their labels and right-aligned widths even when empty: the temperature has 5
    // columns, so 37 is printed after three blanks. The tongue line instead disappears when it has
    // no values, and trims the blanks around those it has.
    CaseRecord r;
    EXPECT_EQ(RecordVitalsLine(r), u("    T     ℃,P   次/分,R  次/分,BP   /   mmHg")) << "blank columns";
    EXPECT_EQ(RecordTongueLine(r), QString());
    r.MX0000 = u(" 弦 ");
    EXPECT_EQ(RecordTongueLine(r), u("    脉弦"));
}

}  // namespace

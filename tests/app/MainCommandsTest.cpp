// Every command of the main window's action list: what it does when the doctor chooses
// it (a window opened by name, a dialog run modally, a new window at every execution, a
// handler of the main window's own) and which module it stands for in the rights pass.
// The expected table is the command table of the workstation's design, in list order.
#include "app/MainWindow.h"
#include "core/ApplicationEnd.h"
#include "login/Credentials.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowServices.h"
#include "outside/OutsideLibrary.h"
#include "support/BuildFolders.h"
#include "support/TestText.h"
#include "widgets/TfrmYS_UserCheck.h"
#include "MainWindowFixture.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolBar>

#include <map>
#include <set>

namespace {

// The kind decides how a row's target is read and what the command test expects. An opened window
// is given by its object name, a modal dialog and a new-each window by their class name, and a
// command handled by the main window itself has an empty target.
enum Kind { Opens, RunsModally, NewEach, Own };

// One row ties three things together: the action's object name, which SetUp also stores as the
// module's inner name, the caption with its accelerator, and the menu category. A spelling changed
// here changes both the module rows written to the database and the expected values.
struct Row {
    const char* name;
    const char* caption;
    const char* category;
    Kind kind;
    const char* target;
};

// The position of a row carries meaning. SetUp turns it into a module code, and the rights test
// grants the even positions, so a row inserted in the middle flips the rights of the rows behind
// it. The tests that name row 6, 9, 35, 92 or 93 would then expect the wrong state, and T_Ywzhcx
// has to stay on an even row.
const Row kRows[] = {
    {"YS_S_XZMFH0", "新增免费号", "处方管理", Opens, "FrmYS_GH_MFH"},
    {"W_PP", "平铺", "窗口", Own, ""},
    {"W_CloseAllWins", "关闭所有子窗口", "窗口", Own, ""},
    {"W_CD", "重叠", "窗口", Own, ""},
    {"P_YSKCF", "病人就诊(&P)", "处方管理", Opens, "frmYS_CFLR"},
    {"T_Brjbxx", "病人基本信息(&S)", "查询", Opens, "frmYS_BRXXCX"},
    {"P_YJXMZX", "诊疗项目执行(&S)", "处方管理", Opens, "frmYJ_XMZX"},
    {"S_Options", "选项(&O)", "系统", Own, ""},
    {"T_Jsbl", "检索病历(&C)", "查询", Opens, "frmYS_JSBL"},
    {"T_Ywzhcx", "药物综合查询(&M)", "查询", Opens, "frmYS_YWZHCX"},
    {"T_BQCWCX", "病区空床查询(&Q)", "查询", Opens, "frmYS_BQCWCX"},
    {"YS_S_YSSRTJ", "医师收入统计", "统计", Opens, "frmMZSF_YSGZL0_TJ0000"},
    {"T_Ysgzl", "医师工作量(&D)", "统计", Opens, "frmYS_GZL"},
    {"T_Ksgzl", "科室工作量(&K)", "统计", Opens, "frmYS_KSGZL"},
    {"T_QYgzl", "全院工作量(&A)", "统计", Opens, "frmYs_QYGzl"},
    {"P_ZYSQ", "住院申请(&A)", "处方管理", Opens, "frmYS_ZYSQ"},
    {"T_Hsgzl", "护士工作量(&N)", "统计", Own, ""},
    {"T_Srtj", "医师工作量统计(&I )", "统计", Own, ""},
    {"S_Mbsz", "医师处方模板(&M)", "系统", Opens, "frmYs_Gryzmbwh"},
    {"S_YScyysz", "医师常用药(&N )", "系统", Opens, "frmYS_SZYSCYYP"},
    {"S_KScyysz", "科室常用药(&L )", "系统", Opens, "frmYS_SZKSCYYP"},
    {"S_Z_Zdclwh", "诊断处理模板(&W)", "系统", Opens, "frmYS_ZDCLWH"},
    {"S_ZDWH", "字典维护(&Z)", "系统", Own, ""},
    {"S_Z_Zdzdsz", "西医疾病诊断别名(&D)", "系统", Opens, "frmYs_Zdzdwh"},
    {"S_Z_Zdmssz", "辅助医嘱设置(&M)", "系统", Opens, "frmYS_ZDMS"},
    {"S_Z_Ypyfsz", "药品用法设置(&Y)", "系统", Opens, "frmYS_YPYF"},
    {"S_Z_Pslbsz", "皮试类别设置(&S)", "系统", Opens, "frmYS_PS"},
    {"S_Z_Ypyfsmsz", "用法说明设置(&N)", "系统", Opens, "frmYS_YPYFSM"},
    {"S_ICK_Select", "IC卡类型设置(&K)", "系统", Opens, "frmICK_DKJXX"},
    {"S_XMGZDY", "项目规则设置(&G)", "系统", RunsModally, "TfrmBQ_Fjxmgzdy"},
    {"S_SZCS", "系统参数设置(&O)", "系统", RunsModally, "TfrmYs_SysParams"},
    {"S_YSCYZD", "医师常用诊断", "系统", Opens, "frmBQ_YSCYJBWH"},
    {"S_KSCYZD", "科室常用诊断(&B)", "系统", Opens, "frmBQ_KSCYJBWH"},
    {"P_THSQ", "退号申请(&R)", "处方管理", Opens, "frmYS_THSQ"},
    {"P_JYSQ", "借药申请(&J)", "处方管理", Opens, "frmBQ_JYSQWH"},
    {"P_LYSQ", "领药申请(&L)", "处方管理", Opens, "frmBQ_LYSQWH"},
    {"P_JGCK", "检验结果查看(&M)", "处方管理", Own, ""},
    {"T_QYBLJS", "全院病历检索(&J)", "查询", Opens, "frmYS_QYBLJS"},
    {"YS_P_BRHZCL", "病人候诊处理", "处方管理", Own, ""},
    {"YS_S_CYZLXMWH", "医师常用诊疗项目", "系统", Opens, "frmYs_Szyscyzlxm"},
    {"YS_S_YPXHZYWH", "药品相互作用维护", "系统", Opens, "frmYs_Ypxhzywh"},
    {"YS_S_ZYJBZDWH", "中医疾病编码字典维护", "系统", Opens, "frmYs_Zyjbzdwh"},
    {"YS_Q_YPKCCX", "药品库存查询", "查询", Opens, "frmBQ_QueryYpkc"},
    {"YS_Q_ZLZDCX", "诊疗字典查询", "查询", Opens, "frmYs_QueryZlzd"},
    {"YS_Q_YPBMCX", "药品别名查询", "查询", Opens, "frmYs_Ypbmcx"},
    {"YS_Q_YDCX", "药典查询", "查询", Opens, "frmYs_YDCX"},
    {"YS_Q_PCCX", "频次字典查询", "查询", Opens, "frmYs_Pccx"},
    {"YS_S_ZYJBBMWH", "中医疾病别名维护", "系统", Opens, "frmYs_Zyjbbmwh"},
    {"YS_S_ZYZHZDWH", "中医证候编码字典维护", "系统", Opens, "frmYs_Zyzhzdwh"},
    {"YS_S_ZYZHBMWH", "中医证候别名维护", "系统", Opens, "frmYs_Zyzhbmwh"},
    {"YS_S_ZYZFZDWH", "中医治法编码字典维护", "系统", Opens, "frmYs_Zyzfzdwh"},
    {"YS_S_ZYZFBMWH", "中医治法别名维护", "系统", Opens, "frmYs_Zyzfbmwh"},
    {"YS_S_XGDRSHS", "修改当前应诊单元限号数", "系统", RunsModally, "TfrmYs_Xgdrxhs"},
    {"YS_S_ZSQH", "诊室切换", "系统", RunsModally, "TFrmCKSZ"},
    {"YS_S_SZZSZT", "设置诊室状态", "系统", RunsModally, "TFrmCKZTSZ"},
    {"YS_Q_BSCX", "全院病史查询", "查询", NewEach, "TfrmYS_QYBscx"},
    {"YS_S_TSZFJWH", "特殊字符集维护", "系统", RunsModally, "TFrmYs_Tszfjwh"},
    {"YS_S_GXHSZ", "个性化设置", "系统", Own, ""},
    {"YS_S_KSTJXMWH", "科室体检项目维护", "系统", Opens, "frmYs_Kstjxmwh"},
    {"YS_S_QYTJXMWH", "全院体检项目维护", "系统", Opens, "frmYs_QYtjxmwh"},
    {"YS_S_QYBLDYWH", "全院病历短语维护", "系统", Opens, "frmYs_Qybldywh"},
    {"YS_S_KSBLDYWH", "科室病历短语维护", "系统", Opens, "frmYs_Ksbldywh"},
    {"YS_S_GRBLDYWH", "个人病历短语维护", "系统", Opens, "frmYs_Grbldywh"},
    {"YS_S_QYBLDXMBWH", "全院病历单项模板维护", "系统", Opens, "frmYs_QyBldxmbwh"},
    {"YS_S_KSBLDXMBWH", "科室病历单项模板维护", "系统", Opens, "frmYs_KsBldxmbwh"},
    {"YS_S_GRBLDXMBWH", "个人病历单项模板维护", "系统", Opens, "frmYs_GrBldxmbwh"},
    {"YS_S_QYBLMBWH", "全院整体病历模板维护", "系统", Opens, "frmYs_QyBlmbwh"},
    {"YS_S_KSBLMBWH", "科室整体病历模板维护", "系统", Opens, "frmYs_KsBlmbwh"},
    {"YS_S_GRBLMBWH", "个人整体病历模板维护", "系统", Opens, "frmYs_GrBlmbwh"},
    {"YS_S_ZLDCYP", "治疗项目带出药品设置", "系统", Opens, "frmYs_Zldcyp"},
    {"YS_P_YJSQDJJ", "诊疗申请单估价", "处方管理", Opens, "frmYJ_xmjj"},
    {"YS_S_KSCFMBWH", "科室处方模板", "系统", Opens, "frmYs_Ksyzmbwh"},
    {"YS_S_QYCFMBWH", "全院处方模板", "系统", Opens, "frmYs_Qyyzmbwh"},
    {"YS_S_BBZDWH", "标本字典维护", "系统", Opens, "frmBQ_BBZDWH"},
    {"YS_Q_CFCX", "处方诊疗查询", "查询", Opens, "frmYS_CFCX"},
    {"YS_Q_ZLGZLTJ", "诊疗工作量统计", "统计", Opens, "frmYj_QueryZlgzl"},
    {"YS_S_KSCYZLXM", "科室常用诊疗项目", "系统", Opens, "frmYs_Szkscyzlxm"},
    {"YS_S_PSDCYP", "皮试带出药品维护", "系统", Opens, "frmYs_Psdcyp"},
    {"YS_S_XZGH00", "新增挂号(&N)", "处方管理", RunsModally, "TfrmYS_GH_Mul"},
    {"YS_P_GDSWSTJK", "Velmor省卫生厅接口", "处方管理", RunsModally, "TfrmYS_Wstjk"},
    {"YS_Q_YBSFXM", "医保项目查询", "查询", Opens, "frmYS_YBSFXM"},
    {"YS_S_ZYZDWH", "中药织袋维护", "系统", Opens, "frmYs_zyzdwh"},
    {"I_XMCX", "项目冲销(&K)", "-", Opens, "frmYJ_XMCX"},
    {"ys_lisjk", "LIS查询接口", "-", Own, ""},
    {"YS_S_ghth", "门诊病人挂号退号", "系统", NewEach, "TfrmMZSF_BRGH00_Edit00"},
    {"YS_Q_ydxycx", "新药查询", "查询", Opens, "frmYS_ydxycx"},
    {"YF_YPSL", "药房药品申领", "处方管理", Opens, "frmYF_YPCK"},
    {"YS_Q_KSBSCX", "科室病史查询", "查询", NewEach, "TfrmYS_Bscx"},
    {"YS_Q_BRBSCX", "本医生病史查询", "查询", Opens, "frmYS_BYSBscx"},
    {"QY_YS_BSCX", "全院病史查询", "查询", Own, ""},
    {"YS_SFXMTJ", "YS_SFXMTJ", "统计", NewEach, "TFrmYJ_SfxmTj"},
    {"YYSFXMCX", "YYSFXMCX", "查询", NewEach, "Tfrmyj_yysfxmcx"},
    {"YS_GHXG", "YS_GHXG", "处方管理", NewEach, "TfrmMZYS_BRGH00_Edit00"},
    {"YJ_YJYWCX", "医技业务查询", "查询", NewEach, "TfrmYJ_QueryYw"},
    {"act_GYWPLY", "供应室物品申领", "处方管理", Opens, "frmGY_WPLYDJ"},
    {"actWPSLCX", "物品申领查询", "查询", Opens, "frmGY_LYWPCX"},
    {"actWPHSSQ", "供应室物品回收申请", "处方管理", Opens, "frmGY_WPHSSQ"},
    {"actMZBLDC", "门诊病历导出", "处方管理", Opens, "frmYS_MZBLDC"},
    {"actBLDCRZ", "门诊病历导出日志", "查询", Opens, "frmYS_BLDCRZ"},
    {"YS_S_XMSQDWH", "医生项目申请单维护", "系统", Opens, "frmYS_SQDWH0"},
    {"YS_S_GHZDDCZLXMWH", "挂号带出诊疗项目", "系统", Opens, "frmYS_GHXMDY"},
    {"YS_P_GGHYXTS", "变更挂号有效天数", "处方管理", RunsModally, "TfrmYJ_Bgghyxts"},
    {"YS_Q_KSKZXXMCX", "科室可执行项目", "查询", Opens, "frmYS_KSKZX0"},
    {"YS_Q_LISJYJGCX", "LIS检验结果查询", "查询", Own, ""},
    {"YS_S_PrintSet", "打印机设置", "系统", Opens, "frmYS_SetupPrinters"},
    {"T_CFPJS", "处方平均数统计", "统计", Opens, "frmZYSF_XMYB_TJ0000"},
    {"YS_Q_YYBRCX", "预约病人查询", "查询", Opens, "frmYS_YYBRCX"},
    {"YS_S_JZGHSJ", "急诊挂号时间段维护", "系统", Opens, "frmYS_JZGHSJ"},
    {"YS_S_GRSQDMBWH", "个人申请单模板维护", "系统", Opens, "frmYs_Grsqdmbwh"},
    {"YS_S_KSSQDMBWH", "科室申请单模板维护", "系统", Opens, "frmYs_Kssqdmbwh"},
    {"YS_S_QYSQDMBWH", "全院申请单模板维护", "系统", Opens, "frmYs_Qysqdmbwh"},
    {"YS_CR_CRBBRXXCX", "传染病病人信息浏览", "查询", Opens, "FrmCR_CRBRXX"},
    {"YS_CX_DTPYCFCX", "当天配药处方查询", "查询", Opens, "FrmYS_DTPYCFCX"},
    {"YS_S_CRBWH", "传染病维护", "系统", Opens, "FrmYS_CRBWH"},
    {"YS_CR_QYCRBBRXX", "全院传染病病人信息浏览", "查询", Opens, "FrmCR_QYCRBRXX"},
    {"YS_CX_YSBZMZRZ", "中医优势病种门诊日志", "查询", Opens, "FrmYS_ZYMZRZ"},
    {"YS_CX_BYSCYBRYPBL", "本医生出院病人药品费用比例", "查询", Opens, "frmYS_BYSCYBRYPBL"},
    {"YS_YGCFCXYBD", "验光处方查询与补打", "查询", Opens, "frmYS_YGCFCXYBD"},
    {"YS_S_CRBZDWH", "ICD9码维护", "系统", Opens, "frmYS_ICDBM"},
    {"act_YSLZCL", "离诊处理", "系统", Own, ""},
    {"YS_QYJBCX", "全院疾病诊断查询", "查询", NewEach, "TfrmYJ_QueryJB"},
    {"YS_KSJBCX", "本科室疾病诊断查询", "查询", NewEach, "TfrmYJ_QueryJB"},
    {"YS_YSJBCX", "本医生疾病诊断查询", "查询", NewEach, "TfrmYJ_QueryJB"},
    {"YS_MZFYGZ", "门诊费用更正处理", "处方管理", Opens, "frmMZSF_FYXX00_TuiFei"},
    {"YS_YSPBCX", "医生排班查询", "查询", Opens, "frmMZSF_YSPBB0"},
    {"YS_YSYYQKB", "YS_YSYYQKB", "统计", NewEach, "TFrmMZSF_YYQKB"},
    {"YS_YYGH00", "预约挂号", "处方管理", NewEach, "TFrmYYGH"},
    {"Action_YS_GZLJL", "医生工作量奖励查询", "统计", Own, ""},
    {"YS_BRGHCL", "病人挂号处理", "处方管理", RunsModally, "TFrmYs_BRGHCL"},
    {"YS_ZYBRZDXXXX", "住院病人诊断详细信息", "查询", NewEach, "TFrmYS_CYBRXXXX"},
    {"YS_TFQR", "病人退费确认", "处方管理", Opens, "FrmYS_TFQR"},
    {"YS_S_GHFZLXM", "挂号费诊疗项目形式维护", "系统", Opens, "frmYS_GHSFXM"},
    {"ActionYS_YYCX", "预约查询", "查询", Opens, "frmYY_YYXXCX"},
    {"ActionYS_XNXGCX", "心脑血管登记查询", "查询", Opens, "FrmYS_XXGJBHZ"},
    {"ActionYS_KFJGCX", "康复结果查询", "查询", Own, ""},
    {"YS_M_MXBBRCX", "慢性病接口", "查询", Own, ""},
    {"ActionYS_PACSJYCX", "影像与检验结果查看", "查询", RunsModally, "TfrmYS_JYPACSCX"},
    {"T_YSGZLTJ_N", "医生工作量统计(新)", "统计", Opens, "frmMZSF_YSGZL0_TJ0000"},
    {"YS_Q_ZDFLCX", "诊断分类查询", "查询", Opens, "frmYS_ICDBMFL"},
    {"YS_S_ICDZDFLWH", "ICD诊断分类维护", "系统", Opens, "frmYS_ICDBMFLWH"},
    {"ActionYS_ZYBRXX", "病人住院信息查询", "查询", Opens, "FrmYS_BRZYXXCX"},
};

// A child window opened by name, designed with the name its command passes.
class NamedChild : public TfrmQueryModel {
public:
    // The object name is what the command test compares with the table after a window comes
    // forward. It is compared in upper case there, because the table mixes spellings such as
    // frmYS_ and frmYs_.
    NamedChild(QWidget* parent, const QString& name) : TfrmQueryModel(parent) { setObjectName(name); }
};

// It carries its class name as object name, so that the name the modal handler gets from
// ModalDialogName can be compared with the row's target.
class NamedDialog : public QDialog {
public:
    NamedDialog(QWidget* parent, const QString& name) : QDialog(parent) { setObjectName(name); }
};

// It keeps the mode it is handed so that a test can read it back. The factories choose it for the
// two registration windows, whose class names both contain BRGH00_Edit00.
class ModeChild : public TfrmQueryModel, public RegistrationModeWindow {
public:
    using TfrmQueryModel::TfrmQueryModel;
    void SetMode(const QString& m) override { mode = m; }
    QString mode;
};

// It stands in for TfrmYS_Bscx alone. The similarly named TfrmYS_QYBscx does not match the exact
// comparison in registerTargets and becomes a ScopeChild.
class QueryModeChild : public TfrmQueryModel, public HistoryQueryModeWindow {
public:
    using TfrmQueryModel::TfrmQueryModel;
    void SetQueryMode(const QString& m) override { mode = m; }
    QString mode;
};

// Takes the scope as the diagnosis windows do before they show.
class ScopeChild : public TfrmQueryModel, public DiagnosisScopeWindow {
public:
    using TfrmQueryModel::TfrmQueryModel;
    void SetDiagnosisScope(const QString& s) override { scope = s; }
    QString scope;
};

// The tests share one pattern: SetUp writes a module row for each table row and logs in employee
// 0, a test then changes grants, settings or window classes as it needs, and show() builds the
// main window from that state. Commands are triggered on its actions, and their effect is read
// from the MDI area, the made counter, the message boxes or the call log.
class MainCommandsTest : public MainWindowFixture {
protected:
    MainCommandsTest() : MainWindowFixture(QStringLiteral("main_commands_rows")) {}
    void SetUp() override
    {
        // Rows left by a run that stopped before its TearDown would otherwise stand beside the
        // ones inserted below, under the same module codes.
        clear();
        ResetEndApplication();
        // Every command is a module of the program; employee 0 may use them all.
        int code = 0;
        // The code is the 1-based position padded to three digits, so the first row becomes 8C001
        // and T_Jsbl, the ninth, 8C009. EachCommandFollowsItsModule rebuilds the same codes to
        // grant modules, so both formats must stay equal. The last column is the switch, here on
        // for every module.
        for (const Row& r : kRows)
            db.exec({"insert into XT_XTMK00(MKDM00,MKNBMC,MKWBMC,XTDM00,BZ0000) values(?,?,?,'8','1')",
                    {QStringLiteral("8C%1").arg(++code, 3, 10, QLatin1Char('0')), QString::fromUtf8(r.name),
                     QString::fromUtf8(r.caption)}});
        logIn(0, QStringLiteral("管理员"));
        qputenv("MZYS_FAKE_LOG", QFile::encodeName(folder.filePath(QStringLiteral("calls.log"))));
    }
    void TearDown() override
    {
        // The handlers the tests install capture local variables of the test body by reference.
        // Those are gone by now, so the handler is taken out before anything else here could reach
        // it.
        SetModalHandler({});
        logOut();
        clear();
        qunsetenv("MZYS_FAKE_LOG");
        ResetEndApplication();
    }
    // It runs before and after each test and therefore has to cover whatever any of them inserts:
    // the modules by their 8C prefix, however many rows the table has, the grants of group T_CMD,
    // and employee 9903 with the group membership.
    void clear()
    {
        db.exec("delete from XT_XTMK00 where MKDM00 like '8C%'");
        db.exec("delete from XT_ZBQX00 where ZBDM00='T_CMD'");
        db.exec("delete from XT_YHZB00 where YGBH00=9903");
        db.exec("delete from BM_YGBM00 where YGBH00=9903");
    }
    // Registers a window for every command's target, counting what each factory makes.
    void registerTargets()
    {
        for (const Row& r : kRows) {
            const QString target = QString::fromUtf8(r.target);
            switch (r.kind) {
            case Opens:
                // The table gives the name of an opened window, while the registry wants its
                // class, which is the name with a T in front: frmYS_CFLR is registered as
                // TfrmYS_CFLR. The target is captured by value because the local string ends with
                // the loop pass, long before the factory runs.
                RegisterWindowClass(QStringLiteral("T") + target, [this, target](QWidget* parent) {
                    ++made[target.toUpper()];
                    return new NamedChild(parent, target);
                });
                break;
            case RunsModally:
                RegisterWindowClass(target, [this, target](QWidget* parent) {
                    ++made[target.toUpper()];
                    return new NamedDialog(parent, target);
                });
                break;
            case NewEach:
                // TfrmYJ_QueryJB stands in three rows and is registered three times. That does no
                // harm, because the three factories behave alike and count under the same key.
                RegisterWindowClass(target, [this, target](QWidget* parent) -> QWidget* {
                    ++made[target.toUpper()];
                    QWidget* w = nullptr;
                    if (target.contains(QStringLiteral("BRGH00_Edit00")))
                        w = new ModeChild(parent);
                    else if (target == QStringLiteral("TfrmYS_Bscx"))
                        w = new QueryModeChild(parent);
                    else
                        w = new ScopeChild(parent);
                    // These windows get no object name here, so the class they were made for is
                    // noted as a property. childrenMadeAs finds them by it, with an exact,
                    // case-sensitive comparison.
                    w->setProperty("madeAs", target);
                    return w;
                });
                break;
            case Own:
                break;
            }
        }
    }
    // The employee, the grants and the modules' switches have to be in place before this call,
    // since the tests look at the enabled and visible state of the actions right after it.
    TfrmMain* show()
    {
        main = CreateMainWindow(*frmDB);
        return main;
    }
    QList<QWidget*> childrenMadeAs(const QString& cls) const
    {
        QList<QWidget*> found;
        // Creation order makes the result predictable: value(0) is the oldest window of that class
        // and last() the newest. With the default order a click or an activation could change
        // which one a test gets.
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList(QMdiArea::CreationOrder))
            if (sub->widget() && sub->widget()->property("madeAs").toString() == cls)
                found << sub->widget();
        return found;
    }
    int children() const { return int(main->mdiArea()->subWindowList().size()); }
    void closeChildren()
    {
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            sub->close();
        // A closed sub window is deleted through a deferred delete, which waits for the event
        // loop. Sending these events by hand makes the windows really go away, so that children()
        // is 0 for the next step.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // It returns one entry per logged call. A log that does not exist yet gives an empty list, so
    // a test can check that nothing was called without creating the file first.
    QStringList calls() const
    {
        QFile f(folder.filePath(QStringLiteral("calls.log")));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    void installFake(const char* fake, const QString& windowsName)
    {
        ASSERT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_") + QLatin1String(fake) + QStringLiteral(".so"),
                                OutsideLibraryPath(windowsName)));
    }

    // The keys are class or window names in upper case. Reading a key that was not counted yet
    // gives 0, so a window that was not created shows up as a failed comparison and not as an
    // error.
    std::map<QString, int> made;
};

TEST_F(MainCommandsTest, TheListHoldsEveryCommandInOrderWithItsCaptionAndCategory)
{
    show();
    const QList<QAction*> actions = main->ActionListMenu();
    // The loop below uses the action's index for kRows, so a differing count has to end the test
    // here before it reads past the table.
    ASSERT_EQ(actions.size(), int(std::size(kRows)));
    for (int i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(kRows[i].name);
        EXPECT_EQ(s(actions[i]->objectName()), kRows[i].name);
        // The caption is compared through a property and not through the action's text. The menu
        // items can show a text of their own, as the rights test checks for YYSFXMCX.
        EXPECT_EQ(s(actions[i]->property("commandCaption").toString()), kRows[i].caption);
        EXPECT_EQ(s(actions[i]->property("category").toString()), kRows[i].category);
    }
    // Granted (employee 0 holds every module) but designed hidden.
    EXPECT_TRUE(main->action("P_JYSQ")->isEnabled());
    ASSERT_NE(main->menuItem("P_JYSQ_Item"), nullptr);
    EXPECT_FALSE(main->menuItem("P_JYSQ_Item")->isVisible());
}

TEST_F(MainCommandsTest, EachCommandOpensRunsOrCreatesItsWindow)
{
    registerTargets();
    QStringList modals;
    // The handler answers in place of the dialog's own event loop, which would wait for a user. It
    // records which dialog was asked for and accepts it at once.
    SetModalHandler([&](QWidget* d) {
        modals << ModalDialogName(d);
        return int(QDialog::Accepted);
    });
    show();
    // Windows opened while the main window starts would be counted by children() below, so the
    // area is emptied before the first command.
    closeChildren();
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        const QString target = QString::fromUtf8(r.target);
        QAction* a = main->action(QString::fromUtf8(r.name));
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled()) << "employee 0 may use every command";
        // The counters start afresh for each row. The three diagnosis queries share
        // TfrmYJ_QueryJB, so without this the second of them would find 4 windows made where 2 are
        // expected.
        made.clear();
        modals.clear();
        switch (r.kind) {
        case Opens: {
            a->trigger();
            EXPECT_TRUE(main->IsMDIChildOpen(target));
            EXPECT_EQ(s(main->mdiArea()->activeSubWindow()->widget()->objectName().toUpper()), s(target.toUpper()));
            // The second trigger is the real check for this kind: the counter must stay at 1 and
            // the area must still hold one window.
            a->trigger();
            EXPECT_EQ(made[target.toUpper()], 1) << "the open window comes forward, no second one";
            EXPECT_EQ(children(), 1);
            break;
        }
        case RunsModally: {
            a->trigger();
            EXPECT_EQ(modals, QStringList{target});
            EXPECT_EQ(made[target.toUpper()], 1);
            EXPECT_EQ(children(), 0);
            // The dialog is freed by a deferred delete, so the pending deletes are carried out
            // before the main window is searched for leftovers.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(main->findChildren<NamedDialog*>().size(), 0) << "the dialog frees itself";
            break;
        }
        case NewEach: {
            a->trigger();
            a->trigger();
            EXPECT_EQ(made[target.toUpper()], 2);
            EXPECT_EQ(childrenMadeAs(target).size(), 2) << "a new window at every execution";
            break;
        }
        // Commands of this kind are not triggered here. For them this test checks that the action
        // exists and is enabled, and what they do is left to tests of their own.
        case Own:
            break;
        }
        EXPECT_EQ(boxes.pending(), 0u);
        closeChildren();
    }
}

// The new windows get what their subsystems read: the registration mode, the history
// scope and its caption, the diagnosis scopes.
TEST_F(MainCommandsTest, NewWindowsGetTheirModeOrScope)
{
    registerTargets();
    show();
    closeChildren();
    main->action("YS_S_ghth")->trigger();
    main->action("YS_GHXG")->trigger();
    // value(0) gives a null pointer when no such window was made, and the cast passes it on, so
    // the assertion below reports the failure where an index access would crash.
    auto* back = dynamic_cast<ModeChild*>(childrenMadeAs("TfrmMZSF_BRGH00_Edit00").value(0));
    auto* edit = dynamic_cast<ModeChild*>(childrenMadeAs("TfrmMZYS_BRGH00_Edit00").value(0));
    ASSERT_TRUE(back && edit);
    EXPECT_EQ(s(back->mode), "挂号退号");
    EXPECT_EQ(s(edit->mode), "挂号修改");

    main->action("YS_Q_KSBSCX")->trigger();
    auto* history = dynamic_cast<QueryModeChild*>(childrenMadeAs("TfrmYS_Bscx").value(0));
    ASSERT_TRUE(history);
    EXPECT_EQ(s(history->mode), "科室病史查询");
    // The title begins with a blank while the mode handed over has none, so the two texts are
    // compared separately.
    EXPECT_EQ(s(history->windowTitle()), " 科室病史查询");

    const struct {
        const char* command;
        const char* scope;
    } scopes[] = {{"YS_QYJBCX", "QY"}, {"YS_KSJBCX", "KS"}, {"YS_YSJBCX", "YS"}};
    for (const auto& c : scopes) {
        main->action(c.command)->trigger();
        // The windows of the earlier passes stay open and belong to the same class, so the one
        // just made is the last in creation order: at the second command there are two, and the
        // newest is wanted.
        auto* w = dynamic_cast<ScopeChild*>(childrenMadeAs("TfrmYJ_QueryJB").last());
        ASSERT_TRUE(w);
        EXPECT_EQ(s(w->scope), c.scope) << c.command;
    }
    main->action("YS_ZYBRZDXXXX")->trigger();
    auto* inpatient = dynamic_cast<ScopeChild*>(childrenMadeAs("TFrmYS_CYBRXXXX").value(0));
    ASSERT_TRUE(inpatient);
    EXPECT_EQ(s(inpatient->scope), "QY");
}

// A command is enabled exactly when its module is granted and switched on; its item
// and toolbar button go with it.
TEST_F(MainCommandsTest, EachCommandFollowsItsModule)
{
    db.exec("insert into XT_YHZB00(YGBH00,ZBDM00) values(9903,'T_CMD')");
    std::set<std::string> granted;
    int i = 0;
    for (const Row& r : kRows) {
        // Counting starts at 1 as in SetUp, so that the code names the module of this very row.
        // Even rows are granted: W_PP is row 2 and gets 8C002, while P_YSKCF in row 5 stays
        // refused.
        ++i;
        const QString code = QStringLiteral("8C%1").arg(i, 3, 10, QLatin1Char('0'));
        if (i % 2 == 0) {
            db.exec({"insert into XT_ZBQX00(XTDM00,ZBDM00,MKDM00) values('8','T_CMD',?)", {code}});
            granted.insert(r.name);
        }
    }
    // Granted but switched off: refused to everyone but employee 0.
    db.exec("update XT_XTMK00 set BZ0000='0' where MKNBMC='T_Ywzhcx'");
    // T_Ywzhcx is row 10 and was granted in the loop, so it is the switch alone that must disable
    // it. On an odd row it would be refused anyway, and this part would prove nothing.
    granted.erase("T_Ywzhcx");
    Login().CurEmpNo = 9903;
    show();
    std::set<std::string> enabled;
    for (QAction* a : main->ActionListMenu())
        if (a->isEnabled())
            enabled.insert(s(a->objectName()));
    // Comparing whole sets catches both directions at once: a command enabled without a grant and
    // a granted one left disabled.
    EXPECT_EQ(enabled, granted);
    // The quick toolbar: T_Jsbl (row 9, odd) is refused, T_Brjbxx (row 6) granted.
    EXPECT_FALSE(main->action("T_Jsbl")->isVisible());
    EXPECT_TRUE(main->action("T_Brjbxx")->isVisible());
    // An item with a caption of its own follows its command: YYSFXMCX (row 92) is
    // granted, YS_GHXG (row 93) refused.
    EXPECT_TRUE(main->menuItem("YYSFXMCX_Item")->isVisible());
    // The item shows its own wording although the command's caption is the bare name YYSFXMCX.
    // Visibility follows the command, the text does not.
    EXPECT_EQ(s(main->menuItem("YYSFXMCX_Item")->text()), "收费项目查询");
    EXPECT_FALSE(main->menuItem("YS_GHXG_Item")->isVisible());
    EXPECT_EQ(s(main->menuItem("YS_GHXG_Item")->text()), "医生挂号修改");
    EXPECT_FALSE(main->action("YS_S_ghth")->isVisible());
    // The loan request's item (row 35, refused here) stays hidden as designed, granted or not.
    EXPECT_FALSE(main->menuItem("P_JYSQ_Item")->isVisible());
}

TEST_F(MainCommandsTest, CommandsWithoutHandlerDoNothing)
{
    // With a window registered for each target, a command that did open or run one would show up
    // in children() or in the modal count.
    registerTargets();
    int modals = 0;
    SetModalHandler([&](QWidget*) {
        ++modals;
        return int(QDialog::Accepted);
    });
    show();
    closeChildren();
    for (const char* name : {"S_Options", "T_Hsgzl", "T_Srtj", "S_ZDWH", "YS_P_BRHZCL", "YS_S_GXHSZ", "QY_YS_BSCX",
                             "YS_Q_LISJYJGCX"}) {
        main->action(name)->trigger();
        EXPECT_EQ(children(), 0) << name;
    }
    EXPECT_EQ(modals, 0);
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(MainCommandsTest, WindowCommandsTileCascadeAndCloseLastFirst)
{
    RegisterWindowClass("TfrmA", [](QWidget* p) { return new NamedChild(p, "frmA"); });
    RegisterWindowClass("TfrmB", [](QWidget* p) { return new NamedChild(p, "frmB"); });
    show();
    // Tiling and cascading work on the size of the area, so the main window has to be laid out on
    // screen before the geometries are compared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    closeChildren();
    main->OpenWindow("frmA");
    main->OpenWindow("frmB");
    // The list is taken in creation order, so the first entry is frmA and the second frmB. The
    // expected closing order at the end rests on this.
    const auto subs = main->mdiArea()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(subs.size(), 2);
    main->action("W_PP")->trigger();
    EXPECT_FALSE(subs[0]->geometry().intersects(subs[1]->geometry())) << "tiled side by side";
    main->action("W_CD")->trigger();
    EXPECT_TRUE(subs[0]->geometry().intersects(subs[1]->geometry())) << "cascaded over each other";
    EXPECT_NE(subs[0]->geometry().topLeft(), subs[1]->geometry().topLeft());

    QStringList closed;
    for (QMdiSubWindow* sub : subs)
        QObject::connect(sub->widget(), &QObject::destroyed, [&closed, name = sub->widget()->objectName()] {
            closed << name;
        });
    main->action("W_CloseAllWins")->trigger();
    // The deletes are carried out in the order in which they were posted, so the order of the
    // destroyed signals shows the order of closing: frmB, opened last, goes first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(children(), 0);
    EXPECT_EQ(closed, (QStringList{"frmB", "frmA"}));
}

TEST_F(MainCommandsTest, LaboratoryCommandsCallTheirLibraries)
{
    installFake("ZhifangLisIntf", QStringLiteral("ZhifangLisIntf.dll"));
    installFake("QueryResult", QStringLiteral("QueryResult.dll"));
    Login().CurEmpNo = 9903;
    db.exec("insert into XT_ZBQX00(XTDM00,ZBDM00,MKDM00) select '8','T_CMD',MKDM00 from XT_XTMK00 where MKDM00 like '8C%'");
    db.exec("insert into XT_YHZB00(YGBH00,ZBDM00) values(9903,'T_CMD')");
    show();
    // Without "Result.ini" beside the program the result viewer is not there.
    main->action("P_JGCK")->trigger();
    EXPECT_TRUE(calls().isEmpty());
    // An empty file is enough here, since the command is expected to work as soon as the file
    // exists.
    QFile ini(ProgramFile(QStringLiteral("Result.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.close();
    main->action("P_JGCK")->trigger();
    EXPECT_EQ(calls(), QStringList{"QueryJyResult||||#1"});

    // The log grows with each call. Removing it leaves the next command's entry as the single
    // line, which the count below relies on.
    QFile::remove(folder.filePath(QStringLiteral("calls.log")));
    main->action("ys_lisjk")->trigger();
    const QStringList lis = calls();
    ASSERT_EQ(lis.size(), 1);
    // Only the beginning and the end of the entry are compared, so the part between them is left
    // open.
    EXPECT_TRUE(lis[0].startsWith(QStringLiteral("QueryJgFromLis|"))) << s(lis[0]);
    // The employee and the department, then nine empty texts and the flag.
    EXPECT_TRUE(lis[0].endsWith(QStringLiteral("|9903|101||||||||||0|#1"))) << s(lis[0]);
}

TEST_F(MainCommandsTest, TheChronicInterfaceRunsOnlyWhenSwitchedOn)
{
    installFake("Chronicdisease", QStringLiteral("Chronicdisease.dll"));
    show();
    // The setting is changed while the same main window stays open, so the test also requires the
    // command to read it at each execution and not once at creation.
    WsParams.YS_SFSYMXBJK = ChronicDiseaseLink::Off;
    main->action("YS_M_MXBBRCX")->trigger();
    EXPECT_TRUE(calls().isEmpty());
    WsParams.YS_SFSYMXBJK = ChronicDiseaseLink::On;
    main->action("YS_M_MXBBRCX")->trigger();
    ASSERT_EQ(calls().size(), 1);
    EXPECT_TRUE(calls()[0].startsWith(QStringLiteral("MBBRXXCX|"))) << s(calls()[0]);
}

TEST_F(MainCommandsTest, TheRehabilitationViewerStartsWithDepartmentAndEmployee)
{
    Login().CurEmpNo = 9903;
    db.exec("insert into XT_ZBQX00(XTDM00,ZBDM00,MKDM00) select '8','T_CMD',MKDM00 from XT_XTMK00 where MKNBMC='ActionYS_KFJGCX'");
    db.exec("insert into XT_YHZB00(YGBH00,ZBDM00) values(9903,'T_CMD')");
    show();
    // Not there: the doctor is told.
    main->action("ActionYS_KFJGCX")->trigger();
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("无法启动康复结果查看程序KFJGCK.exe，请与系统管理员联系！"));

    // A viewer that writes down its arguments, one per line.
    const QString out = folder.filePath(QStringLiteral("kfjgck-args.txt"));
    QFile viewer(ProgramFile(QStringLiteral("KFJGCK")));
    ASSERT_TRUE(viewer.open(QIODevice::WriteOnly));
    // The script writes to a temporary name first and renames the file when it is complete.
    // Without the rename the waiting loop could find the file after the first argument and read
    // half an answer.
    viewer.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"%1.tmp\"\nmv \"%1.tmp\" \"%1\"\n")
                     .arg(out)
                     .toUtf8());
    viewer.close();
    // A newly written file is not executable, and without this right the program could not be
    // started and the error box would appear again.
    viewer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    main->action("ActionYS_KFJGCX")->trigger();
    EXPECT_EQ(boxes.pending(), 0u);
    // The viewer runs on its own; its answer file is complete once it is there.
    QFile args(out);
    // The viewer is a separate process, so the test polls for its file, 1000 times 10 ms or about
    // ten seconds at most. If it does not appear, the open below fails and ends the test.
    for (int i = 0; i < 1000 && !args.exists(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(s(QString::fromUtf8(args.readAll())), "101\n9903\n");
}

TEST_F(MainCommandsTest, TheWorkloadRewardNeedsTheDoctorsSecondPassword)
{
    RegisterWindowClass("TFrmYS_GZLJLCX", [](QWidget* p) { return new NamedChild(p, "FrmYS_GZLJLCX"); });
    // The stored hash is made from the employee number together with the password, so the number
    // passed here has to be the one in the row.
    db.exec({"insert into BM_YGBM00(YGBH00,XKH000,ZWXM00,CZBZ00,BMBH00,YHKL01) values(9903,'9903','孙医生','1',101,?)",
            {GetPasswordHash(9903, "5678")}});
    Login().CurEmpNo = 9903;
    Login().CurCardNo = QStringLiteral("9903");
    db.exec("insert into XT_ZBQX00(XTDM00,ZBDM00,MKDM00) select '8','T_CMD',MKDM00 from XT_XTMK00 where MKNBMC='Action_YS_GZLJL'");
    db.exec("insert into XT_YHZB00(YGBH00,ZBDM00) values(9903,'T_CMD')");
    show();
    // The cases are a wrong password, the right one cancelled, and the right one confirmed with
    // blanks around it, which must still be accepted. The case that opens the window has to stay
    // last, because the window remains open and IsMDIChildOpen would be true for any case after
    // it.
    const struct {
        const char* typed;
        bool confirm;
        const char* box;
        bool opens;
    } cases[] = {{"0000", true, "密码输入有误！", false}, {"5678", false, "", false}, {" 5678 ", true, "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QString caption, label, shownCard;
        // It starts as true, the opposite of what is expected, so the check below also fails if
        // the password dialog did not appear at all.
        bool cardEditable = true;
        // The handler plays the doctor: it notes what the dialog shows, types into the real field
        // and clicks one of the buttons. The result is then the one the dialog set itself. Another
        // kind of dialog is rejected and leaves the noted texts empty, which the checks below
        // report.
        SetModalHandler([&](QWidget* w) {
            auto* d = qobject_cast<TfrmYS_UserCheck*>(w);
            if (!d)
                return int(QDialog::Rejected);
            caption = d->windowTitle();
            label = d->LbUser->text();
            shownCard = d->EdtUser->text();
            cardEditable = !d->EdtUser->isReadOnly();
            QTest::keyClicks(d->EdtPasswd, QString::fromUtf8(c.typed));
            QTest::mouseClick(c.confirm ? d->BtnConfirm : d->BtnCancel, Qt::LeftButton);
            return d->result();
        });
        main->action("Action_YS_GZLJL")->trigger();
        EXPECT_EQ(s(caption), "身份验证");
        EXPECT_EQ(s(label), "确认人");
        EXPECT_EQ(s(shownCard), "9903");
        EXPECT_FALSE(cardEditable);
        // An empty text means that no box is looked for in this case.
        if (*c.box)
            boxes.expectOne(IMessageBoxes::Error, QString::fromUtf8(c.box));
        EXPECT_EQ(main->IsMDIChildOpen("FrmYS_GZLJLCX"), c.opens);
    }
}

TEST_F(MainCommandsTest, HelpShowsTheModuleScriptAndTheToolbarFollowsItsItem)
{
    show();
    QAction* help = main->menuItem("MH_XTBZ");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(s(help->text()), "帮助   (&H)");
    help->trigger();
    const auto all = boxes.take();
    ASSERT_EQ(all.size(), 1u);
    const auto& shown = all[0];
    EXPECT_EQ(shown.kind, -1) << "the detail box";
    EXPECT_EQ(s(shown.caption), "门诊医生工作站分系统");
    const QStringList lines = shown.details.split(QStringLiteral("\r\n"));
    // The script has three opening lines, one line for each command and two closing updates. The
    // size is asserted first because the checks below index into the list.
    ASSERT_GE(lines.size(), 3 + int(std::size(kRows)) + 2);
    EXPECT_EQ(s(lines[0]), " DELETE FROM XT_XTMK00 WHERE XTDM00=0;");
    EXPECT_EQ(s(lines[1]), " DROP SEQUENCE SQ_XT_MKDM00;");
    EXPECT_EQ(s(lines[2]), " CREATE SEQUENCE SQ_XT_MKDM00 INCREMENT BY 1 START WITH 1 MAXVALUE 9999 MINVALUE 1 NOCYCLE CACHE 2 ORDER;");
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        QString caption = QString::fromUtf8(kRows[i].caption);
        // The expected caption ends at the first parenthesis, or at the ampersand if there is no
        // parenthesis. 病人就诊(&P) becomes 病人就诊, and 医生工作量统计(新) loses its ending too, although that
        // is no accelerator.
        const int cut = caption.indexOf(u'(') >= 0 ? caption.indexOf(u'(') : caption.indexOf(u'&');
        if (cut >= 0)
            caption = caption.left(cut);
        EXPECT_EQ(s(lines[3 + i]), s(QStringLiteral(" Insert into XT_XTMK00(MKDM00,MKNBMC,MKWBMC,XTDM00) "
                                                     "Values(SQ_XT_MKDM00.NextVal,'") +
                                     QString::fromUtf8(kRows[i].name) + QStringLiteral("','") + caption +
                                     QStringLiteral("','0');")));
    }
    EXPECT_EQ(s(lines[3 + int(std::size(kRows))]), " Update XT_XTMK00 set MKDM00=TO_NUMBER(MKDM00)+100 where XTDM00=0;");
    EXPECT_EQ(s(lines[4 + int(std::size(kRows))]), " Update XT_XTMK00 set XTDM00=1 where XTDM00=0;");

    // "显示快捷工具栏": the toolbar shows exactly while the item is checked.
    QAction* n42 = main->menuItem("N42");
    ASSERT_NE(n42, nullptr);
    EXPECT_FALSE(main->quickToolBar()->isVisible());
    n42->trigger();
    EXPECT_TRUE(n42->isChecked());
    EXPECT_TRUE(main->quickToolBar()->isVisible());
    n42->trigger();
    EXPECT_FALSE(main->quickToolBar()->isVisible());
}

// "结果报告查看": the image viewer by name when a viewer is configured, else a new
// laboratory-and-exam report window.
TEST_F(MainCommandsTest, TheResultReportItemChoosesItsViewer)
{
    RegisterWindowClass("TFrmYS_JCJGCK", [](QWidget* p) { return new NamedChild(p, "FrmYS_JCJGCK"); });
    int reports = 0;
    RegisterWindowClass("TFrm_JYJCBGCX", [&reports](QWidget* p) {
        ++reports;
        // The running number gives each report window a name of its own, so a second one cannot be
        // taken for the first when windows are looked up by name.
        return new NamedChild(p, QStringLiteral("Frm_JYJCBGCX%1").arg(reports));
    });
    show();
    QAction* n81 = main->menuItem("N81");
    ASSERT_NE(n81, nullptr);
    EXPECT_EQ(s(n81->text()), "结果报告查看");
    // With N as the setting, two clicks must give two report windows and no image viewer window.
    WsParams.PACSEXELJ = QStringLiteral("N");
    n81->trigger();
    n81->trigger();
    EXPECT_EQ(reports, 2);
    EXPECT_FALSE(main->IsMDIChildOpen("FrmYS_JCJGCK"));
    // Any configured path will do, since the test checks which window opens and not that the
    // program is started. The report count has to stay at 2, which shows that the item took the
    // other branch.
    WsParams.PACSEXELJ = QStringLiteral("D:\\PACS\\view.exe");
    n81->trigger();
    EXPECT_TRUE(main->IsMDIChildOpen("FrmYS_JCJGCK"));
    EXPECT_EQ(reports, 2);
}

}  // namespace

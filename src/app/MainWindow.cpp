#include "app/MainWindow.h"
#include "core_ui/ModalDialogs.h"
#include "app/DrugShare.h"
#include "app/Startup.h"
#include "app/TfrmYS_YZBTS0.h"
#include "outside/LisInterface.h"
#include "widgets/LookupEditSettings.h"
#include "outside/OutsideLibraries.h"
#include "print/TemplatePrinting.h"
#include "common/SharedRoutines.h"
#include "common/StartupRoutines.h"
#include "common/WsParams.h"
#include "core_ui/BaseWindows.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "core/RoomPanel.h"
#include "core/SqlRoutines.h"
#include "core/Session.h"
#include "core/TickSource.h"
#include "core_ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolBar>

#include <initializer_list>
#include <utility>

QPointer<TfrmMain> frmMain;

namespace {

struct ActionDef {
    const char* name;
    const char* category;
    const char* caption;
    const char* opens;  // the window its command opens by name; empty when it does something else
};

// The commands in list order (the order of the administrator's module script).
const ActionDef kActions[] = {
    {"YS_S_XZMFH0", "处方管理", "新增免费号", "FrmYS_GH_MFH"},
    {"W_PP", "窗口", "平铺", ""},
    {"W_CloseAllWins", "窗口", "关闭所有子窗口", ""},
    {"W_CD", "窗口", "重叠", ""},
    {"P_YSKCF", "处方管理", "病人就诊(&P)", "frmYS_CFLR"},
    {"T_Brjbxx", "查询", "病人基本信息(&S)", "frmYS_BRXXCX"},
    {"P_YJXMZX", "处方管理", "诊疗项目执行(&S)", "frmYJ_XMZX"},
    {"S_Options", "系统", "选项(&O)", ""},
    {"T_Jsbl", "查询", "检索病历(&C)", "frmYS_JSBL"},
    {"T_Ywzhcx", "查询", "药物综合查询(&M)", "frmYS_YWZHCX"},
    {"T_BQCWCX", "查询", "病区空床查询(&Q)", "frmYS_BQCWCX"},
    {"YS_S_YSSRTJ", "统计", "医师收入统计", "frmMZSF_YSGZL0_TJ0000"},
    {"T_Ysgzl", "统计", "医师工作量(&D)", "frmYS_GZL"},
    {"T_Ksgzl", "统计", "科室工作量(&K)", "frmYS_KSGZL"},
    {"T_QYgzl", "统计", "全院工作量(&A)", "frmYs_QYGzl"},
    {"P_ZYSQ", "处方管理", "住院申请(&A)", "frmYS_ZYSQ"},
    {"T_Hsgzl", "统计", "护士工作量(&N)", ""},
    {"T_Srtj", "统计", "医师工作量统计(&I )", ""},
    {"S_Mbsz", "系统", "医师处方模板(&M)", "frmYs_Gryzmbwh"},
    {"S_YScyysz", "系统", "医师常用药(&N )", "frmYS_SZYSCYYP"},
    {"S_KScyysz", "系统", "科室常用药(&L )", "frmYS_SZKSCYYP"},
    {"S_Z_Zdclwh", "系统", "诊断处理模板(&W)", "frmYS_ZDCLWH"},
    {"S_ZDWH", "系统", "字典维护(&Z)", ""},
    {"S_Z_Zdzdsz", "系统", "西医疾病诊断别名(&D)", "frmYs_Zdzdwh"},
    {"S_Z_Zdmssz", "系统", "辅助医嘱设置(&M)", "frmYS_ZDMS"},
    {"S_Z_Ypyfsz", "系统", "药品用法设置(&Y)", "frmYS_YPYF"},
    {"S_Z_Pslbsz", "系统", "皮试类别设置(&S)", "frmYS_PS"},
    {"S_Z_Ypyfsmsz", "系统", "用法说明设置(&N)", "frmYS_YPYFSM"},
    {"S_ICK_Select", "系统", "IC卡类型设置(&K)", "frmICK_DKJXX"},
    {"S_XMGZDY", "系统", "项目规则设置(&G)", ""},
    {"S_SZCS", "系统", "系统参数设置(&O)", ""},
    {"S_YSCYZD", "系统", "医师常用诊断", "frmBQ_YSCYJBWH"},
    {"S_KSCYZD", "系统", "科室常用诊断(&B)", "frmBQ_KSCYJBWH"},
    {"P_THSQ", "处方管理", "退号申请(&R)", "frmYS_THSQ"},
    {"P_JYSQ", "处方管理", "借药申请(&J)", ""},
    {"P_LYSQ", "处方管理", "领药申请(&L)", "frmBQ_LYSQWH"},
    {"P_JGCK", "处方管理", "检验结果查看(&M)", ""},
    {"T_QYBLJS", "查询", "全院病历检索(&J)", "frmYS_QYBLJS"},
    {"YS_P_BRHZCL", "处方管理", "病人候诊处理", ""},
    {"YS_S_CYZLXMWH", "系统", "医师常用诊疗项目", "frmYs_Szyscyzlxm"},
    {"YS_S_YPXHZYWH", "系统", "药品相互作用维护", "frmYs_Ypxhzywh"},
    {"YS_S_ZYJBZDWH", "系统", "中医疾病编码字典维护", "frmYs_Zyjbzdwh"},
    {"YS_Q_YPKCCX", "查询", "药品库存查询", "frmBQ_QueryYpkc"},
    {"YS_Q_ZLZDCX", "查询", "诊疗字典查询", "frmYs_QueryZlzd"},
    {"YS_Q_YPBMCX", "查询", "药品别名查询", "frmYs_Ypbmcx"},
    {"YS_Q_YDCX", "查询", "药典查询", "frmYs_YDCX"},
    {"YS_Q_PCCX", "查询", "频次字典查询", "frmYs_Pccx"},
    {"YS_S_ZYJBBMWH", "系统", "中医疾病别名维护", "frmYs_Zyjbbmwh"},
    {"YS_S_ZYZHZDWH", "系统", "中医证候编码字典维护", "frmYs_Zyzhzdwh"},
    {"YS_S_ZYZHBMWH", "系统", "中医证候别名维护", "frmYs_Zyzhbmwh"},
    {"YS_S_ZYZFZDWH", "系统", "中医治法编码字典维护", "frmYs_Zyzfzdwh"},
    {"YS_S_ZYZFBMWH", "系统", "中医治法别名维护", "frmYs_Zyzfbmwh"},
    {"YS_S_XGDRSHS", "系统", "修改当前应诊单元限号数", ""},
    {"YS_S_ZSQH", "系统", "诊室切换", ""},
    {"YS_S_SZZSZT", "系统", "设置诊室状态", ""},
    {"YS_Q_BSCX", "查询", "全院病史查询", ""},
    {"YS_S_TSZFJWH", "系统", "特殊字符集维护", ""},
    {"YS_S_GXHSZ", "系统", "个性化设置", ""},
    {"YS_S_KSTJXMWH", "系统", "科室体检项目维护", "frmYs_Kstjxmwh"},
    {"YS_S_QYTJXMWH", "系统", "全院体检项目维护", "frmYs_QYtjxmwh"},
    {"YS_S_QYBLDYWH", "系统", "全院病历短语维护", "frmYs_Qybldywh"},
    {"YS_S_KSBLDYWH", "系统", "科室病历短语维护", "frmYs_Ksbldywh"},
    {"YS_S_GRBLDYWH", "系统", "个人病历短语维护", "frmYs_Grbldywh"},
    {"YS_S_QYBLDXMBWH", "系统", "全院病历单项模板维护", "frmYs_QyBldxmbwh"},
    {"YS_S_KSBLDXMBWH", "系统", "科室病历单项模板维护", "frmYs_KsBldxmbwh"},
    {"YS_S_GRBLDXMBWH", "系统", "个人病历单项模板维护", "frmYs_GrBldxmbwh"},
    {"YS_S_QYBLMBWH", "系统", "全院整体病历模板维护", "frmYs_QyBlmbwh"},
    {"YS_S_KSBLMBWH", "系统", "科室整体病历模板维护", "frmYs_KsBlmbwh"},
    {"YS_S_GRBLMBWH", "系统", "个人整体病历模板维护", "frmYs_GrBlmbwh"},
    {"YS_S_ZLDCYP", "系统", "治疗项目带出药品设置", "frmYs_Zldcyp"},
    {"YS_P_YJSQDJJ", "处方管理", "诊疗申请单估价", "frmYJ_xmjj"},
    {"YS_S_KSCFMBWH", "系统", "科室处方模板", "frmYs_Ksyzmbwh"},
    {"YS_S_QYCFMBWH", "系统", "全院处方模板", "frmYs_Qyyzmbwh"},
    {"YS_S_BBZDWH", "系统", "标本字典维护", "frmBQ_BBZDWH"},
    {"YS_Q_CFCX", "查询", "处方诊疗查询", "frmYS_CFCX"},
    {"YS_Q_ZLGZLTJ", "统计", "诊疗工作量统计", "frmYj_QueryZlgzl"},
    {"YS_S_KSCYZLXM", "系统", "科室常用诊疗项目", "frmYs_Szkscyzlxm"},
    {"YS_S_PSDCYP", "系统", "皮试带出药品维护", "frmYs_Psdcyp"},
    {"YS_S_XZGH00", "处方管理", "新增挂号(&N)", ""},
    {"YS_P_GDSWSTJK", "处方管理", "Velmor省卫生厅接口", ""},
    {"YS_Q_YBSFXM", "查询", "医保项目查询", "frmYS_YBSFXM"},
    {"YS_S_ZYZDWH", "系统", "中药织袋维护", "frmYs_zyzdwh"},
    {"I_XMCX", "-", "项目冲销(&K)", "frmYJ_XMCX"},
    {"ys_lisjk", "-", "LIS查询接口", ""},
    {"YS_S_ghth", "系统", "门诊病人挂号退号", ""},
    {"YS_Q_ydxycx", "查询", "新药查询", "frmYS_ydxycx"},
    {"YF_YPSL", "处方管理", "药房药品申领", "frmYF_YPCK"},
    {"YS_Q_KSBSCX", "查询", "科室病史查询", ""},
    {"YS_Q_BRBSCX", "查询", "本医生病史查询", "frmYS_BYSBscx"},
    {"QY_YS_BSCX", "查询", "全院病史查询", ""},
    {"YS_SFXMTJ", "统计", "YS_SFXMTJ", ""},
    {"YYSFXMCX", "查询", "YYSFXMCX", ""},
    {"YS_GHXG", "处方管理", "YS_GHXG", ""},
    {"YJ_YJYWCX", "查询", "医技业务查询", ""},
    {"act_GYWPLY", "处方管理", "act_GYWPLY", "frmGY_WPLYDJ"},
    {"actWPSLCX", "查询", "actWPSLCX", "frmGY_LYWPCX"},
    {"actWPHSSQ", "处方管理", "供应室物品回收申请", "frmGY_WPHSSQ"},
    {"actMZBLDC", "处方管理", "门诊病历导出", "frmYS_MZBLDC"},
    {"actBLDCRZ", "查询", "门诊病历导出日志", "frmYS_BLDCRZ"},
    {"YS_S_XMSQDWH", "系统", "医生项目申请单维护", "frmYS_SQDWH0"},
    {"YS_S_GHZDDCZLXMWH", "系统", "挂号带出诊疗项目", "frmYS_GHXMDY"},
    {"YS_P_GGHYXTS", "处方管理", "变更挂号有效天数", ""},
    {"YS_Q_KSKZXXMCX", "查询", "科室可执行项目", "frmYS_KSKZX0"},
    {"YS_Q_LISJYJGCX", "查询", "LIS检验结果查询", ""},
    {"YS_S_PrintSet", "系统", "打印机设置", "frmYS_SetupPrinters"},
    {"T_CFPJS", "统计", "处方平均数统计", "frmZYSF_XMYB_TJ0000"},
    {"YS_Q_YYBRCX", "查询", "预约病人查询", "frmYS_YYBRCX"},
    {"YS_S_JZGHSJ", "系统", "急诊挂号时间段维护", "frmYS_JZGHSJ"},
    {"YS_S_GRSQDMBWH", "系统", "个人申请单模板维护", "frmYs_Grsqdmbwh"},
    {"YS_S_KSSQDMBWH", "系统", "科室申请单模板维护", "frmYs_Kssqdmbwh"},
    {"YS_S_QYSQDMBWH", "系统", "全院申请单模板维护", "frmYs_Qysqdmbwh"},
    {"YS_CR_CRBBRXXCX", "查询", "传染病病人信息浏览", "FrmCR_CRBRXX"},
    {"YS_CX_DTPYCFCX", "查询", "当天配药处方查询", "FrmYS_DTPYCFCX"},
    {"YS_S_CRBWH", "系统", "传染病维护", "FrmYS_CRBWH"},
    {"YS_CR_QYCRBBRXX", "查询", "全院传染病病人信息浏览", "FrmCR_QYCRBRXX"},
    {"YS_CX_YSBZMZRZ", "查询", "中医优势病种门诊日志", "FrmYS_ZYMZRZ"},
    {"YS_CX_BYSCYBRYPBL", "查询", "本医生出院病人药品费用比例", "frmYS_BYSCYBRYPBL"},
    {"YS_YGCFCXYBD", "查询", "验光处方查询与补打", "frmYS_YGCFCXYBD"},
    {"YS_S_CRBZDWH", "系统", "ICD9码维护", "frmYS_ICDBM"},
    {"act_YSLZCL", "系统", "离诊处理", ""},
    {"YS_QYJBCX", "查询", "全院疾病诊断查询", ""},
    {"YS_KSJBCX", "查询", "本科室疾病诊断查询", ""},
    {"YS_YSJBCX", "查询", "本医生疾病诊断查询", ""},
    {"YS_MZFYGZ", "处方管理", "门诊费用更正处理", "frmMZSF_FYXX00_TuiFei"},
    {"YS_YSPBCX", "查询", "医生排班查询", "frmMZSF_YSPBB0"},
    {"YS_YSYYQKB", "统计", "YS_YSYYQKB", ""},
    {"YS_YYGH00", "处方管理", "预约挂号", ""},
    {"Action_YS_GZLJL", "统计", "医生工作量奖励查询", ""},
    {"YS_BRGHCL", "处方管理", "病人挂号处理", ""},
    {"YS_ZYBRZDXXXX", "查询", "住院病人诊断详细信息", ""},
    {"YS_TFQR", "处方管理", "病人退费确认", "FrmYS_TFQR"},
    {"YS_S_GHFZLXM", "系统", "挂号费诊疗项目形式维护", "frmYS_GHSFXM"},
    {"ActionYS_YYCX", "查询", "预约查询", "frmYY_YYXXCX"},
    {"ActionYS_XNXGCX", "查询", "心脑血管登记查询", "FrmYS_XXGJBHZ"},
    {"ActionYS_KFJGCX", "查询", "康复结果查询", ""},
    {"YS_M_MXBBRCX", "查询", "慢性病接口", ""},
    {"ActionYS_PACSJYCX", "查询", "影像与检验结果查看", ""},
    {"T_YSGZLTJ_N", "统计", "医生工作量统计(新)", "frmMZSF_YSGZL0_TJ0000"},
    {"YS_Q_ZDFLCX", "查询", "诊断分类查询", "frmYS_ICDBMFL"},
    {"YS_S_ICDZDFLWH", "系统", "ICD诊断分类维护", "frmYS_ICDBMFLWH"},
    {"ActionYS_ZYBRXX", "查询", "病人住院信息查询", "FrmYS_BRZYXXCX"},
};

struct MenuDef {
    const char* name;
    const char* caption;
    std::initializer_list<const char*> items;
};

// Tokens: an action name is its item; "-" a separator; ">name|caption|action" opens a
// submenu (action may be empty), "<" closes it; "!name|caption" a plain item of the
// main window's own (no module behind it); "name=caption" an action whose item shows
// another caption.
const MenuDef kMenus[] = {
    {"P1", "业务管理(&P)",
     {"YS_S_XZMFH0", "YS_S_XZGH00", "YS_BRGHCL", "YS_YYGH00", "P_YSKCF", "YS_P_YJSQDJJ", "P_YJXMZX", "P_THSQ",
      "YS_S_ghth", "YS_GHXG=医生挂号修改", "YS_P_GGHYXTS", "I_XMCX", "YS_MZFYGZ", "P_ZYSQ", "P_JYSQ", "P_LYSQ",
      "P_JGCK=结果查看(&M)", "YS_P_GDSWSTJK", "ys_lisjk", "YF_YPSL", "actMZBLDC", "act_GYWPLY=供应室物品申领",
      "actWPHSSQ", "YS_TFQR"}},
    {"N15", "查询(&Q)",
     {"YS_Q_BSCX", "YS_Q_KSBSCX", "YS_Q_BRBSCX", "YS_Q_YDCX", "YS_Q_YPBMCX", "YS_Q_YPKCCX", "YS_Q_ZLZDCX",
      "YJ_YJYWCX", "YYSFXMCX=收费项目查询", "YS_Q_PCCX", "YS_Q_CFCX", "YS_Q_YBSFXM", "YS_Q_ydxycx", "actBLDCRZ",
      ">N58|供应室相关查询|", "actWPSLCX=物品申领查询", "<", "YS_Q_KSKZXXMCX", "YS_Q_YYBRCX", "YS_CR_CRBBRXXCX",
      "YS_CR_QYCRBBRXX", "YS_CX_DTPYCFCX", "YS_CX_YSBZMZRZ", "!N81|结果报告查看", "YS_CX_BYSCYBRYPBL",
      "YS_YGCFCXYBD", "YS_QYJBCX", "YS_KSJBCX", "YS_YSJBCX", "YS_YSPBCX", "YS_ZYBRZDXXXX", "ActionYS_YYCX",
      "ActionYS_XNXGCX", "ActionYS_KFJGCX", "YS_M_MXBBRCX", "ActionYS_PACSJYCX", "YS_Q_ZDFLCX", "ActionYS_ZYBRXX"}},
    {"Cxtj", "统计(&T)",
     {"YS_S_YSSRTJ", "T_Ysgzl", "T_Ksgzl", "T_QYgzl", "YS_Q_ZLGZLTJ", "T_Jsbl", "T_QYBLJS", "T_Brjbxx", "T_BQCWCX",
      "T_Ywzhcx", "YS_SFXMTJ=收费项目统计", "T_CFPJS", "YS_YSYYQKB=医生预约情况表",
      "Action_YS_GZLJL=医生工作量查询", "T_YSGZLTJ_N"}},
    {"System", "系统维护(&M)",
     {">Z1||S_ZDWH", "S_Z_Pslbsz", "S_Z_Ypyfsz", "S_Z_Ypyfsmsz", "YS_S_YPXHZYWH", "S_Z_Zdzdsz", "S_Z_Zdmssz",
      "YS_S_BBZDWH", "YS_S_ZYZDWH", "YS_S_PSDCYP", "YS_S_GHFZLXM", "YS_S_GHZDDCZLXMWH", "YS_S_JZGHSJ", "-",
      "YS_S_ZYJBZDWH", "YS_S_ZYJBBMWH", "YS_S_ZYZHZDWH", "YS_S_ZYZHBMWH", "YS_S_ZYZFZDWH", "YS_S_ZYZFBMWH", "-",
      "YS_S_CRBWH", "YS_S_CRBZDWH", "YS_S_ICDZDFLWH", "<", "-",
      ">N28||YS_S_GXHSZ", "S_YScyysz", "S_YSCYZD", "YS_S_CYZLXMWH", "S_Mbsz", "YS_S_GRBLDYWH", "YS_S_GRBLDXMBWH",
      "YS_S_GRBLMBWH", "YS_S_GRSQDMBWH", "-", "S_KScyysz", "S_KSCYZD", "YS_S_KSCYZLXM", "YS_S_KSCFMBWH",
      "YS_S_KSTJXMWH", "YS_S_KSBLDYWH", "YS_S_KSBLDXMBWH", "YS_S_KSBLMBWH", "YS_S_KSSQDMBWH", "-",
      "YS_S_QYCFMBWH", "YS_S_QYTJXMWH", "YS_S_QYBLDYWH", "YS_S_QYBLDXMBWH", "YS_S_QYBLMBWH", "YS_S_QYSQDMBWH", "<",
      "YS_S_XGDRSHS", "YS_S_TSZFJWH", "S_XMGZDY", "YS_S_ZLDCYP", "YS_S_XMSQDWH", "-", "S_SZCS", "YS_S_PrintSet",
      "YS_S_SZZSZT", "YS_S_ZSQH", "!N42|显示快捷工具栏", "S_ICK_Select=读卡设置(&K)", "!MS_XGKL|修改口令(&P)",
      "!MS_ZX|注销......", "!LockSystem1|锁定系统", "act_YSLZCL", "-", "!MS_Exit|退出(&X)"}},
    {"Windows", "窗口(&W)", {"W_CloseAllWins"}},
    {"Helps", "帮助 (&H)", {"!MH_XTBZ|帮助   (&H)", "!MH_About|关于   (&A)..."}},
    {"NFile", "&文件", {"!NSave|保存", "!NClose|关闭"}},
};

struct ToolDef {
    const char* name;
    const char* action;   // command of the button; empty for the main window's own
    const char* caption;  // for the buttons without a command
};

const ToolDef kTools[] = {
    {"ToolButton2", "T_Jsbl", ""},       {"TlbtnYWZHCX", "T_Ywzhcx", ""}, {"ToolButton1", "T_Brjbxx", ""},
    {"TlbtnBQKCCX", "T_BQCWCX", ""},     {"TlbtnMBSZ", "S_Mbsz", ""},     {"TlbtnBRJZ", "P_YSKCF", ""},
    {"TlbtnZYSQ", "P_ZYSQ", ""},         {"TlbtnEXIT", "", "退出(&X)"},   {"TlbtnHelp", "", "帮助(&L)"},
};

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("门诊医生工作站"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    m_mdi->setBackground(Qt::black);
    setCentralWidget(m_mdi);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
        if (sub)
            ActivateChildWindow(sub->widget());
    });

    buildActions();
    buildMenus();
    buildToolBar();
    buildStatusBar();
    // The room windows change the held room while the main window shows it.
    SetRoomPanelSink([this](const QString& text) { m_panels[2]->setText(text); });

    m_lisTimer = NewTickSource(this);
    m_lisTimer->setObjectName(QStringLiteral("LISTimer1"));
    connect(m_lisTimer, &TickSource::tick, this, &TfrmMain::CrisisValueTick);
    m_idleTimer = NewTickSource(this);
    m_idleTimer->setObjectName(QStringLiteral("tmrZDZX"));
    connect(m_idleTimer, &TickSource::tick, this, &TfrmMain::IdleTick);
    m_idleTimer->start(1000);

    // Print routines switch printers and put this one back afterwards.
    StartPrinterName = QPrinterInfo::defaultPrinterName();
}

TfrmMain::~TfrmMain()
{
    SetRoomPanelSink({});
    if (m_idleFilterInstalled && qApp)
        qApp->removeEventFilter(this);
}

void TfrmMain::buildActions()
{
    for (const ActionDef& d : kActions) {
        auto* a = new QAction(QString::fromUtf8(d.caption), this);
        a->setObjectName(QString::fromUtf8(d.name));
        a->setProperty("category", QString::fromUtf8(d.category));
        a->setToolTip(a->text());
        const QString opens = QString::fromUtf8(d.opens);
        if (!opens.isEmpty())
            connect(a, &QAction::triggered, this, [this, opens] { OpenWindow(opens); });
        m_actionList << a;
        m_actions.insert(a->objectName().toUpper(), a);
    }
    connect(action(QStringLiteral("W_PP")), &QAction::triggered, m_mdi, &QMdiArea::tileSubWindows);
    connect(action(QStringLiteral("W_CD")), &QAction::triggered, m_mdi, &QMdiArea::cascadeSubWindows);
    connect(action(QStringLiteral("W_CloseAllWins")), &QAction::triggered, this, [this] {
        const QList<QMdiSubWindow*> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
        for (auto it = subs.crbegin(); it != subs.crend(); ++it)
            (*it)->close();
    });
    connect(action(QStringLiteral("P_JGCK")), &QAction::triggered, this, [] { QueryJyResult(); });
    // The consulting-room dialogs are modal: created, shown and freed by their command.
    for (const auto& [command, dialog] : {std::pair{"YS_S_ZSQH", "FrmCKSZ"}, std::pair{"YS_S_SZZSZT", "FrmCKZTSZ"},
                                          std::pair{"YS_S_XGDRSHS", "frmYs_Xgdrxhs"}}) {
        const QString name = QString::fromLatin1(dialog);
        connect(action(QString::fromLatin1(command)), &QAction::triggered, this, [this, name] { ShowDialogByName(name); });
    }
    connect(action(QStringLiteral("YS_M_MXBBRCX")), &QAction::triggered, this, [] {
        if (WsParams.YS_SFSYMXBJK == QStringLiteral("Y"))
            ChronicQueryPatients();
    });
}

void TfrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MMenu"));
    for (const MenuDef& def : kMenus) {
        auto* top = new QMenu(QString::fromUtf8(def.caption), bar);
        top->setObjectName(QString::fromUtf8(def.name));
        top->menuAction()->setObjectName(QString::fromUtf8(def.name));
        bar->addMenu(top);
        QList<QMenu*> stack{top};
        for (const char* raw : def.items) {
            const QString token = QString::fromUtf8(raw);
            QMenu* current = stack.last();
            if (token == QStringLiteral("-")) {
                current->addSeparator();
            } else if (token.startsWith(u'>')) {
                const QStringList p = token.mid(1).split(u'|');
                QAction* carrier = action(p.value(2));
                auto* sub = new QMenu(p.value(1).isEmpty() && carrier ? carrier->text() : p.value(1), current);
                sub->setObjectName(p.value(0));
                sub->menuAction()->setObjectName(p.value(0));
                if (carrier)
                    sub->setProperty("boundAction", carrier->objectName());
                current->addMenu(sub);
                stack << sub;
            } else if (token == QStringLiteral("<")) {
                stack.removeLast();
            } else if (token.startsWith(u'!')) {
                const QStringList p = token.mid(1).split(u'|');
                QAction* item = current->addAction(p.value(1));
                item->setObjectName(p.value(0));
            } else {
                const QStringList p = token.split(u'=');
                QAction* a = action(p.value(0));
                if (!a)
                    continue;
                if (p.size() > 1)
                    a->setText(p.value(1));
                current->addAction(a);
            }
        }
    }
    if (QAction* n42 = findChild<QAction*>(QStringLiteral("N42"))) {
        n42->setCheckable(true);
        connect(n42, &QAction::toggled, this, [this](bool on) { m_toolBar->setVisible(on); });
    }
    if (QAction* n81 = findChild<QAction*>(QStringLiteral("N81")))
        connect(n81, &QAction::triggered, this, [this] { OpenWindow(QStringLiteral("FrmYS_JCJGCK")); });
    for (const char* hidden : {"NSave", "NClose"})
        if (QAction* a = findChild<QAction*>(QString::fromUtf8(hidden)))
            a->setVisible(false);
    menu(QStringLiteral("NFile"))->menuAction()->setVisible(false);
}

void TfrmMain::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setIconSize(QSize(29, 23));
    addToolBar(m_toolBar);
    for (const ToolDef& t : kTools) {
        QAction* a = nullptr;
        if (*t.action) {
            a = action(QString::fromUtf8(t.action));
            m_toolBar->addAction(a);
        } else {
            a = m_toolBar->addAction(QString::fromUtf8(t.caption));
        }
        if (QWidget* button = m_toolBar->widgetForAction(a))
            button->setObjectName(QString::fromUtf8(t.name));
        if (!*t.action)
            a->setObjectName(QString::fromUtf8(t.name));
    }
    m_toolBar->hide();
}

void TfrmMain::buildStatusBar()
{
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("SBar"));
    setStatusBar(bar);
    const struct {
        const char* text;
        int width;
    } panels[] = {{"登陆用户", 50}, {"部门", 80}, {"诊室", 140}, {"医院简称", 120}, {"提示", 260}, {"时间", 140}};
    for (int i = 0; i < 6; ++i) {
        auto* l = new QLabel(QString::fromUtf8(panels[i].text), bar);
        l->setObjectName(QStringLiteral("SBar_Panel%1").arg(i));
        l->setMinimumWidth(panels[i].width);
        bar->addWidget(l, i == 4 ? 1 : 0);
        m_panels << l;
    }
}

QMenu* TfrmMain::menu(const QString& objectName) const
{
    return menuBar()->findChild<QMenu*>(objectName);
}

QWidget* TfrmMain::OpenWindow(const QString& Name)
{
    return OpenMdiWindow(m_mdi, Name);
}

bool TfrmMain::IsMDIChildOpen(const QString& Name) const
{
    return FindMdiChild(m_mdi, Name) != nullptr;
}

void TfrmMain::RegisterWindowClasses()
{
    // Each folder adds its one registration function here as its windows are built.
}

void TfrmMain::ApplyBackground()
{
    QFileInfo program(QCoreApplication::applicationFilePath());
    const QString picture = QDir(ProgramFolder()).filePath(program.completeBaseName() + QStringLiteral(".jpg"));
    if (QFileInfo::exists(picture))
        m_mdi->setBackground(QPixmap(picture));
}

void TfrmMain::ApplyUserRights()
{
    ApplyBackground();
    RightsHandlers handlers;
    handlers.report = [](QAction* item) {
        if (item->data().toInt() > 0)
            PreviewTemplate(item->data().toInt());
    };
    handlers.publicModule = [](QAction* item) { CallPublicModule(item->objectName()); };
    handlers.databaseSwitch = [this] { ShowDialogByName(QStringLiteral("FrmZSKYCXKQH")); };
    handlers.integratedReports = [this] { OpenWindow(QStringLiteral("FrmBB_FORM")); };
    handlers.systemMessages = [this] { ShowDialogByName(QStringLiteral("FrmXT_Message")); };
    handlers.skinChooser = [this] { ShowDialogByName(QStringLiteral("frmSetSkin")); };
    ::ApplyUserRights(frmDB->DBHis, menuBar(), m_actionList, m_toolBar, handlers);
    menu(QStringLiteral("NFile"))->menuAction()->setVisible(false);
}

void TfrmMain::ShowDialogByName(const QString& name)
{
    QWidget* w = nullptr;
    try {
        w = CreateRegisteredWindow(QStringLiteral("T") + name, this);
    } catch (const std::exception&) {
        w = nullptr;
    }
    if (!w) {
        ShowError(UnregisteredWindowText(name));
        return;
    }
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (auto* d = qobject_cast<QDialog*>(w))
        RunModal(d);
    else
        w->show();
}

void TfrmMain::FillStatusBar()
{
    m_panels[0]->setText(CurEmpName);
    m_panels[1]->setText(CurDeptName);
    m_panels[2]->setText(RoomPanelText());
    m_panels[3]->setText(HospitalShortName);
    m_panels[4]->clear();
}

void TfrmMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    try {
        FormShow();
    } catch (const SilentAbort&) {
        // the step that stopped has said what it had to say
    } catch (const std::exception& ex) {
        ShowError(QString::fromUtf8(ex.what()));
    }
}

void TfrmMain::FormShow()
{
    LoadWorkstationParams();

    if (WsParams.YS_YSXMSQD == 'Y' && !TemplateDir.isEmpty() && !QDir(TemplateDir).exists())
        QDir().mkpath(TemplateDir);

    if (!InitPassInterface())
        WsParams.YS_SFSYPASSXT = 'N';
    if (!InitTytReviewInterface())
        WsParams.XT_SFSYTYTYYSCXT = 'N';

    m_idleMinutes = LoadIdleMinutes(frmDB->DBHis);
    if (IdleLogoutOn(m_idleMinutes) && !m_idleFilterInstalled) {
        qApp->installEventFilter(this);
        m_idleFilterInstalled = true;
    }

    RegisterWindowClasses();
    InitWorkstation();
    ApplyUserRights();
    FillStatusBar();

    if (WsParams.YS_SFTSYSYBZ != QStringLiteral("N"))
        ShowDrugShareWarning();

    // Opened unasked only once its window exists; a doctor who clicks the command still
    // gets the unknown-name answer.
    if (action(QStringLiteral("P_YSKCF"))->isEnabled()) {
        if (IsWindowClassRegistered(QStringLiteral("TfrmYS_CFLR")))
            OpenWindow(QStringLiteral("frmYS_CFLR"));
        else
            qInfo("encounter window: not built yet, not opened at start");
    }

    if (!CheckLoginDeptHospital(frmDB->DBHis))
        close();

    if (WsParams.XT_GZYJJYXTJK == 'Y')
        LisConnected = ConnectLis();
    else if (WsParams.XT_GZYJJYXTJK == 'X')
        LisConnected = ConnectLisSearch();
    else
        LisConnected = false;

    menu(QStringLiteral("NFile"))->menuAction()->setVisible(false);
    ShowLoginNotice();
    ArmCrisisValuePoll();
}

void TfrmMain::ShowDrugShareWarning()
{
    // The statistics run up to yesterday; "today" of the row is the server's.
    const QString text = DrugShareWarningText(frmDB->DBHis, CurEmpNo, WsParams.YS_SFTSYSYBZ,
                                              ServerNow().date().addDays(-1));
    if (text.isEmpty())
        return;
    auto* dialog = new TfrmYS_YZBTS0(this);
    dialog->SetMessage(text);
    RunModal(dialog, [dialog] { return dialog->exec(); });  // frees itself
}

void TfrmMain::ShowLoginNotice()
{
    if (WsParams.YS_YSGZZDLTSXX.isEmpty() || WsParams.YS_YSGZZTSYXQ.isEmpty())
        return;
    if (LoginNoticeDue(frmDB->DBHis, WsParams.YS_YSGZZTSYXQ))
        ShowInfo(WsParams.YS_YSGZZDLTSXX);
}

void TfrmMain::ArmCrisisValuePoll()
{
    if (WsParams.YS_ZFWJZQR == QStringLiteral("Y") && ConnectCrisisValue()) {
        bool ok = false;
        int interval = WsParams.CriticalValueInterval.trimmed().toInt(&ok);
        if (!ok || interval <= 0)
            interval = 2000;
        m_lisTimer->start(interval);
    } else {
        m_lisTimer->stop();
    }
}

void TfrmMain::CrisisValueTick()
{
    if (CrisisValueCheckBusy())
        return;
    const bool called = CheckCrisisValues(WorkingConnection(), OutsideWindowHandle(), CurEmpName, CurEmpNo,
                                          SystemCode, QStringLiteral("0"), OutsideWindowHandle());
    // The wrapper has said once that the library cannot be loaded; asking again at
    // every tick would bury the doctor in the same box.
    if (!called && !CrisisValueCheckBusy())
        m_lisTimer->stop();
}

void TfrmMain::IdleTick()
{
    bool ok = false;
    const int minutes = m_idleMinutes.toInt(&ok);
    if (!ok || minutes <= 0)
        return;
    if (FIdleSeconds <= minutes * 60) {
        ++FIdleSeconds;
        return;
    }
    if (IsMDIChildOpen(QStringLiteral("frmLogout")))
        return;
    m_idleTimer->stop();
    qInfo("idle log-out: the log-out window is not built yet");
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseMove) {
        FIdleSeconds = 0;
        if (!m_idleTimer->isActive())
            m_idleTimer->start(1000);
    }
    return QMainWindow::eventFilter(watched, e);
}

TfrmMain* CreateMainWindow()
{
    InstallLookupEditSettings();
    if (!frmMain)
        frmMain = new TfrmMain;
    frmMain->showMaximized();
    return frmMain;
}

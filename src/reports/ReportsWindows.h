#pragma once

// Registers the windows of the reports folder with the window registry: the report
// centre "TFrmBB_FORM", which the main window's "集成报表" opens by the name "FrmBB_FORM",
// and the workload statistics "医师工作量(&D)" ("frmYS_GZL"), "科室工作量(&K)" ("frmYS_KSGZL")
// and "全院工作量(&A)" ("frmYs_QYGzl"); the prescription queries "处方诊疗查询" ("frmYS_CFCX") and
// "病人处方查询" ("frmYS_BRCFCX", opened by name with the patient in its EditBRID), and
// "当天配药处方查询" ("FrmYS_DTPYCFCX"); "药物综合查询" ("frmYS_YWZHCX") and "病人信息查询"
// ("frmYS_BRXXCX"); "门诊医师收入统计" ("frmMZSF_YSGZL0_TJ0000");
// "处方平均数统计" ("frmZYSF_XMYB_TJ0000"); "诊疗工作量统计" ("frmYj_QueryZlgzl") and
// "科室收费项目统计" (the class "TFrmYJ_SfxmTj", a new window each time); "工作量奖励查询"
// ("FrmYS_GZLJLCX") and "出院病人药品比例" ("frmYS_BYSCYBRYPBL"); the diagnosis queries
// "TfrmYJ_QueryJB" and "TFrmYS_CYBRXXXX" (new windows each time, given their scope); the
// TCM dominant-disease log ("FrmYS_ZYMZRZ").
void RegisterReportsWindows();

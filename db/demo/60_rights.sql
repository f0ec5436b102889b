-- The main window's modules of this program and the demo doctors' share of them: the
-- doctors' group (MZYS, see 15_login_rights.sql) may see patients, query, keep its
-- own templates and run the consulting room (db/demo/95_menu_rights.sql adds the rest of
-- the menus). One public module, for everyone.

INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES
    ('8001', 'P_YSKCF', '病人就诊', '8', '1'),
    ('8002', 'T_Brjbxx', '病人基本信息', '8', '1'),
    ('8003', 'T_Jsbl', '检索病历', '8', '1'),
    ('8004', 'T_Ywzhcx', '药物综合查询', '8', '1'),
    ('8005', 'YS_Q_YDCX', '药典查询', '8', '1'),
    ('8006', 'YS_Q_YPBMCX', '药品别名查询', '8', '1'),
    ('8007', 'YS_Q_CFCX', '处方诊疗查询', '8', '1'),
    ('8008', 'T_Ysgzl', '医师工作量', '8', '1'),
    ('8009', 'T_Ksgzl', '科室工作量', '8', '1'),
    ('8010', 'S_Mbsz', '医师处方模板', '8', '1'),
    ('8011', 'S_YScyysz', '医师常用药', '8', '1'),
    ('8012', 'YS_S_GXHSZ', '个性化设置', '8', '1'),
    ('8013', 'YS_S_GRBLMBWH', '个人整体病历模板维护', '8', '1'),
    ('8014', 'YS_S_GRBLDYWH', '个人病历短语维护', '8', '1'),
    ('8015', 'S_ICK_Select', 'IC卡类型设置', '8', '1'),
    ('8016', 'YS_S_PrintSet', '打印机设置', '8', '1'),
    ('8017', 'YS_S_SZZSZT', '设置诊室状态', '8', '1'),
    ('8018', 'YS_S_ZSQH', '诊室切换', '8', '1'),
    ('8019', 'act_YSLZCL', '离诊处理', '8', '1'),
    ('8020', 'P_ZYSQ', '住院申请', '8', '1'),
    ('8021', 'W_CloseAllWins', '关闭所有子窗口', '8', '1'),
    ('8022', 'W_PP', '平铺', '8', '1'),
    ('8023', 'W_CD', '重叠', '8', '1'),
    ('+001', 'GG_TXL', '院内通讯录', '+', '1');

INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00)
SELECT '8', 'MZYS', m.MKDM00 FROM XT_XTMK00 m
 WHERE m.XTDM00 = '8' AND m.MKDM00 BETWEEN '8001' AND '8023'
   AND NOT EXISTS (SELECT 1 FROM XT_ZBQX00 q WHERE q.XTDM00 = '8' AND q.ZBDM00 = 'MZYS' AND q.MKDM00 = m.MKDM00);
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('+', 'MZYS', '+001');

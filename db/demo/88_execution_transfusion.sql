-- Own-department execution and the blood transfusion request in the demo: a save that
-- writes a request 内科 executes itself (门诊急留观诊察) offers its execution; the
-- encounter window shows "血库申请单", whose requests name the blood bank 内科 stands in
-- for (no blood bank department in the demo) and record the pre-transfusion items of
-- report registration 1. The blood bank's library is not installed: the link stays off.
INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00, BZ0000) VALUES
    ('YS_BCWZLXMSFZX', 'Y', '8', '保存后执行本科室项目'),
    ('YS_CFLRSFXSSKSQ', 'Y', '8', '显示血库申请单'),
    ('XK_SXSQBGDJ', '1', '8', '输血申请检验项目报告单'),
    ('XK_XKBMBH', '101', '8', '血库部门'),
    ('XK_SFZDJYJG', 'Y', '8', '自动读检验结果');

INSERT INTO XK_JYBGXM (BGDJID, BGXMID, JYXMID, JYXMMC, JYXMBH, JKBH00) VALUES
    (1, 11, 101, '血型', 1, 'ABO'),
    (1, 12, 102, '血红蛋白', 2, 'HGB'),
    (1, 13, 103, '血小板', 3, 'PLT'),
    (1, 14, 104, '乙肝表面抗原', 4, 'HBSAG');

INSERT INTO XK_SXCFBM (SXCFBM, SXCFMC) VALUES ('01', '悬浮红细胞'), ('02', '新鲜冰冻血浆'), ('03', '机采血小板');
INSERT INTO XK_SXXZBM (SXXZBM, SXXZMC) VALUES ('1', '常规'), ('2', '紧急'), ('3', '择期');

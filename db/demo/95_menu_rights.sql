-- The rest of the main window's commands as modules of the program, so that the demo's
-- doctors find in their menus every window the README names: the doctors' group (MZYS:
-- 张明, 李芳, 王强) takes the visit, history, statistics, query and dictionary windows,
-- and the department's own lists and templates; the hospital-wide templates and the
-- request-form kinds are the system keeper's (XTWH), which 李芳 also is. Commands that
-- reach a system the demo hospital does not have (the laboratory's own query program, the
-- rehabilitation viewer, the chronic-disease link) stay out of the menus, as do the
-- items without a window of their own; "字典维护" carries its submenu.

INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000)
SELECT v.code, v.name, v.caption, '8', '1'
  FROM (VALUES
    ('8A01', 'YS_S_XZMFH0', '新增免费号'),
    ('8A02', 'YS_S_YSSRTJ', '医师收入统计'),
    ('8A03', 'T_QYgzl', '全院工作量'),
    ('8A04', 'S_KScyysz', '科室常用药'),
    ('8A05', 'S_Z_Zdclwh', '诊断处理模板'),
    ('8A06', 'S_ZDWH', '字典维护'),
    ('8A07', 'S_Z_Zdzdsz', '西医疾病诊断别名'),
    ('8A08', 'S_Z_Zdmssz', '辅助医嘱设置'),
    ('8A09', 'S_Z_Ypyfsz', '药品用法设置'),
    ('8A10', 'S_Z_Pslbsz', '皮试类别设置'),
    ('8A11', 'S_Z_Ypyfsmsz', '用法说明设置'),
    ('8A12', 'S_XMGZDY', '项目规则设置'),
    ('8A13', 'S_SZCS', '系统参数设置'),
    ('8A14', 'S_YSCYZD', '医师常用诊断'),
    ('8A15', 'S_KSCYZD', '科室常用诊断'),
    ('8A16', 'T_QYBLJS', '全院病历检索'),
    ('8A17', 'YS_S_CYZLXMWH', '医师常用诊疗项目'),
    ('8A18', 'YS_S_YPXHZYWH', '药品相互作用维护'),
    ('8A19', 'YS_S_ZYJBZDWH', '中医疾病编码字典维护'),
    ('8A20', 'YS_Q_YPKCCX', '药品库存查询'),
    ('8A21', 'YS_Q_ZLZDCX', '诊疗字典查询'),
    ('8A22', 'YS_Q_PCCX', '频次字典查询'),
    ('8A23', 'YS_S_ZYJBBMWH', '中医疾病别名维护'),
    ('8A24', 'YS_S_ZYZHZDWH', '中医证候编码字典维护'),
    ('8A25', 'YS_S_ZYZHBMWH', '中医证候别名维护'),
    ('8A26', 'YS_S_ZYZFZDWH', '中医治法编码字典维护'),
    ('8A27', 'YS_S_ZYZFBMWH', '中医治法别名维护'),
    ('8A28', 'YS_Q_BSCX', '全院病史查询'),
    ('8A29', 'YS_S_TSZFJWH', '特殊字符集维护'),
    ('8A30', 'YS_S_KSTJXMWH', '科室体检项目维护'),
    ('8A31', 'YS_S_KSBLDYWH', '科室病历短语维护'),
    ('8A32', 'YS_S_KSBLDXMBWH', '科室病历单项模板维护'),
    ('8A33', 'YS_S_GRBLDXMBWH', '个人病历单项模板维护'),
    ('8A34', 'YS_S_KSBLMBWH', '科室整体病历模板维护'),
    ('8A35', 'YS_S_ZLDCYP', '治疗项目带出药品设置'),
    ('8A36', 'YS_S_BBZDWH', '标本字典维护'),
    ('8A37', 'YS_Q_ZLGZLTJ', '诊疗工作量统计'),
    ('8A38', 'YS_S_KSCYZLXM', '科室常用诊疗项目'),
    ('8A39', 'YS_S_PSDCYP', '皮试带出药品维护'),
    ('8A40', 'YS_P_GDSWSTJK', '省卫生厅接口'),
    ('8A41', 'YS_Q_YBSFXM', '医保项目查询'),
    ('8A42', 'YS_S_ZYZDWH', '中药织袋维护'),
    ('8A43', 'YS_Q_ydxycx', '新药查询'),
    ('8A44', 'YS_Q_KSBSCX', '科室病史查询'),
    ('8A45', 'YS_Q_BRBSCX', '本医生病史查询'),
    ('8A46', 'YS_SFXMTJ', '收费项目统计'),
    ('8A47', 'YYSFXMCX', '收费项目查询'),
    ('8A48', 'YJ_YJYWCX', '医技业务查询'),
    ('8A49', 'actWPSLCX', '物品申领查询'),
    ('8A50', 'actMZBLDC', '门诊病历导出'),
    ('8A51', 'actBLDCRZ', '门诊病历导出日志'),
    ('8A52', 'YS_Q_KSKZXXMCX', '科室可执行项目'),
    ('8A53', 'T_CFPJS', '处方平均数统计'),
    ('8A54', 'YS_Q_YYBRCX', '预约病人查询'),
    ('8A55', 'YS_CR_CRBBRXXCX', '传染病病人信息浏览'),
    ('8A56', 'YS_CX_DTPYCFCX', '当天配药处方查询'),
    ('8A57', 'YS_S_CRBWH', '传染病维护'),
    ('8A58', 'YS_CR_QYCRBBRXX', '全院传染病病人信息浏览'),
    ('8A59', 'YS_CX_YSBZMZRZ', '中医优势病种门诊日志'),
    ('8A60', 'YS_CX_BYSCYBRYPBL', '本医生出院病人药品费用比例'),
    ('8A61', 'YS_YGCFCXYBD', '验光处方查询与补打'),
    ('8A62', 'YS_S_CRBZDWH', 'ICD9码维护'),
    ('8A63', 'YS_QYJBCX', '全院疾病诊断查询'),
    ('8A64', 'YS_KSJBCX', '本科室疾病诊断查询'),
    ('8A65', 'YS_YSJBCX', '本医生疾病诊断查询'),
    ('8A66', 'YS_MZFYGZ', '门诊费用更正处理'),
    ('8A67', 'YS_YSYYQKB', '医生预约情况表'),
    ('8A68', 'Action_YS_GZLJL', '医生工作量奖励查询'),
    ('8A69', 'YS_BRGHCL', '病人挂号处理'),
    ('8A70', 'YS_ZYBRZDXXXX', '住院病人诊断详细信息'),
    ('8A71', 'YS_TFQR', '病人退费确认'),
    ('8A72', 'YS_S_GHFZLXM', '挂号费诊疗项目形式维护'),
    ('8A73', 'ActionYS_XNXGCX', '心脑血管登记查询'),
    ('8A74', 'ActionYS_PACSJYCX', '影像与检验结果查看'),
    ('8A75', 'T_YSGZLTJ_N', '医生工作量统计(新)'),
    ('8A76', 'YS_Q_ZDFLCX', '诊断分类查询'),
    ('8A77', 'YS_S_ICDZDFLWH', 'ICD诊断分类维护'),
    ('8A78', 'YS_S_QYTJXMWH', '全院体检项目维护'),
    ('8A79', 'YS_S_QYBLDYWH', '全院病历短语维护'),
    ('8A80', 'YS_S_QYBLDXMBWH', '全院病历单项模板维护'),
    ('8A81', 'YS_S_QYBLMBWH', '全院整体病历模板维护'),
    ('8A82', 'ActionYS_ZYBRXX', '病人住院信息查询')
  ) AS v(code, name, caption)
 WHERE NOT EXISTS (SELECT 1 FROM XT_XTMK00 m WHERE m.XTDM00 = '8' AND m.MKNBMC = v.name);

-- The doctors' group: every module of the program except the system keeper's below and
-- those the demo leaves out (not inserted at all).
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00)
SELECT '8', 'MZYS', m.MKDM00 FROM XT_XTMK00 m
 WHERE m.XTDM00 = '8'
   AND m.MKNBMC NOT IN ('YS_S_QYCFMBWH', 'YS_S_XMSQDWH', 'YS_S_QYSQDMBWH', 'YS_S_QYTJXMWH', 'YS_S_QYBLDYWH',
                        'YS_S_QYBLDXMBWH', 'YS_S_QYBLMBWH', 'CRBQR')
   AND NOT EXISTS (SELECT 1 FROM XT_ZBQX00 q WHERE q.XTDM00 = '8' AND q.ZBDM00 = 'MZYS' AND q.MKDM00 = m.MKDM00);

-- The system keeper: the hospital-wide templates and the request-form kinds.
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00)
SELECT '8', 'XTWH', m.MKDM00 FROM XT_XTMK00 m
 WHERE m.XTDM00 = '8'
   AND m.MKNBMC IN ('YS_S_QYCFMBWH', 'YS_S_XMSQDWH', 'YS_S_QYSQDMBWH', 'YS_S_QYTJXMWH', 'YS_S_QYBLDYWH',
                    'YS_S_QYBLDXMBWH', 'YS_S_QYBLMBWH');
INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (1002, 'XTWH');

-- "新增免费号" registers in the hospital's free category: 义诊, without a fee.
INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, GHDJ00, SFYX00, PY0000, WB0000) VALUES (9, '义诊', 1, 'Y', 'YZ', 'YY');
INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00, BZ0000) VALUES ('YS_MZYSMFGHLB', '9', '8', '新增免费号的挂号类别: 义诊');

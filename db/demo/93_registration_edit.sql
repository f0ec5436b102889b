-- Registration cancel, change, the doctor's cancel request, the category items and the
-- valid days on the demo doctors' menus, and one item the ordinary category brings along.
INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES
    ('8T01', 'YS_S_ghth', '门诊病人挂号退号', '8', '1'),
    ('8T02', 'YS_GHXG', '医生挂号修改', '8', '1'),
    ('8T03', 'P_THSQ', '退号申请', '8', '1'),
    ('8T04', 'YS_S_GHZDDCZLXMWH', '挂号带出诊疗项目', '8', '1'),
    ('8T05', 'YS_P_GGHYXTS', '变更挂号有效天数', '8', '1');
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES
    ('8', 'MZYS', '8T01'), ('8', 'MZYS', '8T02'), ('8', 'MZYS', '8T03'), ('8', 'MZYS', '8T04'), ('8', 'MZYS', '8T05');

INSERT INTO BM_GHXMDY (XMDYID, LBBH00, LBMC00, ZLXMID, ZLXMJC, SYBZ00, BZ0000)
SELECT nextval('SQ_BM_GHXMDY_XMDYID'), 1, '普通门诊', z.ZLXMID, z.ZLXMJC, '1', NULL
  FROM (SELECT ZLXMID, ZLXMJC FROM BM_ZLZD00 ORDER BY ZLXMID LIMIT 1) z;

-- Demo rows of the dictionaries that tie drugs to other entries: the skin test "皮试"
-- (PSID00 '1') carries one bottle of 0.9%氯化钠注射液; two interaction groups
-- (阿司匹林肠溶片 with 氯吡格雷片, 硝苯地平控释片 with 氨氯地平片); a TCM alias.
INSERT INTO XT_PSDCYP (PSID00, YPNM00, YPZSL0)
SELECT '1', d.YPNM00, d.M2J000 FROM BM_YD0000 d WHERE d.YPNM00 = 1024;

INSERT INTO BM_YPJJB0 (ID0000, ZB0000, ZBMC00, YZYYP0)
SELECT nextval('SQ_BM_YPJJB0_ID0000'), v.g, v.n, v.d
  FROM (VALUES (1, '抗血小板', 1022), (1, '抗血小板', 1023), (2, '钙通道阻滞剂', 1017), (2, '钙通道阻滞剂', 1018))
       AS v(g, n, d)
  JOIN BM_YD0000 y ON y.YPNM00 = v.d;

INSERT INTO BM_ZYJBBM (JBBMMC, JBBH00, PYSM00, WBSM00, SYBZ00, CJRBH0)
SELECT '伤风', z.JBBH00, 'sf', 'wm', '1', 1001 FROM BM_ZYJB00 z WHERE z.JBBH00 = 'ZJ001';

-- The drug classes, pharmacological classes and dosage forms the common-drug windows
-- filter by, a few classified drugs, and the common drugs of 张明 (1001) and of 内科 (101).

INSERT INTO BM_YPLB00 (LBBH00, LBMC00) VALUES ('0', '西药'), ('1', '中成药'), ('2', '中药');

INSERT INTO BM_YPYL00 (YLBH00, YLMC00, LBBH00) VALUES
    ('01', '抗感染药', '0'),
    ('02', '解热镇痛药', '0'),
    ('03', '消化系统用药', '0'),
    ('04', '心血管系统用药', '0');

INSERT INTO BM_YPJX00 (JXBH00, JXMC00, LBBH00) VALUES
    ('01', '片剂', '0'),
    ('02', '胶囊剂', '0'),
    ('03', '口服液', '0');

UPDATE BM_YD0000 SET YLBH00 = '01' WHERE YPNM00 IN (1001, 1002, 1003, 1004, 1005);
UPDATE BM_YD0000 SET YLBH00 = '02' WHERE YPNM00 IN (1006, 1007);
UPDATE BM_YD0000 SET YLBH00 = '03' WHERE YPNM00 IN (1011, 1012, 1013, 1014);
UPDATE BM_YD0000 SET YLBH00 = '04' WHERE YPNM00 IN (1017);
UPDATE BM_YD0000 SET JXBH00 = '01' WHERE YPNM00 IN (1002, 1003, 1004, 1005, 1007, 1012, 1013, 1017) AND JXBH00 IS NULL;
UPDATE BM_YD0000 SET JXBH00 = '02' WHERE YPNM00 IN (1001, 1006, 1011) AND JXBH00 IS NULL;

INSERT INTO ys_cyymx0 (CYYID0, KSQXH0, YSQXH0, YPNM00)
SELECT nextval('SQ_YS_CYYMX0_CYYID0'), v.ks, v.ys, v.yp
  FROM (VALUES (0, 1001, 1001), (0, 1001, 1004), (0, 1001, 1007), (0, 1001, 1011),
               (101, 0, 1001), (101, 0, 1006), (101, 0, 1015), (101, 0, 1017)) AS v(ks, ys, yp)
 WHERE EXISTS (SELECT 1 FROM BM_YD0000 d WHERE d.YPNM00 = v.yp);

-- The classes of the treatment items under the top class "Z" (the hospital's items carry
-- their class's code in front), two classified items, and the common items of 张明 and 内科.
INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMMC, ZLXMBH, LBBZ00, LBBH00, SFYXSQ) VALUES
    (890000, '诊疗项目', '诊疗项目', 'Z', '0', '5', 'Y'),
    (890010, '治疗类', '治疗类', 'ZL', '0', '5', 'Y'),
    (890020, '中医类', '中医类', 'ZY', '0', '5', 'Y');
INSERT INTO xt_cyzlxm (BH0000, YSCYBZ, ZLXMID, CZY000, ZHXMBZ)
SELECT v.bh, v.bz, z.ZLXMID, 1001, '0'
  FROM (VALUES (1001, '0', 'ZL01'), (1001, '0', 'ZL03'), (1001, '0', 'ZYBZ01'),
               (101, '1', 'ZL01'), (101, '1', 'ZL02'), (101, '1', 'ZL04')) AS v(bh, bz, code)
  JOIN BM_ZLZD00 z ON z.ZLXMBH = v.code;

-- 张明's own names of two diseases.
INSERT INTO BM_JBBMZD (JBBMID, ICD900, JBBMMC, PYSM00, WBSM00, ZYYS00)
SELECT nextval('SQ_BM_JBBMZD_JBBMID')::text, i.ICD900, v.alias, left(SF_YJ_GETPYSM(v.alias), 10),
       left(SF_YJ_GETWBSM(v.alias), 10), 1001
  FROM (VALUES ('I10', '高血压'), ('K29.5', '老胃病')) AS v(code, alias)
  JOIN XT_ICD900 i ON i.ICD900 = v.code;

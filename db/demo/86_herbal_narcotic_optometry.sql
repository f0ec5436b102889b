-- Demo rows of the herbal, narcotic and optometry work: the granule pharmacy 406 beside
-- the herbal pharmacy 402, both with their herbs in stock (decoction pieces in 402, the
-- same herbs as granules in 403), narcotic and psychotropic drugs with their levels in the
-- western pharmacy's stock and the narcotic diagnoses, the eye clinic 眼科 (104) whose
-- workstation shows "验光处方", a whole-dose instruction for herbal prescriptions, the codes
-- the allergy window looks up, and an extra treatment item of the infusion usage.

INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, PYSM00, WBSM00, BMXZ00, FLAG00, CZBZ00, YYID00, PXXH00) VALUES
    (406, '0406', '中药颗粒房', 'zyklf', 'kaoty', '3', '1', '0', '100001', 43),
    (104, '0104', '眼科', 'yk', 'ht', '1', '1', '0', '100001', 4);

-- 内科 may also send herbal prescriptions to the granule pharmacy; 眼科 prescribes western
-- drugs from the western pharmacy.
INSERT INTO XT_YFFWFX (SLBMBH, YFBMBH, YPDLBH, MRBZ00) VALUES
    (101, 406, '2', '0'),
    (104, 401, '0', '1'),
    (104, 401, '1', '1');

-- The granules: one bag holds the dose of the decoction pieces it stands for.
INSERT INTO BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, JLDW00, KCDW00, MZFYDW, ZYFYDW, JL0000, ZDXL00,
                       K2J000, M2J000, Z2J000, F2J000, LSJ000, GJJ000, PXH000, PYSM00, WBSM00, CYL000)
SELECT d.ypnm00, d.ypbm00, d.ypmc00, d.ypgg00, '2', 'g', '袋', '袋', '袋', d.jl, d.zdxl, 100, 1, 1, 1, d.lsj,
       round(d.lsj * 0.85, 2), d.ypnm00, SF_YJ_GETPYSM(d.ypmc00), SF_YJ_GETWBSM(d.ypmc00), d.jl
FROM (VALUES
    (3101, 'ZK0001', '黄芪配方颗粒', '10g/袋', 10, 60, 150.00),
    (3102, 'ZK0002', '当归配方颗粒', '6g/袋',  6,  30, 180.00),
    (3103, 'ZK0003', '白术配方颗粒', '10g/袋', 10, 30, 120.00),
    (3104, 'ZK0004', '甘草配方颗粒', '3g/袋',  3,  30,  60.00),
    (3105, 'ZK0005', '茯苓配方颗粒', '10g/袋', 10, 30,  90.00),
    (3106, 'ZK0006', '山楂配方颗粒', '10g/袋', 10, 30,  70.00)
) AS d(ypnm00, ypbm00, ypmc00, ypgg00, jl, zdxl, lsj);
UPDATE BM_YD0000 SET CYL000 = JL0000 WHERE YPNM00 BETWEEN 3001 AND 3006;

-- Narcotic, poison and psychotropic drugs: 吗啡 and 哌替啶 need the narcotic level 1,
-- 地西泮 the psychotropic level 2.
INSERT INTO BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, JLDW00, KCDW00, MZFYDW, ZYFYDW, JL0000, ZDXL00,
                       K2J000, M2J000, Z2J000, F2J000, LSJ000, GJJ000, PXH000, PYSM00, WBSM00, MZDJ00, SJDJ00, DPDJ00)
SELECT d.ypnm00, d.ypbm00, d.ypmc00, d.ypgg00, '0', d.jldw, '盒', d.dw, d.dw, d.jl, d.zdxl, d.m2j * d.pack, d.m2j,
       d.m2j, d.m2j, d.lsj, round(d.lsj * 0.85, 2), d.ypnm00, SF_YJ_GETPYSM(d.ypmc00), SF_YJ_GETWBSM(d.ypmc00),
       d.mz, d.sj, '0'
FROM (VALUES
    (4001, 'DM0001', '盐酸吗啡缓释片',     '30mg*10片',  'mg', '片', 30, 60,  45.00, 30, 10, '1', '0'),
    (4002, 'DM0002', '盐酸哌替啶注射液',   '50mg:1ml',   'mg', '支', 50, 100,  6.80, 50, 1,  '1', '0'),
    (4003, 'DM0003', '地西泮片',           '2.5mg*20片', 'mg', '片', 2.5, 10,  3.60, 2.5, 20, '0', '2')
) AS d(ypnm00, ypbm00, ypmc00, ypgg00, jldw, dw, jl, zdxl, lsj, m2j, pack, mz, sj);

INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, SJKCSL, PDXH00, ZTBZ00)
SELECT 402, YPNM00, 50000, '1', '0' FROM BM_YD0000 WHERE YPNM00 BETWEEN 3001 AND 3006
UNION ALL
SELECT 406, YPNM00, 5000, '1', '0' FROM BM_YD0000 WHERE YPNM00 BETWEEN 3101 AND 3106
UNION ALL
SELECT 401, YPNM00, 200, '1', '0' FROM BM_YD0000 WHERE YPNM00 BETWEEN 4001 AND 4003;

INSERT INTO BM_DMZD00 (BZID00, BZBH00, BZMC00, PYSM00, WBSM00) VALUES
    (1, 'DM01', '癌性疼痛', 'axtt', 'unuu'),
    (2, 'DM02', '术后急性疼痛', 'shjxtt', 'srqnuu'),
    (3, 'DM03', '焦虑状态', 'jlzt', 'wyuy');

-- The whole-dose instructions of herbal prescriptions; the first is the default of a new
-- herbal prescription (YS_ZYCFKJSMRZJZFID "21", not required).
INSERT INTO BM_YPYFSM (YFSMID, YFSMMC, PYSM00, WBSM00) VALUES
    ('21', '水煎服,日一剂,早晚分服', 'sjf', 'iue'),
    ('22', '开水冲服', 'kscf', 'giue');
INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00, BZ0000) VALUES
    ('YS_ZYCFKJSMRZJZFID', '21;N', '8', '中药处方默认整剂嘱咐:编号;是否必填'),
    ('YS_SFQYSGXT', 'Y', '8', '是否启用视光(验光处方)');

-- The codes of the allergy window's lookup (the allergy drugs are the drug dictionary's).
INSERT INTO BM_GMZD00 (JLFL00, DM0000, MC0000, PYSM00, WBSM00) VALUES
    ('1', 'F01', '药物过敏', 'ywgm', 'at'),
    ('1', 'F02', '食物过敏', 'swgm', 'wt'),
    ('2', 'C01', '青霉素类', 'qmsl', 'gf'),
    ('2', 'C02', '头孢菌素类', 'tbjsl', 'ua'),
    ('2', 'C03', '磺胺类', 'haly', 'ie'),
    ('2', 'C04', '花粉', 'hf', 'wu'),
    ('0', 'S01', '哮喘', 'xc', 'kk'),
    ('0', 'S02', '高血压', 'gxy', 'yt');

-- The infusion usage brings one 静脉输液 per drug group.
INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMMC, ZLXMBH, LBBH00, DW0000, SFJE00)
SELECT 9901, '静脉输液', '静脉输液(门诊)', 'ZL9901', '9', '次', 5.00
 WHERE NOT EXISTS (SELECT 1 FROM BM_ZLZD00 WHERE ZLXMID = 9901);
INSERT INTO MZ_DCXMGZ (ID0000, CSLY00, LYXMID, XMLB00, DCXMID, CJFS00, SL0000, BZ0000)
SELECT nextval('SQ_MZ_DCXMGZ_ID0000'), '0', YFID00, 1, 9901, '0', 1, '输液'
  FROM BM_YPYF00 WHERE YPYFMC LIKE '%滴%' LIMIT 1;
-- Its fee, so that the desk charges the infusion the prescription brings.
INSERT INTO BM_YYSFXM (SFXMID, XMMC00, BH0000, PYSM00, WBSM00, DW0000, SFJE00, JSXM00, GJBM00, LSCL00, YBBZ00)
VALUES (9901, '静脉输液费', 'S9901', 'JMSYF', 'GEIY', '次', 5.00, '0', '120400001', '0', 'Y') ON CONFLICT DO NOTHING;
INSERT INTO XT_ZLSFGX (ZLXMID, SFXMID, SL0000, SFCS00, MZZYBZ, GDBZ00, GJBM00, SFLB00)
VALUES (9901, 9901, 1, 1, '2', 'Y', NULL, '0');

-- Demo rows of the checks before a prescription is saved.
--
-- Antibiotic levels: 阿莫西林胶囊, 头孢呋辛酯片, 阿奇霉素片 and 甲硝唑片 are level 1 (not
-- restricted), 头孢克肟分散片 and 左氧氟沙星片 level 2 (restricted). The three doctors hold
-- different rights: 张明 (1001) level 1, 李芳 (1002) level 2, 王强 (1003) none. 张明's
-- drug picker therefore offers no restricted antibiotic; his uncharged prescription of
-- 左氧氟沙星片 for 褚国栋 (registration 900017), written before the hospital restricted
-- the drug, is refused when he saves it again ("抗生素权限不足：[左氧氟沙星片]!").
--
-- Further: the over-dose and over-limit reasons of the usage notes, the abortion-control
-- drug 米非司酮片 (its save asks the patient's ID number), 雷贝拉唑钠肠溶片 reserved to
-- 李芳 (specialist control on), the drugs' stock by the pharmacy's accounts, and the
-- observation beds of 内科.

UPDATE BM_YD0000 SET KSSJB0 = '1' WHERE YPNM00 IN (1001, 1003, 1004, 1028);
UPDATE BM_YD0000 SET KSSJB0 = '2' WHERE YPNM00 IN (1002, 1005);
UPDATE BM_YGBM00 SET KSSJB0 = '1' WHERE YGBH00 = 1001;
UPDATE BM_YGBM00 SET KSSJB0 = '2' WHERE YGBH00 = 1002;
UPDATE BM_YGBM00 SET KSSJB0 = '0' WHERE YGBH00 = 1003;

INSERT INTO BM_YPYFSM (YFSMID, YFSMMC, PYSM00, WBSM00, DJLTS0) VALUES
    ('31', '病情需要', 'bqxy', 'uyff', '1'),
    ('32', '已与病人及家属说明', 'yybrjjssm', 'nguwbpyyj', '1'),
    ('33', '上级医师指示', 'sjyszs', 'hxajrf', '1'),
    ('41', '慢性病长期用药', 'mxbcqyy', 'nnutaea', '2'),
    ('42', '外地病人', 'wdbr', 'qfuw', '2');

-- 米非司酮片: on the general dictionary's abortion-control list.
INSERT INTO BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, JLDW00, KCDW00, MZFYDW, ZYFYDW, JL0000, ZDXL00,
                       K2J000, M2J000, Z2J000, F2J000, LSJ000, GJJ000, PXH000, PYSM00, WBSM00)
VALUES (1032, 'XY0032', '米非司酮片', '25mg*6片', '0', 'mg', '盒', '片', '片', 25, 200, 150, 25, 25, 25, 45.00,
        38.25, 1032, SF_YJ_GETPYSM('米非司酮片'), SF_YJ_GETWBSM('米非司酮片'));
INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, SJKCSL, PDXH00, ZTBZ00) VALUES (401, 1032, 600, '1', '0');
INSERT INTO BM_TYZD00 (ZDMC00, BH0000, MC0000, DJ0000) VALUES ('人流控制药品目录', '01', '米非司酮片', 1032);

-- 雷贝拉唑钠肠溶片 belongs to 消化科's specialists: 李芳 may prescribe it.
INSERT INTO BM_ZKYYKZ (YPNM00, ZKMC00) VALUES (1012, '消化科');
INSERT INTO BM_ZKYYYS (YPNM00, YSGZH0) VALUES (1012, 1002);
INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00, BZ0000) VALUES
    ('YS_SFQYZKYYQXKZ', 'Y', '8', '是否启用专科用药权限控制');

-- The pharmacies' stock by their accounts is the shelf's.
UPDATE YF_YPKCXX SET YKKCSL = SJKCSL WHERE YKKCSL IS NULL;

INSERT INTO BM_LGCW00 (BQH000, CH0000, CWZT00) VALUES
    (101, '01', '1'),
    (101, '02', '0'),
    (101, '03', '0'),
    (101, '04', '1');

-- 张明's prescription for 褚国栋 (900017) of this morning, not yet charged.
INSERT INTO YS_CFXXB0 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, DJH000, BRLB00, YSGZH0, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, ZYTS00, ZYDJS0, BZID00, CFZT00, FJFDJH, CZY000, SRRQ00, SRSJ00, CFZJE0, TSYS00)
SELECT '0000000903', 401, r.GHID00, r.GHH000, r.BRID00, b.BRXM00, b.BRXB00, 0, 1, 1001, 101, 101, '0', '0', 1, 0, 0,
       '1', 0, 1001, r.GHRQ00, '09:10:00', 67.20, -1
  FROM SF_BRXXB0 r JOIN BM_BRXXB0 b ON b.BRID00 = r.BRID00
 WHERE r.GHH000 = '900017';
INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YFID00, PCID00, CSL000, JLDW00, YYSJ00, YYSJDW,
                       SFZBY0, YPZSL0, CFDW00, ZHL000, ZQCS00, YBLB00, THBZ00, ZXCS00, TSYS00, ZFFSBZ)
VALUES (90301, '0000000903', 1005, '左氧氟沙星片', '0.5g*4片', 5.60, '1', 'QD', 0.5, 'g', 12, '天', 'N', 12, '片',
        0.5, 1, '4', '0', 12, -1, 'N');
INSERT INTO YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, DJH000, YSGZH0, YSXM00,
                       SSKS00, GHKS00, ZYTS00, YPDLBH, CFXZ00, CFZT00, CZY000, SRRQ00, SRSJ00, CFZJE0)
SELECT '0000000903', 401, r.GHID00, r.GHH000, r.BRID00, b.BRXM00, b.BRXB00, b.BRCSRQ, 0, 1001, '张明', 101, 101, 1, '0',
       '0', '0', 1001, r.GHRQ00, '09:10:00', 67.20
  FROM SF_BRXXB0 r JOIN BM_BRXXB0 b ON b.BRID00 = r.BRID00
 WHERE r.GHH000 = '900017';
INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPYFMC, PCMC00, CSL000, JLDW00, YYSJ00, YYSJDW,
                       YPZSL0, CFDW00, CXBZ00, SFXS00, SFZBY0, THBZ00, YBLB00)
VALUES (90301, '0000000903', 1005, '左氧氟沙星片', '0.5g*4片', 5.60, '口服', '每日一次', 0.5, 'g', 12, '天', 12, '片',
        'Z', 'Y', 'N', '0', '4');
SELECT setval('SQ_YS_CFMX00_CFID00', 90400);

-- Treatment items of the demo hospital for the other-items page, with their prices
-- (charge items and links), executing departments, detail items and body parts; one
-- hospital restriction; and a charged request of 吴秀英 (900012) to cancel.
--
-- On the page ("检查手术治疗等(&6)") 静脉注射, 换药 (its special material is priced by hand
-- between 1 and 50 yuan), 门诊急留观诊察 (once a day), 胸部正位片 (body parts), 清创缝合
-- (detail items) and 雾化吸入 can be ordered; 吴秀英's 静脉注射 is charged and can be
-- cancelled (冲销) from the closed list.

INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, PYSM00, WBSM00, BMXZ00, FLAG00, CZBZ00, YYID00, PXXH00) VALUES
    (201, '0201', '放射科', 'fsk', 'ytt', '5', '1', '0', '100001', 21),
    (202, '0202', '治疗室', 'zls', 'igp', '5', '1', '0', '100001', 22),
    (203, '0203', '检验科', 'jyk', 'sbt', '5', '1', '0', '100001', 23)
ON CONFLICT DO NOTHING;

INSERT INTO BM_JCLB00 (JCLBID, JCLBMC) VALUES (1, '普通放射') ON CONFLICT DO NOTHING;

INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, LBBZ00, LBBH00, JCLBID, DW0000, PYSM00, WBSM00, DLKSZX, ZXKS00,
                       JGDW00, CKZ000, SFYXSQ, JCQZYSX) VALUES
    (1, '血常规', 'JY01', '1', '4', 0, '次', 'XCG', 'TIF', 'N', 203, NULL, NULL, 'Y', NULL),
    (11, '白细胞计数', 'JY0101', '1', '4', 0, '项', 'BXBJS', 'RXQY', 'N', 0, '10^9/L', '4-10', 'N', NULL),
    (12, '红细胞计数', 'JY0102', '1', '4', 0, '项', 'HXBJS', 'XXQY', 'N', 0, '10^12/L', '3.5-5.5', 'N', NULL),
    (101, '静脉注射', 'ZL01', '1', '5', 0, '次', 'JMZS', 'EEIS', 'N', 0, NULL, NULL, 'Y', NULL),
    (102, '肌肉注射', 'ZL02', '1', '5', 0, '次', 'JRZS', 'EMIS', 'N', 0, NULL, NULL, 'Y', NULL),
    (103, '换药', 'ZL03', '1', '5', 0, '次', 'HY', 'RA', 'N', 0, NULL, NULL, 'Y', NULL),
    (104, '门诊急留观诊察', 'ZL04', '1', '5', 0, '次', 'MZJLGZC', 'UYQQ', 'Y', 0, NULL, NULL, 'Y', NULL),
    (105, '胸部正位片', 'JC01', '1', '3', 1, '次', 'XBZWP', 'EUGT', 'N', 0, NULL, NULL, 'Y', '检查前去除胸前金属物品'),
    (106, '清创缝合', 'ZL05', '1', '5', 0, '次', 'QCFH', 'IWXW', 'N', 0, NULL, NULL, 'Y', NULL),
    (1061, '清创', 'ZL0501', '1', '5', 0, '次', 'QC', 'IW', 'N', 0, NULL, NULL, 'N', NULL),
    (1062, '缝合', 'ZL0502', '1', '5', 0, '次', 'FH', 'XW', 'N', 0, NULL, NULL, 'N', NULL),
    (107, '雾化吸入', 'ZL06', '1', '5', 0, '次', 'WHXR', 'FWKT', 'N', 0, NULL, NULL, 'Y', NULL);

INSERT INTO BM_ZLXMMX (SJXMID, ZXMID0, ZXMBH0, GDXMBZ) VALUES
    (1, 11, '01', 'Y'), (1, 12, '02', 'Y'), (106, 1061, '01', 'Y'), (106, 1062, '02', 'N');

INSERT INTO BM_YYSFXM (SFXMID, XMMC00, BH0000, PYSM00, WBSM00, DW0000, SFJE00, SFXX00, SFSX00, JSXM00, GJBM00, LSCL00,
                       YBBZ00) VALUES
    (1, '采血费', 'S01', 'CXF', 'EAX', '次', 2.00, NULL, NULL, '0', '250100001', '0', 'Y'),
    (2, '白细胞计数', 'S02', 'BXBJS', 'RXQY', '项', 5.00, NULL, NULL, '0', '250101001', '0', 'Y'),
    (3, '红细胞计数', 'S03', 'HXBJS', 'XXQY', '项', 6.00, NULL, NULL, '0', '250101002', '0', 'Y'),
    (4, '静脉注射费', 'S04', 'JMZSF', 'EEIX', '次', 5.00, NULL, NULL, '0', '120100001', '0', 'Y'),
    (5, '肌肉注射费', 'S05', 'JRZSF', 'EMIX', '次', 3.00, NULL, NULL, '0', '120100002', '0', 'Y'),
    (6, '换药费', 'S06', 'HYF', 'RAX', '次', 8.00, NULL, NULL, '0', '120200001', '0', 'Y'),
    (7, '特殊换药材料', 'S07', 'TSHYCL', 'TRRA', '次', 0, 1, 50, '2', '3101', '0', 'N'),
    (8, '留观诊察费', 'S08', 'LGZCF', 'QCYP', '次', 10.00, NULL, NULL, '0', '110300001', '0', 'Y'),
    (9, 'DR摄影', 'S09', 'DRSY', 'DRRB', '次', 60.00, NULL, NULL, '0', '210100001', '0', 'Y'),
    (10, '清创缝合术', 'S10', 'QCFHS', 'IWXS', '次', 30.00, NULL, NULL, '0', '331500001', '310101', 'Y'),
    (11, '缝合加收', 'S11', 'FHJS', 'XWLW', '次', 12.00, NULL, NULL, '1', '3315', '0', 'N'),
    (12, '雾化吸入费', 'S12', 'WHXRF', 'FWKX', '次', 4.00, NULL, NULL, '0', '310600001', '0', 'Y');

INSERT INTO XT_ZLSFGX (ZLXMID, SFXMID, SL0000, SFCS00, MZZYBZ, GDBZ00, GJBM00, SFLB00) VALUES
    (1, 1, 1, 1, '2', 'Y', NULL, '0'), (11, 2, 1, 1, '2', 'Y', NULL, '0'), (12, 3, 1, 1, '2', 'Y', NULL, '0'),
    (101, 4, 1, 1, '2', 'Y', NULL, '0'), (102, 5, 1, 1, '2', 'Y', NULL, '0'),
    (103, 6, 1, 1, '0', 'Y', NULL, '0'), (103, 7, 1, 1, '0', 'Y', NULL, '2'),
    (104, 8, 1, 1, '2', 'Y', NULL, '0'), (105, 9, 1, 1, '2', 'Y', NULL, '0'),
    (106, 10, 1, 1, '2', 'Y', '331500001', '0'), (1062, 11, 1, 1, '2', 'Y', '3315', '1'),
    (107, 12, 1, 1, '2', 'Y', NULL, '0');

INSERT INTO BM_KSXM00 (KSXMID, BMBH00, ZLXMID) VALUES
    (1, 203, 1), (2, 202, 101), (3, 202, 102), (4, 202, 103), (5, 201, 105), (6, 202, 106), (7, 202, 107);

INSERT INTO BM_JCBW00 (BWBH00, BWMC00, PYSM00, WBSM00, JCLBID) VALUES
    ('01', '胸部', 'XB', 'EU', 1), ('02', '腹部', 'FB', 'EU', 1), ('03', '四肢', 'SZ', 'LS', 1),
    ('04', '左侧', 'ZC', 'DW', 0), ('05', '右侧', 'YC', 'DW', 0);

INSERT INTO BM_ZDMS00 (ZDMSH0, ZDMSMC, PYSM00, JCLBID) VALUES ('07', '正位', 'ZW', 1), ('08', '侧位', 'CW', 1);

INSERT INTO YS_YXZSBS (ZSBSMC, LB0000, LBID00, SYKS00, PYSM00) VALUES
    ('咳嗽两周', '1', NULL, 101, 'KSLZ'), ('外伤后伤口出血', '1', NULL, 101, 'WSHSKCX'),
    ('高血压病史', '2', NULL, 101, 'GXYBS'), ('糖尿病史', '2', NULL, 101, 'TNBS');

-- More than three injections in one visit are asked about.
INSERT INTO XT_YJTSXZ (ZLXMID, XZLX00, ZDSL00, TSXX00) VALUES
    (101, 4, 3, '本次就诊静脉注射已超过3次，是否继续？');

-- 吴秀英's blood test is priced (its lines); her injection is charged.
INSERT INTO YJ_YWJJ00 (YJDJH0, SFXMID, MXID00, SL0000, SFCS00, JJJE00, ZFJE00, YBBZ00, GDBZ00, FJFYBZ, SFLB00)
VALUES ('0000000901', 1, 0, 1, 1, 2.00, 2.00, 'Y', 'Y', 'N', '0'),
       ('0000000901', 2, 0, 1, 1, 5.00, 5.00, 'Y', 'Y', 'N', '0'),
       ('0000000901', 3, 0, 1, 1, 6.00, 6.00, 'Y', 'Y', 'N', '0');
UPDATE YJ_YW0000 SET YJKSBH = 203, BBID00 = '02' WHERE YJDJH0 = '0000000901';

INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, BRXM00, XB0000, ZLXMID, ZLXMJC, SL0000, DW0000, YJKSBH,
                       KDYS00, KDYSXM, KDKSBH, YSSZKS, KDRQ00, KDSJ00, LRXM00, JZBZ00, XMZT00, ZJE000, SFDJH0)
SELECT '0000000902', r.BRID00, r.GHID00, r.GHH000, '0', r.XM0000, r.XB0000, 101, '静脉注射', 1, '次', 202, 1001, '张明',
       101, 101, r.GHRQ00, '08:25:00', '张明', 'N', '2', 5.00, 901
  FROM SF_BRXXB0 r
 WHERE r.GHH000 = '900012';
INSERT INTO YJ_YWJJ00 (YJDJH0, SFXMID, MXID00, SL0000, SFCS00, JJJE00, ZFJE00, YBBZ00, GDBZ00, FJFYBZ, SFLB00)
VALUES ('0000000902', 4, 0, 1, 1, 5.00, 5.00, 'Y', 'Y', 'N', '0');

SELECT setval('SQ_YJ_YW0000_YJDJH0', 1000);

-- The lookups search initials in lower case.
UPDATE BM_ZLZD00 SET PYSM00 = lower(PYSM00), WBSM00 = lower(WBSM00) WHERE ZLXMID IN (1, 11, 12, 101, 102, 103, 104, 105, 106, 1061, 1062, 107);
UPDATE BM_YYSFXM SET PYSM00 = lower(PYSM00), WBSM00 = lower(WBSM00);
UPDATE BM_JCBW00 SET PYSM00 = lower(PYSM00), WBSM00 = lower(WBSM00);
UPDATE BM_ZDMS00 SET PYSM00 = lower(PYSM00) WHERE ZDMSH0 IN ('07', '08');
UPDATE YS_YXZSBS SET PYSM00 = lower(PYSM00);

-- Lab panels of the demo hospital for the lab page ("检 验(&5)"): the specialties with
-- their nested codes, the panels 血常规 (white and red cell counts), 尿常规 (its own
-- single test) and 肝功能 (ALT and AST) with their prices, specimens and the laboratory
-- system's codes; 内科's code at the laboratory. The chest X-ray 胸部正位片 of 放射科 is
-- ordered on the other-items page (db/demo/86_requests.sql).

INSERT INTO BM_JYZYZB (ZYZBID, ZYZBBH, ZYZBMC) VALUES
    (1, '01', '临床检验'), (2, '0101', '血液检验'), (3, '0102', '体液检验'),
    (4, '02', '生化检验'), (5, '0201', '肝功能检验');

UPDATE BM_ZLZD00 SET ZYZBID = 2, JKBH01 = 'XCG' WHERE ZLXMID = 1;
UPDATE BM_ZLZD00 SET JKBH01 = 'WBC' WHERE ZLXMID = 11;
UPDATE BM_ZLZD00 SET JKBH01 = 'RBC' WHERE ZLXMID = 12;

INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, LBBZ00, LBBH00, JCLBID, DW0000, PYSM00, WBSM00, DLKSZX, ZXKS00,
                       JGDW00, CKZ000, SFYXSQ, ZYZBID, JKBH01) VALUES
    (2, '尿常规', 'JY02', '1', '4', 0, '次', 'ncg', 'nif', 'N', 203, NULL, NULL, 'Y', 3, 'NCG'),
    (3, '肝功能', 'JY03', '1', '4', 0, '次', 'ggn', 'eca', 'N', 203, NULL, NULL, 'Y', 5, 'GGN'),
    (31, '谷丙转氨酶', 'JY0301', '1', '4', 0, '项', 'gbzam', 'wglr', 'N', 0, 'U/L', '0-40', 'N', 5, 'ALT'),
    (32, '谷草转氨酶', 'JY0302', '1', '4', 0, '项', 'gczam', 'walr', 'N', 0, 'U/L', '0-40', 'N', 5, 'AST');

INSERT INTO BM_ZLXMMX (SJXMID, ZXMID0, ZXMBH0, GDXMBZ) VALUES (3, 31, '01', 'Y'), (3, 32, '02', 'Y');

INSERT INTO BM_YYSFXM (SFXMID, XMMC00, BH0000, PYSM00, WBSM00, DW0000, SFJE00, SFXX00, SFSX00, JSXM00, GJBM00, LSCL00,
                       YBBZ00) VALUES
    (21, '尿液常规检查', 'S21', 'nycgjc', 'niis', '次', 10.00, NULL, NULL, '0', '250102001', '0', 'Y'),
    (22, '谷丙转氨酶测定', 'S22', 'gbzamcd', 'wglr', '项', 8.00, NULL, NULL, '0', '250305001', '0', 'Y'),
    (23, '谷草转氨酶测定', 'S23', 'gczamcd', 'walr', '项', 8.00, NULL, NULL, '0', '250305002', '0', 'Y');

INSERT INTO XT_ZLSFGX (ZLXMID, SFXMID, SL0000, SFCS00, MZZYBZ, GDBZ00, GJBM00, SFLB00) VALUES
    (2, 21, 1, 1, '2', 'Y', NULL, '0'), (3, 1, 1, 1, '2', 'Y', NULL, '0'),
    (31, 22, 1, 1, '2', 'Y', NULL, '0'), (32, 23, 1, 1, '2', 'Y', NULL, '0');

INSERT INTO BM_KSXM00 (KSXMID, BMBH00, ZLXMID) VALUES (21, 203, 2), (22, 203, 3);

INSERT INTO BM_JYXMBB (ZLXMID, BBID00, XH0000) VALUES (1, '02', 1), (2, '03', 1), (3, '01', 1);

UPDATE BM_BMBM00 SET JKBH01 = 'NK' WHERE BMBH00 = 101;

-- The exam catalogue of the catalogue-style exam page (shown with YS_JCXMSFXZLR "Y"):
-- 放射 › 胸部 holds the chest X-ray, executed by 放射科.
INSERT INTO BM_JCMLMX (JCMLID, JCMLMC, FLID00, CC0000, PXH000) VALUES
    (1, '放射检查', 0, 1, 1), (2, '胸部', 1, 2, 1);
UPDATE BM_ZLZD00 SET JCMLID = 2 WHERE ZLXMID = 105;
INSERT INTO XT_KSZXXM (ZLXMID, ZXKSBH, YXBZ00) VALUES (105, 201, 'Y');

-- The exam panel's phrase lookup over its note box searches the phrases by their initials.
UPDATE BM_ZDMS00 SET PYSM00 = left(SF_YJ_GETPYSM(ZDMSMC), 10), WBSM00 = left(SF_YJ_GETWBSM(ZDMSMC), 10)
 WHERE PYSM00 IS NULL AND ZDMSMC IS NOT NULL;

-- Prescriptions for every kind of patient in the demo.
--
-- 孙丽 (300004) is insured under the city employees' scheme (centre class "1", patient
-- class "11", fee class "3") and has hypertension recorded as her special disease; she is
-- registered with 张明 today (registration 900004: type it into the encounter window's
-- registration number). Five days ago she was given 阿莫西林胶囊 (registration 900104),
-- so choosing it again asks about the last 15 days and shows her drug history.
--
-- The scheme lists some of the dictionary's drugs as 甲类 or 乙类 with their self-pay
-- ratio; the others are 非医保 for her. Her new prescriptions ask for the special disease
-- they are written under (the department's three); under 冠心病 only the drugs of its list
-- are offered and allowed. 阿莫西林 needs a skin test and brings its usual usage,
-- frequency, days and instruction. The central pharmacy (403) also dispenses 内科's
-- western and patent prescriptions, a few drugs at a price of its own: a change of
-- pharmacy while a prescription is written asks first and prices the lines from it.

INSERT INTO BM_YBBRLB (BRLBMC, YBZXLB, YBBRLB, FBBH00) VALUES ('城镇职工医保', '1', '11', '3');

INSERT INTO BM_YBSFDY (SFYP00, SFXMID, YBZXLB, YBBRLB, FBBH00, YBLB00, ZFBL00, YBXMBH)
SELECT 'Y', v.drug, '1', '11', '3', v.klass, v.ratio, 'YB' || v.drug
  FROM (VALUES (1001, '5', 0.10), (1005, '5', 0.10), (1006, '4', 0.00), (1007, '4', 0.00), (1015, '4', 0.00),
               (1016, '5', 0.10), (1017, '4', 0.00), (1018, '4', 0.00), (1019, '5', 0.20), (1020, '5', 0.10),
               (1021, '5', 0.10), (1022, '4', 0.00), (1023, '5', 0.20), (2001, '5', 0.20), (2003, '5', 0.10),
               (3001, '5', 0.20), (3002, '5', 0.20), (3004, '4', 0.00)) AS v(drug, klass, ratio);

-- Her scheme covers the chest X-ray (胸部正位片) as 乙类 with a fifth self-paid; its other
-- exams are self-paid (自费).
INSERT INTO BM_YBSFDY (SFYP00, SFXMID, YBZXLB, YBBRLB, FBBH00, YBLB00, ZFBL00, YBXMBH)
VALUES ('N', 105, '1', '11', '3', '5', 0.20, 'YBZL105');

-- 冠心病 lists its own drugs only.
INSERT INTO BM_TSBZXM (YBZXLB, BH0000, XMBH00) VALUES
    ('1', 'TS005', 'YB1020'), ('1', 'TS005', 'YB1021'), ('1', 'TS005', 'YB1022'), ('1', 'TS005', 'YB1023'),
    ('1', 'TS005', 'YB2003');

UPDATE BM_YD0000 SET SFPSYY = 'Y', MRYFID = '1', MRPCID = 'TID', MRZQS0 = 3, MRYYZF = '饭后服用', CYL000 = 0.5
 WHERE YPNM00 = 1001;
UPDATE BM_YD0000 SET NDJCTS = '长期服用请定期复查肝肾功能' WHERE YPNM00 = 1021;

-- The central pharmacy dispenses 内科's western and patent prescriptions too.
INSERT INTO XT_YFFWFX (SLBMBH, YFBMBH, YPDLBH, MRBZ00) VALUES (101, 403, '0', '0'), (101, 403, '1', '0');
UPDATE YF_YPKCXX k SET LSJ000 = round(d.LSJ000 * 1.10, 2)
  FROM BM_YD0000 d
 WHERE k.YFBMBH = 403 AND d.YPNM00 = k.YPNM00 AND d.YPNM00 IN (1001, 1006, 1021, 1022);

INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00, BZ0000) VALUES
    ('MZYS_YBTSBZ',             'Y', '8', '医保病人的特殊病种'),
    ('YS_TSBZXZCFXM',           'Y', '8', '特殊病种限制处方项目'),
    ('YS_XZYPSSFPDTSBZML',      'Y', '8', '选择药品时判断特殊病种目录'),
    ('YS_XCYCFTZYPSFTS15TNYL',  'Y', '8', '15天内开过的药品提示'),
    ('YS_YBBRSFTSYQZFYP',       'Y', '8', '医保病人的自费药品保存时询问');

-- 孙丽's registrations: today's with 张明, and one of five days ago with its charged
-- prescription of 阿莫西林胶囊 (24 粒, one box).
INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHLBMC, GHKS00, JZKS00,
                       JZYS00, JZYSXM, GHY000, GHYXM0, CZYKS0, GHHBID, SFCZ00, GHJE00, ZFJE00, HZLBMC, BRBLH0,
                       XM0000, XB0000, CSRQ00, FBMC00)
SELECT v.ghid, v.ghid::text, p.BRID00, '0', '1', to_char(current_date - v.days, 'YYYYMMDD'), '09:20:00', 1,
       '普通门诊', 101, 101, 1001, '张明', 1001, '挂号处', 101, 1, v.again, 5, 5, '普通', p.BRBLH0, p.BRXM00, p.BRXB00,
       p.BRCSRQ, '医保'
  FROM BM_BRXXB0 p, (VALUES (900004, 0, '1'), (900104, 5, '0')) AS v(ghid, days, again)
 WHERE p.BRID00 = 300004;

DO $$
DECLARE
    earlier char(8) := to_char(current_date - 5, 'YYYYMMDD');
    no      text := SF_YK_GETLSH('MZYF_MZCFH');
    line    numeric := nextval('SQ_YS_CFMX00_CFID00');
BEGIN
    INSERT INTO YS_CFXXB0 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, DJH000, BRLB00, YSGZH0, SSKS00,
                           GHKS00, YPDLBH, CFXZ00, ZYTS00, CFZT00, CZY000, SRRQ00, SRSJ00, CFZJE0, TSYS00)
    VALUES (no, 401, 900104, '900104', 300004, '孙丽', '女', 0, 3, 1001, 101, 101, '0', '0', 1, '1', 1001, earlier,
            '09:30:00', 12.50, -1);
    INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YFID00, PCID00, CSL000, JLDW00, YYSJ00,
                           YYSJDW, ZQCS00, SFZBY0, YPZSL0, CFDW00, ZHL000, ZFBL00, YBLB00, THBZ00)
    VALUES (line, no, 1001, '阿莫西林胶囊', '0.25g*24粒', 0.5208, '1', 'TID', 0.5, 'g', 8, '天', 3, 'N', 24, '粒', 0.25,
            0.1, '5', '0');
    INSERT INTO YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, YSGZH0, YSXM00, GHKS00, YPDLBH, CFXZ00,
                           CFZT00, SRRQ00, SRSJ00, CFZJE0)
    VALUES (no, 401, 900104, '900104', 300004, '孙丽', 1001, '张明', 101, '0', '0', '1', earlier, '09:30:00', 12.50);
    INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, CSL000, JLDW00, YPZSL0, CFDW00, ZHL000,
                           ZFBL00, YBLB00)
    VALUES (line, no, 1001, '阿莫西林胶囊', '0.25g*24粒', 0.5208, 0.5, 'g', 24, '粒', 0.25, 0.1, '5');
END;
$$;

-- The herbal usages (煎服, 冲服, 外用) are drug usages too, under the same ids: a saved herbal
-- prescription shows the usage of its first line's ZJYFID from BM_YPYF00. Their initials
-- for the herbal sheet's usage picker.
INSERT INTO BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00, YXTZBZ, YFLBID, YPYFBZ, TYBZ00, BZ0000)
SELECT nextval('SQ_BM_YPYF00_YFID00')::text, z.ZJYFMC, left(c.P_PY, 10), left(c.P_WB, 10), '1', 1, '2', '1', '中药'
  FROM BM_YPZJYF z, SP_YK_GETPYWB(z.ZJYFMC) c
 WHERE NOT EXISTS (SELECT 1 FROM BM_YPYF00 y WHERE y.YPYFMC = z.ZJYFMC);
UPDATE BM_YPZJYF z SET YFID00 = y.YFID00 FROM BM_YPYF00 y WHERE y.YPYFMC = z.ZJYFMC;
UPDATE BM_YPZJYF z
   SET (PYSM00, WBSM00) = (SELECT left(c.P_PY, 10), left(c.P_WB, 10) FROM SP_YK_GETPYWB(z.ZJYFMC) c);

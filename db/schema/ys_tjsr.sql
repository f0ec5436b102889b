-- The doctor income statistics: the rest of the category columns of the statistics work
-- table, the accounting categories of the charge items and the column map of a result
-- by accounting category.
DO $$
BEGIN
    FOR n IN 21..80 LOOP
        EXECUTE format('ALTER TABLE BM_YYSFTJ ADD COLUMN IF NOT EXISTS SFXM%s numeric', lpad(n::text, 2, '0'));
    END LOOP;
END $$;

-- Accounting categories (核算项目) of the charging programs: ID0000 and the name XMMC00.
-- A charge item's accounting category is BM_YYSFXM.HSXMID.
CREATE TABLE IF NOT EXISTS BM_PARAMS (
    ID0000 numeric(8) PRIMARY KEY,
    XMMC00 varchar(40) NOT NULL
);
ALTER TABLE BM_YYSFXM ADD COLUMN IF NOT EXISTS HSXMID numeric(8);

-- VW_BM_EJHSXM: the accounting categories by their code EJHSBH (text) and name HSXMMC.
CREATE VIEW VW_BM_EJHSXM AS
SELECT ID0000::text AS EJHSBH, XMMC00 AS HSXMMC FROM BM_PARAMS;

-- The column map of a result by accounting category: result ID0000, column number GHKSBH
-- ("1".."80") and the category code GHKSMC (VW_BM_EJHSXM.EJHSBH) shown in that column.
CREATE TABLE IF NOT EXISTS BM_GHKSTJ_KSDY00 (
    ID0000 numeric(12) NOT NULL,
    GHKSBH varchar(4) NOT NULL,
    GHKSMC varchar(20)
);
CREATE INDEX IF NOT EXISTS BM_GHKSTJ_KSDY00_ID0000 ON BM_GHKSTJ_KSDY00 (ID0000);

-- The prescription averages of a charging-date range (SP_SF_XMYBPJS_TJ0000), one result set
-- per ID0000: per ordering department KDKS00 (9999999999 the total row) and doctor KDYS00
-- the prescription total XMHJ00, the number of prescriptions CFS000, the average per
-- prescription PJS000, the drug average YPPJS0 and the amount per invoice category column
-- SFXM01..SFXM80. The workstation never deletes them.
CREATE SEQUENCE IF NOT EXISTS SQ_BM_XMPJS0_ID0000;
CREATE TABLE IF NOT EXISTS BM_XMPJS0 (
    ID0000 numeric(12) NOT NULL,
    KDKS00 numeric(14),
    KDYS00 numeric(8),
    XMHJ00 numeric,
    CFS000 numeric,
    PJS000 numeric,
    YPPJS0 numeric
);
CREATE INDEX IF NOT EXISTS BM_XMPJS0_ID0000 ON BM_XMPJS0 (ID0000);
DO $$
BEGIN
    FOR n IN 1..80 LOOP
        EXECUTE format('ALTER TABLE BM_XMPJS0 ADD COLUMN IF NOT EXISTS SFXM%s numeric', lpad(n::text, 2, '0'));
    END LOOP;
END $$;

-- Inpatient charge lines (the ward's charging program writes them), as SF_FYMX00 is the
-- outpatient one: DJH000 the inpatient charge document, XMBH00/XMMC00 the charge item,
-- XMSL00 the quantity and HJJE00 the amount (a refund negative), KDKS00/KDYS00 ordering
-- and ZXKS00/ZXYS00 executing department and doctor, CZRQ00/CZSJ00 charged.
CREATE TABLE IF NOT EXISTS ZY_FYMX00 (
    DJH000 numeric(12) NOT NULL,
    XH0000 numeric(6) DEFAULT 1,
    XMBH00 numeric(12),
    XMMC00 varchar(100),
    XMDW00 varchar(20),
    XMDJ00 numeric(14,4) DEFAULT 0,
    XMSL00 numeric(14,4) DEFAULT 0,
    HJJE00 numeric(14,2) DEFAULT 0,
    KDKS00 numeric(6),
    KDYS00 numeric(8),
    ZXKS00 numeric(6),
    ZXYS00 numeric(8),
    CZRQ00 char(8),
    CZSJ00 char(8)
);
CREATE INDEX IF NOT EXISTS ZY_FYMX00_ZXKS00 ON ZY_FYMX00 (ZXKS00, CZRQ00);
CREATE INDEX IF NOT EXISTS SF_FYMX00_ZXKS00_CZRQ00 ON SF_FYMX00 (ZXKS00, CZRQ00);

-- The treatment workload of the requests (YJ_YW0000), as "诊疗工作量统计" lists it:
-- VW_YS_ZLSFTJ the charged side — every request with a charge document (its
-- cancellations with their negative quantity and amount among them) —, VW_YS_ZLZXTJ the
-- executed side — the requests in state "3" executed or "4" reported. Both show the
-- ordering department's and doctor's names, order and execution date-times, "门诊" or
-- "住院", the state in words and the executing department's name; kdrq00, KDKSBH, YJKSBH,
-- KDYS00 and ZXR000 are there to filter by.
CREATE VIEW VW_YS_ZLTJ_BASE AS
SELECT a.YJDJH0, k.BMMC00::varchar AS KDBMMC, a.KDYSXM,
       (a.KDRQ00 || ' ' || COALESCE(a.KDSJ00, ''))::varchar AS KDRQSJ,
       (CASE a.MZZYBZ WHEN '1' THEN '住院' ELSE '门诊' END)::varchar AS MZZYBZ,
       a.ZYHGHH, a.BRXM00, a.XB0000, a.ZLXMJC, a.SL0000, a.DW0000, a.ZXSL00, a.ZJE000,
       (CASE a.XMZT00 WHEN '0' THEN '申请' WHEN '1' THEN '划价' WHEN '2' THEN '收费' WHEN '3' THEN '执行'
                      WHEN '4' THEN '报告' WHEN '5' THEN '退回' WHEN '6' THEN '作废' WHEN '7' THEN '退费'
                      ELSE a.XMZT00 END)::varchar AS XMZT00,
       a.SFDJH0, z.BMMC00::varchar AS ZXKSMC, a.ZXRXM0,
       (CASE WHEN a.ZXRQ00 IS NOT NULL THEN a.ZXRQ00 || ' ' || COALESCE(a.ZXSJ00, '') END)::varchar AS ZXRQSJ,
       a.CXDJH0, a.LRXM00, a.KDRQ00 AS kdrq00, a.KDKSBH, a.YJKSBH, a.KDYS00, a.ZXR000,
       a.XMZT00 AS ZT0000
  FROM YJ_YW0000 a
  LEFT JOIN BM_BMBM00 k ON k.BMBH00 = a.KDKSBH
  LEFT JOIN BM_BMBM00 z ON z.BMBH00 = a.YJKSBH;
CREATE VIEW VW_YS_ZLSFTJ AS
SELECT YJDJH0, KDBMMC, KDYSXM, KDRQSJ, MZZYBZ, ZYHGHH, BRXM00, XB0000, ZLXMJC, SL0000, DW0000, ZXSL00, ZJE000,
       XMZT00, SFDJH0, ZXKSMC, ZXRXM0, ZXRQSJ, CXDJH0, LRXM00, kdrq00, KDKSBH, YJKSBH, KDYS00, ZXR000
  FROM VW_YS_ZLTJ_BASE WHERE COALESCE(SFDJH0, 0) <> 0;
CREATE VIEW VW_YS_ZLZXTJ AS
SELECT YJDJH0, KDBMMC, KDYSXM, KDRQSJ, MZZYBZ, ZYHGHH, BRXM00, XB0000, ZLXMJC, SL0000, DW0000, ZXSL00, ZJE000,
       XMZT00, SFDJH0, ZXKSMC, ZXRXM0, ZXRQSJ, CXDJH0, LRXM00, kdrq00, KDKSBH, YJKSBH, KDYS00, ZXR000
  FROM VW_YS_ZLTJ_BASE WHERE ZT0000 IN ('3', '4');

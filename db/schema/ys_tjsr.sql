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

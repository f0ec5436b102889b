-- The printed prescription: the views the prescription print reads (by drug class and
-- source, outpatient or inpatient), and the inpatient pharmacy copy the wards' programs
-- keep (the workstation only prints it).
--
-- A header view gives the printed header as rows keyed by CFLSH0: CFID00 a negative code
-- naming the text box the row fills, CFMX00 its text:
--   -1 department kind ("急诊", "儿科" or nothing)   -2 hospital name
--   -3 kind title ("麻、精一", "急诊", "儿科", "普通")  -4 record number
--   -5 patient: name, sex and age                      -6 department (科别)
--   -7 identity number                                 -10 address and telephone
--   -11 clinical diagnoses                              -12 "Rp."
--   -14 herbal: doses, times a day and usage           -15 doctor
--   -16 date                                            -17 total amount
--   -18 fee class
-- A lines view gives the print rows: CFID00 the line (above 0), CFXH00 the row within the
-- line (0 its first), CFMX00 the row's text and JE0000 the line's amount on its first row
-- (a text with two decimals, as the form prints it).

-- The inpatient pharmacy copy: CFLSH0 the number, ZYH000 the admission, BQBH00 the ward,
-- the rest as YF_MZCF00/YF_MZCFMX.
CREATE TABLE IF NOT EXISTS YF_ZYCF00 (
    CFLSH0 char(16) PRIMARY KEY,
    ZYH000 varchar(20),
    BQBH00 numeric(6),
    YFBMBH numeric(6),
    BRID00 numeric(12),
    BRXM00 varchar(40),
    XB0000 varchar(10),
    CSRQ00 char(8),
    YSGZH0 numeric(8),
    YSXM00 varchar(20),
    SSKS00 numeric(6),
    ZYTS00 numeric(4) DEFAULT 1,
    ZYMRCS numeric(4) DEFAULT 0,
    ZYDJS0 numeric(4) DEFAULT 0,
    YPDLBH char(1),
    CFXZ00 char(1) DEFAULT '0',
    CFZT00 char(1) DEFAULT '0',
    SRRQ00 char(8),
    SRSJ00 char(8),
    CFZJE0 numeric(12,2) DEFAULT 0,
    ZDMC00 varchar(200),
    CFDGS0 varchar(10)
);
CREATE TABLE IF NOT EXISTS YF_ZYCFMX (
    CFID00 numeric(12) PRIMARY KEY,
    CFLSH0 char(16) NOT NULL,
    YPNM00 numeric(12),
    YPMC00 varchar(60),
    YPGG00 varchar(40),
    LSDJ00 numeric(14,4) DEFAULT 0,
    YPYFMC varchar(40),
    PCMC00 varchar(40),
    CSL000 numeric(12,4),
    JLDW00 varchar(10),
    YYSJ00 numeric(6),
    YYSJDW varchar(8),
    ZJYFMC varchar(40),
    XMYFMC varchar(40),
    YPZSL0 numeric(12,3) DEFAULT 0,
    CFDW00 varchar(10),
    SFZBY0 char(1) DEFAULT 'N'
);
CREATE INDEX IF NOT EXISTS YF_ZYCFMX_CFLSH0 ON YF_ZYCFMX (CFLSH0);

-- The facts of a printed outpatient prescription the header views lay out: the pharmacy
-- copy with its patient, visit, department, hospital, age and diagnoses.
CREATE VIEW VW_YF_MZCFDY_XX AS
SELECT c.CFLSH0, c.YPDLBH, c.CFXZ00, c.CFZJE0, c.SRRQ00, c.YSXM00, c.ZYTS00, c.ZYMRCS,
       COALESCE(NULLIF(trim(c.BRXM00), ''), p.BRXM00) AS BRXM00,
       COALESCE(NULLIF(trim(c.XB0000), ''), p.BRXB00) AS XB0000,
       trim(COALESCE(r.BRBLH0, p.BRBLH0)) AS BRBLH0,
       COALESCE(NULLIF(c.BRZJBH, ''), p.BRZJBH) AS BRZJBH,
       concat_ws('  ', COALESCE(NULLIF(c.BRDZ00, ''), p.BRJTDZ), p.BRDH00) AS DZDH00,
       COALESCE(r.FBMC00, f.FBMC00) AS FBMC00,
       d.BMMC00,
       COALESCE(h.YYQC00, (SELECT YYQC00 FROM XT_YYXX00 ORDER BY YYID00 LIMIT 1)) AS YYQC00,
       CASE WHEN c.CSRQ00 ~ '^[0-9]{8}$' AND c.SRRQ00 ~ '^[0-9]{8}$'
            THEN age(to_date(c.SRRQ00, 'YYYYMMDD'), to_date(c.CSRQ00, 'YYYYMMDD')) END AS NL0000,
       (SELECT string_agg(z.ZDMC00, '；' ORDER BY z.ZZDBZ0, z.ZDXXID)
          FROM YS_BRZDXX z WHERE z.GHID00 = c.GHID00) AS ZDMC00,
       (SELECT m.ZJYFMC FROM YF_MZCFMX m WHERE m.CFLSH0 = c.CFLSH0 ORDER BY m.CFID00 LIMIT 1) AS ZJYFMC
  FROM YF_MZCF00 c
  LEFT JOIN SF_BRXXB0 r ON r.GHID00 = c.GHID00
  LEFT JOIN BM_BRXXB0 p ON p.BRID00 = c.BRID00
  LEFT JOIN BM_BRFBB0 f ON f.FBBH00 = p.FBBH00
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = c.GHKS00
  LEFT JOIN XT_YYXX00 h ON h.YYID00 = d.YYID00;

-- The same for an inpatient prescription (the ward is the department; the diagnosis is
-- the copy's own).
CREATE VIEW VW_YF_ZYCFDY_XX AS
SELECT c.CFLSH0, c.YPDLBH, c.CFXZ00, c.CFZJE0, c.SRRQ00, c.YSXM00, c.ZYTS00, c.ZYMRCS,
       COALESCE(NULLIF(trim(c.BRXM00), ''), p.BRXM00) AS BRXM00,
       COALESCE(NULLIF(trim(c.XB0000), ''), p.BRXB00) AS XB0000,
       COALESCE(NULLIF(trim(c.ZYH000), ''), trim(p.BRBLH0)) AS BRBLH0,
       p.BRZJBH,
       concat_ws('  ', p.BRJTDZ, p.BRDH00) AS DZDH00,
       f.FBMC00,
       d.BMMC00,
       COALESCE(h.YYQC00, (SELECT YYQC00 FROM XT_YYXX00 ORDER BY YYID00 LIMIT 1)) AS YYQC00,
       CASE WHEN c.CSRQ00 ~ '^[0-9]{8}$' AND c.SRRQ00 ~ '^[0-9]{8}$'
            THEN age(to_date(c.SRRQ00, 'YYYYMMDD'), to_date(c.CSRQ00, 'YYYYMMDD')) END AS NL0000,
       c.ZDMC00,
       (SELECT m.ZJYFMC FROM YF_ZYCFMX m WHERE m.CFLSH0 = c.CFLSH0 ORDER BY m.CFID00 LIMIT 1) AS ZJYFMC
  FROM YF_ZYCF00 c
  LEFT JOIN BM_BRXXB0 p ON p.BRID00 = c.BRID00
  LEFT JOIN BM_BRFBB0 f ON f.FBBH00 = p.FBBH00
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = COALESCE(c.BQBH00, c.SSKS00)
  LEFT JOIN XT_YYXX00 h ON h.YYID00 = d.YYID00;

-- The header rows of both sources, from the facts above (Herbal adds the doses line).
CREATE VIEW VW_YF_CFDY_BT AS
WITH x AS (
    SELECT 'MZ' AS LY0000, v.* FROM VW_YF_MZCFDY_XX v
    UNION ALL
    SELECT 'ZY', v.* FROM VW_YF_ZYCFDY_XX v
), r AS (
    SELECT x.*,
           CASE WHEN x.BMMC00 LIKE '%急%' THEN '急诊' WHEN x.BMMC00 LIKE '%儿%' THEN '儿科' END AS KSLB00,
           CASE WHEN x.NL0000 IS NULL THEN NULL
                WHEN extract(year FROM x.NL0000) >= 1 THEN extract(year FROM x.NL0000)::int || '岁'
                ELSE extract(month FROM x.NL0000)::int || '月' END AS NLMC00,
           x.NL0000 IS NOT NULL AND extract(year FROM x.NL0000) < 14 AS SFET00
      FROM x
)
SELECT LY0000, CFLSH0, YPDLBH, -1 AS CFID00, KSLB00 AS CFMX00 FROM r
UNION ALL SELECT LY0000, CFLSH0, YPDLBH, -2, YYQC00 FROM r
UNION ALL SELECT LY0000, CFLSH0, YPDLBH, -3,
       CASE WHEN COALESCE(CFXZ00, '0') <> '0' THEN '麻、精一' WHEN KSLB00 = '急诊' THEN '急诊'
            WHEN SFET00 THEN '儿科' ELSE '普通' END FROM r
UNION ALL SELECT LY0000, CFLSH0, YPDLBH, -4, BRBLH0 FROM r
UNION ALL SELECT LY0000, CFLSH0, YPDLBH, -5, concat_ws('    ', trim(BRXM00), trim(XB0000), NLMC00) FROM r
UNION ALL SELECT LY0000, CFLSH0, YPDLBH, -6, BMMC00 FROM r
UNION ALL SELECT LY0000, CFLSH0, YPDLBH, -7, BRZJBH FROM r
UNION ALL SELECT LY0000, CFLSH0, YPDLBH, -10, NULLIF(DZDH00, '') FROM r
UNION ALL SELECT LY0000, CFLSH0, YPDLBH, -11, ZDMC00 FROM r
UNION ALL SELECT LY0000, CFLSH0, YPDLBH, -12, 'Rp.' FROM r
UNION ALL SELECT LY0000, CFLSH0, YPDLBH, -14,
       '共' || COALESCE(ZYTS00, 1) || '剂' ||
       CASE WHEN COALESCE(ZYMRCS, 0) > 0 THEN '  每日' || ZYMRCS || '次' ELSE '' END ||
       CASE WHEN COALESCE(ZJYFMC, '') <> '' THEN '  ' || ZJYFMC ELSE '' END
  FROM r WHERE YPDLBH = '2'
UNION ALL SELECT LY0000, CFLSH0, YPDLBH, -15, YSXM00 FROM r
UNION ALL SELECT LY0000, CFLSH0, YPDLBH, -16,
       CASE WHEN SRRQ00 ~ '^[0-9]{8}$'
            THEN substr(SRRQ00, 1, 4) || '年' || substr(SRRQ00, 5, 2) || '月' || substr(SRRQ00, 7, 2) || '日' END
  FROM r
UNION ALL SELECT LY0000, CFLSH0, YPDLBH, -17, to_char(COALESCE(CFZJE0, 0), 'FM999999990.00') FROM r
UNION ALL SELECT LY0000, CFLSH0, YPDLBH, -18, FBMC00 FROM r;

-- The header views by source and drug class.
CREATE VIEW VW_YF_MZXYDY_BZ AS
SELECT CFLSH0, CFID00, CFMX00 FROM VW_YF_CFDY_BT WHERE LY0000 = 'MZ' AND COALESCE(YPDLBH, '0') <> '2';
CREATE VIEW VW_YF_MZZYDY_BZ AS
SELECT CFLSH0, CFID00, CFMX00 FROM VW_YF_CFDY_BT WHERE LY0000 = 'MZ' AND YPDLBH = '2';
CREATE VIEW VW_YF_ZYXYDY_BZ AS
SELECT CFLSH0, CFID00, CFMX00 FROM VW_YF_CFDY_BT WHERE LY0000 = 'ZY' AND COALESCE(YPDLBH, '0') <> '2';
CREATE VIEW VW_YF_ZYZYDY_BZ AS
SELECT CFLSH0, CFID00, CFMX00 FROM VW_YF_CFDY_BT WHERE LY0000 = 'ZY' AND YPDLBH = '2';

-- The print rows of western and patent lines: the drug with its strength and the total,
-- then the usage (dose, route, frequency, course) when the line has one. The pharmacy's
-- copy counts a drug in its own unit (the dictionary's NSBL00 prescription units make
-- one); the paper shows the dose and total as prescribed, in the line's units. A number
-- shows without trailing zeros; the amount is the copy's.
CREATE VIEW VW_YF_CFDY_XYMX AS
WITH c AS (
    SELECT 'MZ' AS LY0000, CFLSH0, CFID00, YPNM00, YPMC00, YPGG00, LSDJ00, YPYFMC, PCMC00, CSL000, JLDW00, YYSJ00,
           YYSJDW, YPZSL0, CFDW00, SFZBY0 FROM YF_MZCFMX
    UNION ALL
    SELECT 'ZY', CFLSH0, CFID00, YPNM00, YPMC00, YPGG00, LSDJ00, YPYFMC, PCMC00, CSL000, JLDW00, YYSJ00,
           YYSJDW, YPZSL0, CFDW00, SFZBY0 FROM YF_ZYCFMX
), m AS (
    SELECT c.LY0000, c.CFLSH0, c.CFID00, c.YPMC00, c.YPGG00,
           round(COALESCE(c.YPZSL0, 0) * COALESCE(c.LSDJ00, 0), 2) AS JE0001,
           c.YPYFMC, c.PCMC00, round(c.CSL000 * COALESCE(NULLIF(d.NSBL00, 0), 1), 3) AS CSL000, c.JLDW00,
           c.YYSJ00, c.YYSJDW, round(c.YPZSL0 * COALESCE(NULLIF(d.NSBL00, 0), 1), 3) AS YPZSL0, c.CFDW00, c.SFZBY0
      FROM c LEFT JOIN BM_YD0000 d ON d.YPNM00 = c.YPNM00
)
SELECT LY0000, CFLSH0, CFID00, 0 AS CFXH00,
       concat_ws(' ', trim(YPMC00), NULLIF(trim(YPGG00), '')) || '  ×' ||
       rtrim(rtrim(COALESCE(YPZSL0, 0)::text, '0'), '.') || COALESCE(trim(CFDW00), '') ||
       CASE WHEN SFZBY0 = 'Y' THEN '（自备）' ELSE '' END AS CFMX00,
       to_char(CASE WHEN SFZBY0 = 'Y' THEN 0 ELSE JE0001 END, 'FM999999990.00') AS JE0000
  FROM m
UNION ALL
SELECT LY0000, CFLSH0, CFID00, 1,
       '    用法：' || concat_ws('  ',
           CASE WHEN CSL000 IS NOT NULL THEN '每次' || rtrim(rtrim(CSL000::text, '0'), '.') || COALESCE(trim(JLDW00), '') END,
           NULLIF(trim(YPYFMC), ''), NULLIF(trim(PCMC00), ''),
           CASE WHEN COALESCE(YYSJ00, 0) > 0 THEN YYSJ00 || COALESCE(trim(YYSJDW), '') END),
       NULL::text
  FROM m
 WHERE CSL000 IS NOT NULL OR COALESCE(trim(YPYFMC), '') <> '' OR COALESCE(trim(PCMC00), '') <> '';

-- The print rows of herbal lines: one row a drug, its quantity per dose and its own usage.
CREATE VIEW VW_YF_CFDY_ZYMX AS
WITH m AS (
    SELECT 'MZ' AS LY0000, CFLSH0, CFID00, YPMC00, LSDJ00, CSL000, JLDW00, XMYFMC, YPZSL0, SFZBY0 FROM YF_MZCFMX
    UNION ALL
    SELECT 'ZY', CFLSH0, CFID00, YPMC00, LSDJ00, CSL000, JLDW00, XMYFMC, YPZSL0, SFZBY0 FROM YF_ZYCFMX
)
SELECT LY0000, CFLSH0, CFID00, 0 AS CFXH00,
       trim(YPMC00) || '  ' || rtrim(rtrim(COALESCE(CSL000, 0)::text, '0'), '.') || COALESCE(trim(JLDW00), '') ||
       CASE WHEN COALESCE(trim(XMYFMC), '') <> '' THEN '（' || trim(XMYFMC) || '）' ELSE '' END AS CFMX00,
       to_char(CASE WHEN SFZBY0 = 'Y' THEN 0 ELSE round(COALESCE(YPZSL0, 0) * COALESCE(LSDJ00, 0), 2) END,
               'FM999999990.00') AS JE0000
  FROM m;

-- The lines views by source and drug class.
CREATE VIEW VW_YF_MZXYMX_BZ AS
SELECT CFLSH0, CFID00, CFXH00, CFMX00, JE0000 FROM VW_YF_CFDY_XYMX WHERE LY0000 = 'MZ';
CREATE VIEW VW_YF_MZZYMX_BZ AS
SELECT CFLSH0, CFID00, CFXH00, CFMX00, JE0000 FROM VW_YF_CFDY_ZYMX WHERE LY0000 = 'MZ';
CREATE VIEW VW_YF_ZYXYMX_BZ AS
SELECT CFLSH0, CFID00, CFXH00, CFMX00, JE0000 FROM VW_YF_CFDY_XYMX WHERE LY0000 = 'ZY';
CREATE VIEW VW_YF_ZYZYMX_BZ AS
SELECT CFLSH0, CFID00, CFXH00, CFMX00, JE0000 FROM VW_YF_CFDY_ZYMX WHERE LY0000 = 'ZY';

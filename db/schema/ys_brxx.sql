-- Views of the patient and of the valid registrations as the doctor's desk reads them
-- when it opens a visit. Built after the tables of every area they read.

-- VW_YS_BRXXB0: the patient master with what the desk shows of him: the fee class name
-- FBMC00, the insurance centre category ybzxlb ("0" none) with its name YBMC00 (the fee
-- class name when he has none), the age as text BRNL00 ("45岁", under a year "8月") and
-- in whole years BRSS00 (0 for a birth date that is no "YYYYMMDD"), the district BRSZQY
-- as the index of the header's two items ("0" unless it is a number), and the
-- outpatient account (SF_BRZHXX, JFLBID 1): the balance ZYE000 (ZYE001 the same figure)
-- and the usable amount KYJE00, NULL for a patient without an account. ZYZT00 "1" while
-- the patient is in hospital; YBSBK0 the wallet flag of the social-security card.
CREATE VIEW VW_YS_BRXXB0 AS
SELECT b.BRID00, b.BRBLH0, b.BRXM00, b.BRXB00, b.BRCSRQ,
       CASE WHEN b.BRCSRQ ~ '^[0-9]{8}$' THEN
                CASE WHEN (to_char(localtimestamp, 'YYYYMMDD')::integer - b.BRCSRQ::integer) >= 10000
                     THEN ((to_char(localtimestamp, 'YYYYMMDD')::integer - b.BRCSRQ::integer) / 10000)::text || '岁'
                     ELSE greatest((extract(year FROM localtimestamp)::integer * 12 + extract(month FROM localtimestamp)::integer)
                                   - (substr(b.BRCSRQ, 1, 4)::integer * 12 + substr(b.BRCSRQ, 5, 2)::integer)
                                   - CASE WHEN extract(day FROM localtimestamp)::integer < substr(b.BRCSRQ, 7, 2)::integer
                                          THEN 1 ELSE 0 END, 0)::text || '月'
                END
       END AS BRNL00,
       CASE WHEN b.BRCSRQ ~ '^[0-9]{8}$'
            THEN greatest((to_char(localtimestamp, 'YYYYMMDD')::integer - b.BRCSRQ::integer) / 10000, 0)
            ELSE 0 END AS BRSS00,
       b.BRZY00, b.BRZJBH, b.YBID00, b.YBKH00, b.FBBH00, f.FBMC00, b.YBLB00,
       COALESCE(NULLIF(trim(b.YBZXLB), ''), '0') AS ybzxlb, b.YBBRLB, COALESCE(y.YBMC00, f.FBMC00) AS YBMC00,
       z.ZYE000, z.ZYE000 AS ZYE001, z.KYJE00,
       b.BRLX00, b.BRXX00, b.BRJTDZ, b.BRDH00, b.BRLXXM, b.BRSZSF, b.BRSZS0, b.BRSZZ0, b.BRSZC0,
       CASE WHEN trim(b.BRSZQY) ~ '^[0-9]+$' THEN trim(b.BRSZQY) ELSE '0' END AS BRSZQY,
       b.BRTZ00, b.BRMZ00, b.BRZTQK, b.SFXNH0, b.SFYDY0, b.TYDWMC, b.ZYZT00, b.YBSBK0
  FROM BM_BRXXB0 b
  LEFT JOIN BM_BRFBB0 f ON f.FBBH00 = b.FBBH00
  LEFT JOIN IC_YBBRLB y ON y.YBZXLB = b.YBZXLB
  LEFT JOIN SF_BRZHXX z ON z.BRID00 = b.BRID00 AND z.JFLBID = 1;

-- VW_YS_YXGH00: the registrations still valid: not cancelled (THBZ00 "0") and within the
-- days a registration stays valid (GHYXTS, at least one: registered today, or up to
-- GHYXTS-1 days before). A registration already seen (THBZ00 "2") stays valid for its
-- days, so the doctor can open the visit again. Every column of SF_BRXXB0 with the
-- total fee GHFZJE (the fee GHJE00), the registering department's name GHKSMC and its
-- hospital GHYYID.
CREATE VIEW VW_YS_YXGH00 AS
SELECT r.*, r.GHJE00 AS GHFZJE, d.BMMC00 AS GHKSMC, d.YYID00 AS GHYYID
  FROM SF_BRXXB0 r
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = r.GHKS00
 WHERE COALESCE(r.THBZ00, '1') <> '0'
   AND r.GHRQ00 >= to_char(localtimestamp - (greatest(COALESCE(r.GHYXTS, 1), 1) - 1) * interval '1 day', 'YYYYMMDD');

-- VW_YS_YXGH00_YS: the valid registrations as the doctor's desk lists them (the same rows
-- and columns; pre-registrations, category -99999, included).
CREATE VIEW VW_YS_YXGH00_YS AS SELECT * FROM VW_YS_YXGH00;

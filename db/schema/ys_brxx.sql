-- YS: the patient and his valid registrations as the doctor's desk reads them when it
-- opens a visit. Built after the tables of every area they read.

-- SF_YS_BRNL00(p_csrq): the age text of a birth date "YYYYMMDD" on the database's today:
-- whole years followed by "岁", under a year the months and "月", under a month the days
-- and "天"; empty for a date that is missing, not a date or in the future. Reads nothing.
-- The visit lists call it once a row, a million times for a year's list: the date is
-- checked and the age counted in whole numbers, as age() counts it (years and months by
-- the calendar; days short of a whole month counted with the birth month's length), so
-- that a row costs no date parsing and no error trap (a trapped error is a subtransaction
-- a row, and keeps the list from being read by parallel workers).
CREATE OR REPLACE FUNCTION SF_YS_BRNL00(p_csrq text)
RETURNS varchar
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
DECLARE
    s text := trim(p_csrq);
    b int;      -- the birth date as the number YYYYMMDD
    t int;      -- today the same way
    m int;
    d int;
    len int;    -- the days of the birth month
    n int;
BEGIN
    -- Eight digits, checked without a regular expression, and each step an assignment
    -- of its own: a statement of this language costs about as much as a simple
    -- expression, and the check by pattern was a quarter of the call.
    IF s IS NULL OR octet_length(s) <> 8 OR ltrim(s, '0123456789') <> '' THEN
        RETURN '';
    END IF;
    b := s::int;
    m := b / 100 % 100;
    d := b % 100;
    len := CASE m WHEN 2 THEN CASE WHEN b / 10000 % 4 = 0 AND (b / 10000 % 100 <> 0 OR b / 10000 % 400 = 0)
                                   THEN 29 ELSE 28 END
                  WHEN 4 THEN 30 WHEN 6 THEN 30 WHEN 9 THEN 30 WHEN 11 THEN 30 ELSE 31 END;
    t := to_char(current_date, 'YYYYMMDD')::int;
    IF b < 10000 OR m NOT BETWEEN 1 AND 12 OR d NOT BETWEEN 1 AND len OR b > t THEN
        RETURN '';
    END IF;
    IF t - b >= 10000 THEN
        RETURN ((t - b) / 10000)::text || '岁';
    END IF;
    n := (t / 10000 - b / 10000) * 12 + t / 100 % 100 - m - CASE WHEN t % 100 < d THEN 1 ELSE 0 END;
    IF n >= 1 THEN
        RETURN n::text || '月';
    END IF;
    RETURN (t % 100 - d + CASE WHEN t % 100 < d THEN len ELSE 0 END)::text || '天';
END;
$$;

-- VW_YS_BRXXB0: one row per patient (BM_BRXXB0, every column) with what the encounter
-- window adds: the age text BRNL00 and the whole years BRSS00, the fee-class name FBMC00
-- and the insurance category name YBMC00 (the fee-class name where the class has no
-- insurance categories), the outpatient account (JFLBID 1: ZYE000 the balance, ZYE001 the
-- same figure, KYJE00 what may be spent: the account's usable amount less what is held
-- back, TYJE00; all empty without an account) and the patient's valid card (ICKH00,
-- KMH000).
CREATE VIEW VW_YS_BRXXB0 AS
SELECT b.*,
       SF_YS_BRNL00(b.BRCSRQ) AS BRNL00,
       COALESCE(CASE WHEN b.BRCSRQ ~ '^[0-9]{8}$' AND SF_YS_BRNL00(b.BRCSRQ) <> ''
                     THEN extract(year FROM age(current_date, to_date(b.BRCSRQ, 'YYYYMMDD')))::int END, 0) AS BRSS00,
       f.FBMC00,
       COALESCE(y.YBMC00, f.FBMC00) AS YBMC00,
       z.ZYE000,
       z.ZYE000 AS ZYE001,
       z.KYJE00 - COALESCE(z.TYJE00, 0) AS KYJE00,
       c.ICKH00,
       c.KMH000
  FROM BM_BRXXB0 b
  LEFT JOIN BM_BRFBB0 f ON f.FBBH00 = b.FBBH00
  LEFT JOIN IC_YBBRLB y ON y.FBBH00 = b.FBBH00 AND y.YBLB00 = b.YBLB00
  LEFT JOIN SF_BRZHXX z ON z.BRID00 = b.BRID00 AND z.JFLBID = 1
  LEFT JOIN LATERAL (SELECT i.ICKH00, i.KMH000 FROM IC_YHXX00 i
                      WHERE i.BRID00 = b.BRID00 AND i.ZT0000 = '1'
                      ORDER BY i.ICKH00 LIMIT 1) c ON true;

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
   AND r.GHRQ00 >= to_char(localtimestamp - (greatest(COALESCE(r.GHYXTS, 1), 1) - 1) * interval '1 day', 'YYYYMMDD')::bpchar;

-- VW_YS_YXGH00_YS: the valid registrations as the doctor's desk lists them (the same rows
-- and columns; pre-registrations, category -99999, included).
CREATE VIEW VW_YS_YXGH00_YS AS SELECT * FROM VW_YS_YXGH00;

-- The lab requests' own dictionaries and views: the lab specialties BM_JYZYZB (code
-- ZYZBBH, whose prefixes nest them into a tree) and the specialty ZYZBID of a lab item,
-- the specimens of an item BM_JYXMBB in their order, the numbers of the lab page's
-- temporary lines, and the lab request sheet's rows.
CREATE TABLE IF NOT EXISTS BM_JYZYZB (
    ZYZBID numeric(8) PRIMARY KEY,
    ZYZBBH varchar(20),
    ZYZBMC varchar(40)
);
ALTER TABLE BM_ZLZD00 ADD COLUMN IF NOT EXISTS ZYZBID numeric(8);
-- The place of a specialty in the catalogue lab page's list of specialties.
ALTER TABLE BM_JYZYZB ADD COLUMN IF NOT EXISTS XSXH00 numeric(4);

CREATE TABLE IF NOT EXISTS BM_JYXMBB (
    ZLXMID numeric(12) NOT NULL,
    BBID00 varchar(5) NOT NULL,
    XH0000 numeric(4) DEFAULT 0,
    PRIMARY KEY (ZLXMID, BBID00)
);

CREATE SEQUENCE IF NOT EXISTS SQ_YS_TEMPID_ID0000;

-- VM_YS_JYDJDY: one row per test of the lab requests of a same-specimen group, as the
-- lab request sheet prints them: the group YJFZH0 and its caption FZMC00, the request,
-- the order SX0000 of the test within it, the patient, the ordering department and
-- doctor, the date, the specimen, the patient's other details BRQTXX (sex and birth date),
-- the test's name ZLXMJC (the item itself when it has no detail items) and the visit
-- GHID00 the request belongs to. Reversed requests and quantities of 0 or less are not
-- printed.
CREATE VIEW VM_YS_JYDJDY AS
SELECT a.YJFZH0, lpad(a.YJFZH0::text, 10, '0')::varchar AS FZMC00, a.YJDJH0,
       t.SX0000, a.BRXM00, d.BMMC00, a.KDRQ00, s.BBMC00, a.KDYSXM,
       (COALESCE(p.BRXB00, '') || '  ' || COALESCE(p.BRCSRQ, ''))::varchar AS BRQTXX, t.ZLXMJC, a.ZYGHID AS GHID00
  FROM YJ_YW0000 a
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = a.KDKSBH
  LEFT JOIN BM_BBZD00 s ON s.BBID00 = a.BBID00
  LEFT JOIN BM_BRXXB0 p ON p.BRID00 = a.BRID00
  CROSS JOIN LATERAL (
      SELECT row_number() OVER (ORDER BY m.ZLXMID) AS SX0000, COALESCE(m.XMMC00, z.ZLXMJC)::varchar AS ZLXMJC
        FROM YJ_YWMX00 m LEFT JOIN BM_ZLZD00 z ON z.ZLXMID = m.ZLXMID
       WHERE m.YJDJH0 = a.YJDJH0
      UNION ALL
      SELECT 1, a.ZLXMJC::varchar
       WHERE NOT EXISTS (SELECT 1 FROM YJ_YWMX00 m WHERE m.YJDJH0 = a.YJDJH0)) t
 WHERE a.SL0000 > 0
   AND NOT EXISTS (SELECT 1 FROM YJ_YW0000 r WHERE r.CXDJH0 = a.YJDJH0 AND r.ZYHGHH = a.ZYHGHH);

-- VW_YS_FBFYYZ: the items a self-paying patient's request pages order, with the lab
-- specialty of each (the lab item lookup filters LBBH00 '4' and the specialty), the branch
-- hospital that uses the item (FYID00, six characters, "0" padded for every branch) and
-- SFSFXM, "N" for an item that is not charged.
CREATE VIEW VW_YS_FBFYYZ AS
SELECT v.*, z.ZYZBID, rpad(COALESCE(NULLIF(trim(z.FYID00), ''), '0'), 6, ' ')::char(6) AS FYID00,
       (CASE WHEN COALESCE(v.SFJE00, 0) = 0 THEN 'N' ELSE 'Y' END)::char(1) AS SFSFXM
  FROM VW_BQ_FBFYYZ v
  JOIN BM_ZLZD00 z ON z.ZLXMID = v.ZLXMID;

-- VW_YS_YBFYYZ: the same items for insured patients, one row per insurance key (centre
-- class YBZXLB, patient class YBBRLB, fee class FBBH00 of the insurance categories and of
-- the items' insurance rows) with the item's self-pay ratio ZFBL00 and class name YBLBMC of
-- BM_YBSFDY (an item the key does not list is self-paid: 1, "自费").
CREATE VIEW VW_YS_YBFYYZ AS
WITH keys AS (
    SELECT YBZXLB, YBBRLB, FBBH00 FROM BM_YBBRLB
     WHERE YBZXLB IS NOT NULL AND YBBRLB IS NOT NULL AND FBBH00 IS NOT NULL
    UNION
    SELECT YBZXLB, YBBRLB, FBBH00 FROM BM_YBSFDY
     WHERE SFYP00 = 'N' AND YBBRLB IS NOT NULL AND FBBH00 IS NOT NULL)
SELECT a.ZLXMJC, a.ZLXMID, a.DW0000, a.ZLXMBH, a.PYSM00, a.WBSM00, a.BZ0000, a.SFJE00,
       COALESCE(s.ZFBL00, 1)::numeric AS ZFBL00,
       (CASE COALESCE(s.YBLB00, '7') WHEN '4' THEN '甲类' WHEN '5' THEN '乙类' WHEN '6' THEN '民族'
             WHEN '7' THEN '自费' ELSE '医保' END)::varchar AS YBLBMC,
       a.BH0000, a.NBLBMC, a.NBZFBL, a.LBBH00, a.JCLBID, a.GGBZTS, a.ZYZBID, a.FYID00, a.SFSFXM,
       k.YBZXLB, k.YBBRLB, k.FBBH00
  FROM VW_YS_FBFYYZ a
 CROSS JOIN keys k
  LEFT JOIN BM_YBSFDY s ON s.SFYP00 = 'N' AND s.SFXMID = a.ZLXMID AND s.YBZXLB = k.YBZXLB
                        AND s.YBBRLB = k.YBBRLB AND s.FBBH00 = k.FBBH00;

-- The sub-item kind of an item: "1" or "2" tick every detail item of a new exam request.
ALTER TABLE BM_ZLZD00 ADD COLUMN IF NOT EXISTS SJLBBZ char(1);

-- The exam catalogue of the catalogue-style exam page: catalogue JCMLID with its name,
-- parent FLID00 (0 at the top), level CC0000 and order PXH000 within its level; the
-- catalogue JCMLID of an exam item; the departments that execute an item (YXBZ00 "Y"
-- valid), the first of which an item ticked there starts with.
CREATE TABLE IF NOT EXISTS BM_JCMLMX (
    JCMLID numeric(8) PRIMARY KEY,
    JCMLMC varchar(60),
    FLID00 numeric(8) DEFAULT 0,
    CC0000 numeric(2) DEFAULT 1,
    PXH000 numeric(6) DEFAULT 0
);
ALTER TABLE BM_ZLZD00 ADD COLUMN IF NOT EXISTS JCMLID numeric(8);
CREATE TABLE IF NOT EXISTS XT_KSZXXM (
    ZLXMID numeric(12) NOT NULL,
    ZXKSBH numeric(6) NOT NULL,
    YXBZ00 char(1) DEFAULT 'Y',
    PRIMARY KEY (ZLXMID, ZXKSBH)
);

-- The catalogue exam page's department lookup: DLBQZX "Y" the ordering department (the
-- visit's treating one) executes the item; the receiving departments of an ordering
-- department (VW_XT_XMFWFX_ZXKS, JSXMKS with its name) and the valid executing
-- departments of an item (VW_XT_KSZXXM_ZXKS, ZXKSBH with its name), each with the
-- department's hospital and hospital group for their order.
ALTER TABLE BM_ZLZD00 ADD COLUMN IF NOT EXISTS DLBQZX char(1) DEFAULT 'N';
CREATE VIEW VW_XT_XMFWFX_ZXKS AS
SELECT f.SQXMKS, f.ZLXMID, f.JSKS00 AS JSXMKS, b.BMMC00 AS JSKSMC, b.YYID00, f.KSXMID
  FROM XT_XMFWFX f
  JOIN BM_BMBM00 b ON b.BMBH00 = f.JSKS00;
CREATE VIEW VW_XT_KSZXXM_ZXKS AS
SELECT k.ZLXMID, k.ZXKSBH, b.BMMC00 AS ZXKSMC, b.YYID00, y.YYFZ00, k.ZXKSBH AS KSXMID
  FROM XT_KSZXXM k
  JOIN BM_BMBM00 b ON b.BMBH00 = k.ZXKSBH
  LEFT JOIN XT_YYXX00 y ON y.YYID00 = b.YYID00
 WHERE k.YXBZ00 = 'Y';

-- VW_YS_JYD000: one saved lab request as the laboratory system receives it outside the
-- visit's save (an order template's lab item): the registration number GHH000, the
-- group, the ordering doctor (KDYSBH, his badge KDYSKH, KDYSXM), the patient (BRXM00,
-- BRXB00, CSRQ00, BRXX00 and the face number KMH000 of his valid card), the ordering
-- department's name KDKSMC and laboratory code KDBMJK, the item, specimen and diagnosis.
CREATE VIEW VW_YS_JYD000 AS
SELECT a.YJDJH0, a.ZYHGHH AS GHH000, a.YJFZH0, a.KDYS00 AS KDYSBH, a.BRXM00, a.XB0000 AS BRXB00,
       kd.JKBH01 AS KDBMJK, c.KMH000, a.ZLXMID, p.BRXX00, a.BBID00, a.ZDMC00,
       kd.BMMC00 AS KDKSMC, y.XKH000 AS KDYSKH, a.KDYSXM, a.CSRQ00
  FROM YJ_YW0000 a
  JOIN BM_ZLZD00 z ON z.ZLXMID = a.ZLXMID AND z.LBBH00 = '4'
  LEFT JOIN BM_BMBM00 kd ON kd.BMBH00 = a.KDKSBH
  LEFT JOIN BM_YGBM00 y ON y.YGBH00 = a.KDYS00
  LEFT JOIN BM_BRXXB0 p ON p.BRID00 = a.BRID00
  LEFT JOIN LATERAL (SELECT i.KMH000 FROM IC_YHXX00 i
                      WHERE i.BRID00 = a.BRID00 AND i.ZT0000 = '1'
                      ORDER BY i.ICKH00 LIMIT 1) c ON true;

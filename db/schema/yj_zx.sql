-- The executing departments' side of the requests: the execution journal and the views
-- their work list, request editor and write-off window read.

-- One row per execution of a request (SP_YJ_YWZX00): the request YJDJH0, the running
-- number ZXCS00 of its executions, the count ZXSL00 executed, the detail item ZLXMID when
-- one detail item was executed (else empty), who executed (ZXR000/ZXRXM0) in which
-- department (ZXKS00), and when (ZXRQ00 "YYYYMMDD", ZXSJ00 "HH24:MI:SS"). The slips
-- print from it.
CREATE SEQUENCE IF NOT EXISTS SQ_YJ_YWZXJL_ID0000;
CREATE TABLE IF NOT EXISTS YJ_YWZXJL (
    ID0000 numeric(12) DEFAULT nextval('SQ_YJ_YWZXJL_ID0000') PRIMARY KEY,
    YJDJH0 varchar(20) NOT NULL,
    ZXCS00 numeric(6) NOT NULL,
    ZXSL00 numeric(12,2) NOT NULL,
    ZLXMID numeric(12),
    ZXR000 numeric(8),
    ZXRXM0 varchar(10),
    ZXKS00 numeric(6),
    ZXRQ00 char(8),
    ZXSJ00 char(8)
);
CREATE INDEX IF NOT EXISTS YJ_YWZXJL_YJDJH0 ON YJ_YWZXJL (YJDJH0);
-- The work list reads a department's requests of a date range.
CREATE INDEX IF NOT EXISTS YJ_YW0000_YJKSBH ON YJ_YW0000 (YJKSBH, KDRQ00);

-- VW_YJ_YW0000: every request with what the work list shows beside its own columns: the
-- patient's age in whole years at the order date BRNL00 (text; empty without a birth
-- date), the ordering department's name KDKSMC and the patient's fee-class name BRYBMC.
CREATE VIEW VW_YJ_YW0000 AS
SELECT a.*,
       (CASE WHEN a.CSRQ00 ~ '^[0-9]{8}$' AND a.KDRQ00 ~ '^[0-9]{8}$'
             THEN extract(year FROM age(to_date(a.KDRQ00, 'YYYYMMDD'), to_date(a.CSRQ00, 'YYYYMMDD')))::int::text
        END)::varchar AS BRNL00,
       d.BMMC00::varchar AS KDKSMC,
       f.FBMC00::varchar AS BRYBMC
  FROM YJ_YW0000 a
  LEFT JOIN BM_BMBM00 d ON d.BMBH00 = a.KDKSBH
  LEFT JOIN BM_BRXXB0 p ON p.BRID00 = a.BRID00
  LEFT JOIN BM_BRFBB0 f ON f.FBBH00 = p.FBBH00;

-- VW_YJ_YW0000_WZX: the requests not yet executed (requested, priced, returned as
-- doubtful), for the request editor and the pricing window.
CREATE VIEW VW_YJ_YW0000_WZX AS
SELECT * FROM VW_YJ_YW0000 WHERE XMZT00 IN ('0', '1', '5');

-- VW_YJ_YW0000_KCX: the requests a department may write off or whose write-off it may
-- undo: every request beyond the requested state with its executor ZXR000.
CREATE VIEW VW_YJ_YW0000_KCX AS
SELECT * FROM VW_YJ_YW0000 WHERE XMZT00 <> '0';

-- The items the executing department may change a request to, with the columns of the
-- request editor's item lookup (name, code, price, initials, id, insurance class and
-- self-pay ratio) and the insurance keys the lookup filters by: VW_YJ_FBFYYZ for patients
-- without insurance, VW_YJ_YBFYYZ for insured ones. This hospital keeps no insurance
-- catalogue of its own: every item is offered to every patient (SFSFXM "N", outside the
-- insurance lists).
CREATE VIEW VW_YJ_FBFYYZ AS
SELECT z.ZLXMJC, z.ZLXMBH, f.SFJE00, z.WBSM00, z.ZLXMID, z.PYSM00, f.YBLBMC, f.ZFBL00,
       '0'::varchar AS YBBRLB, '0'::varchar AS YBZXLB, '1'::varchar AS FBBH00, 'N'::varchar AS SFSFXM
  FROM BM_ZLZD00 z
  JOIN VW_BQ_FBFYYZ f ON f.ZLXMID = z.ZLXMID;
CREATE VIEW VW_YJ_YBFYYZ AS SELECT * FROM VW_YJ_FBFYYZ;

-- The wards an inpatient stay passed through (ZYID00, ward BQH000, from LDRQ00), for the
-- request editor's ward choice.
CREATE TABLE IF NOT EXISTS BQ_BRLDXX (
    ZYID00 numeric(12) NOT NULL,
    BQH000 numeric(6) NOT NULL,
    LDRQ00 char(8)
);
CREATE INDEX IF NOT EXISTS BQ_BRLDXX_ZYID00 ON BQ_BRLDXX (ZYID00);

-- The babies born during a stay (ZYID00) by name YEXM00.
CREATE TABLE IF NOT EXISTS BQ_JSXX00 (
    ZYID00 numeric(12) NOT NULL,
    YEXM00 varchar(10) NOT NULL
);
CREATE INDEX IF NOT EXISTS BQ_JSXX00_ZYID00 ON BQ_JSXX00 (ZYID00);

-- The inpatient accounts of the inpatient charging desk (BRID00, account kind JFLBID "2"
-- the inpatient deposit, balance ZYE000): the work list's arrears filter of a ward reads
-- them.
CREATE TABLE IF NOT EXISTS ZY_BRZHXX (
    BRID00 numeric(12) NOT NULL,
    JFLBID char(1) NOT NULL,
    ZYE000 numeric(14,2) DEFAULT 0,
    PRIMARY KEY (BRID00, JFLBID)
);

-- The ward's drug orders (BQ_YPYZMX): one line YZMXID of the order YZID00, its drug
-- YPMC00 of strength YPGG00, dose MCSL00 in JLDW00 and total LYL000 in ZYFYDW. The work list
-- shows those an inpatient's derived request came from.
CREATE TABLE IF NOT EXISTS BQ_YPYZMX (
    YZMXID numeric(14) PRIMARY KEY,
    YZID00 numeric(14) NOT NULL,
    YPMC00 varchar(60),
    YPGG00 varchar(40),
    MCSL00 numeric(12,4),
    JLDW00 varchar(10),
    LYL000 numeric(12,4),
    ZYFYDW varchar(10)
);
CREATE INDEX IF NOT EXISTS BQ_YPYZMX_YZID00 ON BQ_YPYZMX (YZID00);

-- On a charge link: BQSFBZ "Y" the ward charges it for inpatients, so the executing
-- department does not add it to an inpatient's request; FJFYBZ "Y" an additional fee.
ALTER TABLE XT_ZLSFGX ADD COLUMN IF NOT EXISTS BQSFBZ char(1) DEFAULT 'N';
ALTER TABLE XT_ZLSFGX ADD COLUMN IF NOT EXISTS FJFYBZ char(1) DEFAULT 'N';

-- YK: drug-store tables.

-- Document-number kinds of SF_YK_GETLSH: per kind (the text callers pass as P_LSH) the
-- sequence its numbers come from and their width. A number is the sequence's next value
-- left-padded with "0" to the width: a digit string (prescription navigation compares
-- "to_number(CFLSH0)") of exactly the key's width (CFLSH0, CKDH00, YPQLDH are text 16),
-- so numbers sort alike as texts and as numbers, and SF_YK_GETDJH can widen typed digits
-- back to a full number. A new kind is one row here and one sequence.
--
-- The sequences must stay CACHE 1 (the default): with a cache every connection takes a
-- block of values of its own and the numbers of two workstations stop being consecutive.
-- Demo or imported rows that carry numbers must move their sequence past them (setval).
CREATE TABLE YK_LSHLX0 (
    LSHLX0 varchar(20) PRIMARY KEY,   -- the kind, as callers pass it
    LXMC00 varchar(40) NOT NULL,      -- what the numbers number
    XLMC00 varchar(63) NOT NULL,      -- the sequence (unquoted name)
    LSHCD0 numeric(2) NOT NULL CHECK (LSHCD0 BETWEEN 1 AND 18)  -- width, zero-padded
);

CREATE SEQUENCE SQ_YS_CFXXB0_CFLSH0;  -- outpatient prescriptions
CREATE SEQUENCE SQ_YF_YPCKD0_CKDH00;  -- pharmacy issues and borrowings
CREATE SEQUENCE SQ_YK_YPQLD0_YPQLDH;  -- drug-store claims

INSERT INTO YK_LSHLX0 (LSHLX0, LXMC00, XLMC00, LSHCD0) VALUES
    ('MZYF_MZCFH', '门诊处方号', 'SQ_YS_CFXXB0_CFLSH0', 16),   -- YS_CFXXB0.CFLSH0
    ('YF_CKDH00', '药房出库单号', 'SQ_YF_YPCKD0_CKDH00', 16),  -- YF_YPCKD0.CKDH00
    ('YKYPQLDH', '药库请领单号', 'SQ_YK_YPQLD0_YPQLDH', 16);   -- YK_YPQLD0.YPQLDH

-- The drug store's stock (YKBMBH the store's department): KCSL00 in stock units, GJDJ00
-- the purchase price of one stock unit that the store offers on a claim.
CREATE TABLE YK_YPKCXX (
    YKBMBH numeric(6) NOT NULL,
    YPNM00 numeric(10) NOT NULL,
    KCSL00 numeric(16,4) DEFAULT 0,
    GJDJ00 numeric(14,4),
    ZTBZ00 char(1) DEFAULT '0',
    PRIMARY KEY (YKBMBH, YPNM00)
);

-- A department's drug claims from the drug store (CKLXBH "05"): YPQLDH the number
-- (SF_YK_GETLSH 'YKYPQLDH'), YKBMBH the store, CKQXBH the requesting department, CZYBH0
-- who wrote or last changed it, QLRQ00/QLSJ00 when. The workstation writes claims in the
-- state QLZT00 "0" (unconfirmed) and may change or delete only those; the store's program
-- confirms and issues them (QRRBH0, QRRQ00, QRSJ00, the collector LYRBH0).
CREATE TABLE YK_YPQLD0 (
    YPQLDH char(16) PRIMARY KEY,
    YKBMBH numeric(6) NOT NULL,
    CKQXBH numeric(6) NOT NULL,
    CKLXBH char(2) DEFAULT '05' NOT NULL,
    QLRQ00 char(8),
    QLSJ00 char(8),
    CZYBH0 numeric(8),
    QLZT00 char(1) DEFAULT '0' NOT NULL,
    QRRBH0 numeric(8),
    QRRQ00 char(8),
    QRSJ00 char(8),
    LYRBH0 numeric(8)
);
CREATE INDEX YK_YPQLD0_QLRQ00 ON YK_YPQLD0 (CKQXBH, QLRQ00);
CREATE INDEX YK_YPQLD0_QRRQ00 ON YK_YPQLD0 (CKQXBH, QRRQ00);

-- The lines of a claim, always in the drug's stock unit QLDW00 (ZHL000 base units) at the
-- retail price QLDJ00 and purchase price GJDJ00 of one stock unit; YPQLPC from
-- SQ_YK_YPQLMX_YPQLPC; SFSL00 the quantity the store issued.
CREATE SEQUENCE SQ_YK_YPQLMX_YPQLPC;
CREATE TABLE YK_YPQLMX (
    YPQLPC numeric(12) PRIMARY KEY,
    YPQLDH char(16) NOT NULL,
    YPNM00 numeric(10),
    YPMC00 varchar(100),
    YPGG00 varchar(60),
    QLDW00 varchar(10),
    ZHL000 numeric(14,4),
    QLDJ00 numeric(14,4),
    GJDJ00 numeric(14,4),
    QLSL00 numeric(12,3),
    SFSL00 numeric(12,3),
    CXBZ00 char(1),
    CXQLPC numeric(12),
    BZ0000 varchar(100)
);
CREATE INDEX YK_YPQLMX_YPQLDH ON YK_YPQLMX (YPQLDH);

-- VW_BQ_LYDXX0: one row per claim (CKLXBH "05") with the names of its store (YKBMMC),
-- requesting department (CKQXMC), writer (CZYXM0) and collector (LYRXM0).
CREATE VIEW VW_BQ_LYDXX0 AS
SELECT d.YPQLDH, d.YKBMBH, yk.BMMC00 AS YKBMMC, d.CKQXBH, ks.BMMC00 AS CKQXMC, d.CKLXBH, d.QLRQ00, d.QLSJ00,
       d.CZYBH0, czy.ZWXM00 AS CZYXM0, d.QRRBH0, d.LYRBH0, lyr.ZWXM00 AS LYRXM0, d.QLZT00, d.QRRQ00, d.QRSJ00
  FROM YK_YPQLD0 d
  LEFT JOIN BM_BMBM00 yk ON yk.BMBH00 = d.YKBMBH
  LEFT JOIN BM_BMBM00 ks ON ks.BMBH00 = d.CKQXBH
  LEFT JOIN BM_YGBM00 czy ON czy.YGBH00 = d.CZYBH0
  LEFT JOIN BM_YGBM00 lyr ON lyr.YGBH00 = d.LYRBH0
 WHERE d.CKLXBH = '05';

-- VW_BQ_YKYP00: the drugs a drug store (YKBMBH) keeps and has not stopped, for the drug
-- lookup of the claim windows: as VW_BQ_YFYP00, with the stock KCSLXX ("12盒") and the
-- purchase price the store offers for a claim, GJDJ02 (the dictionary's when the store
-- names none).
CREATE VIEW VW_BQ_YKYP00 AS
SELECT d.YPMC00, d.YPGG00, d.YPBM00, d.PYSM00, d.WBSM00, d.YPNM00, d.KCDW00, d.ZYFYDW, d.MZFYDW,
       d.K2J000, d.Z2J000, d.M2J000, d.LSJ000, d.GJJ000,
       to_char(COALESCE(d.LSJ000, 0), 'FM999999990.00') || '元/' || COALESCE(d.KCDW00, '') AS LSJXX0,
       rtrim(rtrim(to_char(COALESCE(k.KCSL00, 0), 'FM9999999990.00'), '0'), '.') || COALESCE(d.KCDW00, '') AS KCSLXX,
       COALESCE(k.GJDJ00, d.GJJ000) AS GJDJ02,
       k.YKBMBH
  FROM YK_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
 WHERE COALESCE(k.ZTBZ00, '0') <> '1' AND COALESCE(d.ZTBZ00, '0') <> '1';

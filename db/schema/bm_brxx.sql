-- BM: the patient master, the drug dictionary and the general dictionary, filled by the
-- registration desks, the drug store and the dictionary maintenance. Only the columns the
-- workstation reads so far; IF NOT EXISTS because the area file may come to hold them too.

-- Patients. BRBLH0 the medical-record number (blank-padded to 30, as it is bound),
-- BRZJBH the identity number, YBID00 and YBKH00 the insurance id and card.
CREATE TABLE IF NOT EXISTS BM_BRXXB0 (
    BRID00 numeric(12) PRIMARY KEY,
    BRBLH0 char(30),
    BRXM00 varchar(40),
    BRXB00 varchar(4),
    BRCSRQ char(8),
    BRZJBH varchar(40),
    YBID00 varchar(40),
    YBKH00 varchar(40)
);
CREATE INDEX IF NOT EXISTS BM_BRXXB0_BRBLH0 ON BM_BRXXB0 (BRBLH0);

-- Drugs. K2J000 the retail price per unit; ZDXL00 the largest single dose; NDJCTS the
-- concentration note; the levels a prescriber must reach: CFJB00 prescription, DPDJ00
-- poison, MZDJ00 narcotic, SJDJ00 psychotropic, KSSJB0 antibiotic, GZDJ00 valuable.
CREATE TABLE IF NOT EXISTS BM_YD0000 (
    YPNM00 numeric(10) PRIMARY KEY,
    YPMC00 varchar(100) NOT NULL,
    K2J000 numeric(14,4),
    M2J000 numeric(14,4),
    F2J000 numeric(14,4),
    MZFYDW varchar(10),
    ZDXL00 numeric(12,4),
    NDJCTS varchar(200),
    CFJB00 numeric(2) DEFAULT 0,
    DPDJ00 varchar(2) DEFAULT '0',
    MZDJ00 varchar(2) DEFAULT '0',
    SJDJ00 varchar(2) DEFAULT '0',
    KSSJB0 varchar(2) DEFAULT '0',
    GZDJ00 varchar(2) DEFAULT '0'
);

-- The general dictionary: named lists (ZDMC00) of entries with a code BH0000, a name
-- MC0000, an inner number NBBH00, a remark or value BZ0000 and a display order XSXH00;
-- YXBZ00 "1" valid. The blacklist prompt and the infectious-disease ICD lists live here.
CREATE TABLE IF NOT EXISTS BM_TYZD00 (
    ZDMC00 varchar(60) NOT NULL,
    BH0000 varchar(20),
    MC0000 varchar(200),
    NBBH00 varchar(20),
    BZ0000 varchar(400),
    XSXH00 numeric(6),
    YXBZ00 char(1) DEFAULT '1'
);
CREATE INDEX IF NOT EXISTS BM_TYZD00_ZDMC00 ON BM_TYZD00 (ZDMC00);

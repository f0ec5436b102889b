-- SF: patient accounts, the blacklist and the fee items of a registration, kept by the
-- charging programs.

-- Patient accounts; JFLBID 1 the outpatient account. ZYE000 the balance, KYJE00 what may
-- be spent, YBZHYE the insurance account, TYJE00 the amount held back; SFDJ00 "0" usable.
CREATE TABLE IF NOT EXISTS SF_BRZHXX (
    BRID00 numeric(12) NOT NULL,
    JFLBID numeric(4) NOT NULL,
    ZYE000 numeric(14,2) DEFAULT 0,
    KYJE00 numeric(14,2) DEFAULT 0,
    YBZHYE numeric(14,2) DEFAULT 0,
    TYJE00 numeric(14,2) DEFAULT 0,
    SFDJ00 char(1) DEFAULT '0',
    PRIMARY KEY (BRID00, JFLBID)
);

-- Blacklisted patients: HMDLB0 the kind of list, XTBZ00 the desk that keeps it ("SF"
-- charging), YXBZ00 "1" in force.
CREATE TABLE IF NOT EXISTS SF_BRHMD0 (
    BRID00 numeric(12) NOT NULL,
    HMDLB0 varchar(4) NOT NULL,
    XTBZ00 varchar(10) NOT NULL,
    YY0000 varchar(200),
    YXBZ00 char(1) DEFAULT '1'
);
CREATE INDEX IF NOT EXISTS SF_BRHMD0_BRID00 ON SF_BRHMD0 (BRID00);

-- What a registration category (LBBH00) charges: DJ0000 × SL0000 per item; YDJMBZ "1" an
-- item waived for privileged patients.
CREATE TABLE IF NOT EXISTS SF_GHLBFY (
    LBBH00 numeric(8) NOT NULL,
    XMBH00 numeric(12) NOT NULL,
    XMMC00 varchar(60),
    DJ0000 numeric(12,2) DEFAULT 0,
    SL0000 numeric(8,2) DEFAULT 1,
    YDJMBZ char(1) DEFAULT '0',
    PRIMARY KEY (LBBH00, XMBH00)
);

-- YF: pharmacy stock, kept by the pharmacy programs and only read by the workstation.

-- Stock of a drug in a pharmacy (YFBMBH the pharmacy's department), SJKCSL in the
-- smallest unit; PDXH00 "0" not stocked, ZTBZ00 "1" stopped.
CREATE TABLE IF NOT EXISTS YF_YPKCXX (
    YFBMBH numeric(6) NOT NULL,
    YPNM00 numeric(12) NOT NULL,
    SJKCSL numeric(16,4) DEFAULT 0,
    PDXH00 varchar(10) DEFAULT '1',
    ZTBZ00 char(1) DEFAULT '0',
    F2J000 numeric(14,4),
    FYDW00 varchar(10),
    PRIMARY KEY (YFBMBH, YPNM00)
);

-- Stock by batch (SCPH00) at its retail price LSDJ00.
CREATE TABLE IF NOT EXISTS YF_PCKCMX (
    YFBMBH numeric(6) NOT NULL,
    YPNM00 numeric(12) NOT NULL,
    SCPH00 varchar(40) NOT NULL,
    LSDJ00 numeric(14,4) DEFAULT 0,
    SJKCSL numeric(16,4) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS YF_PCKCMX_YPNM00 ON YF_PCKCMX (YFBMBH, YPNM00);

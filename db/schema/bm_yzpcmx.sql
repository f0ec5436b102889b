-- BM_YZPCMX: the administration times of a frequency (BM_PC0000.PCID00): RQXS00 the day
-- of the cycle (1 to 10), SJXS00 the hour (0 to 23).
CREATE SEQUENCE IF NOT EXISTS SQ_BM_YZPCMX_ID0000;
CREATE TABLE BM_YZPCMX (
    ID0000 numeric(10) PRIMARY KEY,
    PCID00 varchar(10) NOT NULL,
    RQXS00 numeric(2) NOT NULL,
    SJXS00 numeric(2) NOT NULL
);
CREATE INDEX BM_YZPCMX_PCID00 ON BM_YZPCMX (PCID00);

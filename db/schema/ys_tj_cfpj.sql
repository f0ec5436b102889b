-- The prescription averages' summary of the charge lines (SF_FYMX00), kept by triggers on
-- the lines, the charge documents and the patients (SP_SF_CFPJ.sql), so that the averages
-- of a month or a year (SP_SF_XMYBPJS_TJ0000) read a few rows a day and doctor instead of
-- every line. The charging programs write their lines as before and never read these.
--
-- A document's class key FBBH00 is its fee category (SF_BRFY00.BRFB00), else its
-- patient's (BM_BRXXB0.FBBH00); a line whose document the charges do not hold counts
-- nowhere. A document whose dated lines all lie on one day (nearly all) is summed here by
-- that day; one whose lines lie on several days (a refund or a correction on a later day)
-- is listed in SF_CFPJKR and its lines are read from SF_FYMX00 by the averages, since
-- whether it counts as a prescription depends on which of its days a range holds.
--
-- The triggers only add rows (a change's difference), never update one, so two cashiers
-- never wait for each other on a summary row; SP_SF_CFPJ_HB merges a range's added rows
-- into one row a key (HBBZ00 "1"). Readers sum the rows of a key.

-- Amounts: per charge day CZRQ00, class key, ordering department and doctor and charge
-- item, the lines' amount HJJE00 and their number MXTS00.
CREATE TABLE IF NOT EXISTS SF_CFPJRJ (
    CZRQ00 char(8) NOT NULL,
    FBBH00 varchar(10),
    KDKS00 numeric(6),
    KDYS00 numeric(8),
    XMBH00 numeric(12),
    HJJE00 numeric NOT NULL,
    MXTS00 bigint NOT NULL,
    HBBZ00 char(1) NOT NULL DEFAULT '0'
);
CREATE INDEX IF NOT EXISTS SF_CFPJRJ_CZRQ00 ON SF_CFPJRJ (CZRQ00);
CREATE INDEX IF NOT EXISTS SF_CFPJRJ_HBBZ00 ON SF_CFPJRJ (CZRQ00) WHERE HBBZ00 = '0';

-- Counts: per charge day, class key, department and doctor, CFS000 the documents whose
-- lines of that department and doctor add up to more than 0 (the prescriptions), and
-- DJS000 the documents whose lines add up to more than 0, each counted once on its first
-- department and doctor (the total row's prescriptions).
CREATE TABLE IF NOT EXISTS SF_CFPJRC (
    CZRQ00 char(8) NOT NULL,
    FBBH00 varchar(10),
    KDKS00 numeric(6),
    KDYS00 numeric(8),
    CFS000 bigint NOT NULL,
    DJS000 bigint NOT NULL,
    HBBZ00 char(1) NOT NULL DEFAULT '0'
);
CREATE INDEX IF NOT EXISTS SF_CFPJRC_CZRQ00 ON SF_CFPJRC (CZRQ00);
CREATE INDEX IF NOT EXISTS SF_CFPJRC_HBBZ00 ON SF_CFPJRC (CZRQ00) WHERE HBBZ00 = '0';

-- The documents whose dated lines lie on more than one day, with their first and last day.
CREATE TABLE IF NOT EXISTS SF_CFPJKR (
    DJH000 numeric(12) PRIMARY KEY,
    QSRQ00 char(8) NOT NULL,
    JSRQ00 char(8) NOT NULL
);
CREATE INDEX IF NOT EXISTS SF_CFPJKR_JSRQ00 ON SF_CFPJKR (JSRQ00);

-- The rows the triggers pass between their routines: a document's lines of one key before
-- or after a change (SF_CFPJ_STATE, sgn -1 before and +1 after, with the class key), and a
-- statement's change of one line (SF_CFPJ_LINE: what it took away less what it added).
DO $$
BEGIN
    CREATE TYPE SF_CFPJ_STATE AS (sgn integer, DJH000 numeric, FBBH00 varchar, CZRQ00 char(8), KDKS00 numeric,
                                  KDYS00 numeric, XMBH00 numeric, HJJE00 numeric, MXTS00 bigint);
EXCEPTION WHEN duplicate_object THEN NULL;
END $$;
DO $$
BEGIN
    CREATE TYPE SF_CFPJ_LINE AS (DJH000 numeric, CZRQ00 char(8), KDKS00 numeric, KDYS00 numeric, XMBH00 numeric,
                                 je numeric, n bigint);
EXCEPTION WHEN duplicate_object THEN NULL;
END $$;

-- The whole hospital's average cost per visit (SP_YS_GRCJFY) reads a summary of the
-- charge lines and the registrations a day, kept by triggers on the lines (SF_FYMX00), the
-- charge documents (SF_BRFY00), the registrations (SF_BRXXB0) and the patients (BM_BRXXB0)
-- (SP_YS_CJFY.sql), instead of a year's three million lines with their documents and
-- patients. The charging and registering programs write their rows as before and never
-- read these.
--
-- A row's key holds every column the run groups by: the day, the department and doctor,
-- the class on the document (BRFB00) or on the registration (FBMC00), and the patient's
-- class and insurance category (FBBH00, YBLB00; NULL where the patient is not in the
-- dictionary). The triggers only add rows (a change's difference), never update one, so
-- two desks never wait for each other on a summary row; SP_YS_CJFY_HB merges a range's
-- added rows into one row a key (HBBZ00 "1"). Readers sum the rows of a key.

-- Fees: per charge day CZRQ00, ordering department and doctor and class, the lines' amount
-- ZFY000, their drug amount YF0000 (charge codes above 9999999996), their number MXTS00
-- and the number of drug lines YPTS00 (an average shows a drug amount of no line as 0, of
-- lines as an amount), and the amount YP0000 of the codes above 9999999990 (the drug fees
-- of the hospital's fee summary), of the lines whose document the charges hold.
CREATE TABLE IF NOT EXISTS YS_CJFYRJ (
    CZRQ00 char(8) NOT NULL,
    KDKS00 numeric(6),
    KDYS00 numeric(8),
    BRFB00 numeric(4),
    FBBH00 varchar(10),
    YBLB00 varchar(10),
    ZFY000 numeric NOT NULL,
    YF0000 numeric NOT NULL,
    MXTS00 bigint NOT NULL,
    YPTS00 bigint NOT NULL,
    YP0000 numeric NOT NULL,
    HBBZ00 char(1) NOT NULL DEFAULT '0'
);
CREATE INDEX IF NOT EXISTS YS_CJFYRJ_CZRQ00 ON YS_CJFYRJ (CZRQ00);
CREATE INDEX IF NOT EXISTS YS_CJFYRJ_HBBZ00 ON YS_CJFYRJ (CZRQ00) WHERE HBBZ00 = '0';

-- Registrations: per registration day GHRQ00, registering department, seeing doctor,
-- category (GHLB00 where below 0, else 0, NULL for none: the average cost counts the
-- negative categories only where they have a fee row, which it looks up, and none without
-- a category) and class, the number GHS000 of registrations that stand (THBZ00 other than
-- "0").
CREATE TABLE IF NOT EXISTS YS_CJFYGH (
    GHRQ00 char(8) NOT NULL,
    GHKS00 numeric(6),
    JZYS00 numeric(8),
    GHLB00 numeric(8),
    FBMC00 varchar(40),
    FBBH00 varchar(10),
    YBLB00 varchar(10),
    GHS000 bigint NOT NULL,
    HBBZ00 char(1) NOT NULL DEFAULT '0'
);
CREATE INDEX IF NOT EXISTS YS_CJFYGH_GHRQ00 ON YS_CJFYGH (GHRQ00);
CREATE INDEX IF NOT EXISTS YS_CJFYGH_HBBZ00 ON YS_CJFYGH (GHRQ00) WHERE HBBZ00 = '0';

-- Items: per charge day, charge item (code, name, strength, unit, price), ordering and
-- executing department, whether the line's document is held (DJBZ00 "1") and its
-- patient's class, the quantity XMSL00 and amount HJJE00 of the lines with their numbers
-- (SLTS00 lines with a quantity, JETS00 with an amount, MXTS00 all): the hospital's charge
-- items ("收费项目") of a range read these rows instead of every line. A line whose
-- document is not held counts here too (the statistic lists every line), under no class.
CREATE TABLE IF NOT EXISTS YS_XMTJRJ (
    CZRQ00 char(8) NOT NULL,
    XMBH00 numeric(12),
    XMMC00 varchar(100),
    XMGG00 varchar(60),
    XMDW00 varchar(20),
    XMDJ00 numeric(14,4),
    KDKS00 numeric(6),
    ZXKS00 numeric(6),
    DJBZ00 char(1) NOT NULL,
    FBBH00 varchar(10),
    YBLB00 varchar(10),
    XMSL00 numeric,
    SLTS00 bigint NOT NULL,
    HJJE00 numeric,
    JETS00 bigint NOT NULL,
    MXTS00 bigint NOT NULL,
    HBBZ00 char(1) NOT NULL DEFAULT '0'
);
CREATE INDEX IF NOT EXISTS YS_XMTJRJ_CZRQ00 ON YS_XMTJRJ (CZRQ00);
CREATE INDEX IF NOT EXISTS YS_XMTJRJ_HBBZ00 ON YS_XMTJRJ (CZRQ00) WHERE HBBZ00 = '0';

-- SF: registration and charging tables, shared with the registration and charging desks.

-- One row per registration (visit). Columns are added by the features that use them.
CREATE TABLE SF_BRXXB0 (
    GHID00 numeric(12) PRIMARY KEY,
    GHH000 char(12) NOT NULL,
    BRID00 numeric(12),
    LBBH00 char(1),        -- registration category
    THBZ00 char(1),        -- "0" cancelled, "1" not yet seen, "2" seen
    GHRQ00 char(8)
);
CREATE UNIQUE INDEX SF_BRXXB0_GHH000 ON SF_BRXXB0 (GHH000);

-- Schedule rows of doctors and departments: one per doctor (GHYSBH), department (GHKSBH),
-- day GHMZSJ and time span GHQSSJ-GHJSSJ ("HH24:MI:SS"), with the registration category
-- GHLBBH/GHLBMC, the limit GHXHS0 and the count registered GHYGHS (YYXHS0 and GHYYHS the
-- same for appointments). PBLX00 "0" a doctor's row, "1" a department queue; SFZJGH "1"
-- registrations beyond the limit allowed; TZBZ00 "1" stopped; SFJZJH "1" no extra
-- bookings; GHHZCK the consulting room.
CREATE TABLE SF_YSGHHB (
    GHHBID numeric(12) PRIMARY KEY,
    GHKSBH numeric(6),
    GHYSBH numeric(8),
    GHLBBH numeric(8),
    GHLBMC varchar(40),
    GHMZSJ char(8),
    GHQSSJ char(8),
    GHJSSJ char(8),
    PBLX00 char(1) DEFAULT '0',
    GHXHS0 numeric(6) DEFAULT 0,
    YYXHS0 numeric(6) DEFAULT 0,
    GHYGHS numeric(6) DEFAULT 0,
    GHYYHS numeric(6) DEFAULT 0,
    SFZJGH char(1) DEFAULT '0',
    TZBZ00 char(1) DEFAULT '0',
    SFJZJH char(1) DEFAULT '0',
    GHHZCK numeric(8)
);
CREATE INDEX SF_YSGHHB_GHYSBH ON SF_YSGHHB (GHYSBH, GHMZSJ);
CREATE INDEX SF_YSGHHB_GHKSBH ON SF_YSGHHB (GHKSBH, GHMZSJ);

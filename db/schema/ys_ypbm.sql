-- The search initials of a drug's other names (BM_YPBM00, db/schema/xt_yzmbyy.sql), as the
-- alias query shows them.
ALTER TABLE BM_YPBM00 ADD COLUMN IF NOT EXISTS PYSM00 varchar(30);
ALTER TABLE BM_YPBM00 ADD COLUMN IF NOT EXISTS WBSM00 varchar(30);
-- QYRQ00: the date ("YYYYMMDD") a drug came into use; a stop date TZRQ00 before it does
-- not count as stopped.
ALTER TABLE BM_YD0000 ADD COLUMN IF NOT EXISTS QYRQ00 char(8);

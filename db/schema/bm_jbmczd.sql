-- BM_JBMCZD: the dictionary of infectious-disease names kept by the public-health
-- reports' window "传染病维护": a code BH0000 (from SQ_BM_JBMCZD_BH0000), the name JBMC00
-- (unique, as the window's save requires; the index keeps two workstations from storing
-- the same name at once) and its pinyin and wubi initials. No window of the workstation
-- reads it; it serves the hospital's other programs on the shared database.
CREATE SEQUENCE IF NOT EXISTS SQ_BM_JBMCZD_BH0000;
CREATE TABLE BM_JBMCZD (
    BH0000 numeric(10) PRIMARY KEY,
    JBMC00 varchar(50) NOT NULL,
    PYSM00 varchar(10),
    WBSM00 varchar(10)
);
CREATE UNIQUE INDEX BM_JBMCZD_JBMC00 ON BM_JBMCZD (JBMC00);

-- BM_ZDZD00: the doctors' own wordings of western diagnoses. ZDMC00 the name, PYSM00 and
-- WBSM00 its initials, ICD100 the ICD code (XT_ICD900.ICD900) it stands for, if any;
-- CJR000 the employee who made it (0 or NULL: nobody's, anyone may change it), CJKS00
-- his department; YXFW00 who may use it: "0" the maker, "1" the maker's department, "2"
-- every doctor; YXBZ00 "1" valid, "0" not; BZ0000 a remark. SFBZ00 "N" a row in use;
-- another value hides it from its window (set by the dictionary's own tools).
CREATE SEQUENCE IF NOT EXISTS SQ_BM_ZDZD00_ZDID00;
CREATE TABLE BM_ZDZD00 (
    ZDID00 numeric(10) PRIMARY KEY,
    ZDMC00 varchar(100) NOT NULL,
    CJR000 numeric(8),
    CJKS00 numeric(8),
    YXFW00 char(1) NOT NULL,
    YXBZ00 char(1) NOT NULL,
    ICD100 char(10),
    PYSM00 char(10),
    WBSM00 char(10),
    BZ0000 varchar(200),
    SFBZ00 char(1) NOT NULL DEFAULT 'N'
);
CREATE INDEX BM_ZDZD00_PYSM00 ON BM_ZDZD00 (PYSM00);

-- BQ: tables of the ward programs that the workstation reads.

-- Usage categories, filled by the ward program; the drug usages name one (BM_YPYF00.YFLBID).
CREATE TABLE BQ_YFLB00 (
    YFLBID numeric(6) PRIMARY KEY,
    YFLBMC varchar(20)
);

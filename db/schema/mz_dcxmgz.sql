-- MZ: the extra items a drug usage or a skin test brings along on a prescription line
-- (the rules "附加项目规则定义" keeps). CSLY00 the source kind: "0" a usage (LYXMID its
-- YFID00 of BM_YPYF00), "1" a skin test (LYXMID its PSID00 of BM_PS0000); XMLB00 the
-- extra item's kind: 0 a charge item (DCXMID an SFXMID), 1 a treatment item (DCXMID a
-- ZLXMID of BM_ZLZD00); CJFS00 how often it is collected: "0" once per drug group, "1"
-- once per line, "2" once per drug added to a group, "3" once per group with added drugs,
-- "4" once per course of the visit, "5" once per group from the second on; SL0000 the
-- multiple per collection. SP_YS_YJXMZDDC applies them.
CREATE SEQUENCE IF NOT EXISTS SQ_MZ_DCXMGZ_ID0000;
CREATE TABLE IF NOT EXISTS MZ_DCXMGZ (
    ID0000 numeric(12) PRIMARY KEY,
    CSLY00 char(1) NOT NULL,
    LYXMID char(3) NOT NULL,
    XMLB00 numeric(2) NOT NULL DEFAULT 1,
    DCXMID numeric(12) NOT NULL,
    CJFS00 char(1) NOT NULL,
    SL0000 numeric(8,2) NOT NULL DEFAULT 1,
    BZ0000 varchar(10)
);
CREATE INDEX IF NOT EXISTS MZ_DCXMGZ_LYXMID ON MZ_DCXMGZ (CSLY00, LYXMID);

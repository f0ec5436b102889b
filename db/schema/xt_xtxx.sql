-- XT: notices and messages that the hospital's administrators publish to the programs,
-- and the journal of who has read them.

-- Published notices and messages. XH0000 the number, XTDM00 the program code ("-1"
-- every program), XXXZ00 the kind ("1" notice, "0" message), YXQ000 the last valid day
-- "YYYYMMDD", JSKSBH the receiving departments as a comma-separated list of BMBH00
-- (NULL for every department), TITLE0 the title, XXNR00 the text, XXNR01 the rich-text
-- body (RTF), FOOTER the closing line, CZYKS0 the publishing department, CZYBM0 its
-- name as published, CZYXM0 the publisher, CZRQ00 the day published "YYYYMMDD".
CREATE SEQUENCE IF NOT EXISTS SQ_XT_XTTSXX_XH0000;
CREATE TABLE XT_XTTSXX (
    XH0000 numeric(12) PRIMARY KEY DEFAULT nextval('SQ_XT_XTTSXX_XH0000'),
    XTDM00 varchar(2) NOT NULL,
    XXXZ00 char(1) DEFAULT '1' NOT NULL,
    YXQ000 char(8) NOT NULL,
    JSKSBH varchar(1000),
    TITLE0 varchar(38),
    XXNR00 varchar(600),
    XXNR01 bytea,
    FOOTER varchar(65),
    CZYKS0 numeric(6),
    CZYBM0 varchar(60),
    CZYXM0 varchar(20),
    CZRQ00 char(8) DEFAULT to_char(localtimestamp, 'YYYYMMDD')
);
CREATE INDEX XT_XTTSXX_YXQ000 ON XT_XTTSXX (YXQ000);

-- vw_ht_xttsxx: the messages as the login check and the message poll see them; CZYKSM
-- the sender (publishing department and publisher).
CREATE VIEW vw_ht_xttsxx AS
    SELECT XH0000, XTDM00, XXXZ00, YXQ000, JSKSBH,
           trim(both ' ' from COALESCE(CZYBM0, '') || ' ' || COALESCE(CZYXM0, '')) AS CZYKSM,
           CZRQ00, XXNR00, XXNR01
      FROM XT_XTTSXX;

-- vw_bm_SystemMessage: the messages as the message list window shows them.
CREATE VIEW vw_bm_SystemMessage AS
    SELECT XTDM00, YXQ000, XH0000, TITLE0, XXNR00, FOOTER, CZYKS0, CZYBM0, CZRQ00, XXXZ00, JSKSBH, XXNR01
      FROM XT_XTTSXX;

-- Read journal: one row per message read by an employee (JSYGBH) in a login department
-- (JSKSBH), with the day JSRQ00 "YYYYMMDD" and time JSSJ00 "HH24:MI:SS". The poll asks
-- it for every message of its department and employee.
CREATE SEQUENCE IF NOT EXISTS SQ_XT_YHXXRZ_ID0000;
CREATE TABLE XT_YHXXRZ (
    ID0000 numeric(12) PRIMARY KEY,
    XH0000 numeric(12) NOT NULL,
    XTDM00 varchar(2),
    JSKSBH varchar(10),
    JSYGBH numeric(8),
    JSRQ00 char(8),
    JSSJ00 char(8)
);
CREATE INDEX XT_YHXXRZ_XH0000 ON XT_YHXXRZ (XH0000, JSYGBH, JSKSBH);

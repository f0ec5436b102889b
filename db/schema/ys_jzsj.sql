-- The periods in which a registration counts as emergency registration: dates RQKS00 to
-- RQJZ00 ("YYYYMMDD"), weekdays XQKS00 to XQJZ00 ("1" Monday … "7" Sunday), times SJKS00
-- to SJJZ00 ("HH24:MI:SS"); SFQTJZ "Y" the whole day, SFYX00 "Y" valid.
CREATE SEQUENCE IF NOT EXISTS SQ_YS_JZSJB0_ID0000;
CREATE TABLE YS_JZSJB0 (
    ID0000 numeric(12) PRIMARY KEY,
    RQKS00 char(8),
    RQJZ00 char(8),
    XQKS00 char(1),
    XQJZ00 char(1),
    SJKS00 char(8),
    SJJZ00 char(8),
    SFQTJZ char(1) DEFAULT 'N',
    SFYX00 char(1) DEFAULT 'Y'
);

-- VW_YS_JZSJB0: the periods with their dates as "YYYY.MM.DD".
CREATE VIEW VW_YS_JZSJB0 AS
SELECT ID0000,
       CASE WHEN RQKS00 IS NULL THEN NULL ELSE substr(RQKS00, 1, 4) || '.' || substr(RQKS00, 5, 2) || '.' || substr(RQKS00, 7, 2) END AS RQKS00,
       CASE WHEN RQJZ00 IS NULL THEN NULL ELSE substr(RQJZ00, 1, 4) || '.' || substr(RQJZ00, 5, 2) || '.' || substr(RQJZ00, 7, 2) END AS RQJZ00,
       XQKS00, XQJZ00, SJKS00, SJJZ00, SFQTJZ, SFYX00
  FROM YS_JZSJB0;

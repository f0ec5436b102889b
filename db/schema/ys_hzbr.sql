-- Views of the waiting queue, the triage messages and the doctor's appointment booking.
-- Built after the tables of every area they read.

-- The change marker of a queue entry, this program's addition to the shared SF_HZBR00.
-- Every statement of this block may run again on a database that has it already, so a
-- hospital's database gains the column, its index and its triggers by running the block.
-- BBH000 the id of the transaction that last inserted or updated the row
-- (pg_current_xact_id(): the top transaction's, whatever savepoint the write ran in), set
-- by the trigger whoever writes. A waiting list read again asks for the entries of the
-- department's day whose writer its last read could not see: a transaction still running
-- then (the read's snapshot's xip) or begun after it (from its xmax). A transaction id and
-- not a number from a sequence: a writer that took a lower number may commit after a
-- reader saw a higher one, and the reader would never ask for it.
ALTER TABLE SF_HZBR00 ADD COLUMN IF NOT EXISTS BBH000 bigint DEFAULT 0 NOT NULL;
CREATE INDEX IF NOT EXISTS SF_HZBR00_BBH000 ON SF_HZBR00 (JZKS00, HZRQ00, BBH000);
CREATE OR REPLACE FUNCTION SF_HZBR00_BBH000() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.BBH000 := pg_current_xact_id()::text::bigint;
    RETURN NEW;
END;
$$;
CREATE OR REPLACE TRIGGER SF_HZBR00_BBH000 BEFORE INSERT OR UPDATE ON SF_HZBR00
    FOR EACH ROW EXECUTE FUNCTION SF_HZBR00_BBH000();

-- The room's call (SP_YS_CZJZCL) walks a doctor's waiting entries and the department's
-- free ones schedule row by schedule row, each in the department list's order. Waiting
-- entries only: it is no index for the other reads of a department's day.
CREATE INDEX IF NOT EXISTS SF_HZBR00_JZYS00 ON SF_HZBR00 (JZKS00, HZRQ00, JZYS00, YSPBID, PBLX00, DLXH00, ID0000)
    WHERE HZZT00 = '0';
-- Every step of an entry writes a new version of its row into every index (the change
-- marker is indexed, so no update stays on its page), and the version it leaves stays in
-- the indexes until the table is vacuumed. The queue is first come, first called: the
-- call index's entries of the called, taken and finished patients gather in leaf pages
-- ahead of the first one still waiting, pages no new entry is ever put into again, so
-- only a vacuum takes them away, and until then every call reads all of them (a day of
-- a busy department: hundreds of pages for one call). Left to the default, the table is
-- vacuumed when a fifth of its rows (a year of queue entries) are dead: never within a
-- day. A fixed number of dead versions lets the autovacuum take it on every round that
-- finds the queue moved; it skips the pages of past days, so a round reads the day's
-- pages and the indexes once.
ALTER TABLE SF_HZBR00 SET (autovacuum_vacuum_scale_factor = 0, autovacuum_vacuum_threshold = 2000);

-- YS_HZBRSC: the entries that left a department's day without a row to show it: deleted
-- (a registration cancelled) or moved to another department or day. ID0000 the entry,
-- JZKS00/HZRQ00 the department and day it left, BBH000 the transaction that took it away,
-- as SF_HZBR00.BBH000. Written only by the triggers below, as the table's owner, so that
-- another program's delete needs no right on it; rows of past days are read by nobody.
CREATE TABLE IF NOT EXISTS YS_HZBRSC (
    ID0000 numeric(12) NOT NULL,
    JZKS00 numeric(6) NOT NULL,
    HZRQ00 char(8) NOT NULL,
    BBH000 bigint NOT NULL
);
CREATE INDEX IF NOT EXISTS YS_HZBRSC_JZKS00 ON YS_HZBRSC (JZKS00, HZRQ00, BBH000);
CREATE OR REPLACE FUNCTION YS_HZBRSC_ADD() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = :"owner" AS $$
BEGIN
    INSERT INTO YS_HZBRSC (ID0000, JZKS00, HZRQ00, BBH000)
    VALUES (OLD.ID0000, OLD.JZKS00, OLD.HZRQ00, pg_current_xact_id()::text::bigint);
    RETURN NULL;
END;
$$;
CREATE OR REPLACE TRIGGER SF_HZBR00_LEFT AFTER DELETE ON SF_HZBR00
    FOR EACH ROW EXECUTE FUNCTION YS_HZBRSC_ADD();
CREATE OR REPLACE TRIGGER SF_HZBR00_MOVED AFTER UPDATE OF JZKS00, HZRQ00 ON SF_HZBR00
    FOR EACH ROW WHEN (OLD.JZKS00 IS DISTINCT FROM NEW.JZKS00 OR OLD.HZRQ00 IS DISTINCT FROM NEW.HZRQ00)
    EXECUTE FUNCTION YS_HZBRSC_ADD();

-- VW_YS_HZBRKS: today's entries still in the waiting list (waiting "0", called "4", passed
-- "2", taken "1"), one row per entry, with the columns of VW_YS_HZBR00; JZYS00 the doctor
-- who holds it, 0 for a department entry (PBLX00 "1") no doctor holds yet. YYSJC0 orders
-- the personal list after the called entries: passed patients wait behind those still
-- waiting. NL0000 the age text, JHJZSJ and HZSJ00 the time the entry joined the queue,
-- GHSJ00 and DJSJ00 the registration time, BBH000 the row's change marker. This program
-- reads a doctor's list from it and checks once per statement, not once per entry,
-- whether the doctor may take the department's free entries.
CREATE OR REPLACE VIEW VW_YS_HZBRKS AS
SELECT h.ID0000, h.GHH000, h.GHID00, h.BRID00, h.JZKS00, h.JZKSMC, h.JZYS00, h.GHYS00, h.GHYSXM,
       h.PBLX00, h.HZZT00, h.BJBZ00, h.JHCS00, h.DLXH00, h.HZLB00, h.HZXH00, h.HZXHMC,
       CASE WHEN h.HZZT00 = '2' THEN 1 ELSE 0 END AS YYSJC0,
       COALESCE(g.KSPBFZ, 0) AS KSPBFZ, g.PBFZMC, h.YSPBID,
       b.BRXM00 AS XM0000, b.BRXB00 AS XB0000,
       CASE WHEN b.BRCSRQ ~ '^[0-9]{8}$' THEN
                CASE WHEN (to_char(localtimestamp, 'YYYYMMDD')::integer - b.BRCSRQ::integer) >= 10000
                     THEN ((to_char(localtimestamp, 'YYYYMMDD')::integer - b.BRCSRQ::integer) / 10000)::text || '岁'
                     ELSE greatest((extract(year FROM localtimestamp)::integer * 12 + extract(month FROM localtimestamp)::integer)
                                   - (substr(b.BRCSRQ, 1, 4)::integer * 12 + substr(b.BRCSRQ, 5, 2)::integer)
                                   - CASE WHEN extract(day FROM localtimestamp)::integer < substr(b.BRCSRQ, 7, 2)::integer
                                          THEN 1 ELSE 0 END, 0)::text || '月'
                END
       END AS NL0000,
       h.HZSJ00 AS JHJZSJ, h.HZSJ00, r.GHSJ00, r.GHSJ00 AS DJSJ00, r.SFCZ00, h.HZRQ00,
       h.PYSM00, h.WBSM00, h.BBH000
  FROM SF_HZBR00 h
  LEFT JOIN SF_YSGHHB g ON g.GHHBID = h.YSPBID
  LEFT JOIN SF_BRXXB0 r ON r.GHH000 = h.GHH000
  LEFT JOIN BM_BRXXB0 b ON b.BRID00 = h.BRID00
 WHERE h.HZRQ00 = to_char(localtimestamp, 'YYYYMMDD')::bpchar
   AND h.HZZT00 IN ('0', '1', '2', '4');

-- VW_YS_HZBR00: today's entries still in the waiting list; VW_YS_YZBR00: today's entries
-- already seen (finished "3", put aside "6"). VW_YS_HZBR00 has one row per entry and
-- doctor who may act on it: JZYS00 is the doctor who holds the entry, and a department
-- entry that no doctor holds yet is listed once for every doctor who may work in its
-- department (XT_YHBM00 of this program), so a doctor's lists, read "where
-- jzks00=:dept and jzys00=:doctor", hold his own entries and the department's free ones.
-- The other columns are VW_YS_HZBRKS's.
CREATE OR REPLACE VIEW VW_YS_HZBR00 AS
SELECT x.ID0000, x.GHH000, x.GHID00, x.BRID00, x.JZKS00, x.JZKSMC, v.JZYS00, x.GHYS00, x.GHYSXM,
       x.PBLX00, x.HZZT00, x.BJBZ00, x.JHCS00, x.DLXH00, x.HZLB00, x.HZXH00, x.HZXHMC, x.YYSJC0,
       x.KSPBFZ, x.PBFZMC, x.YSPBID, x.XM0000, x.XB0000, x.NL0000, x.JHJZSJ, x.HZSJ00, x.GHSJ00, x.DJSJ00,
       x.SFCZ00, x.HZRQ00, x.PYSM00, x.WBSM00, x.BBH000
  FROM VW_YS_HZBRKS x
  CROSS JOIN LATERAL (
        SELECT x.JZYS00 AS JZYS00 WHERE NOT (x.PBLX00 = '1' AND x.JZYS00 = 0)
        UNION ALL
        SELECT d.YGBH00 FROM XT_YHBM00 d
         WHERE x.PBLX00 = '1' AND x.JZYS00 = 0 AND d.XTDM00 = '8' AND d.BMBH00 = x.JZKS00) v;

CREATE VIEW VW_YS_YZBR00 AS
SELECT h.ID0000, h.GHH000, h.GHID00, h.BRID00, h.JZKS00, h.JZKSMC, h.JZYS00, h.GHYS00, h.GHYSXM,
       h.PBLX00, h.HZZT00, h.BJBZ00, h.JHCS00, h.DLXH00, h.HZLB00, h.HZXH00, h.HZXHMC,
       0 AS YYSJC0, COALESCE(g.KSPBFZ, 0) AS KSPBFZ, g.PBFZMC, h.YSPBID,
       b.BRXM00 AS XM0000, b.BRXB00 AS XB0000,
       CASE WHEN b.BRCSRQ ~ '^[0-9]{8}$' THEN
                CASE WHEN (to_char(localtimestamp, 'YYYYMMDD')::integer - b.BRCSRQ::integer) >= 10000
                     THEN ((to_char(localtimestamp, 'YYYYMMDD')::integer - b.BRCSRQ::integer) / 10000)::text || '岁'
                     ELSE greatest((extract(year FROM localtimestamp)::integer * 12 + extract(month FROM localtimestamp)::integer)
                                   - (substr(b.BRCSRQ, 1, 4)::integer * 12 + substr(b.BRCSRQ, 5, 2)::integer)
                                   - CASE WHEN extract(day FROM localtimestamp)::integer < substr(b.BRCSRQ, 7, 2)::integer
                                          THEN 1 ELSE 0 END, 0)::text || '月'
                END
       END AS NL0000,
       h.HZSJ00 AS JHJZSJ, h.HZSJ00, r.GHSJ00, r.GHSJ00 AS DJSJ00, r.SFCZ00, h.HZRQ00,
       h.YZSJ00, h.ZJSJ00, h.PYSM00, h.WBSM00
  FROM SF_HZBR00 h
  LEFT JOIN SF_YSGHHB g ON g.GHHBID = h.YSPBID
  LEFT JOIN SF_BRXXB0 r ON r.GHH000 = h.GHH000
  LEFT JOIN BM_BRXXB0 b ON b.BRID00 = h.BRID00
 WHERE h.HZRQ00 = to_char(localtimestamp, 'YYYYMMDD')::bpchar
   AND h.HZZT00 IN ('3', '6');

-- VW_YS_XXJLYS: the messages between doctors and triage desks with CKMC00, the name of
-- the desk's room.
CREATE VIEW VW_YS_XXJLYS AS
SELECT m.ID0000, m.HSBMBH, m.HSFZT0, m.YSYGBH, m.YSJZCK, m.YSBMBH, m.FSRQ00, m.FSSJ00, m.XXNR00,
       m.BZ0000, m.SFLL00, c.CKMC00
  FROM YS_XXJL00 m
  LEFT JOIN BM_CKBM00 c ON c.CKBH00 = m.HSFZT0;

-- VW_BM_BRXXB0: the patient master with the number of the patient's valid card (ICKH00,
-- KMH000 its face number; the first by number when there are several).
CREATE VIEW VW_BM_BRXXB0 AS
SELECT b.*, c.ICKH00, c.KMH000
  FROM BM_BRXXB0 b
  LEFT JOIN LATERAL (SELECT i.ICKH00, i.KMH000 FROM IC_YHXX00 i
                      WHERE i.BRID00 = b.BRID00 AND i.ZT0000 = '1'
                      ORDER BY i.ICKH00 LIMIT 1) c ON true;

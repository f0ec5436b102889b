-- Views of the waiting queue, the triage messages and the doctor's appointment booking.
-- Built after the tables of every area they read.

-- VW_YS_HZBR00: today's entries still in the waiting list (waiting "0", called "4",
-- passed "2", taken "1"); VW_YS_YZBR00: today's entries already seen (finished "3", put
-- aside "6"). One row per entry and doctor who may act on it: JZYS00 is the doctor who
-- holds the entry, and a department entry (PBLX00 "1") that no doctor holds yet is listed
-- once for every doctor who may work in its department (XT_YHBM00 of this program), so a
-- doctor's lists, read "where jzks00=:dept and jzys00=:doctor", hold his own entries and
-- the department's free ones. YYSJC0 orders the personal list after the called entries:
-- passed patients wait behind those still waiting. NL0000 the age text, JHJZSJ and
-- HZSJ00 the time the entry joined the queue, GHSJ00 and DJSJ00 the registration time.
-- BBH000 the version of the entry's row (its xmin): every write of the row changes it, so
-- a list already read fetches again only the entries whose version changed.
CREATE VIEW VW_YS_HZBR00 AS
SELECT h.ID0000, h.GHH000, h.GHID00, h.BRID00, h.JZKS00, h.JZKSMC, v.JZYS00, h.GHYS00, h.GHYSXM,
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
       h.PYSM00, h.WBSM00, h.xmin::text::bigint AS BBH000
  FROM SF_HZBR00 h
  CROSS JOIN LATERAL (
        SELECT h.JZYS00 AS JZYS00 WHERE NOT (h.PBLX00 = '1' AND h.JZYS00 = 0)
        UNION ALL
        SELECT d.YGBH00 FROM XT_YHBM00 d
         WHERE h.PBLX00 = '1' AND h.JZYS00 = 0 AND d.XTDM00 = '8' AND d.BMBH00 = h.JZKS00) v
  LEFT JOIN SF_YSGHHB g ON g.GHHBID = h.YSPBID
  LEFT JOIN SF_BRXXB0 r ON r.GHH000 = h.GHH000
  LEFT JOIN BM_BRXXB0 b ON b.BRID00 = h.BRID00
 WHERE h.HZRQ00 = to_char(localtimestamp, 'YYYYMMDD')::bpchar
   AND h.HZZT00 IN ('0', '1', '2', '4');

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

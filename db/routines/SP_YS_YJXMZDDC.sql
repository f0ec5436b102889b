-- SP_YS_YJXMZDDC(as_YZCFID, ad_ZYGHID, as_LRXM00, as_JZBZ00, as_ZYCFPD): derives the
-- treatment requests of the prescription as_YZCFID of the visit whose registration number
-- is ad_ZYGHID from the rules of MZ_DCXMGZ: each treatment-item rule whose usage or skin
-- test its lines use gives one request (YJ_YW0000 with YZCFID the prescription, DCBZ00
-- "1", one item row in YJ_YWMX00, priced from the item's charge links like any request) of
-- SL0000 times the collections its mode counts: "0"
-- the groups (ZB0000) using it, "1" the lines, "2" the lines after the first of each such
-- group, "3" the groups with more than one line, "4" once for the course of the visit
-- (only when no other prescription of the visit carries it already), "5" the groups from
-- the second on. The derived requests of the prescription still only requested ("0") are
-- replaced; charged or executed ones stay. A prescription that is gone derives nothing
-- (its pending requests go). as_LRXM00 is the entering doctor's name, as_JZBZ00 "Y" an
-- emergency, as_ZYCFPD "1" a herbal prescription (herbal lines derive by their usage too).
-- A line not executed at the hospital (ZXCS00 0) derives nothing.
-- Never commits.
CREATE OR REPLACE FUNCTION SP_YS_YJXMZDDC(
    as_YZCFID varchar, ad_ZYGHID varchar, as_LRXM00 varchar, as_JZBZ00 varchar, as_ZYCFPD varchar)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_cflsh char(16) := rpad(trim(as_YZCFID), 16);
    v_ghh char(12) := rpad(trim(ad_ZYGHID), 12);
    h record;
    r record;
    v_count numeric;
    v_no varchar(20);
BEGIN
    DELETE FROM YJ_YWJJ00 WHERE YJDJH0 IN (
        SELECT YJDJH0 FROM YJ_YW0000 WHERE ZYHGHH = v_ghh AND trim(YZCFID) = trim(as_YZCFID)
           AND DCBZ00 = '1' AND XMZT00 = '0');
    DELETE FROM YJ_YWMX00 WHERE YJDJH0 IN (
        SELECT YJDJH0 FROM YJ_YW0000 WHERE ZYHGHH = v_ghh AND trim(YZCFID) = trim(as_YZCFID)
           AND DCBZ00 = '1' AND XMZT00 = '0');
    DELETE FROM YJ_YW0000 WHERE ZYHGHH = v_ghh AND trim(YZCFID) = trim(as_YZCFID)
       AND DCBZ00 = '1' AND XMZT00 = '0';

    SELECT a.CFLSH0, a.GHID00, a.BRID00, a.BRXM00, a.XB0000, a.YSGZH0, a.GHKS00, a.SSKS00
      INTO h FROM YS_CFXXB0 a WHERE a.CFLSH0 = v_cflsh;
    IF NOT FOUND THEN
        RETURN;
    END IF;

    FOR r IN
        SELECT g.DCXMID, g.CJFS00, g.SL0000, z.ZLXMJC, z.DW0000,
               count(*) AS lines,
               count(DISTINCT coalesce(m.ZB0000, '')) AS groups,
               count(*) - count(DISTINCT coalesce(m.ZB0000, '')) AS added,
               (SELECT count(*) FROM (SELECT m2.ZB0000 FROM YS_CFMX00 m2 WHERE m2.CFLSH0 = v_cflsh
                  GROUP BY m2.ZB0000 HAVING count(*) > 1) x) AS addedgroups
          FROM YS_CFMX00 m
          JOIN MZ_DCXMGZ g ON g.XMLB00 = 1 AND (
                (g.CSLY00 = '0' AND trim(g.LYXMID) = trim(coalesce(m.YFID00, CASE WHEN as_ZYCFPD = '1' THEN m.ZJYFID END)))
             OR (g.CSLY00 = '1' AND trim(g.LYXMID) = trim(m.PSLBID)))
          JOIN BM_ZLZD00 z ON z.ZLXMID = g.DCXMID
         WHERE m.CFLSH0 = v_cflsh AND coalesce(m.SFZBY0, 'N') <> 'Y' AND coalesce(m.ZXCS00, 1) > 0
         GROUP BY g.ID0000, g.DCXMID, g.CJFS00, g.SL0000, z.ZLXMJC, z.DW0000
         ORDER BY g.ID0000
    LOOP
        v_count := CASE r.CJFS00
            WHEN '0' THEN r.groups
            WHEN '1' THEN r.lines
            WHEN '2' THEN r.added
            WHEN '3' THEN r.addedgroups
            WHEN '4' THEN CASE WHEN EXISTS (
                    SELECT 1 FROM YJ_YW0000 o WHERE o.ZYHGHH = v_ghh AND o.ZLXMID = r.DCXMID AND o.DCBZ00 = '1'
                       AND trim(o.YZCFID) <> trim(as_YZCFID) AND o.XMZT00 IN ('0','1','2','3','4')
                       AND coalesce(o.CXDJH0, '0') IN ('0', '')) THEN 0 ELSE 1 END
            WHEN '5' THEN greatest(r.groups - 1, 0)
            ELSE 0 END;
        IF v_count > 0 THEN
            v_no := lpad(nextval('SQ_YJ_YW0000_YJDJH0')::text, 10, '0');
            INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, BRXM00, XB0000, ZLXMID, ZLXMJC, SL0000,
                                   DW0000, YJKSBH, KDYS00, KDYSXM, KDKSBH, YSSZKS, KDRQ00, KDSJ00, LRXM00, JZBZ00,
                                   XMZT00, YZCFID, DCBZ00)
            VALUES (v_no, h.BRID00, h.GHID00, v_ghh, '0', h.BRXM00, h.XB0000, r.DCXMID, r.ZLXMJC,
                    v_count * r.SL0000, r.DW0000, h.GHKS00, h.YSGZH0, left(as_LRXM00, 10), h.GHKS00, h.SSKS00,
                    to_char(localtimestamp, 'YYYYMMDD'), to_char(localtimestamp, 'HH24:MI:SS'), left(as_LRXM00, 10),
                    CASE WHEN as_JZBZ00 = 'Y' THEN 'Y' ELSE 'N' END, '0', trim(as_YZCFID), '1');
            -- Priced from the item's charge links, as every request the desk charges (before
            -- its item row, which names the item itself and is no charge of its own).
            PERFORM SP_YJ_YWJJ00_NOCOMMIT(v_no, 1);
            INSERT INTO YJ_YWMX00 (YJDJH0, ZLXMID, ZXSL00) VALUES (v_no, r.DCXMID, v_count * r.SL0000);
        END IF;
    END LOOP;
END;
$$;

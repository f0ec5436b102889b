-- The average cost's summary (YS_CJFYRJ fees, YS_CJFYGH registrations) and the charge
-- items' (YS_XMTJRJ; see db/schema/ys_tj_cjfy.sql) and the triggers that keep it: on the charge lines (SF_FYMX00),
-- the charge documents (SF_BRFY00: a document's number, patient or class), the
-- registrations (SF_BRXXB0) and the patients (BM_BRXXB0: class and insurance category).
--
-- Every figure is a sum, so each trigger adds what its statement took away (negated) and
-- what it added, under the key the row has now: a line's document's class and its
-- patient's, read after the turns below are taken. A line counts only while its document
-- is held (in the items, every line: a line without its document under no class); a
-- document added after its lines brings them in, one deleted takes them out.
--
-- Turns: the lines' and documents' triggers take SF_CFPJ_LOCK (the documents' rows and
-- numbers, their patients' rows shared), the registrations' the patients' rows shared,
-- before they read a class; a change of a patient's class holds the patient's row and
-- takes the turns of the patient's documents. So a row written by one transaction and a
-- class changed by another are never both counted under the class the other did not see.
-- The triggers assume the programs' READ COMMITTED transactions, as the summary of the
-- prescription averages does.
--
-- The triggers and the two routines they call keep one plan made for any values, as the
-- prescription averages' routines do: they read by documents' and patients' keys whatever
-- their number, and left to choose the server planned them again at every charge.

-- Whether a registration is summed: one that stands, with a day.
CREATE OR REPLACE FUNCTION YS_CJFY_COUNTS(AS_THBZ00 char, AS_GHRQ00 char, AD_GHLB00 numeric) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT AS_THBZ00 <> '0' AND AS_GHRQ00 IS NOT NULL
$$;

-- A registration's category as the summary keeps it: a category below 0 itself (it counts
-- where it has a fee row), any other 0, none NULL.
CREATE OR REPLACE FUNCTION YS_CJFY_GHLB(AD_GHLB00 numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN AD_GHLB00 < 0 THEN AD_GHLB00 WHEN AD_GHLB00 >= 0 THEN 0 END
$$;

-- The charge lines' trigger (after each insert, update or delete statement).
CREATE OR REPLACE FUNCTION SF_FYMX00_CJFY() RETURNS trigger
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
DECLARE
    changed text;
    ids numeric[];
BEGIN
    -- What the statement added less what it took away, per line.
    changed := CASE TG_OP
        WHEN 'INSERT' THEN
            'SELECT DJH000, CZRQ00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, KDKS00, KDYS00, ZXKS00, XMSL00 AS sl0, '
            'HJJE00 AS je0, XMSL00 AS sl, (XMSL00 IS NOT NULL)::int AS nsl, HJJE00 AS jr, '
            '(HJJE00 IS NOT NULL)::int AS nje, COALESCE(HJJE00, 0) AS je, 1 AS n '
            'FROM nt WHERE CZRQ00 IS NOT NULL'
        WHEN 'DELETE' THEN
            'SELECT DJH000, CZRQ00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, KDKS00, KDYS00, ZXKS00, XMSL00 AS sl0, '
            'HJJE00 AS je0, -XMSL00 AS sl, -(XMSL00 IS NOT NULL)::int AS nsl, -HJJE00 AS jr, '
            '-(HJJE00 IS NOT NULL)::int AS nje, -COALESCE(HJJE00, 0) AS je, -1 AS n '
            'FROM ot WHERE CZRQ00 IS NOT NULL'
        ELSE
            'SELECT DJH000, CZRQ00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, KDKS00, KDYS00, ZXKS00, XMSL00 AS sl0, '
            'HJJE00 AS je0, -XMSL00 AS sl, -(XMSL00 IS NOT NULL)::int AS nsl, -HJJE00 AS jr, '
            '-(HJJE00 IS NOT NULL)::int AS nje, -COALESCE(HJJE00, 0) AS je, -1 AS n '
            'FROM ot WHERE CZRQ00 IS NOT NULL' || ' UNION ALL ' ||
            'SELECT DJH000, CZRQ00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, KDKS00, KDYS00, ZXKS00, XMSL00 AS sl0, '
            'HJJE00 AS je0, XMSL00 AS sl, (XMSL00 IS NOT NULL)::int AS nsl, HJJE00 AS jr, '
            '(HJJE00 IS NOT NULL)::int AS nje, COALESCE(HJJE00, 0) AS je, 1 AS n '
            'FROM nt WHERE CZRQ00 IS NOT NULL' END;
    -- The documents whose figures the statement changed (an update of other columns
    -- changes none: nothing is locked or written for it).
    EXECUTE format($q$
        SELECT array_agg(DISTINCT DJH000 ORDER BY DJH000) FROM (
            SELECT DJH000 FROM (%s) c
             GROUP BY DJH000, CZRQ00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, KDKS00, KDYS00, ZXKS00, sl0, je0
            HAVING sum(n) <> 0) x$q$, changed) INTO ids;
    IF ids IS NULL THEN
        RETURN NULL;
    END IF;
    PERFORM SF_CFPJ_LOCK(ids);
    EXECUTE format($q$
        INSERT INTO YS_CJFYRJ (CZRQ00, KDKS00, KDYS00, BRFB00, FBBH00, YBLB00, ZFY000, YF0000, MXTS00, YPTS00, YP0000)
        SELECT c.CZRQ00, c.KDKS00, c.KDYS00, d.BRFB00, b.FBBH00, b.YBLB00, sum(c.je),
               sum(CASE WHEN c.XMBH00 > 9999999996 THEN c.je ELSE 0 END), sum(c.n),
               sum(CASE WHEN c.XMBH00 > 9999999996 THEN c.n ELSE 0 END),
               sum(CASE WHEN c.XMBH00 > 9999999990 THEN c.je ELSE 0 END)
          FROM (%s) c
          JOIN SF_BRFY00 d ON d.DJH000 = c.DJH000
          LEFT JOIN BM_BRXXB0 b ON b.BRID00 = d.BRID00
         WHERE c.DJH000 = ANY ($1)
         GROUP BY c.CZRQ00, c.KDKS00, c.KDYS00, d.BRFB00, b.FBBH00, b.YBLB00
        HAVING sum(c.je) <> 0 OR sum(c.n) <> 0
            OR sum(CASE WHEN c.XMBH00 > 9999999996 THEN c.je ELSE 0 END) <> 0
            OR sum(CASE WHEN c.XMBH00 > 9999999996 THEN c.n ELSE 0 END) <> 0
            OR sum(CASE WHEN c.XMBH00 > 9999999990 THEN c.je ELSE 0 END) <> 0$q$, changed) USING ids;
    -- The items' rows, the lines without a document as well.
    EXECUTE format($q$
        INSERT INTO YS_XMTJRJ (CZRQ00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, KDKS00, ZXKS00, DJBZ00, FBBH00, YBLB00,
                               XMSL00, SLTS00, HJJE00, JETS00, MXTS00)
        SELECT c.CZRQ00, c.XMBH00, c.XMMC00, c.XMGG00, c.XMDW00, c.XMDJ00, c.KDKS00, c.ZXKS00,
               CASE WHEN d.DJH000 IS NULL THEN '0' ELSE '1' END, b.FBBH00, b.YBLB00,
               sum(c.sl), sum(c.nsl), sum(c.jr), sum(c.nje), sum(c.n)
          FROM (%s) c
          LEFT JOIN SF_BRFY00 d ON d.DJH000 = c.DJH000
          LEFT JOIN BM_BRXXB0 b ON b.BRID00 = d.BRID00
         GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11
        HAVING sum(c.n) <> 0 OR sum(c.nsl) <> 0 OR sum(c.nje) <> 0 OR sum(c.sl) <> 0 OR sum(c.jr) <> 0$q$, changed);
    RETURN NULL;
END
$$;

-- The dated lines of the documents ids, added (sgn 1) or taken away (-1) under the class
-- each document has in (ids[i], brfb[i], brid[i]): its own and its patient's as the
-- patients' table holds it now.
CREATE OR REPLACE FUNCTION YS_CJFY_DOCUMENTS(sgn integer, ids numeric[], brfb numeric[], brid numeric[]) RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
BEGIN
    INSERT INTO YS_CJFYRJ (CZRQ00, KDKS00, KDYS00, BRFB00, FBBH00, YBLB00, ZFY000, YF0000, MXTS00, YPTS00, YP0000)
    SELECT m.CZRQ00, m.KDKS00, m.KDYS00, d.BRFB00, b.FBBH00, b.YBLB00, sgn * sum(COALESCE(m.HJJE00, 0)),
           sgn * sum(CASE WHEN m.XMBH00 > 9999999996 THEN COALESCE(m.HJJE00, 0) ELSE 0 END), sgn * count(*),
           sgn * count(*) FILTER (WHERE m.XMBH00 > 9999999996),
           sgn * sum(CASE WHEN m.XMBH00 > 9999999990 THEN COALESCE(m.HJJE00, 0) ELSE 0 END)
      FROM unnest(ids, brfb, brid) AS d(DJH000, BRFB00, BRID00)
      JOIN SF_FYMX00 m ON m.DJH000 = d.DJH000 AND m.CZRQ00 IS NOT NULL
      LEFT JOIN BM_BRXXB0 b ON b.BRID00 = d.BRID00
     GROUP BY 1, 2, 3, 4, 5, 6;
    -- The items count every line: a document added takes its lines from no document's
    -- rows to its class, one taken away gives them back.
    INSERT INTO YS_XMTJRJ (CZRQ00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, KDKS00, ZXKS00, DJBZ00, FBBH00, YBLB00,
                           XMSL00, SLTS00, HJJE00, JETS00, MXTS00)
    SELECT m.CZRQ00, m.XMBH00, m.XMMC00, m.XMGG00, m.XMDW00, m.XMDJ00, m.KDKS00, m.ZXKS00, k.DJBZ00,
           CASE WHEN k.DJBZ00 = '1' THEN b.FBBH00 END, CASE WHEN k.DJBZ00 = '1' THEN b.YBLB00 END,
           k.sgn * sum(m.XMSL00), k.sgn * count(m.XMSL00), k.sgn * sum(m.HJJE00), k.sgn * count(m.HJJE00),
           k.sgn * count(*)
      FROM unnest(ids, brfb, brid) AS d(DJH000, BRFB00, BRID00)
      JOIN SF_FYMX00 m ON m.DJH000 = d.DJH000 AND m.CZRQ00 IS NOT NULL
      LEFT JOIN BM_BRXXB0 b ON b.BRID00 = d.BRID00
     CROSS JOIN (VALUES (sgn, '1'), (-sgn, '0')) AS k(sgn, DJBZ00)
     GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, k.sgn;
END
$$;

-- The dated lines of the documents and the registrations that count of the patients in
-- pats (pats[i] with the class cls[i]/lb[i]), added (sgn 1) or taken away (-1) under that
-- class.
CREATE OR REPLACE FUNCTION YS_CJFY_PATIENTS(sgn integer, pats numeric[], cls varchar[], lb varchar[]) RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
BEGIN
    INSERT INTO YS_CJFYRJ (CZRQ00, KDKS00, KDYS00, BRFB00, FBBH00, YBLB00, ZFY000, YF0000, MXTS00, YPTS00, YP0000)
    SELECT m.CZRQ00, m.KDKS00, m.KDYS00, d.BRFB00, p.FBBH00, p.YBLB00, sgn * sum(COALESCE(m.HJJE00, 0)),
           sgn * sum(CASE WHEN m.XMBH00 > 9999999996 THEN COALESCE(m.HJJE00, 0) ELSE 0 END), sgn * count(*),
           sgn * count(*) FILTER (WHERE m.XMBH00 > 9999999996),
           sgn * sum(CASE WHEN m.XMBH00 > 9999999990 THEN COALESCE(m.HJJE00, 0) ELSE 0 END)
      FROM unnest(pats, cls, lb) AS p(BRID00, FBBH00, YBLB00)
      JOIN SF_BRFY00 d ON d.BRID00 = p.BRID00
      JOIN SF_FYMX00 m ON m.DJH000 = d.DJH000 AND m.CZRQ00 IS NOT NULL
     GROUP BY 1, 2, 3, 4, 5, 6;
    INSERT INTO YS_XMTJRJ (CZRQ00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, KDKS00, ZXKS00, DJBZ00, FBBH00, YBLB00,
                           XMSL00, SLTS00, HJJE00, JETS00, MXTS00)
    SELECT m.CZRQ00, m.XMBH00, m.XMMC00, m.XMGG00, m.XMDW00, m.XMDJ00, m.KDKS00, m.ZXKS00, '1', p.FBBH00, p.YBLB00,
           sgn * sum(m.XMSL00), sgn * count(m.XMSL00), sgn * sum(m.HJJE00), sgn * count(m.HJJE00), sgn * count(*)
      FROM unnest(pats, cls, lb) AS p(BRID00, FBBH00, YBLB00)
      JOIN SF_BRFY00 d ON d.BRID00 = p.BRID00
      JOIN SF_FYMX00 m ON m.DJH000 = d.DJH000 AND m.CZRQ00 IS NOT NULL
     GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11;
    INSERT INTO YS_CJFYGH (GHRQ00, GHKS00, JZYS00, GHLB00, FBMC00, FBBH00, YBLB00, GHS000)
    SELECT r.GHRQ00, r.GHKS00, r.JZYS00, YS_CJFY_GHLB(r.GHLB00), r.FBMC00, p.FBBH00, p.YBLB00, sgn * count(*)
      FROM unnest(pats, cls, lb) AS p(BRID00, FBBH00, YBLB00)
      JOIN SF_BRXXB0 r ON r.BRID00 = p.BRID00
     WHERE YS_CJFY_COUNTS(r.THBZ00, r.GHRQ00, r.GHLB00)
     GROUP BY 1, 2, 3, 4, 5, 6, 7;
END
$$;

-- The charge documents' triggers: documents inserted or deleted (statement), and one whose
-- number, class or patient changed (row).
CREATE OR REPLACE FUNCTION SF_BRFY00_CJFY() RETURNS trigger
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
DECLARE
    ids numeric[];
    fbs numeric[];
    pats numeric[];
BEGIN
    IF TG_OP = 'INSERT' THEN
        SELECT array_agg(DJH000 ORDER BY DJH000), array_agg(BRFB00 ORDER BY DJH000), array_agg(BRID00 ORDER BY DJH000)
          INTO ids, fbs, pats FROM nt;
        IF ids IS NULL THEN
            RETURN NULL;
        END IF;
        PERFORM SF_CFPJ_LOCK(ids, pats);
        PERFORM YS_CJFY_DOCUMENTS(1, ids, fbs, pats);
    ELSIF TG_OP = 'DELETE' THEN
        SELECT array_agg(DJH000 ORDER BY DJH000), array_agg(BRFB00 ORDER BY DJH000), array_agg(BRID00 ORDER BY DJH000)
          INTO ids, fbs, pats FROM ot;
        IF ids IS NULL THEN
            RETURN NULL;
        END IF;
        PERFORM SF_CFPJ_LOCK(ids, pats);
        PERFORM YS_CJFY_DOCUMENTS(-1, ids, fbs, pats);
    ELSE
        PERFORM SF_CFPJ_LOCK(ARRAY[OLD.DJH000, NEW.DJH000], ARRAY[OLD.BRID00, NEW.BRID00]);
        -- The lines now under the new number were counted under the old one (none, where
        -- the number did not change hands) less those of the new number before.
        PERFORM YS_CJFY_DOCUMENTS(-1, ARRAY[OLD.DJH000], ARRAY[OLD.BRFB00], ARRAY[OLD.BRID00]);
        PERFORM YS_CJFY_DOCUMENTS(1, ARRAY[NEW.DJH000], ARRAY[NEW.BRFB00], ARRAY[NEW.BRID00]);
    END IF;
    RETURN NULL;
END
$$;

-- The registrations' triggers: inserted or deleted (statement), changed in a column of
-- their key (row).
CREATE OR REPLACE FUNCTION SF_BRXXB0_CJFY() RETURNS trigger
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM 1 FROM BM_BRXXB0 b WHERE b.BRID00 IN (SELECT BRID00 FROM nt) ORDER BY b.BRID00 FOR SHARE;
        INSERT INTO YS_CJFYGH (GHRQ00, GHKS00, JZYS00, GHLB00, FBMC00, FBBH00, YBLB00, GHS000)
        SELECT r.GHRQ00, r.GHKS00, r.JZYS00, YS_CJFY_GHLB(r.GHLB00), r.FBMC00, b.FBBH00, b.YBLB00, count(*)
          FROM nt r LEFT JOIN BM_BRXXB0 b ON b.BRID00 = r.BRID00
         WHERE YS_CJFY_COUNTS(r.THBZ00, r.GHRQ00, r.GHLB00)
         GROUP BY 1, 2, 3, 4, 5, 6, 7;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM 1 FROM BM_BRXXB0 b WHERE b.BRID00 IN (SELECT BRID00 FROM ot) ORDER BY b.BRID00 FOR SHARE;
        INSERT INTO YS_CJFYGH (GHRQ00, GHKS00, JZYS00, GHLB00, FBMC00, FBBH00, YBLB00, GHS000)
        SELECT r.GHRQ00, r.GHKS00, r.JZYS00, YS_CJFY_GHLB(r.GHLB00), r.FBMC00, b.FBBH00, b.YBLB00, -count(*)
          FROM ot r LEFT JOIN BM_BRXXB0 b ON b.BRID00 = r.BRID00
         WHERE YS_CJFY_COUNTS(r.THBZ00, r.GHRQ00, r.GHLB00)
         GROUP BY 1, 2, 3, 4, 5, 6, 7;
    ELSE
        PERFORM 1 FROM BM_BRXXB0 b WHERE b.BRID00 IN (OLD.BRID00, NEW.BRID00) ORDER BY b.BRID00 FOR SHARE;
        INSERT INTO YS_CJFYGH (GHRQ00, GHKS00, JZYS00, GHLB00, FBMC00, FBBH00, YBLB00, GHS000)
        SELECT r.GHRQ00, r.GHKS00, r.JZYS00, YS_CJFY_GHLB(r.GHLB00), r.FBMC00, b.FBBH00, b.YBLB00, r.sgn
          FROM (SELECT -1 AS sgn, OLD.GHRQ00, OLD.GHKS00, OLD.JZYS00, OLD.GHLB00, OLD.FBMC00, OLD.BRID00
                 WHERE YS_CJFY_COUNTS(OLD.THBZ00, OLD.GHRQ00, OLD.GHLB00)
                UNION ALL
                SELECT 1, NEW.GHRQ00, NEW.GHKS00, NEW.JZYS00, NEW.GHLB00, NEW.FBMC00, NEW.BRID00
                 WHERE YS_CJFY_COUNTS(NEW.THBZ00, NEW.GHRQ00, NEW.GHLB00)) r
          LEFT JOIN BM_BRXXB0 b ON b.BRID00 = r.BRID00;
    END IF;
    RETURN NULL;
END
$$;

-- The patients' triggers: the documents and registrations of a patient follow his class
-- (inserted, deleted: statement; changed: row). Before a patient is entered, or after he
-- is deleted, his rows count under no patient's class.
CREATE OR REPLACE FUNCTION BM_BRXXB0_CJFY() RETURNS trigger
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
DECLARE
    pats numeric[];
    cls varchar[];
    lb varchar[];
    none varchar[];
BEGIN
    IF TG_OP IN ('INSERT', 'DELETE') THEN
        EXECUTE format('SELECT array_agg(BRID00 ORDER BY BRID00), array_agg(FBBH00 ORDER BY BRID00), '
                       'array_agg(YBLB00 ORDER BY BRID00) FROM %s WHERE BRID00 IS NOT NULL',
                       CASE TG_OP WHEN 'INSERT' THEN 'nt' ELSE 'ot' END) INTO pats, cls, lb;
        IF pats IS NULL THEN
            RETURN NULL;
        END IF;
        PERFORM SF_CFPJ_LOCK(ARRAY(SELECT d.DJH000 FROM SF_BRFY00 d WHERE d.BRID00 = ANY (pats)));
        none := array_fill(NULL::varchar, ARRAY[cardinality(pats)]);
        IF TG_OP = 'INSERT' THEN
            PERFORM YS_CJFY_PATIENTS(-1, pats, none, none);
            PERFORM YS_CJFY_PATIENTS(1, pats, cls, lb);
        ELSE
            PERFORM YS_CJFY_PATIENTS(-1, pats, cls, lb);
            PERFORM YS_CJFY_PATIENTS(1, pats, none, none);
        END IF;
        RETURN NULL;
    END IF;
    -- A change: the patient's row is held by this statement; his documents' turns are
    -- taken, then what was counted under the old class moves to the new one (where the
    -- number changed, the old number's rows to no patient's class, the new number's from
    -- none).
    PERFORM SF_CFPJ_LOCK(ARRAY(SELECT d.DJH000 FROM SF_BRFY00 d WHERE d.BRID00 IN (OLD.BRID00, NEW.BRID00)));
    PERFORM YS_CJFY_PATIENTS(-1, ARRAY[OLD.BRID00], ARRAY[OLD.FBBH00], ARRAY[OLD.YBLB00]);
    IF OLD.BRID00 IS DISTINCT FROM NEW.BRID00 THEN
        PERFORM YS_CJFY_PATIENTS(1, ARRAY[OLD.BRID00], ARRAY[NULL::varchar], ARRAY[NULL::varchar]);
        PERFORM YS_CJFY_PATIENTS(-1, ARRAY[NEW.BRID00], ARRAY[NULL::varchar], ARRAY[NULL::varchar]);
    END IF;
    PERFORM YS_CJFY_PATIENTS(1, ARRAY[NEW.BRID00], ARRAY[NEW.FBBH00], ARRAY[NEW.YBLB00]);
    RETURN NULL;
END
$$;

-- The summary made again from every line and registration (after a TRUNCATE of a source,
-- or by hand): the summary's lock (SF_CFPJ_LOCK's, which line writers hold shared), its
-- rows deleted, everything added as merged rows.
CREATE OR REPLACE FUNCTION SP_YS_CJFY_REBUILD() RETURNS void
LANGUAGE plpgsql SET work_mem = '256MB' AS $$
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('SF_CFPJ'), 0);
    LOCK TABLE SF_BRXXB0, BM_BRXXB0 IN SHARE MODE;
    DELETE FROM YS_CJFYRJ;
    DELETE FROM YS_CJFYGH;
    DELETE FROM YS_XMTJRJ;
    INSERT INTO YS_XMTJRJ (CZRQ00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, KDKS00, ZXKS00, DJBZ00, FBBH00, YBLB00,
                           XMSL00, SLTS00, HJJE00, JETS00, MXTS00, HBBZ00)
    SELECT m.CZRQ00, m.XMBH00, m.XMMC00, m.XMGG00, m.XMDW00, m.XMDJ00, m.KDKS00, m.ZXKS00,
           CASE WHEN d.DJH000 IS NULL THEN '0' ELSE '1' END, b.FBBH00, b.YBLB00,
           sum(m.XMSL00), count(m.XMSL00), sum(m.HJJE00), count(m.HJJE00), count(*), '1'
      FROM SF_FYMX00 m
      LEFT JOIN SF_BRFY00 d ON d.DJH000 = m.DJH000
      LEFT JOIN BM_BRXXB0 b ON b.BRID00 = d.BRID00
     WHERE m.CZRQ00 IS NOT NULL
     GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11;
    INSERT INTO YS_CJFYRJ (CZRQ00, KDKS00, KDYS00, BRFB00, FBBH00, YBLB00, ZFY000, YF0000, MXTS00, YPTS00, YP0000, HBBZ00)
    SELECT m.CZRQ00, m.KDKS00, m.KDYS00, d.BRFB00, b.FBBH00, b.YBLB00, sum(COALESCE(m.HJJE00, 0)),
           sum(CASE WHEN m.XMBH00 > 9999999996 THEN COALESCE(m.HJJE00, 0) ELSE 0 END), count(*),
           count(*) FILTER (WHERE m.XMBH00 > 9999999996),
           sum(CASE WHEN m.XMBH00 > 9999999990 THEN COALESCE(m.HJJE00, 0) ELSE 0 END), '1'
      FROM SF_FYMX00 m
      JOIN SF_BRFY00 d ON d.DJH000 = m.DJH000
      LEFT JOIN BM_BRXXB0 b ON b.BRID00 = d.BRID00
     WHERE m.CZRQ00 IS NOT NULL
     GROUP BY 1, 2, 3, 4, 5, 6;
    INSERT INTO YS_CJFYGH (GHRQ00, GHKS00, JZYS00, GHLB00, FBMC00, FBBH00, YBLB00, GHS000, HBBZ00)
    SELECT r.GHRQ00, r.GHKS00, r.JZYS00, YS_CJFY_GHLB(r.GHLB00), r.FBMC00, b.FBBH00, b.YBLB00, count(*), '1'
      FROM SF_BRXXB0 r LEFT JOIN BM_BRXXB0 b ON b.BRID00 = r.BRID00
     WHERE YS_CJFY_COUNTS(r.THBZ00, r.GHRQ00, r.GHLB00)
     GROUP BY 1, 2, 3, 4, 5, 6, 7;
END
$$;

CREATE OR REPLACE FUNCTION YS_CJFY_TRUNCATED() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM SP_YS_CJFY_REBUILD();
    RETURN NULL;
END
$$;

-- SP_YS_CJFY_HB(AS_KSRQ00, AS_JSRQ00): merges the rows the triggers added for the days the
-- average cost of the range AS_KSRQ00..AS_JSRQ00 ("YYYYMMDD") reads (the range, the same
-- range a year before and the range of the same length just before) into one row a key.
-- Rows added meanwhile by other transactions stay as they are (they are merged the next
-- time); two merges at once each merge only the rows it deleted. Never commits.
CREATE OR REPLACE FUNCTION SP_YS_CJFY_HB(AS_KSRQ00 text, AS_JSRQ00 text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    d1 date;
    d2 date;
    lo char(8);
    hi char(8);
BEGIN
    IF AS_KSRQ00 !~ '^[0-9]{8}$' OR AS_JSRQ00 !~ '^[0-9]{8}$' THEN
        RAISE EXCEPTION '统计日期不正确';
    END IF;
    d1 := to_date(AS_KSRQ00, 'YYYYMMDD');
    d2 := to_date(AS_JSRQ00, 'YYYYMMDD');
    lo := to_char(LEAST(d1 - interval '1 year', d1 - (d2 - d1 + 1)), 'YYYYMMDD');
    hi := to_char(d2, 'YYYYMMDD');
    WITH days AS (SELECT DISTINCT CZRQ00 FROM YS_CJFYRJ WHERE HBBZ00 = '0' AND CZRQ00 BETWEEN lo AND hi),
    gone AS (DELETE FROM YS_CJFYRJ r WHERE r.CZRQ00 IN (SELECT CZRQ00 FROM days) RETURNING r.*)
    INSERT INTO YS_CJFYRJ (CZRQ00, KDKS00, KDYS00, BRFB00, FBBH00, YBLB00, ZFY000, YF0000, MXTS00, YPTS00, YP0000, HBBZ00)
    SELECT CZRQ00, KDKS00, KDYS00, BRFB00, FBBH00, YBLB00, sum(ZFY000), sum(YF0000), sum(MXTS00),
           sum(YPTS00), sum(YP0000), '1' FROM gone
     GROUP BY CZRQ00, KDKS00, KDYS00, BRFB00, FBBH00, YBLB00
    HAVING sum(MXTS00) <> 0 OR sum(ZFY000) <> 0 OR sum(YF0000) <> 0 OR sum(YPTS00) <> 0 OR sum(YP0000) <> 0;
    WITH days AS (SELECT DISTINCT CZRQ00 FROM YS_XMTJRJ WHERE HBBZ00 = '0' AND CZRQ00 BETWEEN lo AND hi),
    gone AS (DELETE FROM YS_XMTJRJ r WHERE r.CZRQ00 IN (SELECT CZRQ00 FROM days) RETURNING r.*)
    INSERT INTO YS_XMTJRJ (CZRQ00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, KDKS00, ZXKS00, DJBZ00, FBBH00, YBLB00,
                           XMSL00, SLTS00, HJJE00, JETS00, MXTS00, HBBZ00)
    SELECT CZRQ00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, KDKS00, ZXKS00, DJBZ00, FBBH00, YBLB00,
           sum(XMSL00), sum(SLTS00), sum(HJJE00), sum(JETS00), sum(MXTS00), '1' FROM gone
     GROUP BY CZRQ00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, KDKS00, ZXKS00, DJBZ00, FBBH00, YBLB00
    HAVING sum(MXTS00) <> 0 OR sum(SLTS00) <> 0 OR sum(JETS00) <> 0 OR sum(XMSL00) <> 0 OR sum(HJJE00) <> 0;
    WITH days AS (SELECT DISTINCT GHRQ00 FROM YS_CJFYGH WHERE HBBZ00 = '0' AND GHRQ00 BETWEEN lo AND hi),
    gone AS (DELETE FROM YS_CJFYGH r WHERE r.GHRQ00 IN (SELECT GHRQ00 FROM days) RETURNING r.*)
    INSERT INTO YS_CJFYGH (GHRQ00, GHKS00, JZYS00, GHLB00, FBMC00, FBBH00, YBLB00, GHS000, HBBZ00)
    SELECT GHRQ00, GHKS00, JZYS00, GHLB00, FBMC00, FBBH00, YBLB00, sum(GHS000), '1' FROM gone
     GROUP BY GHRQ00, GHKS00, JZYS00, GHLB00, FBMC00, FBBH00, YBLB00
    HAVING sum(GHS000) <> 0;
END
$$;

CREATE OR REPLACE TRIGGER SF_FYMX00_CJFY_I AFTER INSERT ON SF_FYMX00
    REFERENCING NEW TABLE AS nt FOR EACH STATEMENT EXECUTE FUNCTION SF_FYMX00_CJFY();
CREATE OR REPLACE TRIGGER SF_FYMX00_CJFY_U AFTER UPDATE ON SF_FYMX00
    REFERENCING OLD TABLE AS ot NEW TABLE AS nt FOR EACH STATEMENT EXECUTE FUNCTION SF_FYMX00_CJFY();
CREATE OR REPLACE TRIGGER SF_FYMX00_CJFY_D AFTER DELETE ON SF_FYMX00
    REFERENCING OLD TABLE AS ot FOR EACH STATEMENT EXECUTE FUNCTION SF_FYMX00_CJFY();
CREATE OR REPLACE TRIGGER SF_FYMX00_CJFY_T AFTER TRUNCATE ON SF_FYMX00
    FOR EACH STATEMENT EXECUTE FUNCTION YS_CJFY_TRUNCATED();

CREATE OR REPLACE TRIGGER SF_BRFY00_CJFY_I AFTER INSERT ON SF_BRFY00
    REFERENCING NEW TABLE AS nt FOR EACH STATEMENT EXECUTE FUNCTION SF_BRFY00_CJFY();
CREATE OR REPLACE TRIGGER SF_BRFY00_CJFY_D AFTER DELETE ON SF_BRFY00
    REFERENCING OLD TABLE AS ot FOR EACH STATEMENT EXECUTE FUNCTION SF_BRFY00_CJFY();
CREATE OR REPLACE TRIGGER SF_BRFY00_CJFY_U AFTER UPDATE OF DJH000, BRFB00, BRID00 ON SF_BRFY00 FOR EACH ROW
    WHEN (OLD.DJH000 IS DISTINCT FROM NEW.DJH000 OR OLD.BRFB00 IS DISTINCT FROM NEW.BRFB00
          OR OLD.BRID00 IS DISTINCT FROM NEW.BRID00)
    EXECUTE FUNCTION SF_BRFY00_CJFY();
CREATE OR REPLACE TRIGGER SF_BRFY00_CJFY_T AFTER TRUNCATE ON SF_BRFY00
    FOR EACH STATEMENT EXECUTE FUNCTION YS_CJFY_TRUNCATED();

CREATE OR REPLACE TRIGGER SF_BRXXB0_CJFY_I AFTER INSERT ON SF_BRXXB0
    REFERENCING NEW TABLE AS nt FOR EACH STATEMENT EXECUTE FUNCTION SF_BRXXB0_CJFY();
CREATE OR REPLACE TRIGGER SF_BRXXB0_CJFY_D AFTER DELETE ON SF_BRXXB0
    REFERENCING OLD TABLE AS ot FOR EACH STATEMENT EXECUTE FUNCTION SF_BRXXB0_CJFY();
CREATE OR REPLACE TRIGGER SF_BRXXB0_CJFY_U
    AFTER UPDATE OF GHRQ00, GHKS00, JZYS00, GHLB00, FBMC00, BRID00, THBZ00 ON SF_BRXXB0 FOR EACH ROW
    WHEN (OLD.GHRQ00 IS DISTINCT FROM NEW.GHRQ00 OR OLD.GHKS00 IS DISTINCT FROM NEW.GHKS00
          OR OLD.JZYS00 IS DISTINCT FROM NEW.JZYS00 OR OLD.GHLB00 IS DISTINCT FROM NEW.GHLB00
          OR OLD.FBMC00 IS DISTINCT FROM NEW.FBMC00 OR OLD.BRID00 IS DISTINCT FROM NEW.BRID00
          OR OLD.THBZ00 IS DISTINCT FROM NEW.THBZ00)
    EXECUTE FUNCTION SF_BRXXB0_CJFY();
CREATE OR REPLACE TRIGGER SF_BRXXB0_CJFY_T AFTER TRUNCATE ON SF_BRXXB0
    FOR EACH STATEMENT EXECUTE FUNCTION YS_CJFY_TRUNCATED();

CREATE OR REPLACE TRIGGER BM_BRXXB0_CJFY_I AFTER INSERT ON BM_BRXXB0
    REFERENCING NEW TABLE AS nt FOR EACH STATEMENT EXECUTE FUNCTION BM_BRXXB0_CJFY();
CREATE OR REPLACE TRIGGER BM_BRXXB0_CJFY_D AFTER DELETE ON BM_BRXXB0
    REFERENCING OLD TABLE AS ot FOR EACH STATEMENT EXECUTE FUNCTION BM_BRXXB0_CJFY();
CREATE OR REPLACE TRIGGER BM_BRXXB0_CJFY_U AFTER UPDATE OF BRID00, FBBH00, YBLB00 ON BM_BRXXB0 FOR EACH ROW
    WHEN (OLD.BRID00 IS DISTINCT FROM NEW.BRID00 OR OLD.FBBH00 IS DISTINCT FROM NEW.FBBH00
          OR OLD.YBLB00 IS DISTINCT FROM NEW.YBLB00)
    EXECUTE FUNCTION BM_BRXXB0_CJFY();
CREATE OR REPLACE TRIGGER BM_BRXXB0_CJFY_T AFTER TRUNCATE ON BM_BRXXB0
    FOR EACH STATEMENT EXECUTE FUNCTION YS_CJFY_TRUNCATED();

-- A database that had charge lines or registrations before the summary was added gets it
-- made once from them.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM YS_CJFYRJ) AND NOT EXISTS (SELECT 1 FROM YS_CJFYGH) AND NOT EXISTS (SELECT 1 FROM YS_XMTJRJ)
       AND (EXISTS (SELECT 1 FROM SF_FYMX00) OR EXISTS (SELECT 1 FROM SF_BRXXB0)) THEN
        PERFORM SP_YS_CJFY_REBUILD();
    END IF;
END $$;

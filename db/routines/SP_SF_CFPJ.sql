-- The prescription averages' summary (SF_CFPJRJ, SF_CFPJRC, SF_CFPJKR; see
-- db/schema/ys_tj_cfpj.sql) and the triggers that keep it: on the charge lines
-- (SF_FYMX00), the charge documents (SF_BRFY00: a document's category, patient or number)
-- and the patients (BM_BRXXB0: the category of a patient whose documents name none).
--
-- What a document adds to the summary is a function of its dated lines and its class key
-- (none while the charges do not hold the document). Each trigger takes, for every
-- document its statement touched, what the document added before the statement and what
-- it adds now, and adds the difference: the lines' trigger computes "before" as the lines
-- now less the statement's new rows plus its old ones, the documents' and patients'
-- triggers as the same lines under the old key. So the summary follows inserts, updates
-- (corrections: "C" and the negated "F" line) and deletes whatever the order in which a
-- desk writes a document and its lines.
--
-- Two transactions that change the same document take turns (SF_CFPJ_LOCK) before they
-- read its lines, and every statement of the trigger reads what was committed up to then;
-- the differences of the two then add up to the document's last state. A statement that touches more than a thousand documents (a load, a purge) takes
-- one lock for the whole summary instead, which every other writer holds shared. The
-- triggers assume the charging programs' READ COMMITTED transactions, as every
-- program of this database runs them.

-- The statement that adds the differences, over the CTEs given in states_sql, which end in
-- "states": sgn (+1 now, -1 before), DJH000, FBBH00, CZRQ00, KDKS00, KDYS00, XMBH00 and the
-- amount HJJE00 and number MXTS00 (above 0) of the document's lines of that key. A
-- document of one day adds its amounts by item, its department/doctor groups above 0 and
-- (on its first group) itself when above 0; one of several days adds nothing here.
CREATE OR REPLACE FUNCTION SF_CFPJ_APPLY(states_sql text, merged text DEFAULT '0') RETURNS text
LANGUAGE sql IMMUTABLE AS $f$
SELECT format($q$
WITH %1$s,
docs AS (SELECT sgn, DJH000, count(DISTINCT CZRQ00) AS nd, sum(HJJE00) AS je FROM states GROUP BY sgn, DJH000),
simple AS (SELECT s.* FROM states s JOIN docs d ON d.sgn = s.sgn AND d.DJH000 = s.DJH000 WHERE d.nd = 1),
grp AS (SELECT sgn, DJH000, FBBH00, CZRQ00, KDKS00, KDYS00, sum(HJJE00) AS je,
               row_number() OVER (PARTITION BY sgn, DJH000 ORDER BY KDKS00, KDYS00) AS rn
          FROM simple GROUP BY sgn, DJH000, FBBH00, CZRQ00, KDKS00, KDYS00),
rj AS (INSERT INTO SF_CFPJRJ (CZRQ00, FBBH00, KDKS00, KDYS00, XMBH00, HJJE00, MXTS00, HBBZ00)
       SELECT CZRQ00, FBBH00, KDKS00, KDYS00, XMBH00, sum(sgn * HJJE00), sum(sgn * MXTS00), %2$L
         FROM simple GROUP BY CZRQ00, FBBH00, KDKS00, KDYS00, XMBH00
       HAVING sum(sgn * HJJE00) <> 0 OR sum(sgn * MXTS00) <> 0
       RETURNING 1)
INSERT INTO SF_CFPJRC (CZRQ00, FBBH00, KDKS00, KDYS00, CFS000, DJS000, HBBZ00)
SELECT g.CZRQ00, g.FBBH00, g.KDKS00, g.KDYS00, sum(g.sgn * (g.je > 0)::int), sum(g.sgn * (g.rn = 1 AND d.je > 0)::int),
       %2$L
  FROM grp g JOIN docs d ON d.sgn = g.sgn AND d.DJH000 = g.DJH000
 GROUP BY g.CZRQ00, g.FBBH00, g.KDKS00, g.KDYS00
HAVING sum(g.sgn * (g.je > 0)::int) <> 0 OR sum(g.sgn * (g.rn = 1 AND d.je > 0)::int) <> 0
$q$, states_sql, merged)
$f$;

-- The same for the states of a few documents, passed as rows (a charging desk's statement):
-- a statement whose plan the session keeps, where the text above is planned at each call.
-- The routines of a desk's few documents (this one, SF_CFPJ_LOCK, SF_CFPJ_LINES,
-- SF_CFPJ_RECLASS) keep one plan made for any values: left to choose, the server planned
-- their statements anew at every call, each plan for the values of that call being
-- reckoned a little cheaper than the one for any (a handful of keys against its guess of
-- ten), and a visit's charge paid about thirty plans (8 ms a visit beside the workstations
-- of a busy department). Every one of them reads by the documents' and patients' keys
-- whatever their number.
CREATE OR REPLACE FUNCTION SF_CFPJ_ADD(st SF_CFPJ_STATE[]) RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
BEGIN
    IF st IS NULL OR cardinality(st) = 0 THEN
        RETURN;
    END IF;
    WITH states AS (SELECT * FROM unnest(st)),
    docs AS (SELECT sgn, DJH000, count(DISTINCT CZRQ00) AS nd, sum(HJJE00) AS je FROM states GROUP BY sgn, DJH000),
    simple AS (SELECT s.* FROM states s JOIN docs d ON d.sgn = s.sgn AND d.DJH000 = s.DJH000 WHERE d.nd = 1),
    grp AS (SELECT sgn, DJH000, FBBH00, CZRQ00, KDKS00, KDYS00, sum(HJJE00) AS je,
                   row_number() OVER (PARTITION BY sgn, DJH000 ORDER BY KDKS00, KDYS00) AS rn
              FROM simple GROUP BY sgn, DJH000, FBBH00, CZRQ00, KDKS00, KDYS00),
    rj AS (INSERT INTO SF_CFPJRJ (CZRQ00, FBBH00, KDKS00, KDYS00, XMBH00, HJJE00, MXTS00)
           SELECT CZRQ00, FBBH00, KDKS00, KDYS00, XMBH00, sum(sgn * HJJE00), sum(sgn * MXTS00)
             FROM simple GROUP BY CZRQ00, FBBH00, KDKS00, KDYS00, XMBH00
           HAVING sum(sgn * HJJE00) <> 0 OR sum(sgn * MXTS00) <> 0
           RETURNING 1)
    INSERT INTO SF_CFPJRC (CZRQ00, FBBH00, KDKS00, KDYS00, CFS000, DJS000)
    SELECT g.CZRQ00, g.FBBH00, g.KDKS00, g.KDYS00, sum(g.sgn * (g.je > 0)::int), sum(g.sgn * (g.rn = 1 AND d.je > 0)::int)
      FROM grp g JOIN docs d ON d.sgn = g.sgn AND d.DJH000 = g.DJH000
     GROUP BY g.CZRQ00, g.FBBH00, g.KDKS00, g.KDYS00
    HAVING sum(g.sgn * (g.je > 0)::int) <> 0 OR sum(g.sgn * (g.rn = 1 AND d.je > 0)::int) <> 0;
END
$$;

-- The class key of a document now: its category, else its patient's. In PL/pgSQL, whose
-- look-up keeps its plan in the session (a SQL function with a sub-select is planned at
-- every call: twice a charged document).
CREATE OR REPLACE FUNCTION SF_CFPJ_FB(AD_BRFB00 numeric, AD_BRID00 numeric) RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF AD_BRFB00 IS NOT NULL THEN
        RETURN AD_BRFB00::varchar;
    END IF;
    RETURN (SELECT b.FBBH00 FROM BM_BRXXB0 b WHERE b.BRID00 = AD_BRID00);
END
$$;

-- Takes the turns described above for the documents ids: the rows of the documents the
-- transaction sees (as the correction routines lock them, SP_SF_BRFY00_GIVEBACK, so a
-- correction and a trigger wait in the same order), their patients' rows (shared: a change
-- of the patient's category or insurance class waits, and is waited for; the average
-- cost's summary, SP_YS_CJFY.sql, keys every document by its patient's class, so the
-- patients are taken first for every document, whatever its own category), and a
-- transaction lock on each number, which also serialises a document not yet committed
-- with the lines written for it meanwhile.
-- patients: the patients whose category a caller reads besides (an old row's).
CREATE OR REPLACE FUNCTION SF_CFPJ_LOCK(ids numeric[], patients numeric[] DEFAULT '{}') RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
BEGIN
    IF cardinality(ids) > 1000 THEN
        PERFORM pg_advisory_xact_lock(hashtext('SF_CFPJ'), 0);
        RETURN;
    END IF;
    PERFORM pg_advisory_xact_lock_shared(hashtext('SF_CFPJ'), 0);
    -- The patients as one list of keys: a condition of two alternatives (the documents'
    -- patients or the ones given) was read as a filter over every patient of the hospital,
    -- at every statement that writes charge lines.
    PERFORM 1 FROM BM_BRXXB0 b
     WHERE b.BRID00 = ANY (ARRAY(SELECT d.BRID00 FROM SF_BRFY00 d WHERE d.DJH000 = ANY (ids))
                           || COALESCE(patients, '{}'))
     ORDER BY b.BRID00 FOR SHARE;
    PERFORM 1 FROM SF_BRFY00 d WHERE d.DJH000 = ANY (ids) ORDER BY d.DJH000 FOR NO KEY UPDATE;
    PERFORM pg_advisory_xact_lock(hashtext('SF_CFPJ DJH000'), hashtext(d.DJH000::text))
       FROM (SELECT DISTINCT u AS DJH000 FROM unnest(ids) u ORDER BY 1) d;
END
$$;

-- The lines' changes chg of a statement of a few documents (see SF_FYMX00_CFPJ).
CREATE OR REPLACE FUNCTION SF_CFPJ_LINES(chg SF_CFPJ_LINE[]) RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
DECLARE
    ids numeric[] := ARRAY(SELECT DISTINCT c.DJH000 FROM unnest(chg) c ORDER BY 1);
    st SF_CFPJ_STATE[];
BEGIN
    PERFORM SF_CFPJ_LOCK(ids);
    WITH cur AS (SELECT m.DJH000, m.CZRQ00, m.KDKS00, m.KDYS00, m.XMBH00, sum(COALESCE(m.HJJE00, 0)) AS je,
                        count(*) AS n
                   FROM SF_FYMX00 m WHERE m.DJH000 = ANY (ids) AND m.CZRQ00 IS NOT NULL
                  GROUP BY m.DJH000, m.CZRQ00, m.KDKS00, m.KDYS00, m.XMBH00),
    bef AS (SELECT DJH000, CZRQ00, KDKS00, KDYS00, XMBH00, sum(je) AS je, sum(n) AS n
              FROM (SELECT * FROM cur
                    UNION ALL
                    SELECT c.DJH000, c.CZRQ00, c.KDKS00, c.KDYS00, c.XMBH00, c.je, c.n FROM unnest(chg) c) x
             GROUP BY DJH000, CZRQ00, KDKS00, KDYS00, XMBH00 HAVING sum(n) > 0),
    cls AS (SELECT d.DJH000, SF_CFPJ_FB(d.BRFB00, d.BRID00) AS FBBH00 FROM SF_BRFY00 d WHERE d.DJH000 = ANY (ids)),
    kr AS (SELECT DJH000, min(CZRQ00) AS lo, max(CZRQ00) AS hi FROM cur GROUP BY DJH000
           HAVING count(DISTINCT CZRQ00) > 1),
    krgone AS (DELETE FROM SF_CFPJKR k WHERE k.DJH000 = ANY (ids)
                  AND NOT EXISTS (SELECT 1 FROM kr WHERE kr.DJH000 = k.DJH000) RETURNING 1),
    krput AS (INSERT INTO SF_CFPJKR (DJH000, QSRQ00, JSRQ00) SELECT DJH000, lo, hi FROM kr
              ON CONFLICT (DJH000) DO UPDATE SET QSRQ00 = EXCLUDED.QSRQ00, JSRQ00 = EXCLUDED.JSRQ00 RETURNING 1)
    SELECT array_agg(ROW(s.sgn, s.DJH000, s.FBBH00, s.CZRQ00, s.KDKS00, s.KDYS00, s.XMBH00, s.je, s.n)::SF_CFPJ_STATE)
      INTO st
      FROM (SELECT 1 AS sgn, c.DJH000, k.FBBH00, c.CZRQ00, c.KDKS00, c.KDYS00, c.XMBH00, c.je, c.n::numeric AS n
              FROM cur c JOIN cls k ON k.DJH000 = c.DJH000
            UNION ALL
            SELECT -1, b.DJH000, k.FBBH00, b.CZRQ00, b.KDKS00, b.KDYS00, b.XMBH00, b.je, b.n
              FROM bef b JOIN cls k ON k.DJH000 = b.DJH000) s;
    PERFORM SF_CFPJ_ADD(st);
END
$$;

-- The charge lines' trigger (after each insert, update or delete statement).
CREATE OR REPLACE FUNCTION SF_FYMX00_CFPJ() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    changed text;
    ids numeric[];
    small SF_CFPJ_LINE[];
BEGIN
    -- A statement of a few lines (a desk's) passes its changes to SF_CFPJ_LINES, whose
    -- statement keeps its plan; a load or a purge goes by the text below.
    IF TG_OP = 'INSERT' THEN
        IF (SELECT count(*) FROM nt) <= 5000 THEN
            small := ARRAY(SELECT ROW(DJH000, CZRQ00, KDKS00, KDYS00, XMBH00, -COALESCE(HJJE00, 0), -1)::SF_CFPJ_LINE
                             FROM nt WHERE CZRQ00 IS NOT NULL);
        END IF;
    ELSIF TG_OP = 'DELETE' THEN
        IF (SELECT count(*) FROM ot) <= 5000 THEN
            small := ARRAY(SELECT ROW(DJH000, CZRQ00, KDKS00, KDYS00, XMBH00, COALESCE(HJJE00, 0), 1)::SF_CFPJ_LINE
                             FROM ot WHERE CZRQ00 IS NOT NULL);
        END IF;
    ELSIF (SELECT count(*) FROM nt) <= 5000 THEN
        small := ARRAY(SELECT ROW(DJH000, CZRQ00, KDKS00, KDYS00, XMBH00, COALESCE(HJJE00, 0), 1)::SF_CFPJ_LINE
                         FROM ot WHERE CZRQ00 IS NOT NULL
                        UNION ALL
                        SELECT ROW(DJH000, CZRQ00, KDKS00, KDYS00, XMBH00, -COALESCE(HJJE00, 0), -1)::SF_CFPJ_LINE
                         FROM nt WHERE CZRQ00 IS NOT NULL);
    END IF;
    IF small IS NOT NULL THEN
        IF cardinality(small) > 0 THEN
            PERFORM SF_CFPJ_LINES(small);
        END IF;
        RETURN NULL;
    END IF;
    -- What the statement took away less what it added, per line.
    changed := CASE TG_OP
        WHEN 'INSERT' THEN
            'SELECT DJH000, CZRQ00, KDKS00, KDYS00, XMBH00, -COALESCE(HJJE00, 0) AS je, -1::bigint AS n '
            'FROM nt WHERE CZRQ00 IS NOT NULL'
        WHEN 'DELETE' THEN
            'SELECT DJH000, CZRQ00, KDKS00, KDYS00, XMBH00, COALESCE(HJJE00, 0) AS je, 1::bigint AS n '
            'FROM ot WHERE CZRQ00 IS NOT NULL'
        ELSE
            'SELECT DJH000, CZRQ00, KDKS00, KDYS00, XMBH00, COALESCE(HJJE00, 0) AS je, 1::bigint AS n '
            'FROM ot WHERE CZRQ00 IS NOT NULL UNION ALL '
            'SELECT DJH000, CZRQ00, KDKS00, KDYS00, XMBH00, -COALESCE(HJJE00, 0), -1::bigint '
            'FROM nt WHERE CZRQ00 IS NOT NULL' END;
    EXECUTE format('SELECT array_agg(DISTINCT DJH000) FROM (%s) c', changed) INTO ids;
    IF ids IS NULL THEN
        RETURN NULL;
    END IF;
    PERFORM SF_CFPJ_LOCK(ids);
    EXECUTE SF_CFPJ_APPLY(format($s$
chg AS (%s),
cur AS (SELECT m.DJH000, m.CZRQ00, m.KDKS00, m.KDYS00, m.XMBH00, sum(COALESCE(m.HJJE00, 0)) AS je, count(*) AS n
          FROM SF_FYMX00 m WHERE m.DJH000 = ANY ($1) AND m.CZRQ00 IS NOT NULL
         GROUP BY m.DJH000, m.CZRQ00, m.KDKS00, m.KDYS00, m.XMBH00),
bef AS (SELECT DJH000, CZRQ00, KDKS00, KDYS00, XMBH00, sum(je) AS je, sum(n) AS n
          FROM (SELECT * FROM cur UNION ALL SELECT * FROM chg) x
         GROUP BY DJH000, CZRQ00, KDKS00, KDYS00, XMBH00 HAVING sum(n) > 0),
cls AS (SELECT d.DJH000, SF_CFPJ_FB(d.BRFB00, d.BRID00) AS FBBH00 FROM SF_BRFY00 d WHERE d.DJH000 = ANY ($1)),
kr AS (SELECT DJH000, min(CZRQ00) AS lo, max(CZRQ00) AS hi FROM cur GROUP BY DJH000 HAVING count(DISTINCT CZRQ00) > 1),
krgone AS (DELETE FROM SF_CFPJKR k WHERE k.DJH000 = ANY ($1) AND NOT EXISTS (SELECT 1 FROM kr WHERE kr.DJH000 = k.DJH000)
           RETURNING 1),
krput AS (INSERT INTO SF_CFPJKR (DJH000, QSRQ00, JSRQ00) SELECT DJH000, lo, hi FROM kr
          ON CONFLICT (DJH000) DO UPDATE SET QSRQ00 = EXCLUDED.QSRQ00, JSRQ00 = EXCLUDED.JSRQ00 RETURNING 1),
states AS (SELECT 1 AS sgn, c.DJH000, k.FBBH00, c.CZRQ00, c.KDKS00, c.KDYS00, c.XMBH00, c.je AS HJJE00, c.n AS MXTS00
             FROM cur c JOIN cls k ON k.DJH000 = c.DJH000
           UNION ALL
           SELECT -1, b.DJH000, k.FBBH00, b.CZRQ00, b.KDKS00, b.KDYS00, b.XMBH00, b.je, b.n
             FROM bef b JOIN cls k ON k.DJH000 = b.DJH000)$s$, changed)) USING ids;
    RETURN NULL;
END
$$;

-- The documents ids leave the class keys before (where had) for the keys after (where
-- has), their lines unchanged.
CREATE OR REPLACE FUNCTION SF_CFPJ_RECLASS(ids numeric[], before varchar[], after varchar[], had boolean[],
                                           has boolean[]) RETURNS void
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
DECLARE
    st SF_CFPJ_STATE[];
BEGIN
    IF ids IS NULL OR cardinality(ids) = 0 THEN
        RETURN;
    END IF;
    PERFORM SF_CFPJ_LOCK(ids);
    IF cardinality(ids) <= 1000 THEN
        WITH ch AS (SELECT * FROM unnest(ids, before, after, had, has) AS u(DJH000, fb0, fb1, had, has)),
        cur AS (SELECT m.DJH000, m.CZRQ00, m.KDKS00, m.KDYS00, m.XMBH00, sum(COALESCE(m.HJJE00, 0)) AS je,
                       count(*) AS n
                  FROM SF_FYMX00 m WHERE m.DJH000 = ANY (ids) AND m.CZRQ00 IS NOT NULL
                 GROUP BY m.DJH000, m.CZRQ00, m.KDKS00, m.KDYS00, m.XMBH00)
        SELECT array_agg(ROW(s.sgn, s.DJH000, s.fb, s.CZRQ00, s.KDKS00, s.KDYS00, s.XMBH00, s.je, s.n)::SF_CFPJ_STATE)
          INTO st
          FROM (SELECT -1 AS sgn, c.DJH000, ch.fb0 AS fb, c.CZRQ00, c.KDKS00, c.KDYS00, c.XMBH00, c.je, c.n
                  FROM cur c JOIN ch ON ch.DJH000 = c.DJH000 WHERE ch.had
                UNION ALL
                SELECT 1, c.DJH000, ch.fb1, c.CZRQ00, c.KDKS00, c.KDYS00, c.XMBH00, c.je, c.n
                  FROM cur c JOIN ch ON ch.DJH000 = c.DJH000 WHERE ch.has) s;
        PERFORM SF_CFPJ_ADD(st);
        RETURN;
    END IF;
    EXECUTE SF_CFPJ_APPLY($s$
ch AS (SELECT * FROM unnest($1, $2, $3, $4, $5) AS u(DJH000, fb0, fb1, had, has)),
cur AS (SELECT m.DJH000, m.CZRQ00, m.KDKS00, m.KDYS00, m.XMBH00, sum(COALESCE(m.HJJE00, 0)) AS je, count(*) AS n
          FROM SF_FYMX00 m WHERE m.DJH000 = ANY ($1) AND m.CZRQ00 IS NOT NULL
         GROUP BY m.DJH000, m.CZRQ00, m.KDKS00, m.KDYS00, m.XMBH00),
states AS (SELECT -1 AS sgn, c.DJH000, ch.fb0 AS FBBH00, c.CZRQ00, c.KDKS00, c.KDYS00, c.XMBH00, c.je AS HJJE00,
                  c.n AS MXTS00
             FROM cur c JOIN ch ON ch.DJH000 = c.DJH000 WHERE ch.had
           UNION ALL
           SELECT 1, c.DJH000, ch.fb1, c.CZRQ00, c.KDKS00, c.KDYS00, c.XMBH00, c.je, c.n
             FROM cur c JOIN ch ON ch.DJH000 = c.DJH000 WHERE ch.has)$s$) USING ids, before, after, had, has;
END
$$;

-- The charge documents' triggers: a document inserted or deleted (statement), and one
-- whose number, category or patient changed (row).
CREATE OR REPLACE FUNCTION SF_BRFY00_CFPJ() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    ids numeric[];
    fbs varchar[];
    pats numeric[];
BEGIN
    -- The class keys are read after the turns are taken, so that they are the ones the
    -- other writers of the documents and their patients committed.
    IF TG_OP = 'INSERT' THEN
        SELECT array_agg(DJH000 ORDER BY DJH000), array_agg(BRID00) FILTER (WHERE BRFB00 IS NULL) INTO ids, pats FROM nt;
        IF ids IS NULL THEN
            RETURN NULL;
        END IF;
        PERFORM SF_CFPJ_LOCK(ids, COALESCE(pats, '{}'));
        SELECT array_agg(SF_CFPJ_FB(BRFB00, BRID00) ORDER BY DJH000) INTO fbs FROM nt;
        PERFORM SF_CFPJ_RECLASS(ids, array_fill(NULL::varchar, ARRAY[cardinality(ids)]), fbs,
                                array_fill(false, ARRAY[cardinality(ids)]), array_fill(true, ARRAY[cardinality(ids)]));
    ELSIF TG_OP = 'DELETE' THEN
        SELECT array_agg(DJH000 ORDER BY DJH000), array_agg(BRID00) FILTER (WHERE BRFB00 IS NULL) INTO ids, pats FROM ot;
        IF ids IS NULL THEN
            RETURN NULL;
        END IF;
        PERFORM SF_CFPJ_LOCK(ids, COALESCE(pats, '{}'));
        SELECT array_agg(SF_CFPJ_FB(BRFB00, BRID00) ORDER BY DJH000) INTO fbs FROM ot;
        PERFORM SF_CFPJ_RECLASS(ids, fbs, array_fill(NULL::varchar, ARRAY[cardinality(ids)]),
                                array_fill(true, ARRAY[cardinality(ids)]), array_fill(false, ARRAY[cardinality(ids)]));
    ELSIF OLD.DJH000 = NEW.DJH000 THEN
        PERFORM SF_CFPJ_LOCK(ARRAY[NEW.DJH000], ARRAY[OLD.BRID00, NEW.BRID00]);
        PERFORM SF_CFPJ_RECLASS(ARRAY[NEW.DJH000], ARRAY[SF_CFPJ_FB(OLD.BRFB00, OLD.BRID00)],
                                ARRAY[SF_CFPJ_FB(NEW.BRFB00, NEW.BRID00)], ARRAY[true], ARRAY[true]);
    ELSE
        PERFORM SF_CFPJ_LOCK(ARRAY[OLD.DJH000, NEW.DJH000], ARRAY[OLD.BRID00, NEW.BRID00]);
        PERFORM SF_CFPJ_RECLASS(ARRAY[OLD.DJH000, NEW.DJH000], ARRAY[SF_CFPJ_FB(OLD.BRFB00, OLD.BRID00), NULL],
                                ARRAY[NULL, SF_CFPJ_FB(NEW.BRFB00, NEW.BRID00)], ARRAY[true, false], ARRAY[false, true]);
    END IF;
    RETURN NULL;
END
$$;

-- The patients' triggers: the documents without a category of their own follow their
-- patient's (inserted, deleted, or changed: row).
CREATE OR REPLACE FUNCTION BM_BRXXB0_CFPJ() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    ids numeric[];
    fb0 varchar[];
    fb1 varchar[];
BEGIN
    IF TG_OP = 'INSERT' THEN
        SELECT array_agg(d.DJH000 ORDER BY d.DJH000), array_agg(NULL::varchar), array_agg(p.FBBH00 ORDER BY d.DJH000)
          INTO ids, fb0, fb1
          FROM nt p JOIN SF_BRFY00 d ON d.BRID00 = p.BRID00 AND d.BRFB00 IS NULL WHERE p.FBBH00 IS NOT NULL;
    ELSIF TG_OP = 'DELETE' THEN
        SELECT array_agg(d.DJH000 ORDER BY d.DJH000), array_agg(p.FBBH00 ORDER BY d.DJH000), array_agg(NULL::varchar)
          INTO ids, fb0, fb1
          FROM ot p JOIN SF_BRFY00 d ON d.BRID00 = p.BRID00 AND d.BRFB00 IS NULL WHERE p.FBBH00 IS NOT NULL;
    ELSE
        -- The patient's documents locked first (those that may follow him), then read again:
        -- a document that took a category of its own meanwhile no longer follows him.
        PERFORM SF_CFPJ_LOCK(ARRAY(SELECT d.DJH000 FROM SF_BRFY00 d WHERE d.BRID00 IN (OLD.BRID00, NEW.BRID00)));
        SELECT array_agg(d.DJH000 ORDER BY d.DJH000),
               array_agg(CASE WHEN d.BRID00 = OLD.BRID00 THEN OLD.FBBH00 END ORDER BY d.DJH000),
               array_agg(CASE WHEN d.BRID00 = NEW.BRID00 THEN NEW.FBBH00 END ORDER BY d.DJH000)
          INTO ids, fb0, fb1
          FROM SF_BRFY00 d WHERE d.BRID00 IN (OLD.BRID00, NEW.BRID00) AND d.BRFB00 IS NULL;
    END IF;
    IF ids IS NOT NULL THEN
        PERFORM SF_CFPJ_RECLASS(ids, fb0, fb1, array_fill(true, ARRAY[cardinality(ids)]),
                                array_fill(true, ARRAY[cardinality(ids)]));
    END IF;
    RETURN NULL;
END
$$;

-- The summary made again from every line (after a TRUNCATE of its tables' sources, or
-- by hand): the whole summary's lock, its rows deleted, every document added.
CREATE OR REPLACE FUNCTION SP_SF_CFPJ_REBUILD() RETURNS void
LANGUAGE plpgsql SET work_mem = '256MB' AS $$
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('SF_CFPJ'), 0);
    DELETE FROM SF_CFPJRJ;
    DELETE FROM SF_CFPJRC;
    DELETE FROM SF_CFPJKR;
    EXECUTE SF_CFPJ_APPLY($s$
cur AS (SELECT m.DJH000, m.CZRQ00, m.KDKS00, m.KDYS00, m.XMBH00, sum(COALESCE(m.HJJE00, 0)) AS je, count(*) AS n
          FROM SF_FYMX00 m WHERE m.CZRQ00 IS NOT NULL
         GROUP BY m.DJH000, m.CZRQ00, m.KDKS00, m.KDYS00, m.XMBH00),
kr AS (INSERT INTO SF_CFPJKR (DJH000, QSRQ00, JSRQ00)
       SELECT DJH000, min(CZRQ00), max(CZRQ00) FROM cur GROUP BY DJH000 HAVING count(DISTINCT CZRQ00) > 1 RETURNING 1),
states AS (SELECT 1 AS sgn, c.DJH000, SF_CFPJ_FB(d.BRFB00, d.BRID00) AS FBBH00, c.CZRQ00, c.KDKS00, c.KDYS00,
                  c.XMBH00, c.je AS HJJE00, c.n AS MXTS00
             FROM cur c JOIN SF_BRFY00 d ON d.DJH000 = c.DJH000)$s$, '1');
END
$$;

CREATE OR REPLACE FUNCTION SF_CFPJ_TRUNCATED() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM SP_SF_CFPJ_REBUILD();
    RETURN NULL;
END
$$;

-- SP_SF_CFPJ_HB(AS_KSRQ00, AS_JSRQ00): merges the rows the triggers added for the days from
-- AS_KSRQ00 to AS_JSRQ00 ("YYYYMMDD") into one row a key. Rows added meanwhile by other
-- transactions stay as they are (they are merged the next time). Never commits.
CREATE OR REPLACE FUNCTION SP_SF_CFPJ_HB(AS_KSRQ00 text, AS_JSRQ00 text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    WITH days AS (SELECT DISTINCT CZRQ00 FROM SF_CFPJRJ
                   WHERE HBBZ00 = '0' AND CZRQ00 BETWEEN AS_KSRQ00::bpchar AND AS_JSRQ00::bpchar),
    gone AS (DELETE FROM SF_CFPJRJ r WHERE r.CZRQ00 IN (SELECT CZRQ00 FROM days) RETURNING r.*)
    INSERT INTO SF_CFPJRJ (CZRQ00, FBBH00, KDKS00, KDYS00, XMBH00, HJJE00, MXTS00, HBBZ00)
    SELECT CZRQ00, FBBH00, KDKS00, KDYS00, XMBH00, sum(HJJE00), sum(MXTS00), '1' FROM gone
     GROUP BY CZRQ00, FBBH00, KDKS00, KDYS00, XMBH00 HAVING sum(MXTS00) <> 0 OR sum(HJJE00) <> 0;
    WITH days AS (SELECT DISTINCT CZRQ00 FROM SF_CFPJRC
                   WHERE HBBZ00 = '0' AND CZRQ00 BETWEEN AS_KSRQ00::bpchar AND AS_JSRQ00::bpchar),
    gone AS (DELETE FROM SF_CFPJRC r WHERE r.CZRQ00 IN (SELECT CZRQ00 FROM days) RETURNING r.*)
    INSERT INTO SF_CFPJRC (CZRQ00, FBBH00, KDKS00, KDYS00, CFS000, DJS000, HBBZ00)
    SELECT CZRQ00, FBBH00, KDKS00, KDYS00, sum(CFS000), sum(DJS000), '1' FROM gone
     GROUP BY CZRQ00, FBBH00, KDKS00, KDYS00 HAVING sum(CFS000) <> 0 OR sum(DJS000) <> 0;
END
$$;

CREATE OR REPLACE TRIGGER SF_FYMX00_CFPJ_I AFTER INSERT ON SF_FYMX00
    REFERENCING NEW TABLE AS nt FOR EACH STATEMENT EXECUTE FUNCTION SF_FYMX00_CFPJ();
CREATE OR REPLACE TRIGGER SF_FYMX00_CFPJ_U AFTER UPDATE ON SF_FYMX00
    REFERENCING OLD TABLE AS ot NEW TABLE AS nt FOR EACH STATEMENT EXECUTE FUNCTION SF_FYMX00_CFPJ();
CREATE OR REPLACE TRIGGER SF_FYMX00_CFPJ_D AFTER DELETE ON SF_FYMX00
    REFERENCING OLD TABLE AS ot FOR EACH STATEMENT EXECUTE FUNCTION SF_FYMX00_CFPJ();
CREATE OR REPLACE TRIGGER SF_FYMX00_CFPJ_T AFTER TRUNCATE ON SF_FYMX00
    FOR EACH STATEMENT EXECUTE FUNCTION SF_CFPJ_TRUNCATED();

CREATE OR REPLACE TRIGGER SF_BRFY00_CFPJ_I AFTER INSERT ON SF_BRFY00
    REFERENCING NEW TABLE AS nt FOR EACH STATEMENT EXECUTE FUNCTION SF_BRFY00_CFPJ();
CREATE OR REPLACE TRIGGER SF_BRFY00_CFPJ_D AFTER DELETE ON SF_BRFY00
    REFERENCING OLD TABLE AS ot FOR EACH STATEMENT EXECUTE FUNCTION SF_BRFY00_CFPJ();
CREATE OR REPLACE TRIGGER SF_BRFY00_CFPJ_U AFTER UPDATE OF DJH000, BRFB00, BRID00 ON SF_BRFY00 FOR EACH ROW
    WHEN (OLD.DJH000 IS DISTINCT FROM NEW.DJH000 OR OLD.BRFB00 IS DISTINCT FROM NEW.BRFB00
          OR OLD.BRID00 IS DISTINCT FROM NEW.BRID00)
    EXECUTE FUNCTION SF_BRFY00_CFPJ();
CREATE OR REPLACE TRIGGER SF_BRFY00_CFPJ_T AFTER TRUNCATE ON SF_BRFY00
    FOR EACH STATEMENT EXECUTE FUNCTION SF_CFPJ_TRUNCATED();

CREATE OR REPLACE TRIGGER BM_BRXXB0_CFPJ_I AFTER INSERT ON BM_BRXXB0
    REFERENCING NEW TABLE AS nt FOR EACH STATEMENT EXECUTE FUNCTION BM_BRXXB0_CFPJ();
CREATE OR REPLACE TRIGGER BM_BRXXB0_CFPJ_D AFTER DELETE ON BM_BRXXB0
    REFERENCING OLD TABLE AS ot FOR EACH STATEMENT EXECUTE FUNCTION BM_BRXXB0_CFPJ();
CREATE OR REPLACE TRIGGER BM_BRXXB0_CFPJ_U AFTER UPDATE OF BRID00, FBBH00 ON BM_BRXXB0 FOR EACH ROW
    WHEN (OLD.BRID00 IS DISTINCT FROM NEW.BRID00 OR OLD.FBBH00 IS DISTINCT FROM NEW.FBBH00)
    EXECUTE FUNCTION BM_BRXXB0_CFPJ();
CREATE OR REPLACE TRIGGER BM_BRXXB0_CFPJ_T AFTER TRUNCATE ON BM_BRXXB0
    FOR EACH STATEMENT EXECUTE FUNCTION SF_CFPJ_TRUNCATED();

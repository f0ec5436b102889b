-- SF_XK_GETJYJG(visit, lab item code): the laboratory's latest reported result text of the
-- item for the outpatient visit (XK_LISJG0), or NULL when it has none.
CREATE OR REPLACE FUNCTION SF_XK_GETJYJG(AZYID00 numeric, AJKBH00 text) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT JYJG00 FROM XK_LISJG0
     WHERE ZYID00 = AZYID00 AND JKBH00 = AJKBH00
     ORDER BY BGRQ00 DESC, BGSJ00 DESC
     LIMIT 1
$$;

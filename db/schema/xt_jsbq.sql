-- Search tags of the big dictionaries, which let the lookups find "anywhere" and "in
-- order" matches (LIKE '%ab%', LIKE '%a%b%') without reading the whole dictionary.
--
-- SF_XT_JSBQ(P_TEXT text) → text[]: the tags of a text:
--   - every character as it stands ("a", "Z"): the search of one character looks for its
--     tag, and the searches match case and all (LIKE), so a typed "z" must not choose
--     the thousand disease codes that hold a capital "Z" only for the LIKE to refuse
--     each of them, a heap page apiece;
--   - every ordered pair of characters, the second anywhere after the first ("ab" for
--     "axb"), ASCII letters lower-cased: a text holds the characters of a typed text in
--     order (LIKE '%a%b%') only when it has the pair of every two neighbours of the typed
--     text;
--   - every pair of neighbours after "=" ("=ab"), ASCII letters lower-cased: a text holds
--     a typed text (LIKE '%ab%') only when it has the "=" pair of every two neighbours of
--     it.
-- A tag may come twice (the index keeps it once). Only the first 24 characters are tagged; a longer text also gets the tag chr(1), and a
-- search takes such texts as candidates whatever their tags. The tags only choose the
-- candidates: the search's own LIKE decides, so the result is the same with or without
-- them.
--
-- It is PARALLEL RESTRICTED, not SAFE: a search by tags reads a few hundred rows, and
-- parallel workers, which PostgreSQL would otherwise start for its bitmap scan, cost more
-- to start than the whole search on a busy server.
--
-- It carries a setting of its own (jit off: a function called once a row never gains from
-- compiling), and a function with one is never inlined. Without it the planner would try
-- to inline it wherever a statement names it, parsing and analysing its body each time only
-- to find the FROM that rules inlining out: a lookup that chooses its candidates by tags
-- names it up to six times, and that came to a fifth of planning the statement at every
-- keystroke. Its result, and the indexes' use of it, are the same either way.
--
-- The function lives with the indexes that use it (it must exist before them, and the
-- schema is built before the routines). XT_JSBQ00 lists the fields of tables and views
-- that carry such an index (BM0000 the table or view as the lookups name it, ZDM000 the
-- field, both upper case); the lookup edit reads it once and tags its searches only there:
-- elsewhere a tag condition would have to compute the tags of every row.
CREATE FUNCTION SF_XT_JSBQ(P_TEXT text) RETURNS text[]
LANGUAGE sql IMMUTABLE STRICT PARALLEL RESTRICTED COST 500 SET jit = off AS $$
    SELECT CASE WHEN char_length(t) > 24 THEN ARRAY[chr(1)] ELSE '{}'::text[] END
           || ARRAY(SELECT x FROM (
                  SELECT substr(P_TEXT, i, 1) AS x FROM generate_series(1, n) i
                  UNION ALL
                  SELECT '=' || substr(t, i, 2) FROM generate_series(1, n - 1) i
                  UNION ALL
                  SELECT substr(t, i, 1) || substr(t, j, 1)
                    FROM generate_series(1, n) i, generate_series(i + 1, n) j) s)
      FROM (SELECT translate(P_TEXT, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') AS t,
                   least(char_length(P_TEXT), 24) AS n) s
$$;

-- A row's tags first wait in the index's pending list, which every search reads through
-- until (auto)vacuum or gin_clean_pending_list moves them into the index: writing them
-- at once would cost a millisecond a row, and a dictionary load of a hundred thousand
-- drugs two minutes. After a bulk load of a dictionary, VACUUM ANALYZE it.
CREATE TABLE XT_JSBQ00 (
    BM0000 varchar(30) NOT NULL,
    ZDM000 varchar(30) NOT NULL,
    PRIMARY KEY (BM0000, ZDM000)
);

-- The drug dictionary: code, name, pinyin and wubi initials.
CREATE INDEX BM_YD0000_YPBM00_JSBQ ON BM_YD0000 USING gin (SF_XT_JSBQ(YPBM00));
CREATE INDEX BM_YD0000_YPMC00_JSBQ ON BM_YD0000 USING gin (SF_XT_JSBQ(YPMC00));
CREATE INDEX BM_YD0000_PYSM00_JSBQ ON BM_YD0000 USING gin (SF_XT_JSBQ(PYSM00));
CREATE INDEX BM_YD0000_WBSM00_JSBQ ON BM_YD0000 USING gin (SF_XT_JSBQ(WBSM00));
-- The disease dictionary, and the views that show its fields as they are.
CREATE INDEX XT_ICD900_ICD900_JSBQ ON XT_ICD900 USING gin (SF_XT_JSBQ(ICD900));
CREATE INDEX XT_ICD900_JBMC00_JSBQ ON XT_ICD900 USING gin (SF_XT_JSBQ(JBMC00));
CREATE INDEX XT_ICD900_PYSM00_JSBQ ON XT_ICD900 USING gin (SF_XT_JSBQ(PYSM00));
CREATE INDEX XT_ICD900_WBSM00_JSBQ ON XT_ICD900 USING gin (SF_XT_JSBQ(WBSM00));

-- The prefix search of "所有" orders by the pinyin: a one-character prefix of the code or
-- the wubi field reads these indexes in that order instead of sorting the thousands of
-- rows the character starts.
CREATE INDEX BM_YD0000_YPBM00_PY ON BM_YD0000 (left(CAST(YPBM00 AS text), 1), PYSM00);
CREATE INDEX BM_YD0000_WBSM00_PY ON BM_YD0000 (left(CAST(WBSM00 AS text), 1), PYSM00);
CREATE INDEX XT_ICD900_ICD900_PY ON XT_ICD900 (left(CAST(ICD900 AS text), 1), PYSM00);
CREATE INDEX XT_ICD900_WBSM00_PY ON XT_ICD900 (left(CAST(WBSM00 AS text), 1), PYSM00);

-- The "in order" search first reads the first rows of the searched field's order for the
-- fields its match needs (the searched field; for "所有" the code, pinyin and wubi fields;
-- for the disease views also the valid flag their condition reads), then fetches the
-- rows of the keys that matched. These indexes hold those fields, so the first rows come
-- from the index alone: a few pages for thousands of rows, where the rows themselves
-- took a page each.
CREATE INDEX BM_YD0000_PYSM00_ALL ON BM_YD0000 (PYSM00) INCLUDE (YPBM00, WBSM00);
CREATE INDEX XT_ICD900_ICD900_YX ON XT_ICD900 (ICD900) INCLUDE (SFYX00);
CREATE INDEX XT_ICD900_JBMC00_YX ON XT_ICD900 (JBMC00) INCLUDE (SFYX00);
CREATE INDEX XT_ICD900_PYSM00_ALL ON XT_ICD900 (PYSM00) INCLUDE (ICD900, WBSM00, SFYX00);
CREATE INDEX XT_ICD900_WBSM00_YX ON XT_ICD900 (WBSM00) INCLUDE (SFYX00);

INSERT INTO XT_JSBQ00 (BM0000, ZDM000)
SELECT t, f
  FROM unnest(ARRAY['BM_YD0000']) t, unnest(ARRAY['YPBM00', 'YPMC00', 'PYSM00', 'WBSM00']) f
UNION ALL
SELECT t, f
  FROM unnest(ARRAY['XT_ICD900', 'VW_XT_ICD900', 'VW_YS_JBZDZD']) t, unnest(ARRAY['ICD900', 'JBMC00', 'PYSM00', 'WBSM00']) f
UNION ALL
SELECT 'VW_XT_ICD900', 'ZDMC00';

-- SF_SF_GETYYID00() → text: the site code of this database, i.e. the id of the hospital
-- the installation runs for: YYID00 of the XT_YYXX00 row with FLAG00 "1", else "0"
-- (the same row the login takes the hospital's names from); NULL when there is none.
-- Windows compare it with "A" to switch features for particular sites.
CREATE OR REPLACE FUNCTION SF_SF_GETYYID00() RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT trim(YYID00) FROM XT_YYXX00
     WHERE FLAG00 IN ('0', '1')
     ORDER BY FLAG00 DESC, YYID00
     LIMIT 1
$$;

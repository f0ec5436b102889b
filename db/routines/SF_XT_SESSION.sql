-- SF_XT_SESSION() → one row (SID, SERIAL, PROGRAM): what the connection knows about
-- itself, as the workstation once read it from Oracle's v$session. SID is the backend's
-- process id, SERIAL the backend's start time in whole seconds since 1970 (a later
-- backend that is given the same process id differs by it), PROGRAM the connection's
-- application_name. The connect step journals them in XT_XTLJ00; the login journal finds
-- its own connection row by SID and SERIAL.
-- It is the first statement of every new connection, so it is written in plain SQL and
-- asks the statistics for this one backend: a PL/pgSQL body and the pg_stat_activity view
-- (a join planned over the catalogs) cost a fresh server process tens of milliseconds of
-- the login.
CREATE OR REPLACE FUNCTION SF_XT_SESSION(OUT SID numeric, OUT SERIAL numeric, OUT PROGRAM text)
LANGUAGE sql STABLE AS $$
SELECT pg_backend_pid()::numeric,
       floor(extract(epoch FROM a.backend_start)),
       current_setting('application_name')
  FROM pg_stat_get_activity(pg_backend_pid()) a
$$;

-- The bootstrap login journals its connection before it knows anything else.
GRANT EXECUTE ON FUNCTION SF_XT_SESSION() TO :"boot_role";

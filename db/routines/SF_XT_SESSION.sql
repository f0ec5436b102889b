-- SF_XT_SESSION() → one row (SID, SERIAL, PROGRAM): what the connection knows about
-- itself, as the workstation once read it from Oracle's v$session. SID is the backend's
-- process id, SERIAL the backend's start time in whole seconds since 1970 (a later
-- backend that is given the same process id differs by it), PROGRAM the connection's
-- application_name. The connect step journals them in XT_XTLJ00; the login journal finds
-- its own connection row by SID and SERIAL.
CREATE OR REPLACE FUNCTION SF_XT_SESSION(OUT SID numeric, OUT SERIAL numeric, OUT PROGRAM text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    SID := pg_backend_pid();
    SELECT floor(extract(epoch FROM a.backend_start))
      INTO SERIAL
      FROM pg_stat_activity a
     WHERE a.pid = pg_backend_pid();
    PROGRAM := current_setting('application_name');
END
$$;

-- The bootstrap login journals its connection before it knows anything else.
GRANT EXECUTE ON FUNCTION SF_XT_SESSION() TO :"boot_role";

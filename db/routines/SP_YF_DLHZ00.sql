-- SP_YF_DLHZ00(VBRID00, VYFBMBH, VPHZXH0, VCZBZ00): puts the patient's charged
-- prescriptions (YF_MZCF00 in state "1", with an amount, not supplements) that are not yet
-- in the dispensing queue into it (YF_CFDL00) under the queue number VPHZXH0: those of the
-- pharmacy VYFBMBH, or of every pharmacy for 0. Each goes to the first open window of its
-- pharmacy (BM_CKBM00 of the pharmacy in state "0", lowest number first) for both
-- preparing and handing out; 0 when none is open. VCZBZ00 says who queued it ("2" the
-- doctor's desk); the database's date and time are kept. Never commits.
CREATE OR REPLACE FUNCTION SP_YF_DLHZ00(VBRID00 numeric, VYFBMBH numeric, VPHZXH0 numeric, VCZBZ00 text)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO YF_CFDL00 (CFLSH0, YFBMBH, BRID00, FYDLXH, PYCKBH, FYCKBH, DLRQ00, DLSJ00, CZBZ00)
    SELECT a.CFLSH0, a.YFBMBH, a.BRID00, VPHZXH0, COALESCE(w.CKBH00, 0), COALESCE(w.CKBH00, 0),
           to_char(localtimestamp, 'YYYYMMDD'), to_char(localtimestamp, 'HH24:MI:SS'), VCZBZ00
      FROM YF_MZCF00 a
      LEFT JOIN LATERAL (SELECT k.CKBH00 FROM BM_CKBM00 k
                          WHERE k.BMBH00 = a.YFBMBH AND k.ZT0000 = '0'
                          ORDER BY k.CKBH00 LIMIT 1) w ON true
     WHERE a.BRID00 = VBRID00
       AND (COALESCE(VYFBMBH, 0) = 0 OR a.YFBMBH = VYFBMBH)
       AND a.CFZT00 = '1'
       AND COALESCE(a.CFZJE0, 0) > 0
       AND NULLIF(trim(a.BCCFH0), '') IS NULL
       AND NOT EXISTS (SELECT 1 FROM YF_CFDL00 d WHERE d.CFLSH0 = a.CFLSH0);
END;
$$;

-- SP_YS_GETJJZTZLXMJE(doctor, department, visit): the total of the outpatient requests of
-- the visit that the doctor ordered in the department and that still wait to be charged
-- (YJ_YW0000 in state "0" or "1" with an amount): what SP_YS_BRZLXMJF would charge at the
-- end of the encounter. 0 when nothing waits. Reads only.
-- In PL/pgSQL, as every end of an encounter asks it: a server process keeps the plan of
-- its query, where a SQL function's query is planned again at every call.
CREATE OR REPLACE FUNCTION SP_YS_GETJJZTZLXMJE(p_doctor numeric, p_dept numeric, p_ghid numeric)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT COALESCE(sum(ZJE000), 0)
              FROM YJ_YW0000
             WHERE ZYGHID = p_ghid AND MZZYBZ = '0' AND XMZT00 IN ('0', '1') AND COALESCE(ZJE000, 0) > 0
               AND KDYS00 = p_doctor AND KDKSBH = p_dept);
END;
$$;

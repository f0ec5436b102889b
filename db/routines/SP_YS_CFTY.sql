-- SP_YS_CFTY(P_CFLSH0, PS_CFID00, P_CZYBH0, P_SFCP, OUT P_OUT_CFLSH0): records the
-- cancellation request (冲销) of a charged, not dispensed prescription: a pharmacy
-- prescription of the same visit, pharmacy and drugs with a new number (SF_YK_GETLSH
-- "MZYF_MZCFH"), the lines PS_CFID00 names (their ids each followed by "*"; every line when
-- none is named) with negated quantities, the negated total, BCCFH0 = the cancelled
-- prescription, state "0" until the charging desk refunds it, entered by P_CZYBH0 at the
-- server's time. With P_SFCP 1 the replacement copy follows: a new prescription (the
-- doctor's copy YS_CFXXB0/YS_CFMX00 and the pharmacy's copy) with the same lines and
-- total in state "0", BCCFH0 = the cancelled prescription; P_OUT_CFLSH0 its number
-- (empty without a copy). The cancelled prescription keeps its state.
--
-- Refusals: no pharmacy copy; a prescription that is not charged-and-not-dispensed ("1");
-- one cancelled before. Never commits.
CREATE OR REPLACE FUNCTION SP_YS_CFTY(P_CFLSH0 text, PS_CFID00 text, P_CZYBH0 numeric, P_SFCP numeric,
                                      OUT P_OUT_CFLSH0 text)
LANGUAGE plpgsql AS $$
DECLARE
    v_cf YF_MZCF00%ROWTYPE;
    v_no text := trim(P_CFLSH0);
    v_ids numeric[];
    v_old numeric[];
    v_new numeric[];
    v_cancel text;
    v_copy text;
    v_name text;
    v_now_d text := to_char(localtimestamp, 'YYYYMMDD');
    v_now_t text := to_char(localtimestamp, 'HH24:MI:SS');
BEGIN
    SELECT * INTO v_cf FROM YF_MZCF00 WHERE CFLSH0 = v_no::bpchar FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION '找不到处方"%"', v_no;
    END IF;
    IF COALESCE(v_cf.CFZT00, '0') <> '1' THEN
        RAISE EXCEPTION '该处方不是收过费且未发药状态无法作冲销操作！';
    END IF;
    IF EXISTS (SELECT 1 FROM YF_MZCF00 WHERE BCCFH0 = v_no::bpchar AND CFZJE0 < 0) THEN
        RAISE EXCEPTION '处方"%"已经冲销过，不能再冲销！', v_no;
    END IF;
    v_ids := ARRAY(SELECT trim(c)::numeric FROM unnest(string_to_array(COALESCE(PS_CFID00, ''), '*')) c
                    WHERE trim(c) ~ '^[0-9]+$');
    SELECT ZWXM00 INTO v_name FROM BM_YGBM00 WHERE YGBH00 = P_CZYBH0;

    v_cancel := SF_YK_GETLSH('MZYF_MZCFH');
    INSERT INTO YF_MZCF00
    SELECT (jsonb_populate_record(NULL::YF_MZCF00, to_jsonb(c) || jsonb_build_object(
                'cflsh0', v_cancel, 'cfzt00', '0', 'djh000', 0, 'cfzje0', -COALESCE(c.CFZJE0, 0), 'bccfh0', v_no,
                'czy000', P_CZYBH0, 'srrq00', v_now_d, 'srsj00', v_now_t))).*
      FROM YF_MZCF00 c WHERE c.CFLSH0 = v_no::bpchar;
    INSERT INTO YF_MZCFMX
    SELECT (jsonb_populate_record(NULL::YF_MZCFMX, to_jsonb(m) || jsonb_build_object(
                'cfid00', nextval('SQ_YS_CFMX00_CFID00'), 'cflsh0', v_cancel, 'ypzsl0', -COALESCE(m.YPZSL0, 0),
                'zfje00', NULL))).*
      FROM YF_MZCFMX m
     WHERE m.CFLSH0 = v_no::bpchar AND (cardinality(v_ids) = 0 OR m.CFID00 = ANY (v_ids))
     ORDER BY m.CFID00;

    P_OUT_CFLSH0 := '';
    IF COALESCE(P_SFCP, 0) = 1 THEN
        v_copy := SF_YK_GETLSH('MZYF_MZCFH');
        INSERT INTO YS_CFXXB0
        SELECT (jsonb_populate_record(NULL::YS_CFXXB0, to_jsonb(h) || jsonb_build_object(
                    'cflsh0', v_copy, 'srrq00', v_now_d, 'srsj00', v_now_t))).*
          FROM YS_CFXXB0 h WHERE h.CFLSH0 = v_no::bpchar;
        v_old := ARRAY(SELECT CFID00 FROM YS_CFMX00
                        WHERE CFLSH0 = v_no::bpchar AND (cardinality(v_ids) = 0 OR CFID00 = ANY (v_ids)) ORDER BY CFID00);
        v_new := ARRAY(SELECT nextval('SQ_YS_CFMX00_CFID00') FROM generate_series(1, cardinality(v_old)));
        INSERT INTO YS_CFMX00
        SELECT (jsonb_populate_record(NULL::YS_CFMX00, to_jsonb(d) || jsonb_build_object(
                    'cfid00', i.new, 'cflsh0', v_copy))).*
          FROM YS_CFMX00 d JOIN unnest(v_old, v_new) AS i(old, new) ON i.old = d.CFID00 WHERE d.CFLSH0 = v_no::bpchar;
        INSERT INTO YF_MZCF00
        SELECT (jsonb_populate_record(NULL::YF_MZCF00, to_jsonb(c) || jsonb_build_object(
                    'cflsh0', v_copy, 'cfzt00', '0', 'djh000', 0, 'bccfh0', v_no, 'czy000', P_CZYBH0,
                    'srrq00', v_now_d, 'srsj00', v_now_t))).*
          FROM YF_MZCF00 c WHERE c.CFLSH0 = v_no::bpchar;
        INSERT INTO YF_MZCFMX
        SELECT (jsonb_populate_record(NULL::YF_MZCFMX, to_jsonb(m) || jsonb_build_object(
                    'cfid00', i.new, 'cflsh0', v_copy, 'zfje00', NULL))).*
          FROM YF_MZCFMX m JOIN unnest(v_old, v_new) AS i(old, new) ON i.old = m.CFID00 WHERE m.CFLSH0 = v_no::bpchar;
        P_OUT_CFLSH0 := v_copy;
    END IF;
END;
$$;

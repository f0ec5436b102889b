-- SF_YS_LYLJS0: the total quantity of a prescription line, in the prescription unit, as
-- text. p_mcsl00 the dose (in the drug's dose unit), p_z2j000 how many dose units one
-- prescription unit holds, p_pcid00 the frequency (its times per period ZQCS00), p_zqs000
-- the number of periods, p_f2j000 the pharmacy's dispensing factor (1: none); the
-- patient, special-disease flag and visit are taken for rules of the hospital and do not
-- change the quantity here. The doses of all periods are summed and rounded up to whole
-- prescription units; a frequency that is unknown counts one time a period. A herb (drug
-- class "2") is dosed for one whole 剂 and its periods are the doses (剂数): the times a
-- day the decoction is taken divide that 剂 and do not multiply the herb. Empty when the
-- dose or the factor is missing.
CREATE OR REPLACE FUNCTION SF_YS_LYLJS0(p_ypnm00 text, p_mcsl00 numeric, p_z2j000 numeric, p_pcid00 text,
                                        p_zqs000 integer, p_brid00 numeric, p_sftsbz text, p_f2j000 numeric,
                                        p_ghid00 numeric) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_times numeric;
    v_total numeric;
BEGIN
    IF p_mcsl00 IS NULL OR p_z2j000 IS NULL OR p_z2j000 <= 0 THEN
        RETURN NULL;
    END IF;
    IF EXISTS (SELECT 1 FROM BM_YD0000 WHERE YPNM00 = CASE WHEN trim(p_ypnm00) ~ '^[0-9]+$' THEN trim(p_ypnm00)::numeric END
                  AND LBBH00 = '2') THEN
        v_times := 1;
    ELSE
        SELECT ZQCS00 INTO v_times FROM BM_PC0000 WHERE PCID00 = p_pcid00;
    END IF;
    v_total := ceil(p_mcsl00 * COALESCE(NULLIF(v_times, 0), 1) * GREATEST(COALESCE(p_zqs000, 0), 0) / p_z2j000);
    RETURN v_total::text;
END;
$$;

-- SP_YS_SAVEBSL(PBRID00 patient, PGHID00 visit, PMZBZ00 '0' outpatient, PSFYF00 pregnant,
-- PSFBR00 lactating, PSFGG00 liver impaired, PSFSG00 kidney impaired, PCZY000 operator,
-- OUT PERRMSG): the special physiology chosen at the registration stored for the visit as
-- its class '4' rows of BM_BRGMXX, the rows the drug reviews and the allergy window read.
-- A flag "1" keeps the state's valid row (its change columns touched) or adds one (codes
-- "001" 孕妇, "002" 哺乳期, "003" 肝功能不全, "005" 肾功能不全); a flag "0" revokes the
-- valid rows of the state (liver "003"/"004", kidney "005"/"006"). Failure is told in
-- PERRMSG (an unknown patient, a visit not registered for him, a flag other than "0"/"1",
-- any database error), with nothing of this call written; the caller rolls its unit back.
-- Never commits.
CREATE OR REPLACE FUNCTION SP_YS_SAVEBSL(
    PBRID00 numeric, PGHID00 numeric, PMZBZ00 text,
    PSFYF00 text, PSFBR00 text, PSFGG00 text, PSFSG00 text, PCZY000 numeric,
    OUT PERRMSG text)
LANGUAGE plpgsql AS $$
DECLARE
    flags text[] := ARRAY[COALESCE(PSFYF00, '0'), COALESCE(PSFBR00, '0'),
                          COALESCE(PSFGG00, '0'), COALESCE(PSFSG00, '0')];
    groups text[] := ARRAY['001', '002', '003,004', '005,006'];
    names text[] := ARRAY['孕妇', '哺乳期', '肝功能不全', '肾功能不全'];
    mzbz text := COALESCE(NULLIF(trim(PMZBZ00), ''), '0');
    codes text[];
    i int;
BEGIN
    PERRMSG := NULL;
    IF PBRID00 IS NULL OR PGHID00 IS NULL OR PGHID00 <= 0 THEN
        PERRMSG := '病人或就诊号为空，不能生成病生理数据！';
        RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM SF_BRXXB0 WHERE GHID00 = PGHID00 AND BRID00 = PBRID00) THEN
        PERRMSG := '就诊号' || PGHID00 || '不是该病人的挂号，不能生成病生理数据！';
        RETURN;
    END IF;
    FOR i IN 1..4 LOOP
        IF flags[i] NOT IN ('0', '1') THEN
            PERRMSG := '病生理标志"' || flags[i] || '"无效，只能是0或1！';
            RETURN;
        END IF;
    END LOOP;
    BEGIN
        FOR i IN 1..4 LOOP
            codes := string_to_array(groups[i], ',');
            IF flags[i] = '1' THEN
                UPDATE BM_BRGMXX
                   SET XGRQ00 = to_char(localtimestamp, 'YYYYMMDD'),
                       XGSJ00 = to_char(localtimestamp, 'HH24:MI:SS'), XGR000 = PCZY000
                 WHERE BRID00 = PBRID00 AND GHID00 = PGHID00 AND MZBZ00 = mzbz::bpchar AND JLFL00 = '4'
                   AND SFYX00 = 'Y' AND trim(DM0000) = ANY (codes);
                IF NOT FOUND THEN
                    INSERT INTO BM_BRGMXX (ID0000, BRID00, GHID00, MZBZ00, JLFL00, DM0000, MC0000,
                                           LRRQ00, LRSJ00, CZY000, SFYX00)
                    VALUES (nextval('SQ_BM_BRGMXX_ID0000'), PBRID00, PGHID00, mzbz, '4', codes[1], names[i],
                            to_char(localtimestamp, 'YYYYMMDD'), to_char(localtimestamp, 'HH24:MI:SS'),
                            PCZY000, 'Y');
                END IF;
            ELSE
                UPDATE BM_BRGMXX
                   SET SFYX00 = 'N', XGRQ00 = to_char(localtimestamp, 'YYYYMMDD'),
                       XGSJ00 = to_char(localtimestamp, 'HH24:MI:SS'), XGR000 = PCZY000
                 WHERE BRID00 = PBRID00 AND GHID00 = PGHID00 AND MZBZ00 = mzbz::bpchar AND JLFL00 = '4'
                   AND SFYX00 = 'Y' AND trim(DM0000) = ANY (codes);
            END IF;
        END LOOP;
    EXCEPTION WHEN OTHERS THEN
        PERRMSG := SQLERRM;
    END;
END;
$$;

-- SF_YF_TSBZYPXZTS(P_YPNM00, P_BH0000, P_YBZXLB): why the drug P_YPNM00 may not be given
-- under the insurance special disease P_BH0000 of centre class P_YBZXLB (the drug is not
-- in the disease's list, SF_YS_TSBZYPZML); empty when it may. The prescription pages
-- refuse the drug with this text. Reads only.
CREATE OR REPLACE FUNCTION SF_YF_TSBZYPXZTS(P_YPNM00 numeric, P_BH0000 text, P_YBZXLB text)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_drug text;
    v_disease text;
BEGIN
    IF trim(COALESCE(P_BH0000, '')) = '' OR trim(COALESCE(P_YBZXLB, '')) = ''
       OR SF_YS_TSBZYPZML(P_YPNM00, P_BH0000, P_YBZXLB) THEN
        RETURN '';
    END IF;
    SELECT trim(YPMC00) INTO v_drug FROM BM_YD0000 WHERE YPNM00 = P_YPNM00;
    SELECT trim(MC0000) INTO v_disease FROM BM_TSBZB0 WHERE YBZXLB = trim(P_YBZXLB) AND BH0000 = trim(P_BH0000);
    RETURN '药品"' || COALESCE(v_drug, P_YPNM00::text) || '"不在特殊病种"' || COALESCE(v_disease, trim(P_BH0000))
           || '"的用药目录中，不能开具！';
END;
$$;

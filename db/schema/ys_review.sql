-- What the drug-review services are sent of a visit besides its prescriptions.

-- VW_YS_BRZDXX_TYTJK: the diagnoses of a visit for the TYT review request: the visit
-- GHID00, the code ICD900, the name ZDMC00 and the category ZZDBZ0 ("3" main, "4" other,
-- "5" subordinate; TCM "1" disease, "2" syndrome), western diagnoses first, in entry order.
CREATE OR REPLACE VIEW VW_YS_BRZDXX_TYTJK AS
SELECT d.GHID00, d.GHH000, trim(d.ICD900) AS ICD900, trim(d.ZDMC00) AS ZDMC00, d.ZZDBZ0, d.SFXYZD, d.ZDXXID
  FROM YS_BRZDXX d
 ORDER BY d.GHID00, d.SFXYZD DESC, d.ZDXXID;

-- VW_YS_BRZZXX_TYTJK: the pathophysiological (JLFL00 "0") and special physiological
-- (JLFL00 "4") states of a patient's visits (BM_BRGMXX) for the TYT review request: the
-- code DM0000 and the name MC0000 with the row's visit, patient, outpatient mark and
-- validity, in entry order.
CREATE OR REPLACE VIEW VW_YS_BRZZXX_TYTJK AS
SELECT g.ID0000, g.BRID00, g.GHID00, g.MZBZ00, g.JLFL00, trim(g.DM0000) AS DM0000, trim(g.MC0000) AS MC0000, g.SFYX00
  FROM BM_BRGMXX g
 WHERE g.JLFL00 IN ('0', '4')
 ORDER BY g.ID0000;

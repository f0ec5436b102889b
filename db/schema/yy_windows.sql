-- Views and tables of the appointment statistics, the doctor-side registration, the fee
-- correction and the registration fee's treatment items.

-- vw_sf_yysfxm: what a charge item costs the patient in cash (ZFJE00), by charge item.
-- The appointment edit window asks whether the account's usable balance covers the
-- appointment fee item (WsParams.YY_YYSFXMID).
CREATE VIEW vw_sf_yysfxm AS
SELECT SFXMID, XMMC00, COALESCE(SFJE00, 0) AS ZFJE00
  FROM BM_YYSFXM;

-- VW_YS_GETZLDXX: one row per request (YJDJH0) for the printed execution sheet of a
-- treatment item: the patient (name, sex, age text, record number), the visit's
-- registration number, the item with its quantity, unit and amount, the ordering doctor
-- and department, the executing department, when it was ordered, and its state. The
-- reprint adds its mark BDBZ00 ("补打" or a blank).
CREATE VIEW VW_YS_GETZLDXX AS
SELECT y.YJDJH0, y.BRID00, y.ZYGHID AS GHID00, y.ZYHGHH AS GHH000, y.BRXM00, y.XB0000,
       CASE WHEN y.CSRQ00 ~ '^[0-9]{8}$'
            THEN extract(year FROM age(to_date(COALESCE(y.KDRQ00, to_char(localtimestamp, 'YYYYMMDD')), 'YYYYMMDD'),
                                       to_date(y.CSRQ00, 'YYYYMMDD')))::int || '岁' END AS NL0000,
       trim(p.BRBLH0) AS BRBLH0,
       y.ZLXMID, y.ZLXMJC, y.SL0000, y.DW0000, y.ZJE000,
       y.KDYS00, y.KDYSXM, y.KDKSBH, kd.BMMC00 AS KDKSMC, y.YJKSBH, zx.BMMC00 AS YJKSMC,
       y.KDRQ00, y.KDSJ00, y.XMZT00, y.ZDMC00, y.BZ0000
  FROM YJ_YW0000 y
  LEFT JOIN BM_BRXXB0 p ON p.BRID00 = y.BRID00
  LEFT JOIN BM_BMBM00 kd ON kd.BMBH00 = y.KDKSBH
  LEFT JOIN BM_BMBM00 zx ON zx.BMBH00 = y.YJKSBH;

-- VW_YS_GETJCSSZLXX: an exam, operation or treatment request as its printed request form
-- "诊疗申请单" shows it: the request's own columns, the ordering (KDKSMC) and executing
-- (YJKSMC) departments' names, and the patient's birth date, phone and home address.
CREATE VIEW VW_YS_GETJCSSZLXX AS
SELECT y.*, kd.BMMC00 AS KDKSMC, zx.BMMC00 AS YJKSMC, p.BRCSRQ, p.BRDH00, p.BRJTDZ
  FROM YJ_YW0000 y
  LEFT JOIN BM_BRXXB0 p ON p.BRID00 = y.BRID00
  LEFT JOIN BM_BMBM00 kd ON kd.BMBH00 = y.KDKSBH
  LEFT JOIN BM_BMBM00 zx ON zx.BMBH00 = y.YJKSBH;

-- What 吴秀英's stored western prescription (900012, 0000000901) prints with: the usage of
-- its line in the pharmacy's copy and the visit's diagnosis, so that the print shows a
-- prescription as the pharmacy expects it (the sheet's "打印(&P)" previews it as a
-- reprint). The department prints prescriptions with the record (YS_MZCFSFTD "7"), which
-- also switches the sheets' print buttons on.
UPDATE YF_MZCFMX SET YPYFMC = '口服', PCMC00 = '每日三次', CSL000 = 0.5, JLDW00 = 'g', YYSJ00 = 5, YYSJDW = '天'
 WHERE CFID00 = 90101;
INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMC00, JZYS00, JZYSXM, JZKS00, SFYZ00, SFXYZD,
                       ZDRQ00, ZDSJ00)
SELECT nextval('SQ_YS_BRZDXX_ZDXXID'), r.GHID00, r.GHH000, '3', 'J20.9', '急性支气管炎', 1001, '张明', 101, '0', '1',
       r.GHRQ00, '08:18:00'
  FROM SF_BRXXB0 r
 WHERE r.GHH000 = '900012';
INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00, BZ0000) VALUES
    ('YS_MZCFSFTD', '7', '8', '门诊处方随病历打印');

-- Demo rows of the workload statistics (统计 → 医师工作量, 科室工作量, 全院工作量): the
-- invoice categories of the demo charge items, and charge documents with their lines on
-- the visits 张明 (1001) saw today (880001, 880002) and a month ago (880012), one of them
-- with the refund of a test, so that the fee summary and the items show figures; drugs are charged
-- under 西药费 (9999999997). Document numbers 990001.. stay clear of the desk's sequence.

INSERT INTO BM_FPXM00 (FPXMID, BH0000, XMMC00) VALUES
    (1, '01', '检查费'),
    (2, '02', '化验费'),
    (3, '03', '治疗费'),
    (4, '04', '西药费');
UPDATE BM_YYSFXM SET MZFPID = CASE WHEN SFXMID IN (2, 3, 21, 22, 23) THEN 2
                                   WHEN SFXMID = 9 THEN 1 ELSE 3 END;
INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (9999999997, '西药费', 4) ON CONFLICT DO NOTHING;

INSERT INTO SF_BRFY00 (DJH000, BRID00, BRFB00, MZID00, MZH000, HJJE00, CZYKS0, CZYXM0, CZRQ00, CZSJ00)
SELECT d.DJH000, r.BRID00, 1, r.GHID00, r.GHH000, d.HJJE00, 101, '收费员', r.GHRQ00, d.CZSJ00
  FROM (VALUES (990001, 880001, 27.00, '09:10:00'), (990002, 880002, 70.00, '09:40:00'),
               (990003, 880002, -10.00, '10:05:00'), (990004, 880012, 45.50, '10:00:00'))
       AS d(DJH000, GHID00, HJJE00, CZSJ00)
  JOIN SF_BRXXB0 r ON r.GHID00 = d.GHID00;

INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, KDKS00, KDYS00,
                       ZXKS00, ZXYS00, CZRQ00, CZSJ00, ZXRQ00, ZXSJ00)
SELECT f.DJH000, l.XH0000, l.XMBH00, l.XMMC00, NULL, l.XMDW00, l.XMDJ00, l.XMSL00, l.XMDJ00 * l.XMSL00, 101, 1001,
       l.ZXKS00, l.ZXYS00, f.CZRQ00, f.CZSJ00, f.CZRQ00, f.CZSJ00
  FROM (VALUES (990001, 1, 1, '采血费', '次', 2.00, 1, 101, 1002),
               (990001, 2, 2, '白细胞计数', '项', 5.00, 1, 101, 1002),
               (990001, 3, 9999999997, '西药费', '元', 20.00, 1, 101, NULL),
               (990002, 1, 9, 'DR摄影', '次', 60.00, 1, 101, 1002),
               (990002, 2, 21, '尿液常规检查', '次', 10.00, 1, 101, 1002),
               (990003, 1, 21, '尿液常规检查', '次', 10.00, -1, 101, 1002),
               (990004, 1, 10, '清创缝合术', '次', 30.00, 1, 101, 1001),
               (990004, 2, 9999999997, '西药费', '元', 15.50, 1, 101, NULL))
       AS l(DJH000, XH0000, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, ZXKS00, ZXYS00)
  JOIN SF_BRFY00 f ON f.DJH000 = l.DJH000;

-- Demo rows of the prescription pages: the doctor's copy of 吴秀英's uncharged western
-- prescription (its pharmacy copy is 80_money.sql's), and an uncharged herbal prescription
-- of 张明's first patient (registration 900011) with both copies, so that the western and
-- herbal sheets show a stored prescription when those visits are opened.

INSERT INTO YS_CFXXB0 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, DJH000, BRLB00, YSGZH0, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, ZYTS00, ZYDJS0, ZYMRCS, BZID00, CFZT00, FJFDJH, CZY000, SRRQ00, SRSJ00,
                       CFZJE0, TSYS00)
SELECT '0000000901', 401, r.GHID00, r.GHH000, r.BRID00, r.XM0000, r.XB0000, 0, 1, 1001, 101, 101, '0', '0', 1, 0, 0, 0,
       '1', 0, 1001, r.GHRQ00, '08:20:00', 25.00, -1
  FROM SF_BRXXB0 r
 WHERE r.GHH000 = '900012';
INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YFID00, PCID00, CSL000, JLDW00, YYSJ00, YYSJDW,
                       ZB0000, SFZBY0, YPZSL0, CFDW00, ZHL000, YBLB00, THBZ00, ZXCS00, TSYS00, ZFFSBZ)
VALUES (90101, '0000000901', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.50, '1', 'TID', 0.5, 'g', 5, '天', '1', 'N', 2,
        '盒', 6, '4', '0', 0, -1, 'N');

INSERT INTO YS_CFXXB0 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, DJH000, BRLB00, YSGZH0, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, ZYTS00, ZYDJS0, ZYMRCS, BZID00, CFZT00, FJFDJH, CZY000, SRRQ00, SRSJ00,
                       CFZJE0, ZYSFJJ, ZYSFNJ, ZYNJJL, ZYMRJS, DYCJSL, DYCJQL, DECJSL, DECJQL, TSYS00)
SELECT '0000000902', 402, r.GHID00, r.GHH000, r.BRID00, r.XM0000, r.XB0000, 0, 1, 1001, 101, 101, '2', '0', 5, 0, 2, 0,
       '1', 0, 1001, r.GHRQ00, '08:05:00', 18.00, 'N', 'Y', 150, 1, 400, 150, 300, 150, -1
  FROM SF_BRXXB0 r
 WHERE r.GHH000 = '900011';
INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YFID00, PCID00, CSL000, JLDW00, ZJYFID, SFZBY0,
                       YPZSL0, CFDW00, YBLB00, THBZ00, TSYS00, ZFFSBZ)
VALUES (90201, '0000000902', 3001, '黄芪', '饮片', 0.12, '6', 'BID', 15, 'g', '6', 'N', 75, 'g', '5', '0', -1, 'N'),
       (90202, '0000000902', 3002, '当归', '饮片', 0.18, '6', 'BID', 10, 'g', '6', 'N', 50, 'g', '5', '0', -1, 'N');
INSERT INTO YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, DJH000, YSGZH0, YSXM00,
                       SSKS00, GHKS00, ZYTS00, YPDLBH, CFXZ00, CFZT00, CZY000, SRRQ00, SRSJ00, CFZJE0, ZYMRCS)
SELECT '0000000902', 402, r.GHID00, r.GHH000, r.BRID00, r.XM0000, r.XB0000, r.CSRQ00, 0, 1001, '张明', 101, 101, 5,
       '2', '0', '0', 1001, r.GHRQ00, '08:05:00', 18.00, 2
  FROM SF_BRXXB0 r
 WHERE r.GHH000 = '900011';
INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPYFMC, PCMC00, CSL000, JLDW00, ZJYFMC,
                       YPZSL0, CFDW00, CXBZ00, SFXS00, SFZBY0, THBZ00, YBLB00)
VALUES (90201, '0000000902', 3001, '黄芪', '饮片', 0.12, '煎服', '每日两次', 15, 'g', '煎服', 75, 'g', 'Z', 'Y', 'N', '0', '5'),
       (90202, '0000000902', 3002, '当归', '饮片', 0.18, '煎服', '每日两次', 10, 'g', '煎服', 50, 'g', 'Z', 'Y', 'N', '0', '5');
SELECT setval('SQ_YS_CFMX00_CFID00', 90300);

-- 内科's prescriptions go to the western pharmacy (western and patent drugs) and the herbal
-- pharmacy.
INSERT INTO XT_YFFWFX (SLBMBH, YFBMBH, YPDLBH, MRBZ00) VALUES
    (101, 401, '0', '1'),
    (101, 401, '1', '1'),
    (101, 402, '2', '1');

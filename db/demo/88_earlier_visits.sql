-- 王丽娟 (300014, today's registration 900014 with 张明) came three times before, 75, 40
-- and 12 days ago, each time with a cold: a follow-up record and a western prescription
-- of the western pharmacy, dispensed. In the encounter window 上一方 steps back through
-- those prescriptions, and on a new prescription 上一方 quotes them into it.

INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHLBMC, GHKS00, JZKS00, JZYS00,
                       JZYSXM, JZRQ00, JZSJ00, SFCZ00, BRBLH0, XM0000, XB0000, CSRQ00, FBMC00)
SELECT v.ghid, v.ghid::text, 300014, '0', '2', to_char(current_date - v.days, 'YYYYMMDD'), '09:00:00', 1, '普通门诊',
       101, 101, 1001, '张明', to_char(current_date - v.days, 'YYYYMMDD'), '09:10:00', v.sfcz, '0000300014', '王丽娟',
       '女', '19851111', '自费'
  FROM (VALUES (880141, 75, '0'), (880142, 40, '1'), (880143, 12, '1')) AS v(ghid, days, sfcz);

INSERT INTO YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000, JZYS00, SJYS00, JZRQSJ, CZRQ00, CZSJ00, JZYSXM, SFCZ00, SFHC00)
SELECT nextval('SQ_YS_BRBQB0_BRBQID'), v.ghid, v.ghid::text, v.zs, 1001, 0,
       to_char(current_date - v.days, 'YYYYMMDD') || '0910', to_char(current_date - v.days, 'YYYYMMDD'), '09:20:00',
       '张明', v.sfcz, '0'
  FROM (VALUES (880141, 75, '1', '咽痛、发热两天'), (880142, 40, '0', '咳嗽一周'),
               (880143, 12, '0', '鼻塞流涕三天')) AS v(ghid, days, sfcz, zs);

INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMC00, JZYS00, JZYSXM, JZKS00, SFYZ00, SFXYZD, ZDRQ00,
                       ZDSJ00)
SELECT nextval('SQ_YS_BRZDXX_ZDXXID'), v.ghid, v.ghid::text, '3', v.icd, v.name, 1001, '张明', 101, '0', '1',
       to_char(current_date - v.days, 'YYYYMMDD'), '09:15:00'
  FROM (VALUES (880141, 75, 'J06.9', '急性上呼吸道感染'), (880142, 40, 'J20.9', '急性支气管炎'),
               (880143, 12, 'J06.9', '急性上呼吸道感染')) AS v(ghid, days, icd, name);

-- The prescriptions: 911 amoxicillin and ibuprofen in one group, 912 cefuroxime, 913
-- cefixime and paracetamol.
INSERT INTO YS_CFXXB0 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, DJH000, BRLB00, YSGZH0, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, ZYTS00, ZYDJS0, ZYMRCS, BZID00, CFZT00, FJFDJH, CZY000, SRRQ00, SRSJ00,
                       CFZJE0, TSYS00)
SELECT v.no, 401, v.ghid, v.ghid::text, 300014, '王丽娟', '女', 0, 1, 1001, 101, 101, '0', '0', 1, 0, 0, 0, '1', 0, 1001,
       to_char(current_date - v.days, 'YYYYMMDD'), '09:18:00', v.amount, -1
  FROM (VALUES ('0000000911', 880141, 75, 40.80), ('0000000912', 880142, 40, 35.60),
               ('0000000913', 880143, 12, 34.50)) AS v(no, ghid, days, amount);
INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YFID00, PCID00, CSL000, JLDW00, YYSJ00, YYSJDW,
                       ZB0000, SFZBY0, YPZSL0, CFDW00, ZHL000, YBLB00, THBZ00, ZXCS00, TSYS00, ZFFSBZ)
VALUES (91101, '0000000911', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.50, '1', 'TID', 0.5, 'g', 5, '天', '1', 'N', 2, '盒',
        6, '4', '0', 0, -1, 'N'),
       (91102, '0000000911', 1006, '布洛芬缓释胶囊', '0.3g*20粒', 15.80, '1', 'TID', 0.3, 'g', 5, '天', '1', 'N', 1,
        '盒', 6, '4', '0', 0, -1, 'N'),
       (91201, '0000000912', 1003, '头孢呋辛酯片', '0.25g*12片', 35.60, '1', 'BID', 0.25, 'g', 6, '天', NULL, 'N', 1,
        '盒', 3, '4', '0', 0, -1, 'N'),
       (91301, '0000000913', 1002, '头孢克肟分散片', '0.1g*6片', 28.00, '1', 'BID', 0.1, 'g', 3, '天', NULL, 'N', 1,
        '盒', 0.6, '4', '0', 0, -1, 'N'),
       (91302, '0000000913', 1007, '对乙酰氨基酚片', '0.5g*12片', 6.50, '1', 'TID', 0.5, 'g', 3, '天', NULL, 'N', 1,
        '盒', 6, '4', '0', 0, -1, 'N');
INSERT INTO YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, DJH000, YSGZH0, YSXM00,
                       SSKS00, GHKS00, ZYTS00, YPDLBH, CFXZ00, CFZT00, CZY000, SRRQ00, SRSJ00, CFZJE0, ZYMRCS)
SELECT c.CFLSH0, 401, c.GHID00, c.GHH000, 300014, '王丽娟', '女', '19851111', 0, 1001, '张明', 101, 101, 1, '0', '0', '2',
       1001, c.SRRQ00, c.SRSJ00, c.CFZJE0, 0
  FROM YS_CFXXB0 c
 WHERE c.CFLSH0 IN ('0000000911', '0000000912', '0000000913');
SELECT setval('SQ_YS_CFMX00_CFID00', greatest((SELECT last_value FROM SQ_YS_CFMX00_CFID00), 91400));
-- New prescriptions are numbered after the stored ones, as in a hospital that has been
-- writing them for years.
SELECT setval('SQ_YS_CFXXB0_CFLSH0', greatest((SELECT last_value FROM SQ_YS_CFXXB0_CFLSH0), 1000));

-- The day's outpatient work of 内科 (101): the registration categories, the
-- waiting categories, a triage desk for the consulting rooms, the doctors' schedules, a
-- dozen patients registered and waiting, and the desk's first messages.
--
-- "Today" is the day the demo database was built (./scripts/demo rebuilds it when db/
-- changes): the schedules cover that day and the two weeks after it, so the queue has its
-- patients on the build day and the booking window its periods for two weeks.
--
-- 张明 (1001) sees patients in 内科一诊室 (10101), 李芳 (1002) in 内科二诊室 (10102), all
-- day; both rooms are served by the desk 内科分诊台 (10901). Twelve patients (300011 …
-- 300022) wait: seven for 张明, five for 李芳; the first of 张明's is already called and
-- one of his is an elderly patient not yet placed in the main queue.

INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, GHDJ00, SFYX00, PY0000, WB0000) VALUES
    (1, '普通门诊', 1, 'Y', 'PTMZ', 'UAUY'),
    (2, '专家门诊', 2, 'Y', 'ZJMZ', 'AAUY'),
    (3, '急诊', 1, 'Y', 'JZ', 'QY');

-- The fees of 普通门诊 and 专家门诊 are 40_checks.sql's.
INSERT INTO SF_GHLBFY (LBBH00, XMBH00, XMMC00, DJ0000, SL0000, YDJMBZ) VALUES
    (3, 1, '挂号费', 1.00, 1, '0'),
    (3, 4, '急诊诊查费', 6.00, 1, '0');

INSERT INTO BM_HZLB00 (HZLB00, HZLBMC) VALUES
    (1, '普通'),
    (2, '老年'),
    (3, '军人');

INSERT INTO BM_CKBM00 (CKBH00, CKMC00, BMBH00, ZT0000, FLAG00, PBLX00, JQBH00) VALUES
    (10901, '内科分诊台', 101, '0', '3', '0', NULL);

INSERT INTO BM_CKDY00 (DCKBH0, SCKBH0) VALUES
    (10101, 10901),
    (10102, 10901),
    (10103, 10901);

-- The schedules: today and the next 14 days, all day, 30 registrations and 8 appointment
-- places each. GHHBID is the day's offset times 10 plus 1 (张明) or 2 (李芳).
INSERT INTO SF_YSGHHB (GHHBID, GHKSBH, GHYSBH, GHLBBH, GHLBMC, GHMZSJ, GHQSSJ, GHJSSJ, PBLX00, GHXHS0, YYXHS0,
                       GHYGHS, GHYYHS, SFZJGH, TZBZ00, SFJZJH, GHHZCK, KSPBFZ, PBFZMC)
SELECT d * 10 + s.n, 101, s.doctor, CASE WHEN s.doctor = 1002 THEN 2 ELSE 1 END,
       CASE WHEN s.doctor = 1002 THEN '专家门诊' ELSE '普通门诊' END,
       to_char(current_date + d, 'YYYYMMDD'), '08:00:00', '17:30:00', '0', 30, 8,
       CASE WHEN d = 0 THEN CASE WHEN s.doctor = 1001 THEN 7 ELSE 5 END ELSE 0 END, 0, '0', '0', '0', s.room, 1, '内科'
  FROM generate_series(0, 14) AS d
 CROSS JOIN (VALUES (1, 1001, 10101), (2, 1002, 10102)) AS s(n, doctor, room);

INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, BRDH00, BRJTDZ) VALUES
    (300011, '0000300011', '周建华', '男', '19580214', '1', '13800000011', '鼓楼区杨桥路11号'),
    (300012, '0000300012', '吴秀英', '女', '19720830', '1', '13800000012', '台江区五一路12号'),
    (300013, '0000300013', '郑伟', '男', '19900105', '1', '13800000013', '仓山区首山路13号'),
    (300014, '0000300014', '王丽娟', '女', '19851111', '1', '13800000014', '晋安区福新路14号'),
    (300015, '0000300015', '冯志强', '男', '19400618', '1', '13800000015', '鼓楼区湖东路15号'),
    (300016, '0000300016', '陈静', '女', '19990321', '1', '13800000016', '台江区江滨路16号'),
    (300017, '0000300017', '褚国栋', '男', '19661009', '1', '13800000017', '仓山区盖山路17号'),
    (300018, '0000300018', '卫春梅', '女', '19780402', '1', '13800000018', '晋安区岳峰路18号'),
    (300019, '0000300019', '蒋海波', '男', '19880725', '1', '13800000019', '鼓楼区西洪路19号'),
    (300020, '0000300020', '沈玉兰', '女', '19631203', '1', '13800000020', '台江区宁化路20号'),
    (300021, '0000300021', '韩磊', '男', '20010916', '1', '13800000021', '仓山区则徐路21号'),
    (300022, '0000300022', '杨晓燕', '女', '19940228', '1', '13800000022', '晋安区长乐路22号');

-- Their registrations of today (numbers 900011 … 900022), registered from 07:40 on.
INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHLBMC, GHKS00, JZKS00,
                       JZYS00, JZYSXM, GHY000, GHYXM0, CZYKS0, GHHBID, SFCZ00, GHJE00, ZFJE00, HZLBMC, BRBLH0,
                       XM0000, XB0000, CSRQ00, FBMC00)
SELECT p.BRID00 + 600000, (p.BRID00 + 600000)::text, p.BRID00, '0', '1', to_char(current_date, 'YYYYMMDD'),
       to_char(time '07:40' + (p.BRID00 - 300011) * interval '3 minutes', 'HH24:MI:SS'),
       CASE WHEN p.BRID00 <= 300017 THEN 1 ELSE 2 END, CASE WHEN p.BRID00 <= 300017 THEN '普通门诊' ELSE '专家门诊' END,
       101, 101, CASE WHEN p.BRID00 <= 300017 THEN 1001 ELSE 1002 END,
       CASE WHEN p.BRID00 <= 300017 THEN '张明' ELSE '李芳' END, 1001, '挂号处', 101,
       CASE WHEN p.BRID00 <= 300017 THEN 1 ELSE 2 END, '0',
       CASE WHEN p.BRID00 <= 300017 THEN 5 ELSE 15 END, CASE WHEN p.BRID00 <= 300017 THEN 5 ELSE 15 END,
       CASE WHEN p.BRID00 = 300015 THEN '老年' ELSE '普通' END, p.BRBLH0, p.BRXM00, p.BRXB00, p.BRCSRQ, '自费'
  FROM BM_BRXXB0 p
 WHERE p.BRID00 BETWEEN 300011 AND 300022;

-- Their queue entries: numbered per doctor, placed in the department's main queue in the
-- order they came, except the elderly patient, who waits in his category.
INSERT INTO SF_HZBR00 (ID0000, GHH000, GHID00, BRID00, JZKS00, JZKSMC, GHYS00, GHYSXM, JZYS00, PBLX00, YSPBID,
                       HZRQ00, HZSJ00, HZZT00, HZLB00, HZXH00, HZXHMC, DLXH00, BJBZ00, JHCS00, JHRQ00, JHSJ00,
                       GHHZCK, PYSM00, WBSM00)
SELECT nextval('SQ_SF_HZBR00_ID0000'), r.GHH000, r.GHID00, r.BRID00, 101, '内科', r.JZYS00, r.JZYSXM, r.JZYS00, '0',
       r.GHHBID, r.GHRQ00, r.GHSJ00,
       CASE WHEN r.BRID00 = 300011 THEN '4' ELSE '0' END,
       CASE WHEN r.BRID00 = 300015 THEN 2 ELSE 1 END,
       row_number() OVER (PARTITION BY r.JZYS00 ORDER BY r.BRID00),
       lpad((row_number() OVER (PARTITION BY r.JZYS00 ORDER BY r.BRID00))::text, 3, '0'),
       CASE WHEN r.BRID00 = 300015 THEN NULL
            ELSE row_number() OVER (PARTITION BY (r.BRID00 = 300015) ORDER BY r.BRID00) END,
       '0', CASE WHEN r.BRID00 = 300011 THEN 1 ELSE 0 END,
       CASE WHEN r.BRID00 = 300011 THEN r.GHRQ00 END, CASE WHEN r.BRID00 = 300011 THEN '08:01:00' END,
       CASE WHEN r.BRID00 = 300011 THEN 10101 END,
       SF_YJ_GETPYSM(r.XM0000), SF_YJ_GETWBSM(r.XM0000)
  FROM SF_BRXXB0 r
 WHERE r.BRID00 BETWEEN 300011 AND 300022
 ORDER BY r.BRID00;

-- The desk has asked 张明 twice this morning; he has not read them yet.
INSERT INTO YS_XXJL00 (ID0000, HSBMBH, HSFZT0, YSYGBH, YSJZCK, YSBMBH, FSRQ00, FSSJ00, XXNR00, BZ0000, SFLL00)
VALUES (nextval('SQ_YS_XXJL00_ID0000'), 101, 10901, 1001, 10101, 101, to_char(current_date, 'YYYYMMDD'), '08:05:00',
        '周建华已在诊室门口候诊', '1', '0'),
       (nextval('SQ_YS_XXJL00_ID0000'), 101, 10901, 1001, 10101, 101, to_char(current_date, 'YYYYMMDD'), '08:12:00',
        '冯志强年纪大，请优先安排', '1', '0');

-- The doctors' group may work the waiting queue and raise today's session limits.
INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES
    ('8H01', 'YS_P_BRHZCL', '病人候诊处理', '8', '1'),
    ('8H02', 'YS_S_XGDRSHS', '修改当前应诊单元限号数', '8', '1');
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES
    ('8', 'MZYS', '8H01'),
    ('8', 'MZYS', '8H02');

-- Registrations made from now on take numbers above the demo's.
SELECT setval('SQ_SF_BRXXB0_GHID00', 1000000);
SELECT setval('SQ_SF_BRXXB0_GHH000', 1000000);

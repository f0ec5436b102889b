-- Demo rows of the encounter window (the schedules of the 内科 doctors are the queue's,
-- 70_queue.sql): two patients 张明 saw earlier today and one still waiting,
-- the waiting room 10100 that serves the 内科 rooms, doctor classes, diagnosis remarks,
-- frequencies, decoction methods, the places of the address picker (Tarnholm省 the
-- default province) and the appointment kinds of the record page. The schedule and the
-- visits are dated the day the demo database is built.

INSERT INTO BM_YSLB00 (YSLB00, YSLBMC, SCJKDJ) VALUES
    ('1', '主任医师', 'A'),
    ('2', '主治医师', 'B'),
    ('3', '住院医师', 'C');
UPDATE BM_YGBM00 SET YSLB00 = '1', GZDJ00 = '2', MZDJ00 = '1', DPDJ00 = '1', SJDJ00 = '1', KSSJB0 = '2'
 WHERE YGBH00 = 1001;
UPDATE BM_YGBM00 SET YSLB00 = '2' WHERE YGBH00 = 1002;

INSERT INTO BM_CKDY00 (DCKBH0, SCKBH0) VALUES
    (10100, 10101),
    (10100, 10102),
    (10100, 10103);

INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHLB00, JZYS00, JZKS00, JZRQ00) VALUES
    (880001, '880001', 300001, '1', '2', to_char(localtimestamp, 'YYYYMMDD'), 1, 1001, 101, to_char(localtimestamp, 'YYYYMMDD')),
    (880002, '880002', 300002, '1', '2', to_char(localtimestamp, 'YYYYMMDD'), 1, 1001, 101, to_char(localtimestamp, 'YYYYMMDD')),
    (880003, '880003', 300003, '1', '1', to_char(localtimestamp, 'YYYYMMDD'), 1, NULL, NULL, NULL);
-- A registration carries its patient as registered (the history lists show and search it).
UPDATE SF_BRXXB0 r SET XM0000 = p.BRXM00, XB0000 = p.BRXB00, CSRQ00 = p.BRCSRQ, BRBLH0 = p.BRBLH0
  FROM BM_BRXXB0 p
 WHERE p.BRID00 = r.BRID00 AND r.GHID00 IN (880001, 880002, 880003);

INSERT INTO BM_ZDMS00 (ZDMSH0, ZDMSMC) VALUES
    ('01', '待查'),
    ('02', '疑似'),
    ('03', '复诊');

INSERT INTO BM_PC0000 (PCID00, PCMC00, YXBZ00) VALUES
    ('QD', '每日一次', 'Y'),
    ('BID', '每日两次', 'Y'),
    ('TID', '每日三次', 'Y'),
    ('QN', '每晚一次', 'N');

INSERT INTO BM_YPZJYF (YFID00, ZJYFMC) VALUES
    ('01', '煎服'),
    ('02', '冲服'),
    ('03', '外用');

-- The places of the demo hospital's province, Tarnholm省 (the default of the address panel):
-- its cities with their counties and towns, the default city 安宁市 and its default
-- county 城关镇, and a few villages; a neighbouring province, and "外地" valid under any
-- province.
INSERT INTO BM_BRXXZD (XXZDID, MC0000, PY0000, WB0000, ZDLB00, FJDID0, SFYX00, SFMRZ0)
SELECT v.id, v.mc, SF_YJ_GETPYSM(v.mc), SF_YJ_GETWBSM(v.mc), v.lb, v.fj, 'Y', v.mr
  FROM (VALUES
    (1, 'Tarnholm省', 1, 0, '0'),
    (2, 'Velmor省', 1, 0, '1'),
    (11, '安宁市', 2, 1, '0'),
    (12, '清河市', 2, 1, '1'),
    (13, '临江市', 2, 1, '1'),
    (14, '石门市', 2, 1, '1'),
    (21, '北塘市', 2, 2, '1'),
    (111, '城关镇', 3, 11, '0'),
    (112, '河西镇', 3, 11, '1'),
    (113, '新华区', 3, 11, '1'),
    (114, '安宁县', 3, 11, '1'),
    (121, '清河区', 3, 12, '1'),
    (122, '柳林县', 3, 12, '1'),
    (131, '江北区', 3, 13, '1'),
    (132, '临江县', 3, 13, '1'),
    (141, '石门县', 3, 14, '1'),
    (211, '北塘区', 3, 21, '1'),
    (1111, '东街社区', 4, 111, '1'),
    (1112, '西街社区', 4, 111, '1'),
    (1121, '河西村', 4, 112, '1'),
    (1131, '新华社区', 4, 113, '1'),
    (1211, '柳林村', 4, 122, '1'),
    (9001, '外地', 2, 0, '1')) v(id, mc, lb, fj, mr);

INSERT INTO BM_TYZD00 (ZDMC00, BH0000, MC0000, NBBH00, BZ0000, XSXH00, YXBZ00) VALUES
    ('医生预约', '1', '指定日期复诊', '01', '0', 1, '1'),
    ('医生预约', '2', '一周后复诊', '02', '7', 2, '1'),
    ('医生预约', '3', '不预约', '03', '-1', 3, '1');

-- The encounter window shows the address panel with its other information.
INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00, BZ0000) VALUES
    ('YS_YSSFBJDZDXX', 'Y', '8', '就诊界面显示地址信息: Y 显示, M 整体地址, N 不显示'),
    ('YS_CFLR_QTXXMRDG', 'Y', '8', '就诊界面其他信息默认勾选');

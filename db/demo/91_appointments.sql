-- The appointment desk "预约挂号" of the demo: the coming schedules of 张明 and 李芳 (from
-- tomorrow) have twenty numbered slots each, ten minutes apart from 08:00; numbers 5 and
-- 10 are open to phone appointments, 3 and 4 are of the coloured kinds 2 and 3, 20 is
-- never offered (kind 6). 周建华 holds number 1 of 张明's schedule tomorrow.
INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00, BZ0000) VALUES
    ('YY_YYSFXMID', '1', '8', '预约收费项目: 0 时预约挂号窗口不能使用');

UPDATE SF_YSGHHB SET PJZZSJ = 10, HZQSXH = 1, DHYYMX = '5,10'
 WHERE GHMZSJ > to_char(current_date, 'YYYYMMDD')::bpchar;

INSERT INTO YS_HBHZXH (GHHBID, HZXH00, YYBZ00, HZQSSJ)
SELECT g.GHHBID, n, CASE n WHEN 3 THEN '2' WHEN 4 THEN '3' WHEN 20 THEN '6' ELSE '1' END,
       to_char(time '08:00' + (n - 1) * interval '10 minutes', 'HH24:MI')
  FROM SF_YSGHHB g
 CROSS JOIN generate_series(1, 20) AS n
 WHERE g.GHMZSJ > to_char(current_date, 'YYYYMMDD')::bpchar;

INSERT INTO SF_YYBRB0 (YYID00, GHHBID, YYH000, BRID00, BRXM00, BRDH00, YYLB00, YYRQ00, YYJSSJ, YYZT00, YYKSBH,
                       YYYGBH, YYYSBH, GHLB00, CZBZ00, CZRQ00, CZSJ00, DJRQ00, DJSJ00)
SELECT nextval('SQ_SF_YYBRB0_YYID00'), 11, 1, 300011, '周建华', '13800000011', '1',
       to_char(current_date + 1, 'YYYYMMDD'), '08:00:00', '0', 101, 1001, 1001, 1, '1',
       to_char(current_date, 'YYYYMMDD'), '09:00:00', to_char(current_date, 'YYYYMMDD'), '09:00:00';
UPDATE YS_HBHZXH SET BRID00 = 300011, BRXM00 = '周建华' WHERE GHHBID = 11 AND HZXH00 = 1;
UPDATE SF_YSGHHB SET GHYYHS = 1 WHERE GHHBID = 11;

INSERT INTO YY_YSJJ00 (YGBH00, XB0000, YSNL00, ZYTC00) VALUES
    (1001, '男', '45岁', '擅长高血压、冠心病及糖尿病的诊治。'),
    (1002, '女', '38岁', '擅长呼吸系统疾病与慢性咳嗽的诊治。');

-- The weekly duty roster of the demo's 内科: 张明 Monday to Friday mornings (stopped on
-- Wednesday), 李芳 Tuesday and Thursday afternoons, and the department's own session.
INSERT INTO SF_YSPBB0 (YSPBID, YSYGBH, YSKSBH, YSZC00, YSMZLB, YSZKMC, YSPBXQ, YSPBSJ, YSPBXH, YSYYH0, HZQSXH,
                       TZBZ00, WLYYS0, WLYYMX, DHYYS0, DHYYMX, PJZZSJ, PBLX00)
SELECT 100 + d, 1001, 101, '内科一诊室', '普通门诊', NULL, d, '08:00-11:30', 30, 8, 1,
       CASE WHEN d = 4 THEN '1' ELSE '0' END, 2, '19,20', 2, '5,10', 10, '0'
  FROM generate_series(2, 6) AS d;
INSERT INTO SF_YSPBB0 (YSPBID, YSYGBH, YSKSBH, YSZC00, YSMZLB, YSZKMC, YSPBXQ, YSPBSJ, YSPBXH, YSYYH0, HZQSXH,
                       TZBZ00, PJZZSJ, PBLX00) VALUES
    (203, 1002, 101, '内科二诊室', '专家门诊', '呼吸专科', 3, '14:00-17:30', 20, 6, 1, '0', 10, '0'),
    (205, 1002, 101, '内科二诊室', '专家门诊', '呼吸专科', 5, '14:00-17:30', 20, 6, 1, '0', 10, '0'),
    (300, NULL, 101, '内科候诊区', '普通门诊', NULL, 2, '08:00-17:30', 60, 0, 1, '0', 5, '1');

-- The appointment windows on the demo doctors' menus.
INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES
    ('8Y01', 'YS_YYGH00', '预约挂号', '8', '1'),
    ('8Y02', 'ActionYS_YYCX', '预约查询', '8', '1'),
    ('8Y03', 'YS_YSPBCX', '医生排班查询', '8', '1'),
    ('8Y04', 'YS_S_JZGHSJ', '急诊挂号时间段维护', '8', '1');
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES
    ('8', 'MZYS', '8Y01'), ('8', 'MZYS', '8Y02'), ('8', 'MZYS', '8Y03'), ('8', 'MZYS', '8Y04');

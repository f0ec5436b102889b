-- The appointment desk "预约挂号" of the demo: the coming schedules of 张明 and 李芳 (from
-- tomorrow) have twenty numbered slots each, ten minutes apart from 08:00; numbers 5 and
-- 10 are open to phone appointments, 3 and 4 are of the coloured kinds 2 and 3, 20 is
-- never offered (kind 6). 周建华 holds number 1 of 张明's schedule tomorrow.
INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00, BZ0000) VALUES
    ('YY_YYSFXMID', '1', '8', '预约收费项目: 0 时预约挂号窗口不能使用');

UPDATE SF_YSGHHB SET PJZZSJ = 10, HZQSXH = 1, DHYYMX = '5,10'
 WHERE GHMZSJ > to_char(current_date, 'YYYYMMDD');

INSERT INTO YS_HBHZXH (GHHBID, HZXH00, YYBZ00, HZQSSJ)
SELECT g.GHHBID, n, CASE n WHEN 3 THEN '2' WHEN 4 THEN '3' WHEN 20 THEN '6' ELSE '1' END,
       to_char(time '08:00' + (n - 1) * interval '10 minutes', 'HH24:MI')
  FROM SF_YSGHHB g
 CROSS JOIN generate_series(1, 20) AS n
 WHERE g.GHMZSJ > to_char(current_date, 'YYYYMMDD');

INSERT INTO SF_YYBRB0 (YYID00, GHHBID, YYH000, BRID00, BRXM00, BRDH00, YYLB00, YYRQ00, YYJSSJ, YYZT00, YYKSBH,
                       YYYGBH, YYYSBH, GHLB00, CZBZ00, CZRQ00, CZSJ00)
SELECT nextval('SQ_SF_YYBRB0_YYID00'), 11, 1, 300011, '周建华', '13800000011', '1',
       to_char(current_date + 1, 'YYYYMMDD'), '08:00:00', '0', 101, 1001, 1001, 1, '1',
       to_char(current_date, 'YYYYMMDD'), '09:00:00';
UPDATE YS_HBHZXH SET BRID00 = 300011, BRXM00 = '周建华' WHERE GHHBID = 11 AND HZXH00 = 1;
UPDATE SF_YSGHHB SET GHYYHS = 1 WHERE GHHBID = 11;

INSERT INTO YY_YSJJ00 (YGBH00, XB0000, YSNL00, ZYTC00) VALUES
    (1001, '男', '45岁', '擅长高血压、冠心病及糖尿病的诊治。'),
    (1002, '女', '38岁', '擅长呼吸系统疾病与慢性咳嗽的诊治。');

-- The demo hospital: one hospital, three clinical departments with their consulting
-- rooms, two registered machines and the system parameters the login reads.
--
-- The workstation started on the demo machine itself is machine 1 (127.0.0.1) and owns
-- room 10101; machines are not restricted (XT_SQIPDZ "N"), so a workstation whose host
-- name resolves to another address logs in as well. The bound room starts working at
-- login (YF_CKJRZTXG "Y").

INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, YYFZ00, FLAG00) VALUES
    ('100001', 'Tarnholm省人民医院', '省人民医院', '1', '1');

INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, PYSM00, WBSM00, BMXZ00, FLAG00, CZBZ00, YYID00, PXXH00) VALUES
    (101, '0101', '内科', 'nk', 'mt', '1', '1', '0', '100001', 1),
    (102, '0102', '外科', 'wk', 'qt', '1', '1', '0', '100001', 2),
    (103, '0103', '儿科', 'ek', 'qt', '1', '1', '0', '100001', 3);

INSERT INTO XT_SQIPDZ (JQBH00, IP0000, ZT0000) VALUES
    (1, '127.0.0.1', '0'),
    (2, '192.168.10.21', '0');

INSERT INTO BM_CKBM00 (CKBH00, CKMC00, BMBH00, ZT0000, FLAG00, PBLX00, JQBH00) VALUES
    (10101, '内科一诊室', 101, '2', '4', '0', 1),
    (10102, '内科二诊室', 101, '2', '4', '0', 2),
    (10103, '内科三诊室', 101, '2', '4', '0', NULL),
    (10201, '外科一诊室', 102, '2', '4', '0', NULL),
    (10202, '外科二诊室', 102, '2', '4', '0', NULL),
    (10301, '儿科一诊室', 103, '2', '4', '0', NULL);

INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00, BZ0000) VALUES
    ('YF_CKJRZTXG', 'Y', '999', '进入系统时诊室状态改为工作中'),
    ('XT_SQIPDZ', 'N', '999', '只允许登记的机器使用系统'),
    ('XT_MZYSPBDL', 'N', '999', '门诊医生按排班登录'),
    ('YS_PBSJZDLPBKS', 'N', '8', '按排班时间只能登录排班科室'),
    ('HT_SFQYXTXXTSGN', 'Y', '999', '启用系统消息提示 (演示消息见 70_messages.sql)'),
    ('HT_XTXXTSSJJG', '10000', '999', '系统消息提示间隔(毫秒)'),
    ('YS_BRJZYMSXYSGHQK', 'Y', '8', '就诊界面刷新医生挂号情况');

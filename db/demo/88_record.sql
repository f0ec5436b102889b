-- Demo rows of the record page: the tongue and pulse lists, 张明's record phrases and those
-- of 内科, the physical-exam items of 内科, the special-character palette, a section
-- template and a whole-record template of 张明's, and an earlier visit of 吴秀英 (a month
-- ago, 880012) with its record and its diagnosis by 张明, which today's follow-up record
-- of hers is prefilled from (YS_SFDZDCSYZD "Y") and 上一诊 shows.

INSERT INTO XT_ZD0000 (ZDBM00, DM0000, VALUE0) VALUES
    ('SZ0000', '01', '淡红'), ('SZ0000', '02', '红'), ('SZ0000', '03', '暗红'), ('SZ0000', '04', '淡白'),
    ('ST0000', '01', '薄白'), ('ST0000', '02', '薄黄'), ('ST0000', '03', '白腻'), ('ST0000', '04', '黄腻'),
    ('MX0000', '01', '弦'), ('MX0000', '02', '滑'), ('MX0000', '03', '细'), ('MX0000', '04', '数'),
    ('MX0000', '05', '浮');

INSERT INTO YS_BLDY00 (DYBH00, SYDXBH, DYMC00, CZY000, YXFW00, WBSM00, PYSM00, CJRQ00, CJSJ00) VALUES
    ('0', 1001, '张明', 1001, '0', ' ', ' ', to_char(current_date, 'YYYYMMDD'), '08:00:00'),
    ('001', 1001, '常用主诉', 1001, '0', ' ', ' ', to_char(current_date, 'YYYYMMDD'), '08:00:00'),
    ('002', 1001, '体格检查', 1001, '0', ' ', ' ', to_char(current_date, 'YYYYMMDD'), '08:00:00'),
    ('1', 101, '内科', 1001, '1', ' ', ' ', to_char(current_date, 'YYYYMMDD'), '08:00:00'),
    ('101', 101, '病史用语', 1001, '1', ' ', ' ', to_char(current_date, 'YYYYMMDD'), '08:00:00'),
    ('2', 0, (SELECT YYJC00 FROM XT_YYXX00 ORDER BY YYID00 LIMIT 1), 1001, '2', ' ', ' ',
     to_char(current_date, 'YYYYMMDD'), '08:00:00');
INSERT INTO YS_BLDYNR (DYBH00, DYMC00, SYDXBH) VALUES
    ('001', '咳嗽三天', 1001),
    ('001', '发热伴咽痛两天', 1001),
    ('001', '头晕一周', 1001),
    ('002', '双肺呼吸音清，未闻及干湿啰音', 1001),
    ('002', '心率齐，各瓣膜听诊区未闻及杂音', 1001),
    ('101', '无明显诱因', 101),
    ('101', '既往体健', 101);

INSERT INTO XT_TJXM00 (TJXMBH, TJXMMC, KSBMBH) VALUES
    ('1', '内科体检项目', 101),
    ('101', '一般情况', 101),
    ('10101', '神志清楚', 101),
    ('10102', '精神可', 101),
    ('102', '心肺', 101),
    ('10201', '双肺呼吸音清', 101),
    ('10202', '心律齐', 101);

INSERT INTO XT_TSZF00 (ZFJ000) VALUES (convert_to(
    '{\rtf1\ansi\ansicpg936\deff0\uc1{\fonttbl{\f0\fnil\fcharset134 \u23435?\u20307?;}}{\colortbl ;}' || E'\r\n' ||
    '\pard\plain\f0\fs24 \u8451? \u177? \u215? \u247? \u8593? \u8595? \u8804? \u8805? \u8240? \u946? \u8545? \u8546?\par' ||
    E'\r\n}\r\n', 'UTF8'));

-- 张明's section template for the physical examination, and his whole-record template of a
-- first visit with a cold.
INSERT INTO YS_BQDXMB (MBBH00, SYDXBH, MBMC00, YXFW00, MBLB00, CZY000, CJRQ00, CJSJ00, PYSM00, WBSM00) VALUES
    ('0', 1001, '张明单项模板', '0', '0', 1001, to_char(current_date, 'YYYYMMDD'), '08:00:00', ' ', ' '),
    ('00', 1001, '病史(初诊)', '0', '0', 1001, to_char(current_date, 'YYYYMMDD'), '08:00:00', ' ', ' '),
    ('01', 1001, '体格检查', '0', '1', 1001, to_char(current_date, 'YYYYMMDD'), '08:00:00', ' ', ' '),
    ('02', 1001, '辅助检查', '0', '2', 1001, to_char(current_date, 'YYYYMMDD'), '08:00:00', ' ', ' '),
    ('03', 1001, '处理', '0', '3', 1001, to_char(current_date, 'YYYYMMDD'), '08:00:00', ' ', ' '),
    ('04', 1001, '病情变化(复诊)', '0', '4', 1001, to_char(current_date, 'YYYYMMDD'), '08:00:00', ' ', ' ');
INSERT INTO YS_BQDXMB (MBBH00, SYDXBH, MBMC00, YXFW00, MBLB00, CZY000, CJRQ00, CJSJ00, PYSM00, WBSM00, MBNR00) VALUES
    ('0101', 1001, '上呼吸道感染查体', '0', '1', 1001, to_char(current_date, 'YYYYMMDD'), '08:00:00', ' ', ' ',
     convert_to('{\rtf1\ansi\ansicpg936\deff0\uc1{\fonttbl{\f0\fnil\fcharset134 \u23435?\u20307?;}}{\colortbl ;}' ||
                E'\r\n' || '\pard\plain\f0\fs22 \u21693?\u37096?\u20805?\u34880?\u65292?\plain\f0\fs22\b ' ||
                '\u25153?\u26691?\u20307?\u8544?\u24230?\u32959?\u22823?\plain\f0\fs22 \u12290?\par' || E'\r\n}\r\n',
                'UTF8'));

INSERT INTO YS_BQMB00 (MBID00, MBBH00, SYDXBH, MBMC00, CZY000, YXFW00, WBSM00, PYSM00, CJRQ00, CJSJ00) VALUES
    (nextval('SQ_YS_BQMB00_MBID00'), '0', 1001, '张明病历模板', 1001, '0', ' ', ' ', to_char(current_date, 'YYYYMMDD'),
     '08:00:00');
INSERT INTO YS_BQMB00 (MBID00, MBBH00, SYDXBH, MBMC00, CZY000, YXFW00, WBSM00, PYSM00, CJRQ00, CJSJ00, SFCZ00, ZS0000,
                       BS0000, TW0000, ZDCLNR) VALUES
    (nextval('SQ_YS_BQMB00_MBID00'), '001', 1001, '感冒(初诊)', 1001, '0', ' ', ' ', to_char(current_date, 'YYYYMMDD'),
     '08:00:00', '1', '鼻塞流涕两天',
     convert_to('{\rtf1\ansi\ansicpg936\deff0\uc1{\fonttbl{\f0\fnil\fcharset134 \u23435?\u20307?;}}{\colortbl ;}' ||
                E'\r\n' || '\pard\plain\f0\fs22 \u21463?\u20937?\u21518?\u20986?\u29616?\u40763?\u22622?\u12289?' ||
                '\u27969?\u28165?\u28053?\u12290?\par' || E'\r\n}\r\n', 'UTF8'),
     37.2,
     convert_to('{\rtf1\ansi\ansicpg936\deff0\uc1{\fonttbl{\f0\fnil\fcharset134 \u23435?\u20307?;}}{\colortbl ;}' ||
                E'\r\n' || '\pard\plain\f0\fs22 \u22810?\u39278?\u27700?\u65292?\u27880?\u24847?\u20241?\u24687?' ||
                '\u12290?\par' || E'\r\n}\r\n', 'UTF8'));
INSERT INTO YS_ZDMB00 (ZDID00, MBID00, ZZDBZ0, ICD900, ZDMSMC, ZDMC00, SFXYZD)
SELECT nextval('SQ_YS_BQMB00_ZDID00'), MBID00, '3', 'J06.9', NULL, '急性上呼吸道感染', '1'
  FROM YS_BQMB00 WHERE MBBH00 = '001' AND SYDXBH = 1001 AND YXFW00 = '0';

-- 吴秀英's visit a month ago with 张明: a first-visit record and its diagnosis.
INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHLBMC, GHKS00, JZKS00, JZYS00,
                       JZYSXM, JZRQ00, JZSJ00, SFCZ00, BRBLH0, XM0000, XB0000, CSRQ00, FBMC00) VALUES
    (880012, '880012', 300012, '0', '2', to_char(current_date - 30, 'YYYYMMDD'), '09:00:00', 1, '普通门诊', 101, 101,
     1001, '张明', to_char(current_date - 30, 'YYYYMMDD'), '09:10:00', '0', '0000300012', '吴秀英', '女', '19720830',
     '自费');
INSERT INTO YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000, JZYS00, SJYS00, JZRQSJ, CZRQ00, CZSJ00, JZYSXM, SFCZ00, SFHC00,
                       TW0000, XTCS00, HXCS00, SSY000, SZY000, BS0000, ZDCLNR) VALUES
    (nextval('SQ_YS_BRBQB0_BRBQID'), 880012, '880012', '头晕一周', 1001, 0,
     to_char(current_date - 30, 'YYYYMMDD') || '0910', to_char(current_date - 30, 'YYYYMMDD'), '09:20:00', '张明', '1',
     '0', 36.6, 78, 18, 150, 95,
     convert_to('{\rtf1\ansi\ansicpg936\deff0\uc1{\fonttbl{\f0\fnil\fcharset134 \u23435?\u20307?;}}{\colortbl ;}' ||
                E'\r\n' || '\pard\plain\f0\fs22 \u22836?\u26197?\u19968?\u21608?\u65292?\u34880?\u21387?' ||
                '\u21319?\u39640?\u12290?\par' || E'\r\n}\r\n', 'UTF8'),
     convert_to('{\rtf1\ansi\ansicpg936\deff0\uc1{\fonttbl{\f0\fnil\fcharset134 \u23435?\u20307?;}}{\colortbl ;}' ||
                E'\r\n' || '\pard\plain\f0\fs22 \u20302?\u30416?\u39278?\u39135?\u65292?\u30417?\u27979?' ||
                '\u34880?\u21387?\u12290?\par' || E'\r\n}\r\n', 'UTF8'));
INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMC00, JZYS00, JZYSXM, JZKS00, SFYZ00, SFXYZD, ZDRQ00,
                       ZDSJ00) VALUES
    (nextval('SQ_YS_BRZDXX_ZDXXID'), 880012, '880012', '3', 'I10', '原发性高血压', 1001, '张明', 101, '0', '1',
     to_char(current_date - 30, 'YYYYMMDD'), '09:15:00');

-- The follow-up record starts from the doctor's latest diagnoses of the patient.
INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00, BZ0000) VALUES
    ('YS_SFDZDCSYZD', 'Y', '8', '复诊病历带出医生上次诊断: Y 是, N 否');

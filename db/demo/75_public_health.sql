-- Demo rows of the infectious-disease report card: the
-- diseases reported once per patient and the keywords that make a typed diagnosis
-- notifiable, the confirmation right "8BN" (held by 李芳, 1002), and three of today's
-- visits of 张明: 郑伟 with influenza not yet reported, 王丽娟 with a cold (nothing to
-- report) and 陈静 with pulmonary tuberculosis, whose card 张明 saved this morning and
-- which waits for confirmation.

-- The diseases reported here are among the demo's diagnoses (db/demo/45_icd.sql).

-- BH0000 the card's disease box, MC0000 the code, BZ0000 the disease as the card names it.
INSERT INTO BM_TYZD00 (ZDMC00, BH0000, MC0000, BZ0000, YXBZ00) VALUES
    ('传染病登记不重复的ICD', '4', 'B24', '艾滋病', '1'),
    ('传染病登记不重复的ICD', '7', 'B18.1', '慢性乙型病毒性肝炎', '1'),
    ('传染病登记不重复的ICD', '25', 'A16.2', '肺结核', '1'),
    ('传染病登记不重复的ICD', '64', 'A53.9', '梅毒', '1');
INSERT INTO BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) VALUES
    ('门诊自定义诊断传染病字眼', 'B01.9', '水痘', '1'),
    ('门诊自定义诊断传染病字眼', 'B08.4', '手足口', '1');

INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES
    ('8BN', 'CRBQR', '传染病报告卡确认', '8', '1');
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('8', 'CRBGL', '8BN');
INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (1002, 'CRBGL');

UPDATE BM_BRXXB0 SET BRDYFW = '本县区', BRZY00 = '学生', BRZJBH = '350102199001050017', TYDWMC = '安宁一中',
       BRLXDH = '13800000013', BRSZSF = 'Tarnholm省', BRSZS0 = '安宁市', BRSZZ0 = '城关镇'
 WHERE BRID00 = 300013;
UPDATE BM_BRXXB0 SET BRDYFW = '本市其它县区', BRZY00 = '工人', BRZJBH = '350102199903210020', TYDWMC = '清河纺织厂',
       BRLXDH = '13800000016', BRSZSF = 'Tarnholm省', BRSZS0 = '安宁市', BRSZZ0 = '城关镇'
 WHERE BRID00 = 300016;

INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMC00, JZYS00, JZYSXM, JZKS00, SFYZ00, SFXYZD,
                       ZDRQ00, ZDSJ00) VALUES
    (nextval('SQ_YS_BRZDXX_ZDXXID'), 900013, '900013', '3', 'J11.1', '流行性感冒', 1001, '张明', 101, '0', '1',
     to_char(current_date, 'YYYYMMDD'), '08:20:00'),
    (nextval('SQ_YS_BRZDXX_ZDXXID'), 900014, '900014', '3', 'J06.9', '急性上呼吸道感染', 1001, '张明', 101, '0', '1',
     to_char(current_date, 'YYYYMMDD'), '08:35:00'),
    (nextval('SQ_YS_BRZDXX_ZDXXID'), 900016, '900016', '3', 'A16.2', '肺结核', 1001, '张明', 101, '0', '1',
     to_char(current_date, 'YYYYMMDD'), '09:05:00');

INSERT INTO YS_CRBDJ0 (DJID00, MZID00, BRID00, JBMC00, CZY000, CZRQ00, CZSJ00, HZXM00, BRXB00, BRCSRQ, SFZH00,
                       TYDWMC, BRLXDH, DZSF00, DZDJS0, DZXQ00, DZXZJD, BRLXDZ, BRZY00, BRLS00, FBRQ00, ZDRQ00, ZDSJ00,
                       TKSJ00, BLFL01, BLFL02, TKYS00, TKRQ00, JCZCR0, ZDXXID, KPBH00, KPLX00, SFQR00)
SELECT nextval('SQ_YS_CRBDJ0_DJID00'), 900016, 300016, '肺结核', 1001, to_char(current_date, 'YYYYMMDD'), '09:10:00',
       '陈静', '女', '19990321', '350102199903210020', '清河纺织厂', '13800000016', 'Tarnholm省', '安宁市', '城关镇',
       '东街社区', 'Tarnholm省安宁市城关镇东街社区', '工人', '本市其它县区',
       to_char(current_date - 20, 'YYYYMMDD'), to_char(current_date, 'YYYYMMDD'), '09:05:00', '09:10:00',
       '临床诊断病例', '慢性', 1001, to_char(current_date, 'YYYYMMDD'), '0', d.ZDXXID, '0000001', '1.初步报告', 'N'
  FROM YS_BRZDXX d
 WHERE d.GHID00 = 900016;
UPDATE YS_CRBDJ0 SET CRB025 = '-1', CRB028 = '-1' WHERE MZID00 = 900016;
SELECT setval('SQ_CR_CRBDJ0_KPBH00', 1);

-- The report card's parameters at their usual values, to be seen and changed.
INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00, BZ0000) VALUES
    ('YS_CRBZDTXBGKJGYZNWDW', 'Y', '8', '传染病报卡间隔: Y 365 天内, 其他值为诊断日期所在年'),
    ('YS_CRBQRSFXZYBYS', 'Y', '8', '传染病报告卡确认: 除 N 外只有填卡医生本人可确认'),
    ('YS_CRBBGKDJSSFZJQR', 'N', '8', '传染病报告卡保存时是否直接确认');

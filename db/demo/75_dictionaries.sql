-- The small code dictionaries of the system menu's maintenance windows: usage categories
-- (filled by the ward program), drug usages, usage notes, skin-test kinds, descriptive
-- phrases, diagnosis handling texts and specimens. The none rows ("00", "0000000000")
-- stand for no value where other tables store a code; the windows never show them. The
-- search codes come from SP_YK_GETPYWB, as the windows fetch them.

INSERT INTO BQ_YFLB00 (YFLBID, YFLBMC) VALUES
    (1, '口服类'),
    (2, '注射类'),
    (3, '外用类');

INSERT INTO BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00, YXTZBZ, YFLBID, YPYFBZ, TYBZ00, BZ0000, MRQSSJ)
SELECT v.id, v.mc, left(c.P_PY, 10), left(c.P_WB, 10), v.tz, v.lb, v.bz, v.ty, v.memo, v.sj
FROM (VALUES
    ('1', '口服', '0', 1, '1', '1', NULL, '08:00'),
    ('2', '静脉滴注', '0', 2, '1', '1', '输液', '08:30'),
    ('3', '肌肉注射', '1', 2, '1', '1', NULL, NULL),
    ('4', '皮下注射', '1', 2, '1', '1', NULL, NULL),
    ('5', '外用', '1', 3, '1', '1', NULL, NULL),
    ('6', '煎服', '1', 1, '2', '1', '中药', NULL),
    ('7', '雾化吸入', '1', 2, '3', '0', '停用', NULL)
) v(id, mc, tz, lb, bz, ty, memo, sj), SP_YK_GETPYWB(v.mc) c;
SELECT setval('SQ_BM_YPYF00_YFID00', 7);

INSERT INTO BM_YPYFSM (YFSMID, YFSMMC, PYSM00, WBSM00, BZ0000)
SELECT v.id, v.mc, left(c.P_PY, 10), left(c.P_WB, 10), v.memo
FROM (VALUES
    ('00', '无', NULL),
    ('1', '饭前服用', NULL),
    ('2', '饭后服用', NULL),
    ('3', '睡前服用', NULL),
    ('4', '首剂加倍', '医嘱')
) v(id, mc, memo), SP_YK_GETPYWB(v.mc) c;
SELECT setval('SQ_BM_YPYFSM_YFSMID', 4);

INSERT INTO BM_PS0000 (PSID00, PSMC00, PSDM00, PYSM00, WBSM00, PSSM00, YXBZ00)
SELECT v.id, v.mc, v.dm, left(c.P_PY, 10), left(c.P_WB, 10), v.sm, v.yx
FROM (VALUES
    ('00', '无', NULL, NULL, '1'),
    ('1', '皮试', 'PS', '青霉素类皮内试验', '1'),
    ('2', '免试', NULL, NULL, '1'),
    ('3', '续用', NULL, '三日内用过同批号', '0')
) v(id, mc, dm, sm, yx), SP_YK_GETPYWB(v.mc) c;
SELECT setval('SQ_BM_PS0000_PSID00', 3);

-- The phrases 01 to 03 come with the encounter's demo; here the none row and more.
INSERT INTO BM_ZDMS00 (ZDMSH0, ZDMSMC) VALUES ('00', '无') ON CONFLICT DO NOTHING;
INSERT INTO BM_ZDMS00 (ZDMSH0, ZDMSMC) VALUES ('4', '左侧'), ('5', '右侧'), ('6', '双侧');
UPDATE BM_ZDMS00 SET PYSM00 = left((SP_YK_GETPYWB(ZDMSMC)).P_PY, 10),
                     WBSM00 = left((SP_YK_GETPYWB(ZDMSMC)).P_WB, 10);
SELECT setval('SQ_BM_ZDMS00_ZDMSH0', 6);

INSERT INTO YS_ZDCL00 (ZDCLID, ZDCLMC, PYSM00, WBSM00, YSGZH0, SSKS00, ZDCLNR)
SELECT v.id, v.mc, left(c.P_PY, 10), left(c.P_WB, 10), v.ys, v.ks, v.nr
FROM (VALUES
    ('0000000000', '无', NULL::numeric, NULL::numeric, NULL),
    ('1', '上呼吸道感染', 1001, 101, '多饮水，注意休息，三日后复诊。'),
    ('2', '高血压随访', 1001, 101, '低盐饮食，按时服药，每日测量血压。'),
    ('3', '软组织挫伤', 1002, 102, '局部冷敷，四十八小时后热敷，避免剧烈运动。')
) v(id, mc, ys, ks, nr), SP_YK_GETPYWB(v.mc) c;
SELECT setval('SQ_YS_ZDCL00_ZDCLID', 3);

INSERT INTO BM_BBZD00 (BBID00, BBMC00, BZ0000) VALUES
    ('01', '血清', NULL),
    ('02', '全血', '抗凝管'),
    ('03', '尿液', '晨尿'),
    ('04', '粪便', NULL),
    ('05', '痰液', NULL);

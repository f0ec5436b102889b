-- The doctors' own wordings of western diagnoses (西医疾病诊断别名): 张明 (1001) keeps two
-- for the whole hospital and one for himself, 李芳 (1002) one for 内科 (so 张明 sees it
-- blue and cannot change it), and one old row without a maker that anyone may change.
INSERT INTO BM_ZDZD00 (ZDID00, ZDMC00, CJR000, CJKS00, YXFW00, YXBZ00, ICD100, PYSM00, WBSM00, BZ0000)
SELECT nextval('SQ_BM_ZDZD00_ZDID00'), v.n, v.m, v.k, v.f, '1', v.c, left(SF_YJ_GETPYSM(v.n), 10), left(SF_YJ_GETWBSM(v.n), 10), v.b
  FROM (VALUES
    ('高血压病', 1001, 101, '2', 'I10', NULL),
    ('上感', 1001, 101, '2', NULL, '上呼吸道感染的简称'),
    ('血压偏高待查', 1001, 101, '0', NULL, NULL),
    ('慢性胃病', 1002, 101, '1', NULL, NULL),
    ('腰腿痛', 0, 101, '2', NULL, NULL)
  ) AS v(n, m, k, f, c, b);

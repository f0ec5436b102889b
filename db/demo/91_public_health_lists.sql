-- Demo rows of the public-health lists and exports: the infectious-disease names of
-- "传染病维护", the authority's specialty of 内科 (its interface code NK) for
-- "Velmor省卫生厅接口", and an acute myocardial infarction on 冯志强's visit of today
-- (900015, 张明), which "心脑血管登记查询" lists for its cardiovascular card.
INSERT INTO BM_JBMCZD (BH0000, JBMC00, PYSM00, WBSM00)
SELECT nextval('SQ_BM_JBMCZD_BH0000'), n, left(SF_YJ_GETPYSM(n), 10), left(SF_YJ_GETWBSM(n), 10)
  FROM unnest(ARRAY['鼠疫', '霍乱', '传染性非典型肺炎', '艾滋病', '病毒性肝炎', '肺结核', '流行性感冒', '手足口病'])
       WITH ORDINALITY AS t(n, i)
 ORDER BY i;

INSERT INTO bm_zkbm00 (zkbm00, zkmc00) VALUES ('NK', '内科专业');

INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMC00, JZYS00, JZYSXM, JZKS00, SFYZ00, SFXYZD,
                       ZDRQ00, ZDSJ00) VALUES
    (nextval('SQ_YS_BRZDXX_ZDXXID'), 900015, '900015', '3', 'I21.9', '急性心肌梗死', 1001, '张明', 101, '0', '1',
     to_char(current_date, 'YYYYMMDD'), '08:50:00');

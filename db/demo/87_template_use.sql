-- An order template 张明 quotes into a western prescription with "模板引用(&Y)": his
-- category 呼吸道 holds "上呼吸道感染" (阿莫西林胶囊, 布洛芬缓释胶囊, 氨溴索口服溶液 and
-- 孟鲁司特钠咀嚼片, a drug the western pharmacy does not keep, which the quote names and
-- leaves out). The card on the demo reader is 吴秀英's (900012): the quote reads it to be
-- sure the template goes to her.
INSERT INTO BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, JLDW00, KCDW00, MZFYDW, ZYFYDW, JL0000, ZDXL00,
                       K2J000, M2J000, Z2J000, F2J000, LSJ000, GJJ000, PXH000, PYSM00, WBSM00, CYL000)
VALUES (1031, 'XY0031', '孟鲁司特钠咀嚼片', '4mg*5片', '0', 'mg', '盒', '片', '片', 4, 8, 20, 4, 4, 4, 26.50, 22.50,
        1031, SF_YJ_GETPYSM('孟鲁司特钠咀嚼片'), SF_YJ_GETWBSM('孟鲁司特钠咀嚼片'), 4);

INSERT INTO XT_YZMBLB (MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC, CZY000, CJRQ00, CJSJ00) VALUES
    ('00', 1001, 0, '0', '张明医嘱模板', 1001, to_char(localtimestamp, 'YYYYMMDD'), '08:00:00'),
    ('0001', 1001, 0, '0', '呼吸道', 1001, NULL, NULL);
INSERT INTO XT_YZMB00 (MBID00, MBLBID, MBMC00, CZY000, PYSM00, WBSM00, YXBZ00, BZ0000)
SELECT nextval('SQ_XT_YZMB00_MBID00'), MBLBID, '上呼吸道感染', 1001, 'shxdgr', 'hkkbd', '1', '成人，三天量'
  FROM XT_YZMBLB WHERE SYMBYS = 1001 AND MBLBBH = '0001';
INSERT INTO XT_YPMBMX (MBID00, YPLB00, YPNM00, YPMC00, JL0000, YFID00, PCID00, YYSJ00, YYSJDW, YPZSL0, ZLDW00,
                       ZB0000, ZBBH00, ZNXH00, QZFS00)
SELECT t.MBID00, '0', v.id, v.mc, v.jl, '1', 'TID', 3, '天', v.zl, v.dw, '0', v.n, 0, '0'
  FROM XT_YZMB00 t,
       (VALUES (1001, '阿莫西林胶囊', 0.5, 4.5, '粒', 1),
               (1006, '布洛芬缓释胶囊', 0.3, 2.7, '粒', 2),
               (1008, '氨溴索口服溶液', 10, 90, 'ml', 3),
               (1031, '孟鲁司特钠咀嚼片', 4, 36, '片', 4)) v(id, mc, jl, zl, dw, n)
 WHERE t.MBMC00 = '上呼吸道感染';

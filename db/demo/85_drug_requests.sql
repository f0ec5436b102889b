-- The department's drug requests: 内科 (101) borrows drugs from the central pharmacy and
-- claims them from the western drug store. The demo doctors may open both lists
-- ("领药申请(&L)" in the menu; "借药申请(&J)" is a command without a menu item).
--
-- 内科 has a borrowing of today still open (it may be changed or deleted), one of
-- yesterday that the pharmacy has confirmed and handed to 李芳 (it may only be viewed),
-- and an open claim of today.

INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, PYSM00, WBSM00, BMXZ00, FLAG00, CZBZ00, YYID00, PXXH00) VALUES
    (403, '0403', '中心药房', 'zxyf', 'klay', '2', '1', '0', '100001', 43),
    (501, '0501', '西药库', 'xyk', 'say', '6', '1', '0', '100001', 51),
    (502, '0502', '中药库', 'zyk', 'kay', '6', '1', '0', '100001', 52);

-- The central pharmacy keeps every western and patent drug (stock in base units), the
-- western store every drug of the dictionary (stock in stock units).
INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, SJKCSL, PDXH00, ZTBZ00)
SELECT 403, YPNM00, K2J000 * (20 + YPNM00 % 7 * 5), '1', '0' FROM BM_YD0000 WHERE LBBH00 IN ('0', '1');
INSERT INTO YK_YPKCXX (YKBMBH, YPNM00, KCSL00, GJDJ00, ZTBZ00)
SELECT 501, YPNM00, 200 + YPNM00 % 11 * 10, GJJ000, '0' FROM BM_YD0000;

INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES
    ('8024', 'P_JYSQ', '借药申请', '8', '1'),
    ('8025', 'P_LYSQ', '领药申请', '8', '1');
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('8', 'MZYS', '8024'), ('8', 'MZYS', '8025');

DO $$
DECLARE
    today     char(8) := to_char(localtimestamp, 'YYYYMMDD');
    yesterday char(8) := to_char(localtimestamp - interval '1 day', 'YYYYMMDD');
    open_no   text := SF_YK_GETLSH('YF_CKDH00');
    done_no   text := SF_YK_GETLSH('YF_CKDH00');
    claim_no  text := SF_YK_GETLSH('YKYPQLDH');
BEGIN
    INSERT INTO YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CKZT00, JYSFGH, CZY000, SRRQ00, SRSJ00)
    VALUES (open_no, 403, 101, '08', '0', 'N', 1001, today, '08:40:00');
    INSERT INTO YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CKZT00, JYSFGH, CZY000, SRRQ00, SRSJ00,
                           QRR000, QRRQ00, QRSJ00, LYRBH0)
    VALUES (done_no, 403, 101, '08', '1', 'N', 1001, yesterday, '15:10:00', 1001, yesterday, '16:00:00', 1002);
    -- Lines as the borrowing windows write them: in the inpatient unit with its prices.
    INSERT INTO YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, LSDJ00, GJDJ00, CKSL00, CXBZ00, BZ0000)
    SELECT nextval('SQ_YF_YPCKMX_YPCKPC'), d.no, y.YPNM00, y.YPMC00, y.YPGG00, y.ZYFYDW, y.Z2J000,
           ceil(y.LSJ000 * 100 / y.K2J000 * y.Z2J000) / 100, ceil(y.GJJ000 * 100 / y.K2J000 * y.Z2J000) / 100,
           d.qty, 'Z', d.remark
      FROM (VALUES (open_no, 1001, 4, '夜间急用'), (open_no, 1007, 12, NULL),
                   (done_no, 1024, 10, NULL), (done_no, 1026, 20, NULL)) AS d(no, ypnm00, qty, remark)
      JOIN BM_YD0000 y ON y.YPNM00 = d.ypnm00;

    INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, QLRQ00, QLSJ00, CZYBH0, QLZT00)
    VALUES (claim_no, 501, 101, '05', today, '09:05:00', 1002, '0');
    INSERT INTO YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLDJ00, GJDJ00, QLSL00, CXBZ00)
    SELECT nextval('SQ_YK_YPQLMX_YPQLPC'), claim_no, y.YPNM00, y.YPMC00, y.YPGG00, y.KCDW00, y.K2J000, y.LSJ000,
           y.GJJ000, d.qty, 'Z'
      FROM (VALUES (1024, 30), (1025, 20)) AS d(ypnm00, qty)
      JOIN BM_YD0000 y ON y.YPNM00 = d.ypnm00;
END
$$;

-- Demo rows of the money at the doctor's desk: the fee classes and insurance categories,
-- the western pharmacy 401 (whose stock 40_checks.sql keeps) and the herbal pharmacy 402
-- with a window each, outpatient deposits for the patients waiting today (70_queue.sql),
-- an uncharged prescription and an uncharged request on 吴秀英's registration (900012),
-- and the holder of the demo's wallet card.
--
-- The wallet card lives in the fake card library of the tests (tests/support/fakes,
-- built as build/fakes/fake_ICK_DLL.so; copied beside the program as libICK_DLL.so it
-- answers the workstation's card calls): the social-security card of 林小红 (300031,
-- identity number 350102199001011234), 123.45 yuan.

INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES
    ('1', '自费'),
    ('2', '公费'),
    ('3', '医保');

INSERT INTO IC_YBBRLB (FBBH00, YBLB00, YBMC00) VALUES
    ('3', '1', '职工医保'),
    ('3', '2', '居民医保');

INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, PYSM00, WBSM00, BMXZ00, FLAG00, CZBZ00, YYID00, PXXH00) VALUES
    (401, '0401', '西药房', 'xyf', 'say', '2', '1', '0', '100001', 41),
    (402, '0402', '中药房', 'zyf', 'kay', '3', '1', '0', '100001', 42);

INSERT INTO BM_CKBM00 (CKBH00, CKMC00, BMBH00, ZT0000, FLAG00, PBLX00, JQBH00) VALUES
    (40101, '西药一号窗', 401, '0', '5', '0', NULL),
    (40201, '中药一号窗', 402, '0', '5', '0', NULL);

-- Deposits: enough for a day's prescriptions, except 韩磊 (300021), who has 8.50 left.
INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, YBZHYE, TYJE00, SFDJ00)
SELECT BRID00, 1, CASE WHEN BRID00 = 300021 THEN 8.50 ELSE 300.00 END,
       CASE WHEN BRID00 = 300021 THEN 8.50 ELSE 300.00 END, 0, 0, '0'
  FROM BM_BRXXB0
 WHERE BRID00 BETWEEN 300011 AND 300022;

INSERT INTO YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, DJH000, YSGZH0, YSXM00,
                       SSKS00, GHKS00, ZYTS00, YPDLBH, CFXZ00, CFZT00, CZY000, SRRQ00, SRSJ00, CFZJE0)
SELECT '0000000901', 401, r.GHID00, r.GHH000, r.BRID00, r.XM0000, r.XB0000, r.CSRQ00, 0, 1001, '张明', 101, 101, 1,
       '0', '0', '0', 1001, r.GHRQ00, '08:20:00', 25.00
  FROM SF_BRXXB0 r
 WHERE r.GHH000 = '900012';
INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, SFZBY0, THBZ00)
VALUES (90101, '0000000901', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.50, 2, '盒', 'N', '0');

INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, BRXM00, XB0000, ZLXMID, ZLXMJC, SL0000, DW0000, YJKSBH,
                       KDYS00, KDYSXM, KDKSBH, YSSZKS, KDRQ00, KDSJ00, LRXM00, JZBZ00, XMZT00, ZJE000)
SELECT '0000000901', r.BRID00, r.GHID00, r.GHH000, '0', r.XM0000, r.XB0000, 1, '血常规', 1, '次', 101, 1001, '张明',
       101, 101, r.GHRQ00, '08:21:00', '张明', 'N', '1', 18.00
  FROM SF_BRXXB0 r
 WHERE r.GHH000 = '900012';

INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, BRZJBH, FBBH00, BRDH00, BRJTDZ, YBSBK0) VALUES
    (300031, '0000300031', '林小红', '女', '19900101', '350102199001011234', '1', '13800000031', '鼓楼区乌山路31号',
     '1');
INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, YBZHYE, TYJE00, SFDJ00) VALUES
    (300031, 1, 20.00, 20.00, 0, 0, '0');

-- The supply room (供应室) with a few goods, and 内科's standing list of them, for the
-- department's goods requisition (供应室物品申领).
INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, PYSM00, WBSM00, BMXZ00, FLAG00, CZBZ00, YYID00, PXXH00) VALUES
    (601, '0601', '供应室', 'gys', 'wgp', '8', '1', '0', '100001', 60);

INSERT INTO GY_WPBM00 (WPBH00, WPMC00, PYSM00, WBSM00, WPXZ00, WPGG00, WPDW00, WPDJ00, GYKSBH, DQKCL0) VALUES
    ('0001', '换药包', 'hyb', 'rab', '0', '中号', '包', 12.50, 601, 40),
    ('0002', '一次性注射器', 'ycxzsq', 'ghqi', '1', '5ml', '支', 0.80, 601, 500),
    ('0003', '一次性输液器', 'ycxsyq', 'ghqi', '1', '标准', '套', 2.20, 601, 300),
    ('0004', '消毒纱布', 'xdsb', 'itxd', '2', '10片', '包', 3.00, 601, 80);
INSERT INTO GY_KSLYWH (BMBH00, WPBH00) VALUES (101, '0001'), (101, '0002');

INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES
    ('8BQ3', 'act_GYWPLY', '供应室物品申领', '8', '1');
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('8', 'MZYS', '8BQ3');

-- A used pack 内科 sent back for reprocessing (供应室物品回收申请).
SELECT setval('sq_gy_wphs00_hsdh00', 1);
INSERT INTO GY_WPHS00 (HSDH00, SQKSBH, SQRBH0, SQRQ00, SQSJ00, SQCZY0, HSZT00, HSKSBH) VALUES
    ('1', 101, 1001, to_char(current_date, 'YYYYMMDD'), '09:30:00', 1001, '1', 601);
INSERT INTO GY_WPHSMX (HSDH00, WPBH00, SQSL00, HSXZ00) VALUES ('1', '0001', 2, '0');
INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES
    ('8BQ4', 'actWPHSSQ', '供应室物品回收申请', '8', '1');
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('8', 'MZYS', '8BQ4');

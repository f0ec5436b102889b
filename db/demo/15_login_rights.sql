-- Who may log in where: this program offers the clinic departments (kind "1"); 张明
-- (1001) and 王强 (1003) work in 内科 only, 李芳 (1002) in 内科, 外科 and 儿科. All three
-- belong to the doctors' group, which holds this program's modules.

UPDATE XT_YYXT00 SET BMXZ00 = '1' WHERE XTDM00 = '8';

INSERT INTO XT_YHBM00 (XTDM00, YGBH00, BMBH00, PLXH00) VALUES
    ('8', 1001, 101, 1),
    ('8', 1002, 101, 1),
    ('8', 1002, 102, 2),
    ('8', 1002, 103, 3),
    ('8', 1003, 101, 1);

INSERT INTO XT_YHZB00 (YGBH00, ZBDM00)
SELECT e.YGBH00, 'MZYS' FROM BM_YGBM00 e
 WHERE e.YGBH00 IN (1001, 1002, 1003)
   AND NOT EXISTS (SELECT 1 FROM XT_YHZB00 z WHERE z.YGBH00 = e.YGBH00 AND z.ZBDM00 = 'MZYS');

-- The doctors' group holds the program; the main window's modules come with their rows.
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00)
SELECT '8', 'MZYS', '8' WHERE NOT EXISTS (SELECT 1 FROM XT_ZBQX00 WHERE XTDM00 = '8' AND ZBDM00 = 'MZYS');

-- Demo cards: card types, reader models and a few patients with cards.
--
-- Card types: the hospital's chip card SLE4442 (staff and patient cards), the magnetic
-- card CK and the group words. Staff cards YG1001 … YG1003 are in 10_staff.sql.
--
-- Patients and their cards (chip-card numbers carry the hospital id 100001 in
-- characters 2 to 7, in the card number and in the inner number alike):
--   300001 陈晓明  chip card 1100001000011 (inner 9100001000011), valid
--   300002 刘海燕  magnetic card CK000002 (face number 000002), valid
--   300003 赵建国  chip card 1100001000031, suspended (state 2)
--   300004 孙丽    chip card 1100002000041 of the partner hospital 100002 (listed in
--                  IC_YYID00), valid; insurance id 350102198805050021
-- The magnetic card can be typed by hand in the demo (XT_SGLRKH "Y").

INSERT INTO IC_KLDM00 (KLDH00, KLLB00, KHQZBH, KLWBMC, SYBZ00) VALUES
    ('SLE4442', '0', '', '院内IC卡', 1),
    ('CK', '0', '', '磁卡', 2),
    ('ALL', '0', '', '所有卡', 90),
    ('YY-ALL', '0', '', '所有院内卡', 91),
    ('YB-ALL', '1', '', '所有医保卡', 92);

INSERT INTO IC_KJDM00 (KJDH00, KJMC00, SYBZ00) VALUES
    ('MW-RD-QV', '明华读卡器', 1),
    ('QV-NH-YKT', '农合一卡通读卡器', 2),
    ('YKT-1', '一卡通读卡器', 3),
    ('BRIM-750', '医保读卡器', 4);

INSERT INTO IC_YYID00 (YYID00) VALUES ('100002');

UPDATE IC_YHXX00 SET KLDH00 = 'SLE4442' WHERE ICKH00 IN ('YG1001', 'YG1002', 'YG1003');

INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, BRZJBH, YBID00, FBBH00, BRDH00, BRJTDZ) VALUES
    (300001, '0000300001', '陈晓明', '男', '19750312', '350102197503120018', NULL, '1', '13800000001', '鼓楼区东街1号'),
    (300002, '0000300002', '刘海燕', '女', '19860921', '350102198609210026', NULL, '1', '13800000002', '台江区南路8号'),
    (300003, '0000300003', '赵建国', '男', '19600105', '350102196001050013', NULL, '1', '13800000003', '仓山区北路3号'),
    (300004, '0000300004', '孙丽', '女', '19880505', '350102198805050021', '350102198805050021', '3', '13800000004', '晋安区西路5号');

INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, BRID00, ZT0000) VALUES
    ('1100001000011', '9100001000011', '000011', 'SLE4442', 300001, '1'),
    ('CK000002', 'CK000002', '000002', 'CK', 300002, '1'),
    ('1100001000031', '9100001000031', '000031', 'SLE4442', 300003, '2'),
    ('1100002000041', '9100002000041', '000041', 'SLE4442', 300004, '1');

INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00, BZ0000) VALUES
    ('XT_SGLRKH', 'Y', '999', '磁卡允许手工录入卡号');

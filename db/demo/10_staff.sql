-- Demo staff of the outpatient department (department 101) and this program's row.
--
-- Logins (badge number / password): 1001 / 1234, 1002 / 1234, and 1003 / 1234, whose
-- password is still in the older stored form only: the first login moves it to the
-- current form and says so ("算法升级"). Staff cards YG1001 … YG1003 (card password 1234).
--
-- The stored forms were made with mzys-credential under the built-in key
-- ("hash 1001 1234", "old 1234"); a FirstLogin.INI that names another CredentialKey
-- makes them unusable. The schema password (XT_DBMS00.SJKKL0) is not here: the demo
-- script encodes it when it writes FirstLogin.INI.

INSERT INTO XT_YYXT00 (XTDM00, DLFS00, MMXSF0, XTBB00) VALUES ('8', '0', '1', '05.00.141016.000');

INSERT INTO XT_DBMS00 (SJKYH0, SYZT00, DBBB00) VALUES ('qv_Hospital', '1', '05.00.141016');

INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, PYSM00, CZBZ00, BMBH00, YGXZ00, YHKL00, DLMM00, MZCFLB, CFJB00) VALUES
    (1001, '1001', '张明', 'zm', '1', 101, '1', 'E8B46B8B6401012D024E59473DDF0190', NULL, '012', 3),
    (1002, '1002', '李芳', 'lf', '1', 101, '1', '5D7B2F0FFD405033E4A3F2D125EAE8EE', NULL, '012', 2),
    (1003, '1003', '王强', 'wq', '1', 101, '1', NULL, '6B594FB9', '01', 1);

INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, YGBH00, ZT0000, ICKMM0) VALUES
    ('YG1001', 'YG1001', '1001', 1001, '1', '6B594FB9'),
    ('YG1002', 'YG1002', '1002', 1002, '1', '6B594FB9'),
    ('YG1003', 'YG1003', '1003', 1003, '1', '6B594FB9');

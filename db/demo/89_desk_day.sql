-- The doctor's day at the desk: 诊结 charges the visit's unpaid prescriptions of the
-- western (401) and herbal (402) pharmacies and the doctor's items from the deposit, or
-- tells the shortfall; and a walk-in patient with a card and no registration, 周敏
-- (300041), whose magnetic card the doctor types into 卡号 ("000042": the demo's card
-- library decodes a typed number to "D:" and the number), so that the desk registers her.
-- The drug charge at 诊结 asks the patient's consent for every patient ("Y"; the parameter
-- rows of 20_parameters.sql charged only the insurance categories 1 and 2).
UPDATE XT_XTCS00 SET VALUE0 = 'Y', BZ0000 = '诊结记帐: Y 所有病人, 先询问' WHERE NAME00 = 'YS_ZJWSFTSJZ';
INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00, BZ0000) VALUES
    ('YS_BCHZJJZ', 'M', '8', '诊结时检查预交金并记帐: M 所有病人'),
    ('YS_JRZJPH', '401,402', '8', '诊结时记帐的药房');

INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, BRZJBH, FBBH00, BRDH00, BRJTDZ) VALUES
    (300041, '0000300041', '周敏', '女', '19920614', '350102199206140028', '1', '13800000041', '鼓楼区湖东路41号');

INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, BRID00, ZT0000) VALUES
    ('D:000042', 'D:000042', '000042', 'CK', 300041, '1');

INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, YBZHYE, TYJE00, SFDJ00) VALUES
    (300041, 1, 150.00, 150.00, 0, 0, '0');

-- The main window's "新增挂号(&N)" (several registrations of a card patient at once) for
-- the demo doctors.
INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES
    ('8D01', 'YS_S_XZGH00', '新增挂号', '8', '1');
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('8', 'MZYS', '8D01');

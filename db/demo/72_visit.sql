-- What the encounter window's header names when the doctor opens a visit: the fee
-- classes and insurance categories of the patients, and outpatient accounts for the
-- patients waiting in 内科 today. The insured demo patient 孙丽 (300004) belongs to the
-- city's employee insurance.

INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES
    ('1', '自费'),
    ('2', '公费'),
    ('3', '医保');

INSERT INTO IC_YBBRLB (YBZXLB, YBMC00) VALUES
    ('SYB', '市职工医保');

UPDATE BM_BRXXB0 SET YBZXLB = 'SYB', YBBRLB = '01', YBLB00 = '1' WHERE BRID00 = 300004;

INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, YBZHYE, TYJE00, SFDJ00)
SELECT BRID00, 1, 100.00 + (BRID00 - 300011) * 10, 100.00 + (BRID00 - 300011) * 10, 0, 0, '0'
  FROM BM_BRXXB0
 WHERE BRID00 BETWEEN 300011 AND 300022;

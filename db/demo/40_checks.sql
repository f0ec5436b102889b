-- Demo rows of the checks before prescribing, registering and charging: outpatient
-- accounts of the demo patients (300001 usable, 300002 frozen, 300004 none), a
-- blacklisted patient with the prompt text, stock of the first drugs in the western
-- pharmacy 401, the fees of the registration categories 1 (普通门诊) and 2 (专家门诊), and
-- module 8Z01 (free-text diagnoses) for the doctors' group.

INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, YBZHYE, TYJE00, SFDJ00) VALUES
    (300001, 1, 200.00, 200.00, 0, 0, '0'),
    (300002, 1, 35.50, 35.50, 0, 0, '1'),
    (300003, 1, 12.00, 12.00, 0, 0, '0');

INSERT INTO SF_BRHMD0 (BRID00, HMDLB0, XTBZ00, YY0000, YXBZ00) VALUES
    (300003, '1', 'SF', '多次欠费未结', '1');
INSERT INTO BM_TYZD00 (ZDMC00, BH0000, MC0000) VALUES
    ('黑名单病人提示信息维护', '1', '欠费黑名单病人');

INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, SJKCSL, PDXH00, ZTBZ00) VALUES
    (401, 1001, 480, '1', '0'),
    (401, 1002, 60, '1', '0'),
    (401, 1003, 0, '1', '0'),
    (401, 1004, 36, '1', '1');
INSERT INTO YF_PCKCMX (YFBMBH, YPNM00, SCPH00, LSDJ00, SJKCSL) VALUES
    (401, 1001, '20240301', 0.52, 240),
    (401, 1001, '20240615', 0.52, 240),
    (401, 1002, '20240520', 4.67, 60);

INSERT INTO SF_GHLBFY (LBBH00, XMBH00, XMMC00, DJ0000, SL0000, YDJMBZ) VALUES
    (1, 1, '挂号费', 1.00, 1, '1'),
    (1, 2, '诊查费', 4.00, 1, '0'),
    (2, 1, '挂号费', 1.00, 1, '1'),
    (2, 3, '专家诊查费', 14.00, 1, '0');

INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES
    ('8Z01', 'YS_S_ZDYZD', '自定义诊断', '8', '1');
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES
    ('8', 'MZYS', '8Z01');

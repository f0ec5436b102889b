-- Request forms: the kinds window and the three template trees of the request forms as
-- modules of the main window. The doctors keep their own and their department's
-- templates; the kinds and the hospital-wide templates are the all-rights user's. Two
-- kinds in use, their blank forms still to be designed (a double click in "申请单维护").

INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES
    ('8R01', 'YS_S_XMSQDWH', '医生项目申请单维护', '8', '1'),
    ('8R02', 'YS_S_GRSQDMBWH', '个人申请单模板维护', '8', '1'),
    ('8R03', 'YS_S_KSSQDMBWH', '科室申请单模板维护', '8', '1'),
    ('8R04', 'YS_S_QYSQDMBWH', '全院申请单模板维护', '8', '1');
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('8', 'MZYS', '8R02'), ('8', 'MZYS', '8R03');

INSERT INTO YS_SQDGS0 (SQDID0, SQDH00, SQDMC0, SYBZ00) VALUES
    (nextval('sq_YS_SQDGS0_SQDID0'), 1, '超声检查申请单', 'Y'),
    (nextval('sq_YS_SQDGS0_SQDID0'), 2, '放射检查申请单', 'Y');

-- YS: the allergy codes the window "过敏及病生理处理" looks up, and the optometry
-- prescriptions of an eye clinic with what their print reads.

-- The allergy codes of the lookup, by record class JLFL00: '0' pathophysiological state,
-- '1' allergy class, '2' allergen; DM0000 the code, MC0000 the name, PYSM00/WBSM00 the
-- initials the lookup searches. The allergy drugs (class '3') are the drug dictionary's.
CREATE TABLE BM_GMZD00 (
    JLFL00 char(1) NOT NULL,
    DM0000 varchar(20) NOT NULL,
    MC0000 varchar(60) NOT NULL,
    PYSM00 varchar(30),
    WBSM00 varchar(30),
    PRIMARY KEY (JLFL00, DM0000)
);
-- VW_ZS_GETBRGMJSLQK: every code the allergy grid may take, with its class (MC0000 name,
-- DM0000 code, PYSM00, WBSM00, JLFL00): the dictionary above and the drugs in use as
-- class '3' (their inner number as the code).
CREATE VIEW VW_ZS_GETBRGMJSLQK AS
SELECT MC0000, DM0000, PYSM00, WBSM00, JLFL00 FROM BM_GMZD00
UNION ALL
SELECT YPMC00, YPNM00::text, PYSM00, WBSM00, '3' FROM BM_YD0000 WHERE COALESCE(ZTBZ00, '0') <> '1';

-- Optometry prescriptions (spectacle or contact-lens), one row each: YGLSH0 from
-- SQ_YS_YGCFB0_YGLSH0, the visit GHID00/GHH000, the patient BRID00/BRXM00/XB0000/CSRQ00,
-- the prescribing doctor YSGZH0/YSXM00/SSKS00, GHKS00 the login department, LXDH00/ADD000
-- the contact as typed, CFZT00 '0' written, KDRQ00/KDSJ00 the first save, CFLX00 '0' frame
-- glasses '1' contact lenses, BZ0000 the remark, SFYDY0 'Y' once printed, CZY000 who saved
-- last. Per eye (ZY left, YY right) the frame values: sphere QJ, cylinder ZJ, axis ZX,
-- corrected acuity JZSL, pupillary distance far TJ and near JSTJ with SLFX which of them
-- apply ("3" both, "1" far, "0" near, "2" none), prism LJ, base DX, near addition ZFJ;
-- both eyes SYTJ00/SYJSTJ/SYSLFX, dominant eye ZDY000; the lens checks of the frame
-- (GXCD00 … QGD000); contact lenses per eye: type LX, design SJ, diameter ZJ01, radius
-- QLBJ, power QGDS, acuity SL. Every value is text as typed.
CREATE SEQUENCE IF NOT EXISTS SQ_YS_YGCFB0_YGLSH0;
CREATE TABLE YS_YGCFB0 (
    YGLSH0 numeric(12) PRIMARY KEY,
    GHID00 numeric(12),
    GHH000 char(12),
    BRID00 numeric(12),
    BRXM00 varchar(40),
    XB0000 varchar(10),
    CSRQ00 char(8),
    YSGZH0 numeric(8),
    YSXM00 varchar(20),
    SSKS00 numeric(6),
    GHKS00 numeric(6),
    LXDH00 varchar(40),
    ADD000 varchar(100),
    CFZT00 char(1) DEFAULT '0',
    KDRQ00 char(8),
    KDSJ00 char(8),
    CFLX00 char(1),
    BZ0000 varchar(200),
    SFYDY0 char(1) DEFAULT 'N',
    CZY000 numeric(8),
    ZYQJ00 varchar(20), YYQJ00 varchar(20),
    ZYZJ00 varchar(20), YYZJ00 varchar(20),
    ZYZX00 varchar(20), YYZX00 varchar(20),
    ZYJZSL varchar(20), YYJZSL varchar(20),
    ZYTJ00 varchar(20), YYTJ00 varchar(20),
    ZYJSTJ varchar(20), YYJSTJ varchar(20),
    ZYSLFX char(1), YYSLFX char(1),
    ZYLJ00 varchar(20), YYLJ00 varchar(20),
    ZYDX00 varchar(10), YYDX00 varchar(10),
    ZYZFJ varchar(20), YYZFJ varchar(20),
    SYTJ00 varchar(20), SYJSTJ varchar(20), SYSLFX char(1),
    ZDY000 varchar(10),
    GXCD00 varchar(20), GXGD00 varchar(20), SZHC00 varchar(20), JWHC00 varchar(20),
    ZPZL00 varchar(20), ZX0000 varchar(20), JHZXJ0 varchar(20), DDCC00 varchar(20),
    DDGD00 varchar(20), ZJ0000 varchar(20), JH0000 varchar(20), QGD000 varchar(20),
    ZYLX00 varchar(10), YYLX00 varchar(10),
    ZYSJ00 varchar(20), YYSJ00 varchar(20),
    ZYZJ01 varchar(20), YYZJ01 varchar(20),
    ZYQLBJ varchar(20), YYQLBJ varchar(20),
    ZYQGDS varchar(20), YYQGDS varchar(20),
    ZYSL00 varchar(20), YYSL00 varchar(20)
);
CREATE INDEX YS_YGCFB0_GHID00 ON YS_YGCFB0 (GHID00, CFZT00);

-- The optical shop's copy of an optometry prescription rides on the pharmacy copy: YGLSH0
-- names the optometry prescription a pharmacy row charges for.
ALTER TABLE YF_MZCF00 ADD COLUMN IF NOT EXISTS YGLSH0 numeric(12);
CREATE INDEX IF NOT EXISTS YF_MZCF00_YGLSH0 ON YF_MZCF00 (YGLSH0);

-- vw_ys_ygcfdy: one optometry prescription as its print reads it: every column of the row,
-- the names of the kind (CFLXMC) and of the login department (GHKSMC), the patient's age
-- in whole years (BRNL00), the entry date as "YYYY.MM.DD" (KDRQMC).
CREATE VIEW vw_ys_ygcfdy AS
SELECT a.*,
       CASE a.CFLX00 WHEN '0' THEN '框架镜' WHEN '1' THEN '非框架镜' END AS CFLXMC,
       d.BMMC00 AS GHKSMC,
       CASE WHEN a.CSRQ00 ~ '^[0-9]{8}$'
            THEN extract(year from age(localtimestamp, to_timestamp(a.CSRQ00, 'YYYYMMDD')::timestamp))::int
       END AS BRNL00,
       substr(a.KDRQ00, 1, 4) || '.' || substr(a.KDRQ00, 5, 2) || '.' || substr(a.KDRQ00, 7, 2) AS KDRQMC
  FROM YS_YGCFB0 a LEFT JOIN BM_BMBM00 d ON d.BMBH00 = a.GHKS00;

-- VW_YF_CFYS: the staff who may sign a prescription, for the optometry window's doctor
-- lookup: ZWXM00 the name, XKH000 the badge, PYSM00/WBSM00 the initials, YGBH00 and the
-- staff's department BMBH00. Staff out of service (CZBZ00 '0') are left out.
CREATE VIEW VW_YF_CFYS AS
SELECT ZWXM00, XKH000, PYSM00, WBSM00, YGBH00, BMBH00 FROM BM_YGBM00 WHERE COALESCE(CZBZ00, '1') <> '0';

-- VW_XT_CYFWFX: the herbal pharmacies serving a department (XT_YFFWFX with class "2"),
-- with the pharmacy's name, for the herbal sheet's pharmacy combo.
CREATE VIEW VW_XT_CYFWFX AS
SELECT a.SLBMBH, a.YFBMBH, b.BMMC00, a.MRBZ00, a.PX0000 FROM XT_YFFWFX a JOIN BM_BMBM00 b ON b.BMBH00 = a.YFBMBH
 WHERE a.YPDLBH = '2';

-- VW_XT_DMYFWFX: the pharmacies a department's narcotic prescriptions may go to (its
-- western and herbal pharmacies), with the pharmacy's drug class YPDLBH.
CREATE VIEW VW_XT_DMYFWFX AS
SELECT a.SLBMBH, a.YFBMBH, b.BMMC00, a.MRBZ00, a.YPDLBH, a.PX0000 FROM XT_YFFWFX a JOIN BM_BMBM00 b ON b.BMBH00 = a.YFBMBH
 WHERE a.YPDLBH IN ('0', '2');

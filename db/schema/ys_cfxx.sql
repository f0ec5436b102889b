-- YS: the doctor's copy of an outpatient prescription, which the encounter window loads,
-- edits and saves (the pharmacy's copy, YF_MZCF00/YF_MZCFMX, is rebuilt from it at each
-- save).

-- The header. CFLSH0 the prescription number (digits from SF_YK_GETLSH "MZYF_MZCFH",
-- blank-padded to 16), YFBMBH the dispensing pharmacy, GHID00/GHH000 the visit, BRID00 the
-- patient with his name and sex as written, DJH000 the charge document (0 here), BRLB00 the
-- patient's fee class, YSGZH0/CZY000 the prescribing doctor, SSKS00 his own department,
-- GHKS00 the department he was logged into. The page a prescription belongs to: YPDLBH
-- "0" western, "1" patent, "2" herbal with CFXZ00 "0"; CFXZ00 other than "0" a narcotic
-- or psychotropic prescription (YPDLBH then the drug class of its pharmacy). ZYTS00 the
-- doses (1 for western and patent), ZYDJS0 the doses the pharmacy decocts, ZYMRCS times a
-- day (0, 2, 3), BZID00 the narcotic diagnosis (BM_DMZD00; 0 none), CFZT00 the state of
-- this copy ("1" valid, "2" voided by the history windows), SRRQ00/SRSJ00 the database's
-- date and time of the last save, CFZJE0 the total, BRDZ00 the narcotic patient's address,
-- TSBZBH the insurance special disease; the herbal decoction fields ZYSFJJ (urgent),
-- ZYSFNJ/ZYNJJL (decoction amount, ml), ZJZFID (whole-dose instruction), ZYMRJS (doses a
-- day), DYCJSL/DYCJQL and DECJSL/DECJQL (water and yield of both decoctions); TSYS00 the
-- review light (-1 not reviewed), BRZJBH the identity number; THBZ00/THYY00 the return
-- mark and note the pharmacy sets.
CREATE TABLE YS_CFXXB0 (
    CFLSH0 char(16) PRIMARY KEY,
    YFBMBH numeric(6),
    GHID00 numeric(12),
    GHH000 char(12),
    BRID00 numeric(12),
    BRXM00 char(30),
    XB0000 char(10),
    DJH000 numeric(12) DEFAULT 0,
    BRLB00 numeric(4),
    YSGZH0 numeric(8),
    SSKS00 numeric(6),
    GHKS00 numeric(6),
    YPDLBH char(1),
    CFXZ00 char(1) DEFAULT '0',
    ZYTS00 numeric(4) DEFAULT 1,
    ZYDJS0 numeric(4) DEFAULT 0,
    ZYMRCS numeric(4) DEFAULT 0,
    BZID00 numeric(8) DEFAULT 0,
    CFZT00 char(1) DEFAULT '1',
    FJFDJH numeric(12) DEFAULT 0,
    CZY000 numeric(8),
    SRRQ00 char(8),
    SRSJ00 char(8),
    CFMBMC char(50),
    CFZJE0 numeric(12,2) DEFAULT 0,
    BRDZ00 varchar(100),
    TSBZBH varchar(12),
    ZYSFJJ varchar(1),
    ZYSFNJ varchar(1),
    ZYNJJL numeric(6),
    ZJZFID varchar(10),
    ZYMRJS numeric(4),
    DYCJSL numeric(6) DEFAULT 0,
    DYCJQL numeric(6) DEFAULT 0,
    DECJSL numeric(6) DEFAULT 0,
    DECJQL numeric(6) DEFAULT 0,
    TSYS00 numeric(4) DEFAULT -1,
    BRZJBH varchar(40),
    THBZ00 varchar(1),
    THYY00 varchar(100)
);
-- The pages read a visit's prescriptions by the registration number, the navigation and
-- the day's count a patient's by BRID00.
CREATE INDEX YS_CFXXB0_GHH000 ON YS_CFXXB0 (GHH000, YPDLBH, CFXZ00);
CREATE INDEX YS_CFXXB0_BRID00 ON YS_CFXXB0 (BRID00, SRRQ00);

-- The lines. CFID00 from SQ_YS_CFMX00_CFID00 (the pharmacy's line keeps it), YPNM00 the
-- drug (BM_YD0000) with its name and strength (规格) as written, LSDJ00 the unit price in
-- the doctor's unit, YFID00 the usage (BM_YPYF00; the whole prescription's usage on herbal
-- lines), PCID00 the frequency (BM_PC0000), CSL000/JLDW00 the dose, YYSJ00/YYSJDW the
-- duration, ZQCS00 times per period, ZB0000 the group (lines of a group share usage and
-- frequency), PSLBID the skin test (BM_PS0000), SFZBY0 "Y" brought by the patient,
-- YPZSL0/CFDW00 the total in the prescription unit, ZHL000 the content factor, ZJYFID the
-- herbal usage, XMYFMC the herbal preparation note, YYZF00 the instruction, ZFBL00 the
-- self-pay ratio, YBLB00 the insurance class ("4" 甲类 … "8" 医保), THBZ00 the return
-- marker ("0" normal), CXBZ00 the cancel-out marker ("Z" a valid line, the default; "+"
-- cancelled out by the desk), SFXS00 the display marker, ZXCS00
-- executions in hospital, TSYS00 the review light, CQLY00 the reason for an over-long
-- duration, F2J000 the conversion factor, ZFFSBZ the self-pay flag "Y"/"N".
CREATE SEQUENCE IF NOT EXISTS SQ_YS_CFMX00_CFID00;
CREATE TABLE YS_CFMX00 (
    CFID00 numeric(12) PRIMARY KEY,
    CFLSH0 char(16) NOT NULL,
    YPNM00 numeric(12),
    YPMC00 char(50),
    YPGG00 char(20),
    LSDJ00 numeric(14,4) DEFAULT 0,
    YFID00 char(3),
    PCID00 varchar(10),
    CSL000 numeric(12,4),
    JLDW00 char(6),
    YYSJ00 numeric(6),
    YYSJDW char(8),
    ZQCS00 numeric(6),
    ZB0000 char(1),
    PSLBID char(2),
    SFZBY0 char(1) DEFAULT 'N',
    YPZSL0 numeric(12,3) DEFAULT 0,
    CFDW00 char(6),
    ZHL000 numeric(12,4),
    ZJYFID char(3),
    XMYFMC varchar(20),
    YYZF00 varchar(30),
    ZFBL00 numeric(6,4),
    YBLB00 char(1),
    THBZ00 char(1) DEFAULT '0',
    CXBZ00 char(1) DEFAULT 'Z',
    SFXS00 char(1),
    ZXCS00 numeric(4),
    TSYS00 numeric(4) DEFAULT -1,
    CQLY00 varchar(20),
    F2J000 numeric(14,4),
    ZFFSBZ varchar(2)
);
CREATE INDEX YS_CFMX00_CFLSH0 ON YS_CFMX00 (CFLSH0, ZB0000, CFID00);

-- YS_CFMXHZ: each prescription's first line (the lowest CFID00), its drug's name YPMC00
-- and the number of its lines MXSL00, as the prescription lists show them. Kept by the
-- lines' own triggers, whichever program writes the lines, as the table's owner (a writer
-- needs no right on it); a prescription without lines has no row. A month's list of the
-- whole hospital reads 50,000 of these by key in its parallel workers, where working them
-- out from the lines took a pass of their own in one process. The statements down to the
-- fill below may run again on a database that has them.
CREATE TABLE IF NOT EXISTS YS_CFMXHZ (
    CFLSH0 char(16) PRIMARY KEY,
    CFID00 numeric(12),
    YPMC00 char(50),
    MXSL00 integer NOT NULL DEFAULT 0
);
-- The first line, its drug's name and the number of lines of each of the prescriptions
-- named that has lines, from the lines' index alone.
CREATE OR REPLACE FUNCTION YS_CFMXHZ_LINES(keys bpchar[])
RETURNS TABLE (cfkey bpchar, first numeric, name bpchar, n integer) LANGUAGE sql STABLE AS $$
    SELECT m.CFLSH0, min(m.CFID00), (array_agg(m.YPMC00 ORDER BY m.CFID00))[1], count(*)::integer
      FROM unnest(keys) k (CFLSH0) JOIN YS_CFMX00 m ON m.CFLSH0 = k.CFLSH0
     GROUP BY m.CFLSH0
$$;
-- Works the rows of the prescriptions out again from their lines. Two transactions
-- writing lines of one prescription take turns on the prescription's row: a prescription
-- without one yet (one just saved) gets it written at once, worked out from the lines as
-- the insert saw them; any other row is locked, and put back first where the other
-- transaction deleted it meanwhile. Only then are the lines read again, in a statement of
-- its own that sees the lines of whoever held the row before (read committed), and a row
-- is written again only where it differs: the insert may have waited for a writer who
-- then took away the lines it had counted. Keys are locked in order, so two writers never
-- wait for each other both ways. Its statements keep one plan made for any keys (by the
-- key, whatever their number): left to choose, the server planned each of them anew at
-- every save, the plan for that call's one key reckoned cheaper than the one for any.
CREATE OR REPLACE FUNCTION YS_CFMXHZ_REFRESH(keys bpchar[]) RETURNS void LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = :"owner" SET plan_cache_mode = force_generic_plan AS $$
DECLARE
    done bpchar[];
    rest bpchar[];
    wanted integer;
    locked integer;
BEGIN
    IF COALESCE(cardinality(keys), 0) = 0 THEN
        RETURN;
    END IF;
    WITH added AS (
        INSERT INTO YS_CFMXHZ (CFLSH0, CFID00, YPMC00, MXSL00)
        SELECT f.cfkey, f.first, f.name, f.n FROM YS_CFMXHZ_LINES(keys) f ORDER BY f.cfkey
        ON CONFLICT DO NOTHING
        RETURNING CFLSH0)
    SELECT array_agg(CFLSH0) INTO done FROM added;
    rest := ARRAY(SELECT k FROM unnest(keys) k EXCEPT SELECT d FROM unnest(done) d);
    wanted := cardinality(rest);
    WHILE wanted > 0 LOOP
        INSERT INTO YS_CFMXHZ (CFLSH0) SELECT k FROM unnest(rest) k ORDER BY k ON CONFLICT DO NOTHING;
        SELECT count(*) INTO locked
          FROM (SELECT 1 FROM YS_CFMXHZ h JOIN unnest(rest) k (CFLSH0) ON h.CFLSH0 = k.CFLSH0
                 ORDER BY h.CFLSH0 FOR UPDATE OF h) l;
        EXIT WHEN locked = wanted;
    END LOOP;
    UPDATE YS_CFMXHZ h SET CFID00 = f.first, YPMC00 = f.name, MXSL00 = f.n
      FROM YS_CFMXHZ_LINES(keys) f
     WHERE h.CFLSH0 = f.cfkey
       AND (h.CFID00, h.YPMC00, h.MXSL00) IS DISTINCT FROM (f.first, f.name, f.n);
    DELETE FROM YS_CFMXHZ h USING unnest(keys) k (CFLSH0)
     WHERE h.CFLSH0 = k.CFLSH0 AND NOT EXISTS (SELECT 1 FROM YS_CFMX00 m WHERE m.CFLSH0 = h.CFLSH0);
END;
$$;
-- Called by the triggers below as the owner; nobody else needs to.
REVOKE EXECUTE ON FUNCTION YS_CFMXHZ_REFRESH(bpchar[]) FROM PUBLIC;
-- Once per statement with the lines it wrote: a prescription saved with five lines is
-- worked out once. An update counts only where it moved a line or changed its number or
-- its drug's name (the pharmacy's marks on the lines change nothing here).
CREATE OR REPLACE FUNCTION YS_CFMX00_HZ() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = :"owner" AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM YS_CFMXHZ_REFRESH(ARRAY(SELECT DISTINCT CFLSH0 FROM new_lines));
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM YS_CFMXHZ_REFRESH(ARRAY(SELECT DISTINCT CFLSH0 FROM old_lines));
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM YS_CFMXHZ_REFRESH(ARRAY(
            SELECT c.CFLSH0 FROM (SELECT CFID00, CFLSH0, YPMC00 FROM new_lines
                                  EXCEPT SELECT CFID00, CFLSH0, YPMC00 FROM old_lines) c
            UNION
            SELECT c.CFLSH0 FROM (SELECT CFID00, CFLSH0, YPMC00 FROM old_lines
                                  EXCEPT SELECT CFID00, CFLSH0, YPMC00 FROM new_lines) c));
    ELSE
        DELETE FROM YS_CFMXHZ;
    END IF;
    RETURN NULL;
END;
$$;
CREATE OR REPLACE TRIGGER YS_CFMX00_HZ_INSERT AFTER INSERT ON YS_CFMX00 REFERENCING NEW TABLE AS new_lines
    FOR EACH STATEMENT EXECUTE FUNCTION YS_CFMX00_HZ();
CREATE OR REPLACE TRIGGER YS_CFMX00_HZ_UPDATE AFTER UPDATE ON YS_CFMX00 REFERENCING OLD TABLE AS old_lines
    NEW TABLE AS new_lines FOR EACH STATEMENT EXECUTE FUNCTION YS_CFMX00_HZ();
CREATE OR REPLACE TRIGGER YS_CFMX00_HZ_DELETE AFTER DELETE ON YS_CFMX00 REFERENCING OLD TABLE AS old_lines
    FOR EACH STATEMENT EXECUTE FUNCTION YS_CFMX00_HZ();
CREATE OR REPLACE TRIGGER YS_CFMX00_HZ_TRUNCATE AFTER TRUNCATE ON YS_CFMX00
    FOR EACH STATEMENT EXECUTE FUNCTION YS_CFMX00_HZ();
-- The rows of the lines written before the triggers were (none on a new database). The
-- triggers' lock keeps other writers of the lines out until this commits.
INSERT INTO YS_CFMXHZ (CFLSH0, CFID00, YPMC00, MXSL00)
SELECT CFLSH0, min(CFID00), (array_agg(YPMC00 ORDER BY CFID00))[1], count(*) FROM YS_CFMX00 GROUP BY CFLSH0
    ON CONFLICT DO NOTHING;

-- The narcotic diagnoses a narcotic prescription names (BZID00 the key, BZBH00 its code,
-- BZMC00 the name).
CREATE TABLE BM_DMZD00 (
    BZID00 numeric(8) PRIMARY KEY,
    BZBH00 varchar(20),
    BZMC00 varchar(60) NOT NULL,
    PYSM00 varchar(30),
    WBSM00 varchar(30)
);


-- The patient's written consent to a herbal prescription with doses above the drugs'
-- maxima, one row per prescription (CFLSH0): TYSID0 from SQ_YS_ZQTYS0_TYSID0, the patient
-- BRID00 and visit GHID00/GHH000, YSGZH0/CFKJKS the prescribing doctor and department,
-- JBZD00 the diagnosis text, CFMX00 the over-dose drugs, YSLXDH the doctor's telephone,
-- CZY000/CZRQ00/CZSJ00 who saved it last and when. Deleted with its prescription.
CREATE SEQUENCE IF NOT EXISTS SQ_YS_ZQTYS0_TYSID0;
CREATE TABLE YS_ZQTYS0 (
    TYSID0 numeric(12) PRIMARY KEY,
    BRID00 numeric(12),
    GHID00 numeric(12),
    GHH000 varchar(12),
    CFLSH0 varchar(16),
    YSGZH0 numeric(8),
    CFKJKS numeric(6),
    JBZD00 varchar(200),
    CFMX00 varchar(2000),
    YSLXDH varchar(40),
    CZY000 numeric(8),
    CZRQ00 char(8),
    CZSJ00 char(8)
);
CREATE INDEX YS_ZQTYS0_CFLSH0 ON YS_ZQTYS0 (CFLSH0);

-- Which pharmacies serve a department's prescriptions: SLBMBH the department, YFBMBH the
-- pharmacy, YPDLBH the drug class ("0" western, "1" patent, "2" herbal), MRBZ00 "1" the
-- department's default pharmacy of the class, PX0000 the place of the pharmacy among the
-- others of the department (the narcotic sheet's list follows it where YS_CFFWFXSFPX asks).
-- VW_XT_XYFWFX (western) and VW_XT_ZCYFWFX (patent) list them with the pharmacy's name
-- BMMC00 for the pharmacy combos.
CREATE TABLE XT_YFFWFX (
    SLBMBH numeric(6) NOT NULL,
    YFBMBH numeric(6) NOT NULL,
    YPDLBH char(1) NOT NULL,
    MRBZ00 char(1) DEFAULT '0',
    PX0000 numeric(6),
    PRIMARY KEY (SLBMBH, YPDLBH, YFBMBH)
);
CREATE VIEW VW_XT_XYFWFX AS
SELECT a.SLBMBH, a.YFBMBH, b.BMMC00, a.MRBZ00, a.PX0000 FROM XT_YFFWFX a JOIN BM_BMBM00 b ON b.BMBH00 = a.YFBMBH
 WHERE a.YPDLBH = '0';
CREATE VIEW VW_XT_ZCYFWFX AS
SELECT a.SLBMBH, a.YFBMBH, b.BMMC00, a.MRBZ00, a.PX0000 FROM XT_YFFWFX a JOIN BM_BMBM00 b ON b.BMBH00 = a.YFBMBH
 WHERE a.YPDLBH = '1';

-- The hospital's special restrictions of drugs on a prescription (SP_XT_TSXZ00, asked at the
-- save of a prescription while XT_CFYS is "Y"): a drug prescribed in the visit more than
-- ZDSL00 units in all (empty: at all) answers XZLX00 with the text TSXX00: 1 and 3 a
-- notice, 2 a refusal, 4 a question.
CREATE TABLE XT_YPTSXZ (
    YPNM00 numeric(12) PRIMARY KEY,
    XZLX00 numeric(1) NOT NULL,
    ZDSL00 numeric(12,2),
    TSXX00 varchar(200) NOT NULL
);

-- The order templates of the demo: the frequencies get their cycles (the template lines
-- work out totals from them) and search codes, the drugs their usual single dose, and the
-- department and hospital-wide template windows are modules of the program (the
-- all-rights user sees them). Templates and categories are named from the disease
-- dictionary of the report card's demo rows.

UPDATE BM_PC0000 p SET ZQCS00 = v.cs, ZQCD00 = 1, ZQDW00 = '天', PYSM00 = v.py, WBSM00 = v.py, BH0000 = p.PCID00,
                       MZZYBZ = '0', ORDER0 = v.n
  FROM (VALUES ('QD', 1, 'mryc', 1), ('BID', 2, 'mrlc', 2), ('TID', 3, 'mrsc', 3), ('QN', 1, 'mwyc', 4))
       v(id, cs, py, n)
 WHERE p.PCID00 = v.id;

UPDATE BM_YD0000 SET CYL000 = COALESCE(CYL000, JL0000), Z2J000 = COALESCE(Z2J000, 1),
                     ZYFYDW = COALESCE(ZYFYDW, MZFYDW);

INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES
    ('8026', 'YS_S_KSCFMBWH', '科室处方模板', '8', '1'),
    ('8027', 'YS_S_QYCFMBWH', '全院处方模板', '8', '1');

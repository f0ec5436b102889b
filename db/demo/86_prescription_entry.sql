-- What a doctor needs to write a western prescription in the demo: the western pharmacy
-- (401) keeps the western and patent drugs of the dictionary, the new line of a
-- prescription starts on the drug's name, the amount warning comes at 300 yuan, and the
-- pharmacy counts 阿莫西林胶囊 by the blister of 12 capsules (its copy of a prescription
-- shows blisters and the blister's price).

INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, SJKCSL, PDXH00, ZTBZ00)
SELECT 401, d.YPNM00, 2000, '1', '0'
  FROM BM_YD0000 d
 WHERE d.LBBH00 IN ('0', '1')
   AND NOT EXISTS (SELECT 1 FROM YF_YPKCXX k WHERE k.YFBMBH = 401 AND k.YPNM00 = d.YPNM00);

UPDATE BM_YD0000 SET NSBL00 = 12 WHERE YPNM00 = 1001;

INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00, BZ0000) VALUES
    ('YS_ZJCFSCFMRWZ',  '1',   '8', '新处方的光标在药品名称列'),
    ('YS_CFXXB0_DCFXE', '300', '8', '处方金额达到 300 元时提示一次');

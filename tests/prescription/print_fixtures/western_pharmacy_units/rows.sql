-- The pharmacy counts 阿莫西林胶囊 by the blister of 12 capsules: its copy holds 1.5
-- blisters at the blister's price and the dose per blister; the paper shows what was
-- prescribed, 18 capsules of 0.5 g.
update BM_YD0000 set NSBL00 = 12 where YPNM00 = 6101;
insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       ZYTS00, YPDLBH, CFXZ00, CFZT00, SRRQ00, SRSJ00, CFZJE0) values
  ('6111', 641, 610101, '610101', 610001, '吴秀英', '女', '19790512', 1001, '张明', 611, 611, 1, '0', '0', '0',
   '20240305', '09:40:00', 9.37);
insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPYFMC, PCMC00, CSL000, JLDW00, YYSJ00, YYSJDW,
                       YPZSL0, CFDW00, SFZBY0) values
  (610371, '6111', 6101, '阿莫西林胶囊', '0.25g*24粒', 6.2496, '口服', '每日三次', 0.0417, 'g', 3, '天', 1.5, '粒', 'N');

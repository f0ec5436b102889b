-- A narcotic prescription without a drug of the first psychotropic class: category "1",
-- the ordinary layout, "处方笺" on the kind title instead of the hospital line.
insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       ZYTS00, YPDLBH, CFXZ00, CFZT00, SRRQ00, SRSJ00, CFZJE0) values
  ('6110', 641, 610103, '610103', 610003, '陈建国', '男', '19600815', 1001, '张明', 611, 611, 1, '0', '1', '0',
   '20240305', '11:35:00', 12.50);
insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPYFMC, PCMC00, CSL000, JLDW00, YYSJ00, YYSJDW,
                       YPZSL0, CFDW00, SFZBY0) values
  (610361, '6110', 6101, '阿莫西林胶囊', '0.25g*24粒', 12.50, '口服', '每日三次', 0.5, 'g', 5, '天', 1, '盒', 'N');

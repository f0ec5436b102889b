insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       ZYTS00, ZYMRCS, YPDLBH, CFXZ00, CFZT00, SRRQ00, SRSJ00, CFZJE0, CFDGS0) values
  ('6106', 642, 610103, '610103', 610003, '陈建国', '男', '19600815', 1001, '张明', 612, 612, 2, 2, '2', '1', '0',
   '20240305', '11:40:00', 7.20, '0');
insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, ZJYFMC, XMYFMC, CSL000, JLDW00, YPZSL0, CFDW00, SFZBY0) values
  (610351, '6106', 6104, '黄芪', '饮片', 0.12, '水煎服', null, 15, 'g', 75, 'g', 'N'),
  (610352, '6106', 6105, '当归', '饮片', 0.18, '水煎服', '后下', 10, 'g', 50, 'g', 'N');
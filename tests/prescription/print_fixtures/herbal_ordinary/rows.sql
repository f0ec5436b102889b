insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       ZYTS00, ZYMRCS, YPDLBH, CFXZ00, CFZT00, SRRQ00, SRSJ00, CFZJE0, CFDGS0) values
  ('6104', 642, 610101, '610101', 610001, '吴秀英', '女', '19790512', 1001, '张明', 611, 611, 5, 2, '2', '0', '0',
   '20240305', '09:30:00', 18.00, null);
insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, ZJYFMC, XMYFMC, CSL000, JLDW00, YPZSL0, CFDW00, SFZBY0) values
  (610331, '6104', 6104, '黄芪', '饮片', 0.12, '水煎服', null, 15, 'g', 75, 'g', 'N'),
  (610332, '6104', 6105, '当归', '饮片', 0.18, '水煎服', '后下', 10, 'g', 50, 'g', 'N');
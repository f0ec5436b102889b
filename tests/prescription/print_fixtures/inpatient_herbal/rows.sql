insert into YF_ZYCF00 (CFLSH0, ZYH000, BQBH00, YFBMBH, BRID00, BRXM00, XB0000, CSRQ00, YSXM00, ZYTS00, ZYMRCS, YPDLBH,
                       CFXZ00, SRRQ00, CFZJE0, ZDMC00) values
  ('6109', 'ZY20240001', 611, 642, 610001, '吴秀英', '女', '19790512', '李芳', 3, 2, '2', '0', '20240306', 10.80, '气血两虚');
insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, ZJYFMC, XMYFMC, CSL000, JLDW00, YPZSL0, CFDW00) values
  (610351, '6109', 6104, '黄芪', '饮片', 0.12, '水煎服', null, 15, 'g', 45, 'g'),
  (610352, '6109', 6105, '当归', '饮片', 0.18, '水煎服', null, 10, 'g', 30, 'g');

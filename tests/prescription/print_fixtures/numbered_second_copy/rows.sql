insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       ZYTS00, YPDLBH, CFXZ00, CFZT00, SRRQ00, SRSJ00, CFZJE0) values
  ('6107', 641, 610101, '610101', 610001, '吴秀英', '女', '19790512', 1001, '张明', 611, 611, 1, '1', '0', '0',
   '20240305', '09:50:00', 61.00);
-- Three lines; only the second has a usage, so it prints on two rows.
insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPYFMC, PCMC00, CSL000, JLDW00, YYSJ00, YYSJDW,
                       YPZSL0, CFDW00, SFZBY0) values
  (610341, '6107', 6101, '阿莫西林胶囊', '0.25g*24粒', 12.50, null, null, null, null, null, null, 1, '盒', 'N'),
  (610342, '6107', 6102, '氨溴索口服溶液', '100ml', 24.00, '口服', '每日三次', 10, 'ml', 3, '天', 1, '瓶', 'N'),
  (610343, '6107', 6101, '阿莫西林胶囊', '0.25g*24粒', 12.50, null, null, null, null, null, null, 2, '盒', 'Y');

-- What every prescription print fixture prints for: a hospital with its departments and
-- pharmacies, three patients (an adult, a child, an adult seen in the emergency room),
-- their registrations and diagnoses, and a psychotropic drug of the first class. The case
-- folders add the pharmacy copies they print.
insert into XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) values ('200001', '清河市第一人民医院', '清河一院', '1');
insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, YYID00) values
  (611, '内科', '1', '200001'), (612, '急诊内科', '1', '200001'), (613, '儿科', '1', '200001'),
  (641, '西药房', '2', '200001'), (642, '中药房', '3', '200001');
insert into BM_BRFBB0 (FBBH00, FBMC00) values ('61', '自费');
insert into BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, BRZJBH, FBBH00, BRDH00, BRJTDZ) values
  (610001, '0000610001', '吴秀英', '女', '19790512', '350102197905120025', '61', '13900000001', '鼓楼区东街1号'),
  (610002, '0000610002', '林小宝', '男', '20160101', null, '61', '13900000002', '台江区西街2号'),
  (610003, '0000610003', '陈建国', '男', '19600815', '350102196008150031', '61', null, null);
insert into SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHKS00, JZKS00, BRBLH0, XM0000, XB0000, CSRQ00, FBMC00) values
  (610101, '610101', 610001, '20240305', 611, 611, '0000610001', '吴秀英', '女', '19790512', '自费'),
  (610102, '610102', 610002, '20240305', 613, 613, '0000610002', '林小宝', '男', '20160101', '自费'),
  (610103, '610103', 610003, '20240305', 612, 612, '0000610003', '陈建国', '男', '19600815', '自费');
insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMC00, SFXYZD) values
  (610201, 610101, '610101', '3', 'J20.9', '急性支气管炎', '1'),
  (610202, 610101, '610101', '4', 'I10', '原发性高血压', '1'),
  (610203, 610102, '610102', '3', 'J06.9', '急性上呼吸道感染', '1'),
  (610204, 610103, '610103', '3', 'R52.1', '慢性顽固性疼痛', '1');
insert into BM_YD0000 (YPNM00, YPMC00, YPGG00, LBBH00, SJDJ00) values
  (6101, '阿莫西林胶囊', '0.25g*24粒', '0', '0'),
  (6102, '氨溴索口服溶液', '100ml', '0', '0'),
  (6103, '三唑仑片', '0.25mg*20片', '0', '1'),
  (6104, '黄芪', '饮片', '2', '0'),
  (6105, '当归', '饮片', '2', '0');

-- Wards with free beds for the admission request (住院申请) and the empty-bed query
-- (病区空床查询): 心内病区 with beds of 内科, 外科病区 with beds of 外科. Bed 05 of 心内病区 is
-- an extra bed, bed 03 is taken.

INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, PYSM00, WBSM00, BMXZ00, FLAG00, CZBZ00, YYID00, PXXH00) VALUES
    (901, '0901', '心内病区', 'xnbq', 'nmua', '9', '1', '0', '100001', 91),
    (902, '0902', '外科病区', 'wkbq', 'qtua', '9', '1', '0', '100001', 92);

INSERT INTO BQ_CWXX00 (BQH000, CH0000, KSH000, CWDJMC, CWSF00, ZYYSXM, ZZYSXM, ZRYSXM, ZRHSXM, CWXZ00, CWZT00) VALUES
    (901, '01', 101, '一等', '30', '赵文', '钱进', '孙立', '周敏', '0', '0'),
    (901, '02', 101, '一等', '30', '赵文', '钱进', '孙立', '周敏', '0', '0'),
    (901, '03', 101, '二等', '20', '赵文', '钱进', '孙立', '周敏', '0', '1'),
    (901, '04', 101, '二等', '20', '赵文', '钱进', '孙立', '周敏', '0', '0'),
    (901, '05', 101, '加床', '10', '赵文', '钱进', '孙立', '周敏', '1', '0'),
    (902, '11', 102, '一等', '30', '吴刚', '郑华', '王强', '冯丽', '0', '0'),
    (902, '12', 102, '二等', '20', '吴刚', '郑华', '王强', '冯丽', '0', '0');

-- The empty-bed query and the pharmacy requisition (药房药品申领, drugs of 中心药房 in
-- stock from 85_drug_requests.sql) for the doctors' group.
INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES
    ('8BQ1', 'T_BQCWCX', '病区空床查询', '8', '1'),
    ('8BQ2', 'YF_YPSL', '药房药品申领', '8', '1');
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('8', 'MZYS', '8BQ1'), ('8', 'MZYS', '8BQ2');

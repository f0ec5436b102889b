-- The executing side of the requests: 内科 (101) executes its own treatments too, so the
-- demo doctors reach the work list ("诊疗项目执行(&S)"), the pricing window
-- ("诊疗申请单估价", which also shows the price lines under the work list) and the
-- write-off window ("项目冲销(&K)") from the menu. Today 陈晓明 (880001) has a charged 雾化吸入 (twice) and a
-- charged 肌肉注射 waiting for 内科, and an 换药 executed this morning that can be written
-- off; 刘海燕 (880002) has a charged 静脉注射. Read a number such as "880001" into the work
-- list's number field and press Enter.

INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES
    ('8M01', 'P_YJXMZX', '诊疗项目执行', '8', '1'),
    ('8M02', 'I_XMCX', '项目冲销', '8', '1'),
    ('8M03', 'YS_P_YJSQDJJ', '诊疗申请单估价', '8', '1');
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('8', 'MZYS', '8M01'), ('8', 'MZYS', '8M02'), ('8', 'MZYS', '8M03');

INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, SL0000, ZXSL00, YJKSBH, KDYS00, KDYSXM, KDKSBH,
                       YSSZKS, KDRQ00, KDSJ00, LRXM00, JZBZ00, XMZT00, ZJE000, SFDJH0, YJLRBZ, ZXR000, ZXRXM0, ZXRQ00,
                       ZXSJ00)
SELECT v.no, r.BRID00, r.GHID00, r.GHH000, '0', v.item, v.qty, v.done, 101, 1001, '张明', 101, 101,
       to_char(localtimestamp, 'YYYYMMDD'), v.at, '张明', 'N', v.state, v.amount, 902, 'Y',
       CASE WHEN v.done > 0 THEN 1001 END, CASE WHEN v.done > 0 THEN '张明' END,
       CASE WHEN v.done > 0 THEN to_char(localtimestamp, 'YYYYMMDD') END, CASE WHEN v.done > 0 THEN '09:30:00' END
  FROM (VALUES ('0000000911', '880001', 107, 2, 0, '2', 8.00, '09:05:00'),
               ('0000000912', '880001', 102, 1, 0, '2', 3.00, '09:06:00'),
               ('0000000913', '880001', 103, 1, 1, '3', 8.00, '09:07:00'),
               ('0000000914', '880002', 101, 1, 0, '2', 5.00, '09:20:00'))
       AS v(no, ghh, item, qty, done, state, amount, at)
  JOIN SF_BRXXB0 r ON r.GHH000 = v.ghh::bpchar;

INSERT INTO YJ_YWZXJL (YJDJH0, ZXCS00, ZXSL00, ZXR000, ZXRXM0, ZXKS00, ZXRQ00, ZXSJ00)
VALUES ('0000000913', 1, 1, 1001, '张明', 101, to_char(localtimestamp, 'YYYYMMDD'), '09:30:00');

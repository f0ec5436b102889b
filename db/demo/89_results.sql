-- 王丽娟's visit of twelve days ago also had a chest film, reported by the exam system: the
-- history's orders tab and the result windows show its text report ("文字报告").
INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, BRXM00, XB0000, ZLXMID, ZLXMJC, SL0000, DW0000, YJKSBH,
                       KDYS00, KDYSXM, KDKSBH, YSSZKS, KDRQ00, KDSJ00, LRXM00, JZBZ00, XMZT00, ZJE000, JGBGRQ, BGYSXM)
SELECT '0000000931', r.BRID00, r.GHID00, r.GHH000, '0', r.XM0000, r.XB0000, 105, '胸部正位片', 1, '次', 101, 1001, '张明',
       101, 101, r.GHRQ00, '09:12:00', '张明', 'N', '4', 60.00, r.GHRQ00, '影像医师'
  FROM SF_BRXXB0 r
 WHERE r.GHH000 = '880143';

INSERT INTO YJ_YWJCBG (YJDJH0, JCSJ00, ZDJG00, JGBG00) VALUES
    ('0000000931', '双肺纹理清晰，肺门不大，心影大小形态正常，双膈光整。', '胸部未见明显异常。',
     convert_to('{\rtf1\ansi\deff0{\fonttbl{\f0 SimSun;}}\f0\fs21 \u-32520?\u-28440?\u27491?\u20301?\u29255?\u-230?\u21452?\u-32582?\u32441?\u29702?\u28165?\u26224?\u-244?\u24515?\u24433?\u19981?\u22823?\u12290?\par \b \u21360?\u-29599?\u-230?\u-32520?\u-28440?\u26410?\u-30271?\u26126?\u26174?\u24322?\u24120?\u12290?\b0\par}', 'UTF8'));

-- 陈晓明 (300001, card 1100001000011) was in hospital last spring: "病人住院信息查询" (menu
-- "查询") reads his card and lists the stay with its reported chest film, whose report
-- address comes from the exam system's address (YS_PACSTWBGWZ).
INSERT INTO ZY_BRXXB0 (ZYID00, BRID00, ZYH000, RYCWH0, RYRQ00, CYRQ00, RYKS00, ZYYS00) VALUES
    (990001, 300001, 'Z000990001', '12', to_char(localtimestamp - interval '300 days', 'YYYYMMDD'),
     to_char(localtimestamp - interval '290 days', 'YYYYMMDD'), 101, 1001);
INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, ZLXMJC, SL0000, DW0000, YJKSBH, KDYS00, KDYSXM,
                       KDKSBH, KDRQ00, KDSJ00, LRXM00, JZBZ00, XMZT00, ZJE000)
VALUES ('0000000941', 300001, 990001, 'Z000990001', '1', 105, '胸部正位片', 1, '次', 101, 1001, '张明', 101,
        to_char(localtimestamp - interval '298 days', 'YYYYMMDD'), '10:00:00', '张明', 'N', '4', 60.00);

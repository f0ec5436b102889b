-- Demo system parameters of the workstation (program code "8"). Each row shows how its
-- stored text is read; BZ0000 says what the workstation makes of it.

INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00, BZ0000) VALUES
    -- read through the parameter cache at login
    ('YS_XZCXTSBMYF',       '门诊药房:西药房:3', '8',   '限制查询: A:B:N 三段, 第三段是数字'),
    ('YS_OSZJYYURL',        'Y;http://yy.demo-hospital.local/booking', '8', '院内预约: 开关;地址'),
    ('YS_KZDZJCSQKS',       'N;101,102',       '8',     '可开检查申请的科室: N;科室列表'),
    ('YS_XSSCGHZDRQ',       '20240101',        '8',     '诊断查询起始日期, 8 位日期'),
    ('YS_LNJCXMLRFLKD',     '2',               '8',     '非负整数, 其他值按 0'),
    ('YS_JYXMLRZDBC',       'y',               '8',     '除 N 外都按 Y'),
    ('YS_ZFWJZQR',          'N',               '999',   '危急值提醒: 演示医院没有危急值接口库'),
    -- read by the statement of the workstation's keys
    ('XT_XYCYTCF',          'Y',               '8',     '西药中成药同方: 西药处方药品类别 (''0'',''1'',''3'')'),
    ('YS_SRZDYZD',          ' y ',             '8',     '大写文本: Y'),
    ('MZYS_YBBRYXGH',       'Yes',             '8',     '单个字符: Y'),
    ('YS_HSZYGH',           'n',               '8',     'Y/N 标志: 除 Y 外都是 N'),
    ('YS_SFTCXZTSBZCT',     'g',               '8',     '特殊病种窗口模式: Y M D E F G, 其他 N'),
    ('YS_BRXXB0_QYJZHZ',    'N',               '8',     '布尔: 值为 N 时限制到本科室本医生'),
    ('YS_MZYSRZGS',         '0',               '8',     '一位数字: 0 疾病登记表, 1 到 3 门诊日志的三种格式'),
    ('YS_BLFONTSIZE',       '12',              '8',     '整数: 病历字号'),
    ('YS_BLBLANKROWS',      '三行',            '8',     '不是整数时按 15'),
    ('YS_BLPAGEWIDTH',      '190.5',           '8',     '实数: 病历页宽 (毫米)'),
    ('YS_jcdxz0',           '3.5',             '8',     '名称不区分大小写'),
    ('YS_PACSTWBGWZ',       ' http://pacs.demo-hospital.local/report ', '8', '宽文本, 去掉首尾空格'),
    ('YJ_ZDKSYXQXMZX',      '2,5',             '8',     '分隔列表: 存为 ,2,5,'),
    ('YF_TDGSW7DCS',        '3',               '8',     '列表: 第 1 项 3, 其余保持 250 和 N'),
    ('YS_YZCFXZSL',         '5,n',             '8',     '限量和标志: 5 和 N'),
    ('YS_ZJWSFTSJZ',        'd:1,2',           '8',     '模式 D 和类别列表 1,2'),
    ('YS_JKXXDZ_NEW',       'http://jk.demo-hospital.local;demo;8080;extra', '8', '以 ; 分为四段'),
    ('YS_JCYPCZLXMLB',      '4',               '8',     '短文本: " not in (''4'')"'),
    ('XT_MZJYJK',           'N',               '8',     '不是 Y 时检验接口按 XT_GZYJJYXTJK'),
    ('XT_GZYJJYXTJK',       'L',               '8',     '检验接口模式'),
    ('YS_SFSYPASSXT',       'N',               '8',     '合理用药 PASS 接口'),
    ('YS_YYIDPDDLKS',       'N',               '8',     '不按医院判断登录科室');

-- Demo print templates of the workstation (program "8"), offered in the main window's run-time
-- "报表" menu through modules "8$801" and "8$802" (MKNBMC "REPORT"), granted to the doctors'
-- group. 803 is a card layout for the template printing routines (its rows come from the
-- caller). Sizes in tenths of a millimetre, paper in millimetres.

INSERT INTO T_TEMPTYPE (F_TYPEID, F_SYSID, F_TYPENAME) VALUES
    ('01', '8', '药品报表'),
    ('02', '8', '人员报表');

INSERT INTO T_CTLTEMP (F_SYSID, F_TEMPID, F_TEMPTYPE, F_TEMPNAME, F_NAMECN, F_SQL, F_WIDTH, F_HEIGHT, F_ORIENTATION,
                       F_DATASRC, F_MODEL, F_MODELCOLCOUNT, F_MODELROWCOUNT, F_MENUSHOW) VALUES
    ('8', '801', '01', '药品价目表', '药品价目表', NULL, 210, 297, 0, 0, 0, 1, 1, 0),
    ('8', '802', '02', '科室人员名单', '科室人员名单', 'select BMMC00 from BM_BMBM00 where BMBH00 = :科室',
     210, 148, 1, 0, 0, 1, 1, 0),
    ('8', '803', '02', '病人信息卡', '病人信息卡', NULL, 210, 297, 0, 1, 1, 2, 4, 0);

-- 801: the drugs of a class, one ruled line each, 26 to a page; the class is asked for, and
-- the list may be ordered by price instead. A parameter's name is the caption the
-- parameter dialog shows beside its input, so it is named in words.
INSERT INTO T_SQLPARAMS (F_SYSID, F_TEMPID, F_SEQUENCE, F_PARAMID, F_PARAMNAME, F_VALUETYPE, F_EDITTYPE, F_COMBOSTR)
VALUES
    ('8', '801', 1, 1, '药品类别', 0, 3, '0|1||西药|中成药');
INSERT INTO T_SQLLIST (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMECN, F_SQL) VALUES
    ('8', '801', 1, '按零售价排序',
     'select YPBM00, YPMC00, YPGG00, KCDW00, LSJ000 from BM_YD0000 where LBBH00 = :药品类别 order by LSJ000 desc, YPBM00');
INSERT INTO T_CTLLABEL (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_CAPTION, F_FIELD, F_FONTNAME, F_FONTSIZE,
                        F_FONTSTYLE, F_HALIGN, F_VALIGN, F_LEFT, F_TOP, F_WIDTH, F_HEIGHT) VALUES
    ('8', '801', 1, 'Title', NULL, 'XT_HOSNAME', '黑体', 16, '10', '2', '2', 100, 80, 1900, 100),
    ('8', '801', 2, 'SubTitle', '药品价目表', NULL, '宋体', 14, '10', '2', '2', 100, 190, 1900, 80),
    ('8', '801', 3, 'ClassCap', '药品类别：', NULL, '宋体', 10, '00', '0', '2', 150, 300, 250, 60),
    ('8', '801', 4, 'Class', NULL, 'CS_药品类别', '宋体', 10, '00', '0', '2', 400, 300, 400, 60),
    ('8', '801', 5, 'DateCap', '打印日期：', NULL, '宋体', 10, '00', '0', '2', 1300, 300, 250, 60),
    ('8', '801', 6, 'Date', NULL, 'XT_DATE', '宋体', 10, '00', '0', '2', 1550, 300, 400, 60),
    ('8', '801', 7, 'Maker', NULL, 'XT_YGMC', '宋体', 10, '00', '0', '2', 150, 2800, 400, 60),
    ('8', '801', 8, 'Page', NULL, 'XT_PAGE', '宋体', 10, '00', '1', '2', 1250, 2800, 300, 60),
    ('8', '801', 9, 'Pages', NULL, 'XT_TOTALPAGE', '宋体', 10, '00', '0', '2', 1600, 2800, 300, 60);
INSERT INTO T_CTLLINE (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_COLOR, F_LEFT, F_TOP, F_LENGTH, F_DIRECTION)
VALUES
    ('8', '801', 1, 'Rule', 0, 150, 2780, 1800, 1);
INSERT INTO T_CTLGRID (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_SQL, F_LEFT, F_TOP, F_WIDTH, F_HEIGHT, F_FIXROWS,
                       F_FIXHEIGHT, F_DETAILHEIGHT, F_FIXCOLOR, F_LINECOLOR, F_FONTSIZE1, F_FONTSIZE2,
                       F_PRINTHEADER, F_PRINTDETAIL, F_PRINTVLINE, F_PRINTHLINE, F_INTERVAL, F_BORDERSTYLE,
                       F_FILLALL) VALUES
    ('8', '801', 1, 'Drugs',
     'select YPBM00, YPMC00, YPGG00, KCDW00, LSJ000 from BM_YD0000 where LBBH00 = :药品类别 order by YPBM00',
     150, 400, 1800, 2220, 2, 60, 80, 14737632, 0, 10, 10, '1', '1', '1', '1', 0, 1, '1');
INSERT INTO T_CTLGRIDCOL (F_SYSID, F_TEMPID, F_SEQUENCE, F_COLID, F_COLCAPTION, F_COLFIELD, F_COLALIGN, F_COLWIDTH,
                          F_COLPAGETYPE, F_COLDATATYPE, F_COLDATANAME) VALUES
    ('8', '801', 1, 0, '编码', 'YPBM00', 0, 250, 2, 0, '本页|总计'),
    ('8', '801', 1, 1, '药品|名称', 'YPMC00', 0, 600, 2, 1, NULL),
    ('8', '801', 1, 2, '药品|规格', 'YPGG00', 0, 400, 3, 0, NULL),
    ('8', '801', 1, 3, '单位', 'KCDW00', 2, 200, 3, 0, NULL),
    ('8', '801', 1, 4, '零售价(元)', 'LSJ000', 1, 350, 3, 0, NULL);

-- 802: the staff of a department, chosen from the department list; landscape A5.
INSERT INTO T_SQLPARAMS (F_SYSID, F_TEMPID, F_SEQUENCE, F_PARAMID, F_PARAMNAME, F_VALUETYPE, F_EDITTYPE, F_COMBOSTR)
VALUES
    ('8', '802', 1, 1, '科室', 1, 2, 'select BMBH00, BMMC00 from BM_BMBM00 order by BMBH00');
INSERT INTO T_CTLLABEL (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_CAPTION, F_FIELD, F_FONTNAME, F_FONTSIZE,
                        F_FONTSTYLE, F_HALIGN, F_VALIGN, F_DISPERSE, F_LEFT, F_TOP, F_WIDTH, F_HEIGHT) VALUES
    ('8', '802', 1, 'Title', '人员名单', NULL, '黑体', 16, '10', '2', '2', '1', 750, 60, 600, 100),
    ('8', '802', 2, 'Dept', NULL, 'BMMC00', '宋体', 11, '10', '0', '2', '0', 150, 200, 800, 60),
    ('8', '802', 3, 'Page', NULL, 'XT_PAGE', '宋体', 10, '00', '1', '2', '0', 1600, 200, 300, 60);
INSERT INTO T_CTLGRID (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_SQL, F_LEFT, F_TOP, F_WIDTH, F_HEIGHT, F_FIXROWS,
                       F_FIXHEIGHT, F_DETAILHEIGHT, F_PRINTHEADER, F_PRINTDETAIL, F_PRINTVLINE, F_PRINTHLINE,
                       F_INTERVAL, F_BORDERSTYLE, F_FILLALL) VALUES
    ('8', '802', 1, 'Staff',
     'select YGBH00, ZWXM00, trim(XKH000) as XKH000 from BM_YGBM00 where BMBH00 = :科室 order by YGBH00',
     150, 300, 1800, 1000, 1, 70, 70, '1', '1', '1', '1', 0, 1, '0');
INSERT INTO T_CTLGRIDCOL (F_SYSID, F_TEMPID, F_SEQUENCE, F_COLID, F_COLCAPTION, F_COLFIELD, F_COLALIGN, F_COLWIDTH,
                          F_COLPAGETYPE, F_COLDATATYPE, F_COLDATANAME) VALUES
    ('8', '802', 1, 0, '工号', 'YGBH00', 2, 400, 1, 0, '合计'),
    ('8', '802', 1, 1, '姓名', 'ZWXM00', 0, 800, 1, 1, NULL),
    ('8', '802', 1, 2, '卡号', 'XKH000', 0, 600, 3, 0, NULL);

-- 803: a patient card, eight to an A4 page; the printing routine supplies the patients.
INSERT INTO T_CTLLABEL (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_CAPTION, F_FIELD, F_FONTNAME, F_FONTSIZE,
                        F_FONTSTYLE, F_HALIGN, F_VALIGN, F_LEFT, F_TOP, F_WIDTH, F_HEIGHT) VALUES
    ('8', '803', 1, 'Hospital', NULL, 'XT_HOSNAME', '黑体', 12, '10', '2', '2', 50, 40, 950, 70),
    ('8', '803', 2, 'NameCap', '姓名：', NULL, '宋体', 10, '00', '0', '2', 80, 150, 150, 60),
    ('8', '803', 3, 'SexCap', '性别：', NULL, '宋体', 10, '00', '0', '2', 600, 150, 150, 60),
    ('8', '803', 4, 'BirthCap', '出生：', NULL, '宋体', 10, '00', '0', '2', 80, 230, 150, 60),
    ('8', '803', 5, 'CaseCap', '病历号：', NULL, '宋体', 10, '00', '0', '2', 80, 310, 200, 60),
    ('8', '803', 6, 'PhoneCap', '电话：', NULL, '宋体', 10, '00', '0', '2', 80, 390, 150, 60),
    ('8', '803', 7, 'AddrCap', '住址：', NULL, '宋体', 10, '00', '0', '2', 80, 470, 150, 60);
INSERT INTO T_CTLEDIT (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_FIELD, F_HALIGN, F_VALIGN, F_LEFT, F_TOP, F_WIDTH,
                       F_HEIGHT, F_FONTNAME, F_FONTSIZE) VALUES
    ('8', '803', 1, 'Name', 'BRXM00', '0', '2', 230, 150, 350, 60, '宋体', 10),
    ('8', '803', 2, 'Sex', 'BRXB00', '0', '2', 750, 150, 200, 60, '宋体', 10),
    ('8', '803', 3, 'Birth', 'BRCSRQ', '0', '2', 230, 230, 400, 60, '宋体', 10),
    ('8', '803', 4, 'Case', 'BRBLH0', '0', '2', 280, 310, 500, 60, '宋体', 10),
    ('8', '803', 5, 'Phone', 'BRDH00', '0', '2', 230, 390, 500, 60, '宋体', 10),
    ('8', '803', 6, 'Addr', 'BRJTDZ', '0', '2', 230, 470, 750, 60, '宋体', 10);
INSERT INTO T_CTLLINE (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_COLOR, F_LEFT, F_TOP, F_LENGTH, F_DIRECTION)
VALUES
    ('8', '803', 1, 'Top', 0, 40, 20, 970, 1),
    ('8', '803', 2, 'Bottom', 0, 40, 700, 970, 1),
    ('8', '803', 3, 'Left', 0, 40, 20, 680, 0),
    ('8', '803', 4, 'Right', 0, 1010, 20, 680, 0),
    ('8', '803', 5, 'Under', 0, 40, 120, 970, 1);

INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000) VALUES
    ('8$801', 'REPORT', '药品价目表', '8', '1'),
    ('8$802', 'REPORT', '科室人员名单', '8', '1');
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES
    ('8', 'MZYS', '8$801'),
    ('8', 'MZYS', '8$802');

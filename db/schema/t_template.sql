-- Print templates: page layouts kept by the hospital's template designer and read by the
-- print-template engine (and by the report menu, which offers a template as module
-- F_SYSID + "$" + F_TEMPID). Every table is keyed by F_SYSID (the program's system code)
-- and F_TEMPID (the template number, written in digits); the item tables are read in
-- F_SEQUENCE order. Coordinates and sizes are tenths of a millimetre, paper sizes
-- millimetres, colours Windows colour integers (0x00BBGGRR, system colours with the high
-- bit), and every flag is "1" for yes.

-- One row per template: F_SQL the main query with ":name" parameters, F_NAMECN the name
-- (caption of the parameter dialog), F_WIDTH/F_HEIGHT the paper, F_ORIENTATION 0
-- portrait 1 landscape, F_DATASRC 0 the template runs its own queries (else the caller
-- supplies the rows), F_MODEL 0 one page per record 1 F_MODELCOLCOUNT x F_MODELROWCOUNT
-- records per page, F_MENUSHOW 1 the preview offers the export; F_TEMPTYPE groups the
-- report menu (T_TEMPTYPE).
CREATE TABLE T_CTLTEMP (
    F_SYSID varchar(4) NOT NULL,
    F_TEMPID varchar(20) NOT NULL,
    F_TEMPTYPE varchar(20),
    F_TEMPNAME varchar(100),
    F_PACK numeric(4) DEFAULT 0,
    F_SQL text,
    F_ZOOM numeric(6,2) DEFAULT 1,
    F_NAMECN varchar(100),
    F_WIDTH numeric(8,2),
    F_HEIGHT numeric(8,2),
    F_COLOR numeric(12) DEFAULT 16777215,
    F_BORDERCOLOR numeric(12) DEFAULT 0,
    F_ORIENTATION numeric(1) DEFAULT 0,
    F_DATASRC numeric(1) DEFAULT 0,
    F_MODEL numeric(1) DEFAULT 0,
    F_MODELDIRECT numeric(1) DEFAULT 0,
    F_MODELCOLCOUNT numeric(4) DEFAULT 1,
    F_MODELROWCOUNT numeric(4) DEFAULT 1,
    F_MENUSHOW numeric(1) DEFAULT 0,
    PRIMARY KEY (F_SYSID, F_TEMPID)
);

-- Print-template types per program: the groups of the report menu.
CREATE TABLE T_TEMPTYPE (
    F_TYPEID varchar(20) NOT NULL,
    F_SYSID varchar(4) NOT NULL,
    F_TYPENAME varchar(100)
);

-- The designer's second header table; the engine reads none of it.
CREATE TABLE T_CTLTEMP1 (
    F_SYSID varchar(4) NOT NULL,
    F_TEMPID varchar(20) NOT NULL,
    F_SEQUENCE numeric(6) DEFAULT 0
);
CREATE INDEX T_CTLTEMP1_TEMP ON T_CTLTEMP1 (F_SYSID, F_TEMPID);

-- Labels: F_CAPTION a fixed text, or F_FIELD a field of the main query or a template
-- field name (XT_, CS_, DY_); F_HALIGN 0 left 1 right 2 centre, F_VALIGN 0 top 1 bottom
-- other centre; F_DISPERSE spreads the characters across the width; F_FONTSTYLE "10"
-- bold, "01" italic, "11" both.
CREATE TABLE T_CTLLABEL (
    F_SYSID varchar(4) NOT NULL,
    F_TEMPID varchar(20) NOT NULL,
    F_SEQUENCE numeric(6) DEFAULT 0,
    F_NAMEEG varchar(40),
    F_CAPTION varchar(400),
    F_FIELD varchar(400),
    F_PRINT char(1) DEFAULT '1',
    F_FONTNAME varchar(40) DEFAULT '宋体',
    F_FONTSIZE numeric(4) DEFAULT 9,
    F_FONTSTYLE varchar(4) DEFAULT '00',
    F_FONTCOLOR numeric(12) DEFAULT 0,
    F_HALIGN varchar(4) DEFAULT '0',
    F_VALIGN varchar(4) DEFAULT '2',
    F_DISPERSE char(1) DEFAULT '0',
    F_MULLINE char(1) DEFAULT '0',
    F_LEFT numeric(8) DEFAULT 0,
    F_TOP numeric(8) DEFAULT 0,
    F_HEIGHT numeric(8) DEFAULT 0,
    F_WIDTH numeric(8) DEFAULT 0,
    F_VISUAL char(1) DEFAULT '1'
);
CREATE INDEX T_CTLLABEL_TEMP ON T_CTLLABEL (F_SYSID, F_TEMPID);

-- Data fields: F_FIELD a field of the main query, a template field name or an
-- expression (A+B, A-B, A*B, A/B, A||B).
CREATE TABLE T_CTLEDIT (
    F_SYSID varchar(4) NOT NULL,
    F_TEMPID varchar(20) NOT NULL,
    F_SEQUENCE numeric(6) DEFAULT 0,
    F_NAMEEG varchar(40),
    F_FIELD varchar(400),
    F_HALIGN varchar(4) DEFAULT '0',
    F_VALIGN varchar(4) DEFAULT '2',
    F_DISPERSE char(1) DEFAULT '0',
    F_PRINT char(1) DEFAULT '1',
    F_LEFT numeric(8) DEFAULT 0,
    F_TOP numeric(8) DEFAULT 0,
    F_WIDTH numeric(8) DEFAULT 0,
    F_HEIGHT numeric(8) DEFAULT 0,
    F_FONTNAME varchar(40) DEFAULT '宋体',
    F_FONTSIZE numeric(4) DEFAULT 9,
    F_FONTSTYLE varchar(4) DEFAULT '00',
    F_FONTCOLOR numeric(12) DEFAULT 0,
    F_VISUAL char(1) DEFAULT '1'
);
CREATE INDEX T_CTLEDIT_TEMP ON T_CTLEDIT (F_SYSID, F_TEMPID);

-- Date items: loaded with the template, never drawn.
CREATE TABLE T_CTLDATE (
    F_SYSID varchar(4) NOT NULL,
    F_TEMPID varchar(20) NOT NULL,
    F_SEQUENCE numeric(6) DEFAULT 0,
    F_NAMEEG varchar(40),
    F_FIELD varchar(400),
    F_PRINT char(1) DEFAULT '1',
    F_LEFT numeric(8) DEFAULT 0,
    F_TOP numeric(8) DEFAULT 0,
    F_WIDTH numeric(8) DEFAULT 0,
    F_HEIGHT numeric(8) DEFAULT 0,
    F_FONTNAME varchar(40) DEFAULT '宋体',
    F_FONTSIZE numeric(4) DEFAULT 9,
    F_FONTSTYLE varchar(4) DEFAULT '00',
    F_FONTCOLOR numeric(12) DEFAULT 0,
    F_VISUAL char(1) DEFAULT '1'
);
CREATE INDEX T_CTLDATE_TEMP ON T_CTLDATE (F_SYSID, F_TEMPID);

-- Lines: F_DIRECTION 1 horizontal, anything else vertical; F_LENGTH along it.
CREATE TABLE T_CTLLINE (
    F_SYSID varchar(4) NOT NULL,
    F_TEMPID varchar(20) NOT NULL,
    F_SEQUENCE numeric(6) DEFAULT 0,
    F_NAMEEG varchar(40),
    F_COLOR numeric(12) DEFAULT 0,
    F_PRINT char(1) DEFAULT '1',
    F_LEFT numeric(8) DEFAULT 0,
    F_TOP numeric(8) DEFAULT 0,
    F_LENGTH numeric(8) DEFAULT 0,
    F_DIRECTION numeric(1) DEFAULT 1,
    F_THICKNESS numeric(4) DEFAULT 1,
    F_VISUAL char(1) DEFAULT '1'
);
CREATE INDEX T_CTLLINE_TEMP ON T_CTLLINE (F_SYSID, F_TEMPID);

-- Grids: F_SEQUENCE the grid's key, F_SQL its query, F_MASTERFIELD the field linking its
-- rows to the main record; the area F_LEFT/F_TOP/F_WIDTH/F_HEIGHT, F_FIXHEIGHT one header
-- level, F_DETAILHEIGHT the least row height; fonts 1 the header, 2 the rows;
-- F_INTERVAL a rule after every n-th row (0 every row); F_BORDERSTYLE the border pen
-- (width x 3 + 1); F_FILLALL rules empty rows to the bottom after the last row.
CREATE TABLE T_CTLGRID (
    F_SYSID varchar(4) NOT NULL,
    F_TEMPID varchar(20) NOT NULL,
    F_SEQUENCE numeric(6) DEFAULT 0,
    F_NAMEEG varchar(40),
    F_SQL text,
    F_PACK numeric(4) DEFAULT 0,
    F_MASTERFIELD varchar(40),
    F_FIXROWS numeric(4) DEFAULT 1,
    F_ROWS numeric(6) DEFAULT 0,
    F_FIXCOLOR numeric(12) DEFAULT 16777215,
    F_DETAILCOLOR numeric(12) DEFAULT 16777215,
    F_LINECOLOR numeric(12) DEFAULT 0,
    F_VISUAL char(1) DEFAULT '1',
    F_LEFT numeric(8) DEFAULT 0,
    F_TOP numeric(8) DEFAULT 0,
    F_WIDTH numeric(8) DEFAULT 0,
    F_HEIGHT numeric(8) DEFAULT 0,
    F_FIXHEIGHT numeric(8) DEFAULT 60,
    F_DETAILHEIGHT numeric(8) DEFAULT 60,
    F_FONTNAME1 varchar(40) DEFAULT '宋体',
    F_FONTSIZE1 numeric(4) DEFAULT 9,
    F_FONTCOLOR1 numeric(12) DEFAULT 0,
    F_FONTSTYLE1 varchar(4) DEFAULT '10',
    F_FONTNAME2 varchar(40) DEFAULT '宋体',
    F_FONTSIZE2 numeric(4) DEFAULT 9,
    F_FONTCOLOR2 numeric(12) DEFAULT 0,
    F_FONTSTYLE2 varchar(4) DEFAULT '00',
    F_PRINTHEADER char(1) DEFAULT '1',
    F_PRINTDETAIL char(1) DEFAULT '1',
    F_PRINTCOLOR char(1) DEFAULT '0',
    F_PRINTVLINE char(1) DEFAULT '1',
    F_PRINTHLINE char(1) DEFAULT '1',
    F_INTERVAL numeric(4) DEFAULT 0,
    F_BORDERSTYLE numeric(2) DEFAULT 0,
    F_BORDERCOLOR numeric(12) DEFAULT 0,
    F_FILLALL char(1) DEFAULT '0'
);
CREATE INDEX T_CTLGRID_TEMP ON T_CTLGRID (F_SYSID, F_TEMPID);

-- Grid columns: F_SEQUENCE the grid, F_COLID the position (from 0); F_COLCAPTION header
-- levels separated by "|", top first; F_COLPAGETYPE which summary rows the column fills
-- (0 page, 1 total, 2 both), F_COLDATATYPE what (0 a text, 1 the count of rows, 2 the
-- sum), F_COLDATANAME the page and total texts separated by "|"; F_COLFIXED repeats the
-- column on every column page. A hidden column whose top caption holds "打印横线" marks
-- groups of rows with a rule where its value changes.
CREATE TABLE T_CTLGRIDCOL (
    F_SYSID varchar(4) NOT NULL,
    F_TEMPID varchar(20) NOT NULL,
    F_SEQUENCE numeric(6) DEFAULT 0,
    F_COLID numeric(4) DEFAULT 0,
    F_COLCAPTION varchar(400),
    F_COLFIELD varchar(400),
    F_COLALIGN numeric(1) DEFAULT 0,
    F_COLWIDTH numeric(8) DEFAULT 0,
    F_COLPAGETYPE numeric(1) DEFAULT 0,
    F_COLDATATYPE numeric(1) DEFAULT 0,
    F_COLDATANAME varchar(400),
    F_COLVISUAL char(1) DEFAULT '1',
    F_COLPRINT char(1) DEFAULT '1',
    F_COLFIXED char(1) DEFAULT '0'
);
CREATE INDEX T_CTLGRIDCOL_TEMP ON T_CTLGRIDCOL (F_SYSID, F_TEMPID);

-- SQL parameters of a template: F_PARAMNAME the ":name" of its queries, F_VALUETYPE 1 a
-- number (0 and 2 a text), F_EDITTYPE the input of the parameter dialog (0 edit, 1 number
-- edit, 2 list from the query F_COMBOSTR, 3 list "codes||names", 4 date, 5 date and
-- time, 6 lookup over the query F_COMBOSTR). Parameters named XT_… take the engine's own
-- values and are not asked for.
CREATE TABLE T_SQLPARAMS (
    F_SYSID varchar(4) NOT NULL,
    F_TEMPID varchar(20) NOT NULL,
    F_SEQUENCE numeric(6) DEFAULT 0,
    F_PARAMID numeric(6) DEFAULT 0,
    F_PARAMNAME varchar(40) NOT NULL,
    F_VALUETYPE numeric(1) DEFAULT 0,
    F_EDITTYPE numeric(2) DEFAULT 0,
    F_COMBOSTR varchar(4000)
);
CREATE INDEX T_SQLPARAMS_TEMP ON T_SQLPARAMS (F_SYSID, F_TEMPID);

-- Alternative grid queries a user may choose in the parameter dialog.
CREATE TABLE T_SQLLIST (
    F_SYSID varchar(4) NOT NULL,
    F_TEMPID varchar(20) NOT NULL,
    F_SEQUENCE numeric(6) DEFAULT 0,
    F_NAMECN varchar(100),
    F_SQL text
);
CREATE INDEX T_SQLLIST_TEMP ON T_SQLLIST (F_SYSID, F_TEMPID);

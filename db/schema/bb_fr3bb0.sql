-- Integrated reports, kept by the hospital's report tools and read here only to build the
-- report menus. The print templates are in t_template.sql.

-- Report kinds (groups).
CREATE TABLE IF NOT EXISTS BB_MBLX00 (
    MBLX00 varchar(20) NOT NULL,
    MBBH00 numeric(6),
    MBMC00 varchar(100)
);

-- Report definitions: BBID00 id, BBNAME name, MBLX00 kind, ZT0000 "0" in use, bbdata the
-- layout, SQLLX0 where the data comes from, YCLPRO the pre-process procedure.
CREATE TABLE IF NOT EXISTS BB_FR3BB0 (
    BBID00 varchar(20) NOT NULL,
    BBNAME varchar(100),
    MBLX00 varchar(20),
    ZT0000 char(1) DEFAULT '0',
    BBBH00 numeric(6),
    SQLLX0 varchar(2),
    YCLPRO varchar(60),
    bbdata bytea
);

-- BM: the departments that may register in a registration category. A category named
-- (LBMC00) by rows in force (YQBZ00 "1") is kept to those departments (BMBH00); a
-- category without such rows is open to every department.
CREATE TABLE IF NOT EXISTS BM_ZGLBKS (
    LBMC00 varchar(40) NOT NULL,
    BMBH00 numeric(6) NOT NULL,
    YQBZ00 char(1) DEFAULT '1',
    PRIMARY KEY (LBMC00, BMBH00)
);

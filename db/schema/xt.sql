-- XT: the system tables shared by every program of the hospital system.

-- Errors that a user saved from the error-detail box.
CREATE SEQUENCE IF NOT EXISTS SQ_XT_ERROR0_E_ID00;
CREATE TABLE XT_ERROR0 (
    E_ID00 numeric(12) PRIMARY KEY,
    E_YGBH numeric(8),
    E_NAME varchar(20),
    E_JSJ0 varchar(60),
    E_XTDM char(1),
    E_MSG0 varchar(4000)
);

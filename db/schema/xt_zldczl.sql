-- XT_ZLDCZL: treatment items derived from another item (DCXMID) that a related item
-- (ZLXMID) brings along. While the table has rows the executing department's work list
-- shows, beside a request, the visit's other requests of the items related to it.
CREATE TABLE XT_ZLDCZL (
    ID0000 numeric(12) PRIMARY KEY,
    ZLXMID numeric(12) NOT NULL,
    DCXMID numeric(12) NOT NULL
);
CREATE INDEX XT_ZLDCZL_DCXMID ON XT_ZLDCZL (DCXMID, ZLXMID);

-- YJ: exam, lab and treatment requests.

-- The items of a request (YJDJH0): one row per treatment item ZLXMID.
CREATE TABLE IF NOT EXISTS YJ_YWMX00 (
    YJDJH0 varchar(20) NOT NULL,
    ZLXMID numeric(12),
    ZXSL00 numeric(12,2) DEFAULT 1
);
CREATE INDEX IF NOT EXISTS YJ_YWMX00_YJDJH0 ON YJ_YWMX00 (YJDJH0);

-- SF: registration and charging tables, shared with the registration and charging desks.

-- One row per registration (visit). Columns are added by the features that use them.
CREATE TABLE SF_BRXXB0 (
    GHID00 numeric(12) PRIMARY KEY,
    GHH000 char(12) NOT NULL,
    BRID00 numeric(12),
    LBBH00 char(1),        -- registration category
    THBZ00 char(1),        -- "0" cancelled, "1" not yet seen, "2" seen
    GHRQ00 char(8)
);
CREATE UNIQUE INDEX SF_BRXXB0_GHH000 ON SF_BRXXB0 (GHH000);

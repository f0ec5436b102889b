-- YK: drug-store tables.

-- Document-number kinds of SF_YK_GETLSH: per kind (the text callers pass as P_LSH) the
-- sequence its numbers come from and their width. A number is the sequence's next value
-- left-padded with "0" to the width: a digit string (prescription navigation compares
-- "to_number(CFLSH0)") of exactly the key's width (CFLSH0, CKDH00, YPQLDH are text 16),
-- so numbers sort alike as texts and as numbers, and SF_YK_GETDJH can widen typed digits
-- back to a full number. A new kind is one row here and one sequence.
--
-- The sequences must stay CACHE 1 (the default): with a cache every connection takes a
-- block of values of its own and the numbers of two workstations stop being consecutive.
-- Demo or imported rows that carry numbers must move their sequence past them (setval).
CREATE TABLE YK_LSHLX0 (
    LSHLX0 varchar(20) PRIMARY KEY,   -- the kind, as callers pass it
    LXMC00 varchar(40) NOT NULL,      -- what the numbers number
    XLMC00 varchar(63) NOT NULL,      -- the sequence (unquoted name)
    LSHCD0 numeric(2) NOT NULL CHECK (LSHCD0 BETWEEN 1 AND 18)  -- width, zero-padded
);

CREATE SEQUENCE SQ_YS_CFXXB0_CFLSH0;  -- outpatient prescriptions
CREATE SEQUENCE SQ_YF_YPCKD0_CKDH00;  -- pharmacy issues and borrowings
CREATE SEQUENCE SQ_YK_YPQLD0_YPQLDH;  -- drug-store claims

INSERT INTO YK_LSHLX0 (LSHLX0, LXMC00, XLMC00, LSHCD0) VALUES
    ('MZYF_MZCFH', '门诊处方号', 'SQ_YS_CFXXB0_CFLSH0', 16),   -- YS_CFXXB0.CFLSH0
    ('YF_CKDH00', '药房出库单号', 'SQ_YF_YPCKD0_CKDH00', 16),  -- YF_YPCKD0.CKDH00
    ('YKYPQLDH', '药库请领单号', 'SQ_YK_YPQLD0_YPQLDH', 16);   -- YK_YPQLD0.YPQLDH

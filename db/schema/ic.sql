-- IC: cards of patients and staff, issued by the card desk.

-- One row per card. ICKH00 the card number, ICKNBH the number inside the chip, KMH000
-- the number printed on it, KLDH00 the card kind; a staff card names the employee
-- (YGBH00), a patient card the patient (BRID00). ZT0000 "0" blank, "1" valid, "2"
-- suspended, "3" void, "4" invalid. ICKMM0 the card password: the older scrambled form,
-- or GetPasswordHash once the password-change window has written it.
CREATE TABLE IC_YHXX00 (
    ICKH00 varchar(40) PRIMARY KEY,
    ICKNBH varchar(40),
    KMH000 varchar(30),
    KLDH00 varchar(4),
    YGBH00 numeric(8),
    BRID00 numeric(12),
    ZT0000 char(1) DEFAULT '0',
    ICKMM0 varchar(64)
);
CREATE INDEX IC_YHXX00_YGBH00 ON IC_YHXX00 (YGBH00);
CREATE INDEX IC_YHXX00_BRID00 ON IC_YHXX00 (BRID00);
CREATE INDEX IC_YHXX00_ICKNBH ON IC_YHXX00 (ICKNBH);

-- IC: cards of patients and staff, issued by the card desk.

-- One row per card. ICKH00 the card number, ICKNBH the number inside the chip, KMH000
-- the number printed on it, KLDH00 the card kind (any code of IC_KLDM00, "SLE4442" and
-- "YB-FZYB" as well); a staff card names the employee (YGBH00), a patient card the
-- patient (BRID00). ZT0000 "0" blank, "1" valid, "2" suspended, "3" void, "4" invalid.
-- ICKMM0 the card password: the older scrambled form, or GetPasswordHash once the
-- password-change window has written it.
CREATE TABLE IC_YHXX00 (
    ICKH00 varchar(40) PRIMARY KEY,
    ICKNBH varchar(40),
    KMH000 varchar(30),
    KLDH00 varchar(20),
    YGBH00 numeric(8),
    BRID00 numeric(12),
    ZT0000 char(1) DEFAULT '0',
    ICKMM0 varchar(64)
);
CREATE INDEX IC_YHXX00_YGBH00 ON IC_YHXX00 (YGBH00);
CREATE INDEX IC_YHXX00_BRID00 ON IC_YHXX00 (BRID00);
CREATE INDEX IC_YHXX00_ICKNBH ON IC_YHXX00 (ICKNBH);

-- Card types. KLDH00 the type code, KLLB00 "0" a card of the hospital, "1"
-- an insurance card; KHQZBH the card-number prefix of the type; KLWBMC the name shown;
-- SYBZ00 0 not in use, other values the display order. Besides the real types the table
-- holds the group words "ALL", "YY-ALL", "YB-ALL" and the magnetic types "CK" (magnetic
-- card) and "JMCK" (encrypted magnetic card).
CREATE TABLE IC_KLDM00 (
    KLDH00 varchar(20) PRIMARY KEY,
    KLLB00 char(1) DEFAULT '0',
    KHQZBH varchar(10),
    KLWBMC varchar(60),
    SYBZ00 numeric(4) DEFAULT 0
);

-- Card-reader models: KJDH00 the code handed to the reader library, KJMC00
-- the name shown, SYBZ00 0 not in use, other values the display order.
CREATE TABLE IC_KJDM00 (
    KJDH00 varchar(20) PRIMARY KEY,
    KJMC00 varchar(60),
    SYBZ00 numeric(4) DEFAULT 0
);

-- Other hospitals whose cards this hospital accepts (characters 2 to 7 of a chip-card
-- number name the issuing hospital).
CREATE TABLE IC_YYID00 (
    YYID00 varchar(20) PRIMARY KEY
);

-- Insurance categories of a fee class: the name YBMC00 of the insurance kind YBLB00 ("1"
-- employees, "2" residents) within the fee class FBBH00; the patient line shows it as the
-- patient's "费别".
CREATE TABLE IC_YBBRLB (
    FBBH00 varchar(10) NOT NULL,
    YBLB00 varchar(10) NOT NULL,
    YBMC00 varchar(40) NOT NULL,
    PRIMARY KEY (FBBH00, YBLB00)
);

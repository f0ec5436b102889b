-- The card that the demo's card reader (the fake card library beside the program) reads
-- when "读 卡" is pressed: 吴秀英's, so that reading it opens her waiting registration.
INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, BRID00, ZT0000) VALUES
    ('A1234567890', 'B0987654321', '000012', 'SLE4442', 300012, '1');

-- YS_JYXTFS: what the workstations tell the laboratory system, one row a message, written
-- in the unit of work of the change it reports and sent after that unit's commit. The
-- laboratory keeps no undo, so nothing reaches it that the database did not commit, and
-- nothing the database committed is lost on the way: a workstation that closes or dies
-- before the send leaves the row unsent, and the next start (of any workstation) sends it.
--
-- A row is sent by whoever claims it first, and the claim is committed before the
-- laboratory is called (LQBZ00 … LQQD00, in a short unit of its own): a row lock held
-- while the laboratory is called would go with its server, and a workstation on a standby
-- promoted meanwhile would send the message a second time while the first still sends it.
-- A claim is taken over only from a holder that is gone: its lease ran out (300 seconds
-- since the claim), or, on the very server that took the claim (the same start), its
-- server process has ended and the claim is older than the 10 seconds any call of the
-- laboratory takes. The holder records the answer only while the claim is still its own.
-- The laboratory is asked for the record before it is told to create one, so a takeover
-- after a holder that did create it adds to that record and creates none. A message the
-- laboratory refuses stays with its reason without holding back the others.
--
-- A removal the laboratory may refuse (the deletion of a request, its 冲销, the undo of a
-- 冲销) is written as a pending row (ZT0000 'P') in a unit of its own and only then asked
-- of the laboratory: its agreement finishes the removal in the database (WCNR00) in the
-- unit that records it; its refusal leaves the request as it was. A pending row left by a
-- workstation that died in between is settled at the next start the same way. A pending row
-- is claimed as a message is (the same columns, lease and grace) before the laboratory is
-- asked, and each claim counts as a try (FSCS00): a takeover of a row tried before looks
-- the record up at the laboratory first and, finding it gone (the earlier ask went through,
-- its finish was lost with its primary or its connection), finishes the removal without
-- asking again.
--
-- FSLB00, what the message reports (also the number of the failure line "Result=False(n)"
-- of the laboratory's log): 1 copy of a group, 2 deletion, 3 request saved or sent, 4 冲销,
-- 5 undo of a 冲销.
-- ZT0000: '0' to send, '1' sent (FSJG00 the laboratory's answer), '2' not sent (FSJG00 the
-- reason; sent again), 'P' removal waiting for the laboratory, 'R' removal the laboratory
-- refused (the request kept; FSJG00 the reason), 'F' removal the laboratory agreed to and
-- the database then refused (FSJG00 the reason; the laboratory is told back by a row of
-- its own, FYID00 of that row pointing here).
CREATE SEQUENCE IF NOT EXISTS SQ_YS_JYXTFS_ID0000;
CREATE TABLE IF NOT EXISTS YS_JYXTFS (
    ID0000 numeric(14) PRIMARY KEY DEFAULT nextval('SQ_YS_JYXTFS_ID0000'),
    FSLB00 numeric(1) NOT NULL,
    ZT0000 char(1) NOT NULL DEFAULT '0',
    PCH000 varchar(40),          -- the batch of the unit that wrote it (a workstation's key)
    GHH000 varchar(20),          -- whose: the visit
    BRXM00 varchar(40),          -- whose: the patient
    YJDJH0 varchar(200),         -- which requests (comma list)
    YJFZH0 varchar(20),          -- their group
    CZY000 numeric(8),           -- written by
    XXNR00 text NOT NULL,        -- the message (JSON: the operations and their arguments)
    WCNR00 text,                 -- a removal: the database's part and what tells the laboratory back
    FYID00 numeric(14),          -- a message that tells back a removal the database refused: that removal
    CJSJ00 timestamp(0) NOT NULL DEFAULT localtimestamp,
    FSSJ00 timestamp(0),         -- last sent or tried
    FSJG00 varchar(1000),        -- the answer, or why not sent
    FSCS00 numeric(6) NOT NULL DEFAULT 0  -- tries
);
-- The claim of a message being sent (cleared when its answer is recorded): the claim's own
-- token, since when (the server's clock), the server process that took it (its pid and its
-- start: a later process of the same pid is another) and the start of the server that ran
-- that process.
ALTER TABLE YS_JYXTFS ADD COLUMN IF NOT EXISTS LQBZ00 varchar(36);
ALTER TABLE YS_JYXTFS ADD COLUMN IF NOT EXISTS LQSJ00 timestamptz;
ALTER TABLE YS_JYXTFS ADD COLUMN IF NOT EXISTS LQJC00 integer;
ALTER TABLE YS_JYXTFS ADD COLUMN IF NOT EXISTS LQJCKS timestamptz;
ALTER TABLE YS_JYXTFS ADD COLUMN IF NOT EXISTS LQQD00 timestamptz;
-- The rows still to be sent or settled, in their order.
CREATE INDEX IF NOT EXISTS YS_JYXTFS_DFS ON YS_JYXTFS (ID0000) WHERE ZT0000 IN ('0', '2', 'P');
CREATE INDEX IF NOT EXISTS YS_JYXTFS_PCH ON YS_JYXTFS (PCH000);

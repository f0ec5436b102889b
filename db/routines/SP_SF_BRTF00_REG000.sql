-- SP_SF_BRTF00_REG000(AD_FYMXID, AD_DJH000, AS_XM0000, AS_XB0000, AD_CZY000, AS_CZYXM0,
-- AD_CZYKS0, AS_SHRXM0, AS_SHRYY0, OUT AS_YHMSG0, OUT AS_SYSMSG): corrects one fee line
-- waiting for approval (SF_FYMX00 MXID00 = AD_FYMXID of document AD_DJH000, CXBZ00 "Z",
-- SFYDJ0 "1") of an unsettled charge document: the line is marked corrected ("C"), a
-- negated line ("F") with the approver and reason is added, and the line's amount comes
-- off the document and goes back to where the document was paid from
-- (SP_SF_BRFY00_GIVEBACK: the outpatient account, or cash). The line and the document
-- are locked first, so a second correction of the same line is refused
-- ("该费用已更正或不存在！"); a line worth more than the document still holds is refused
-- too. A refusal writes nothing. Never commits.
CREATE OR REPLACE FUNCTION SP_SF_BRTF00_REG000(
    AD_FYMXID numeric, AD_DJH000 numeric, AS_XM0000 text, AS_XB0000 text, AD_CZY000 numeric, AS_CZYXM0 text,
    AD_CZYKS0 numeric, AS_SHRXM0 text, AS_SHRYY0 text, OUT AS_YHMSG0 text, OUT AS_SYSMSG text)
LANGUAGE plpgsql AS $$
DECLARE
    v_doc SF_BRFY00%ROWTYPE;
    v_line SF_FYMX00%ROWTYPE;
    v_now timestamp := localtimestamp;
    v_msg text;
BEGIN
    AS_YHMSG0 := '';
    AS_SYSMSG := '';
    SELECT * INTO v_doc FROM SF_BRFY00 WHERE DJH000 = AD_DJH000 FOR UPDATE;
    IF NOT FOUND OR COALESCE(v_doc.JZDH00, 0) <> 0 THEN
        AS_YHMSG0 := '收费单据不存在或已结算！';
        RETURN;
    END IF;
    SELECT * INTO v_line FROM SF_FYMX00
     WHERE MXID00 = AD_FYMXID AND DJH000 = AD_DJH000 AND CXBZ00 = 'Z' AND SFYDJ0 = '1' FOR UPDATE;
    IF NOT FOUND THEN
        AS_YHMSG0 := '该费用已更正或不存在！';
        RETURN;
    END IF;
    v_msg := SP_SF_BRFY00_GIVEBACK(AD_DJH000, COALESCE(v_line.HJJE00, 0), AD_CZY000);
    IF v_msg <> '' THEN
        AS_YHMSG0 := v_msg;
        RETURN;
    END IF;
    UPDATE SF_FYMX00 SET CXBZ00 = 'C', SFYDJ0 = '0' WHERE MXID00 = AD_FYMXID;
    INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, KDKS00, KDYS00,
                           CZRQ00, CZSJ00, JZJE00, ZFJE00, CXBZ00, SFYDJ0, JMSHR0, JMYY00)
    VALUES (v_line.DJH000, (SELECT COALESCE(max(XH0000), 0) + 1 FROM SF_FYMX00 WHERE DJH000 = v_line.DJH000),
            v_line.XMBH00, v_line.XMMC00, v_line.XMGG00, v_line.XMDW00, v_line.XMDJ00, -COALESCE(v_line.XMSL00, 0),
            -COALESCE(v_line.HJJE00, 0), AD_CZYKS0, AD_CZY000, to_char(v_now, 'YYYYMMDD'), to_char(v_now, 'HH24:MI:SS'),
            -COALESCE(v_line.JZJE00, 0), -COALESCE(v_line.ZFJE00, 0), 'F', '0', AS_SHRXM0, AS_SHRYY0);
END
$$;

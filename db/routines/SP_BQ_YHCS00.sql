-- SP_BQ_YHCS00: stores an employee's four lookup settings as the rows HZSRF0 (input
-- method), FZSRF0 (search field), RTNRUM (rows a lookup returns) and IPTDRT (match
-- direction) of XT_YHCS00, each row deleted and written again. Part of the caller's unit
-- of work; it never commits.
CREATE OR REPLACE FUNCTION SP_BQ_YHCS00(P_YGBH00 numeric, P_HZSRF0 text, P_FZSRF0 text, P_RTNRUM text, P_IPTDRT text)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF P_YGBH00 IS NULL THEN
        RAISE EXCEPTION '员工编号不能为空';
    END IF;
    DELETE FROM XT_YHCS00 WHERE YGBH00 = P_YGBH00 AND NAME00 IN ('HZSRF0', 'FZSRF0', 'RTNRUM', 'IPTDRT');
    INSERT INTO XT_YHCS00 (YGBH00, NAME00, VALUE0, BZ0000) VALUES
        (P_YGBH00, 'HZSRF0', left(P_HZSRF0, 30), '汉字输入法'),
        (P_YGBH00, 'FZSRF0', left(P_FZSRF0, 30), '辅助输入法查询方式'),
        (P_YGBH00, 'RTNRUM', left(P_RTNRUM, 30), '返回记录数'),
        (P_YGBH00, 'IPTDRT', left(P_IPTDRT, 30), '匹配方向');
END;
$$;

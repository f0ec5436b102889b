-- The drug lookups of a department's requisition from a pharmacy (YF_YPCKD0 type "01").

-- VW_YF_YPSRTS: the drugs a pharmacy (YFBMBH) keeps and has not stopped, with the stock
-- in stock units as a text (KCSLXX, "3.5盒"); SPM000 the name the requisition line takes
-- (the dictionary keeps no separate trade name); units, rates and stock-unit prices.
CREATE VIEW VW_YF_YPSRTS AS
SELECT d.YPMC00, d.YPGG00, d.YPBM00, d.PYSM00, d.WBSM00,
       rtrim(rtrim(to_char(round(COALESCE(k.SJKCSL, 0) / NULLIF(d.K2J000, 0), 3), 'FM9999999990.000'), '0'), '.')
           || COALESCE(d.KCDW00, '') AS KCSLXX,
       d.YPMC00 AS SPM000, d.YPNM00, d.KCDW00, d.K2J000, d.LSJ000, d.GJJ000, NULL::varchar(40) AS SCPH00,
       k.YFBMBH
  FROM YF_YPKCXX k
  JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
 WHERE COALESCE(k.ZTBZ00, '0') <> '1' AND COALESCE(d.ZTBZ00, '0') <> '1';

-- VW_YF_YPPCKCTS: the same by batch (SCPH00), the batch's retail price of a stock unit
-- as LSJ000 and the batch's stock.
CREATE VIEW VW_YF_YPPCKCTS AS
SELECT d.YPMC00, d.YPGG00, d.YPBM00, d.PYSM00, p.SCPH00 AS PCXX00,
       rtrim(rtrim(to_char(round(COALESCE(p.SJKCSL, 0) / NULLIF(d.K2J000, 0), 3), 'FM9999999990.000'), '0'), '.')
           || COALESCE(d.KCDW00, '') AS KCSLXX,
       d.YPMC00 AS SPM000, d.YPNM00, d.KCDW00, d.K2J000, p.LSDJ00 AS LSJ000, d.GJJ000, p.SCPH00,
       p.YFBMBH, d.WBSM00
  FROM YF_PCKCMX p
  JOIN BM_YD0000 d ON d.YPNM00 = p.YPNM00
 WHERE COALESCE(d.ZTBZ00, '0') <> '1';

-- SF_YS_GETTSBZTSXX_ZZCF(cflsh0, tsbzbh): the hint shown after a prescription is saved for
-- an insurance special disease: when the disease's catalogue limits its items (BM_TSBZB0
-- MLXZBZ "2" or "3"), the prescription's drugs its catalogue (BM_XMBZ00, TYPE00 "0" drugs)
-- does not list, named; empty otherwise (no disease, no limit, every drug listed). Reads
-- only.
CREATE OR REPLACE FUNCTION SF_YS_GETTSBZTSXX_ZZCF(p_cflsh0 text, p_tsbzbh text) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN count(*) = 0 THEN ''
                ELSE '特殊病种[' || min(t.MC0000) || ']目录外的药品:' || string_agg(DISTINCT m.YPMC00, '、')
                     || ',需病人自付!'
           END
      FROM YS_CFMX00 m
      JOIN YS_CFXXB0 h ON h.CFLSH0 = m.CFLSH0
      JOIN BM_BRXXB0 p ON p.BRID00 = h.BRID00
      JOIN BM_TSBZB0 t ON t.BH0000 = trim(p_tsbzbh) AND t.YBZXLB = p.YBZXLB AND t.MLXZBZ IN ('2', '3')
     WHERE m.CFLSH0 = rpad(trim(p_cflsh0), 16)
       AND NOT EXISTS (SELECT 1 FROM BM_XMBZ00 x WHERE x.YBZXLB = t.YBZXLB AND x.BH0000 = t.BH0000
                          AND x.TYPE00 = '0' AND x.XMBH00 = m.YPNM00);
$$;

-- XT_HZPYYX: medical words that fix the reading of a character of several readings in
-- the names of herbs, drugs and diagnoses, where the general word list of XT_HZPYCY
-- (db/schema/xt_hzpywb.sql) reads it otherwise or not at all: 白术 bai zhu, 党参 dang
-- shen, 阿胶 e jiao, 咯血 ka xue. SF_YJ_GETHZSM walks these words before the general ones
-- and a character one of them took keeps that reading (炒白术 cbz, 参苓白术散 slbzs).
--
-- Readings as the pharmacopoeia and the clinical dictionaries give them (枳壳 zhi qiao,
-- 重楼 chong lou, 海螵蛸 hai piao xiao). Only characters whose readings begin with
-- different letters need a word here (XT_HZPYWB.PYDYZ0 "Y"): 薄荷 or 大黄 read right by
-- their characters' own readings. A word is at most six characters; PYSM00 holds one
-- lower-case initial per character.
CREATE TABLE XT_HZPYYX (
    CY0000 varchar(6) PRIMARY KEY,  -- the word
    PYSM00 varchar(6) NOT NULL,     -- its pinyin initials, one per character
    CHECK (char_length(PYSM00) = char_length(CY0000) AND PYSM00 ~ '^[a-z]+$')
);

INSERT INTO XT_HZPYYX (CY0000, PYSM00) VALUES
    -- 参 shen in the ginsengs and the remedies named after them
    ('人参', 'rs'), ('丹参', 'ds'), ('党参', 'ds'), ('沙参', 'ss'), ('北沙参', 'bss'),
    ('南沙参', 'nss'), ('玄参', 'xs'), ('苦参', 'ks'), ('太子参', 'tzs'), ('西洋参', 'xys'),
    ('红参', 'hs'), ('拳参', 'qs'), ('海参', 'hs'), ('生晒参', 'sss'), ('高丽参', 'gls'),
    ('参芪', 'sq'), ('参苓', 'sl'), ('参附', 'sf'), ('参麦', 'sm'), ('参松', 'ss'),
    ('参茸', 'sr'), ('参桂', 'sg'), ('参蛤', 'sg'), ('参芍', 'ss'),
    -- 术 zhu in the atractylodes and zedoary
    ('白术', 'bz'), ('苍术', 'cz'), ('莪术', 'ez'),
    -- 阿 e of 东阿, the donkey-hide gelatin
    ('阿胶', 'ej'), ('东阿', 'de'),
    -- 咯 ka of coughing up
    ('咯血', 'kx'), ('咯痰', 'kt'),
    -- 恶 wu of the aversions of TCM
    ('恶寒', 'wh'), ('恶风', 'wf'), ('恶热', 'wr'),
    -- 枸 ju of the citrates
    ('枸橼', 'jy'), ('枸地', 'jd'),
    -- 蛤 ge of the clams and the gecko, 壳 qiao of the shells
    ('蛤蚧', 'gj'), ('蛤壳', 'gq'), ('海蛤', 'hg'), ('海蛤壳', 'hgq'), ('文蛤', 'wg'), ('蛤粉', 'gf'),
    ('枳壳', 'zq'),
    -- 藏 zang of Tibet
    ('藏红花', 'zhh'), ('藏药', 'zy'), ('藏医', 'zy'),
    -- 重 chong of the paris rhizome
    ('重楼', 'cl'),
    -- 蛸 xiao of the cuttlebone and the mantis egg-case
    ('螵蛸', 'px'), ('海螵蛸', 'hpx'), ('桑螵蛸', 'spx'),
    -- 澄 cheng, 茄 qie of the cubeb
    ('荜澄茄', 'bcq');

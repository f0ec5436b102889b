-- Messages of the demo hospital. A message (kind "0") stays out of the login check (only
-- notices of kind "1" count there); it reaches 内科 and 外科 by the message poll (switched
-- on in 05_hospital.sql), whose indicator lights up in the status bar after ten seconds.

INSERT INTO XT_XTTSXX (XTDM00, XXXZ00, YXQ000, JSKSBH, TITLE0, XXNR00, XXNR01, FOOTER, CZYKS0, CZYBM0, CZYXM0, CZRQ00)
VALUES ('-1', '0', '20991231', '101,102', '门诊例会', '本周五下午三点在门诊三楼会议室召开门诊例会。',
        convert_to('{\rtf1\ansi\ansicpg936{\fonttbl{\f0\fnil\fcharset134 \u23435?\u20307?;}}'
                   '\f0\fs22 \u35831?\b \u20934?\u26102?\b0 \u21442?\u21152?\u12290?\par}', 'UTF8'),
        '医务科', 101, '医务科', '王主任', to_char(localtimestamp, 'YYYYMMDD'));

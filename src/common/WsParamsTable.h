#pragma once
// The table is laid out in columns by hand; the formatter leaves it as it is.
// clang-format off
#include "common/WsParamValues.h"
// The table of the workstation parameters: one line per global of WsParams.
//
//   X(name, kind, default, rule)     a global named as its key; the kind gives its type
//                                    and how a stored text becomes its value, the rule
//                                    (a small function of WsParams.cpp) what follows
//   XR(member, "key", kind, rule)    a key read into a global declared on another line
//
// The sections are read in this order by the loaders of WsParams.cpp:
//   MZYS_WSPARAMS_CACHE     through the parameter cache (stage 1); its keys in groups by
//                           the folder that reads each, as the statement's are
//   MZYS_WSPARAMS_SYSTEM    one statement on XT_XTCS00, dispatched by name (stage 3);
//                           its keys in groups by the folder that reads each
//                           (MZYS_WSPARAMS_SYSTEM_ENCOUNTER …, _SHARED for several)
//   MZYS_WSPARAMS_DERIVED   filled by the rules and by the dictionary look-ups
//   MZYS_WSPARAMS_USER      per-user rows of XT_YHCS00, dispatched by name
//   MZYS_WSPARAMS_USER_DERIVED  the employee's registration categories
// The groups of a folder (…_PRESCRIPTION, …_REQUESTS, …_REGISTRATION, …_RECORD) also make
// the slice of WsParams that the folder's rules are handed (PrescriptionParams …,
// WsParams.h). A key read by one of those folders and by encounter/ (which composes their
// pages) sits with the folder; _SHARED keeps the keys several of them read.
// A default is the value a global holds before the first load and whenever its key is
// missing. Comments inside the table are /* */: a line comment would swallow the
// continuation.

#define MZYS_WSPARAMS_CACHE(X, XR) \
    MZYS_WSPARAMS_CACHE_COMMON(X, XR) \
    MZYS_WSPARAMS_CACHE_PRESCRIPTION(X, XR) \
    MZYS_WSPARAMS_CACHE_REQUESTS(X, XR) \
    MZYS_WSPARAMS_CACHE_REGISTRATION(X, XR) \
    MZYS_WSPARAMS_CACHE_RECORD(X, XR)

// read by prescription/
#define MZYS_WSPARAMS_CACHE_PRESCRIPTION(X, XR) \
    X(YS_ZYDMSRSFPBCXSL,    TextYN,         "N",        NoRule)

// read by requests/
#define MZYS_WSPARAMS_CACHE_REQUESTS(X, XR) \
    X(YS_JYXMLRZDBC,        TextNY,         "Y",        NoRule) \
    X(YS_KZDZJCSQKS,        Text,           "Y",        KzdzjcsqksList)

// read by registration/
#define MZYS_WSPARAMS_CACHE_REGISTRATION(X, XR) \
    X(YS_YYCXZNCXBYS,       TextYN,         "N",        NoRule) \
    X(MZHS_SFQYYYGHXT,      Letter,         YesNoM::No, NoRule) \
    X(YS_YYBRYX,            TextYN,         "N",        NoRule) \
    X(YS_ZJYYZNDHYY,        TextYN,         "N",        NoRule) \
    X(YS_GHYYYHYFW,         Text,           "N",        ThenReadCkpcpd1) \
    X(YS_SFXSBWFW,          TextYN,         "N",        NoRule)

// read by record/
#define MZYS_WSPARAMS_CACHE_RECORD(X, XR) \
    X(YS_ZYZXXZSFQBMR,      TextYN,         "N",        NoRule) \
    X(YS_XZTSBZMRBZ,        TextYN,         "N",        NoRule)

#define MZYS_WSPARAMS_CACHE_COMMON(X, XR) \
    X(SF_YXSYDZQB,          Text,           "N",        NoRule) \
    X(YS_SFTSCJTSBZ,        Text,           "N",        NoRule) \
    X(YS_GHHMRTAB,          Text,           "",         NoRule) \
    X(YS_ZYZXDJS,           Text,           "0",        NoRule) \
    X(SF_SFQYDZQB,          Text1Raw,       "0",        NoRule) \
    X(YS_DZQBGHSZZFGHF,     TextYN,         "Y",        NoRule) \
    X(YS_ZFWJZQR,           TextYN,         "N",        NoRule) \
    X(YS_XZCXTSBMYF,        Text,           "N",        SplitXzcxtsbmyf) \
    X(YS_WKCTSFS,           Text,           "0",        NoRule) \
    X(YS_SFXSJSL,           TextNY,         "Y",        NoRule) \
    X(YS_ZDSHBXZZD,         TextYN,         "N",        NoRule) \
    X(YS_JCXMSFXSTSBS,      TextNY,         "Y",        NoRule) \
    X(YS_TSBZBRZDTS,        Text,           "0",        NoRule) \
    X(YS_CRBDJSFCYXGS,      TextYN,         "N",        NoRule) \
    X(YS_BRCXGLGHLB,        TextUnlessN,    "N",        NoRule) \
    X(YS_MBWHSFXZDYF,       TextNY,         "N",        NoRule) \
    X(YS_SFXSLSTSBZ,        Text,           "N",        NoRule) \
    X(YS_GHSBTSZK,          TextYN,         "N",        NoRule) \
    X(CR_YGCRBSFBTFK,       TextYN,         "N",        NoRule) \
    X(YS_JKXXWTSFS,         Text,           "N",        NoRule) \
    X(YS_SFXNXGJBDJ,        TextYN,         "N",        NoRule) \
    X(YS_OSZJYYURL,         Text,           "N",        OszjyyurlSwitch) \
    X(YS_SFTSYSYBZ,         TextUnlessN,    "N",        NoRule) \
    X(YS_SFTSJXXCYY,        TextYN,         "N",        NoRule) \
    X(YS_FYJKURL,           Text,           "N",        FyjkurlSwitch) \
    X(YS_CRBZDSFBTBGK,      TextYN,         "N",        NoRule) \
    X(YS_YYSYTSTS,          Text,           "N;0",      NoRule) \
    X(YS_8BBAYPSFXZ,        Text,           "N",        NoRule) \
    X(YS_SFSYMXBJK,         Letter,         ChronicDiseaseLink::Off, NoRule) \
    X(YS_YZLRSFDYBFSFS,     TextYN,         "N",        NoRule) \
    X(YS_JCXMSFXZLR,        TextYN,         "N",        NoRule) \
    X(YS_XSSCGHZDRQ,        Text,           "",         EightCharDateOnly) \
    X(CR_AZBFKPrintID,      Text,           "0",        NoRule) \
    X(YS_XZYPSSFPDTSBZML,   TextYN,         "N",        NoRule) \
    X(YS_BRJZYMSXYSGHQK,    TextNY,         "Y",        NoRule) \
    XR(YS_YPMRSZ_SYS,        "YS_YPMRSZ", Text, NotNBecomesY) \
    X(YS_LNJCXMLRFLKD,      Text,           "0",        NonNegativeIntegerOrZero) \
    X(YS_ZDFLANSFKJ,        TextYN,         "N",        NoRule) \
    X(YS_BRCYXJURL,         Text,           "N",        NoRule) \
    X(YS_ZDBZSRSFXSBW,      LetterRaw,      YesNoM::Yes, NoRule)

// read by more than one folder
#define MZYS_WSPARAMS_SYSTEM_SHARED(X, XR) \
    X(YS_SFFYCXTJ,                TextYN,         "N",                        NoRule) \
    X(YS_ZYMRFYCSMRFS,            Text1,          "0",                        NoRule) \
    X(YK_YYGXH,                   Text,           "0",                        NoRule) \
    X(YS_SFQYSGXT,                TextYN,         "N",                        NoRule) \
    X(YS_MZCFSFTD,                Letter,         PrescriptionPrinting::Off,  NoRule) \
    X(YS_CFXZZDTS,                Text,           "0",                        NoRule) \
    X(YS_SFXZFNHYBBRZDTS,         Text,           "0",                        NoRule) \
    X(YS_YQBGBZSFKYXG,            TextNY,         "Y",                        NoRule) \
    X(YS_MXBDJ,                   Letter,         ChronicRegistration::None,  NoRule) \
    X(YS_JCJYJGDZ,                TextUnlessN,    "N",                        NoRule) \
    X(YS_CRBDJSFQZSR,             TextYNRaw,      "N",                        NoRule) \
    X(YS_SFXSGXZD,                LetterUpper,    Yn::Yes,                    NoRule) \
    X(MZYS_YBTSBZ,                FlagYN,         false,                      NoRule) \
    X(YS_brcx,                    FlagYN,         false,                      NoRule) \
    X(YS_XSYPBM,                  Char,           YesNoM::Yes,                NoRule) \
    X(YS_SFXSSCZD,                FlagYN,         false,                      NoRule) \
    X(YS_SFSYPASSXT,              FlagYN,         false,                      NoRule) \
    X(XT_SFSYTYTYYSCXT,           FlagYN,         false,                      NoRule) \
    X(YS_SFXSJJMS,                FlagYN,         false,                      NoRule) \
    X(YS_JCSSZLLRFL,              FlagYN,         false,                      NoRule) \
    X(YS_YSSFXZGHLB,              FlagNY,         false,                      NoRule) \
    X(YS_TSBZXZCFXM,              FlagYM,         YesNoM::No,                 NoRule) \
    X(YS_SFSYDTPASSXT,            FlagYM,         YesNoM::No,                 NoRule) \
    X(YS_SFTCXZTSBZCT,            FlagYMDEFG,     SpecialDiseaseAsk::No,      NoRule) \
    X(YS_PACSTWBGWZ,              Wide,           "",                         NoRule) \
    X(YS_PACSTXLLWZ,              Wide,           "",                         NoRule) \
    X(YS_LISBGWZ,                 WideUpper,      "",                         NoRule) \
    X(XT_LISCJDM,                 WideUpper,      "",                         NoRule) \
    X(XT_PACSCJDM,                WideUpper,      "",                         NoRule) \
    X(YS_MZYSRZGS,                Digit,          1,                          NoRule) \
    X(YS_BLFONTSIZE,              IntRaw,         11,                         NotIntegerGives16) \
    X(YS_BLPAGEWIDTH,             RealRaw,        0.0,                        NotNumberGives182) \
    X(YS_BLPAGEHEIGHT,            RealRaw,        0.0,                        NotNumberGives257) \
    X(YS_YBBRDZCFXE,              RealRaw,        0.0,                        NoRule) \
    X(XT_GZYJJYXTJK,              CustomChar,     LabInterface::None,         FirstCharUnlessSecondLab) \
    X(MZYS_ZLDSFXSSM,             CustomChar,     Yn::No,                     MBecomesYKeepMode) \
    X(YS_JKXXDZ_NEW,              Text,           "N",                        SplitJkxxdzNew) \
    X(YS_YJZXDZDYID,              Text,           "N",                        NoAutoPrintKeepsN)

// read by common/
#define MZYS_WSPARAMS_SYSTEM_COMMON(X, XR) \
    X(YS_BLDYBFCZHFZ,             TextYN,         "N",                        NoRule) \
    X(YS_YYIDPDDLKS,              FlagYN,         false,                      NoRule) \
    X(YS_BLBLANKROWS,             IntRaw,         0,                          NotIntegerGives15)

// read by app/
#define MZYS_WSPARAMS_SYSTEM_APP(X, XR) \
    X(YS_YSGZZDLTSXX,             Text,           "",                         NoRule) \
    X(YS_YSGZZTSYXQ,              Text,           "",                         NoRule)

// read by encounter/
#define MZYS_WSPARAMS_SYSTEM_ENCOUNTER(X, XR) \
    X(YS_SFPBJYJM,                TextYN,         "N",                        NoRule) \
    X(YS_YETSSFCYFDCT,            TextYN,         "N",                        NoRule) \
    X(YS_EKYSZNDLER,              Text,           "N",                        NoRule) \
    X(YS_CFLR_QTXXMRDG,           TextYN,         "N",                        NoRule) \
    X(YS_DKHSFPDJTDZWK,           Text,           "N",                        NoRule) \
    X(YS_KDSFXSBZ,                TextYN,         "N",                        NoRule) \
    X(YS_SFXSPTYBSYJE,            TextYN,         "N",                        NoRule) \
    X(YS_KJYGQXZB,                TextUnlessN,    "N",                        NoRule) \
    X(YS_BRZJGHXYYSSQTH,          TextYN,         "N",                        NoRule) \
    X(YS_SFXSJMYBSYJE,            TextYN,         "N",                        NoRule) \
    X(YS_SFTSQTKSYSYGH,           TextYN,         "N",                        NoRule) \
    X(YS_BRJZBSCXSFXDK,           TextYN,         "N",                        NoRule) \
    X(YS_ZJCFSSFTSDJZCF,          TextYN,         "N",                        NoRule) \
    X(YS_CFLLSFKXGMC,             TextYN,         "N",                        NoRule) \
    X(YS_JRZJPH,                  TextUnlessN,    "N",                        NoRule) \
    X(SF_GHLBBH,                  Text,           "-100000",                  NoRule) \
    X(YS_BTTSBZYBZXLB,            Text,           "-1",                       NoRule) \
    X(YS_JYKDSFXSJZ,              TextYN,         "Y",                        NoRule) \
    X(YS_SFQYCRBGKGN,             TextYN,         "N",                        NoRule) \
    X(YS_DMCFXZZDTS,              Text,           "0",                        NoRule) \
    X(YS_SFQYDZQB,                Letter,         CardWallet::Off,            NoRule) \
    X(YS_SYHZSLYPSFTSZYSY,        TextYN,         "N",                        NoRule) \
    X(YS_YJJYEW0SYXGHBRLB,        Text,           "N",                        NoRule) \
    X(YS_SFXZJTFBCFKJTS,          Text,           "N",                        NoRule) \
    X(YS_SFXSYBZHYE,              TextYNRaw,      "N",                        NoRule) \
    X(YS_SFTSGH,                  LetterUpper,    Yn::Yes,                    NoRule) \
    X(MZYS_XSBLZTXX,              FlagYN,         true,                       NoRule) \
    X(YS_YXGMFH,                  FlagNY,         true,                       NoRule) \
    X(MZYS_JCXMLRFS,              Char,           '0',                        NoRule) \
    X(YS_BSYGRZD,                 FlagYN,         false,                      NoRule) \
    X(MZYS_CFLR_TSBJJE,           FlagYN,         false,                      NoRule) \
    X(YS_BCTSFYXX,                FlagYN,         true,                       NoRule) \
    X(ys_THBZPD,                  FlagNY,         false,                      NoRule) \
    X(XT_CFYS,                    CharRawUpper,   Yn::No,                     NoRule) \
    X(YS_LRBSXZ,                  CharKeepCase,   '0',                        NoRule) \
    X(YS_BRNLXG,                  FlagYN,         false,                      NoRule) \
    X(YS_CFJMSFKTD,               FlagYN,         false,                      NoRule) \
    X(YS_SFXSCQYY,                FlagYN,         false,                      NoRule) \
    X(YS_PBYSDKGH,                FlagNY,         true,                       NoRule) \
    X(YS_YBBRBGH,                 FlagYM,         YesNoM::No,                 NoRule) \
    X(YS_DWKSFJRBLYM,             FlagNM,         YesNoM::Yes,                NoRule) \
    X(YS_CYPBDKZJDKYSIDC,         DelimUnlessN,   "N",                        NoRule) \
    X(YS_CYPBYSYXDKYSBHC,         DelimUnlessN,   "N",                        NoRule) \
    X(YS_ZYSFDJ,                  BoolIsY,        true,                       NoRule) \
    X(YS_SFBXYZDCNBCGH,           CustomChar,     Yn::Yes,                    MTurnsOffElseValue) \
    X(YS_ZJWSFTSJZ,               CustomChar,     'N',                        ZjwsftsjzModeAndList)

// read by prescription/
#define MZYS_WSPARAMS_SYSTEM_PRESCRIPTION(X, XR) \
    X(YS_YYSXFSSFXZYPXS,          TextYN,         "N",                        NoRule) \
    X(YS_SFKYYBCCF,               TextYN,         "N",                        NoRule) \
    X(YS_ZJCFSCFMRWZ,             LetterSpaces,   RxEntryColumn::Group,       NoRule) \
    X(YS_CFFWFXSFPX,              TextNY,         "N",                        NoRule) \
    X(YF_SFABYFFYDWFY,            Text,           "N",                        NoRule) \
    X(YS_XCYCFTZYPSFTS15TNYL,     TextYN,         "N",                        NoRule) \
    X(YS_CFLRSFBXDDZFZD,          TextYN,         "N",                        NoRule) \
    X(YS_SFBXTXDMZD,              TextYN,         "N",                        NoRule) \
    X(YF_ZJKFDDDYGS,              Text,           "0",                        NoRule) \
    X(YS_CFLRSFAYKPD,             TextNY,         "N",                        NoRule) \
    X(YS_YPBZSFTSJXBC,            Letter,         YesNoM::No,                 NoRule) \
    X(YS_DMCFSFYZXS,              Text,           "4",                        NoRule) \
    X(YS_CFXEFS,                  Letter,         Yn::Yes,                    NoRule) \
    X(YS_CFBCSZDXXQSTS,           Text,           "N",                        NoRule) \
    X(YS_CFBCSSFTSBRZTQK,         Text,           "N",                        NoRule) \
    X(YS_ZYDYSFMRZJYF,            TextRaw,        "Y",                        NoRule) \
    X(YS_XZCXSJ,                  LetterUpper,    WesternDurationRule::None,  NoRule) \
    X(YS_YZCFTSSL,                Upper,          "0",                        NoRule) \
    X(YS_CF_SAVE_YPKCSL,          TextNYUpperRaw, "Y",                        NoRule) \
    X(YS_ZYYBRCF,                 UpperRaw,       "N",                        NoRule) \
    X(YS_CDJLSFTCZF,              Char,           YesNoM::No,                 NoRule) \
    X(YS_SFXFTZYPSFXSQH,          FlagYN,         false,                      NoRule) \
    X(YS_SFQYXCFGS,               FlagYN,         false,                      NoRule) \
    X(YS_BLDYSFDYCFD,             FlagYN,         false,                      NoRule) \
    X(YS_EKCFSFSRTZ,              FlagYN,         false,                      NoRule) \
    X(YS_MZTCFYPJJ,               FlagYN,         false,                      NoRule) \
    X(YS_YBYPCFSFXSWLS,           FlagNY,         true,                       NoRule) \
    X(YS_XYYFSFKYWK,              FlagNY,         true,                       NoRule) \
    X(YS_LRXYCFKZYS,              FlagYM,         YesNoM::No,                 NoRule) \
    X(YF_ZYCF_SFSH,               BoolIsY,        false,                      NoRule) \
    X(YS_ZYMRTS,                  IntRaw,         3,                          NoRule) \
    X(YS_CFXXB0_DCFXE,            RealRaw,        0.0,                        NoRule) \
    X(XT_XYCYTCF,                 Text,           "",                         PatentDrugsOnWesternRx) \
    X(YS_ZYCFBCBTSBRNY,           CustomText,     "0",                        DigitsOnlyOrKeep) \
    X(YS_YZCFXZSL,                CustomText,     "0",                        LimitAndFlag) \
    X(YS_ZFBRZFBLYBLB,            Text,           "-1",                       ThenReadSelfPayCategory)

// read by requests/
#define MZYS_WSPARAMS_SYSTEM_REQUESTS(X, XR) \
    X(YS_FYZLDSFZJJZ,             LetterSpaces,   YesNoM::No,                 NoRule) \
    X(YS_LXLRJCJYSFBDCTCTSBZTS,   TextNYSpaces,   "N",                        NoRule) \
    X(YS_JYJCSSZLZXKS,            TextYN,         "N",                        NoRule) \
    X(YS_MJLYZCYGBRSQYCFY,        TextYN,         "N",                        NoRule) \
    X(YS_SFTHHCCX,                Text,           "N",                        NoRule) \
    X(YS_SFCXSCSQD,               Text,           "1",                        NoRule) \
    X(YS_JCJYMRSTJLZD,            TextYN,         "N",                        NoRule) \
    X(YS_JCJYSRSFYXDX,            Text,           "N",                        NoRule) \
    X(YS_LNYYMSXXMSFYXSRXS,       TextNY,         "Y",                        NoRule) \
    X(YS_JCXMZDTDMXXM,            TextYNUpper,    "N",                        NoRule) \
    X(MZYS_ZLDSFXZMX,             FlagYN,         false,                      NoRule) \
    X(MZYS_CXSFTSFZ,              FlagYN,         true,                       NoRule) \
    X(XT_JYDSFBXZDBB,             FlagYN,         false,                      NoRule) \
    X(YS_SFSESQDMS,               FlagYN,         false,                      NoRule) \
    X(YS_XMZDSFMRBLZD,            FlagYN,         false,                      NoRule) \
    X(YS_JYXMGJ,                  FlagYN,         false,                      NoRule) \
    X(YS_XMJJCLFXZ,               FlagYN,         false,                      NoRule) \
    X(YS_SFXSLISCXJG,             FlagYN,         false,                      NoRule) \
    X(YS_BCWZLXMSFZX,             FlagYN,         false,                      NoRule) \
    X(YS_SFTSSRBW,                FlagYN,         false,                      NoRule) \
    X(YS_JCSSZLDBCHSFZDTCGJCK,    Text,           "N",                        YesTakesTcqbdjgjck) \
    X(YS_BCHZJJZ,                 Letter,         YesNoM::No,                 NoRule) \
    X(YS_JYXMLRFS_HB,             Letter,         LabPanel::Separate,         NoRule) \
    X(YS_JYXMLRFS,                Text1,          "0",                        NoRule) \
    X(YS_YSXMSQD,                 FlagYN,         false,                      NoRule) \
    X(YS_JYXMSRSL,                FlagYN,         false,                      NoRule) \
    X(YS_JYDGZXKS,                FlagNY,         true,                       NoRule) \
    X(YS_QYXMZSBS,                FlagYM,         YesNoM::No,                 NoRule)

// read by record/
#define MZYS_WSPARAMS_SYSTEM_RECORD(X, XR) \
    X(YS_SFXZSCBL,                TextNY,         "N",                        NoRule) \
    X(YS_XZZYBZLZ,                TextYN,         "N",                        NoRule) \
    X(YS_FZHBXSFZBL,              TextYN,         "N",                        NoRule) \
    X(YS_SFYXYSXGQTYSZD,          TextNY,         "Y",                        NoRule) \
    X(YS_SFDZDCSYZD,              TextYNUpper,    "N",                        NoRule) \
    X(YS_SRZDYZD,                 Upper,          "Y",                        NoRule) \
    X(YS_SFYXQTYSXGBLZD,          FlagNY,         false,                      NoRule) \
    X(MZYS_SFDYJYSQD,             CharRawUpper,   Yn::No,                     NoRule) \
    X(YS_BLJMMRZD,                FlagYN,         false,                      NoRule) \
    X(YS_YSSFBJDZDXX,             Letter,         YesNoM::No,                 NoRule) \
    X(MZYS_GHZJBC,                Char,           Yn::No,                     NoRule) \
    X(YS_LRZDXZ,                  Char,           '0',                        ZeroWhenDiagnosisOptional)

// read by history/
#define MZYS_WSPARAMS_SYSTEM_HISTORY(X, XR) \
    X(YS_QYBLHQYBSSFPBYS,         Letter,         Yn::No,                     NoRule) \
    X(YS_BSCXTJZJFBYBLB,          TextYN,         "N",                        NoRule) \
    X(YS_ZDYDY_MZRZ,              Text,           "0",                        NoRule) \
    X(YS_BSCXJMXMCXYXTS,          TextRaw,        "0",                        NoRule) \
    X(MZYS_BSCX_XZTS,             FlagYN,         true,                       NoRule) \
    X(MZYS_BSCX_XZBYS,            FlagYN,         true,                       NoRule) \
    X(YS_DKHCNCXBS,               FlagYN,         false,                      NoRule) \
    X(YS_BSCXSFXSGHY,             FlagNY,         true,                       NoRule)

// read by registration/
#define MZYS_WSPARAMS_SYSTEM_REGISTRATION(X, XR) \
    X(YS_GHCFZCLFS,               Text,           "0",                        NoRule) \
    X(YS_JZZGHSFZYXZYS,           TextYN,         "N",                        NoRule) \
    X(YS_BQYHSYGHZGHSFJRDL,       TextYN,         "N",                        NoRule) \
    X(YS_MZYSMFGHLB,              Text,           "N",                        NoRule) \
    X(SF_GHXGSFBRCZ,              Letter,         Yn::No,                     NoRule) \
    X(YY_SFYXDTYY,                Letter,         Yn::No,                     NoRule) \
    X(YY_ZJBHSFBT,                TextYN,         "N",                        NoRule) \
    XR(YS_YYCXZNCXBYS,             "YS_YYCXZNCXBYS", TextYN, NoRule) \
    X(YS_HZJMTSCL,                TextYNRaw,      "N",                        NoRule) \
    X(YS_YYHZDDYID,               TextRaw,        "N",                        NoRule) \
    X(YS_GHLRZDSFXXQBZD,          TextNYUpper,    "Y",                        NoRule) \
    X(MZYS_GHLBTSYZ,              CharRaw,        Yn::Yes,                    NoRule) \
    X(YS_HSGHXZHZXH,              FlagYN,         false,                      NoRule) \
    X(YS_YZBRZJJZ,                FlagYN,         false,                      NoRule) \
    X(YS_HZJMSFXSDK,              FlagNY,         true,                       NoRule) \
    X(YY_YYSFXMID,                IntRaw,         0,                          NoRule) \
    X(YY_YYTQTS,                  IntRaw,         7,                          NoRule) \
    X(YS_SFYXSYKYGHH,             TextNY,         "Y",                        NoRule) \
    X(YS_GHSFTSYXGH,              Text,           "Y",                        NoRule) \
    X(YS_BRJZSYXSYGXGHDKS,        Text,           "N",                        NoRule) \
    X(MZYS_YBBRYXGH,              FlagYN,         true,                       NoRule) \
    X(YS_HSZYGH,                  FlagYN,         false,                      NoRule) \
    X(YS_BRXXB0_QYJZHZ,           BoolIsN,        true,                       NoRule)

// read by dept_requests/
#define MZYS_WSPARAMS_SYSTEM_DEPT_REQUESTS(X, XR) \
    X(YS_ZYSQZDSFBT,              TextYN,         "N",                        NoRule) \
    X(YS_ZYSQSFXYDK,              FlagNY,         true,                       NoRule)

// read by medtech/
#define MZYS_WSPARAMS_SYSTEM_MEDTECH(X, XR) \
    X(YS_XMCXSFXZBYS,             TextYN,         "N",                        NoRule) \
    X(YS_ZLSQDGJSFXSQTZXKSSJ,     TextNY,         "N",                        NoRule) \
    X(YJ_RHXMLYKSZX,              FlagNY,         true,                       NoRule) \
    X(YJ_ZDKSYXQXMZX,             Delim,          ",0,",                      NoRule)

// read by public_health/
#define MZYS_WSPARAMS_SYSTEM_PUBLIC_HEALTH(X, XR) \
    X(YS_BYSXSCRB,                TextYN,         "N",                        NoRule) \
    X(YS_CRBDJSFQFLBMD,           LetterRaw,      Yn::No,                     NoRule) \
    X(YS_CRBDJZDYID,              IntTrim,        0,                          NoRule)

// read by reports/
#define MZYS_WSPARAMS_SYSTEM_REPORTS(X, XR) \
    X(YS_YWZHCXXSKC,              FlagYN,         false,                      NoRule) \
    X(YS_BRFYTJSFZXSBR,           FlagYN,         false,                      NoRule) \
    X(YS_CFZLCXSFCXQBYS,          FlagNY,         true,                       NoRule) \
    X(YS_GZLTJSFXSMX,             FlagNY,         true,                       NoRule)

// read by dictionaries/
#define MZYS_WSPARAMS_SYSTEM_DICTIONARIES(X, XR) \
    X(YS_YSCYZDWHSFYXSGSR,        TextYN,         "N",                        NoRule) \
    X(YK_YWSCTP_BCLJ,             Text,           "",                         NoRule) \
    X(YS_YDCXYBZFBL,              FlagYN,         false,                      NoRule)

// read by no folder outside common/ but its loader and the settings views
#define MZYS_WSPARAMS_SYSTEM_NONE(X, XR) \
    X(YS_GDXMBYXXG,               Text,           "N",                        NoRule) \
    X(YS_EKCFJDFS,                Text,           "0",                        NoRule) \
    X(YF_TDGSW7DCS,               Text,           "2,250,N",                  NoRule) \
    X(YF_DJDGSCS,                 Text,           "170,120",                  NoRule) \
    X(YF_CFDYGSCS,                Text,           "171,102,10,10,5,5,82,135", NoRule) \
    X(YF_CFDYGSCS2,               Text,           "宋体,10,7,14,Y,10,5,Y,N,N",  NoRule) \
    X(SF_COMMIT_READICK,          TextRaw,        "N",                        NoRule) \
    X(XT_GHDJXZ,                  Char,           'N',                        NoRule) \
    X(YS_ZHXMXZ,                  FlagYN,         true,                       NoRule) \
    X(YS_KWJYDSFMRJXZJ,           FlagYN,         false,                      NoRule) \
    X(YK_QYNBFJK,                 FlagYN,         false,                      NoRule) \
    X(YS_BRJBXXXSLS,              FlagYN,         false,                      NoRule) \
    X(YS_CFDYEKJZBZ,              FlagYN,         false,                      NoRule) \
    X(YS_BYSBSYCZLXX,             FlagYN,         false,                      NoRule) \
    X(YS_JYDKSSFMR,               FlagYN,         false,                      NoRule) \
    X(YS_JCDXZ0,                  RealRaw,        0.0,                        NoRule) \
    X(XT_MZJYJK,                  Text,           "N",                        YesSelectsSecondLab) \
    X(YS_JZLGMFH,                 Char,           'N',                        ThenReadJzbrmfh)

// The keys of the one statement, grouped by the folder that reads each.
#define MZYS_WSPARAMS_SYSTEM(X, XR) \
    MZYS_WSPARAMS_SYSTEM_SHARED(X, XR) \
    MZYS_WSPARAMS_SYSTEM_COMMON(X, XR) \
    MZYS_WSPARAMS_SYSTEM_APP(X, XR) \
    MZYS_WSPARAMS_SYSTEM_ENCOUNTER(X, XR) \
    MZYS_WSPARAMS_SYSTEM_PRESCRIPTION(X, XR) \
    MZYS_WSPARAMS_SYSTEM_REQUESTS(X, XR) \
    MZYS_WSPARAMS_SYSTEM_RECORD(X, XR) \
    MZYS_WSPARAMS_SYSTEM_HISTORY(X, XR) \
    MZYS_WSPARAMS_SYSTEM_REGISTRATION(X, XR) \
    MZYS_WSPARAMS_SYSTEM_DEPT_REQUESTS(X, XR) \
    MZYS_WSPARAMS_SYSTEM_MEDTECH(X, XR) \
    MZYS_WSPARAMS_SYSTEM_PUBLIC_HEALTH(X, XR) \
    MZYS_WSPARAMS_SYSTEM_REPORTS(X, XR) \
    MZYS_WSPARAMS_SYSTEM_DICTIONARIES(X, XR) \
    MZYS_WSPARAMS_SYSTEM_NONE(X, XR)

#define MZYS_WSPARAMS_DERIVED(X) \
    MZYS_WSPARAMS_DERIVED_COMMON(X) \
    MZYS_WSPARAMS_DERIVED_PRESCRIPTION(X)

// read by prescription/: whether every line counts against YS_YZCFXZSL
#define MZYS_WSPARAMS_DERIVED_PRESCRIPTION(X) \
    X(YS_YZCFXZSL_FLAG,         TextYN, "Y",               NoRule)

#define MZYS_WSPARAMS_DERIVED_COMMON(X) \
    /* rules of the cached keys */ \
    X(YS_YPMRSZ_SYS,            Text,  "Y",               NoRule) \
    X(YS_XZCXTSBMYF_1,          Text,  "",                NoRule) \
    X(YS_XZCXTSBMYF_2,          Text,  "",                NoRule) \
    X(YS_XZCXTSBMYF_3,          Text,  "1",               NoRule) \
    X(YS_OSZJYYURL_ON,          TextYN, "N",               NoRule) \
    /* the in-clinic appointment's menu and pages: YS_OSZJYYURL is not "N" */ \
    X(InClinicAppointmentOn,    Bool,  false,             NoRule) \
    /* the maternal and child health button: YS_FYJKURL is not "N" */ \
    X(MaternalChildOn,          Bool,  false,             NoRule) \
    X(YS_KZDZJCSQKS_LIST,       Text,  "",                NoRule) \
    X(MZYS_CKPCPD_1,            Bool,  false,             NoRule) \
    /* dictionary look-ups before the statement */ \
    X(SkinTestPSID,             Text,  "",                NoRule) \
    X(HospitalIdCopy,           Text,  "",                NoRule) \
    X(MZYS_CKPCPD_3,            TextYN, "N",               NoRule) \
    /* item classes the exam lists leave out ("LBBH00 <> ALL(?)") */ \
    X(YS_JCYPCZLXMLB,           Codes, "4",               NoRule) \
    X(YS_ZLDCYPYYID,            Text,  "N",               NoRule) \
    /* rules of the keys of the statement */ \
    /* drug classes (YPDLBH) of the western and patent prescription pages ("= ANY(?)") */ \
    X(WesternRxDrugClasses,     Codes, "0,3",             NoRule) \
    X(PatentRxDrugClasses,      Codes, "1,3",             NoRule) \
    X(YS_SFBXYZDCNBCGH_VALUE,   Text,  "N",               NoRule) \
    X(MZYS_ZLDSFXSSM_MODE,      Char,  YesNoM::No,               NoRule) \
    X(YS_JKXXDZ_NEW_1,          Text,  "",                NoRule) \
    X(YS_JKXXDZ_NEW_2,          Text,  "",                NoRule) \
    X(YS_JKXXDZ_NEW_3,          Text,  "",                NoRule) \
    X(YS_JKXXDZ_NEW_4,          Text,  "",                NoRule) \
    X(YS_JKXXDZ_NEW_5,          Text,  "N",               NoRule) \
    /* the health net's links: YS_JKXXDZ_NEW is not "N" */ \
    X(HealthNetOn,              Bool,  false,             NoRule) \
    X(JZBRMFH,                  Text,  "",                NoRule) \
    X(YS_ZJWSFTSJZ_LIST,        Text,  "",                NoRule) \
    X(SelfPayYbzxlb,            Text,  "",                NoRule) \
    X(SelfPayYbbrlb,            Text,  "",                NoRule) \
    X(SelfPayFbbh00,            Text,  "",                NoRule) \
    /* YS_ZFBRZFBLYBLB names a patient category that exists */ \
    X(SelfPayCategoryFound,     Bool,  false,             NoRule) \
    /* after the statement */ \
    X(IEPath,                   Text,  "",                NoRule) \
    X(YF_TDGSW7DCS_ITEMS,       List,  "2,250,N",         NoRule) \
    X(ESYJJK,                   TextYN, "N",               NoRule) \
    X(PACSEXELJ,                TextUnlessN, "N",         NoRule) \
    X(YF_CFDYGSCS_ITEMS,        List,  "171,102,10,10,5,5,82,135,宋体,10,7,14,Y,10,5,Y,N,N", NoRule) \
    X(LiverFunctionDiagnoses,   Text,  "<<",              NoRule) \
    X(KidneyFunctionDiagnoses,  Text,  "<<",              NoRule) \
    X(CriticalValueInterval,    Text,  "2000",            NoRule) \
    X(ExamAppointmentUrl,       Text,  "",                NoRule) \
    X(HealthRecordPromptParams, Text,  "",                NoRule)

#define MZYS_WSPARAMS_USER(X) \
    X(IPTDRT,                   Letter,  LookupMatch::FromStart, NoRule) \
    X(HZSRF0,                   Short,   "王码五笔型",    KeepFullInputMethodName) \
    X(FZSRF0,                   Short,   "拼音码",        NoRule) \
    X(RTNRUM,                   Short,   "30",            NoRule) \
    X(YS_INPUTBMDIRECT,         TextYN,  "N",             NoRule) \
    X(YS_YPMRSZ,                TextNY,  true,            NoRule) \
    X(YS_XSYPSC,                TextNY,  true,            NoRule) \
    X(YS_ZYGSBL,                TextNY,  true,            NoRule) \
    X(YS_READONLYCOLOR,         IntTrim, 15266815,        NoRule) \
    X(YS_XCYCYZD,               CharRaw, '0',             NoRule) \
    X(YS_ZYCYZD,                CharRaw, '0',             NoRule) \
    X(YS_JYCYZD,                CharRaw, '0',             NoRule) \
    X(YS_JCCYZD,                CharRaw, '0',             NoRule) \
    X(YS_ZDCYZD,                CharRaw, '0',             NoRule) \
    X(YH_YS_JJMS,               TextNY,  true,            NoRule) \
    X(YH_YS_JCZLFL,             TextNY,  true,            NoRule) \
    X(YS_BLPrinter,             TextRaw, "",              NoRule) \
    X(YS_CFPrinter,             TextRaw, "",              NoRule)

#define MZYS_WSPARAMS_USER_DERIVED(X) \
    X(HZSRF0_FULL,              Text,  "",                NoRule) \
    X(DefaultGhdj,              Int,   0,                 NoRule) \
    X(DefaultGhlbBh,            Int,   0,                 NoRule) \
    X(DefaultGhlbMc,            Text,  "主任医生",        NoRule) \
    X(DefaultEmergencyGhlbBh,   Int,   0,                 NoRule) \
    X(DeptGhlbList,             Text,  "",                NoRule) \
    /* the encounter window's show: the user's automatic call of the next patient */ \
    X(YS_zdjz00,                Bool,  false,             NoRule)

// Every global of the table.
#define MZYS_WSPARAMS(X, XR) \
    MZYS_WSPARAMS_CACHE(X, XR) \
    MZYS_WSPARAMS_SYSTEM(X, XR) \
    MZYS_WSPARAMS_DERIVED(X) \
    MZYS_WSPARAMS_USER(X) \
    MZYS_WSPARAMS_USER_DERIVED(X)

// ----- the settings read through the login's parameter cache ---------------------------
// One line per setting: X(member, "stored key", kind, default), the default written as
// the member holds it (a list with its commas). The member is the name
// readers use; the stored key stays the name of the row in XT_XTCS00. These rows are read
// as the login cached them (Tparameter::GetCS): the row that names this program before
// the row of every program, the name without regard to case, and the default whenever the
// row is missing or its value is empty. LoadCachedSettings fills them right after the login
// and again with the system parameters; every one is a plain value from then on. The
// groups are the folders that read them (_SHARED for several).

#define MZYS_SETTINGS_SHARED(X) \
    /* the exam viewer's command line (the health card number is appended) */ \
    X(PacsViewerCommand,               "YS_PACSEXELJ",                   Text,          "") \
    /* the laboratory vendor's code: "4" and above offer the vendor's result viewer */ \
    X(LabVendorCode,                   "XT_LISCJDM",                     Text,          "0") \
    /* the onset date must be filled at the first visit */ \
    X(OnsetDateRequired,               "YS_GHDJSSFBXTXFBRQ",             TextYNSpaces,  "N") \
    /* infectious reports count from a year back ("Y") or from the first of January */ \
    X(InfectiousWindowYearBack,        "YS_CRBZDTXBGKJGYZNWDW",          TextYNSpaces,  "Y") \
    /* the doctor's own-rule items (ids) that need no record for the categories of */ \
    /* CategoriesWithoutSyndrome */ \
    X(ItemsWithoutRecord,              "YS_TDJCSSBXKBZLZF",              TextSpaces,    "-1") \
    /* a card-read registration while the doctor is on leave may still prescribe */ \
    X(LeaveCardRegistrationPrescribes, "YS_PBQJZJDKGHSFYXKCF",           TextNY,        "Y") \
    /* template use refuses drugs whose names no longer match the dictionary */ \
    X(TemplateDrugsMustMatch,          "YS_MBYYSFYZ",                    TextYNSpaces,  "N") \
    /* the result window's caption speaks of ultrasound reports */ \
    X(UltrasoundReportCaption,         "YS_BSYJCDJYJCBGCXCKMC",          Text1,         "0")

#define MZYS_SETTINGS_APP(X) \
    X(ShiftLogin,                      "XT_MZYSPBDL",                    Text,          "N") \
    X(ShiftLoginOwnDeptOnly,           "YS_PBSJZDLPBKS",                 Text,          "N") \
    X(SecondPasswordOn,                "XT_SFQYDEGMM",                   TextNY,        "N") \
    /* the platform's messages are shown with the notices */ \
    X(PlatformMessagesShown,           "XT_SFTPTSXXGN",                  TextYN,        "N") \
    /* message bodies are formatted text (anything but "0") */ \
    X(FormattedMessageBodies,          "XT_XXNRXSFS",                    TextNot0,      "0")

#define MZYS_SETTINGS_COMMON(X) \
    /* the health record platform's address ("N" none) */ \
    X(HealthRecordAddress,             "YY_JKZLIP",                      TextUnlessN,   "N")

#define MZYS_SETTINGS_DEPT_REQUESTS(X) \
    X(AdmissionWithoutRegistration,    "YS_MYGHHSFRYSQ",                 TextNYSpaces,  "N") \
    X(AdmissionExtraBedsOffered,       "YS_ZYSQSSFKYXZJCCW",             TextNYSpaces,  "Y") \
    X(AdmissionDepartmentRequired,     "YS_ZYSQKSBNWK",                  TextYNSpaces,  "N")

#define MZYS_SETTINGS_ENCOUNTER(X) \
    /* the catalogue page shows the rural insurance catalogue's columns */ \
    X(RuralCatalogueColumns,           "YS_KJCFSLRXXSFXSNBMLXX",         TextYN,        "N") \
    /* the hospital (short name) that warns of a day's fees over 80 yuan */ \
    X(DailyFeeWarningHospital,         "YS_JRZFYJGYY",                   TextSpaces,    "") \
    X(ComplaintBeforeDocuments,        "YS_BLSFSRBSHZS",                 TextYN,        "N") \
    /* a doctor without a schedule may call patients in without a session */ \
    X(UnscheduledCallAllowed,          "YS_WPBYSZJHBJRHZJM",             TextNY,        "Y") \
    X(PharmacyDepartments,             "YF_KYYFBMBH",                    Text,          "N") \
    X(BloodRequestShown,               "YS_CFLRSFXSSKSQ",                TextYN,        "N") \
    /* the default decoction method of a TCM prescription ("id" or "id;…") */ \
    X(DefaultDecoctionSetting,         "YS_ZYCFKJSMRZJZFID",             Text,          "0") \
    X(OldStatePanels,                  "YS_SFXSJCFZT",                   TextYN,        "N") \
    X(LabSpecialtyTree,                "YS_SFSYSXZYZBMS",                TextYN,        "N") \
    X(PublicHealthRegistration,        "YS_JWGGJKXXDJ",                  TextYN,        "N") \
    /* an inpatient may not be chosen for an outpatient visit */ \
    X(InpatientRefused,                "YS_ZYBRSFXZMZJZ",                TextYN,        "Y") \
    X(BlacklistCheck,                  "SF_BRJKSFQYHMD",                 TextYN,        "N") \
    /* the registration categories the card read leaves out ("N" none) */ \
    X(CardReadLeavesOut,               "YS_DKGLTDGLBHH",                 Text,          "N") \
    X(ResultReportOpensPacs,           "YS_BLBJJMYJJYJCBGSFZJTCPACSJM",  TextYN,        "N") \
    X(WesternRxAsksAppointment,        "YS_XCYCFKJHSFTSDJYYXX",          TextYN,        "N")

#define MZYS_SETTINGS_HISTORY(X) \
    X(OthersRecordTabHidden,           "YS_BYSBSCXSFBXDKCNKJBLXX",       TextYN,        "N")

#define MZYS_SETTINGS_MEDTECH(X) \
    /* the hospital (short name) whose execution slips print compact */ \
    X(CompactSlipHospital,             "YJ_ZXDJCYY",                     Text,          "") \
    X(NoCardChargingAllowed,           "YS_ZLXMZXSFZCWKKF",              TextYN,        "N")

#define MZYS_SETTINGS_PRESCRIPTION(X) \
    /* the drug picker's rural insurance columns: shown unless "N" (the picker's own rule) */ \
    X(RuralPickerSetting,              "YS_KJCFSLRXXSFXSNBMLXX",         Text,          "N") \
    X(DurationLimitForAll,             "YS_DMYSFXZYYCXSJ",               TextYN,        "N") \
    X(PrescribingAdviceShown,          "YS_CFXEXSKDGF",                  TextYN,        "N") \
    X(SpecialistDrugControl,           "YS_SFQYZKYYQXKZ",                TextYN,        "N") \
    X(InsuredSelfPaidWarning,          "YS_YBBRSFTSYQZFYP",              TextYN,        "N") \
    X(SkinTestByDefault,               "YS_PSYPSFMRPS",                  TextYN,        "Y") \
    /* a declined TCM diagnosis ends the order of each prescription kind */ \
    X(TcmRxNeedsTcmDiagnosis,          "YS_ZYCFKJSBXTXZYZHZD",           TextYN,        "N") \
    X(WesternRxNeedsTcmDiagnosis,      "YS_XYCFKJSBXTXZYZHZD",           TextYN,        "N") \
    X(HerbalRxNeedsTcmDiagnosis,       "YS_CYCFKJSBXTXZYZHZD",           TextYN,        "N")

#define MZYS_SETTINGS_PRINT(X) \
    /* the reports (system code + template id) whose date defaults to yesterday */ \
    X(ReportsDatedYesterday,           "XT_ZDYBBMRRQWQYTDDBBID",         Delim,         ",-1,")

#define MZYS_SETTINGS_PUBLIC_HEALTH(X) \
    X(CardOccupationChecked,           "YS_CRBDJSFGFBRZY",               TextYN,        "N") \
    X(CardConfirmedAtSave,             "YS_CRBBGKDJSSFZJQR",             TextYN,        "N") \
    /* only the card's own doctor confirms it (otherwise a right lets others) */ \
    X(CardConfirmOwnDoctorOnly,        "YS_CRBQRSFXZYBYS",               TextNY,        "Y") \
    X(CardHivBoxHidden,                "YS_CRBBGKHIVSFZXSYG",            TextYN,        "N") \
    X(CardOtherDiseasesShown,          "YS_CRBBGKQTLCRBSFSYGX",          TextYN,        "N")

#define MZYS_SETTINGS_RECORD(X) \
    X(HealthRecordViewAddress,         "YS_JWJKXXDZ",                    Text,          "N") \
    X(InfectiousPromptEveryTime,       "YS_CRBLZDSFMCDJXTS",             TextYN,        "N") \
    /* the payment kind a new record starts with ("N" none) */ \
    X(DefaultPaymentKind,              "YS_BLBJSYYLBSFYMRZ",             Text,          "N") \
    X(RecordScrollsToTop,              "YS_BLJMBJSSFDWZZSM",             TextYN,        "N") \
    X(AppointmentPhoneRequired,        "YS_YYJZSBRDHSFBNWK",             TextYN,        "N") \
    /* the appointment's phone check applies unless this is "N" */ \
    X(DoctorEditsDiagnosis,            "YS_YSSFBJDZDXX",                 TextNY,        "N") \
    X(HerbalRxSyndromeOptional,        "YS_CYCFBCSSFYXBXZZYZXZD",        TextYN,        "N") \
    /* the prefix of the resident health card number ("N" none; "prefix;…") */ \
    X(ResidentHealthCardPrefix,        "JK_JMJKKHQZ",                    Text,          "N") \
    /* the registration categories that need no TCM syndrome, as ",a,b," */ \
    X(CategoriesWithoutSyndrome,       "YS_TDGHLBBSZYBZF",               DelimSpaces,   ",-1,") \
    X(DiagnosisNameInput,              "YS_MZYSZDSRFS",                  Letter,        DiagnosisInput::Lookup) \
    /* the TCM diagnosis lists (the registration window's too) start a new row as a */ \
    /* syndrome rather than a disease */ \
    X(TcmSyndromeFirst,                "YS_ZYJBZDLBSFMRWZH",             TextYNSpaces,  "N") \
    /* a TCM diagnosis needs its pair: "Y" always, "M" once a TCM prescription exists */ \
    X(TcmDiagnosisPairRule,            "YS_ZYJBZDSFBXYZHZD",             LetterSpaces,  YesNoM::No)

#define MZYS_SETTINGS_REGISTRATION(X) \
    /* missed appointments that stop a booking ("0" no limit; no number, no limit) */ \
    X(NoShowLimit,                     "YY_SYCSTSCL",                    Text,          "0") \
    X(BookingIdNumberRequired,         "YY_ZJBHSFBT",                    TextYN,        "N") \
    X(BookingReceiptSkipped,           "YS_BRJZSYYDJSFBDY",              TextYN,        "N") \
    X(BookingWithoutCard,              "YS_SFSYBDKYYDJ",                 TextYN,        "N") \
    X(PhoneBookingAddress,             "YS_THYYJKDJDZ",                  Text,          "") \
    X(BookingIdNumberUnchecked,        "YS_YYDJSFBHXSFZDH",              TextYN,        "N") \
    /* the change of registration charges: "N" never, "Y" for the listed classes */ \
    X(RegistrationChangeCharges,       "SF_SFCGHSFDCZL",                 Letter,        Yn::No) \
    X(RegistrationFeeClasses,          "YS_GHFZCFZLXMDCFB",              Text,          "3") \
    X(RegistrationCarriesItems,        "YS_SFGHFZLXM",                   TextYN,        "N") \
    /* hours after which a new registration keeps its visit kind */ \
    X(RevisitHours,                    "YS_GHDJFZYXSJ",                  RealRaw,       0.0) \
    X(RegionRequired,                  "YS_GHJMBSFBSSJSFFKHSJK",         TextYNSpaces,  "N") \
    X(WalkInPriorityDefault,           "YS_HZGHJBSFMRYX",                TextYNSpaces,  "N") \
    /* the registration's diagnosis: "Y" required, "M" no diagnosis panel */ \
    X(RegistrationDiagnosisRule,       "YS_SFBXYZDCNBCGH",               LetterSpaces,  YesNoM::No) \
    X(OthersDiagnosesReadOnly,         "YS_GHSYYFBYSZDSSFJXTS",          TextYNSpaces,  "N")

#define MZYS_SETTINGS_REPORTS(X) \
    X(WorkloadItemDetail,              "YS_GZLTJ_XMMX",                  TextYN,        "Y") \
    X(DoctorIncomeOwnDeptOnly,         "YS_YSSRTJKDKSSFWDLKS",           TextYN,        "N")

#define MZYS_SETTINGS_REQUESTS(X) \
    X(ExamFreeTextEntry,               "YS_JCSSZLZSLRXX",                TextYN,        "N") \
    /* the exam price above which a patient of category "11" needs an approval */ \
    X(ExamApprovalLimit,               "YS_JCDXZ0",                      RealRaw,       0.0) \
    X(ExamApprovalLimitText,           "YS_JCDXZ0",                      TextSpaces,    "") \
    X(OwnExecutionAsksCard,            "YS_XMZXSFDK",                    TextYNSpaces,  "N") \
    X(QuietExecutionHospital,          "YS_ZXWBBTSYY",                   Text,          "") \
    X(TransfusionLink,                 "YS_SXSQXKJK",                    Text,          "N") \
    X(TransfusionLinkMode,             "YS_ZFSXJKFS",                    Text,          "0") \
    X(TransfusionReportRegistration,   "XK_SXSQBGDJ",                    Text,          "0") \
    X(BloodBankDepartment,             "XK_XKBMBH",                      Text,          "0") \
    X(TransfusionAutoRead,             "XK_SFZDJYJG",                    Text,          "N")

#define MZYS_SETTINGS_TEMPLATES(X) \
    X(TemplateTickSelection,           "YS_MBYYSFYGXKJXXZYY",            TextYN,        "N") \
    X(TemplateItemsTicked,             "YS_YJMBSFMRQX",                  TextYN,        "Y")

#define MZYS_SETTINGS(X) \
    MZYS_SETTINGS_SHARED(X) \
    MZYS_SETTINGS_APP(X) \
    MZYS_SETTINGS_COMMON(X) \
    MZYS_SETTINGS_DEPT_REQUESTS(X) \
    MZYS_SETTINGS_ENCOUNTER(X) \
    MZYS_SETTINGS_HISTORY(X) \
    MZYS_SETTINGS_MEDTECH(X) \
    MZYS_SETTINGS_PRESCRIPTION(X) \
    MZYS_SETTINGS_PRINT(X) \
    MZYS_SETTINGS_PUBLIC_HEALTH(X) \
    MZYS_SETTINGS_RECORD(X) \
    MZYS_SETTINGS_REGISTRATION(X) \
    MZYS_SETTINGS_REPORTS(X) \
    MZYS_SETTINGS_REQUESTS(X) \
    MZYS_SETTINGS_TEMPLATES(X)
// clang-format on

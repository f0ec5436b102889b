#pragma once

// The values of the settings with a few states. Each enumerator is the letter stored for
// it, so a global holds exactly what was stored; a stored letter that none names (or a
// value that is not one letter) compares equal to none of them.
enum class Yn : char { No = 'N', Yes = 'Y' };
// Yes, no and the third state a setting gives "M" (its readers say what it means there).
enum class YesNoM : char { No = 'N', Yes = 'Y', M = 'M' };
// XT_GZYJJYXTJK: which laboratory interface the workstation talks to ("Y" the first,
// "X" the second, which XT_MZJYJK "Y" chooses).
enum class LabInterface : char { None = 'N', First = 'Y', Second = 'X' };
// YS_SFTCXZTSBZCT: the pages that ask for a special disease are named by the letters of
// this setting; each page lists the letters it answers to.
enum class SpecialDiseaseAsk : char { No = 'N', Y = 'Y', M = 'M', D = 'D', E = 'E', F = 'F', G = 'G' };
// YS_JYXMLRFS_HB: the lab items of the LN catalogue entered on one page with the others
// ("1") or apart ("0"); any other value is neither, and the item lists tell them apart.
enum class LabPanel : char { Separate = '0', Combined = '1' };
// YS_MZCFSFTD: how prescriptions print; "7" prints them at once from the print buttons,
// from the visit summary's menu and with the record.
enum class PrescriptionPrinting : char { Off = 'N', AtOnce = '7' };
// YS_MXBDJ: the chronic-disease registration: "0" none (the call succeeds at once), "1"
// through its button on the encounter window; any other value calls it without the button.
enum class ChronicRegistration : char { None = '0', Button = '1' };
// YS_ZJCFSCFMRWZ: where the entry of a new injection prescription line starts: "0" at its
// group, anything else at the drug.
enum class RxEntryColumn : char { Group = '0', Drug = '1' };
// YS_SFQYDZQB: the card wallet at the desk: "0" not used, "1" used, "2" used after asking.
enum class CardWallet : char { Off = '0', On = '1', Ask = '2' };
// YS_MZYSZDSRFS: how a diagnosis name is entered: "0" through the lookup edit in the name
// cell, "1" through the ICD picker; any other value is neither.
enum class DiagnosisInput : char { Lookup = '0', Picker = '1' };
// YS_SFSYMXBJK: the chronic-disease interface. "N" not used; "Y" used: its patient query is
// offered and a chronic patient's registration is sent when the visit ends; "D" the same
// sending at the end, and a visit must have been sent before its documents are written;
// "M" sent at the end only when the visit ends on the record page.
enum class ChronicDiseaseLink : char { Off = 'N', On = 'Y', SentFirst = 'D', FromRecordPage = 'M' };
// YS_XZCXSJ: how long a western prescription line may run. "Y" 15 days; "M" 30 days, and a
// line over 7 days wants its reason; "S" no limit, but a line over 7 days wants its
// reason; anything else no rule. Narcotic lines keep to 7 days under "Y".
enum class WesternDurationRule : char { None = 'N', Days15 = 'Y', Days30 = 'M', ReasonOver7 = 'S' };
// IPTDRT: how a lookup matches what is typed, the user's own setting (the user settings
// window writes its letter back): "Y" from the start of the field, "N" anywhere in it,
// "X" (and any other value) the whole field fuzzily.
enum class LookupMatch : char { FromStart = 'Y', Anywhere = 'N', Whole = 'X' };

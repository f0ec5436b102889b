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

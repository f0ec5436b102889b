#pragma once
#include <QString>

// The program's one CJK font, installed by the scripts (fonts-wqy-microhei): the screens
// and the prints use it, so that no text shows as empty boxes and no stray font of the
// machine (a Latin font the system happens to offer) stands in for a Chinese one.
QString ProgramFontFamily();
// The Chinese font names the hospital's texts, templates and layouts carry (宋体, 黑体,
// 微软雅黑 …), which a Linux workstation has not, read as the program's font (新宋体 as its
// fixed-width variant, which texts laid out in columns count on). Once per process.
void InstallFontSubstitutions();
// The substitutions, and the program's font as the application's font.
void InstallProgramFonts();

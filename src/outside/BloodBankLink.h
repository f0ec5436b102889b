#pragma once
#include <QString>
#include <QStringList>

// The hospital's blood bank system, reached through its library "TO_ZFXK.dll" in the
// program folder (libTO_ZFXK.so), entry "ZFXKSJCZ". The library is outside this system;
// what passes is 23 texts and an answer.

// The number of arguments of a call.
constexpr int kZfxkArgCount = 23;

// One call of ZFXKSJCZ with Args (missing ones are passed as empty texts, never as absent
// arguments): "TRUE" when the blood bank accepted, otherwise its own answer or the text of
// what went wrong (missing file, unloadable library, missing entry, failed call). Never
// throws; the library is unloaded after every call.
QString CallZfxkSjcz(const QStringList& args);

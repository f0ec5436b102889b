// What a key in a diagnosis grid opens, by the entry settings: the table of the entry
// modes "Y", "N", "K", "M" with the two input modes, the user's 8Z01 right and the input
// method, and the other columns of both grids.
#include "record/DiagnosisEntry.h"

#include <gtest/gtest.h>

namespace {

using A = DiagnosisKeyAction;

// One row of the table below. The rows are initialised by position, so a member added or moved
// here shifts the meaning of every row, and two neighbouring bools can be swapped without a
// compile error.
struct EntryCase {
    // Printed when a check fails, but also read by the loop: a description containing "off" runs
    // with the remark setting at No. Rewording a row can therefore change what it tests.
    const char* what;
    bool western;
    const char* field;
    // Passed on as the third argument of the decision. It is true in the TCM rows for the name
    // column and false in the TCM remark and category rows, although those use the same grid.
    bool tcmName;
    const char* inputMode;
    const char* entryMode;
    bool right8Z01;
    bool ime;
    int key;
    // The character the key yields, kept apart from the key code because its case matters: Key_G
    // comes with "g" in some rows and "G" in others.
    const char* text;
    A expected;
    // The text the decision must hand to the opened editor. The picker and the position and part
    // editors receive the typed character in lower case, so "Z" becomes "z"; the name lookups
    // expect an empty text even when a letter opened them.
    const char* startText;
};

TEST(DiagnosisEntry, KeysOpenTheLookupsAsTheEntryModesSay)
{
    // Neighbouring rows mostly differ in one input, so a failure points at the rule that broke.
    // The 8Z01 right shows why both input modes are listed: with "N" and input mode "0" it acts
    // like "Y", so a letter is left to the grid and Space opens the lookup, while with input mode
    // "1" Space yields Nothing. "M" differs too: without an input method a letter opens the lookup
    // edit but not the picker.
    const EntryCase cases[] = {
        // western name, lookup edit ("0")
        {"Y letter: free text", true, "ZDMC00", false, "0", "Y", false, false, Qt::Key_G, "g", A::LeaveToGrid, ""},
        {"Y space opens", true, "ZDMC00", false, "0", "Y", false, false, Qt::Key_Space, " ", A::WesternNameEdit, ""},
        {"N letter opens", true, "ZDMC00", false, "0", "N", false, false, Qt::Key_G, "g", A::WesternNameEdit, ""},
        {"N digit opens", true, "ZDMC00", false, "0", "N", false, false, Qt::Key_1, "1", A::WesternNameEdit, ""},
        {"K letter opens", true, "ZDMC00", false, "0", "K", false, false, Qt::Key_G, "g", A::WesternNameEdit, ""},
        {"N with 8Z01 as Y", true, "ZDMC00", false, "0", "N", true, false, Qt::Key_G, "g", A::LeaveToGrid, ""},
        {"N with 8Z01, space", true, "ZDMC00", false, "0", "N", true, false, Qt::Key_Space, " ", A::WesternNameEdit, ""},
        {"M without IME opens", true, "ZDMC00", false, "0", "M", false, false, Qt::Key_G, "g", A::WesternNameEdit, ""},
        {"M with IME: nothing", true, "ZDMC00", false, "0", "M", false, true, Qt::Key_G, "g", A::Nothing, ""},
        // western name, ICD picker ("1")
        {"picker, Y letter", true, "ZDMC00", false, "1", "Y", false, false, Qt::Key_G, "G", A::Nothing, ""},
        {"picker, Y space", true, "ZDMC00", false, "1", "Y", false, false, Qt::Key_Space, " ", A::IcdPicker, ""},
        {"picker, N letter", true, "ZDMC00", false, "1", "N", false, false, Qt::Key_G, "G", A::IcdPicker, "g"},
        {"picker, K letter", true, "ZDMC00", false, "1", "K", false, false, Qt::Key_X, "x", A::IcdPicker, "x"},
        {"picker, M letter", true, "ZDMC00", false, "1", "M", false, false, Qt::Key_G, "g", A::Nothing, ""},
        {"picker, 8Z01", true, "ZDMC00", false, "1", "N", true, false, Qt::Key_Space, " ", A::Nothing, ""},
        {"other input mode", true, "ZDMC00", false, "2", "N", false, false, Qt::Key_G, "g", A::Nothing, ""},
        // western side columns
        {"position", true, "FWMC00", false, "0", "Y", false, false, Qt::Key_Z, "Z", A::PositionEdit, "z"},
        {"body part", true, "BWMC00", false, "1", "N", false, false, Qt::Key_3, "3", A::PartEdit, "3"},
        {"remark, space", true, "ZDMSMC", false, "0", "Y", false, false, Qt::Key_Space, " ", A::RemarkEdit, ""},
        {"remark off, space", true, "ZDMSMC", false, "0", "Y", false, false, Qt::Key_Space, " ", A::RowIntoEdit, ""},
        {"remark, letter", true, "ZDMSMC", false, "0", "Y", false, false, Qt::Key_A, "a", A::RowIntoEdit, ""},
        {"suspected", true, "SFYZ00", false, "0", "N", false, false, Qt::Key_1, "1", A::RowIntoEdit, ""},
        // TCM grid
        {"TCM N letter", false, "ZDMC00", true, "0", "N", false, false, Qt::Key_G, "g", A::TcmNameEdit, ""},
        {"TCM K is western only", false, "ZDMC00", true, "0", "K", false, false, Qt::Key_G, "g", A::LeaveToGrid, ""},
        {"TCM K space", false, "ZDMC00", true, "1", "K", false, false, Qt::Key_Space, " ", A::TcmNameEdit, ""},
        {"TCM N with 8Z01", false, "ZDMC00", true, "0", "N", true, false, Qt::Key_G, "g", A::LeaveToGrid, ""},
        {"TCM M with IME", false, "ZDMC00", true, "0", "M", false, true, Qt::Key_G, "g", A::Nothing, ""},
        {"TCM M without IME", false, "ZDMC00", true, "0", "M", false, false, Qt::Key_G, "g", A::TcmNameEdit, ""},
        {"TCM remark off", false, "ZDMSMC", false, "0", "Y", false, false, Qt::Key_Space, " ", A::RowIntoEdit, ""},
        {"TCM remark space", false, "ZDMSMC", false, "0", "Y", false, false, Qt::Key_Space, " ", A::RemarkEdit, ""},
        {"TCM remark letter", false, "ZDMSMC", false, "0", "Y", false, false, Qt::Key_A, "a", A::Nothing, ""},
        {"TCM category", false, "ZZDBZ0", false, "0", "N", false, false, Qt::Key_1, "1", A::RowIntoEdit, ""},
        // keys the step does not consider
        {"minus", true, "ZDMC00", false, "0", "N", false, false, Qt::Key_Minus, "-", A::NotConsidered, ""},
        {"F11", true, "ZDMC00", false, "0", "N", false, false, Qt::Key_F11, "", A::NotConsidered, ""},
        {"F5 is a keypad-range key", true, "ZDMC00", false, "0", "N", false, false, Qt::Key_F5, "", A::WesternNameEdit,
         ""},
    };
    for (const EntryCase& c : cases) {
        // Built anew in each pass, so that the No set for an "off" row does not reach the rows
        // after it.
        DiagnosisEntrySettings s;
        s.inputMode = QString::fromLatin1(c.inputMode);
        s.entryMode = QString::fromLatin1(c.entryMode);
        s.module8Z01 = c.right8Z01;
        s.imeActive = c.ime;
        // The two remark rows for Space are otherwise equal in their inputs: with the default
        // setting Space opens the remark editor, with No it puts the row into edit.
        if (QString::fromLatin1(c.what).contains(QStringLiteral("off")))
            s.remarkSetting = YesNoM::No;
        // The fourth argument marks a read-only grid and the last member of the key marks a held
        // modifier. Both stay false throughout the table and are tried one at a time after the
        // loop.
        const DiagnosisKeyDecision d =
            DecideDiagnosisKey(c.western, QString::fromLatin1(c.field), c.tcmName, false,
                               DiagnosisKey{c.key, QString::fromLatin1(c.text), false}, s);
        // The casts let a failure print the two actions as plain numbers.
        EXPECT_EQ(int(d.action), int(c.expected)) << c.what;
        EXPECT_EQ(d.startText.toStdString(), c.startText) << c.what;
    }
    // These settings change the entry mode alone and leave the rest at the defaults. In both
    // checks the key is the "g" that the table shows opening a lookup under "N", so the one flag
    // that differs is what stops it.
    DiagnosisEntrySettings n;
    n.entryMode = QStringLiteral("N");
    EXPECT_EQ(DecideDiagnosisKey(true, QStringLiteral("ZDMC00"), false, false, {Qt::Key_G, QStringLiteral("g"), true}, n)
                  .action,
              A::NotConsidered)
        << "with Shift, Alt or Ctrl held";
    // The modifier flag is back to false here, so the refusal can come from the read-only argument
    // alone.
    EXPECT_EQ(DecideDiagnosisKey(true, QStringLiteral("ZDMC00"), false, true, {Qt::Key_G, QStringLiteral("g"), false}, n)
                  .action,
              A::NotConsidered)
        << "a read-only grid";
}

}  // namespace

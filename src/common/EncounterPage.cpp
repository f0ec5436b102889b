/*
 * Pairs the toolbar commands with their buttons' object names in one table, which both functions
 * read: one looks up a name, the other lists the commands.
 */
#include "common/EncounterPage.h"

namespace {

struct CommandName {
    EncounterCommand command;
    const char* name;
};

// The row order is the order EncounterCommands hands out, so it must follow the toolbar. A new
// command needs a row here, or its name comes back empty and the list leaves it out.
const CommandName kCommands[] = {
    {EncounterCommand::TBtnAdd, "TBtnAdd"},         {EncounterCommand::TBtnEdit, "TBtnEdit"},
    {EncounterCommand::TBtnDel, "TBtnDel"},         {EncounterCommand::TBtnSave, "TBtnSave"},
    {EncounterCommand::TBtnCancel, "TBtnCancel"},   {EncounterCommand::TBtnPrev, "TBtnPrev"},
    {EncounterCommand::TBtnLast, "TBtnLast"},       {EncounterCommand::TBtnRefresh, "TBtnRefresh"},
    {EncounterCommand::TBtnRefrnd, "TBtnRefrnd"},   {EncounterCommand::TBtnSaveAs, "TBtnSaveAs"},
    {EncounterCommand::TBtnReadICK, "TBtnReadICK"}, {EncounterCommand::TBtnCXCF, "TBtnCXCF"},
    {EncounterCommand::TBtnGHZK, "TBtnGHZK"},       {EncounterCommand::TBtnZJ, "TBtnZJ"},
    {EncounterCommand::TBtnHz, "TBtnHz"},           {EncounterCommand::TBtnBS, "TBtnBS"},
    {EncounterCommand::BitBtn1, "BitBtn1"},         {EncounterCommand::btnXKSQD, "btnXKSQD"},
    {EncounterCommand::TbtnYYGH, "TbtnYYGH"},       {EncounterCommand::btnLISJYJGCK, "btnLISJYJGCK"},
    {EncounterCommand::TBtnExit, "TBtnExit"},
};

}  // namespace

QString EncounterCommandName(EncounterCommand c)
{
    for (const CommandName& n : kCommands)
        if (n.command == c)
            return QString::fromLatin1(n.name);
    return {};
}

const std::vector<EncounterCommand>& EncounterCommands()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<EncounterCommand> all = [] {
        std::vector<EncounterCommand> v;
        for (const CommandName& n : kCommands)
            v.push_back(n.command);
        return v;
    }();
    return all;
}

#pragma once

#include <string>

#include "core/Program.h"
#include "loader/DefinitionFile.h"
#include "platform/Prompter.h"

namespace vq {

// The definition file is loaded all or nothing: it is read whole into a fresh Definition first and
// the station table is touched only when every item has been read and the whole is sound. On any
// failure the box "<file name><kDefNotFound or kDefBad>" is shown (OK, MsgTitle), the loader answers false
// and the table is exactly as it was.

// Makes the definition the list of every record: the current record's entries are cleared, each
// entry k <= ParaMax gets the file's 12 items in every record with Value = DefValue (the other
// records keep WrtFlag and OrgValue), and every record gets ParaMax, StartAdr and EndAdr.
bool LoadDefAll(Program& prog, Prompter& prompter, const std::string& fileName);

// Refreshes only the current record's list and region; Value, OrgValue and WrtFlag stay, and
// entries above the new ParaMax keep what they held.
bool LoadDefCur(Program& prog, Prompter& prompter, const std::string& fileName);

// The pure halves of the two loaders, for a definition already read.
void ApplyDefAll(StationTable& stations, const Definition& def);
void ApplyDefCur(StationRec& st, const Definition& def);

}  // namespace vq

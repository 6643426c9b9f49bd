/*
 * Reads the definition file from the start directory and copies it into the station table, either
 * into every record (LoadDefAll) or only into the current one (LoadDefCur). Reading and applying
 * are separate steps. ReadOrReport returns a complete Definition, or shows the failure and returns
 * nothing. Only after that does ApplyDefAll or ApplyDefCur change the table.
 */
#include "loader/DefLoader.h"

#include <filesystem>
#include <optional>

#include "core/Messages.h"

namespace vq {

namespace {

// The 12 items of the file; Value, OrgValue and WrtFlag are the loaders' business.
void CopyListFields(ParaRec& to, const ParaRec& from) {
    to.Code = from.Code;
    to.Name = from.Name;
    to.Type = from.Type;
    to.SubType = from.SubType;
    to.LimMark = from.LimMark;
    to.WordIdx = from.WordIdx;
    to.BitNo = from.BitNo;
    to.MinValue = from.MinValue;
    to.MaxValue = from.MaxValue;
    to.Adr = from.Adr;
    to.Rsv20 = from.Rsv20;
    to.DefValue = from.DefValue;
}

void SetRegion(StationRec& st, const Definition& def) {
    st.ParaMax = def.ParaMax;
    st.StartAdr = def.StartAdr;
    st.EndAdr = def.EndAdr;
}

std::optional<Definition> ReadOrReport(Program& prog, Prompter& prompter, const std::string& fileName) {
    DefReadResult r = ReadDefinitionFile(std::filesystem::path(prog.settings.StartDir) / fileName);
    if (r.ok()) return std::move(r.def);
    // A missing file and a malformed one get different message numbers; the box text is the file
    // name followed by that message.
    const int msgNo = r.failure.kind == DefError::NotFound ? msg::kDefNotFound : msg::kDefBad;
    ShowText(prompter, prog, fileName + prog.Msg(msgNo));
    return std::nullopt;
}

}  // namespace

void ApplyDefAll(StationTable& stations, const Definition& def) {
    StationRec& cur = stations.Cur();
    // Only the current record is reset before the copy; the other records keep their entries above
    // the new ParaMax.
    cur.Para.fill(ParaRec{});
    for (int j = 0; j < kStationCount; ++j) SetRegion(stations[j], def);
    for (std::size_t k = 0; k < def.entries.size(); ++k) {
        for (int j = 0; j < kStationCount; ++j) {
            ParaRec& p = stations[j].Para[k];
            CopyListFields(p, def.entries[k]);
            p.Value = p.DefValue;
        }
    }
}

void ApplyDefCur(StationRec& st, const Definition& def) {
    SetRegion(st, def);
    // Entry k of the definition lands at Para[k]; with ParaMax 10, entries 0 to 10 are refreshed
    // and the rest are left alone.
    for (std::size_t k = 0; k < def.entries.size(); ++k) CopyListFields(st.Para[k], def.entries[k]);
}

bool LoadDefAll(Program& prog, Prompter& prompter, const std::string& fileName) {
    const std::optional<Definition> def = ReadOrReport(prog, prompter, fileName);
    if (!def) return false;
    ApplyDefAll(prog.stations, *def);
    return true;
}

bool LoadDefCur(Program& prog, Prompter& prompter, const std::string& fileName) {
    const std::optional<Definition> def = ReadOrReport(prog, prompter, fileName);
    if (!def) return false;
    ApplyDefCur(prog.Cur(), *def);
    return true;
}

}  // namespace vq

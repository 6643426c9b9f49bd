/*
 * Parses the comma-separated definition text into a Definition through an ItemReader, in a fixed
 * item order. The order is ParaMax, one ignored item, StartAdr and EndAdr, two ignored items, then
 * ParaMax + 1 entries of twelve items each. Every read passes through Check, which keeps the last
 * ItemError so that Fail can name it along with the item number and line where reading stopped.
 * ReadDefinitionFile loads the file under a size limit and turns each read error into a failure
 * kind before any parsing.
 */
#include "loader/DefinitionFile.h"

#include "core/MemoryImage.h"
#include "platform/FileRead.h"

namespace vq {

namespace {

class DefParser {
public:
    explicit DefParser(std::string_view text) : in_(text) {}

    DefReadResult Run() {
        DefReadResult r;
        Definition& d = r.def;
        if (!Check(in_.Number(d.ParaMax))) return Fail(r);
        if (d.ParaMax < 0 || d.ParaMax > kMaxParaIndex)
            return Fail(r, "highest parameter index outside 0 to 500");
        if (!Check(in_.Skip())) return Fail(r);
        if (!Check(in_.Number(d.StartAdr))) return Fail(r);
        if (!Check(in_.Number(d.EndAdr))) return Fail(r);
        // The difference is taken in 64 bits, so a pair of extreme 32-bit addresses cannot wrap
        // into a small value.
        if (static_cast<std::int64_t>(d.EndAdr) - d.StartAdr > kImageSize) {
            return Fail(r, "memory region larger than 680 bytes");
        }
        if (!Check(in_.Skip())) return Fail(r);
        if (!Check(in_.Skip())) return Fail(r);
        // ParaMax 0 gives one entry and 500 gives 501; the range check above keeps the count
        // within kParaCount.
        d.entries.resize(static_cast<std::size_t>(d.ParaMax) + 1);
        for (ParaRec& p : d.entries) {
            if (!ReadEntry(p)) return Fail(r);
        }
        return r;
    }

private:
    bool ReadEntry(ParaRec& p) {
        std::string code, name;
        if (!Check(in_.Text(code)) || !Check(in_.Text(name))) return false;
        p.Code.Set(code);
        p.Name.Set(name);
        return Check(in_.Number(p.Type)) && Check(in_.Number(p.SubType)) && Check(in_.Number(p.LimMark)) &&
               Check(in_.Number(p.WordIdx)) && Check(in_.Number(p.BitNo)) && Check(in_.Number(p.MinValue)) &&
               Check(in_.Number(p.MaxValue)) && Check(in_.Number(p.Adr)) && Check(in_.Number(p.Rsv20)) &&
               Check(in_.Number(p.DefValue));
    }

    bool Check(ItemError e) {
        error_ = e;
        return e == ItemError::None;
    }

    // Clears the partly filled definition, so a failed result never carries entries; when no
    // reason is given, the text of the last item error is used.
    DefReadResult& Fail(DefReadResult& r, std::string reason = {}) {
        r.def = {};
        r.failure = {DefError::Bad, in_.ItemCount(), in_.Line(),
                     reason.empty() ? ItemErrorText(error_) : reason};
        return r;
    }

    ItemReader in_;
    ItemError error_ = ItemError::None;
};

}  // namespace

DefReadResult ParseDefinition(std::string_view text) {
    return DefParser(text).Run();
}

DefReadResult ReadDefinitionFile(const std::filesystem::path& path) {
    std::string text;
    const FileReadError e = ReadOrdinaryFile(path, kDefFileMaxBytes, text).error;
    if (e == FileReadError::None) return ParseDefinition(text);
    // Only a missing name is "not found"; what stands there but cannot be read is a bad definition.
    DefReadResult r;
    switch (e) {
        case FileReadError::NotFound:
            r.failure = {DefError::NotFound, 0, 0, "file not found"};
            break;
        case FileReadError::NotOrdinary:
            r.failure = {DefError::Bad, 0, 0, "not an ordinary file"};
            break;
        case FileReadError::TooLarge:
            r.failure = {DefError::Bad, 0, 0, "file too large"};
            break;
        default:
            r.failure = {DefError::Bad, 0, 0, "file cannot be read"};
            break;
    }
    return r;
}

}  // namespace vq

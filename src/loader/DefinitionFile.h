#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/StationTable.h"
#include "loader/ItemReader.h"

namespace vq {

inline constexpr const char* kDefFileName = "VQMM512.dat";
inline constexpr int kMaxParaIndex = kParaCount - 1;  // 500
// A full definition of 501 entries takes some 50 kB; anything much larger is no definition file.
inline constexpr std::size_t kDefFileMaxBytes = 1 << 20;

// A definition file as read: the memory region and the entries Para(0) .. Para(ParaMax), with the
// 12 items of each (Value, OrgValue and WrtFlag left at zero).
struct Definition {
    std::int16_t ParaMax = 0;
    std::int32_t StartAdr = 0;
    std::int32_t EndAdr = 0;
    std::vector<ParaRec> entries;  // ParaMax + 1 of them
};

enum class DefError { None, NotFound, Bad };

// Why a definition file was refused, and where the reading stopped.
struct DefFailure {
    DefError kind = DefError::None;
    int item = 0;  // 1-based item of the file, 0 when it could not be opened
    int line = 0;
    std::string reason;
};

struct DefReadResult {
    Definition def;  // complete only when ok()
    DefFailure failure;
    [[nodiscard]] bool ok() const { return failure.kind == DefError::None; }
};

// Reads a whole definition file into a fresh Definition. Nothing partial is ever handed out: the
// file is refused (Bad) when any item is missing or does not fit its field, when ParaMax lies
// outside 0 to 500 (refused before any entry is read), or when the region EndAdr - StartAdr is
// larger than the memory image. Items after the last entry are not read.
[[nodiscard]] DefReadResult ParseDefinition(std::string_view text);
// NotFound only when nothing stands at the name; a folder, a pipe, a device or a file larger than
// kDefFileMaxBytes is refused (Bad) without waiting on it or reading it whole.
[[nodiscard]] DefReadResult ReadDefinitionFile(const std::filesystem::path& path);

}  // namespace vq

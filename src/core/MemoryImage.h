#pragma once

#include <array>
#include <cstdint>

namespace vq {

// One cell of the memory image.
struct EpDatRec {
    std::uint8_t Dat = 0;
    bool Chg = false;
};

inline constexpr int kImageSize = 680;

// EpDat: the controller's parameter memory from StartAdr of the current station on.
struct MemoryImage {
    std::array<EpDatRec, kImageSize> EpDat{};
    void Clear() { EpDat.fill(EpDatRec{}); }
};

}  // namespace vq

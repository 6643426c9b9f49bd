#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/FixedText.h"

namespace vq {

inline constexpr int kParaCount = 501;     // Para(0) .. Para(500)
inline constexpr int kStationCount = 256;  // STN(0) .. STN(255); 255 is never current
inline constexpr int kMaxStationNo = 255;

// Field widths of the fixed texts. The code text of a controller is 21 bytes and two dashes, so
// PilcText holds 23 characters rather than 22 and keeps the last one.
inline constexpr std::size_t kPilcTextWidth = 23;
inline constexpr std::size_t kSerialTextWidth = 10;

struct ParaRec {
    bool WrtFlag = false;
    std::int32_t Value = 0;
    std::int32_t OrgValue = 0;
    std::int32_t DefValue = 0;
    std::int32_t Adr = 0;
    std::int32_t Rsv20 = 0;
    FixedText<4> Code;
    std::uint8_t Type = 0;
    std::uint8_t SubType = 0;
    std::uint8_t LimMark = 0;
    std::int16_t WordIdx = 0;
    std::uint8_t BitNo = 0;
    std::int32_t MinValue = 0;
    std::int32_t MaxValue = 0;
    FixedText<16> Name;
};

struct StationRec {
    std::int16_t STNO = 0;
    bool UpLoaded = false;
    bool Answered = false;
    std::int16_t Rsv6 = 0;
    FixedText<4> Rsv8;
    std::int16_t ParaMax = 0;
    FixedText<4> Model;
    FixedText<4> FamilyCode;
    FixedText<kPilcTextWidth> PilcText;
    FixedText<kSerialTextWidth> SerialText;
    std::int32_t StartAdr = 0;
    std::int32_t EndAdr = 0;

    // Dependency cache.
    std::int32_t DecPoint = 0;
    std::int32_t InputType = 0;
    std::int32_t PVB = 0;
    std::int32_t PVF = 0;
    std::int32_t SVL = 0;
    std::int32_t SVH = 0;
    std::int32_t AlmType1 = 0, AlmType2 = 0, AlmType3 = 0, AlmType4 = 0, AlmType5 = 0;
    std::int32_t AL1 = 0, AL1H = 0, AL2 = 0, AL2H = 0, AL3 = 0, AL3H = 0, AL4 = 0, AL4H = 0, AL5 = 0,
                 AL5H = 0;
    std::int32_t AL2Copy = 0, AL1Copy = 0;
    std::int32_t AOL = 0, AOH = 0;
    std::int32_t PLC1 = 0, PHC1 = 0, PLC2 = 0, PHC2 = 0;
    std::int32_t PvRangeH = 0, PvRangeL = 0;

    std::array<std::int32_t, 32> DispWord{};
    std::int32_t DispCount = 0;

    std::array<ParaRec, kParaCount> Para{};

    // Alarm type n (1 to 5), for the code that walks the five alarms.
    [[nodiscard]] std::int32_t AlmType(int n) const;
};

// The station table STN with the index of the current station. Records are large (501 entries
// each), so the table lives on the heap.
class StationTable {
public:
    StationTable();

    // Every record back to its empty state, then STNO = index + 1 for records 0 to 254.
    void Reset();

    [[nodiscard]] StationRec& operator[](int i) { return (*stn_)[static_cast<std::size_t>(i)]; }
    [[nodiscard]] const StationRec& operator[](int i) const { return (*stn_)[static_cast<std::size_t>(i)]; }

    [[nodiscard]] StationRec& Cur() { return (*this)[CurSTNO]; }
    [[nodiscard]] const StationRec& Cur() const { return (*this)[CurSTNO]; }

    std::int16_t CurSTNO = 0;

private:
    std::unique_ptr<std::array<StationRec, kStationCount>> stn_;
};

}  // namespace vq

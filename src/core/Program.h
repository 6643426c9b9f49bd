#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MessageFile.h"
#include "core/MemoryImage.h"
#include "core/Transfer.h"
#include "core/StationTable.h"

namespace vq {

// ComSet: the line the user chose. The port number lives in the serial port itself.
struct ComSet {
    std::int32_t BaudRate = 9600;
    char Parity = 'N';  // 'O', 'E' or 'N'
};

// Program-wide settings and flags, held in memory only: every start begins from these values.
struct Settings {
    bool ModbusMode = false;
    ComSet Com;
    std::string MsgTitle;  // empty until the message file has been read
    std::string VerStr;
    std::string StartDir;
    std::string DefFileName;
    bool DefLoaded = false;
    bool AdjMode = false;
    bool HiddenKeyDown = false;
    bool Quiet = false;
    bool DwnSilent = false;
    bool EndFlag = false;
    bool WaitTypeSel = false;
    bool WaitProtSel = false;
    bool MsgFileErr = false;
    // Entry indices of "STNO", ":COM", ":SCC", "COM1" that a MODBUS download left unwritten; -1 none.
    std::array<std::int16_t, 4> MbLockIdx{-1, -1, -1, -1};
    // 1 while the text box being converted holds a set value.
    std::uint8_t IsSVPara = 0;
    // The model code the conditions dialog accepted, which a station chosen later takes over.
    std::string AcceptedModel;
};

// The text boxes of one station whose values were out of range in its last collecting transfer from
// the form, by their index in the form's Text1 array, ascending.
struct RngErrRec {
    std::array<std::int16_t, kParaCount> Idx{};
    std::int16_t Cnt = 0;
};

// The range-error report of the last transfer from the form, and the list of its text boxes.
struct RangeErrors {
    std::vector<RngErrRec> RngErrList = std::vector<RngErrRec>(kStationCount + 1);
    std::string RngErrText;
    bool RngErrFlag = false;
};

// Everything the subsystems share, in one place: a test creates a fresh one.
struct Program {
    Settings settings;
    MessageTexts MsgText;
    StationTable stations;
    Transfer xfer;
    MemoryImage image;
    RangeErrors rangeErrors;

    [[nodiscard]] StationRec& Cur() { return stations.Cur(); }
    [[nodiscard]] const std::string& Msg(int index) const;
};

}  // namespace vq

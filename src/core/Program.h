#pragma once

#include <array>
#include <cstdint>
#include <string>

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
};

// Everything the subsystems share, in one place: a test creates a fresh one.
struct Program {
    Settings settings;
    MessageTexts MsgText;
    StationTable stations;
    Transfer xfer;
    MemoryImage image;

    [[nodiscard]] StationRec& Cur() { return stations.Cur(); }
    [[nodiscard]] const std::string& Msg(int index) const;
};

}  // namespace vq

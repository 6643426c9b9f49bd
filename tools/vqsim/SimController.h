#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vqsim {

using Bytes = std::vector<std::uint8_t>;

[[nodiscard]] std::uint16_t Crc16(const std::uint8_t* data, std::size_t n);

// What arrived on the line, as far as it can be told from the bytes alone.
enum class FrameKind { Incomplete, Own, Modbus, Garbage };

// Tells the two protocols apart: an own-protocol request is 6 bytes with a valid check byte and
// command 1 or 2; a MODBUS request is at least 8 bytes with a valid CRC. Before the inter-frame gap
// only a frame of the length its header announces counts; after the gap whatever has a valid CRC does.
[[nodiscard]] FrameKind Classify(const Bytes& buf, bool gapPassed);

enum class FaultKind { None, NoReply, Late, BadCrcLow, BadCrcHigh, Exception, WrongLength, OtherAddress };

// A fault on the replies. It counts the requests that reach it (of its station, or of any station)
// from the moment it was set, and spoils the reply of those its mode selects. The request itself is
// carried out all the same, as when only the reply is lost on the line.
struct Fault {
    enum class Mode { Always, At, Count, From };
    FaultKind kind = FaultKind::None;
    Mode mode = Mode::Always;
    int k = 0;        // At: the k-th request; Count: the first k requests; From: the k-th and every later one
    int station = 0;  // 0: every station
    int seen = 0;
};

struct Station {
    std::uint8_t address = 1;
    Bytes mem = Bytes(65536, 0);
    Bytes stored = Bytes(65536, 0);
    bool fixRunning = false;  // the store is not done yet
    bool fixShown = false;    // polls still find the FIX running
    int fixPollsLeft = 0;     // of those, the polls still owed
    double fixDueMs = 0;      // when the store is done by itself
    int requests = 0;
    int fixCommands = 0;
    int fixesDone = 0;
};

// One or more controllers on one line. MODBUS requests go to the station of their address; the own
// protocol, which has no address, talks to the first station.
class SimController {
public:
    struct Reply {
        Bytes bytes;
        int delayMs = 0;
    };
    // A FIX stores this long after its command, unless its polls find it done first.
    static constexpr double kFixStoreMs = 2000;

    SimController();
    // Milliseconds on a monotonic clock.
    [[nodiscard]] static double SteadyMs();

    // The stations with these addresses, each with the same memory but its own address in the
    // station-number parameter.
    void SetStations(const std::vector<int>& addresses);
    // Where each station holds its own address (the station-number parameter, one byte); < 0: nowhere.
    void SetStationNoAdr(int adr);
    // Writes bytes into working memory and the stored copy of a station (0: all).
    void Poke(int station, int adr, const Bytes& bytes);
    void SetModel(int station, const std::string& code);
    void SetTestCmdAdr(int adr) { testCmdAdr_ = adr; }
    [[nodiscard]] int TestCmdAdr() const { return testCmdAdr_; }

    // The answer to a complete request, nullopt for silence.
    std::optional<Reply> Answer(FrameKind kind, const Bytes& request);

    // A command line of the control channel (stdin); the one line to answer. Sets quit on "quit".
    std::string Command(const std::string& line);
    [[nodiscard]] bool QuitAsked() const { return quit_; }

    // Does every store whose time has come; the next such time, if a store is still running.
    void Settle();
    [[nodiscard]] std::optional<double> NextStoreMs() const;

private:
    Station* Find(int address);
    Station* Pick(int address);  // 0: the first
    std::optional<Bytes> AnswerModbus(Station& st, const Bytes& req);
    Bytes AnswerOwn(Station& st, const Bytes& req);
    void StartFix(Station& st);
    bool PollFix(Station& st);  // true while the FIX still reads as running
    void Store(Station& st);
    std::optional<Reply> Spoil(Station& st, bool modbus, Bytes reply);
    std::string SetFault(const std::vector<std::string>& words);

    std::vector<Station> stations_;
    Fault fault_;
    int fixPolls_ = 2;  // polls that still find a FIX running; < 0: it never completes
    int lateMs_ = 500;
    int testCmdAdr_ = -1;
    int stationNoAdr_ = -1;
    bool quit_ = false;
};

}  // namespace vqsim

/*
 * Simulates controller stations on a serial line. Classify sorts received bytes into an own 6-byte
 * frame, a MODBUS frame, garbage or an incomplete frame. Answer routes the frame to the addressed
 * station and builds the reply, and Spoil may then damage or delay it by the fault set through
 * Command. Each station keeps a working memory and a stored copy. A FIX command starts a store
 * that ends after a set number of polls, or by the clock when Settle runs at each request and
 * command.
 */
#include "SimController.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "comm/ModbusFrames.h"

namespace vqsim {
namespace {

// The simulator keeps its own function codes and CRC rather than the program's: a controller under
// test must not trust the code it tests.
constexpr std::uint8_t kFnReadHolding = 0x03;
constexpr std::uint8_t kFnReadInput = 0x04;
constexpr std::uint8_t kFnWriteSingle = 0x06;
// A block read or write: its header carries two guard bytes, 'RR' or 'WW', and a count byte.
constexpr std::uint8_t kFnBlock = 0x12;
constexpr int kModelAdr = 66;       // own protocol: the model code's 4 bytes
constexpr int kModelRegister = 16;  // MODBUS: input registers 16 to 19, code in the low bytes
constexpr int kMaxBlock = 60;       // words per block read, bytes per block write

// Big-endian: bytes 0x01 0x02 at i give 0x0102. i + 1 must lie within b; nothing here checks it.
std::uint16_t Word(const Bytes& b, std::size_t i) {
    return static_cast<std::uint16_t>(b[i] << 8 | b[i + 1]);
}

void AppendCrc(Bytes& frame) {
    const std::uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));  // the low CRC byte goes first on the line
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

// Needs at least one byte before the two CRC bytes, which are compared low byte first, as
// AppendCrc writes them.
bool CrcOk(const Bytes& f) {
    if (f.size() < 3) return false;
    const std::uint16_t crc = Crc16(f.data(), f.size() - 2);
    return f[f.size() - 2] == (crc & 0xFF) && f[f.size() - 1] == (crc >> 8);
}

// Echoes the address, sets the top bit of the function code (0x03 becomes 0x83) and adds one code
// byte and a fresh CRC.
Bytes Exception(std::uint8_t adr, std::uint8_t fn, std::uint8_t code) {
    Bytes r{adr, static_cast<std::uint8_t>(fn | 0x80), code};
    AppendCrc(r);
    return r;
}

// The length a MODBUS request announces by its header; 0 while that cannot be told yet.
std::size_t ModbusLength(const Bytes& b) {
    if (b.size() < 2) return 0;
    // Every function except the block one has a fixed 8-byte request.
    if (b[1] != kFnBlock) return 8;
    if (b.size() < 10) return 0;
    // A block request has a 10-byte header and a 2-byte CRC; a write adds byte 9's count of data
    // bytes, so 'WW' with count 5 is 17 bytes long.
    return b[6] == 'W' && b[7] == 'W' ? 12u + b[9] : 12u;
}

bool ParseInt(const std::string& s, int& out) {
    try {
        std::size_t used = 0;
        // Base 0 takes decimal, 0x hex or leading-0 octal. Trailing characters reject the string,
        // and so do values stol cannot hold, through the catch.
        const long v = std::stol(s, &used, 0);
        if (used != s.size()) return false;
        out = static_cast<int>(v);
        return true;
    } catch (...) {
        return false;
    }
}

// Two lowercase hex digits per byte of [from, to); Command keeps to at or below 65536.
std::string Hex(const Bytes& b, int from, int to) {
    std::string out;
    char buf[3];
    for (int i = from; i < to; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", b[static_cast<std::size_t>(i)]);
        out += buf;
    }
    return out;
}

// Each pair is parsed as 0xHH through ParseInt, so a pair such as "zz" fails; bytes parsed before
// a failure stay in out.
bool ParseHex(const std::string& s, Bytes& out) {
    if (s.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < s.size(); i += 2) {
        int v = 0;
        if (!ParseInt("0x" + s.substr(i, 2), v)) return false;
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return true;
}

// "... station S" at the end of a command: the station and the words before it.
bool SplitStation(std::vector<std::string>& words, int& station) {
    // 0 means no station was named. A trailing "station 3" is cut off, so the command sees only
    // its own words; a non-number after "station" fails and leaves the words as they were.
    station = 0;
    if (words.size() >= 2 && words[words.size() - 2] == "station") {
        if (!ParseInt(words.back(), station)) return false;
        words.resize(words.size() - 2);
    }
    return true;
}

}  // namespace

std::uint16_t Crc16(const std::uint8_t* data, std::size_t n) {
    // Starts at 0xFFFF and shifts right one bit at a time; AppendCrc sends the low byte first.
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

FrameKind Classify(const Bytes& b, bool gapPassed) {
    // An own frame is 6 bytes, with command 1 or 2 in byte 1 and byte 0 holding the 8-bit sum of
    // bytes 1 to 5: for 01 00 10 00 00 the check byte is 0x11.
    if (b.size() == 6 && (b[1] == 1 || b[1] == 2) &&
        static_cast<std::uint8_t>(b[1] + b[2] + b[3] + b[4] + b[5]) == b[0])
        return FrameKind::Own;
    // Before the gap has passed, a frame counts as MODBUS only once its length is exactly what its
    // header announces; after the gap, any frame of 8 bytes or more with a good CRC does. Anything
    // else is Incomplete before the gap and Garbage after it.
    if (b.size() >= 8 && CrcOk(b) && (gapPassed || ModbusLength(b) == b.size())) return FrameKind::Modbus;
    return gapPassed ? FrameKind::Garbage : FrameKind::Incomplete;
}

SimController::SimController() {
    // Starts with one station, at address 1.
    SetStations({1});
}

double SimController::SteadyMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SimController::SetStations(const std::vector<int>& addresses) {
    // New stations copy the first existing one, memory and counters included; only the address
    // differs.
    const Station proto = stations_.empty() ? Station{} : stations_.front();
    stations_.clear();
    for (int a : addresses) {
        Station st = proto;
        st.address = static_cast<std::uint8_t>(a);
        stations_.push_back(std::move(st));
    }
    // Writes each station's own number into its memory again, because the copied memory holds the
    // first station's number; skipped while the address lies outside 0 to 0xFFFF.
    SetStationNoAdr(stationNoAdr_);
}

void SimController::SetStationNoAdr(int adr) {
    stationNoAdr_ = adr;
    if (adr < 0 || adr > 0xFFFF) return;
    for (const Station& st : stations_) Poke(st.address, adr, {st.address});
}

Station* SimController::Find(int address) {
    for (Station& st : stations_)
        if (st.address == address) return &st;
    return nullptr;
}

Station* SimController::Pick(int address) {
    // Address 0 picks the first station; any other address may find none and give nullptr.
    return address == 0 ? &stations_.front() : Find(address);
}

void SimController::Poke(int station, int adr, const Bytes& bytes) {
    for (Station& st : stations_) {
        // Station 0 writes to every station.
        if (station != 0 && st.address != station) continue;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Writes to working and stored memory alike, as if already stored; addresses wrap, so
            // 2 bytes at 0xFFFF land at 0xFFFF and 0.
            const std::size_t a = (static_cast<std::size_t>(adr) + i) & 0xFFFF;
            st.mem[a] = st.stored[a] = bytes[i];
        }
    }
}

void SimController::SetModel(int station, const std::string& code) {
    // Pads with spaces and cuts to 4 characters: "AB" becomes "AB  ", and an empty code becomes
    // four spaces.
    Bytes b(4, ' ');
    std::copy_n(code.begin(), std::min<std::size_t>(4, code.size()), b.begin());
    Poke(station, kModelAdr, b);
}

void SimController::StartFix(Station& st) {
    // fixShown is what the polls report as running, and fixRunning is the store still owed. They
    // part when Settle stores by the clock while polls are still owed that show the FIX running.
    st.fixRunning = true;
    st.fixShown = true;
    st.fixPollsLeft = fixPolls_;
    st.fixDueMs = SteadyMs() + kFixStoreMs;
    ++st.fixCommands;
    // With no poll left to find it running, the store is done at the command itself.
    if (fixPolls_ == 0) PollFix(st);
}

bool SimController::PollFix(Station& st) {
    if (!st.fixShown) return false;
    // A negative fixPolls_ (never) reports running forever. Otherwise each poll uses one up: with
    // fix-polls 2, the first two polls see the FIX running, and the third sees it done, clears the
    // command word in working memory and stores unless the clock already has.
    if (fixPolls_ < 0 || st.fixPollsLeft > 0) {
        --st.fixPollsLeft;
        return true;
    }
    st.fixShown = false;
    if (testCmdAdr_ >= 0) {
        st.mem[static_cast<std::size_t>(testCmdAdr_) & 0xFFFF] = 0;
        st.mem[static_cast<std::size_t>(testCmdAdr_ + 1) & 0xFFFF] = 0;
    }
    if (st.fixRunning) Store(st);
    return false;
}

void SimController::Store(Station& st) {
    st.fixRunning = false;
    // Copies the whole working memory into the stored one; fixesDone counts the stores for the
    // stats command.
    st.stored = st.mem;
    // The command word is part of no setting: the store keeps it cleared, also while the polls that
    // are owed still find it set in working memory.
    if (testCmdAdr_ >= 0) {
        st.stored[static_cast<std::size_t>(testCmdAdr_) & 0xFFFF] = 0;
        st.stored[static_cast<std::size_t>(testCmdAdr_ + 1) & 0xFFFF] = 0;
    }
    ++st.fixesDone;
}

void SimController::Settle() {
    // A controller finishes its store whether anyone asks or not; one whose FIX never completes
    // does not.
    if (fixPolls_ < 0) return;
    const double now = SteadyMs();
    for (Station& st : stations_) {
        if (st.fixRunning && now >= st.fixDueMs) Store(st);
    }
}

// The earliest SteadyMs time at which a pending store falls due, or nullopt when none is pending
// or FIXes never complete.
std::optional<double> SimController::NextStoreMs() const {
    std::optional<double> next;
    if (fixPolls_ < 0) return next;
    for (const Station& st : stations_) {
        if (st.fixRunning && (!next || st.fixDueMs < *next)) next = st.fixDueMs;
    }
    return next;
}

std::optional<SimController::Reply> SimController::Answer(FrameKind kind, const Bytes& req) {
    // Settle runs first, so a store due by the clock is done before the request sees memory.
    Settle();
    if (kind == FrameKind::Own) {
        // Own frames carry no address, so the first station answers them.
        Station& st = stations_.front();
        ++st.requests;
        return Spoil(st, false, AnswerOwn(st, req));
    }
    if (kind != FrameKind::Modbus) return std::nullopt;
    Station* st = Find(req[0]);
    if (!st) return std::nullopt;  // another station's request
    ++st->requests;
    std::optional<Bytes> reply = AnswerModbus(*st, req);
    if (!reply) return std::nullopt;
    return Spoil(*st, true, std::move(*reply));
}

Bytes SimController::AnswerOwn(Station& st, const Bytes& req) {
    // Bytes 2-3 hold the memory address. Command 2 writes bytes 4-5 there and command 1 only
    // reads; either way the reply carries the two bytes now at that address, with a sum byte in
    // front as in the request.
    const std::size_t a = Word(req, 2);
    const auto at = [&](std::size_t i) -> std::uint8_t& { return st.mem[(a + i) & 0xFFFF]; };
    if (req[1] == 2) {
        at(0) = req[4];
        at(1) = req[5];
        // Writing 0x40 0x00 to the command word starts a FIX.
        if (static_cast<int>(a) == testCmdAdr_ && req[4] == 0x40 && req[5] == 0) StartFix(st);
    } else if (static_cast<int>(a) == testCmdAdr_) {
        PollFix(st);  // the high byte reads 0 once the store is done
    }
    Bytes r{0, req[1], at(0), at(1)};
    r[0] = static_cast<std::uint8_t>(r[1] + r[2] + r[3]);
    return r;
}

std::optional<Bytes> SimController::AnswerModbus(Station& st, const Bytes& req) {
    const std::uint8_t adr = req[0];
    const std::uint8_t fn = req[1];
    Bytes r{adr, fn};
    switch (fn) {
        case kFnReadInput: {
            // Reads must stay within the four model registers. Each register in the reply is a 0
            // followed by one model byte, so reading registers 16 and 17 gives 0, c0, 0, c1.
            const int start = Word(req, 2), count = Word(req, 4);
            if (req.size() != 8 || count < 1 || start < kModelRegister || start + count > kModelRegister + 4)
                return Exception(adr, fn, 2);
            r.push_back(static_cast<std::uint8_t>(2 * count));
            for (int i = 0; i < count; ++i) {
                r.push_back(0);
                r.push_back(st.mem[static_cast<std::size_t>(kModelAdr + start - kModelRegister + i)]);
            }
            break;
        }
        case kFnReadHolding: {
            // Only holding register 0, one word, can be read: it gives 1 while PollFix reports the
            // FIX running and 0 otherwise, and each read counts as a poll.
            if (req.size() != 8 || Word(req, 2) != 0 || Word(req, 4) != 1) return Exception(adr, fn, 2);
            const bool running = PollFix(st);
            r.insert(r.end(), {2, 0, static_cast<std::uint8_t>(running ? 1 : 0)});
            break;
        }
        case kFnWriteSingle: {
            // Only register 0 can be written. A value of 1 starts a FIX and any other value is
            // only echoed; the reply is the first six bytes of the request with a fresh CRC.
            if (req.size() != 8 || Word(req, 2) != 0) return Exception(adr, fn, 2);
            if (Word(req, 4) == 1) StartFix(st);
            r.assign(req.begin(), req.begin() + 6);
            break;
        }
        case kFnBlock: {
            // Block layout: address at bytes 2-3, guard bytes at 4-5, 'RR' or 'WW' at 6-7, zero at
            // 8 and the count at 9. A read of n words returns 2n bytes; a write copies n data
            // bytes starting at byte 10. Both are limited to kMaxBlock and to the end of memory.
            if (req.size() < 12 || req[4] != vq::kF18Guard1 || req[5] != vq::kF18Guard2 || req[8] != 0)
                return Exception(adr, fn, 3);
            const std::size_t a = Word(req, 2);
            const int n = req[9];
            if (req[6] == 'R' && req[7] == 'R' && req.size() == 12) {
                if (n > kMaxBlock) return Exception(adr, fn, 3);
                if (a + 2u * n > st.mem.size()) return Exception(adr, fn, 2);
                r.push_back(static_cast<std::uint8_t>(2 * n));
                r.insert(r.end(), st.mem.begin() + static_cast<long>(a),
                         st.mem.begin() + static_cast<long>(a + 2u * n));
            } else if (req[6] == 'W' && req[7] == 'W' && req.size() == 12u + n) {
                if (n > kMaxBlock) return Exception(adr, fn, 3);
                if (a + static_cast<std::size_t>(n) > st.mem.size()) return Exception(adr, fn, 2);
                std::copy(req.begin() + 10, req.begin() + 10 + n, st.mem.begin() + static_cast<long>(a));
                r.assign(req.begin(), req.begin() + 6);
            } else {
                return Exception(adr, fn, 3);
            }
            break;
        }
        default:
            // A function code that is not handled above answers exception 1.
            return Exception(adr, fn, 1);
    }
    AppendCrc(r);
    return r;
}

std::optional<SimController::Reply> SimController::Spoil(Station& st, bool modbus, Bytes r) {
    Fault& f = fault_;
    bool hit = false;
    if (f.kind != FaultKind::None && (f.station == 0 || f.station == st.address)) {
        ++f.seen;
        // Every reply from a matching station adds to seen, hit or not. With k = 3, At hits only
        // the third reply, Count the first three, and From the third and every one after.
        hit = f.mode == Fault::Mode::Always || (f.mode == Fault::Mode::At && f.seen == f.k) ||
              (f.mode == Fault::Mode::Count && f.seen <= f.k) ||
              (f.mode == Fault::Mode::From && f.seen >= f.k);
    }
    if (!hit) return Reply{std::move(r), 0};
    const auto recrc = [&] {
        r.resize(r.size() - 2);
        AppendCrc(r);
    };
    switch (f.kind) {
        case FaultKind::NoReply:
            return std::nullopt;
        case FaultKind::Late:
            return Reply{std::move(r), lateMs_};
        case FaultKind::BadCrcLow:
        // Own frames have no CRC, so their sum byte is inverted instead; in a MODBUS reply the
        // chosen CRC byte is inverted, low being the first of the two.
        case FaultKind::BadCrcHigh:
            if (!modbus)
                r[0] ^= 0xFF;
            else
                r[r.size() - (f.kind == FaultKind::BadCrcLow ? 2 : 1)] ^= 0xFF;
            break;
        case FaultKind::Exception:
            // Exception and OtherAddress leave own replies untouched.
            if (modbus) r = Exception(r[0], r[1], 4);
            break;
        case FaultKind::WrongLength:
            if (modbus) {
                // Adds a zero byte before the CRC and recomputes the CRC, so only the length is
                // wrong; an own reply is cut to 3 bytes.
                r.insert(r.end() - 2, 0);
                recrc();
            } else {
                r.resize(3);
            }
            break;
        case FaultKind::OtherAddress:
            if (modbus) {
                // Raises the address by one and recomputes the CRC, so the frame is valid but
                // names another address.
                r[0] = static_cast<std::uint8_t>(r[0] + 1);
                recrc();
            }
            break;
        case FaultKind::None:
            break;
    }
    return Reply{std::move(r), 0};
}

std::string SimController::SetFault(const std::vector<std::string>& w) {
    // "bad-check" is another name for bad-crc-low, which in own replies spoils the sum byte.
    static const std::vector<std::pair<std::string, FaultKind>> kinds{
        {"none", FaultKind::None},
        {"no-reply", FaultKind::NoReply},
        {"late", FaultKind::Late},
        {"bad-crc-low", FaultKind::BadCrcLow},
        {"bad-check", FaultKind::BadCrcLow},
        {"bad-crc-high", FaultKind::BadCrcHigh},
        {"exception", FaultKind::Exception},
        {"wrong-length", FaultKind::WrongLength},
        {"other-address", FaultKind::OtherAddress}};
    if (w.size() < 2) return "error fault needs a kind";
    std::vector<std::string> words(w.begin() + 1, w.end());
    Fault f;
    if (!SplitStation(words, f.station)) return "error bad station";
    // fix-never is not a reply fault: it makes every FIX run forever, keeps the current fault, and
    // ignores any station given.
    if (words[0] == "fix-never") {
        if (words.size() != 1) return "error fix-never takes no mode";
        fixPolls_ = -1;
        return "ok";
    }
    const auto it =
        std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == words[0]; });
    if (it == kinds.end()) return "error unknown fault " + words[0];
    f.kind = it->second;
    // With no mode word, the mode and k keep the values of a fresh Fault.
    if (words.size() == 2 && words[1] == "once") {
        f.mode = Fault::Mode::Count, f.k = 1;
    } else if (words.size() == 2 && words[1] == "always") {
        f.mode = Fault::Mode::Always;
    } else if (words.size() == 3 && (words[1] == "at" || words[1] == "count" || words[1] == "from")) {
        f.mode = words[1] == "at"      ? Fault::Mode::At
                 : words[1] == "count" ? Fault::Mode::Count
                                       : Fault::Mode::From;
        if (!ParseInt(words[2], f.k) || f.k < 1) return "error bad count";
    } else if (words.size() != 1) {
        return "error bad fault mode";
    }
    // The new fault replaces the old one whole, so counting starts again from a fresh Fault.
    fault_ = f;
    return "ok";
}

std::string SimController::Command(const std::string& line) {
    // Settle runs first, so dump and stats see any store that the clock has made due.
    Settle();
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    if (w.empty()) return "error empty command";
    const std::string& cmd = w[0];
    if (cmd == "ping") return "pong";
    // Sets quit_ and answers "bye".
    if (cmd == "quit") return quit_ = true, "bye";
    if (cmd == "fault") return SetFault(w);
    if (cmd == "fix-polls" || cmd == "late-ms") {
        int v = -1;
        // "fix-polls never" leaves v at -1, which PollFix, Settle and NextStoreMs read as a FIX
        // that never ends; late-ms accepts only a number of 0 or more.
        if (w.size() != 2 || (!(cmd == "fix-polls" && w[1] == "never") && (!ParseInt(w[1], v) || v < 0)))
            return "error " + cmd + " needs a number" + (cmd == "fix-polls" ? " or never" : "");
        (cmd == "fix-polls" ? fixPolls_ : lateMs_) = v;
        return "ok";
    }
    int station = 0;
    // The commands below take an optional trailing "station S"; without it, dump and stats use the
    // first station, and set and model write every station.
    if (!SplitStation(w, station)) return "error bad station";
    if (station != 0 && !Find(station)) return "error no station " + std::to_string(station);
    if (cmd == "dump") {
        int from = 0, to = 0;
        // "dump 0 16 stored" returns 16 bytes of the stored copy as 32 hex digits.
        const bool stored = w.size() == 4 && w[3] == "stored";
        if ((w.size() != 3 && !stored) || !ParseInt(w[1], from) || !ParseInt(w[2], to) || from < 0 ||
            to < from || to > 65536)
            return "error usage: dump FROM TO [stored] [station S]";
        const Station& st = *Pick(station);
        return "dump " + Hex(stored ? st.stored : st.mem, from, to);
    }
    if (cmd == "set") {
        int adr = 0;
        Bytes bytes;
        if (w.size() != 3 || !ParseInt(w[1], adr) || adr < 0 || adr > 0xFFFF || !ParseHex(w[2], bytes))
            return "error usage: set ADR HEXBYTES [station S]";
        Poke(station, adr, bytes);
        return "ok";
    }
    if (cmd == "model") {
        if (w.size() > 2) return "error usage: model CODE [station S]";
        // model with no code writes four spaces.
        SetModel(station, w.size() == 2 ? w[1] : "");
        return "ok";
    }
    if (cmd == "stats") {
        // Reports requests answered, FIX commands received, stores done, and whether a store is
        // still owed.
        const Station& st = *Pick(station);
        return "stats requests=" + std::to_string(st.requests) + " fix=" + std::to_string(st.fixCommands) +
               " fixdone=" + std::to_string(st.fixesDone) + " fixing=" + (st.fixRunning ? "1" : "0");
    }
    return "error unknown command " + cmd;
}

}  // namespace vqsim

// vqsim: one or more VQM controllers on a pseudo-terminal, for the tests and for trying the program
// without hardware. The first line on stdout is the device to open; stdin takes control commands,
// each answered by one line.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <deque>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "SimController.h"
#include "comm/DownloadImage.h"
#include "loader/DefinitionFile.h"

namespace {

using vqsim::Bytes;

// Printed on stderr for --help, for any unknown option and for an option whose value is missing or
// out of range; main then exits with 2.
const char* const kUsage =
    "usage: vqsim [options]\n"
    "  --definition FILE     fill memory with the defaults of a definition file; its TEST_CMD\n"
    "                        parameter is the own protocol's FIX word\n"
    "  --off-grid SEED       with --definition: process values, deviations and alarm set points\n"
    "                        between the display's steps, drawn from SEED\n"
    "  --stations A,B,...    MODBUS addresses of the stations (default 1); the own protocol talks to\n"
    "                        the first; with --definition each holds its address in STNO\n"
    "  --model CODE          model code at bytes 66-69 / input registers 16-19 (default M512)\n"
    "  --test-cmd-adr N      address of the FIX word (overrides the definition)\n"
    "  --fix-polls N|never   polls that still find a FIX running (default 2); the store itself\n"
    "                        is done 2 s after the FIX command, polled or not, or at the poll\n"
    "                        that finds it done if that comes first (with 0: at the command);\n"
    "                        never: the FIX is never done, nothing is stored\n"
    "  --late-ms N           delay of a late reply (default 500)\n"
    "  --gap-ms N            silence that ends a request (default 20)\n"
    "  --fault 'FAULT'       a fault as the fault command takes it, e.g. --fault 'no-reply once'\n"
    "  --verbose             frames on stderr\n"
    "commands on stdin (one answer line each):\n"
    "  fault KIND [always|once|at K|count N|from K] [station S]\n"
    "        KIND: none no-reply late bad-crc-low bad-crc-high bad-check exception wrong-length\n"
    "        other-address fix-never; from K: the K-th request and every later one\n"
    "  fix-polls N|never   late-ms N   model CODE [station S]   set ADR HEX [station S]\n"
    "  dump FROM TO [stored] [station S]   stats [station S]   ping   quit\n";

double NowMs() {
    return vqsim::SimController::SteadyMs();
}

// Each byte becomes two lowercase hex digits and a space, so three bytes 01 A0 FF read "01 a0 ff
// ". The four-char buffer holds those three characters plus the terminating NUL.
std::string HexLine(const Bytes& b) {
    std::string s;
    char buf[4];
    for (std::uint8_t x : b) {
        std::snprintf(buf, sizeof buf, "%02x ", x);
        s += buf;
    }
    return s;
}

// Process values, deviations and alarm set points between the steps any display of them can
// show: a value that is no multiple of 10, within its limits (an absolute alarm's start at 0) and
// away from them. A controller that has been run holds such values; its defaults are round.
void PokeOffGrid(vqsim::SimController& sim, const std::vector<vq::ParaRec>& entries, unsigned seed) {
    // The seed only sets the start of the generator. The same SEED therefore gives the same values
    // on every run, which a test can rely on.
    std::uint32_t state = seed * 2654435761u + 1;
    for (const vq::ParaRec& p : entries) {
        // Only parameter types 0, 1 and 7 are drawn. The address bound 0xFFFE leaves room for the
        // two bytes written below.
        if ((p.Type != 0 && p.Type != 1 && p.Type != 7) || p.Adr < 0 || p.Adr > 0xFFFE) continue;
        // For type 7 the lower bound is raised to 0; a minimum of -100 still draws from 0 upward.
        const std::int64_t lo = p.Type == 7 ? std::max<std::int32_t>(p.MinValue, 0) : p.MinValue;
        // The draw keeps a tenth of the range clear at each end. With limits 0..1000: margin 100,
        // from 100, width 1000-100-100+1 = 801, so v falls in 100..900.
        const std::int64_t margin = (p.MaxValue - lo) / 10;
        const std::int64_t from = lo + margin;
        const std::int64_t width = p.MaxValue - margin - from + 1;
        // Ranges too narrow to leave a useful band are skipped. Limits 0..20 give margin 2 and
        // width 17, so the default stays.
        if (width < 20) continue;
        // Each kept parameter advances a linear congruential step. The order of entries in the
        // file therefore decides which value each one gets.
        state = state * 1664525u + 1013904223u;
        std::int64_t v = from + static_cast<std::int64_t>(state >> 8) % width;
        // A multiple of 10 is pushed off the grid. 500 becomes 503, still within the limits, since
        // from + width - 1 leaves at least a margin below the maximum.
        if (v % 10 == 0) v += 3;
        // The set values' own limits stay outside the band the set values are drawn from.
        if (p.Name.Trimmed() == "SV_LIMIT_L") v = lo + 7;
        if (p.Name.Trimmed() == "SV_LIMIT_H") v = p.MaxValue - 7;
        // A negative value keeps its two's-complement bit pattern. It is poked high byte first to
        // every station (station 0).
        const auto w = static_cast<std::uint16_t>(v);
        sim.Poke(0, p.Adr, {static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w & 0xFF)});
    }
}

// Returns false and leaves memory untouched when the file cannot be read. main ignores the result,
// so the simulator still starts with zeroed memory.
bool Fill(vqsim::SimController& sim, const std::string& path, std::optional<unsigned> offGridSeed) {
    const vq::DefReadResult r = vq::ReadDefinitionFile(path);
    if (!r.ok()) {
        std::fprintf(stderr, "vqsim: %s: %s (item %d); memory stays 0\n", path.c_str(),
                     r.failure.kind == vq::DefError::NotFound ? "not found" : r.failure.reason.c_str(),
                     r.failure.item);
        return false;
    }
    for (const vq::ParaRec& p : r.def.entries) {
        if (p.Adr < 0 || p.Adr > 0xFFFE) continue;
        // One-byte types get only the low byte. All others are written big-endian as two bytes,
        // which the 0xFFFE bound above keeps inside the 64 KiB memory.
        const auto v = static_cast<std::uint32_t>(p.DefValue);
        if (vq::TypeWidth(p.Type) == 1)
            sim.Poke(0, p.Adr, {static_cast<std::uint8_t>(v & 0xFF)});
        else
            sim.Poke(0, p.Adr,
                     {static_cast<std::uint8_t>((v >> 8) & 0xFF), static_cast<std::uint8_t>(v & 0xFF)});
        // A --test-cmd-adr option still overrides this, because main applies it after Fill.
        if (p.Name.Trimmed() == "TEST_CMD") sim.SetTestCmdAdr(p.Adr);
        // Each station holds its own address there, as a controller set up for its line does.
        if (p.Code.Str() == "STNO" && vq::TypeWidth(p.Type) == 1) sim.SetStationNoAdr(p.Adr);
    }
    // A code text and a serial number as a controller from the factory carries them.
    for (const vq::ParaRec& p : r.def.entries) {
        const std::string name = p.Name.Trimmed();
        const std::string text = name == "PILC_CODE+0" ? "VQM512E1A2B3CD4E5F6G7"
                                 : name == "SERIAL_NO" ? "S260112345"
                                                       : "";
        // A text is only written when it fits entirely below 0xFFFF.
        if (!text.empty() && p.Adr >= 0 && p.Adr + static_cast<int>(text.size()) <= 0xFFFF) {
            sim.Poke(0, p.Adr, Bytes(text.begin(), text.end()));
        }
    }
    // Applied last, so the drawn values replace the round defaults written above.
    if (offGridSeed) PokeOffGrid(sim, r.def.entries, *offGridSeed);
    return true;
}

struct Options {
    std::string definition;
    std::optional<unsigned> offGridSeed;
    std::vector<int> stations{1};
    std::string model = "M512";
    int testCmdAdr = -1;
    // These are replayed through Command after setup. A bad value there is reported like a bad
    // control command and ends the program with 2.
    std::vector<std::string> commands;  // fix-polls, late-ms, fault: run as control commands
    int gapMs = 20;
    bool verbose = false;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Every option except --verbose and --help consumes the following argument. A missing
        // value makes parsing fail.
        const auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--verbose") {
            o.verbose = true;
            continue;
        }
        if (a == "--help") return false;
        const char* v = next();
        if (!v) return false;
        if (a == "--definition") {
            o.definition = v;
        } else if (a == "--stations") {
            o.stations.clear();
            std::stringstream ss(v);
            for (std::string s; std::getline(ss, s, ',');) {
                // atoi yields 0 for text that is no number, so "1,x" is rejected by the range
                // check. An empty list leaves stations empty and fails too.
                const int n = std::atoi(s.c_str());
                if (n < 1 || n > 255) return false;
                o.stations.push_back(n);
            }
            if (o.stations.empty()) return false;
        } else if (a == "--off-grid") {
            o.offGridSeed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
        } else if (a == "--model") {
            o.model = v;
        } else if (a == "--test-cmd-adr") {
            o.testCmdAdr = std::atoi(v);
        } else if (a == "--gap-ms") {
            o.gapMs = std::atoi(v);
        } else if (a == "--fix-polls" || a == "--late-ms") {
            // "--fix-polls 3" becomes the control command "fix-polls 3".
            o.commands.push_back(a.substr(2) + " " + v);
        } else if (a == "--fault") {
            o.commands.push_back(std::string("fault ") + v);
        } else {
            return false;
        }
    }
    return true;
}

// The controller side of a new pty; the slave stays open here as well, so the line survives the
// program closing and reopening the port, in raw mode until the program sets its own.
int OpenPty(std::string& slavePath, int& slaveFd) {
    // Each call returns -1 when any step fails, and main then reports errno.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    const char* name = ptsname(master);
    if (!name) return -1;
    slavePath = name;
    // Holding the slave open keeps the master from seeing a hangup while no client has the port
    // open.
    slaveFd = open(name, O_RDWR | O_NOCTTY);
    if (slaveFd < 0) return -1;
    termios t{};
    tcgetattr(slaveFd, &t);
    cfmakeraw(&t);
    tcsetattr(slaveFd, TCSANOW, &t);
    // Non-blocking, so a full pty buffer makes write return EAGAIN instead of stalling the loop.
    // The write loop below handles that case.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return master;
}

}  // namespace

int main(int argc, char** argv) {
    // Ignored so that writing to a closed stdout or pty yields an error return instead of ending
    // the process.
    signal(SIGPIPE, SIG_IGN);
    Options opt;
    if (!ParseOptions(argc, argv, opt)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    vqsim::SimController sim;
    // Fill comes first, then model, command address and stations, so later settings win over the
    // definition file.
    if (!opt.definition.empty()) Fill(sim, opt.definition, opt.offGridSeed);
    sim.SetModel(0, opt.model);
    if (opt.testCmdAdr >= 0) sim.SetTestCmdAdr(opt.testCmdAdr);
    sim.SetStations(opt.stations);
    for (const std::string& c : opt.commands) {
        const std::string answer = sim.Command(c);
        if (answer != "ok") {
            std::fprintf(stderr, "vqsim: %s: %s\n", c.c_str(), answer.c_str());
            return 2;
        }
    }

    std::string device;
    int slave = -1;
    const int master = OpenPty(device, slave);
    if (master < 0) {
        std::fprintf(stderr, "vqsim: cannot open a pty: %s\n", std::strerror(errno));
        return 1;
    }
    // The device path is the first line on stdout, flushed at once so a parent reading the pipe
    // sees it before any command answer.
    std::printf("%s\n", device.c_str());
    std::fflush(stdout);

    struct Pending {
        double at;
        Bytes bytes;
    };
    std::deque<Pending> out;  // replies in order of their time
    Bytes rx;
    double lastRx = 0;
    std::string cmdLine;
    bool stdinOpen = true;

    // Sends the buffered bytes to the controller and queues any reply at its due time. rx is
    // cleared in every case, including silence.
    const auto handle = [&](vqsim::FrameKind kind) {
        if (opt.verbose) std::fprintf(stderr, "vqsim: <- %s\n", HexLine(rx).c_str());
        if (auto reply = sim.Answer(kind, rx)) {
            const double at = NowMs() + reply->delayMs;
            auto pos = out.end();
            while (pos != out.begin() && std::prev(pos)->at > at) --pos;
            out.insert(pos, Pending{at, std::move(reply->bytes)});
        } else if (opt.verbose) {
            std::fprintf(stderr, "vqsim: (silence)\n");
        }
        rx.clear();
    };

    while (!sim.QuitAsked()) {
        // Due stores are done before the timeout is computed, so NextStoreMs only reports later
        // ones.
        sim.Settle();
        double timeout = -1;
        const double now = NowMs();
        // Keeps the nearest of the wake-up times; -1 means nothing is pending and poll waits
        // indefinitely.
        const auto wakeAt = [&](double at) {
            const double t = std::max(0.0, at - now);
            timeout = timeout < 0 ? t : std::min(timeout, t);
        };
        if (!rx.empty()) wakeAt(lastRx + opt.gapMs);
        if (!out.empty()) wakeAt(out.front().at);
        if (const std::optional<double> store = sim.NextStoreMs()) wakeAt(*store);
        pollfd fds[2] = {{master, POLLIN, 0}, {stdinOpen ? 0 : -1, POLLIN, 0}};
        // Rounds the wait up, 3.2 ms to 4, so poll never wakes just before a deadline and spins.
        const int n = poll(fds, 2, timeout < 0 ? -1 : static_cast<int>(timeout + 0.999));
        if (n < 0 && errno != EINTR) break;

        if (fds[0].revents & POLLIN) {
            std::uint8_t buf[512];
            const ssize_t got = read(master, buf, sizeof buf);
            if (got > 0) {
                rx.insert(rx.end(), buf, buf + got);
                lastRx = NowMs();
                // Before the gap only a frame of its announced length is complete. Such a frame is
                // answered at once without waiting for the silence.
                const vqsim::FrameKind k = vqsim::Classify(rx, false);
                if (k != vqsim::FrameKind::Incomplete) handle(k);
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buf[512];
            const ssize_t got = read(0, buf, sizeof buf);
            // End of file or a read error on stdin ends the loop and closes the pty.
            if (got <= 0) {
                break;  // whoever started us has gone
            }
            cmdLine.append(buf, static_cast<std::size_t>(got));
            // Only whole lines are answered; a partial line stays in cmdLine until its newline
            // arrives.
            for (std::size_t nl; (nl = cmdLine.find('\n')) != std::string::npos;) {
                std::string line = cmdLine.substr(0, nl);
                cmdLine.erase(0, nl + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                std::printf("%s\n", sim.Command(line).c_str());
                std::fflush(stdout);
            }
        }
        // Once the gap has passed, whatever is buffered is classified and handled, even Garbage or
        // Incomplete.
        if (!rx.empty() && NowMs() >= lastRx + opt.gapMs) handle(vqsim::Classify(rx, true));
        while (!out.empty() && out.front().at <= NowMs()) {
            const Bytes& b = out.front().bytes;
            if (opt.verbose) std::fprintf(stderr, "vqsim: -> %s\n", HexLine(b).c_str());
            for (std::size_t done = 0; done < b.size();) {
                // A reply may go out in several writes. On EAGAIN the loop waits up to 100 ms for
                // room and retries; any other failure leaves the rest unsent and the reply is
                // dropped.
                const ssize_t w = write(master, b.data() + done, b.size() - done);
                if (w > 0) {
                    done += static_cast<std::size_t>(w);
                } else if (w < 0 && errno == EAGAIN) {
                    pollfd p{master, POLLOUT, 0};
                    poll(&p, 1, 100);
                } else {
                    break;
                }
            }
            out.pop_front();
        }
    }
    close(slave);
    close(master);
    return 0;
}

#include "comm/Waits.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "core/Messages.h"

namespace vq {
namespace {

// A decimal number with optional blanks around it, a sign and a fraction; nothing else is taken.
std::optional<double> ParseNumber(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    const std::string s = text.substr(b, e - b);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    int digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    if (digits == 0 || i != s.size()) return std::nullopt;
    // "." is the decimal point whatever the C locale says; the window toolkit sets that locale from
    // the user's environment, where it may well be ",".
    const char* first = s.data() + (s[0] == '+' || s[0] == '-' ? 1 : 0);
    const char* last = s.data() + s.size();
    double value = 0;
    if (std::from_chars(first, last, value).ec == std::errc::result_out_of_range) {
        // Beyond a double: huge when a digit before the point is not 0, else too small to be other than 0.
        const char* point = std::find(first, last, '.');
        value = std::find_if(first, point, [](char c) { return c != '0'; }) != point ? HUGE_VAL : 0.0;
    }
    return s[0] == '-' ? -value : value;
}

}  // namespace

void WaitSec(Clock& clock, double sec) {
    if (sec <= 0) return;
    const double deadline = clock.Now() + sec;
    while (clock.Now() < deadline) clock.WaitUntil(deadline);
}

bool ChkBreak(Program& prog, Prompter& prompter, const std::string& question) {
    if (!prog.xfer.BreakReq) return false;
    const Answer a = ShowText(prompter, prog, question, Buttons::OkCancel);
    prog.xfer.BreakReq = false;
    return a == Answer::Ok;
}

int KeyNumOnly(int keyAscii) {
    constexpr int kBackSpace = 8;
    if ((keyAscii >= '0' && keyAscii <= '9') || keyAscii == kBackSpace) return keyAscii;
    return 0;
}

std::int32_t ChkStnoText(Program& prog, Prompter& prompter, const std::string& text) {
    const std::optional<double> number = ParseNumber(text);
    if (!number) {
        ShowMsg(prompter, prog, msg::kNotANumber);
        return 1;
    }
    // Halves go to the even neighbour; a value far beyond 32 bits stays a double and is simply large.
    const double n = std::nearbyint(*number);
    if (n < 1 || n > kMaxStationNo) {
        ShowMsg(prompter, prog, msg::kStationNoRange);
        return n < 1 ? 1 : kMaxStationNo;
    }
    return static_cast<std::int32_t>(n);
}

}  // namespace vq

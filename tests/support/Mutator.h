#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vq::test {

// Damaged copies of a good input, the same for the same seed on every machine: the harms a file or
// a serial line does to what it carries (cut short, bytes flipped, lines doubled or lost, numbers
// grown too long or swapped for others, quotes unbalanced, binary noise), alone or several at once.
// Works on any byte sequence whose elements are char or std::uint8_t (std::string, Bytes).
class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : rng_(seed) {}

    // 0 to n - 1 (n > 0). The engine's own numbers, not a distribution's, so that a seed gives the
    // same copies with every standard library.
    int Below(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
    bool OneIn(int n) { return Below(n) == 0; }

    // One to three harms, each chosen at random.
    template <class Seq>
    Seq Mutate(Seq s) {
        const int harms = 1 + Below(3);
        for (int i = 0; i < harms; ++i) Harm(s);
        return s;
    }

    // One harm chosen at random.
    template <class Seq>
    void Harm(Seq& s) {
        using HarmFn = void (Mutator::*)(Seq&);
        static constexpr HarmFn kHarms[] = {&Mutator::Cut<Seq>,
                                            &Mutator::FlipSome<Seq>,
                                            &Mutator::DoubleLine<Seq>,
                                            &Mutator::DropLine<Seq>,
                                            &Mutator::LongNumber<Seq>,
                                            &Mutator::OtherNumber<Seq>,
                                            &Mutator::UnbalanceQuote<Seq>,
                                            &Mutator::NoiseSome<Seq>,
                                            &Mutator::Punctuate<Seq>};
        (this->*kHarms[Below(static_cast<int>(std::size(kHarms)))])(s);
    }

    // Everything from a random place on is lost (possibly all, possibly nothing).
    template <class Seq>
    void Cut(Seq& s) {
        s.resize(static_cast<std::size_t>(Below(static_cast<int>(s.size()) + 1)));
    }

    // `count` bytes at random places take random values.
    template <class Seq>
    void Flip(Seq& s, int count) {
        for (int i = 0; i < count && !s.empty(); ++i) s[Place(s)] = Byte<Seq>();
    }

    // A line (or, without line ends, a stretch) stands twice.
    template <class Seq>
    void DoubleLine(Seq& s) {
        const auto [from, to] = Line(s);
        const Seq line(At(s, from), At(s, to));
        s.insert(At(s, to), line.begin(), line.end());
    }

    // A line (or a stretch) is lost.
    template <class Seq>
    void DropLine(Seq& s) {
        const auto [from, to] = Line(s);
        s.erase(At(s, from), At(s, to));
    }

    // A number grows by 10 to 40 digits; without any digit, such a number is put somewhere.
    template <class Seq>
    void LongNumber(Seq& s) {
        const std::vector<std::size_t> digits = Places(s, IsDigit);
        const std::size_t at = digits.empty() ? Place(s) : Pick(digits);
        Seq more;
        const int n = 10 + Below(31);
        for (int i = 0; i < n; ++i) more.push_back(static_cast<typename Seq::value_type>('0' + Below(10)));
        s.insert(At(s, at), more.begin(), more.end());
    }

    // A number (its digits and a sign before them) becomes another that still looks sound: a small
    // one, or one at the edge of a byte, a word or a long.
    template <class Seq>
    void OtherNumber(Seq& s) {
        static constexpr const char* kEdges[] = {"0",     "-1",         "255",        "256",
                                                 "32767", "-32768",     "65535",      "65536",
                                                 "99999", "2147483647", "-2147483648"};
        const std::vector<std::size_t> digits = Places(s, IsDigit);
        if (digits.empty()) return;
        std::size_t from = Pick(digits);
        std::size_t to = from;
        while (from > 0 && IsDigit(s[from - 1])) --from;
        while (to < s.size() && IsDigit(s[to])) ++to;
        if (from > 0 && s[from - 1] == '-') --from;
        const std::string number =
            OneIn(2) ? std::to_string(Below(100)) : kEdges[Below(static_cast<int>(std::size(kEdges)))];
        s.erase(At(s, from), At(s, to));
        s.insert(At(s, from), number.begin(), number.end());
    }

    // A double quote more, or one less.
    template <class Seq>
    void UnbalanceQuote(Seq& s) {
        const std::vector<std::size_t> quotes = Places(s, [](auto c) { return c == '"'; });
        if (!quotes.empty() && OneIn(2)) {
            s.erase(At(s, Pick(quotes)));
        } else {
            s.insert(At(s, Place(s)), static_cast<typename Seq::value_type>('"'));
        }
    }

    // `count` random bytes (NUL, line ends and the rest of the 256) inserted at one place.
    template <class Seq>
    void Noise(Seq& s, int count) {
        const std::size_t at = Place(s);
        Seq noise;
        for (int i = 0; i < count; ++i) noise.push_back(Byte<Seq>());
        s.insert(At(s, at), noise.begin(), noise.end());
    }

    // One of the characters that structure a text (separators, line ends, escapes, signs) at a
    // random place.
    template <class Seq>
    void Punctuate(Seq& s) {
        static constexpr char kMarks[] = {',', '\r', '\n', '"', '\\', '#', '-', '+', '.', ' ', '\x1A', '\0'};
        const char c = kMarks[Below(static_cast<int>(sizeof kMarks))];
        s.insert(At(s, Place(s)), static_cast<typename Seq::value_type>(c));
    }

private:
    template <class Seq>
    void FlipSome(Seq& s) {
        Flip(s, 1 + Below(4));
    }
    template <class Seq>
    void NoiseSome(Seq& s) {
        Noise(s, 1 + Below(16));
    }

    static bool IsDigit(int c) { return c >= '0' && c <= '9'; }

    template <class Seq>
    static auto At(Seq& s, std::size_t i) {
        return s.begin() + static_cast<std::ptrdiff_t>(i);
    }

    // The places of s whose element satisfies pred.
    template <class Seq, class Pred>
    static std::vector<std::size_t> Places(const Seq& s, Pred pred) {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (pred(s[i])) out.push_back(i);
        }
        return out;
    }

    std::size_t Pick(const std::vector<std::size_t>& places) {
        return places[static_cast<std::size_t>(Below(static_cast<int>(places.size())))];
    }

    template <class Seq>
    typename Seq::value_type Byte() {
        return static_cast<typename Seq::value_type>(Below(256));
    }

    // A place in s: 0 to size - 1, or 0 when s is empty.
    template <class Seq>
    std::size_t Place(const Seq& s) {
        return s.empty() ? 0 : static_cast<std::size_t>(Below(static_cast<int>(s.size())));
    }

    // The bounds [from, to) of a random line with its line end, or of a stretch of up to 16 bytes
    // when s has no line end.
    template <class Seq>
    std::pair<std::size_t, std::size_t> Line(const Seq& s) {
        if (s.empty()) return {0, 0};
        const std::size_t at = Place(s);
        if (std::find(s.begin(), s.end(), '\n') == s.end())
            return {at, std::min(s.size(), at + 1 + static_cast<std::size_t>(Below(16)))};
        std::size_t from = at;
        while (from > 0 && s[from - 1] != '\n') --from;
        std::size_t to = at;
        while (to < s.size() && s[to] != '\n') ++to;
        return {from, to < s.size() ? to + 1 : to};
    }

    std::mt19937 rng_;
};

// A round: `check` takes `copies` damaged copies of good in turn (the copy and its number), each
// under the trace "copy n". The round stops at the first copy that fails, which the same seed and
// number give again.
template <class Seq, class Check>
void ForEachDamagedCopy(const Seq& good, std::uint32_t seed, int copies, Check check) {
    Mutator mutator(seed);
    for (int copy = 0; copy < copies && !::testing::Test::HasFailure(); ++copy) {
        SCOPED_TRACE("copy " + std::to_string(copy));
        check(mutator.Mutate(good), copy);
    }
}

// Both ways out of a reader were taken many times in a round, or the round proves little.
inline void ExpectBothOutcomes(int refused, int rounds) {
    EXPECT_GT(refused, rounds / 10) << "refused or failed";
    EXPECT_LT(refused, rounds * 9 / 10) << "refused or failed";
}

}  // namespace vq::test

#pragma once

#include <string_view>

namespace vq {

// The station number the text of the station box stands for: the number its first three characters
// begin with (blanks, a sign and a fraction allowed), at the nearest whole number with halves to the
// even neighbour; 0 when they do not begin with a number. A pasted "1.5" is station 2, "1000" is 100.
[[nodiscard]] int StationNumberOf(std::string_view text);

}  // namespace vq

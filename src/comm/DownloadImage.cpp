/*
 * Places parameters in the memory image by their address and byte width, and packs the values
 * marked for writing, high byte first, so a download sends them with change marks on their cells.
 */
#include "comm/DownloadImage.h"


namespace vq {

// Every type other than 3, 4 and 10 takes two bytes.
int TypeWidth(std::uint8_t type) { return type == 3 || type == 4 || type == 10 ? 1 : 2; }

int ImageOffset(const StationRec& st, const ParaRec& p) {
    const std::int64_t ofs = static_cast<std::int64_t>(p.Adr) - st.StartAdr;
    const std::int64_t end = static_cast<std::int64_t>(p.Adr) + TypeWidth(p.Type);
    // With StartAdr 100 and EndAdr 110, a two-byte parameter at 109 ends at 111 and gives -1.
    if (ofs < 0 || end > st.EndAdr || ofs + TypeWidth(p.Type) > kImageSize) return -1;
    return static_cast<int>(ofs);
}

void MakeDwnImage(StationRec& st, MemoryImage& image) {
    // ParaMax is clamped so the loop never indexes past Para.
    const int last = st.ParaMax < kParaCount ? st.ParaMax : kParaCount - 1;
    for (int k = 0; k <= last; ++k) {
        ParaRec& p = st.Para[k];
        if (p.WrtFlag) {
            const int ofs = ImageOffset(st, p);
            const std::int32_t v = p.Value;
            if (ofs >= 0 && TypeWidth(p.Type) == 1 && v >= 0 && v <= 255) {
                image.EpDat[ofs] = {static_cast<std::uint8_t>(v), true};
                p.OrgValue = v;
            } else if (ofs >= 0 && TypeWidth(p.Type) == 2 && v >= -32768 && v <= 65535) {
                // A negative value is stored in two's complement, so -1 becomes 65535 and packs as
                // 0xFF, 0xFF.
                const std::uint32_t w = static_cast<std::uint32_t>(v < 0 ? v + 65536 : v);
                image.EpDat[ofs] = {static_cast<std::uint8_t>(w >> 8), true};
                image.EpDat[ofs + 1] = {static_cast<std::uint8_t>(w & 0xFF), true};
                p.OrgValue = v;
            }
        }
        // Cleared for every entry up to last, whether or not it was packed.
        p.WrtFlag = false;
    }
}

}  // namespace vq

/*
 * Turns the uploaded memory image into a station's values. Each parameter is read from its image
 * cell as a byte or a high-byte-first word, signed or not by type. The two text fields are then
 * copied byte by byte from the cells of the parameters that carry them.
 */
#include "loader/UploadDecode.h"

#include <cstdint>
#include <string>

#include "comm/DownloadImage.h"
#include "params/Lookups.h"

namespace vq {

namespace {

// Example: bytes 0xFF, 0xFE give w = 65534, which is kept for Type 8 and becomes -2 for any other
// two-byte type.
std::int32_t DecodeValue(const MemoryImage& image, int ofs, std::uint8_t type) {
    const int hi = image.EpDat[ofs].Dat;
    if (TypeWidth(type) == 1) return hi;
    const int w = hi * 256 + image.EpDat[ofs + 1].Dat;
    if (type == 8) return w;
    return w > 32767 ? w - 65536 : w;
}

// Image cell of the first of len bytes at the parameter's address, or -1 unless all lie inside the
// region and the image.
int RunOffset(const StationRec& st, const ParaRec& p, int len) {
    const std::int64_t ofs = static_cast<std::int64_t>(p.Adr) - st.StartAdr;
    // 64-bit arithmetic keeps Adr + len from overflowing. Example: StartAdr 0x100, Adr 0x105, len
    // 10 gives cell 5 if 0x10F fits below EndAdr and 15 fits in the image.
    if (ofs < 0 || static_cast<std::int64_t>(p.Adr) + len > st.EndAdr || ofs + len > kImageSize) return -1;
    return static_cast<int>(ofs);
}

const ParaRec* TextParameter(const StationRec& st, const char* name, int len, int& ofs) {
    const ParaRec* p = ParaByName(st, name);
    // ofs is set in every case, -1 when the name is unknown, so callers test only the returned
    // pointer.
    ofs = p != nullptr ? RunOffset(st, *p, len) : -1;
    return ofs >= 0 ? p : nullptr;
}

}  // namespace

void UpLDataConv(StationRec& st, const MemoryImage& image) {
    // Clamping keeps the inclusive loop inside Para even when ParaMax reaches or exceeds
    // kParaCount.
    const int last = st.ParaMax < kParaCount ? st.ParaMax : kParaCount - 1;
    for (int k = 0; k <= last; ++k) {
        ParaRec& p = st.Para[k];
        const int ofs = ImageOffset(st, p);
        if (ofs < 0) continue;
        // Value and OrgValue start equal, so the freshly uploaded entry holds no pending change.
        p.OrgValue = DecodeValue(image, ofs, p.Type);
        p.Value = p.OrgValue;
    }

    int ofs = -1;
    if (TextParameter(st, "PILC_CODE+0", kPilcCodeBytes, ofs) != nullptr) {
        std::string t;
        for (int i = 0; i < kPilcCodeBytes; ++i) {
            t += static_cast<char>(image.EpDat[ofs + i].Dat);
            // Indexes 7 and 12 put the dash after the 8th and 13th bytes, so 21 bytes become a
            // 23-character text.
            if (i == 7 || i == 12) t += '-';
        }
        st.PilcText.Set(t);
    }
    if (TextParameter(st, "SERIAL_NO", kSerialBytes, ofs) != nullptr) {
        std::string t;
        for (int i = 0; i < kSerialBytes; ++i) t += static_cast<char>(image.EpDat[ofs + i].Dat);
        st.SerialText.Set(t);
    }
}

}  // namespace vq

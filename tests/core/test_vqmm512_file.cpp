/*
 * Loads the VQMM512 definition file once for the whole suite and checks it against the parameter
 * form and the transfer code. The region must be even, fit the image and stay clear of the
 * model-code bytes. Every form code needs exactly one entry, and the names the dependency logic
 * reads must sit on their fields. Mask words, types, limits and defaults must fit their widths,
 * and no two entries may share bytes unless they hold one value. The last test packs every value
 * at its limits into a download image, decodes it back and compares, and each test first asserts
 * that the shared load succeeded.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "comm/DownloadImage.h"
#include "loader/DefLoader.h"
#include "loader/DefinitionFile.h"
#include "loader/UploadDecode.h"

namespace vq {
namespace {

// Every code the parameter form carries, tab by tab, the mask frame and the two text boxes.
std::vector<std::string> FormCodes() {
    // Built as fixed codes per tab followed by generated families: the per-alarm, per-PID-set and
    // per-step codes and the numbered CF, PL and DP codes, each of exactly four characters.
    std::vector<std::string> c = {
        // Trend display
        "FNSV", "FNMV", "FALT", ":MV1", ":MV2", ":PFB", ":RSV", "PASS",
        // oPE
        ":MAN", "STBY", ":REM", ":PRG", "::AT", "LACH", ":SVN", "PLN1", ":LOC",
        // PId
        ":SV0", ":::P", ":::I", ":::D", ":HYS", ":COL", "::DB", ":BAL", "::AR", ":REV", ":SVL", ":SVH",
        ":TC1", ":TC2", "PLC1", "PHC1", "PLC2", "PHC2", "PCUT", "EMV1", "EMV2", ":PMV", "PMV1", "PMV2",
        // PrG (steps below)
        ":PTN", "TIMU", ":MOD", "GSOK", "GS=L", "GS=H", "PVST", "CONT", "PTNM", "PMIN",
        // Mon
        "STAT", "MV12", "MV22", "PFB1", "RSV1", ":CT1", ":CT2", ":LC1", ":LC2", ":TM1", ":TM2", ":TM3",
        ":TM4", ":TM5", "FAL1", "PLNO", "PTNO",
        // SET
        ":PVT", ":PVB", ":PVF", ":PVD", ":PVU", ":CUT", "PVOF", "SVOF", "::TF", "ADJ0", "ADJS", ":RCJ",
        "REM0", "REMS", "REMR", ":RTF", ":C1R", ":C2R", "FLO1", "FLO2", "SFO1", "SFO2", "SFTM", "SBO1",
        "SBO2", "SBMD", ":AOT", ":AOL", ":AOH",
        // SyS
        "UKEY", ":RMP", "RMPL", "RMPH", "RMPU", ":SVT", "CTRL", "PRCS", "ONOF", "SLFB", "STMD",
        // ALM
        ":HB1", "HB1H", ":HS1", "HS1H", ":HB2", "HB2H", ":HS2", "HS2H", "LBTM", "LBAB",
        // CoM, PFb, PAS
        "STNO", ":COM", "PCOL", ":SCC", "PGAP", "TRVL", "FBER", ":CAL", "PAS1", "PAS2", "PAS3",
        // CFG
        "TOUT", "R=FK", "SOFK", "ALMF", "BCON", "PTNT", "L=C1", "L=C2", "LDO1", "LDO2", "LDO3", "L=SV",
        "L=MV", "LMAN", "LSTB", "LREM", "L=AT", ":RST",
        // AdJ
        "MEMO", "STAG", "COM1", "GAIN", "CMDI", "SVCH", "ST=H", "STOF", "DDDD", "AAAA", "OU=T", "TC=0",
        "TC=S", "PT=0", "PT=S", "VI=0", "VI=S", "HB=0", "HB=S", "AMP0", "AMPS", "AI=0", "AI=S", "P4=0",
        "P4=S", "P5=0", "P5=S", "AP20", "AP2S", "CR10", "CR1S", "CR20", "CR2S", ":KEY", "PILC", "SPC1",
        "SPC2", "SPC3", "SPC4", ":INT", "RJST", "RJSF", "RJTY",
        // Text boxes beside the tabs
        "SNO."};
    // Nine codes for each of five alarms; n = 2 gives ":AL2", "AL2L", "AL2H", ":DI2", "DO2T",
    // "DOP2", "A2HY", "DLY2" and "DL2U".
    for (int n = 1; n <= 5; ++n) {
        const std::string d = std::to_string(n);
        for (const std::string& s : {":AL" + d, "AL" + d + "L", "AL" + d + "H", ":DI" + d, "DO" + d + "T",
                                     "DOP" + d, "A" + d + "HY", "DLY" + d, "DL" + d + "U"}) {
            c.push_back(s);
        }
    }
    // Ten codes for each of eight PID sets, such as ":SV3", "::P3" and "REV3".
    for (int n = 1; n <= 8; ++n) {
        const std::string d = std::to_string(n);
        for (const std::string& s : {":SV" + d, "::P" + d, "::I" + d, "::D" + d, "HYS" + d, "COL" + d,
                                     ":DB" + d, "BAL" + d, ":AR" + d, "REV" + d}) {
            c.push_back(s);
        }
    }
    c.insert(c.end(), {"SVMX", "PL1M"});
    for (int k = 1; k <= 16; ++k) {
        const std::string d = std::to_string(k);
        // Step codes stay four characters long by dropping a filler once the number has two
        // digits: k = 9 gives "SV=9", "TM9R" and "TM9S", while k = 10 gives "SV10", "T10R" and
        // "T10S".
        if (k <= 9) {
            c.insert(c.end(), {"SV=" + d, "TM" + d + "R", "TM" + d + "S"});
        } else {
            c.insert(c.end(), {"SV" + d, "T" + d + "R", "T" + d + "S"});
        }
    }
    // Pads to two digits, so 7 becomes "07" and the mask codes run from "DP01" to "DP30".
    auto twoDigits = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    for (int n = 1; n <= 15; ++n) c.push_back("CF" + twoDigits(n));
    for (int n = 1; n <= 13; ++n) c.push_back("PL" + twoDigits(n));
    for (int n = 1; n <= 30; ++n) c.push_back("DP" + twoDigits(n));
    return c;
}

// Number of texts of each mnemonic table, by SubType.
constexpr int kTableSizes[32] = {2, 5, 5, 34, 2, 2, 4,  2, 2, 6,  2,  6, 2, 3, 20, 3,
                                 4, 3, 6, 4,  4, 9, 26, 7, 4, 15, 59, 6, 9, 9, 2,  3};

// One parsed definition serves every test of the suite. SetUpTestSuite reads it into the static
// result_ before the first test, and TearDownTestSuite frees it after the last. Tests reach it
// through Def(), which hands out a const reference, so no test can change what the next one sees.
class Vqmm512File : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Adjacent string literals join, so VQ_SOURCE_DIR must expand to a string literal naming
        // the source tree.
        result_ = new DefReadResult(ReadDefinitionFile(VQ_SOURCE_DIR "/data/VQMM512.dat"));
    }
    static void TearDownTestSuite() {
        delete result_;
        result_ = nullptr;
    }

    const Definition& Def() const { return result_->def; }

    // Linear scan that returns the first entry whose trimmed code matches, or null when none does;
    // ByName does the same over names.
    const ParaRec* ByCode(const std::string& code) const {
        for (const ParaRec& p : Def().entries) {
            if (p.Code.Trimmed() == code) return &p;
        }
        return nullptr;
    }
    const ParaRec* ByName(const std::string& name) const {
        for (const ParaRec& p : Def().entries) {
            if (p.Name.Trimmed() == name) return &p;
        }
        return nullptr;
    }
    // The region is half-open: with StartAdr 100 and EndAdr 200, a two-byte value at 198 fits, but
    // one at 199 does not, since 199 + 2 > 200.
    bool InRegion(int adr, int len) const { return adr >= Def().StartAdr && adr + len <= Def().EndAdr; }

    // Set by SetUpTestSuite and null outside the suite's run.
    static DefReadResult* result_;
};

DefReadResult* Vqmm512File::result_ = nullptr;

TEST_F(Vqmm512File, ReadsWithAnEvenRegionThatFitsTheImage) {
    // Fatal because every later check reads Def(); the message shows the reason and item the
    // reader reported.
    ASSERT_TRUE(result_->ok()) << result_->failure.reason << " at item " << result_->failure.item;
    EXPECT_LE(Def().ParaMax, kMaxParaIndex);
    EXPECT_EQ(0, Def().StartAdr % 2);
    // An even start and an even length split the region into whole words at even addresses.
    EXPECT_EQ(0, (Def().EndAdr - Def().StartAdr) % 2);
    EXPECT_LE(Def().EndAdr - Def().StartAdr, kImageSize);
    EXPECT_GT(Def().EndAdr, Def().StartAdr);
    // The own protocol reads the model code from bytes 66 to 69.
    EXPECT_FALSE(Def().StartAdr < 70 && Def().EndAdr > 66);
}

TEST_F(Vqmm512File, EveryFieldOfTheFormHasItsEntryOnce) {
    ASSERT_TRUE(result_->ok());
    std::map<std::string, int> count;
    for (const ParaRec& p : Def().entries) ++count[p.Code.Str()];
    // Duplicates are checked before the lookups below, because count[code] inserts a zero for a
    // missing code, which this loop would otherwise also report as a count other than 1.
    for (const auto& [code, n] : count)
        EXPECT_EQ(1, n) << "code \"" << code << "\" appears " << n << " times";
    const std::vector<std::string> codes = FormCodes();
    // 423 block labels on the tabs and in the mask frame, and the serial-number box.
    EXPECT_EQ(424u, std::set<std::string>(codes.begin(), codes.end()).size());
    for (const std::string& code : codes) {
        // A generated code of the wrong length stops the test here, so a fault in FormCodes is not
        // reported as a missing entry.
        ASSERT_EQ(4u, code.size());
        EXPECT_EQ(1, count[code]) << "no entry for the field \"" << code << "\"";
    }
}

TEST_F(Vqmm512File, SpecialNamesPresent) {
    ASSERT_TRUE(result_->ok());
    std::vector<std::string> names = {
        "TEST_CMD",    "DP_POS",     "INPUT_TYPE", "SV_LIM_L",   "SV_LIM_H",       "SV_LIMIT_L",
        "SV_LIMIT_H",  "ALM_H_TYPE", "ALM_L_TYPE", "ALM_3_TYPE", "ALM_4_TYPE",     "ALM_5_TYPE",
        "VAT_HLIM_L",  "VAT_HLIM_H", "VAT_CLIM_L", "VAT_CLIM_H", "AO_SCAL_BS_SPN", "AO_SCAL_BS_SPN+2",
        "PILC_CODE+0", "SERIAL_NO",  "ALM_H_SP",   "ALM_1L_SP",  "ALM_1H_SP",      "ALM_L_SP",
        "ALM_2L_SP",   "ALM_2H_SP"};
    // Adds the three set-point names of alarms 3 to 5, e.g. "ALM_4_SP", "ALM_4L_SP" and
    // "ALM_4H_SP".
    for (int n = 3; n <= 5; ++n) {
        const std::string d = std::to_string(n);
        names.insert(names.end(), {"ALM_" + d + "_SP", "ALM_" + d + "L_SP", "ALM_" + d + "H_SP"});
    }
    for (const std::string& name : names) EXPECT_NE(nullptr, ByName(name)) << name;
    for (const char* name : {"ALM_H_SP", "ALM_1L_SP", "ALM_1H_SP", "ALM_2H_SP", "ALM_5L_SP"}) {
        EXPECT_EQ(7, ByName(name)->Type) << name;
    }
    // The names that the dependency logic reads sit on the fields the form edits them with.
    const std::map<std::string, std::string> onField = {
        {"DP_POS", ":PVD"},         {"INPUT_TYPE", ":PVT"},       {"SV_LIM_L", ":PVB"},
        {"SV_LIM_H", ":PVF"},       {"SV_LIMIT_L", ":SVL"},       {"SV_LIMIT_H", ":SVH"},
        {"ALM_H_TYPE", "DO1T"},     {"ALM_L_TYPE", "DO2T"},       {"ALM_3_TYPE", "DO3T"},
        {"ALM_4_TYPE", "DO4T"},     {"ALM_5_TYPE", "DO5T"},       {"VAT_HLIM_L", "PLC1"},
        {"VAT_HLIM_H", "PHC1"},     {"VAT_CLIM_L", "PLC2"},       {"VAT_CLIM_H", "PHC2"},
        {"AO_SCAL_BS_SPN", ":AOL"}, {"AO_SCAL_BS_SPN+2", ":AOH"}, {"PILC_CODE+0", "PL01"},
        {"SERIAL_NO", "SNO."},      {"ALM_H_SP", ":AL1"},         {"ALM_2H_SP", "AL2H"}};
    for (const auto& [name, code] : onField) {
        // Fatal because the next line dereferences the result.
        ASSERT_NE(nullptr, ByName(name)) << name;
        EXPECT_EQ(code, ByName(name)->Code.Trimmed()) << name;
    }
}

TEST_F(Vqmm512File, MaskWordsDisp1To30) {
    ASSERT_TRUE(result_->ok());
    for (int n = 1; n <= 30; ++n) {
        const ParaRec* p = ByName("DISP_" + std::to_string(n));
        ASSERT_NE(nullptr, p) << n;
        // DISP_7 must carry "DP07" and DISP_12 "DP12", matching the DP family that FormCodes
        // generates.
        EXPECT_EQ((n < 10 ? "DP0" : "DP") + std::to_string(n), p->Code.Str());
        EXPECT_EQ(8, p->Type);
        EXPECT_EQ(0, p->WordIdx + p->BitNo) << "a mask word masks nothing itself";
        EXPECT_EQ(0, p->DefValue) << "every parameter shown, mask not locked";
        EXPECT_TRUE(InRegion(p->Adr, 2));
    }
    EXPECT_EQ(nullptr, ByName("DISP_31"));
    for (const ParaRec& p : Def().entries) {
        // Mask positions run from word 0 to 30 and bit 0 to 15, and any entry outside that range
        // fails here.
        EXPECT_TRUE(p.WordIdx >= 0 && p.WordIdx <= 30 && p.BitNo <= 15) << p.Code.Str();
        // Word 0 has no box in the mask frame: a bit there would never reach the controller.
        if (p.WordIdx + p.BitNo != 0) {
            EXPECT_GE(p.WordIdx, 1) << p.Code.Str();
        }
        // Bit 15 of the last mask word locks the mask; no parameter is masked by it.
        EXPECT_FALSE(p.WordIdx == 30 && p.BitNo == 15) << p.Code.Str();
    }
}

TEST_F(Vqmm512File, TypesLimitsAndDefaultsFitTheirWidth) {
    ASSERT_TRUE(result_->ok());
    const std::set<int> knownTypes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15};
    for (const ParaRec& p : Def().entries) {
        SCOPED_TRACE(p.Code.Str());
        EXPECT_TRUE(knownTypes.count(p.Type));
        EXPECT_LE(p.MinValue, p.DefValue);
        EXPECT_LE(p.DefValue, p.MaxValue);
        // Width-1 types must fit an unsigned byte, type 8 an unsigned 16-bit word, and every other
        // type a signed 16-bit word.
        if (TypeWidth(p.Type) == 1) {
            EXPECT_GE(p.MinValue, 0);
            EXPECT_LE(p.MaxValue, 255);
        } else if (p.Type == 8) {
            EXPECT_GE(p.MinValue, 0);
            EXPECT_LE(p.MaxValue, 65535);
        } else {
            EXPECT_GE(p.MinValue, -32768);
            EXPECT_LE(p.MaxValue, 32767);
        }
        if (p.Type == 3) {
            // SubType indexes kTableSizes, so it is checked first and a bad one ends the test.
            // MaxValue below the table size gives each value from 0 up its text; SubType 3, with
            // 34 texts, allows 0 to 33.
            ASSERT_LE(p.SubType, 31);
            EXPECT_GE(p.MinValue, 0);
            EXPECT_LT(p.MaxValue, kTableSizes[p.SubType]) << "every selectable value has its text";
        }
        if (p.Type == 0) {
            // Without the set-value mark an absolute value keeps its own limits.
            EXPECT_EQ(1, p.SubType);
            EXPECT_GE(p.MinValue, 0);
            EXPECT_LE(p.MaxValue, 10000);
        }
    }
}

TEST_F(Vqmm512File, EditorsHaveTheirKindOfType) {
    ASSERT_TRUE(result_->ok());
    // Set values are FNSV, :SV0 to :SV8 and the step values; times are SFTM and both time codes of
    // each of the sixteen steps.
    std::vector<std::string> setValues = {"FNSV", ":SV0"};
    std::vector<std::string> times = {"SFTM"};
    for (int n = 1; n <= 8; ++n) setValues.push_back(":SV" + std::to_string(n));
    for (int k = 1; k <= 16; ++k) {
        const std::string d = std::to_string(k);
        setValues.push_back(k <= 9 ? "SV=" + d : "SV" + d);
        times.push_back(k <= 9 ? "TM" + d + "R" : "T" + d + "R");
        times.push_back(k <= 9 ? "TM" + d + "S" : "T" + d + "S");
    }
    for (const std::string& code : setValues) {
        const ParaRec* p = ByCode(code);
        ASSERT_NE(nullptr, p) << code;
        EXPECT_EQ(0, p->Type) << code;
        EXPECT_EQ('?', p->LimMark) << code;
    }
    for (const std::string& code : times) {
        const ParaRec* p = ByCode(code);
        ASSERT_NE(nullptr, p) << code;
        EXPECT_EQ(5, p->Type) << code;
        EXPECT_EQ(0, p->MinValue) << code;
        // 99 * 60 + 59 = 5999, the upper limit every time entry must carry.
        EXPECT_EQ(99 * 60 + 59, p->MaxValue) << code;
    }
    for (const char* code : {"PASS", "PAS1", "PAS2", "PAS3"}) {
        // Password entries are unsigned words that reach the full 16-bit range.
        EXPECT_EQ(8, ByCode(code)->Type) << code;
        EXPECT_EQ(65535, ByCode(code)->MaxValue) << code;
    }
    // Both texts carry type 15; their byte lengths are checked in the collision test below.
    for (const char* code : {"PL01", "SNO."}) EXPECT_EQ(15, ByCode(code)->Type) << code;
    // The lists: their value is the list position, 0 upwards.
    const std::map<std::string, int> lastItem = {
        {":SVN", 8}, {"PLN1", 8}, {":LOC", 2}, {":REV", 5}, {"SVMX", 8},  {"PL1M", 8},
        {":PTN", 7}, {"CONT", 2}, {"PTNM", 7}, {"PMIN", 7}, {":PVT", 19}, {":PVD", 2},
        {":C1R", 5}, {":C2R", 5}, {":AOT", 4}, {"RMPU", 1}, {"CTRL", 3},  {"PRCS", 2},
        {"STMD", 1}, {":COM", 5}, {"FBER", 3}, {"TOUT", 5}, {"COM1", 8},  {"DOP1", 15}};
    // Each list value is a position, so a nine-item list such as :SVN has MaxValue 8, and all of
    // these lists fit one byte.
    for (const auto& [code, last] : lastItem) {
        const ParaRec* p = ByCode(code);
        ASSERT_NE(nullptr, p) << code;
        EXPECT_EQ(1, TypeWidth(p->Type)) << code;
        EXPECT_EQ(0, p->MinValue) << code;
        EXPECT_EQ(last, p->MaxValue) << code;
    }
}

// A MODBUS download leaves STNO, :COM, :SCC and COM1 unwritten but writes the protocol choice, and
// the multi-station download writes it from the defaults of stations never uploaded: those
// defaults must keep the controller on the line it is being written over, and writable.
TEST_F(Vqmm512File, CommunicationDefaultsKeepAModbusLine) {
    ASSERT_TRUE(result_->ok());
    const ParaRec* protocol = ByCode("PCOL");
    const ParaRec* access = ByCode(":SCC");
    ASSERT_TRUE(protocol && access);
    // DefValue is what a station never uploaded carries into the multi-station download.
    EXPECT_EQ(1, protocol->DefValue) << "MODBUS";
    EXPECT_EQ(1, access->DefValue) << "read and write";
}

TEST_F(Vqmm512File, TransferredBytesDoNotCollide) {
    ASSERT_TRUE(result_->ok());
    const ParaRec* pilc = ByName("PILC_CODE+0");
    const ParaRec* serial = ByName("SERIAL_NO");
    const ParaRec* testCmd = ByName("TEST_CMD");
    ASSERT_TRUE(pilc && serial && testCmd);
    // The two texts are checked over their full lengths of 21 and 10 bytes rather than the width
    // of their type.
    EXPECT_TRUE(InRegion(pilc->Adr, 21));
    EXPECT_TRUE(InRegion(serial->Adr, 10));
    // Both bytes of the command word are tested one at a time, so the word must lie wholly outside
    // the region.
    EXPECT_FALSE(InRegion(testCmd->Adr, 1) || InRegion(testCmd->Adr + 1, 1))
        << "the command word is not transferred";

    // Owner of each byte: entries sharing a byte must start at the same address with the same width
    // (one value seen under two codes); the code text's words are the text's own bytes.
    std::map<int, const ParaRec*> owner;
    // Records the first entry to cover each byte. A later entry on an owned byte passes only if
    // both start at the same address with the same type, or if both belong to the PILC_CODE+ text.
    auto claim = [&](const ParaRec& p, int adr, int len) {
        for (int a = adr; a < adr + len; ++a) {
            // The command word and the model code lie outside the region; nothing may sit on them.
            EXPECT_TRUE(a < 64 || a > 69 || &p == testCmd) << p.Code.Str() << " on byte " << a;
            // emplace leaves an existing owner in place and returns fresh as false, which is how a
            // shared byte is found.
            auto [it, fresh] = owner.emplace(a, &p);
            if (fresh) continue;
            const ParaRec& q = *it->second;
            const bool sameValue =
                q.Adr == p.Adr && TypeWidth(q.Type) == TypeWidth(p.Type) && q.Type == p.Type;
            const bool codeText =
                q.Name.Str().starts_with("PILC_CODE+") && p.Name.Str().starts_with("PILC_CODE+");
            EXPECT_TRUE(sameValue || codeText)
                << p.Code.Str() << " and " << q.Code.Str() << " share byte " << a;
        }
    };
    // The two texts are claimed first with their full lengths, so later entries on those bytes are
    // compared against the text entry.
    claim(*pilc, pilc->Adr, 21);
    claim(*serial, serial->Adr, 10);
    for (const ParaRec& p : Def().entries) {
        // Already claimed above with their full lengths.
        if (&p == pilc || &p == serial) continue;
        const int len = TypeWidth(p.Type);
        // Each entry lies wholly inside the region or wholly outside it.
        EXPECT_EQ(InRegion(p.Adr, 1), InRegion(p.Adr, len)) << p.Code.Str();
        claim(p, p.Adr, len);
    }
}

// Every value at its limits survives a download image and an upload decoding: the widths hold the
// limits and no entry overwrites another's bytes.
TEST_F(Vqmm512File, LimitsSurvivePackingAndDecoding) {
    ASSERT_TRUE(result_->ok());
    StationTable stations;
    // Fills the current station's parameter table from the definition.
    ApplyDefAll(stations, Def());
    StationRec& st = stations.Cur();
    for (bool atMax : {true, false}) {
        SCOPED_TRACE(atMax ? "maximum" : "minimum");
        // A new image on each pass, so the minimum pass sees no bytes left from the maximum pass.
        MemoryImage image;
        // ParaMax is the last valid index, so the bound is inclusive.
        for (int k = 0; k <= st.ParaMax; ++k) {
            st.Para[k].Value = atMax ? st.Para[k].MaxValue : st.Para[k].MinValue;
            st.Para[k].WrtFlag = true;
        }
        MakeDwnImage(st, image);
        // Every Value and OrgValue is overwritten with 12345, so a value found at its limit after
        // decoding came from the image.
        for (int k = 0; k <= st.ParaMax; ++k) st.Para[k].Value = st.Para[k].OrgValue = 12345;
        UpLDataConv(st, image);
        for (int k = 0; k <= st.ParaMax; ++k) {
            const ParaRec& p = st.Para[k];
            // An entry without an image offset must keep the marker, because decoding has no bytes
            // for it.
            if (ImageOffset(st, p) < 0) {
                EXPECT_EQ(12345, p.Value) << p.Code.Str();
            } else {
                EXPECT_EQ(atMax ? p.MaxValue : p.MinValue, p.Value) << p.Code.Str();
            }
        }
    }
}

}  // namespace
}  // namespace vq

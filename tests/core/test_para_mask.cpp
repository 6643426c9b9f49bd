/*
 * Checks how the parameter mask is shown and toggled on the form. ParaMaskDisplay shades each
 * parameter block and its value box by whether the entry's bit is set in the DP mask words. It
 * shows change marks only once the station is uploaded, and it honours a lock bit. ToggleBlockMask
 * flips one bit per click and answers locked or bitless blocks through the scripted prompter. Each
 * test edits records through P and St, redisplays, then reads colours, marks and prompts back from
 * the form.
 */
#include <gtest/gtest.h>

#include "FormFixture.h"
#include "core/Messages.h"
#include "params/FormDisplay.h"
#include "params/ParaMask.h"

namespace vq {
namespace {

class ParaMaskTest : public test::FormFixture {
protected:
    CtlRef Block(const std::string& code) { return form.Find(Ctl::block1_para, code); }
    Rgb Shade(const std::string& code) { return form.BackColor(Block(code)); }
    void Click(const std::string& code) { ToggleBlockMask(prog, prompts, form, Block(code).index); }
    // Masks the bit of a parameter through its mask word.
    void Mask(const std::string& code) {
        const ParaRec& p = P(code);
        // The mask word's code is "DP" plus the word index padded to two digits, so index 3 gives
        // "DP03" and 12 gives "DP12"; the bit set here is what the next ParaMaskDisplay reads.
        P("DP" + std::string(p.WordIdx < 10 ? "0" : "") + std::to_string(p.WordIdx)).Value |= 1 << p.BitNo;
    }
};

TEST_F(ParaMaskTest, ShadesByTheMaskWordsAndMarksOnlyAfterUpload) {
    // Copying every Value to OrgValue makes all entries match the controller, so after the upload
    // below only ":::I" differs and carries a change mark.
    for (int k = 0; k <= St().ParaMax; ++k) St().Para[k].OrgValue = St().Para[k].Value;
    Mask(":::P");
    P(":::I").Value = 99;  // differs from what the controller holds
    ParaMaskDisplay(prog, form);
    EXPECT_EQ(30, St().DispCount) << "DISP_1 to DISP_30, no DISP_31";
    EXPECT_EQ(colour::kDarkCyan, Shade(":::P"));
    EXPECT_EQ(colour::kLightGrey, form.BackColor(Box(":::P")));
    EXPECT_EQ(colour::kLightCyan, Shade(":::I"));
    EXPECT_EQ(colour::kWhite, form.BackColor(Box(":::I")));
    EXPECT_EQ(colour::kLightYellow, Shade("DP03")) << "a mask word has no mask bit";
    for (int i = 0; i < form.Count(Ctl::ChangMark); ++i) EXPECT_FALSE(form.Visible({Ctl::ChangMark, i}));

    St().UpLoaded = true;
    ParaMaskDisplay(prog, form);
    EXPECT_TRUE(form.Visible({Ctl::ChangMark, Block(":::I").index}));
    EXPECT_FALSE(form.Visible({Ctl::ChangMark, Block(":::P").index}));
}

TEST_F(ParaMaskTest, LockBitOfTheLastWordFound) {
    Mask(":::P");
    // 0x8000 is bit 15 of DP30, the last mask word; with it set the masked ":::P" is shaded as
    // unmasked and a click changes no DispWord.
    P("DP30").Value = 0x8000;
    ParaMaskDisplay(prog, form);
    EXPECT_EQ(colour::kLightCyan, Shade(":::P"));
    EXPECT_EQ(colour::kWhite, form.BackColor(Box(":::P")));
    const auto words = St().DispWord;
    prompts.Expect(Msg(msg::kMaskLocked), Answer::Ok);
    Click(":::I");
    EXPECT_EQ(words, St().DispWord);
    EXPECT_TRUE(prompts.AllConsumed());

    // With DISP_30 gone the last word is DISP_29, whose lock bit is clear.
    P("DP30").Name.Set("NOT_A_MASK");
    ParaMaskDisplay(prog, form);
    EXPECT_EQ(29, St().DispCount);
    EXPECT_EQ(colour::kDarkCyan, Shade(":::P"));
}

TEST_F(ParaMaskTest, AClickTogglesTheSharedBitOnceForTheWholeGroup) {
    // ":::I" shares the bit of ":::P".
    P(":::I").WordIdx = P(":::P").WordIdx;
    P(":::I").BitNo = P(":::P").BitNo;
    ParaMaskDisplay(prog, form);
    const int w = P(":::P").WordIdx;
    // Either member of the group flips the one shared bit: this click sets it for both blocks, and
    // the click on ":::P" below clears it again.
    Click(":::I");
    EXPECT_EQ(1 << P(":::P").BitNo, St().DispWord[w]);
    EXPECT_EQ(colour::kDarkCyan, Shade(":::P"));
    EXPECT_EQ(colour::kDarkCyan, Shade(":::I"));
    EXPECT_EQ(colour::kLightGrey, form.BackColor(Box(":::I")));
    // The word reaches its box and its Value, not a write mark.
    EXPECT_EQ(St().DispWord[w], P("DP03").Value);
    EXPECT_EQ("0002", Shown("DP03"));
    EXPECT_FALSE(P("DP03").WrtFlag);
    Click(":::P");
    EXPECT_EQ(0, St().DispWord[w]);
    EXPECT_EQ(colour::kLightCyan, Shade(":::P"));
    EXPECT_EQ(colour::kLightCyan, Shade(":::I"));
    EXPECT_EQ("0000", Shown("DP03"));
}

TEST_F(ParaMaskTest, NoMaskBitAndOutOfRangeEntries) {
    // A word index or bit number outside the mask words is no mask bit at all.
    P(":::P").WordIdx = 40;
    P(":::I").BitNo = 16;
    ParaMaskDisplay(prog, form);
    for (const char* code : {":::P", ":::I", "PL05"}) {
        prompts.Expect(Msg(msg::kNoMaskBit), Answer::Ok);
        Click(code);
        EXPECT_EQ(colour::kLightCyan, Shade(code)) << code;
    }
    EXPECT_EQ(0, St().DispWord[0]);
    EXPECT_TRUE(prompts.AllConsumed());
}

TEST_F(ParaMaskTest, ABlockOfNoFamilyTogglesButKeepsItsColours) {
    // A shade that is none of the mask colours leaves the block outside the repainting; the click
    // still sets the bit in DispWord.
    const Rgb grey{128, 128, 128};
    form.SetBackColor(Block(":::P"), grey);
    Click(":::P");
    const int w = P(":::P").WordIdx;
    EXPECT_EQ(1 << P(":::P").BitNo, St().DispWord[w]);
    EXPECT_EQ(grey, Shade(":::P"));
    EXPECT_EQ(colour::kWhite, form.BackColor(Box(":::P")));
}

TEST_F(ParaMaskTest, TogglingTheLockBitLocksTheMask) {
    Mask(":::P");
    ParaMaskDisplay(prog, form);
    // Pointing ":::I" at bit 15 of word 30 makes its click set the lock bit itself.
    P(":::I").WordIdx = 30;
    P(":::I").BitNo = 15;
    Click(":::I");
    EXPECT_TRUE(MaskLocked(St()));
    EXPECT_EQ(colour::kDarkCyan, Shade(":::P")) << "others keep their shade until the next display";
    ParaMaskDisplay(prog, form);
    EXPECT_EQ(colour::kLightCyan, Shade(":::P"));
}

TEST_F(ParaMaskTest, CommunicationMarksKeptOnceAfterAModbusDownload) {
    St().UpLoaded = true;
    P("STNO").Value = 9;
    // MbLockIdx holds up to four entry indices, -1 for none; a listed entry's mark is left as it
    // was by this display and the list is cleared, so only the second display shows the mark of
    // STNO.
    prog.settings.MbLockIdx = {static_cast<std::int16_t>(K("STNO")), -1, -1, -1};
    ParaMaskDisplay(prog, form);
    const CtlRef mark{Ctl::ChangMark, Block("STNO").index};
    EXPECT_FALSE(form.Visible(mark)) << "left as it was";
    EXPECT_EQ((std::array<std::int16_t, 4>{-1, -1, -1, -1}), prog.settings.MbLockIdx);
    ParaMaskDisplay(prog, form);
    EXPECT_TRUE(form.Visible(mark));
}

}  // namespace
}  // namespace vq

#pragma once

#include <gtest/gtest.h>

#include <string>

#include "FakeParaForm.h"
#include "ScriptedPrompter.h"
#include "core/Program.h"
#include "loader/DefLoader.h"
#include "params/Lookups.h"

namespace vq::test {

// The program's own definition loaded into every station, the form's controls as plain state, and
// scripted message boxes: the parameter front end's logic without a window.
class FormFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static const DefReadResult file = ReadDefinitionFile(VQ_SOURCE_DIR "/data/VQMM512.dat");
        ASSERT_TRUE(file.ok());
        ApplyDefAll(prog.stations, file.def);
        prog.settings.MsgTitle = "VQ Loader";
        for (int i = 0; i < kMsgCount; ++i)
            prog.MsgText[static_cast<std::size_t>(i)] = "message " + std::to_string(i);
    }

    StationRec& St() { return prog.Cur(); }
    int K(const std::string& code) {
        const int k = ParaIndexByCode(St(), code);
        EXPECT_FALSE(IsAbsent(St(), k)) << code;
        return k;
    }
    ParaRec& P(const std::string& code) { return St().Para[static_cast<std::size_t>(K(code))]; }
    CtlRef Box(const std::string& code) { return form.Find(Ctl::Text1, code); }
    CtlRef List(const std::string& code) { return form.Find(Ctl::Combo1, code); }
    std::string Shown(const std::string& code) { return form.Text(Box(code)); }

    static std::string Msg(int n) { return "message " + std::to_string(n); }

    Program prog;
    FakeParaForm form;
    ScriptedPrompter prompts;
};

}  // namespace vq::test

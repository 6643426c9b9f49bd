/*
 * Gives each test a Program whose stations all carry the definition file's parameters, a
 * FakeParaForm and a ScriptedPrompter, plus helpers that find a parameter or its control by code.
 * SetUp must run before any helper, since K and P look the code up in the current station. Now
 * snapshots the form and the station so a test can compare states with ==.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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
        // The result is static, so the file is read once per test process; ASSERT_TRUE ends SetUp
        // early when the read failed.
        static const DefReadResult file = ReadDefinitionFile(VQ_SOURCE_DIR "/data/VQMM512.dat");
        ASSERT_TRUE(file.ok());
        ApplyDefAll(prog.stations, file.def);
        prog.settings.MsgTitle = "VQ Loader";
        // Numbered message texts let Msg(n) name the exact text a prompt should show.
        for (int i = 0; i < kMsgCount; ++i)
            prog.MsgText[static_cast<std::size_t>(i)] = "message " + std::to_string(i);
    }

    StationRec& St() { return prog.Cur(); }
    int K(const std::string& code) {
        const int k = ParaIndexByCode(St(), code);
        // The code goes into the failure message, so a missing parameter is named.
        EXPECT_FALSE(IsAbsent(St(), k)) << code;
        return k;
    }
    ParaRec& P(const std::string& code) { return St().Para[static_cast<std::size_t>(K(code))]; }
    CtlRef Box(const std::string& code) { return form.Find(Ctl::Text1, code); }
    CtlRef List(const std::string& code) { return form.Find(Ctl::Combo1, code); }
    std::string Shown(const std::string& code) { return form.Text(Box(code)); }

    static std::string Msg(int n) { return "message " + std::to_string(n); }

    // Everything the form holds and the station's values: what a load or save may change.
    struct FormState {
        std::vector<std::string> texts;
        std::vector<int> lists;
        std::vector<bool> buttons;
        std::vector<std::int32_t> values;
        std::vector<bool> marks;
        bool operator==(const FormState&) const = default;
    };
    FormState Now() {
        FormState s;
        for (Ctl a : {Ctl::Text1, Ctl::Time_h, Ctl::Time_m})
            for (int i = 0; i < form.Count(a); ++i) s.texts.push_back(form.Text({a, i}));
        for (int i = 0; i < form.Count(Ctl::Combo1); ++i) s.lists.push_back(form.ListIndex(i));
        for (Ctl a : {Ctl::OnButton, Ctl::OffButton})
            for (int i = 0; i < form.Count(a); ++i) s.buttons.push_back(form.Value({a, i}));
        // Entries 0 to ParaMax inclusive are recorded, each value with its WrtFlag.
        for (int k = 0; k <= St().ParaMax; ++k) {
            s.values.push_back(St().Para[k].Value);
            s.marks.push_back(St().Para[k].WrtFlag);
        }
        return s;
    }

    Program prog;
    FakeParaForm form;
    ScriptedPrompter prompts;
};

}  // namespace vq::test

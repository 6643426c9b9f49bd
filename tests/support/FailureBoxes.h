#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ScriptedPrompter.h"
#include "comm/ProtocolEngine.h"
#include "core/Messages.h"
#include "core/Program.h"

namespace vq::test {

// One failing run of an engine operation, for the tables of the messages an engine shows.
struct FailureRun {
    const char* name;
    int failFrom;     // requests from this one on get no reply; -1: all answered
    bool breakFirst;  // Break pressed before the run, confirmed at the first question
    std::function<void()> run;
    std::vector<int> boxes;          // message numbers in the order shown, each answered OK
    const char* lastLine = nullptr;  // what the last box adds: what the controller may now hold
};

// The failures both engines have, on a region of at least two exchanges whose download writes from
// its first exchange on (own protocol: a marked first word, writesFirst) or reads it back first
// (MODBUS), with a controller that never reports the FIX as done.
inline std::vector<FailureRun> EngineFailureRuns(ProtocolEngine& engine, bool writesFirst) {
    const auto upload = [&engine] { EXPECT_FALSE(engine.UpL()); };
    const auto download = [&engine] { EXPECT_NE(0, engine.DwnL(true)); };
    const auto fix = [&engine] { engine.Fix(); };
    const auto model = [&engine] { (void)engine.ReadModel(); };
    const char* part = writesFirst ? kPartWritten : nullptr;
    return {
        {"upload, second exchange without reply", 1, false, upload, {msg::kCommError}},
        {"upload stopped", -1, true, upload, {msg::kBreakQuestion, msg::kStopped}},
        {"download, first exchange without reply", 0, false, download, {msg::kCommError}, part},
        {"download stopped", -1, true, download, {msg::kBreakQuestion, msg::kStopped}, part},
        {"FIX command without reply", 0, false, fix, {msg::kCommError}, kNotStored},
        {"FIX poll without reply", 2, false, fix, {msg::kCommError}, kNotStored},
        {"FIX never done", -1, false, fix, {msg::kFixNotDone}, kNotStored},
        {"model read without reply", 0, false, model, {msg::kCommError}},
    };
}

// Runs r against the scripted boxes; the prompter must watch the engine's port. The Break question
// comes while the line is still in use; the box that tells the outcome only once it is closed.
inline void ExpectBoxesWithThePortClosedAtTheEnd(const FailureRun& r, const Program& prog,
                                                 ScriptedPrompter& prompts) {
    prompts.shown.clear();
    prompts.portOpenAtBox.clear();
    for (std::size_t i = 0; i < r.boxes.size(); ++i) {
        const bool last = i + 1 == r.boxes.size();
        prompts.Expect(prog.Msg(r.boxes[i]) + (last && r.lastLine ? std::string("\r\n") + r.lastLine : ""),
                       Answer::Ok);
    }
    r.run();
    ASSERT_EQ(r.boxes.size(), prompts.portOpenAtBox.size());
    EXPECT_FALSE(prompts.portOpenAtBox.back());
    EXPECT_TRUE(prompts.AllConsumed());
}

}  // namespace vq::test

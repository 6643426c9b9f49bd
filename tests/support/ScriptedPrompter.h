#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Prompter.h"
#include "platform/SerialPort.h"

namespace vq::test {

// Answers message boxes from a script and records every box shown. A box the script does not
// expect (or one whose text differs from the expected) fails the test. With a port watched, each box
// also records whether that port was open while the box was up.
class ScriptedPrompter final : public Prompter {
public:
    struct Step {
        std::optional<std::string> text;  // nullopt: any text
        Answer answer = Answer::Ok;
    };

    ScriptedPrompter() = default;
    ScriptedPrompter(std::initializer_list<Step> steps) : script_(steps) {}

    void Expect(std::optional<std::string> text, Answer answer) {
        script_.push_back({std::move(text), answer});
    }
    void WatchPort(const SerialPort& port) { port_ = &port; }

    Answer Ask(const Prompt& prompt) override {
        if (onShow) onShow(prompt);
        shown.push_back(prompt);
        if (port_) portOpenAtBox.push_back(port_->IsOpen());
        if (script_.empty()) {
            ADD_FAILURE() << "unexpected message box: \"" << prompt.text << "\"";
            return prompt.buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
        }
        const Step step = script_.front();
        script_.pop_front();
        if (step.text) {
            EXPECT_EQ(*step.text, prompt.text);
        }
        return step.answer;
    }

    [[nodiscard]] bool AllConsumed() const { return script_.empty(); }

    std::vector<Prompt> shown;
    std::vector<bool> portOpenAtBox;  // one per box shown, while a port is watched
    // Called as each box comes up: what the windows show at that moment.
    std::function<void(const Prompt&)> onShow;

private:
    std::deque<Step> script_;
    const SerialPort* port_ = nullptr;
};

}  // namespace vq::test

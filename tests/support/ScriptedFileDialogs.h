#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileDialogs.h"

namespace vq::test {

// Answers open and save dialogs from a script (a path, or nullopt for Cancel) and records what each
// was asked with. A dialog the script does not expect fails the test and is cancelled.
class ScriptedFileDialogs final : public FileDialogs {
public:
    enum class Kind { Open, Save };
    struct Asked {
        Kind kind;
        FileDialogRequest request;
    };

    void Expect(Kind kind, std::optional<std::string> answer) { script_.push_back({kind, std::move(answer)}); }

    std::optional<std::string> Open(const FileDialogRequest& request) override { return Next(Kind::Open, request); }
    std::optional<std::string> Save(const FileDialogRequest& request) override { return Next(Kind::Save, request); }

    [[nodiscard]] bool AllConsumed() const { return script_.empty(); }

    std::vector<Asked> asked;

private:
    struct Step {
        Kind kind;
        std::optional<std::string> answer;
    };

    std::optional<std::string> Next(Kind kind, const FileDialogRequest& request) {
        asked.push_back({kind, request});
        if (script_.empty() || script_.front().kind != kind) {
            ADD_FAILURE() << "unexpected " << (kind == Kind::Open ? "open" : "save") << " dialog";
            return std::nullopt;
        }
        const Step step = script_.front();
        script_.pop_front();
        return step.answer;
    }

    std::deque<Step> script_;
};

}  // namespace vq::test

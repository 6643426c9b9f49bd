#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ScriptedFileDialogs.h"
#include "TempFolder.h"
#include "core/LastFolderDialogs.h"

namespace vq {
namespace {

using Kind = test::ScriptedFileDialogs::Kind;

// Each dialog in turn: the folder it must start in, after what the one before it answered, and its
// own answer.
TEST(LastFolderDialogs, EachDialogStartsInTheFolderOfTheLastFileChosen) {
    test::TempFolder temp;
    const std::string a = (temp / "a").string();
    const std::string b = (temp / "b b").string();
    std::filesystem::create_directory(a);
    std::filesystem::create_directory(b);
    const std::string documents = "/home/tech/Documents";
    const struct {
        const char* what;
        Kind kind;
        std::optional<std::string> answer;
        std::string startedIn;
    } steps[] = {
        {"the first time, as asked", Kind::Open, std::nullopt, documents},
        {"a Cancel changes nothing", Kind::Save, a + "/x.vqm", documents},
        {"a file saved", Kind::Open, b + "/y.vqm", a},
        {"a file opened", Kind::Save, a + "/new.vqm", b},
        {"a name typed in another folder", Kind::Save, std::nullopt, a},
    };
    test::ScriptedFileDialogs scripted;
    LastFolderDialogs dialogs(scripted);
    const FileDialogRequest request{documents, "Parameter files|*.vqm", {}, "vqm"};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        scripted.Expect(step.kind, step.answer);
        const std::optional<std::string> got =
            step.kind == Kind::Open ? dialogs.Open(request) : dialogs.Save(request);
        EXPECT_EQ(step.answer, got);
        const FileDialogRequest& asked = scripted.asked.back().request;
        EXPECT_EQ(step.startedIn, asked.initDir);
        EXPECT_EQ(request.filter, asked.filter);
        EXPECT_EQ(request.defaultSuffix, asked.defaultSuffix);
    }

    // Its folder gone, the next dialog starts where the request says.
    std::filesystem::remove(a);
    scripted.Expect(Kind::Open, std::nullopt);
    (void)dialogs.Open(request);
    EXPECT_EQ(documents, scripted.asked.back().request.initDir);
    EXPECT_TRUE(scripted.AllConsumed());
}

}  // namespace
}  // namespace vq

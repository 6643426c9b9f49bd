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

// Each dialog in turn: the kind of file it asks for, the folder it must start in after what the ones
// before it answered, and its own answer. Parameter files and reports go through one object, each
// kind with a folder of its own.
TEST(LastFolderDialogs, EachDialogStartsInTheFolderOfTheLastFileOfItsKind) {
    test::TempFolder temp;
    const std::string a = (temp / "a").string();
    const std::string b = (temp / "b b").string();
    std::filesystem::create_directory(a);
    std::filesystem::create_directory(b);
    const std::string documents = "/home/tech/Documents";
    const FileDialogRequest para{FileKind::ParameterFile, documents, "Parameter files|*.vqm", {}};
    const FileDialogRequest report{FileKind::Report, documents, "Report text|*.txt", {}};
    const struct {
        const char* what;
        Kind kind;
        const FileDialogRequest& request;
        std::optional<std::string> answer;
        std::string startedIn;
    } steps[] = {
        {"the first time, as asked", Kind::Open, para, std::nullopt, documents},
        {"a Cancel changes nothing", Kind::Save, para, a + "/x.vqm", documents},
        {"a file saved", Kind::Open, para, b + "/y.vqm", a},
        {"a file opened", Kind::Save, para, a + "/new.vqm", b},
        {"another kind of file, as asked", Kind::Save, report, b + "/r.txt", documents},
        {"its own folder", Kind::Save, report, std::nullopt, b},
        {"a name typed in another folder", Kind::Save, para, std::nullopt, a},
    };
    test::ScriptedFileDialogs scripted;
    LastFolderDialogs dialogs(scripted);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        scripted.Expect(step.kind, step.answer);
        const std::optional<std::string> got =
            step.kind == Kind::Open ? dialogs.Open(step.request) : dialogs.Save(step.request);
        EXPECT_EQ(step.answer, got);
        const FileDialogRequest& asked = scripted.asked.back().request;
        EXPECT_EQ(step.startedIn, asked.initDir);
        EXPECT_EQ(step.request.filter, asked.filter);
        EXPECT_EQ(step.request.kind, asked.kind);
    }

    // Its folder gone, the next dialog starts where the request says.
    std::filesystem::remove(a);
    scripted.Expect(Kind::Open, std::nullopt);
    (void)dialogs.Open(para);
    EXPECT_EQ(documents, scripted.asked.back().request.initDir);
    EXPECT_TRUE(scripted.AllConsumed());
}

}  // namespace
}  // namespace vq

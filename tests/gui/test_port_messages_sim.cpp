#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTest>

#include "ProgramOnSim.h"
#include "app/ui/ConditionsDialog.h"
#include "app/ui/MainWindow.h"
#include "app/ui/SerialMenu.h"
#include "core/Messages.h"

namespace vq {
namespace {

// The whole program with MODBUS, the simulator on COM1 and nothing at all where COM2 points: the
// boxes tell which port was tried and why it could not be opened, in the shipped message file's words.
class PortMessages : public ::testing::Test, protected test::ProgramOnSim {
protected:
    void SetUp() override {
        missing = dir.filePath(QStringLiteral("no-such-device"));
        qputenv("VQ_COM2", missing.toLocal8Bit());
        StartProgram(true);
        if (HasFatalFailure()) return;
        host->MainForm()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host->MainForm()));
    }

    void TearDown() override {
        StopProgram();
        qunsetenv("VQ_COM2");
    }

    void ChoosePort(int n) {
        host->MainForm()->ComMenu().mnuComPortN[static_cast<std::size_t>(n - 1)]->trigger();
    }

    QString missing;
};

TEST_F(PortMessages, NameThePortAndWhyItCouldNotBeOpened) {
    MainWindow& main = *host->MainForm();
    const std::string cannotOpen = "COM2 (" + missing.toStdString() + "): No such file or directory";

    ChoosePort(2);
    prompts.Expect(prog.Msg(msg::kModelNotAccepted) + "\r\n" + cannotOpen, Answer::Ok);
    QTest::mouseClick(host->Conditions()->Command1(), Qt::LeftButton);
    ASSERT_TRUE(prompts.AllConsumed());
    EXPECT_EQ(ChildKind::Conditions, main.ActiveChildKind());
    EXPECT_EQ(std::nullopt, prompts.shown.back().title);

    ChoosePort(1);
    QTest::mouseClick(host->Conditions()->Command1(), Qt::LeftButton);
    ASSERT_EQ(ChildKind::ParameterForm, main.ActiveChildKind());

    ChoosePort(2);
    prompts.Expect(prog.Msg(msg::kUploadModbus), Answer::Ok);
    prompts.Expect(prog.Msg(msg::kCommError) + "\r\n" + cannotOpen, Answer::Ok);
    main.DoUpL();
    EXPECT_TRUE(prompts.AllConsumed());
    EXPECT_FALSE(prog.Cur().UpLoaded);
}

}  // namespace
}  // namespace vq

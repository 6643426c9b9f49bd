/*
 * Runs model selection against the simulator serving the program's definition file, once per
 * protocol and model code. A 100 ms QTimer calls the chosen protocol's timer procedure so the
 * engine's read can make progress while SelectModelDef waits. Each case checks the result, the
 * code the station keeps, whether the definition loaded (station 200 then has ParaMax 424), that
 * Quiet is cleared and that the main window is enabled again at the end.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "ScriptedPrompter.h"
#include "SimProcess.h"
#include "core/MainWindowHandle.h"
#include "comm/AdjEngine.h"
#include "comm/ModbusEngine.h"
#include "comm/ProtocolTick.h"
#include "comm/ui/ProgressDialog.h"
#include "loader/ModelSelect.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSerialPort.h"

namespace vq {
namespace {

class NoWindow final : public MainWindowHandle {
public:
    // Appends "+" or "-" for each change, so the string keeps the order of the changes.
    void SetMainEnabled(bool enabled) override { enabledChanges += enabled ? "+" : "-"; }
    void SetBusyCursor(bool) override {}
    std::string enabledChanges;
};

struct SelectCase {
    const char* name;
    bool modbus;
    const char* answer;  // the controller's model code; nullptr: it does not answer
    bool hiddenKey;      // F9 held on the OK button
    // Unknown codes and forced loads keep "::::", and a failed read keeps four spaces.
    const char* model;   // the code the station keeps
    ModelSelectResult result;
};

void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

// Model selection through the protocol timer's tick and the chosen engine, against the simulator
// serving the program's own definition file.
class ModelSelectSim : public ::testing::TestWithParam<SelectCase> {};

TEST_P(ModelSelectSim, CodeDecidesWhatIsLoaded) {
    const SelectCase& c = GetParam();
    test::SimProcess sim;
    QStringList args{QStringLiteral("--definition"), QStringLiteral(VQ_SOURCE_DIR "/data/VQMM512.dat")};
    // The no-answer cases make every request go unanswered instead of serving a model code.
    if (c.answer) args << QStringLiteral("--model") << QString::fromLatin1(c.answer);
    else args << QStringLiteral("--fault") << QStringLiteral("no-reply always");
    ASSERT_TRUE(sim.Start(args));
    qputenv("VQ_COM1", sim.Device().toLocal8Bit());

    Program prog;
    prog.settings.MsgTitle = "VQ Loader";
    prog.settings.StartDir = VQ_SOURCE_DIR "/data";
    prog.settings.HiddenKeyDown = c.hiddenKey;
    test::ScriptedPrompter prompts;  // a failed read is quiet: no box at all
    QtClock clock;
    QtSerialPort port;
    ProgressDialog progress(prog);
    // The engine and the timer procedure follow the same flag, so ticks always drive the engine
    // that was built.
    std::unique_ptr<ProtocolEngine> engine;
    if (c.modbus) engine = std::make_unique<ModbusEngine>(prog, port, clock, prompts);
    else engine = std::make_unique<AdjEngine>(prog, port, clock, prompts);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (c.modbus) ModTimerProc(prog, *engine, progress, prompts);
        else AdjTimerProc(prog, *engine, progress, prompts);
    });
    tick.start(100);
    NoWindow window;

    EXPECT_EQ(c.result, SelectModelDef(prog, prompts, clock, window));
    EXPECT_EQ(c.model, prog.Cur().Model.Str());
    const bool loaded = c.result == ModelSelectResult::Loaded;
    EXPECT_EQ(loaded, prog.settings.DefLoaded);
    // Station 200's ParaMax is 424 only when the definition file was loaded.
    EXPECT_EQ(loaded ? 424 : 0, prog.stations[200].ParaMax);
    EXPECT_FALSE(prog.settings.Quiet);
    // The last change must re-enable the window, whatever the result.
    EXPECT_EQ('+', window.enabledChanges.back());
    // Clears the port variable so later tests cannot pick up this simulator's device.
    qunsetenv("VQ_COM1");
}

// A lower-case code is kept and loaded as it is, an unknown code loads under "::::", and F9 makes
// a silent controller load under "::::" instead of nothing.
INSTANTIATE_TEST_SUITE_P(
    Codes, ModelSelectSim,
    ::testing::Values(
        SelectCase{"ModbusM512", true, "M512", false, "M512", ModelSelectResult::Loaded},
        SelectCase{"ModbusLowerCase", true, "m512", false, "m512", ModelSelectResult::Loaded},
        SelectCase{"ModbusOtherCode", true, "ABCD", false, "::::", ModelSelectResult::Loaded},
        SelectCase{"ModbusNoAnswer", true, nullptr, false, "    ", ModelSelectResult::NothingLoaded},
        SelectCase{"ModbusNoAnswerF9", true, nullptr, true, "::::", ModelSelectResult::Loaded},
        SelectCase{"OwnM512", false, "M512", false, "M512", ModelSelectResult::Loaded},
        SelectCase{"OwnOtherCode", false, "VQ7A", false, "::::", ModelSelectResult::Loaded},
        SelectCase{"OwnNoAnswer", false, nullptr, false, "    ", ModelSelectResult::NothingLoaded},
        SelectCase{"OwnNoAnswerF9", false, nullptr, true, "::::", ModelSelectResult::Loaded}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vq

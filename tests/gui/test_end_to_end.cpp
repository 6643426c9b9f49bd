#include <gtest/gtest.h>

#include <QPushButton>

#include "FakeClock.h"
#include "ProgramOnSim.h"
#include "app/ui/MainWindow.h"
#include "comm/DownloadImage.h"
#include "comm/ProtocolTick.h"
#include "comm/ui/ProgressDialog.h"
#include "loader/ModelSelect.h"
#include "loader/UploadDecode.h"
#include "params/Lookups.h"

namespace vq {
namespace {

// The whole program on the real clock against the simulator serving the program's own definition
// file: start dialogs, the protocol timer's tick, the chosen engine over a pty, the definition file
// and the decoding of an upload.
class EndToEnd : public ::testing::TestWithParam<bool>, protected test::ProgramOnSim {
protected:
    // No box is expected anywhere.
    void SetUp() override { StartProgram(GetParam()); }
    void TearDown() override { StopProgram(); }
};

TEST_P(EndToEnd, IdentifiesTheModelLoadsTheDefinitionAndWrites) {
    EXPECT_EQ(ModelSelectResult::Loaded, SelectModelDef(prog, prompts, clock, *host->MainForm()));
    EXPECT_EQ("M512", prog.Cur().Model.Str());
    EXPECT_TRUE(prog.settings.DefLoaded);
    EXPECT_EQ(prog.Cur().ParaMax, prog.stations[255].ParaMax);

    // One set value written through the tick: only its word goes out with the own protocol, the
    // whole region with MODBUS; either way the controller then holds it.
    StationRec& st = prog.Cur();
    ParaRec* sv = ParaByCode(st, "FNSV");
    ASSERT_NE(nullptr, sv);
    sv->Value = 0x1234;
    sv->WrtFlag = true;
    RequestAndWait(prog, clock, &Transfer::ReqDwnL);
    EXPECT_TRUE(prog.xfer.XferOK);
    EXPECT_FALSE(host->Progress()->IsLoaded());
    EXPECT_EQ((std::vector<std::uint8_t>{0x12, 0x34}), sim.Dump(sv->Adr, sv->Adr + 2));
    EXPECT_EQ(sv->Value, sv->OrgValue);
}

// MODBUS only: the own protocol's full upload, word by word, takes half a minute on the real clock;
// its engine tests cover it.
using EndToEndModbus = EndToEnd;

TEST_P(EndToEndModbus, UploadDecodesTheControllersMemory) {
    ASSERT_EQ(ModelSelectResult::Loaded, SelectModelDef(prog, prompts, clock, *host->MainForm()));
    StationRec& st = prog.Cur();
    const ParaRec* sv1 = ParaByCode(st, ":SV1");
    ASSERT_NE(nullptr, sv1);
    ASSERT_EQ("ok", sim.Command(QStringLiteral("set %1 0fa0").arg(sv1->Adr)));

    RequestAndWait(prog, clock, &Transfer::ReqUpL);
    ASSERT_TRUE(prog.xfer.XferOK);
    UpLDataConv(prog);

    EXPECT_EQ(4000, sv1->Value);
    EXPECT_EQ(4000, sv1->OrgValue);
    int decoded = 0;
    for (int k = 0; k <= st.ParaMax; ++k) {
        const ParaRec& p = st.Para[k];
        // The simulator carries a code text and a serial number of its own.
        const std::string name = p.Name.Trimmed();
        if (ImageOffset(st, p) < 0 || &p == sv1 || name.starts_with("PILC_CODE+") || name == "SERIAL_NO")
            continue;
        ++decoded;
        EXPECT_EQ(p.DefValue, p.Value) << p.Code.Str();
    }
    EXPECT_GT(decoded, 300);
    EXPECT_EQ("VQM512E1-A2B3C-D4E5F6G7", st.PilcText.Str());
    EXPECT_EQ("S260112345", st.SerialText.Str());
}

INSTANTIATE_TEST_SUITE_P(Protocols, EndToEnd, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Modbus" : "Own"; });
INSTANTIATE_TEST_SUITE_P(Protocols, EndToEndModbus, ::testing::Values(true));

}  // namespace
}  // namespace vq

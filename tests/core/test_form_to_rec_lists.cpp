#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FakeParaForm.h"
#include "loader/DefLoader.h"
#include "loader/DefinitionFile.h"
#include "params/EditCommits.h"
#include "params/FormDisplay.h"
#include "params/FormToRec.h"
#include "params/Lookups.h"

namespace vq {
namespace {

// A definition of a few entries (one per line), as a controller of a later firmware may hold its
// lists: with limits beyond the list's items.
struct SmallDefinition {
    explicit SmallDefinition(const std::string& entries) {
        const auto last = std::count(entries.begin(), entries.end(), '\n') - 1;
        const DefReadResult def =
            ParseDefinition(std::to_string(last) + ",\"M512\",72,744,0,0\r\n" + entries);
        EXPECT_TRUE(def.ok()) << def.failure.reason;
        ApplyDefAll(prog.stations, def.def);
    }
    ParaRec& P(const char* code) {
        ParaRec* p = ParaByCode(prog.Cur(), code);
        EXPECT_NE(nullptr, p) << code;
        return p ? *p : prog.Cur().Para[0];
    }
    Program prog;
    test::FakeParaForm form;
};

TEST(FormToRecLists, AValueBeyondTheItemsStaysUntilAnItemIsChosen) {
    SmallDefinition d("\":REV\",\"REV\",3,11,0,3,9,0,9,631,0,0\r\n");
    const int list = d.form.Find(Ctl::Combo1, ":REV").index;
    ASSERT_LT(d.form.ListCount(list), 9);
    ParaRec& p = d.P(":REV");
    p.Value = 8;
    Form1ParaDisplay(d.prog, d.form);
    ASSERT_EQ(d.form.ListCount(list) - 1, d.form.ListIndex(list)) << "shown as the last item";

    FormToRec(d.prog, d.form, false);
    EXPECT_EQ(8, p.Value);
    EXPECT_TRUE(p.WrtFlag);
    Combo1Commit(d.prog, d.form, list);
    EXPECT_EQ(8, p.Value) << "passed through";

    // The shown item chosen: taken by the commit and by the transfer alike.
    for (const bool commit : {true, false}) {
        p.Value = 8;
        Form1ParaDisplay(d.prog, d.form);
        d.form.SetGiven({Ctl::Combo1, list});
        if (commit) {
            Combo1Commit(d.prog, d.form, list);
        } else {
            FormToRec(d.prog, d.form, true);
        }
        EXPECT_EQ(d.form.ListCount(list) - 1, p.Value) << (commit ? "commit" : "transfer");
    }
}

// A decimal point of 3 in a list of 0 to 2 shows as 2, yet the texts are drawn with 3 decimals: the
// transfer reads them under the same decimal point, so each keeps the value it stands for.
TEST(FormToRecLists, TextsAreReadUnderTheDecimalPointTheyWereDrawnWith) {
    SmallDefinition d(
        "\":PVD\",\"DP_POS\",4,0,0,14,8,0,3,655,0,0\r\n"
        "\":PVB\",\"SV_LIM_L\",9,0,0,14,6,-1999,9999,378,0,0\r\n");
    d.P(":PVD").Value = 3;
    d.P(":PVB").Value = -503;
    Form1ParaDisplay(d.prog, d.form);
    ASSERT_EQ(2, d.form.ListIndex(d.form.Find(Ctl::Combo1, ":PVD").index));
    ASSERT_EQ("-0.503", d.form.Text(d.form.Find(Ctl::Text1, ":PVB")));

    FormToRec(d.prog, d.form, false);
    EXPECT_EQ(3, d.P(":PVD").Value);
    EXPECT_EQ(-503, d.P(":PVB").Value);
    EXPECT_TRUE(d.P(":PVB").WrtFlag);
    EXPECT_FALSE(d.prog.rangeErrors.RngErrFlag) << d.prog.rangeErrors.RngErrText;
}

}  // namespace
}  // namespace vq

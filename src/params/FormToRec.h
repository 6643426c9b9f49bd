#pragma once

#include <string>
#include <vector>

#include "core/Program.h"
#include "params/ParaFormControls.h"

namespace vq {

// The whole form into the current station's record in one pass: every visible editor whose tag
// names a parameter gives it its Value. In the collecting mode (quiet false) the pass stores and
// marks for writing every value it accepts and reports the others without storing them: a line each
// in RngErrText (RngErrFlag), and for text boxes an entry in the station's row of RngErrList. So a
// No to the report leaves the record as the controller holds it. The pass never stops half-way: a
// text that does not convert leaves its parameter as it was and unmarked (reported when collecting).
// The callers clear the write marks first; the pass clears none.
//
// In the quiet mode (a parameter file loaded) a text box's value outside its limits is stored at the
// limit, and the pass returns each box it so took; lists and times are stored as they stand. A box
// nobody gave since the form showed the record keeps the value it stands for, also one outside its
// limits, as the other entries do (a download reports it). The collecting mode returns nothing.
struct TakenAtLimit {
    int box = 0;       // Text1 index
    int k = 0;         // its parameter
    std::string text;  // what the box showed
};
std::vector<TakenAtLimit> FormToRec(Program& prog, ParaFormControls& form, bool quiet);

// With MODBUS the communication parameters are never written from the form: the controller keeps
// its own "STNO", ":COM", "COM1", ":SCC" (remembered in MbLockIdx for the next mask display) and its
// protocol choice "PCOL", which the form shows read-only.
void ExcludeComParas(Program& prog);

// One line of the range report: blank, asterisk, quote, the caption of the parameter's first block
// (or its code without one), tail, CR LF.
void AddRangeErrMsg(Program& prog, const ParaFormControls& form, const std::string& code,
                    const std::string& tail);

}  // namespace vq

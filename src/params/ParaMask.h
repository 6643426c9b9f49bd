#pragma once

#include <vector>

#include "core/Program.h"
#include "params/ParaFormControls.h"
#include "platform/Prompter.h"

namespace vq {

// The controller's parameter mask on the form: a block is drawn light while its parameter is shown,
// dark while it is masked, and its editors grey; bit 15 of the last mask word found locks the mask.

// The mask bit of an entry, if it has one: a word index of 0 to 31 and a bit number of 0 to 15,
// not both 0. An entry outside those ranges has none, so no index outside DispWord is ever used.
[[nodiscard]] bool HasMaskBit(const ParaRec& p);

// The mask is locked: bit 15 of DispWord(DispCount).
[[nodiscard]] bool MaskLocked(const StationRec& st);

// Full display: the mask words from DISP_1 on, every block's shade and its editors' background, the
// change marks (hidden before the station's first upload; those of the communication entries a
// MODBUS download left unwritten stay as they are, once) and the unit captions of every block.
void ParaMaskDisplay(Program& prog, ParaFormControls& form);

// One block to the light or dark shade of its colour family, and its editors white or grey. A block
// whose colour belongs to no family is left as it is, and so are its editors.
void LabelMaskColorSet(ParaFormControls& form, int block, bool shown);

// Every editor tagged code (text boxes, time pairs, lists; hidden ones too) white or grey.
void EditBackColorSet(ParaFormControls& form, const std::string& code, bool shown);

// The blocks whose parameters share the mask bit of block `index` (all without a mask bit when it
// has none), in the order of the parameters, then of the blocks.
[[nodiscard]] std::vector<int> Block_Group(const StationRec& st, const ParaFormControls& form, int index);

// A click on a block: one toggle of the shared bit for the whole group, every block of it recoloured;
// kMaskLocked when the mask is locked, kNoMaskBit when the parameter has no mask bit.
void ToggleBlockMask(Program& prog, Prompter& prompter, ParaFormControls& form, int index);

}  // namespace vq

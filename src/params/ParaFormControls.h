#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "params/FormLayout.h"

namespace vq {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// The colours the form's blocks and editors take.
namespace colour {
inline constexpr Rgb kLightCyan{192, 255, 255};
inline constexpr Rgb kDarkCyan{0, 192, 192};
inline constexpr Rgb kLightGreen{192, 255, 192};
inline constexpr Rgb kDarkGreen{0, 192, 0};
inline constexpr Rgb kLightYellow{255, 255, 192};
inline constexpr Rgb kDarkYellow{192, 192, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kLightGrey{224, 224, 224};
}  // namespace colour

// The shade a block has when the form is built: the communication blocks and the mask words are of
// the yellow family, all others of the cyan.
[[nodiscard]] inline Rgb StartShade(const FormBlock& block) {
    const bool yellow = block.tab == kCommunicationTab || block.tab == kMaskFrame;
    return yellow ? colour::kLightYellow : colour::kLightCyan;
}

// The parameter form's control arrays as the logic sees them: the display, the commits, the mask,
// the transfer into the record and the parameter files work through this and never touch a
// window, so they are tested without one. Elements are addressed by array and index as in the
// form's table; what stands where (tags, TabIndex) comes from the table itself.
//
// Visible is a control's own flag: a control on a tab that is not shown still counts as visible.
class ParaFormControls {
public:
    virtual ~ParaFormControls() = default;

    [[nodiscard]] const FormLayout& Layout() const { return TheFormLayout(); }
    [[nodiscard]] int Count(Ctl array) const { return Layout().Count(array); }
    [[nodiscard]] std::string Tag(CtlRef ref) const { return Layout().Tag(ref); }
    [[nodiscard]] int TabIndex(CtlRef ref) const { return Layout().TabIndex(ref); }
    // The form's own Tag, by which the commands recognise the parameter form.
    [[nodiscard]] static std::string FormTag() { return "Form1"; }

    [[nodiscard]] virtual bool Visible(CtlRef ref) const = 0;
    virtual void SetVisible(CtlRef ref, bool visible) = 0;
    [[nodiscard]] virtual bool Enabled(CtlRef ref) const = 0;
    virtual void SetEnabled(CtlRef ref, bool enabled) = 0;

    // Text boxes: Text1, Time_h, Time_m, PILC.
    [[nodiscard]] virtual std::string Text(CtlRef ref) const = 0;
    virtual void SetText(CtlRef ref, const std::string& text) = 0;
    // Labels and option buttons.
    [[nodiscard]] virtual std::string Caption(CtlRef ref) const = 0;
    virtual void SetCaption(CtlRef ref, const std::string& caption) = 0;
    [[nodiscard]] virtual std::string ToolTip(CtlRef ref) const = 0;
    virtual void SetToolTip(CtlRef ref, const std::string& tip) = 0;
    [[nodiscard]] virtual Rgb BackColor(CtlRef ref) const = 0;
    virtual void SetBackColor(CtlRef ref, Rgb colour) = 0;

    // Combo1 element i: the selected position, -1 for none.
    [[nodiscard]] virtual int ListIndex(int i) const = 0;
    virtual void SetListIndex(int i, int index) = 0;
    [[nodiscard]] virtual int ListCount(int i) const = 0;

    // OnButton and OffButton: selected or not. Selecting one clears the other of its pair.
    [[nodiscard]] virtual bool Value(CtlRef button) const = 0;
    virtual void SetValue(CtlRef button, bool selected) = 0;

    // The form's focused control, when it is one of the arrays' elements.
    [[nodiscard]] virtual std::optional<CtlRef> ActiveControl() const = 0;
    virtual void SetFocus(CtlRef ref) = 0;
    // The screen's active window is this form.
    [[nodiscard]] virtual bool IsActiveWindow() const = 0;
    // Gives the form the focus back, on the entry that had it.
    virtual void FocusForm() = 0;

    // Whether an entry's value was given since the form last showed the record: typed, pasted or
    // chosen by the user, or put there by a parameter-file load. A given entry is converted from
    // what it shows; any other stands for the value its parameter holds, which the display rounds.
    // A time pair is one entry (marked through either box), and so is an on/off pair.
    [[nodiscard]] bool Given(CtlRef ref) const {
        const CtlRef e = Entry(ref);
        const auto& marks = given_[static_cast<std::size_t>(e.array)];
        return e.index >= 0 && e.index < static_cast<int>(marks.size()) &&
               marks[static_cast<std::size_t>(e.index)];
    }
    void SetGiven(CtlRef ref, bool given = true) {
        const CtlRef e = Entry(ref);
        auto& marks = given_[static_cast<std::size_t>(e.array)];
        if (e.index < 0) return;
        if (e.index >= static_cast<int>(marks.size())) {
            if (!given) return;
            marks.resize(static_cast<std::size_t>(e.index) + 1, false);
        }
        marks[static_cast<std::size_t>(e.index)] = given;
    }
    // The form shows the record again: every entry stands for its parameter's value.
    void ClearGiven() {
        for (auto& marks : given_) marks.clear();
    }

    // The lowest element of an array whose Tag is tag.
    [[nodiscard]] std::optional<int> FirstTagged(Ctl array, std::string_view tag) const {
        for (int i = 0; i < Count(array); ++i) {
            if (Tag({array, i}) == tag) return i;
        }
        return std::nullopt;
    }

private:
    static CtlRef Entry(CtlRef ref) {
        if (ref.array == Ctl::Time_m) return {Ctl::Time_h, ref.index};
        if (ref.array == Ctl::OffButton) return {Ctl::OnButton, ref.index};
        return ref;
    }

    std::array<std::vector<bool>, kCtlKinds> given_;
};

}  // namespace vq

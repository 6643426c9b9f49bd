/*
 * Keeps every form control as an Element in a map of vectors keyed by control array, filled once
 * in the constructor from Layout(). Tests can therefore read and set visibility, text, captions,
 * colours, list indexes and option values directly. Each ParaFormControls override reads or writes
 * the element that At picks. At's bounds-checked lookups throw std::out_of_range on a reference
 * the layout lacks. Focus and activation are public fields that a test sets or inspects.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "params/ParaFormControls.h"

namespace vq::test {

// The parameter form's controls as plain state, laid out from the form's table as the window lays
// them out after its load: the logic runs on it without a window.
class FakeParaForm final : public ParaFormControls {
public:
    // These are the defaults for a control the layout says nothing more about: shown, enabled,
    // white, with no list entries and no selection.
    struct Element {
        bool visible = true;
        bool enabled = true;
        std::string text;
        std::string caption;
        std::string tip;
        Rgb back = colour::kWhite;
        bool value = false;
        int listIndex = -1;
        int listCount = 0;
    };

    FakeParaForm() {
        const FormLayout& l = Layout();
        for (int a = 0; a < kCtlKinds; ++a) {
            const Ctl array = static_cast<Ctl>(a);
            auto& v = elements_[array];
            v.resize(static_cast<std::size_t>(l.Count(array)));
            for (int i = 0; i < static_cast<int>(v.size()); ++i) {
                const CtlRef ref{array, i};
                Element& e = v[static_cast<std::size_t>(i)];
                // ChangMark controls start hidden whatever the layout says.
                e.visible = !l.HiddenFromStart(ref) && array != Ctl::ChangMark;
                if (const FormEditor* ed = l.EditorOf(ref)) {
                    e.tip = ed->tip;
                    e.listCount = static_cast<int>(ed->items.size());
                    if (array == Ctl::OnButton) e.caption = ed->onCaption;
                    if (array == Ctl::OffButton) e.caption = ed->offCaption;
                }
                if (array == Ctl::block1_para) {
                    const FormBlock& b = l.blocks[*l.BlockOf(ref)];
                    e.caption = b.caption;
                    e.back = StartShade(b);
                }
                // Every combo box starts on its first entry; elements of the other arrays keep
                // listIndex -1.
                if (array == Ctl::Combo1) e.listIndex = 0;
            }
        }
        At({Ctl::Combo1, 8}).listCount = 9;  // the three items appended at load
    }

    Element& At(CtlRef ref) { return elements_.at(ref.array).at(static_cast<std::size_t>(ref.index)); }
    const Element& At(CtlRef ref) const {
        return elements_.at(ref.array).at(static_cast<std::size_t>(ref.index));
    }

    bool Visible(CtlRef ref) const override { return At(ref).visible; }
    void SetVisible(CtlRef ref, bool visible) override { At(ref).visible = visible; }
    bool Enabled(CtlRef ref) const override { return At(ref).enabled; }
    void SetEnabled(CtlRef ref, bool enabled) override { At(ref).enabled = enabled; }
    std::string Text(CtlRef ref) const override { return At(ref).text; }
    void SetText(CtlRef ref, const std::string& text) override { At(ref).text = text; }
    std::string Caption(CtlRef ref) const override { return At(ref).caption; }
    void SetCaption(CtlRef ref, const std::string& caption) override { At(ref).caption = caption; }
    std::string ToolTip(CtlRef ref) const override { return At(ref).tip; }
    void SetToolTip(CtlRef ref, const std::string& tip) override { At(ref).tip = tip; }
    Rgb BackColor(CtlRef ref) const override { return At(ref).back; }
    void SetBackColor(CtlRef ref, Rgb colour) override { At(ref).back = colour; }
    int ListIndex(int i) const override { return At({Ctl::Combo1, i}).listIndex; }
    void SetListIndex(int i, int index) override { At({Ctl::Combo1, i}).listIndex = index; }
    int ListCount(int i) const override { return At({Ctl::Combo1, i}).listCount; }
    bool Value(CtlRef button) const override { return At(button).value; }
    // Selecting a button clears the button of the same index in the other array, as option buttons
    // in one group do; clearing a button leaves its partner as it was.
    void SetValue(CtlRef button, bool selected) override {
        At(button).value = selected;
        if (!selected) return;
        const Ctl other = button.array == Ctl::OnButton ? Ctl::OffButton : Ctl::OnButton;
        At({other, button.index}).value = false;
    }
    // This is empty until a test or the logic calls SetFocus.
    std::optional<CtlRef> ActiveControl() const override { return focus; }
    void SetFocus(CtlRef ref) override { focus = ref; }
    bool IsActiveWindow() const override { return active; }
    // The call is only counted, so a test can check how often the logic asked for focus on the
    // form.
    void FocusForm() override { ++focusedForm; }

    // The first element of an array whose Tag is tag.
    CtlRef Find(Ctl array, const std::string& tag) const {
        for (int i = 0; i < Count(array); ++i) {
            if (Tag({array, i}) == tag) return {array, i};
        }
        // ADD_FAILURE marks the test failed but returns, so the caller gets element 0 and the test
        // goes on.
        ADD_FAILURE() << "no element tagged " << tag;
        return {array, 0};
    }

    std::optional<CtlRef> focus;
    // This is what IsActiveWindow reports; a test clears it to play the form in the background.
    bool active = true;
    int focusedForm = 0;

private:
    std::map<Ctl, std::vector<Element>> elements_;
};

}  // namespace vq::test

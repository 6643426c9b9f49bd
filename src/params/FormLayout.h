#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vq {

// What stands on the parameter form: every block of every tab and of the mask frame, with its
// editors, as one table. The window is built from it and the logic finds a control's place in it,
// so nothing about the form's contents is written twice.

// The tabs, in the order they stand, named by the channel their page shows.
inline constexpr int kTrendTab = 0;
inline constexpr int kOperationTab = 1;
inline constexpr int kPidTab = 2;
inline constexpr int kPidGroupsTab = 3;
inline constexpr int kProgramTab = 4;
inline constexpr int kMonitorTab = 5;
inline constexpr int kSettingTab = 6;
inline constexpr int kSystemTab = 7;
inline constexpr int kAlarmTab = 8;
inline constexpr int kCommunicationTab = 9;  // its blocks stand in a frame of their own
inline constexpr int kFeedbackTab = 10;
inline constexpr int kPasswordTab = 11;
inline constexpr int kConfigurationTab = 12;
inline constexpr int kAdjTab = 13;  // shown only in adjustment mode
inline constexpr int kFormTabs = 14;
inline constexpr int kMaskFrame = 14;           // the "Parameter mask" frame beside the tabs
inline constexpr int kEnterSkipTabIndex = 400;  // entries from here on are never reached by Enter

// Elements whose index the program relies on; every other index is free.
inline constexpr int kComList = 8;      // Combo1: the ":COM" list, which takes three more items at load
inline constexpr int kRem0Block = 115;  // block1_para: "REM0"
inline constexpr int kRemsBlock = 116;  // block1_para: "REMS"
inline constexpr int kRtfBlock = 117;   // block1_para: ":RTF"
inline constexpr int kRsv1Block = 118;  // block1_para: "RSV1"
inline constexpr int kAmpsBlock = 119;  // block1_para: "AMPS"

// The control arrays of the form, by the names the rest of the program knows them by.
enum class Ctl : std::uint8_t {
    block1_para,
    ChangMark,
    Text1,
    Combo1,
    Time_h,
    Time_m,
    Frame1,
    OnButton,
    OffButton,
    PILC,
    PILCT,
    Label1,
    LaRampUnit_H,
    LaRampUnit_L,
    LaDlyUnit,
    Shape1,
};
inline constexpr int kCtlKinds = static_cast<int>(Ctl::Shape1) + 1;  // how many arrays there are

// One element of a control array.
struct CtlRef {
    Ctl array = Ctl::Text1;
    int index = 0;
    bool operator==(const CtlRef&) const = default;
};

enum class EditorKind : std::uint8_t { None, EmptyFrame, Text, List, HoursMinutes, Pair };

struct FormEditor {
    EditorKind kind = EditorKind::None;
    std::string tip;                 // text and list
    int maxLength = 0;               // text
    std::vector<std::string> items;  // list, in list order: the value is the position
    std::string onCaption;           // pair: value 1
    std::string offCaption;          // pair: value 0
    std::string unit;                // text: the unit label beside it
    bool hidden = false;             // never shown (the block itself may still be)
    bool enterSkips = false;         // TabIndex 400 or more

    // Filled when the arrays are laid out: the element of this editor's array (Text1, Combo1,
    // Time_h/Time_m, OnButton/OffButton/Frame1, Shape1) and the TabIndex of its control(s); a pair
    // of boxes or buttons has the second one in tabIndex2.
    int index = -1;
    int tabIndex = -1;
    int tabIndex2 = -1;
    // The label of a text box's unit (Label1, a delay's LaDlyUnit), or of a time pair's hours
    // (Label1, LaRampUnit_H on the program tab); unitLabel2 is the time pair's minutes unit.
    std::optional<CtlRef> unitLabel;
    std::optional<CtlRef> unitLabel2;
};

struct FormBlock {
    int tab = kTrendTab;  // a tab, or kMaskFrame
    int col = 1;  // 1 = leftmost
    int row = 0;  // top to bottom within the column, from 0
    std::string caption;
    std::string code;
    std::vector<FormEditor> editors;
    bool hidden = false;  // the whole block: label, editors and units
    int index = -1;       // its block1_para element
};

// The form's contents and its control arrays. Each array lists, by element index, where the
// element stands: the block and, for editors, which of the block's editors.
struct FormLayout {
    struct Place {
        int block = -1;
        int editor = -1;
    };

    std::vector<FormBlock> blocks;  // in table order: tab, column, top to bottom
    std::vector<std::string> tabCaptions;

    std::vector<int> block1_para;  // element -> blocks index (also ChangMark)
    std::vector<Place> Text1;
    std::vector<Place> Combo1;
    std::vector<Place> Time;  // Time_h and Time_m
    std::vector<Place> Pair;  // Frame1, OnButton and OffButton
    std::vector<Place> Label1;
    std::vector<Place> LaRampUnit;  // LaRampUnit_H and _L, beside Time(i)
    std::vector<Place> LaDlyUnit;
    std::vector<int> Shape1;  // element -> blocks index

    // Number of elements of an array.
    [[nodiscard]] int Count(Ctl array) const;
    // The block an element belongs to, or nullopt for the PILC boxes and their labels.
    [[nodiscard]] std::optional<int> BlockOf(CtlRef ref) const;
    [[nodiscard]] const FormEditor* EditorOf(CtlRef ref) const;
    // The parameter code a control carries as its Tag; a minutes box carries the code and "m".
    [[nodiscard]] std::string Tag(CtlRef ref) const;
    // The design-time TabIndex of an entry control, -1 for controls that take no entry.
    [[nodiscard]] int TabIndex(CtlRef ref) const;
    // The control whose own flag is off from the start and stays off.
    [[nodiscard]] bool HiddenFromStart(CtlRef ref) const;
    // Which tab (or kMaskFrame) a control stands on; -1 for the boxes below the tabs.
    [[nodiscard]] int TabOf(CtlRef ref) const;
};

// The one table, built on first use.
[[nodiscard]] const FormLayout& TheFormLayout();

// Codes and texts of the boxes below the tabs.
inline constexpr const char* kPilcTag = "PL01";
inline constexpr const char* kSerialTag = "SNO.";

}  // namespace vq

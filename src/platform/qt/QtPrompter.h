#pragma once

#include <QString>

#include "platform/Prompter.h"

namespace vq {

// Message boxes on QMessageBox: plain text, the buttons asked for, no icon unless asked.
class QtPrompter final : public Prompter {
public:
    Answer Ask(const Prompt& prompt) override;

    // The text as the box shows it: CR LF and a lone CR become line breaks.
    [[nodiscard]] static QString DisplayText(const std::string& text);
};

}  // namespace vq

#pragma once

#include <optional>
#include <string>

namespace vq {

enum class Buttons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };
enum class Icon { None, Warning };

// One message box. A title of nullopt means the application's default title (the program's name);
// an empty title gives an empty title bar.
struct Prompt {
    std::string text;
    std::optional<std::string> title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
};

// Message boxes go through this, so that tests answer them and read what was shown.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer Ask(const Prompt& prompt) = 0;
};

}  // namespace vq

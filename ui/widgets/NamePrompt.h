#pragma once

#include <string>

namespace kwintop {

// Asks the player for one line of text. The prompt keeps its line breaks
// exactly as built (LF CR pairs); showing them is the prompt's own business.
class NamePrompt {
public:
    virtual ~NamePrompt() = default;
    // The typed text, or empty text when the player cancels.
    virtual std::string ask(const std::string& prompt, const std::string& title,
                            const std::string& defaultText) = 0;
};

} // namespace kwintop

#pragma once

#include "NamePrompt.h"

#include <QPointer>
#include <QWidget>

namespace kwintop {

// The platform's input box: a modal dialog with the prompt, a one-line
// field that starts with the default text, OK and Cancel.
class InputBox final : public NamePrompt {
public:
    explicit InputBox(QWidget* parent = nullptr);

    std::string ask(const std::string& prompt, const std::string& title,
                    const std::string& defaultText) override;

    // The prompt as the dialog shows it: each LF CR break as one line break,
    // so that no carriage return reaches the label.
    static QString displayText(const std::string& prompt);

private:
    QPointer<QWidget> m_parent;
};

} // namespace kwintop

/*
 * Asks for one line of text in a modal Qt dialog, converting between UTF-8 strings and QString.
 */
#include "InputBox.h"

#include <QInputDialog>
#include <QLineEdit>

namespace kwintop {

InputBox::InputBox(QWidget* parent)
    : m_parent(parent)
{
}

QString InputBox::displayText(const std::string& prompt)
{
    QString shown = QString::fromStdString(prompt);
    shown.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    // Catches returns outside such pairs too: "a\r\nb" becomes "a\nb".
    shown.remove(QLatin1Char('\r'));
    return shown;
}

std::string InputBox::ask(const std::string& prompt, const std::string& title, const std::string& defaultText)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(m_parent, QString::fromStdString(title), displayText(prompt),
                                                 QLineEdit::Normal, QString::fromStdString(defaultText), &ok);
    // Cancel gives empty text even when a default was offered, the same result as accepting an
    // empty field.
    return ok ? answer.toStdString() : std::string();
}

} // namespace kwintop

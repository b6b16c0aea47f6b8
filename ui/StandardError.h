// The standard error box: an error that no handler catches itself is shown, and
// the program goes on with the window as the failed handler left it.
#pragma once

#include <QString>
#include <exception>
#include <string>

class QWidget;

namespace quillora {

class Prompts;

// The message of an escaped error as the box shows it, full-stop rule included.
QString StandardErrorText(const std::exception_ptr& error);

// Shows the current exception (call from a catch block) in the error box.
void ShowStandardError(Prompts& prompts, QWidget* owner);

// Shows a failure that a handler leaves to the program in the same box.
void ShowStandardError(Prompts& prompts, QWidget* owner, std::u16string message);

}  // namespace quillora

#pragma once

#include <string>

#include "platform/prompter.h"

namespace orv::setup {

// Asks the removal question in a message box of its own, for a command
// without a main window: Yes and No with the question icon, the prompt's
// caption and default button, its CR LF shown as a line break. Closing the
// box answers No.
PromptAnswer AskInWindow(const Prompt& prompt);

// Tells in a message box of its own, with the warning icon and an OK
// button, that some of the user's data is still there: `report` names each
// path with the reason, a line each.
void ShowFailuresInWindow(const std::string& report);

}  // namespace orv::setup

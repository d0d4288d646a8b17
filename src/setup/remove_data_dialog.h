#pragma once

#include "platform/prompter.h"

namespace orv::setup {

// Asks the removal question in a message box of its own, for a command
// without a main window: Yes and No with the question icon, the prompt's
// caption and default button, its CR LF shown as a line break. Closing the
// box answers No.
PromptAnswer AskInWindow(const Prompt& prompt);

}  // namespace orv::setup

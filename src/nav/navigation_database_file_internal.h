#pragma once

#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

#include "nav/navigation_database_file.h"
#include "platform/file_operations.h"
#include "platform/prompter.h"

// What the database file's source files (file system work, file text,
// loading and saving) share. Not for other callers.
namespace orv::navigation_database_file_internal {

inline FileError ErrorOf(std::string_view operation, std::string_view context, int error = errno) {
  return FileError{std::string(operation), error, std::string(context)};
}

inline std::string InsertPath(std::string_view text, std::string_view path) {
  std::string out(text);
  const size_t at = out.find("%1");
  if (at != std::string::npos) out.replace(at, 2, path);
  return out;
}

inline void ShowWarning(Prompter* prompter, std::string text) {
  if (prompter == nullptr) return;
  Prompt prompt;
  prompt.text = std::move(text);
  prompt.caption = kDatabaseWarningCaption;
  prompt.icon = PromptIcon::kExclamation;
  prompt.buttons = PromptButtons::kOk;
  prompter->Ask(prompt);
}

}  // namespace orv::navigation_database_file_internal

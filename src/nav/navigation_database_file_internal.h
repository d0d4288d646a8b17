#pragma once

#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

#include "nav/navigation_database_file.h"
#include "platform/prompter.h"

// What the database file's source files (file system work, file text,
// loading and saving) share. Not for other callers.
namespace orv::navigation_database_file_internal {

// Closes a descriptor on every path out of a function.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  int Close() {
    const int result = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

inline std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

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

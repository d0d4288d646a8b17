#pragma once

#include <sys/types.h>

#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_operations.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "platform/settings_store_paths.h"

namespace orv {

// The caption of the settings file's warnings.
inline constexpr std::string_view kSettingsWarningCaption = "Warning";
// %1 the number of lines ("1 line", "25 lines"), %2 the settings file, %3 the
// copy kept aside.
inline constexpr std::string_view kSettingsKeptAsideText =
    "%1 of the settings file '%2' could not be read as settings and will be left out when "
    "settings are saved. The file as it was has been kept as '%3'.";
// %1 the file or folder, %2 the system's text for the error.
inline constexpr std::string_view kSettingsNotSavedText =
    "The settings could not be saved in '%1': %2. Changed settings will not be kept.";
// The reason given for a settings file that is a device, pipe or socket.
inline constexpr std::string_view kNotRegularFileReason = "Not a regular file";

// The settings store on two INI files kept by QtCore's QSettings: one for the
// current user (read and written) and one for the machine (read only). The
// file layout and the typed value encoding are described in
// docs/settings-file.md.
//
// Every write is synced at once: QSettings takes a lock file next to the
// settings file, merges what other processes wrote since the last read and
// replaces the file through a temporary file and a rename, so two processes
// of the program can write at the same time without losing each other's
// values. A settings file that is a symbolic link (or a chain of them) is
// written through: its target is replaced in the target's own folder, and
// that folder is synced after the rename.
//
// Before a write replaces a user file holding lines the store cannot read,
// the file is kept aside as "settings-unread-lines.ini" (or "-2", ...)
// beside it and the prompter is told. A write that fails is told once per
// store, with the path and the system's reason; later failures are silent.
// The prompter is asked after the store's lock is released, from the
// writing thread.
class QtSettingsStore : public SettingsStore {
 public:
  // Without a prompter nothing is shown; unreadable lines are still kept aside.
  explicit QtSettingsStore(SettingsFilePaths paths, Prompter* prompter = nullptr);
  ~QtSettingsStore() override;

  std::optional<std::uint32_t> ReadDword(SettingsHive hive, std::string_view key,
                                         std::string_view name) override;
  std::optional<std::string> ReadText(SettingsHive hive, std::string_view key,
                                      std::string_view name) override;
  std::optional<std::vector<std::uint8_t>> ReadBinary(SettingsHive hive, std::string_view key,
                                                      std::string_view name) override;

  bool WriteDword(SettingsHive hive, std::string_view key, std::string_view name,
                  std::uint32_t value) override;
  bool WriteText(SettingsHive hive, std::string_view key, std::string_view name,
                 std::string_view value) override;
  bool WriteBinary(SettingsHive hive, std::string_view key, std::string_view name,
                   const std::vector<std::uint8_t>& value) override;

  bool DeleteKey(SettingsHive hive, std::string_view key) override;

  const SettingsFilePaths& Paths() const { return paths_; }

 private:
  // The identity of a file version, to keep the same file aside only once.
  struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
  };

  const std::string& FileOf(SettingsHive hive) const;
  bool Write(SettingsHive hive, std::string_view key, std::string_view name,
             const std::string& encoded);
  // Brings the user file's place up to a write: follows its links, makes
  // its folder, keeps an unreadable file aside. Returns the file QSettings
  // is to write, or empty when it cannot be written. Collects what the user
  // is to be told in `notices`. Call with the lock held.
  std::string PrepareSave(std::vector<Prompt>& notices);
  std::optional<FileFailure> PrepareTarget(const std::string& target, bool throughLink,
                                           std::vector<Prompt>& notices);
  void NoteFailure(const FileFailure& failure, std::vector<Prompt>& notices);
  void Tell(const std::vector<Prompt>& notices);

  SettingsFilePaths paths_;
  Prompter* prompter_;
  bool failureReported_ = false;
  std::optional<FileVersion> keptAside_;
  // QSettings objects are reentrant but not shareable between threads; one
  // object per call under this lock keeps the store usable from any thread.
  std::mutex mutex_;
};

}  // namespace orv

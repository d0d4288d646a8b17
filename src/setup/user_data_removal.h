#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prompter.h"
#include "setup/orvsetup.h"

namespace orv::setup {

// The library's string table.
inline constexpr int kIdsSoftwareKey = 200;
inline constexpr int kIdsSettingsKey = 201;
inline constexpr int kIdsQuestionCaption = 206;
inline constexpr int kIdsDatabaseFile = 208;
inline constexpr int kIdsDatabaseBackupFile = 209;
inline constexpr int kIdsQuestionText = 210;

// The text of a string table entry; empty for an id the table does not have.
ORVSETUP_API std::string_view LoadSetupString(int id);

// Where a user's data lives, found as the program finds it, without creating
// anything.
struct UserDataLocations {
  // The documents folder that holds the navigation database. Empty when there
  // is none (no home folder, or the folder does not exist): both database
  // files then count as absent.
  std::string documentsFolder;
  // The folder of the user's settings file. It stands for the settings key
  // "Software\Orvelle Records2010": the file holds that key and nothing else,
  // the folder only the file and its lock file. Empty without a home folder.
  std::string settingsFolder;
};

// From the environment given; null stands for an unset variable.
ORVSETUP_API UserDataLocations UserDataLocationsFrom(const char* home, const char* xdgConfigHome);

// From this process's environment.
ORVSETUP_API UserDataLocations DefaultUserDataLocations();

// The question asked before anything is removed.
ORVSETUP_API Prompt RemovalQuestion();

// Something of the user's data that is still there after the removal.
struct RemovalFailure {
  std::string path;
  std::string reason;  // the system's text for the error, e.g. "Permission denied"

  bool operator==(const RemovalFailure&) const = default;
};

struct RemovalOutcome {
  bool asked = false;                  // a database file was present
  bool removing = false;               // and the answer was other than No
  std::vector<std::string> removed;    // what is gone now, in the order it went
  std::vector<RemovalFailure> failed;  // what could not be removed, in the order it was tried
};

// Names of the files the program makes in the documents folder beside the
// database, besides the database and its backup. A copy kept aside when
// lines of the database could not be read: "NaviStor7-unread-lines.ovr",
// "NaviStor7-unread-lines-2.ovr", "NaviStor7-unread-lines-3.ovr", ...
ORVSETUP_API bool IsUnreadLinesCopyName(std::string_view name);
// What an atomic save that never finished leaves: "~" + 12 digits and ASCII
// letters + ".tmp", nothing more or less.
ORVSETUP_API bool IsStaleTemporaryName(std::string_view name);

// The removal step of the program's removal. When "NaviStor7.ovr",
// "NaviStor7.ov~" or a copy kept aside (IsUnreadLinesCopyName) in the
// documents folder can be opened for reading, asks RemovalQuestion(); unless
// the answer is No, removes the settings folder with everything in it, then
// the database, its backup, the copies kept aside and stale temporary files
// (IsStaleTemporaryName) of the documents folder; a folder of such a name
// there is not the program's and stays. Symbolic links are removed, never
// followed. Whatever of that is there but cannot be removed stays and is
// named in `failed`, with the system's reason; a file that is not there is
// no failure.
ORVSETUP_API RemovalOutcome RemoveUserData(const UserDataLocations& locations, Prompter& prompter);

// Makes `prompter` answer the removal question of the entry points called in
// this process, `removed` hear each path they remove and `failed` each one
// they could not, for as long as the session lives (the entry points have no
// parameters for them). The parent window the installer passes is not handed
// on: a prompter knows its owner. One session at a time; its end leaves no
// callbacks installed.
class ORVSETUP_API EntryPointSession {
 public:
  explicit EntryPointSession(Prompter& prompter,
                             std::function<void(const std::string&)> removed = {},
                             std::function<void(const RemovalFailure&)> failed = {});
  ~EntryPointSession();
  EntryPointSession(const EntryPointSession&) = delete;
  EntryPointSession& operator=(const EntryPointSession&) = delete;

 private:
  static int Ask(void* context, void* parentWindow, const char* text, const char* caption);
  static void Removed(void* context, const char* path);
  static void Failed(void* context, const char* path, const char* reason);

  Prompter& prompter_;
  std::function<void(const std::string&)> removed_;
  std::function<void(const RemovalFailure&)> failed_;
};

}  // namespace orv::setup

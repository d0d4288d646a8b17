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

struct RemovalOutcome {
  bool asked = false;                // a database file was present
  bool removing = false;             // and the answer was other than No
  std::vector<std::string> removed;  // what is gone now, in the order it went
};

// The removal step of the program's removal. When "NaviStor7.ovr" or
// "NaviStor7.ov~" in the documents folder can be opened for reading, asks
// RemovalQuestion(); unless the answer is No, removes the settings folder
// with everything in it, then both database files. Symbolic links are
// removed, never followed. What cannot be removed stays, unreported.
ORVSETUP_API RemovalOutcome RemoveUserData(const UserDataLocations& locations, Prompter& prompter);

// Makes `prompter` answer the removal question of the entry points called in
// this process, and `removed` hear each path they remove, for as long as the
// session lives (the entry points have no parameters for them). The parent
// window the installer passes is not handed on: a prompter knows its owner.
// One session at a time; its end leaves no callbacks installed.
class ORVSETUP_API EntryPointSession {
 public:
  explicit EntryPointSession(Prompter& prompter,
                             std::function<void(const std::string&)> removed = {});
  ~EntryPointSession();
  EntryPointSession(const EntryPointSession&) = delete;
  EntryPointSession& operator=(const EntryPointSession&) = delete;

 private:
  static int Ask(void* context, void* parentWindow, const char* text, const char* caption);
  static void Removed(void* context, const char* path);

  Prompter& prompter_;
  std::function<void(const std::string&)> removed_;
};

}  // namespace orv::setup

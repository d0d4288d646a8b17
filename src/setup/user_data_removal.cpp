#include "setup/user_data_removal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/documents_folder.h"
#include "platform/settings_store_paths.h"

namespace orv::setup {

namespace {

// The last component of every settings folder the store uses. Only a folder
// of this name is ever removed with its content, so that a changed lookup can
// never take a whole configuration folder with it.
constexpr std::string_view kSettingsFolderName = "orvelle";

bool IsSet(const char* value) {
  return value != nullptr && *value != '\0';
}

// The documents folder as the program finds it (user-dirs.dirs, else
// $HOME/Documents), except that a missing folder stays missing: removing the
// program must not leave a new empty folder behind.
std::string ExistingDocumentsFolder(const char* home, const char* xdgConfigHome) {
  if (!IsSet(home)) return {};
  const std::string configFolder = IsSet(xdgConfigHome) && xdgConfigHome[0] == '/'
                                       ? std::string(xdgConfigHome)
                                       : JoinPath(home, ".config");
  std::optional<std::string> folder;
  std::ifstream userDirs(JoinPath(configFolder, "user-dirs.dirs"), std::ios::binary);
  if (userDirs) {
    std::ostringstream text;
    text << userDirs.rdbuf();
    folder = DocumentsDirFromUserDirs(text.str(), home);
  }
  if (!folder) folder = JoinPath(home, "Documents");
  std::error_code error;
  if (!std::filesystem::is_directory(*folder, error)) return {};
  return *folder;
}

// Present means openable for reading as an existing file; the test handle is
// closed at once. A folder of that name does not count. Non-blocking, so that
// a pipe of that name cannot hold the removal up.
bool CanOpenForReading(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  const bool file = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  close(fd);
  return file;
}

// remove_all works on symbolic links themselves at every level: a link in
// place of the folder or inside it goes, what it points to stays.
bool RemoveSettingsFolder(const std::string& folder) {
  if (folder.empty() || std::filesystem::path(folder).filename() != kSettingsFolderName) {
    return false;
  }
  std::error_code error;
  const auto status = std::filesystem::symlink_status(folder, error);
  if (error || !std::filesystem::exists(status)) return false;
  std::filesystem::remove_all(folder, error);
  return !error;
}

bool RemoveFile(const std::string& path) {
  // unlink takes a link, not its target; a missing file is no error, just
  // nothing to report.
  return unlink(path.c_str()) == 0;
}

}  // namespace

std::string_view LoadSetupString(int id) {
  switch (id) {
    case kIdsSoftwareKey:
      return "Software";
    case kIdsSettingsKey:
      return "Orvelle Records2010";
    case kIdsQuestionCaption:
      return "Uninstall Process Question";
    case kIdsDatabaseFile:
      return "NaviStor7.ovr";
    case kIdsDatabaseBackupFile:
      return "NaviStor7.ov~";
    case kIdsQuestionText:
      return "'Yes' for completed removal,\r\n'No' for Update ( the navigation date base will "
             "be kept for the new version ).";
    default:
      return {};
  }
}

UserDataLocations UserDataLocationsFrom(const char* home, const char* xdgConfigHome) {
  UserDataLocations locations;
  locations.documentsFolder = ExistingDocumentsFolder(home, xdgConfigHome);
  const std::string settingsFile = SettingsFilePathsFrom(home, xdgConfigHome, nullptr).currentUser;
  if (!settingsFile.empty()) {
    locations.settingsFolder = std::filesystem::path(settingsFile).parent_path().string();
  }
  return locations;
}

UserDataLocations DefaultUserDataLocations() {
  return UserDataLocationsFrom(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"));
}

Prompt RemovalQuestion() {
  Prompt prompt;
  prompt.text = LoadSetupString(kIdsQuestionText);
  prompt.caption = LoadSetupString(kIdsQuestionCaption);
  prompt.icon = PromptIcon::kQuestion;
  prompt.buttons = PromptButtons::kYesNo;
  prompt.defaultButton = 0;
  return prompt;
}

RemovalOutcome RemoveUserData(const UserDataLocations& locations, Prompter& prompter) {
  RemovalOutcome outcome;
  if (locations.documentsFolder.empty()) return outcome;
  const std::string database =
      JoinPath(locations.documentsFolder, LoadSetupString(kIdsDatabaseFile));
  const std::string backup =
      JoinPath(locations.documentsFolder, LoadSetupString(kIdsDatabaseBackupFile));
  if (!CanOpenForReading(database) && !CanOpenForReading(backup)) return outcome;

  outcome.asked = true;
  if (prompter.Ask(RemovalQuestion()) == PromptAnswer::kNo) return outcome;
  outcome.removing = true;
  if (RemoveSettingsFolder(locations.settingsFolder)) {
    outcome.removed.push_back(locations.settingsFolder);
  }
  for (const std::string& file : {database, backup}) {
    if (RemoveFile(file)) outcome.removed.push_back(file);
  }
  return outcome;
}

}  // namespace orv::setup

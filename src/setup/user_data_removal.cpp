#include "setup/user_data_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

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

std::string ErrorText(int error) {
  return std::system_category().message(error);
}

// Removes `path` itself, never what a link there points to; a folder goes
// with everything in it, depth first. Each entry that stays is added to
// `failed`; a folder that stays because something in it did is named too.
// A path that is not there is no failure. True when the path is gone.
bool RemoveTree(const std::string& path, std::vector<RemovalFailure>& failed) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT) return true;
    failed.push_back({path, ErrorText(error)});
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    if (unlink(path.c_str()) == 0) return true;
    const int error = errno;
    if (error == ENOENT) return true;
    failed.push_back({path, ErrorText(error)});
    return false;
  }
  // O_NOFOLLOW: a link put in the folder's place since lstat is not entered.
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  int listingError = 0;
  std::vector<std::string> names;
  if (DIR* folder = fd >= 0 ? fdopendir(fd) : nullptr) {
    errno = 0;
    while (const dirent* entry = readdir(folder)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    listingError = errno;
    closedir(folder);
  } else {
    listingError = errno;
    if (fd >= 0) close(fd);
  }
  for (const std::string& name : names) RemoveTree(JoinPath(path, name), failed);
  if (rmdir(path.c_str()) == 0) return true;
  const int error = errno;
  if (error == ENOENT) return true;
  // A folder that could not be listed stays for that reason, not for being
  // non-empty.
  failed.push_back({path, ErrorText(listingError != 0 ? listingError : error)});
  return false;
}

// Only a folder named kSettingsFolderName goes with its content.
bool RemoveSettingsFolder(const std::string& folder, std::vector<RemovalFailure>& failed) {
  if (folder.empty() || std::filesystem::path(folder).filename() != kSettingsFolderName) {
    return false;
  }
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 && errno == ENOENT) return false;
  return RemoveTree(folder, failed);
}

// unlink takes a link, not its target. A missing file is no error, just
// nothing to report: false with nothing added to `failed`.
bool RemoveFile(const std::string& path, std::vector<RemovalFailure>& failed) {
  if (unlink(path.c_str()) == 0) return true;
  const int error = errno;
  if (error != ENOENT) failed.push_back({path, ErrorText(error)});
  return false;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsAsciiLetterOrDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "NaviStor7" and ".ovr" of the database's name.
std::string_view DatabaseStem() {
  const std::string_view name = LoadSetupString(kIdsDatabaseFile);
  return name.substr(0, name.rfind('.'));
}
std::string_view DatabaseExtension() {
  const std::string_view name = LoadSetupString(kIdsDatabaseFile);
  return name.substr(name.rfind('.'));
}
constexpr std::string_view kUnreadLinesMark = "-unread-lines";

// 1 for "NaviStor7-unread-lines.ovr", n for "NaviStor7-unread-lines-n.ovr"
// (n from 2, without leading zeros), 0 for any other name.
unsigned long UnreadLinesCopyNumber(std::string_view name) {
  const std::string_view stem = DatabaseStem();
  const std::string_view extension = DatabaseExtension();
  if (name.size() < stem.size() + kUnreadLinesMark.size() + extension.size() ||
      name.substr(0, stem.size()) != stem ||
      name.substr(stem.size(), kUnreadLinesMark.size()) != kUnreadLinesMark ||
      name.substr(name.size() - extension.size()) != extension) {
    return 0;
  }
  const std::string_view middle =
      name.substr(stem.size() + kUnreadLinesMark.size(),
                  name.size() - stem.size() - kUnreadLinesMark.size() - extension.size());
  if (middle.empty()) return 1;
  // "-" and a number from 2 on, of nine digits at most.
  if (middle.size() < 2 || middle.size() > 10 || middle[0] != '-' || middle[1] == '0') return 0;
  unsigned long number = 0;
  for (const char c : middle.substr(1)) {
    if (!IsDigit(c)) return 0;
    number = number * 10 + static_cast<unsigned long>(c - '0');
  }
  return number >= 2 ? number : 0;
}

// The files the program makes beside the database that are in `folder`:
// the copies kept aside in the order of their numbers, then stale temporary
// files by name. Folders of such names are not among them. Links are.
std::vector<std::string> FilesMadeBesideTheDatabase(const std::string& folder) {
  std::vector<std::pair<unsigned long, std::string>> copies;
  std::vector<std::string> temporaries;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    const unsigned long number = UnreadLinesCopyNumber(name);
    if (number == 0 && !IsStaleTemporaryName(name)) continue;
    std::error_code typeError;
    if (it->symlink_status(typeError).type() == std::filesystem::file_type::directory) continue;
    if (number != 0) {
      copies.emplace_back(number, JoinPath(folder, name));
    } else {
      temporaries.push_back(JoinPath(folder, name));
    }
  }
  std::sort(copies.begin(), copies.end());
  std::sort(temporaries.begin(), temporaries.end());
  std::vector<std::string> files;
  for (auto& copy : copies) files.push_back(std::move(copy.second));
  for (auto& temporary : temporaries) files.push_back(std::move(temporary));
  return files;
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

bool IsUnreadLinesCopyName(std::string_view name) {
  return UnreadLinesCopyNumber(name) != 0;
}

bool IsStaleTemporaryName(std::string_view name) {
  constexpr std::size_t kRandomCharacters = 12;
  constexpr std::string_view kExtension = ".tmp";
  if (name.size() != 1 + kRandomCharacters + kExtension.size() || name.front() != '~' ||
      name.substr(1 + kRandomCharacters) != kExtension) {
    return false;
  }
  const std::string_view random = name.substr(1, kRandomCharacters);
  return std::all_of(random.begin(), random.end(), IsAsciiLetterOrDigit);
}

RemovalOutcome RemoveUserData(const UserDataLocations& locations, Prompter& prompter) {
  RemovalOutcome outcome;
  if (locations.documentsFolder.empty()) return outcome;
  const std::string database =
      JoinPath(locations.documentsFolder, LoadSetupString(kIdsDatabaseFile));
  const std::string backup =
      JoinPath(locations.documentsFolder, LoadSetupString(kIdsDatabaseBackupFile));
  const std::vector<std::string> madeBeside = FilesMadeBesideTheDatabase(locations.documentsFolder);
  const bool present =
      CanOpenForReading(database) || CanOpenForReading(backup) ||
      std::any_of(madeBeside.begin(), madeBeside.end(), [](const std::string& f) {
        return IsUnreadLinesCopyName(std::filesystem::path(f).filename().string()) &&
               CanOpenForReading(f);
      });
  if (!present) return outcome;

  outcome.asked = true;
  if (prompter.Ask(RemovalQuestion()) == PromptAnswer::kNo) return outcome;
  outcome.removing = true;
  if (RemoveSettingsFolder(locations.settingsFolder, outcome.failed)) {
    outcome.removed.push_back(locations.settingsFolder);
  }
  for (const std::string& file : {database, backup}) {
    if (RemoveFile(file, outcome.failed)) outcome.removed.push_back(file);
  }
  // Listed again: a save may have left or renamed files since the question.
  for (const std::string& file : FilesMadeBesideTheDatabase(locations.documentsFolder)) {
    if (RemoveFile(file, outcome.failed)) outcome.removed.push_back(file);
  }
  return outcome;
}

}  // namespace orv::setup

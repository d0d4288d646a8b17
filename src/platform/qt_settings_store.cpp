#include "platform/qt_settings_store.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cerrno>
#include <functional>
#include <initializer_list>
#include <utility>
#include <variant>

#include "platform/file_operations.h"
#include "platform/ini_file_lines.h"
#include "platform/system_error.h"

namespace orv {

namespace {

// A value as found in the file, with the type it was written with.
using StoredValue = std::variant<std::uint32_t, std::string, std::vector<std::uint8_t>>;

constexpr std::string_view kDwordPrefix = "dword:";
constexpr std::string_view kBinaryPrefix = "hex:";
constexpr std::string_view kTextPrefix = "sz:";
constexpr char kHexDigits[] = "0123456789abcdef";

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// QSettings treats both '/' and '\\' as group separators and gives '%' its own
// meaning in the file, so each path component is escaped before the
// components are joined with '/'. The escape keeps a component from ever
// splitting or merging with its neighbours.
void AppendEscapedComponent(std::string_view component, std::string& out) {
  for (char c : component) {
    switch (c) {
      case '%':
        out += "%25";
        break;
      case '/':
        out += "%2F";
        break;
      case '\\':
        out += "%5C";
        break;
      default:
        out += c;
    }
  }
}

// "A\\B C\\D" → "A/B C/D". Empty components (doubled or trailing
// backslashes) are dropped, as the registry does.
std::string GroupPath(std::string_view key) {
  std::string path;
  std::size_t start = 0;
  while (start <= key.size()) {
    std::size_t end = key.find('\\', start);
    if (end == std::string_view::npos) end = key.size();
    std::string_view component = key.substr(start, end - start);
    if (!component.empty()) {
      if (!path.empty()) path += '/';
      AppendEscapedComponent(component, path);
    }
    start = end + 1;
  }
  return path;
}

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The QSettings key of a value, or empty when it has no place: the unnamed
// (default) value of a key would collide with a value of the parent key.
QString ValueKey(std::string_view key, std::string_view name) {
  if (name.empty()) return {};
  std::string path = GroupPath(key);
  if (!path.empty()) path += '/';
  AppendEscapedComponent(name, path);
  return ToQString(path);
}

std::string EncodeDword(std::uint32_t value) {
  std::string text(kDwordPrefix);
  for (int shift = 28; shift >= 0; shift -= 4) text += kHexDigits[(value >> shift) & 0xF];
  return text;
}

std::string EncodeBinary(const std::vector<std::uint8_t>& bytes) {
  std::string text(kBinaryPrefix);
  for (std::uint8_t byte : bytes) {
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0xF];
  }
  return text;
}

std::optional<std::uint32_t> DecodeDwordDigits(std::string_view digits) {
  if (digits.size() != 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

std::optional<std::vector<std::uint8_t>> DecodeBinaryDigits(std::string_view digits) {
  if (digits.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(digits.size() / 2);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    int high = HexDigitValue(digits[i]);
    int low = HexDigitValue(digits[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return bytes;
}

// A malformed typed entry reads as missing for every type.
std::optional<StoredValue> DecodeText(std::string text) {
  std::string_view view(text);
  if (view.starts_with(kDwordPrefix)) {
    auto value = DecodeDwordDigits(view.substr(kDwordPrefix.size()));
    if (!value) return std::nullopt;
    return StoredValue{*value};
  }
  if (view.starts_with(kBinaryPrefix)) {
    auto bytes = DecodeBinaryDigits(view.substr(kBinaryPrefix.size()));
    if (!bytes) return std::nullopt;
    return StoredValue{std::move(*bytes)};
  }
  if (view.starts_with(kTextPrefix)) return StoredValue{text.substr(kTextPrefix.size())};
  // A hand-edited file may give text without its prefix.
  return StoredValue{std::move(text)};
}

// The file QSettings reads and writes for a settings path: the end of its
// chain of links, so that a write replaces the link's target, never the
// link, and reads go through the same QSettings cache entry as writes. Empty
// when the links cannot be followed.
std::string FileBehind(const std::string& path) {
  LinkTarget target;
  if (path.empty() || FollowLinks(path, target)) return {};
  return target.path;
}

// A device, pipe or socket where the file belongs is not read: a pipe would
// hang the reader.
bool IsAbsentOrRegularFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode);
}

std::optional<StoredValue> ReadStoredValue(const std::string& file, std::string_view key,
                                           std::string_view name) {
  QString valueKey = ValueKey(key, name);
  if (file.empty() || valueKey.isEmpty()) return std::nullopt;
  const std::string behind = FileBehind(file);
  if (behind.empty() || !IsAbsentOrRegularFile(behind)) return std::nullopt;
  QSettings settings(ToQString(behind), QSettings::IniFormat);
  QVariant stored = settings.value(valueKey);
  switch (stored.typeId()) {
    case QMetaType::QString: {
      QByteArray utf8 = stored.toString().toUtf8();
      return DecodeText(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    }
    case QMetaType::QByteArray: {
      // A hand-edited @ByteArray(...) entry.
      QByteArray raw = stored.toByteArray();
      return StoredValue{std::vector<std::uint8_t>(raw.begin(), raw.end())};
    }
    default:
      // Missing, or a list or other Qt type this store never writes.
      return std::nullopt;
  }
}

template <typename T>
std::optional<T> Take(std::optional<StoredValue> stored) {
  if (!stored) return std::nullopt;
  if (auto* value = std::get_if<T>(&*stored)) return std::move(*value);
  return std::nullopt;
}

// `text` with each "%N" (N = 1..9) replaced by values[N-1]; values are
// never searched for markers themselves.
std::string Format(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const auto index = static_cast<size_t>(text[i + 1] - '1');
      if (index < values.size()) {
        out += values.begin()[index];
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

Prompt Warning(std::string text) {
  Prompt prompt;
  prompt.text = std::move(text);
  prompt.caption = std::string(kSettingsWarningCaption);
  prompt.icon = PromptIcon::kExclamation;
  prompt.buttons = PromptButtons::kOk;
  return prompt;
}

std::string LineCount(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " line" : " lines");
}

// The errno value standing for a device, pipe or socket where the settings
// file belongs; no system call fails with it.
constexpr int kNotRegularFile = -1;

// Applies `change` to the file `target` through QSettings and saves it:
// QSettings re-reads the file under its lock file, merges, writes a
// temporary file beside it, syncs it and renames it over the file; the
// folder is synced after, so that the rename lasts.
std::optional<FileFailure> CommitChange(const std::string& target,
                                        const std::function<void(QSettings&)>& change) {
  QSettings settings(ToQString(target), QSettings::IniFormat);
  // Checking first keeps an unwritable file from leaving a pending change in
  // Qt's per-process cache, where later reads would see it. QSettings keeps
  // the system's reason to itself; errno is the best left of it.
  errno = 0;
  if (!settings.isWritable()) return FileFailure{errno != 0 ? errno : EACCES, target};
  change(settings);
  errno = 0;
  settings.sync();
  if (settings.status() == QSettings::AccessError) {
    return FileFailure{errno != 0 ? errno : EIO, target};
  }
  return SyncFolder(FolderOf(target));
}

}  // namespace

QtSettingsStore::QtSettingsStore(SettingsFilePaths paths, Prompter* prompter)
    : paths_(std::move(paths)), prompter_(prompter) {}

QtSettingsStore::~QtSettingsStore() = default;

const std::string& QtSettingsStore::FileOf(SettingsHive hive) const {
  return hive == SettingsHive::kCurrentUser ? paths_.currentUser : paths_.localMachine;
}

std::optional<std::uint32_t> QtSettingsStore::ReadDword(SettingsHive hive, std::string_view key,
                                                        std::string_view name) {
  std::lock_guard lock(mutex_);
  return Take<std::uint32_t>(ReadStoredValue(FileOf(hive), key, name));
}

std::optional<std::string> QtSettingsStore::ReadText(SettingsHive hive, std::string_view key,
                                                     std::string_view name) {
  std::lock_guard lock(mutex_);
  return Take<std::string>(ReadStoredValue(FileOf(hive), key, name));
}

std::optional<std::vector<std::uint8_t>> QtSettingsStore::ReadBinary(SettingsHive hive,
                                                                     std::string_view key,
                                                                     std::string_view name) {
  std::lock_guard lock(mutex_);
  return Take<std::vector<std::uint8_t>>(ReadStoredValue(FileOf(hive), key, name));
}

bool QtSettingsStore::Write(SettingsHive hive, std::string_view key, std::string_view name,
                            const std::string& encoded) {
  QString valueKey = ValueKey(key, name);
  if (hive != SettingsHive::kCurrentUser || paths_.currentUser.empty() || valueKey.isEmpty()) {
    return false;
  }
  std::vector<Prompt> notices;
  bool saved = false;
  {
    std::lock_guard lock(mutex_);
    if (const std::string target = PrepareSave(notices); !target.empty()) {
      auto failure = CommitChange(
          target, [&](QSettings& settings) { settings.setValue(valueKey, ToQString(encoded)); });
      if (failure) NoteFailure(*failure, notices);
      saved = !failure;
    }
  }
  Tell(notices);
  return saved;
}

bool QtSettingsStore::WriteDword(SettingsHive hive, std::string_view key, std::string_view name,
                                 std::uint32_t value) {
  return Write(hive, key, name, EncodeDword(value));
}

bool QtSettingsStore::WriteText(SettingsHive hive, std::string_view key, std::string_view name,
                                std::string_view value) {
  std::string encoded(kTextPrefix);
  encoded += value;
  return Write(hive, key, name, encoded);
}

bool QtSettingsStore::WriteBinary(SettingsHive hive, std::string_view key, std::string_view name,
                                  const std::vector<std::uint8_t>& value) {
  return Write(hive, key, name, EncodeBinary(value));
}

bool QtSettingsStore::DeleteKey(SettingsHive hive, std::string_view key) {
  std::string group = GroupPath(key);
  if (hive != SettingsHive::kCurrentUser || paths_.currentUser.empty() || group.empty()) {
    return false;
  }
  const QString groupKey = ToQString(group);
  std::vector<Prompt> notices;
  bool deleted = false;
  {
    std::lock_guard lock(mutex_);
    QStringList below;
    if (const std::string behind = FileBehind(paths_.currentUser);
        !behind.empty() && IsAbsentOrRegularFile(behind)) {
      QSettings settings(ToQString(behind), QSettings::IniFormat);
      settings.beginGroup(groupKey);
      below = settings.allKeys();
    }
    if (below.isEmpty()) return true;
    // Removing the group itself would also drop a value of the parent key
    // that has the same name as this key; removing what lies below it does not.
    if (const std::string target = PrepareSave(notices); !target.empty()) {
      auto failure = CommitChange(target, [&](QSettings& settings) {
        for (const QString& child : below) settings.remove(groupKey + u'/' + child);
      });
      if (failure) NoteFailure(*failure, notices);
      deleted = !failure;
    }
  }
  Tell(notices);
  return deleted;
}

std::string QtSettingsStore::PrepareSave(std::vector<Prompt>& notices) {
  LinkTarget target;
  std::optional<FileFailure> failure = FollowLinks(paths_.currentUser, target);
  if (!failure) failure = PrepareTarget(target.path, target.throughLink, notices);
  if (failure) {
    NoteFailure(*failure, notices);
    return {};
  }
  return target.path;
}

std::optional<FileFailure> QtSettingsStore::PrepareTarget(const std::string& target,
                                                          bool throughLink,
                                                          std::vector<Prompt>& notices) {
  const std::string folder = FolderOf(target);
  if (throughLink) {
    // The folder a link points into is the user's (a synced folder, another
    // disk): when it is missing, it is not made up here.
    struct stat folderStatus {};
    if (::stat(folder.c_str(), &folderStatus) != 0) return FileFailure{errno, folder};
    if (!S_ISDIR(folderStatus.st_mode)) return FileFailure{ENOTDIR, folder};
  } else if (auto made = MakeFolders(folder)) {
    return made;
  }

  struct stat status {};
  const bool exists = ::stat(target.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) return FileFailure{errno, target};
  if (exists && S_ISDIR(status.st_mode)) return FileFailure{EISDIR, target};
  if (exists && !S_ISREG(status.st_mode)) return FileFailure{kNotRegularFile, target};
  // QSettings opens an existing file for writing before it replaces it, and
  // puts its lock file and temporary file in the folder.
  if (exists && ::access(target.c_str(), W_OK) != 0) return FileFailure{errno, target};
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return FileFailure{errno, folder};
  if (!exists) return std::nullopt;

  // QSettings drops on rewrite every line it cannot read: the file as it is
  // is kept aside first, once for each version of it.
  std::string contents;
  if (auto read = ReadFileContents(target, contents)) return read;
  const std::size_t unreadable = CountUnreadableIniLines(contents);
  if (unreadable == 0) return std::nullopt;
  const FileVersion version{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
  if (keptAside_ && keptAside_->device == version.device && keptAside_->inode == version.inode &&
      keptAside_->size == version.size && keptAside_->modified.tv_sec == version.modified.tv_sec &&
      keptAside_->modified.tv_nsec == version.modified.tv_nsec) {
    return std::nullopt;
  }
  std::string kept;
  if (auto keep = KeepFileAside(target, paths_.currentUser, "-unread-lines", kept)) return keep;
  keptAside_ = version;
  notices.push_back(
      Warning(Format(kSettingsKeptAsideText, {LineCount(unreadable), paths_.currentUser, kept})));
  return std::nullopt;
}

void QtSettingsStore::NoteFailure(const FileFailure& failure, std::vector<Prompt>& notices) {
  if (failureReported_) return;
  failureReported_ = true;
  std::string reason;
  if (failure.error == kNotRegularFile) {
    reason = kNotRegularFileReason;
  } else if (auto message = SystemErrorMessage(failure.error)) {
    reason = *message;
  } else {
    reason = "Error " + std::to_string(failure.error);
  }
  notices.push_back(Warning(Format(kSettingsNotSavedText, {failure.path, reason})));
}

void QtSettingsStore::Tell(const std::vector<Prompt>& notices) {
  if (prompter_ == nullptr) return;
  for (const Prompt& notice : notices) prompter_->Ask(notice);
}

}  // namespace orv

/*
 * Shared machinery of the db subcommands: argument parsing into words and options, coordinate
 * parsing, and DbSession, which finds, locks, reads and saves the database file. A subcommand
 * parses with ParseDbArgs and builds a DbSession from the result, which fixes the answer policy
 * and the settings store. It then calls Open, works on Database() and, after a change, calls
 * SaveIfChanged. The session keeps the folder lock from Open until it is destroyed. It also counts
 * unread lines, so that a save first keeps the old file aside.
 */
#include "cli/db_support.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <ostream>

#include "cli/number_arg.h"
#include "nav/navigation_database.h"
#include "nav/navigation_database_file.h"
#include "platform/documents_folder.h"
#include "platform/qt_settings_store.h"
#include "platform/settings_store_memory.h"

namespace orv::cli {
namespace {

// Accepted by every subcommand besides its own rules. These are searched first, so a subcommand's
// rules cannot change how --db, --yes or --no are read.
constexpr OptionRule kCommonOptions[] = {{"--db", 1}, {"--yes", 0}, {"--no", 0}};

const OptionRule* FindRule(std::string_view name, std::span<const OptionRule> allowed) {
  for (const OptionRule& rule : kCommonOptions) {
    if (rule.name == name) return &rule;
  }
  for (const OptionRule& rule : allowed) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

// --yes is tested first, but ParseDbArgs already refuses the two together.
AnswerPolicy PolicyOf(const DbArgs& args) {
  if (args.Has("--yes")) return AnswerPolicy::kAlwaysYes;
  if (args.Has("--no")) return AnswerPolicy::kAlwaysNo;
  return AnswerPolicy::kAskTerminal;
}

}  // namespace

// nullptr when the option was not given, or has no value at that index.
const std::string* DbArgs::Value(std::string_view name, size_t index) const {
  const auto found = options.find(name);
  if (found == options.end() || index >= found->second.size()) return nullptr;
  return &found->second[index];
}

// With {"P", "--description", "X", "1"}, the words are P and 1, and options["--description"] holds
// X. Any argument starting with "--" is an option, never a word, while "-5" stays a word. A
// repeated option is refused rather than overwritten.
std::string ParseDbArgs(const Args& args, std::span<const OptionRule> allowed, DbArgs& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("--")) {
      out.words.push_back(arg);
      continue;
    }
    const OptionRule* rule = FindRule(arg, allowed);
    if (rule == nullptr) return "unknown option '" + arg + "'";
    if (out.Has(arg)) return arg + " given twice";
    // A value never starts with "--": that is the next option, so this one lacks values.
    bool complete = args.size() - 1 - i >= static_cast<size_t>(rule->values);
    for (int v = 1; complete && v <= rule->values; ++v) {
      complete = !args[i + static_cast<size_t>(v)].starts_with("--");
    }
    if (!complete) {
      return arg + (rule->values == 1 ? std::string(" needs a value")
                                      : " needs " + std::to_string(rule->values) + " values");
    }
    std::vector<std::string>& values = out.options[arg];
    // i moves past the values, so the loop does not read them again as words.
    for (int v = 0; v < rule->values; ++v) values.push_back(args[++i]);
  }
  // Checked once all arguments are read, so the order of the two options does not matter.
  if (out.Has("--yes") && out.Has("--no")) return "--yes and --no exclude each other";
  return {};
}

std::optional<double> ParseCoordinateArg(std::string_view text, CoordinateAxis axis) {
  const double limit = axis == CoordinateAxis::kLatitude ? 90.0 : 180.0;
  // A plain number is range-checked here and not retried as text, so "91" is refused as a
  // latitude.
  if (const std::optional<double> number = ParseFiniteNumber(text)) {
    if (std::fabs(*number) > limit) return std::nullopt;
    return number;
  }
  // Anything that is not a plain number goes to the typed-coordinate parser with its axis.
  return ParseCoordinateText(text, axis);
}

std::optional<std::pair<double, double>> ParsePositionPair(std::string_view text) {
  // The text is split at the first comma: "48.1,11.5" gives 48.1 and 11.5, and a missing comma
  // fails.
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto latitude = ParseCoordinateArg(text.substr(0, comma), CoordinateAxis::kLatitude);
  const auto longitude = ParseCoordinateArg(text.substr(comma + 1), CoordinateAxis::kLongitude);
  if (!latitude || !longitude) return std::nullopt;
  return std::pair{*latitude, *longitude};
}

DbSession::DbSession(Io& io, const DbArgs& args)
    : io_(io), prompter_(io, PolicyOf(args)), database_(std::make_unique<NavigationDatabase>()) {
  if (const std::string* path = args.Value("--db")) requestedPath_ = *path;
  // A database named on the command line keeps its counters and selections to itself;
  // only the user's own database shares the program's settings.
  if (requestedPath_.empty()) {
    settings_ = std::make_unique<QtSettingsStore>(DefaultSettingsFilePaths());
  } else {
    settings_ = std::make_unique<MemorySettingsStore>();
  }
  // The database asks its questions through the session's prompter, so --yes and --no reach them.
  database_->SetPrompter(&prompter_);
  database_->SetSettings(settings_.get());
}

DbSession::~DbSession() = default;

bool DbSession::Open(Access access) {
  if (requestedPath_.empty()) {
    const std::optional<std::string> documents = FindDocumentsFolder();
    if (!documents) {
      io_.err << "orvelle-cli db: no documents folder (is HOME set?)\n";
      return false;
    }
    path_ = DatabaseFilePath(*documents);
  } else {
    std::error_code error;
    // A folder is completed with the database file name. Any other path is taken as the file
    // itself, existing or not.
    path_ = std::filesystem::is_directory(requestedPath_, error) ? DatabaseFilePath(requestedPath_)
                                                                 : requestedPath_;
  }
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  // Writing needs only the folder; reading also needs the file. A bare file name has an empty
  // parent, which is not checked.
  if ((!folder.empty() && !std::filesystem::is_directory(folder, error)) ||
      (access == Access::kRead && !std::filesystem::exists(path_, error))) {
    io_.err << "orvelle-cli db: there is no navigation database at '" << path_ << "'\n";
    return false;
  }
  // The lock is taken before reading, so nothing else changes the file between this read and the
  // save. EWOULDBLOCK means another holder; any other error is shown as a file error on the
  // folder.
  lock_ = std::make_unique<DatabaseFolderLock>(path_);
  if (!lock_->IsHeld()) {
    if (lock_->Error() == EWOULDBLOCK) {
      io_.err << "orvelle-cli db: the navigation database '" << path_
              << "' is being changed by another program; try again\n";
    } else {
      ReportFileError(&prompter_, {"CreateFile", lock_->Error(), folder.string()});
    }
    return false;
  }
  database_->SetDatabasePath(path_);
  // With write access, a missing file starts an empty database.
  if (std::filesystem::exists(path_, error)) {
    const std::optional<FileError> failure = ReadFileLines(
        path_,
        [this](std::string_view line) {
          // A line the database refuses counts as unread only when IsLostDatabaseLine says so.
          // Returning true keeps the reading going.
          if (!database_->TakeSentence(line, path_) && IsLostDatabaseLine(line)) ++unreadLines_;
          return true;
        },
        nullptr, &unreadLines_);
    if (failure) {
      ReportFileError(&prompter_, *failure);
      return false;
    }
  }
  if (unreadLines_ > 0) ReportUnreadLines(&prompter_, unreadLines_, path_);
  database_->RestoreLastUsed();
  // Reading the database is no import.
  database_->ResetImportResult();
  return true;
}

bool DbSession::SaveIfChanged() {
  if (database_->IsSaved()) return true;
  std::error_code error;
  // With unread lines, the old file is kept aside before being replaced. The count is then
  // cleared, so a second save in this session does not set it aside again.
  if (unreadLines_ > 0 && std::filesystem::exists(path_, error)) {
    if (const auto failure = KeepUnreadDatabaseAside(path_, &prompter_)) {
      ReportFileError(&prompter_, *failure);
      return false;
    }
    unreadLines_ = 0;
  }
  RemoveStaleSaveTemporaries(path_);
  // One snapshot gives both the text written and the changeCount passed to MarkSavedIfUnchanged.
  const DatabaseContents contents = database_->Contents();
  if (const auto failure =
          ReplaceFileContents(path_, DatabaseFileText(contents), BackupPathOf(path_))) {
    ReportFileError(&prompter_, *failure);
    return false;
  }
  database_->MarkSavedIfUnchanged(contents.changeCount);
  return true;
}

int DbFailure(std::string_view subcommand, std::string_view message, Io& io) {
  io.err << "orvelle-cli db " << subcommand << ": " << message << "\n";
  return kExitFailure;
}

// Like DbFailure, but with the usage hint and kExitUsage, for bad arguments rather than work that
// was not done.
int DbUsageError(std::string_view subcommand, std::string_view message, Io& io) {
  io.err << "orvelle-cli db " << subcommand << ": " << message << "\n"
         << "Run 'orvelle-cli db --help' for usage.\n";
  return kExitUsage;
}

}  // namespace orv::cli

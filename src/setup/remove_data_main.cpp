// orvelle-remove-data: removes a user's own Orvelle data (the settings and
// the navigation database) through the removal step of the setup library,
// as removing the program does. The package never touches home folders, so
// this is what users run, before or after removing it.
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prompter.h"
#include "setup/orvsetup.h"
#include "setup/user_data_removal.h"
#ifdef ORV_REMOVE_DATA_DIALOG
#include "setup/remove_data_dialog.h"
#endif

namespace {

constexpr std::string_view kUsage =
    "Usage: orvelle-remove-data [--yes | --no]\n"
    "\n"
    "Removes your own Orvelle data: your settings and your navigation database\n"
    "(waypoints and routes). Removing the orvelle package leaves them in your home\n"
    "folder; run this command before removing the package to remove them too.\n"
    "\n"
    "When a navigation database is there, the command asks first: Yes removes the\n"
    "settings and the database with its backup, the copies kept aside when lines\n"
    "of it could not be read (NaviStor7-unread-lines*.ovr) and the temporary files\n"
    "a save that never finished left beside it; No keeps all of it for a newer\n"
    "version. Without a navigation database it removes nothing. It asks in a window\n"
    "when it runs on a desktop without a terminal, else on the terminal, where the\n"
    "end of the input counts as No.\n"
    "\n"
    "  --yes   answer Yes without asking: remove\n"
    "  --no    answer No without asking: keep everything\n"
    "  --help  show this help and quit\n"
    "\n"
    "Exit status 1 when something of your data could not be removed (each is named\n"
    "on standard error with the reason); 2 for wrong arguments.\n";

enum class Mode { kAsk, kYes, kNo };

#ifdef ORV_REMOVE_DATA_DIALOG
bool IsSet(const char* value) {
  return value != nullptr && *value != '\0';
}

// Started from a desktop (a file manager, a launcher): no terminal to ask on.
bool OnDesktopWithoutTerminal() {
  const bool display = IsSet(std::getenv("DISPLAY")) || IsSet(std::getenv("WAYLAND_DISPLAY"));
  return display && isatty(STDIN_FILENO) == 0;
}
#endif

// Line breaks of the question as a terminal shows them.
std::string ForDisplay(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    shown += text[i];
  }
  return shown;
}

std::string Lowered(std::string_view text) {
  std::string lowered;
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) {
      lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return lowered;
}

orv::PromptAnswer AskOnTerminal(const orv::Prompt& prompt) {
  // The question goes to standard error: standard output is the report.
  std::cerr << prompt.caption << "\n" << ForDisplay(prompt.text) << "\n";
  std::string line;
  while (true) {
    std::cerr << "Yes or No? [y/n] " << std::flush;
    if (!std::getline(std::cin, line)) {
      // Nobody answered: nothing is removed without a Yes.
      std::cerr << "\n";
      return orv::PromptAnswer::kNo;
    }
    const std::string answer = Lowered(line);
    if (answer == "y" || answer == "yes") return orv::PromptAnswer::kYes;
    if (answer == "n" || answer == "no") return orv::PromptAnswer::kNo;
  }
}

class CommandPrompter : public orv::Prompter {
 public:
  explicit CommandPrompter(Mode mode) : mode_(mode) {}

  orv::PromptAnswer Ask(const orv::Prompt& prompt) override {
    answer_ = Answer(prompt);
    return *answer_;
  }

  // Empty when the removal step asked nothing.
  const std::optional<orv::PromptAnswer>& answer() const { return answer_; }
  // The question was asked in a window: the outcome is shown there too.
  bool askedInWindow() const { return askedInWindow_; }

 private:
  orv::PromptAnswer Answer(const orv::Prompt& prompt) {
    if (mode_ == Mode::kYes) return orv::PromptAnswer::kYes;
    if (mode_ == Mode::kNo) return orv::PromptAnswer::kNo;
#ifdef ORV_REMOVE_DATA_DIALOG
    if (OnDesktopWithoutTerminal()) {
      askedInWindow_ = true;
      return orv::setup::AskInWindow(prompt);
    }
#endif
    return AskOnTerminal(prompt);
  }

  Mode mode_;
  std::optional<orv::PromptAnswer> answer_;
  bool askedInWindow_ = false;
};

// The folder the command was installed into, handed on as the installer does.
std::string ProgramFolder() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  const std::string path(self, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/'));
}

}  // namespace

int main(int argc, char** argv) {
  // The system's words for what could not be removed, in the user's language.
  std::setlocale(LC_ALL, "");
  Mode mode = Mode::kAsk;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    const Mode chosen = arg == "--yes" ? Mode::kYes : arg == "--no" ? Mode::kNo : Mode::kAsk;
    const char* error = chosen == Mode::kAsk                   ? "unknown argument "
                        : mode != Mode::kAsk && mode != chosen ? "--yes and --no together"
                                                               : nullptr;
    if (error != nullptr) {
      std::cerr << "orvelle-remove-data: " << error << (chosen == Mode::kAsk ? arg : "") << "\n\n"
                << kUsage;
      return 2;
    }
    mode = chosen;
  }
  CommandPrompter prompter(mode);
  std::vector<std::string> removed;
  std::vector<orv::setup::RemovalFailure> failed;
  {
    orv::setup::EntryPointSession session(
        prompter, [&removed](const std::string& path) { removed.push_back(path); },
        [&failed](const orv::setup::RemovalFailure& failure) { failed.push_back(failure); });
    const std::string folder = ProgramFolder();
    Uninstall_Init(nullptr, folder.c_str());
    Uninstall_Exit(nullptr);
  }

  if (!prompter.answer()) {
    const orv::setup::UserDataLocations locations = orv::setup::DefaultUserDataLocations();
    if (locations.documentsFolder.empty()) {
      std::cout << "No documents folder: nothing removed.\n";
    } else {
      std::cout << "No navigation database in " << locations.documentsFolder
                << ": nothing removed.\n";
    }
    return 0;
  }
  if (*prompter.answer() == orv::PromptAnswer::kNo) {
    std::cout << "Kept your settings and your navigation database.\n";
    return 0;
  }
  for (const std::string& path : removed) std::cout << "Removed " << path << "\n";
  if (removed.empty()) std::cout << "Nothing was removed.\n";
  if (failed.empty()) return 0;
  std::string report;
  for (const orv::setup::RemovalFailure& failure : failed) {
    report += "Could not remove " + failure.path + ": " + failure.reason + "\n";
  }
  std::cout << std::flush;
  std::cerr << "orvelle-remove-data: some of your data is still there.\n" << report;
#ifdef ORV_REMOVE_DATA_DIALOG
  if (prompter.askedInWindow()) orv::setup::ShowFailuresInWindow(report);
#endif
  return 1;
}

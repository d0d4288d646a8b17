// The library as the package installer uses it: the four C entry points,
// with the removal question answered through the installed callbacks and the
// folders taken from the environment.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/scripted_prompter.h"
#include "setup/orvsetup.h"
#include "setup/user_data_removal.h"
#include "setup_fixture.h"

namespace orv::setup {
namespace {

namespace fs = std::filesystem;

// What the installer's side of the callbacks saw.
struct InstallerWindow {
  // NO by default, so a window whose test sets no answer declines removal.
  int answer = ORVSETUP_ANSWER_NO;
  int questions = 0;
  void* owner = nullptr;
  std::string text;
  std::string caption;
  std::vector<std::string> removed;

  // Static so it fits the C callback type; the context pointer is the InstallerWindow passed to
  // Orvsetup_SetCallbacks.
  static int Ask(void* context, void* parentWindow, const char* text, const char* caption) {
    auto* window = static_cast<InstallerWindow*>(context);
    ++window->questions;
    // Kept so the test can check that the handle given to the entry point arrives unchanged.
    window->owner = parentWindow;
    window->text = text;
    window->caption = caption;
    return window->answer;
  }
  static void Removed(void* context, const char* path) {
    static_cast<InstallerWindow*>(context)->removed.push_back(path);
  }
};

// The process environment points at the test's home folder.
class EntryPoints : public test::UserHomeTest {
 protected:
  void SetUp() override {
    // HOME points into the test folder and XDG_CONFIG_HOME is cleared, so the folders come from
    // HOME alone unless a test sets the variable.
    test::UserHomeTest::SetUp();
    Save("HOME", savedHome_);
    Save("XDG_CONFIG_HOME", savedConfigHome_);
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    // The library keeps the callbacks; clearing them stops a later test from reaching an
    // InstallerWindow that no longer exists.
    Orvsetup_SetCallbacks(nullptr, nullptr, nullptr);
    Orvsetup_SetFailedCallback(nullptr, nullptr);
    Restore("HOME", savedHome_);
    Restore("XDG_CONFIG_HOME", savedConfigHome_);
    test::UserHomeTest::TearDown();
  }

  void Install(InstallerWindow& window) {
    Orvsetup_SetCallbacks(&InstallerWindow::Ask, &InstallerWindow::Removed, &window);
  }

  // Only its address is used: the test checks that this same pointer reaches Ask as the owner.
  int parentWindow_ = 0;  // stands for the installer's window handle

 private:
  static void Save(const char* name, std::optional<std::string>& saved) {
    // A variable that was unset stays empty here, so Restore unsets it and the environment ends as
    // it began.
    if (const char* value = getenv(name)) saved = value;
  }
  static void Restore(const char* name, const std::optional<std::string>& saved) {
    if (saved) {
      setenv(name, saved->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::optional<std::string> savedHome_;
  std::optional<std::string> savedConfigHome_;
};

TEST_F(EntryPoints, InstallingAndTheEndOfRemovalDoNothing) {
  MakeDatabase();
  InstallerWindow window;
  window.answer = ORVSETUP_ANSWER_YES;
  Install(window);
  // Even with YES ready to answer, none of these three entry points asks a question or removes
  // anything.
  EXPECT_EQ(Install_Init(&parentWindow_, 1, 1, "/usr/lib/orvelle"), ORVSETUP_CONTINUE);
  EXPECT_EQ(Install_Exit(&parentWindow_, "/usr/lib/orvelle", 0, 1, 0, 0, 0), ORVSETUP_DONE);
  EXPECT_EQ(Uninstall_Exit(&parentWindow_), ORVSETUP_DONE);
  EXPECT_EQ(window.questions, 0);
  EXPECT_TRUE(fs::exists(Database()));
  ExpectSettingsKept();
}

TEST_F(EntryPoints, RemovalAsksTheInstallersWindowAndRemovesUnlessNo) {
  struct Case {
    const char* legend;
    int answer;
    bool removes;
  };
  const Case cases[] = {
      {"No", ORVSETUP_ANSWER_NO, false},
      {"Yes", ORVSETUP_ANSWER_YES, true},
      {"another answer", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    // Made again on each pass because a removing case deletes them.
    test::WriteFile(settingsFolder_ / "settings.ini", "[Software]\n");
    MakeBackup();
    InstallerWindow window;
    window.answer = c.answer;
    Install(window);

    EXPECT_EQ(Uninstall_Init(&parentWindow_, "/usr/lib/orvelle"), ORVSETUP_CONTINUE);

    EXPECT_EQ(window.questions, 1);
    EXPECT_EQ(window.owner, &parentWindow_);
    EXPECT_EQ(window.text, LoadSetupString(kIdsQuestionText));
    EXPECT_EQ(window.caption, "Uninstall Process Question");
    EXPECT_EQ(fs::exists(settingsFolder_), !c.removes);
    EXPECT_EQ(fs::exists(Backup()), !c.removes);
    // Reported in this order, settings folder first, and only when removal happens.
    const std::vector<std::string> removed = {settingsFolder_.string(), Backup().string()};
    EXPECT_EQ(window.removed, c.removes ? removed : std::vector<std::string>{});
    ExpectOthersKept();
  }
}

TEST_F(EntryPoints, NobodyToAskMeansNothingIsRemoved) {
  MakeDatabase();
  // With no window and no callbacks nothing is asked, so nothing is removed.
  EXPECT_EQ(Uninstall_Init(nullptr, nullptr), ORVSETUP_CONTINUE);
  EXPECT_TRUE(fs::exists(Database()));
  ExpectSettingsKept();
}

TEST_F(EntryPoints, ASessionLetsAPrompterAnswerForItsLifetime) {
  MakeDatabase();
  ScriptedPrompter prompter;
  prompter.Script(PromptAnswer::kYes);
  std::vector<std::string> removed;
  {
    // For its lifetime the session answers through the prompter and reports removals to the
    // lambda.
    EntryPointSession session(prompter,
                              [&removed](const std::string& path) { removed.push_back(path); });
    EXPECT_EQ(Uninstall_Init(&parentWindow_, "/usr/lib/orvelle"), ORVSETUP_CONTINUE);
  }
  ASSERT_EQ(prompter.Asked().size(), 1u);
  const Prompt expected = RemovalQuestion();
  const Prompt asked = prompter.Asked().front();
  EXPECT_EQ(asked.text, expected.text);
  EXPECT_EQ(asked.caption, expected.caption);
  EXPECT_EQ(asked.icon, PromptIcon::kQuestion);
  EXPECT_EQ(asked.buttons, PromptButtons::kYesNo);
  EXPECT_EQ(asked.defaultButton, 0);
  // Here the database is removed after the settings folder, since no backup was made.
  EXPECT_EQ(removed, (std::vector<std::string>{settingsFolder_.string(), Database().string()}));

  // The session has ended: nobody answers any more.
  MakeDatabase();
  prompter.Script(PromptAnswer::kYes);
  // After the session the callbacks are gone, so the prompter is not asked again and the database
  // stays.
  Uninstall_Init(nullptr, nullptr);
  EXPECT_EQ(prompter.Asked().size(), 1u);
  EXPECT_TRUE(fs::exists(Database()));
}

TEST_F(EntryPoints, WhatCannotBeRemovedGoesToTheFailedCallback) {
  // A folder where the database should be: unlink fails for root too.
  fs::create_directories(Database());
  test::WriteFile(Database() / "inside.txt", "kept");
  MakeBackup();
  InstallerWindow window;
  window.answer = ORVSETUP_ANSWER_YES;
  Install(window);
  std::vector<std::pair<std::string, std::string>> failed;
  Orvsetup_SetFailedCallback(
      [](void* context, const char* path, const char* reason) {
        static_cast<std::vector<std::pair<std::string, std::string>>*>(context)->emplace_back(
            path, reason);
      },
      &failed);

  EXPECT_EQ(Uninstall_Init(&parentWindow_, "/usr/lib/orvelle"), ORVSETUP_CONTINUE);

  // The other removals go ahead despite the failure.
  EXPECT_EQ(window.removed,
            (std::vector<std::string>{settingsFolder_.string(), Backup().string()}));
  EXPECT_EQ(failed, (std::vector<std::pair<std::string, std::string>>{
                        {Database().string(), std::system_category().message(EISDIR)}}));

  // A session hands them on as RemovalFailure, and takes its callback away.
  Orvsetup_SetFailedCallback(nullptr, nullptr);
  test::WriteFile(settingsFolder_ / "settings.ini", "[Software]\n");
  MakeBackup();
  ScriptedPrompter prompter;
  prompter.Script(PromptAnswer::kYes);
  std::vector<RemovalFailure> told;
  {
    EntryPointSession session(prompter, {},
                              [&told](const RemovalFailure& failure) { told.push_back(failure); });
    // The session reports the same failure as a RemovalFailure.
    Uninstall_Init(nullptr, nullptr);
  }
  EXPECT_EQ(
      told,
      (std::vector<RemovalFailure>{{Database().string(), std::system_category().message(EISDIR)}}));
  MakeBackup();
  Install(window);
  // With the session ended and the failed callback cleared, the repeated failure reaches no one
  // and `told` stays at one.
  Uninstall_Init(nullptr, nullptr);
  EXPECT_EQ(told.size(), 1u);
  // The folder's contents survive every attempt.
  EXPECT_EQ(test::ReadWholeFile(Database() / "inside.txt"), "kept");
}

TEST_F(EntryPoints, FollowTheUsersConfigurationFolder) {
  // XDG_CONFIG_HOME moves the settings and, through user-dirs.dirs, the
  // documents folder; the usual places are then someone else's business.
  const fs::path xdg = root_ / "xdg";
  test::WriteFile(xdg / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  test::WriteFile(xdg / "orvelle" / "settings.ini", "[Software]\n");
  // "$HOME/Papers" from user-dirs.dirs is expanded against HOME, so the database to remove is
  // home_/Papers/NaviStor7.ovr.
  test::WriteFile(home_ / "Papers" / "NaviStor7.ovr", "database");
  MakeDatabase();
  setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  InstallerWindow window;
  window.answer = ORVSETUP_ANSWER_YES;
  Install(window);

  Uninstall_Init(nullptr, nullptr);

  // Only the XDG settings folder and the documents-folder database are removed, in that order; the
  // default locations are left alone.
  EXPECT_EQ(window.removed,
            (std::vector<std::string>{(xdg / "orvelle").string(),
                                      (home_ / "Papers" / "NaviStor7.ovr").string()}));
  EXPECT_TRUE(fs::exists(Database()));
  ExpectSettingsKept();
}

}  // namespace
}  // namespace orv::setup

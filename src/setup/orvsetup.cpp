// The installer's entry points over the removal step, and the callbacks that
// stand in for the message box the installer's process would show.
#include "setup/orvsetup.h"

#include <mutex>
#include <string>
#include <utility>

#include "setup/user_data_removal.h"

namespace {

// A snapshot of these is taken once per Uninstall_Init, so a later Orvsetup_SetCallbacks does not
// change a removal already under way.
struct Callbacks {
  OrvsetupAskFunction ask = nullptr;
  OrvsetupRemovedFunction removed = nullptr;
  void* context = nullptr;
};

// Kept apart from Callbacks with its own context, so Orvsetup_SetCallbacks leaves it untouched.
struct FailedCallback {
  OrvsetupFailedFunction failed = nullptr;
  void* context = nullptr;
};

// Guards both structs. Readers copy them out under the lock and call the callbacks after releasing
// it, so a callback may itself call Orvsetup_SetCallbacks without deadlocking on this
// non-recursive mutex.
std::mutex callbacksMutex;
Callbacks installedCallbacks;
FailedCallback installedFailedCallback;

Callbacks CurrentCallbacks() {
  std::lock_guard lock(callbacksMutex);
  return installedCallbacks;
}

FailedCallback CurrentFailedCallback() {
  std::lock_guard lock(callbacksMutex);
  return installedFailedCallback;
}

// The removal question through the installed ask function, with the parent
// window the installer passed.
class CallbackPrompter : public orv::Prompter {
 public:
  // callbacks_ is a reference: the Callbacks passed in must outlive the prompter, as the local
  // snapshot in Uninstall_Init does.
  CallbackPrompter(const Callbacks& callbacks, void* parentWindow)
      : callbacks_(callbacks), parentWindow_(parentWindow) {}

  orv::PromptAnswer Ask(const orv::Prompt& prompt) override {
    // Nobody to confirm the removal: keep everything.
    if (callbacks_.ask == nullptr) return orv::PromptAnswer::kNo;
    const int answer = callbacks_.ask(callbacks_.context, parentWindow_, prompt.text.c_str(),
                                      prompt.caption.c_str());
    // Only ORVSETUP_ANSWER_NO keeps the data. Any other value counts as Yes: 1, 0 or 7 all lead to
    // removal.
    return answer == ORVSETUP_ANSWER_NO ? orv::PromptAnswer::kNo : orv::PromptAnswer::kYes;
  }

 private:
  const Callbacks& callbacks_;
  void* parentWindow_;
};

}  // namespace

extern "C" {

void Orvsetup_SetCallbacks(OrvsetupAskFunction ask, OrvsetupRemovedFunction removed,
                           void* context) {
  std::lock_guard lock(callbacksMutex);
  // All three are replaced together, so an ask function is never paired with the context of an
  // earlier call.
  installedCallbacks = Callbacks{ask, removed, context};
}

void Orvsetup_SetFailedCallback(OrvsetupFailedFunction failed, void* context) {
  std::lock_guard lock(callbacksMutex);
  installedFailedCallback = FailedCallback{failed, context};
}

int Install_Init(void* /*parentWindow*/, int /*firstCall*/, int /*previouslyInstalled*/,
                 const char* /*installFolder*/) {
  return ORVSETUP_CONTINUE;
}

int Install_Exit(void* /*parentWindow*/, const char* /*installFolder*/, unsigned /*failedFolders*/,
                 unsigned /*failedFiles*/, unsigned /*failedKeys*/, unsigned /*failedValues*/,
                 unsigned /*failedShortcuts*/) {
  return ORVSETUP_DONE;
}

int Uninstall_Init(void* parentWindow, const char* /*installFolder*/) {
  const Callbacks callbacks = CurrentCallbacks();
  CallbackPrompter prompter(callbacks, parentWindow);
  // RemoveUserData calls the prompter only when a database file is present. Otherwise both lists
  // come back empty and neither callback fires.
  const orv::setup::RemovalOutcome outcome =
      orv::setup::RemoveUserData(orv::setup::DefaultUserDataLocations(), prompter);
  if (callbacks.removed != nullptr) {
    for (const std::string& path : outcome.removed)
      callbacks.removed(callbacks.context, path.c_str());
  }
  // Read after the removal, separately from the first snapshot, so a change made during the
  // question takes effect here.
  const FailedCallback failed = CurrentFailedCallback();
  if (failed.failed != nullptr) {
    for (const orv::setup::RemovalFailure& failure : outcome.failed)
      failed.failed(failed.context, failure.path.c_str(), failure.reason.c_str());
  }
  // Returned even when failures were reported, so the program's own removal always goes on.
  return ORVSETUP_CONTINUE;
}

int Uninstall_Exit(void* /*parentWindow*/) {
  return ORVSETUP_DONE;
}

}  // extern "C"

namespace orv::setup {

EntryPointSession::EntryPointSession(Prompter& prompter,
                                     std::function<void(const std::string&)> removed,
                                     std::function<void(const RemovalFailure&)> failed)
    : prompter_(prompter), removed_(std::move(removed)), failed_(std::move(failed)) {
  // Static trampolines get `this` as context. A second session would overwrite these globals, and
  // the first session's destructor would then clear them.
  Orvsetup_SetCallbacks(&EntryPointSession::Ask, &EntryPointSession::Removed, this);
  Orvsetup_SetFailedCallback(&EntryPointSession::Failed, this);
}

EntryPointSession::~EntryPointSession() {
  // After this, an Uninstall_Init without a session has no ask function, so it answers No and
  // removes nothing.
  Orvsetup_SetCallbacks(nullptr, nullptr, nullptr);
  Orvsetup_SetFailedCallback(nullptr, nullptr);
}

int EntryPointSession::Ask(void* context, void* /*parentWindow*/, const char* text,
                           const char* caption) {
  // Starting from RemovalQuestion sets the icon, the buttons and the default button. Only the text
  // and the caption come from the entry point.
  Prompt prompt = RemovalQuestion();
  prompt.text = text;
  prompt.caption = caption;
  const PromptAnswer answer = static_cast<EntryPointSession*>(context)->prompter_.Ask(prompt);
  // Maps back to the C codes, so the round trip through CallbackPrompter keeps kNo as kNo and kYes
  // as kYes.
  return answer == PromptAnswer::kNo ? ORVSETUP_ANSWER_NO : ORVSETUP_ANSWER_YES;
}

void EntryPointSession::Removed(void* context, const char* path) {
  auto* session = static_cast<EntryPointSession*>(context);
  // An empty std::function, the constructor's default, is skipped.
  if (session->removed_) session->removed_(path);
}

void EntryPointSession::Failed(void* context, const char* path, const char* reason) {
  auto* session = static_cast<EntryPointSession*>(context);
  if (session->failed_) session->failed_(RemovalFailure{path, reason});
}

}  // namespace orv::setup

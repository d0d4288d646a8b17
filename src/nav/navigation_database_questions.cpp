/*
 * Asks the user questions through the prompter, with No as the default answer, and shows name
 * faults. With no prompter, each question is answered No and nothing is shown.
 */
#include "nav/navigation_database.h"

#include "nav/item_name.h"
#include "nav/navigation_database_internal.h"

namespace orv {

using navigation_database_internal::FillInNames;

// The prompter is read under the lock but asked without it: a question may
// stay on screen while other threads use the database.

PromptAnswer NavigationDatabase::AskYesNo(std::string_view text, PromptIcon icon) const {
  Prompter* prompter = nullptr;
  {
    std::lock_guard lock(mutex_);
    prompter = prompter_;
  }
  if (prompter == nullptr) return PromptAnswer::kNo;
  Prompt prompt;
  prompt.text.assign(text);
  prompt.caption.assign(kQuestionCaption);
  prompt.icon = icon;
  prompt.buttons = PromptButtons::kYesNo;
  prompt.defaultButton = 1;  // No
  return prompter->Ask(prompt);
}

NavigationDatabase::TakenNameAnswer NavigationDatabase::AskAboutTakenName(
    std::unique_lock<std::mutex>& lock, std::string_view replaceText, std::string_view renameText,
    std::string_view name) const {
  // The caller's lock is released during both questions and taken back before returning, so the
  // caller must look its records up again.
  lock.unlock();
  const bool replace =
      AskYesNo(FillInNames(replaceText, name), PromptIcon::kExclamation) == PromptAnswer::kYes;
  // The rename question is asked only when replacing was refused.
  const bool rename = !replace && AskYesNo(FillInNames(renameText, name),
                                           PromptIcon::kExclamation) == PromptAnswer::kYes;
  lock.lock();
  if (replace) return TakenNameAnswer::kReplace;
  return rename ? TakenNameAnswer::kRename : TakenNameAnswer::kKeep;
}

void NavigationDatabase::ShowNameFault(std::string_view name) const {
  Prompter* prompter = nullptr;
  {
    std::lock_guard lock(mutex_);
    prompter = prompter_;
  }
  if (prompter == nullptr) return;
  Prompt prompt;
  prompt.text.assign(ItemNameFaultText(CheckItemName(name)));
  if (prompt.text.empty()) prompt.text.assign(kSeparatorInNameText);
  prompt.caption.assign(kInvalidNameCaption);
  prompt.icon = PromptIcon::kExclamation;
  prompt.buttons = PromptButtons::kOk;
  prompter->Ask(prompt);
}

}  // namespace orv

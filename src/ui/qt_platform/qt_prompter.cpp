/*
 * Shows a Prompt as a modal QMessageBox on the thread that owns the prompter and maps the button
 * pressed back to a PromptAnswer. Ask prints the prompt and returns the default when unattended,
 * calls AskOnGuiThread directly on the owning thread, and otherwise makes a blocking queued call
 * to it unless closing_ is set, in which case the default comes back without asking. ButtonsOf
 * fixes the button order: defaultButton indexes it, and its last entry answers a box closed
 * without a button.
 */
#include "ui/qt_platform/qt_prompter.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>
#include <cstdio>
#include <vector>

namespace orv::ui {
namespace {

struct ButtonChoice {
  QMessageBox::StandardButton button;
  PromptAnswer answer;
};

// The order matters: defaultButton counts into this list and AskOnGuiThread falls back to its last
// entry. A value outside the enum gets a single Ok button.
std::vector<ButtonChoice> ButtonsOf(PromptButtons buttons) {
  using B = QMessageBox;
  switch (buttons) {
    case PromptButtons::kOk:
      return {{B::Ok, PromptAnswer::kOk}};
    case PromptButtons::kOkCancel:
      return {{B::Ok, PromptAnswer::kOk}, {B::Cancel, PromptAnswer::kCancel}};
    case PromptButtons::kYesNo:
      return {{B::Yes, PromptAnswer::kYes}, {B::No, PromptAnswer::kNo}};
    case PromptButtons::kYesNoCancel:
      return {{B::Yes, PromptAnswer::kYes},
              {B::No, PromptAnswer::kNo},
              {B::Cancel, PromptAnswer::kCancel}};
    case PromptButtons::kRetryCancel:
      return {{B::Retry, PromptAnswer::kRetry}, {B::Cancel, PromptAnswer::kCancel}};
    case PromptButtons::kAbortRetryIgnore:
      return {{B::Abort, PromptAnswer::kAbort},
              {B::Retry, PromptAnswer::kRetry},
              {B::Ignore, PromptAnswer::kIgnore}};
  }
  return {{B::Ok, PromptAnswer::kOk}};
}

QMessageBox::Icon IconOf(PromptIcon icon) {
  switch (icon) {
    case PromptIcon::kStop:
      return QMessageBox::Critical;
    case PromptIcon::kQuestion:
      return QMessageBox::Question;
    case PromptIcon::kExclamation:
      return QMessageBox::Warning;
    case PromptIcon::kInformation:
      return QMessageBox::Information;
    case PromptIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

// An index outside the list picks the first button: kYesNo with defaultButton 1 answers kNo, with
// 5 or -1 it answers kYes.
PromptAnswer DefaultAnswer(const Prompt& prompt) {
  const std::vector<ButtonChoice> choices = ButtonsOf(prompt.buttons);
  const size_t index =
      prompt.defaultButton >= 0 && static_cast<size_t>(prompt.defaultButton) < choices.size()
          ? static_cast<size_t>(prompt.defaultButton)
          : 0;
  return choices[index].answer;
}

QtPrompter::QtPrompter(QObject* parent)
    : QObject(parent), unattended_(qEnvironmentVariableIntValue("ORVELLE_UNATTENDED") == 1) {}

PromptAnswer QtPrompter::Ask(const Prompt& prompt) {
  if (unattended_) {
    std::fprintf(stderr, "%s: %s\n", prompt.caption.c_str(), prompt.text.c_str());
    return DefaultAnswer(prompt);
  }
  const QString text = QString::fromUtf8(prompt.text);
  const QString caption = QString::fromUtf8(prompt.caption);
  // Passed as plain ints, so the queued call needs no registered meta types for the prompt enums.
  const int icon = static_cast<int>(prompt.icon);
  const int buttons = static_cast<int>(prompt.buttons);
  if (QThread::currentThread() == thread()) {
    return static_cast<PromptAnswer>(
        AskOnGuiThread(text, caption, icon, buttons, prompt.defaultButton));
  }
  // Checked before the blocking call so a worker never waits on a GUI thread that is shutting
  // down.
  if (closing_.load()) return DefaultAnswer(prompt);
  // Preset to the default, so the answer stays the default if the queued call does not run.
  int answer = static_cast<int>(DefaultAnswer(prompt));
  QMetaObject::invokeMethod(this, "AskOnGuiThread", Qt::BlockingQueuedConnection,
                            Q_RETURN_ARG(int, answer), Q_ARG(QString, text),
                            Q_ARG(QString, caption), Q_ARG(int, icon), Q_ARG(int, buttons),
                            Q_ARG(int, prompt.defaultButton));
  return static_cast<PromptAnswer>(answer);
}

int QtPrompter::AskOnGuiThread(const QString& text, const QString& caption, int icon, int buttons,
                               int defaultButton) {
  const std::vector<ButtonChoice> choices = ButtonsOf(static_cast<PromptButtons>(buttons));
  QMessageBox box(IconOf(static_cast<PromptIcon>(icon)), caption, text, QMessageBox::NoButton,
                  owner_.data());
  for (const ButtonChoice& choice : choices) box.addButton(choice.button);
  // The same clamping as DefaultAnswer, so the highlighted button matches the unattended answer.
  const size_t index = defaultButton >= 0 && static_cast<size_t>(defaultButton) < choices.size()
                           ? static_cast<size_t>(defaultButton)
                           : 0;
  box.setDefaultButton(choices[index].button);
  box.setObjectName(QStringLiteral("prompt"));
  // exec returns the StandardButton that was pressed; any other value matches no choice and falls
  // through to the last one.
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const ButtonChoice& choice : choices) {
    if (choice.button == pressed) return static_cast<int>(choice.answer);
  }
  // Closed with Escape or the window's close box: the cancel-like answer.
  return static_cast<int>(choices.back().answer);
}

}  // namespace orv::ui

#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <atomic>

#include "platform/prompter.h"

namespace orv::ui {

// The core's messages and questions as message boxes with the caption, icon,
// buttons and default button they are given, always on the GUI thread: a
// worker thread that asks waits for the answer (a blocking queued call) and
// never touches a widget. While the program closes, workers get the default
// answer at once, so a worker waiting on the GUI never blocks the GUI that
// waits for the worker.
class QtPrompter : public QObject, public Prompter {
  Q_OBJECT

 public:
  // With ORVELLE_UNATTENDED=1 in the environment nobody is there to click:
  // every prompt is printed to standard error ("caption: text") and takes its
  // default answer, for scripted runs such as screenshots.
  explicit QtPrompter(QObject* parent = nullptr);

  // The owner window of the boxes (may be null).
  void SetOwner(QWidget* owner) { owner_ = owner; }
  void SetClosing(bool closing) { closing_ = closing; }

  PromptAnswer Ask(const Prompt& prompt) override;

 private:
  Q_INVOKABLE int AskOnGuiThread(const QString& text, const QString& caption, int icon, int buttons,
                                 int defaultButton);

  QPointer<QWidget> owner_;
  std::atomic<bool> closing_{false};
  bool unattended_ = false;
};

// The answer a prompt gives when nobody can be asked: its default button.
PromptAnswer DefaultAnswer(const Prompt& prompt);

}  // namespace orv::ui

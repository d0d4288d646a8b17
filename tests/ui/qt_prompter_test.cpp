#include "ui/qt_platform/qt_prompter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

namespace orv::ui {
namespace {

// A worker's question is shown on the GUI thread, with its caption, icon and
// default button, while the worker waits for the answer.
TEST(QtPrompterTest, AWorkersQuestionIsAskedOnTheGuiThreadAndItWaits) {
  QtPrompter prompter;
  std::atomic<bool> answered{false};
  PromptAnswer answer = PromptAnswer::kOk;
  std::thread worker([&] {
    answer = prompter.Ask({"Do You want to save the currently-recorded Track 'x'", "Question",
                           PromptIcon::kQuestion, PromptButtons::kYesNo, 1});
    answered = true;
  });
  // The box runs its own loop inside the GUI thread's event processing: it is
  // looked at and answered from a timer that fires within that loop.
  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || seen) return;
    seen = true;
    EXPECT_EQ(box->thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Question"));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    EXPECT_FALSE(answered.load());  // still waiting for the user
    box->button(QMessageBox::Yes)->click();
  });
  poll.start(10);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!answered.load() && std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  ASSERT_TRUE(seen);
  worker.join();
  EXPECT_EQ(answer, PromptAnswer::kYes);
}

// While the program closes, a worker gets the default answer at once: a GUI
// thread that joins the worker must not wait for a box nobody sees.
TEST(QtPrompterTest, WhileClosingWorkersTakeTheDefaultAnswer) {
  QtPrompter prompter;
  prompter.SetClosing(true);
  PromptAnswer answer = PromptAnswer::kOk;
  std::thread worker([&] {
    answer =
        prompter.Ask({"Replace?", "Question", PromptIcon::kExclamation, PromptButtons::kYesNo, 1});
  });
  worker.join();
  EXPECT_EQ(answer, PromptAnswer::kNo);
}

}  // namespace
}  // namespace orv::ui

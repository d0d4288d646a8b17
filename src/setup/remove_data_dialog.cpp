/*
 * Shows the removal question and the failure report in Qt message boxes for a process without a
 * main window. Each function builds its own QApplication that lasts only while its box is open, so
 * the two can run one after the other but never while another QApplication exists.
 */
#include "setup/remove_data_dialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace orv::setup {

PromptAnswer AskInWindow(const Prompt& prompt) {
  // One question, so the application lives only as long as it.
  int argc = 1;
  // QApplication keeps references to argc and argv, so both stay locals of this scope, which
  // outlives the application.
  char name[] = "orvelle-remove-data";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);

  QString text = QString::fromUtf8(prompt.text);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(prompt.caption), text,
                  QMessageBox::Yes | QMessageBox::No);
  // Only 1 makes No the default; 0, which RemovalQuestion sets, makes Yes the default.
  box.setDefaultButton(prompt.defaultButton == 1 ? QMessageBox::No : QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  // Escape or closing the box gives No, and any result other than Yes maps to kNo.
  return box.exec() == QMessageBox::Yes ? PromptAnswer::kYes : PromptAnswer::kNo;
}

void ShowFailuresInWindow(const std::string& report) {
  int argc = 1;
  char name[] = "orvelle-remove-data";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);

  QMessageBox box(QMessageBox::Warning, QStringLiteral("Orvelle Data Removal"),
                  QStringLiteral("Some of your data could not be removed and is still there."),
                  QMessageBox::Ok);
  // trimmed drops the trailing newline of the report's last line.
  box.setInformativeText(QString::fromStdString(report).trimmed());
  box.exec();
}

}  // namespace orv::setup

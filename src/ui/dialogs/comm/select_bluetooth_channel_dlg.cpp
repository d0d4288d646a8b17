/*
 * Shows a modal list of Bluetooth channel numbers and returns the one the user confirms. The
 * dialog keeps its own copy of the channels, so list rows map one to one onto indices of that
 * copy, and done() reads the selection before the dialog closes. The chooser runs the dialog on
 * its object's thread, and a caller on any other thread waits until the answer comes back.
 */
#include "ui/dialogs/comm/select_bluetooth_channel_dlg.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/qt_platform/screen_metrics.h"

namespace orv::ui {
CSelectBluetoothChannelDlg::CSelectBluetoothChannelDlg(std::span<const std::uint8_t> channels,
                                                       QWidget* parent)
    : QDialog(parent), channels_(channels.begin(), channels.end()) {
  setObjectName(QStringLiteral("selectBluetoothChannelDlg"));
  setWindowTitle(QStringLiteral("Select Bluetooth Channel"));
  // Rows and buttons are tapped with a finger.
  const int hitArea = TouchPixels(parent);

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("channelList"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  for (const std::uint8_t channel : channels_) {
    auto* item = new QListWidgetItem(QString::number(channel), list_);
    item->setSizeHint(QSize(0, hitArea));
  }
  // Preselecting row 0 means OK starts enabled whenever there is a channel; an empty span leaves
  // OK disabled, so only Cancel can close the dialog.
  if (list_->count() > 0) list_->setCurrentRow(0);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->setObjectName(QStringLiteral("buttons"));
  for (QAbstractButton* button : buttons_->buttons()) button->setMinimumHeight(hitArea);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addWidget(buttons_);

  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A double-click goes through accept() and so through done(), which applies the same selection
  // check as OK.
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  connect(list_, &QListWidget::itemSelectionChanged, this,
          &CSelectBluetoothChannelDlg::UpdateOkButton);
  // Needed once here because the row 0 preselection happened before the selection signal was
  // connected.
  UpdateOkButton();
}

void CSelectBluetoothChannelDlg::UpdateOkButton() {
  if (QPushButton* ok = buttons_->button(QDialogButtonBox::Ok)) {
    ok->setEnabled(!list_->selectedItems().isEmpty());
  }
}

void CSelectBluetoothChannelDlg::done(int result) {
  if (result == QDialog::Accepted) {
    const QList<QListWidgetItem*> picked = list_->selectedItems();
    // OK is only offered with a channel selected.
    if (picked.isEmpty()) return;
    // Rows were added in channels_ order, so the row is the index into channels_; for example,
    // channels {3, 5} with row 1 selected gives 5.
    const int row = list_->row(picked.front());
    if (row < 0 || static_cast<std::size_t>(row) >= channels_.size()) return;
    selected_ = channels_[static_cast<std::size_t>(row)];
  }
  QDialog::done(result);
}

std::optional<std::uint8_t> QtBluetoothChannelChooser::Choose(
    std::span<const std::uint8_t> channels) {
  // On the object's own thread a blocking queued call would deadlock, so the dialog runs directly.
  if (QThread::currentThread() == thread()) return ChooseOnGuiThread(channels);
  std::optional<std::uint8_t> answer;
  // The caller waits until the lambda has run, so capturing answer and channels by reference stays
  // valid.
  QMetaObject::invokeMethod(
      this, [&] { answer = ChooseOnGuiThread(channels); }, Qt::BlockingQueuedConnection);
  return answer;
}

std::optional<std::uint8_t> QtBluetoothChannelChooser::ChooseOnGuiThread(
    std::span<const std::uint8_t> channels) {
  // owner_ is a QPointer, so an owner that has been deleted reads as null and the dialog opens
  // without a parent.
  CSelectBluetoothChannelDlg dialog(channels, owner_.data());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.SelectedChannel();
}

}  // namespace orv::ui

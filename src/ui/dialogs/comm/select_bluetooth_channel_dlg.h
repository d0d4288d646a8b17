#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "comm/bluetooth_channel_search.h"

class QDialogButtonBox;
class QListWidget;

namespace orv::ui {

// Asks which of a device's Serial Port channels to connect to: the channel
// numbers in decimal, in the order found, the first one selected.
class CSelectBluetoothChannelDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CSelectBluetoothChannelDlg(std::span<const std::uint8_t> channels,
                                      QWidget* parent = nullptr);

  // The channel chosen with OK; nothing before that or after Cancel.
  std::optional<std::uint8_t> SelectedChannel() const { return selected_; }

  void done(int result) override;

 private:
  void UpdateOkButton();

  std::vector<std::uint8_t> channels_;
  QListWidget* list_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  std::optional<std::uint8_t> selected_;
};

// The link's channel question as the dialog above, always shown on the GUI
// thread: a link started from a worker waits for the answer (a blocking
// queued call) and never touches a widget. Create it on the GUI thread.
class QtBluetoothChannelChooser : public QObject, public BluetoothChannelChooser {
  Q_OBJECT

 public:
  explicit QtBluetoothChannelChooser(QObject* parent = nullptr) : QObject(parent) {}

  // The owner window of the dialog (may be null).
  void SetOwner(QWidget* owner) { owner_ = owner; }

  std::optional<std::uint8_t> Choose(std::span<const std::uint8_t> channels) override;

 private:
  std::optional<std::uint8_t> ChooseOnGuiThread(std::span<const std::uint8_t> channels);

  QPointer<QWidget> owner_;
};

}  // namespace orv::ui

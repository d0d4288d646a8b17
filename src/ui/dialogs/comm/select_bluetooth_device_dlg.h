#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings_model.h"

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTableView;

namespace orv {
class BluetoothDiscovery;
class Prompter;
}  // namespace orv

namespace orv::ui {

// The devices of the selection dialog, one row each: "Device Name" and
// "Device Address" (twelve hex digits). Rows only ever appended keep the
// user's selection; any other change resets the list.
class BluetoothDeviceTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kNameColumn = 0, kAddressColumn = 1, kColumnCount = 2 };

  using QAbstractTableModel::QAbstractTableModel;

  void SetDevices(std::vector<BluetoothDeviceEntry> devices);
  const std::vector<BluetoothDeviceEntry>& Devices() const { return devices_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::vector<BluetoothDeviceEntry> devices_;
};

// Picks the Bluetooth device of a link. Opens with the remembered devices;
// Refresh clears the list and runs an inquiry on a thread of its own, whose
// finds a 500 ms timer brings into the list and the status line. OK returns
// the selected device and remembers the devices listed; Cancel leaves the
// settings as they were (apart from column widths the user dragged).
//
// A search failure (no Bluetooth on this machine, a radio that is down)
// shows in the status line and, when `messages` is given, as the program's
// message box; the dialog stays usable either way.
//
// `discovery` must outlive any search this dialog starts: a search still
// running at close ends on a thread of its own rather than hold up the GUI.
class CSelectBluetoothDeviceDlg : public QDialog {
  Q_OBJECT

 public:
  CSelectBluetoothDeviceDlg(BluetoothDiscovery& discovery, SettingsModel& settings,
                            Prompter* messages = nullptr, QWidget* parent = nullptr);
  ~CSelectBluetoothDeviceDlg() override;

  // The device chosen with OK; nothing before that or after Cancel.
  const std::optional<BluetoothDeviceEntry>& SelectedDevice() const { return selected_; }
  // The devices listed now, in list order.
  const std::vector<BluetoothDeviceEntry>& Devices() const { return model_->Devices(); }
  // Whether a search started by Refresh is still going.
  bool SearchRunning() const;

  // What Refresh does.
  void Refresh();

  void done(int result) override;

 private:
  struct Search;

  void UpdateFromSearch();
  void UpdateOkButton();
  std::optional<int> SelectedRow() const;
  // Lets the current search end without waiting for it.
  void RetireSearch();
  std::array<int, BluetoothDeviceTableModel::kColumnCount> ColumnWidths() const;
  void StoreColumnWidths();

  BluetoothDiscovery& discovery_;
  SettingsModel& settings_;
  Prompter* messages_;
  std::unique_ptr<Search> search_;
  std::string failureText_;  // what the last search reported, for the status line

  BluetoothDeviceTableModel* model_ = nullptr;
  QTableView* table_ = nullptr;
  QPushButton* refreshButton_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  QTimer timer_;
  std::array<int, BluetoothDeviceTableModel::kColumnCount> openedWidths_{};
  std::optional<BluetoothDeviceEntry> selected_;
};

}  // namespace orv::ui

#pragma once

#include <QDialog>
#include <string>
#include <string_view>

#include "app/settings_model.h"
#include "ui/dialogs/comm/serial_port_list.h"

class QDialogButtonBox;
class QLineEdit;
class QListWidget;

namespace orv::ui {

// Chooses the serial port of one direction: the current port (listed first
// and preselected), the built-in GPS for a source, the serial devices
// present, the virtual ports COM0: .. COM9: for a destination, or any path
// typed into the field. It only lists names and never opens a device, so it
// cannot hang on one; a port that fails is reported when the link starts.
//
// Controls by object name: "portList" (the port of a row is its
// Qt::UserRole text), "portEdit" and the button box "buttons" with OK and
// Cancel. OK is enabled while the field holds a name.
class CSelectSerialPortDlg : public QDialog {
  Q_OBJECT

 public:
  // `currentPort` as the direction's serial link keeps it ("$device\" rule
  // applied, empty for none); `builtInGps` as the machine's settings give it;
  // `scale` 1 or 2 multiplies the row and button heights.
  CSelectSerialPortDlg(LinkDirection direction, std::string_view currentPort,
                       const BuiltInGpsSettings& builtInGps, int scale, QWidget* parent = nullptr,
                       const SerialDeviceFolders& folders = {});

  // The port confirmed with OK, as the user chose it (the link applies the
  // "$device\" rule when it takes it); empty until OK and after Cancel.
  std::string SelectedPort() const { return selected_; }

  void accept() override;

 private:
  void FillList(const std::vector<std::string>& ports, const BuiltInGpsSettings& builtInGps);
  void OnSelectionChanged();
  void OnTextEdited(const QString& text);
  void UpdateOkButton();

  QListWidget* list_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  int rowHeight_;
  std::string selected_;
};

}  // namespace orv::ui

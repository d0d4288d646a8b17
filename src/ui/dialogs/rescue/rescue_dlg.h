#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>
#include <optional>

#include "app/rescue_sms.h"
#include "nmea/lat_long.h"
#include "ui/views/theme.h"

class QAction;
class QLineEdit;
class QPushButton;

namespace orv {
class Prompter;
class SettingsModel;
class SmsSender;
}  // namespace orv

namespace orv::ui {

// "Resc&ue...": shows the current position as two texts, refreshed every second, and
// sends it by SMS to the emergency numbers of the options or copies it to the clipboard.
// The numbers are read from the settings at each send; sending blocks with the wait
// cursor, which gives way to the arrow while a message is up.
//
// Controls by object name: "latitudeEdit" and "longitudeEdit" (read-only), "sendButton",
// and in the menu bar "action_Send_Rescue_SMS" and "action_Copy_entire_Position".
class CRescueDlg : public QDialog {
  Q_OBJECT

 public:
  // The position of the live track's newest point; nothing while there is none.
  using CurrentPosition = std::function<std::optional<LatLong>()>;

  // `settings`, `prompter` and `sender` must outlive the dialog.
  CRescueDlg(const SettingsModel& settings, Prompter& prompter, SmsSender& sender,
             CurrentPosition currentPosition, const Theme& theme, QWidget* parent = nullptr);
  ~CRescueDlg() override;

  // The timer's refresh: the texts of the current position into the edits (each only
  // when it changed, so a selection in it survives), then the commands' states.
  void Tick();

  // "Send Rescue &SMS" and the button: the shown texts to every number.
  void SendRescueMessage();
  // "Cop&y entire Position": latitude + "," + longitude + ";" as the edits show them.
  void CopyEntirePosition();

  RescuePositionTexts ShownTexts() const;

  void done(int result) override;

 private:
  void UpdateCommands();

  const SettingsModel& settings_;
  Prompter& prompter_;
  SmsSender& sender_;
  CurrentPosition currentPosition_;

  QLineEdit* latitudeEdit_ = nullptr;
  QLineEdit* longitudeEdit_ = nullptr;
  QPushButton* sendButton_ = nullptr;
  QAction* sendAction_ = nullptr;
  QAction* copyAction_ = nullptr;
  QTimer timer_;
};

}  // namespace orv::ui

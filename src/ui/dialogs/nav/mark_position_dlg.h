#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "nav/mark_position.h"
#include "nmea/track_point.h"
#include "ui/views/theme.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;

namespace orv::ui {

class Application;
class CCoordinateEditCtrl;

// "&Marking a Position...": stores the current position as a new waypoint, averaged over
// the positions seen while the dialog is open when averaging is on, and optionally adds it
// to a route. Once a second it takes the current point and shows it read-only; the first
// known position fills in the default name and the route list (with the route of the
// source, created for it when none exists). OK is enabled only while the position is known.
// Everything it decides is the core's MarkPositionSession; this class shows it.
//
// Controls by object name: "nameEdit", "latitudeEdit" and "longitudeEdit" (read-only
// coordinate controls, disabled while the position is unknown), "routeCombo" (row 0 for no route,
// then the routes in stored order), "averagingCheck", "descriptionEdit" (the mark time to be
// stored, read-only), "copyPositionButton", and the button box "buttons" with OK and Cancel.
class CMarkPositionDlg : public QDialog {
  Q_OBJECT

 public:
  using CurrentPoint = std::function<std::optional<TrackPoint>()>;

  // `currentPoint` gives the live track's newest point while a source records, else the
  // shown track's current point; nothing (or a point without a fix) while there is none.
  // `source` names where the mark comes from and becomes the place to store: the playback
  // file path when replaying, else the active live source's port name.
  CMarkPositionDlg(Application& app, CurrentPoint currentPoint, std::string source,
                   const Theme& theme, QWidget* parent = nullptr);
  ~CMarkPositionDlg() override;

  // The timer's update: takes the current point, shows it, offers it to the averaging.
  void Tick();

  // Whether OK stored the waypoint (false until then, and after Cancel).
  bool Stored() const { return stored_; }
  const MarkPositionSession& Session() const { return session_; }

  void done(int result) override;

 private:
  void ShowPosition(const std::optional<GeoPoint>& position);
  void FillNameAndRoutes();
  void ToggleAveraging();
  void CopyPosition();
  // The route chosen in the list as its index now, or -1; looked up by name, since the
  // database may have changed while the dialog was open.
  int SelectedRouteIndex() const;

  Application& app_;
  CurrentPoint currentPoint_;
  MarkPositionSession session_;
  bool filled_ = false;
  bool stored_ = false;

  QLineEdit* nameEdit_ = nullptr;
  CCoordinateEditCtrl* latitudeEdit_ = nullptr;
  CCoordinateEditCtrl* longitudeEdit_ = nullptr;
  QComboBox* routeCombo_ = nullptr;
  QCheckBox* averagingCheck_ = nullptr;
  QLineEdit* descriptionEdit_ = nullptr;
  QPushButton* copyButton_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  QTimer timer_;
};

}  // namespace orv::ui

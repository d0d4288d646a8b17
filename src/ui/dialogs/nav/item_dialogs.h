#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "nav/navigation_database.h"
#include "nmea/lat_long.h"

class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;

namespace orv {
class Prompter;
}

namespace orv::ui {

class CCoordinatePair;

// Whether the core takes `name` for a record: OK keeps a dialog open on a
// name it refused (the core has said why), so the user can correct it.
bool IsAcceptedName(std::string_view name);

// The name of a waypoint or route and, for a waypoint, its latitude and
// longitude with the coordinate style choice. OK hands the values to the
// apply function, which runs the command; the dialog closes when it says
// so. Without an apply function OK closes whenever the name is not empty.
//
// Controls by object name: "nameEdit", "coordinates" (the CCoordinatePair,
// waypoints only) and the button box "buttons" with OK and Cancel. A
// waypoint's dialog has a "&Menu" with "&Paste entire Position"
// ("action_Paste_entire_Position", offered when a prompter is given for
// what cannot be read) and "Cop&y entire Position"
// ("action_Copy_entire_Position").
class CItemNameDlg : public QDialog {
  Q_OBJECT

 public:
  using Apply = std::function<bool(const CItemNameDlg& values)>;

  void SetApply(Apply apply) { apply_ = std::move(apply); }

  std::string Name() const;
  // The position typed; nothing while a coordinate is incomplete, and
  // always nothing for a route.
  std::optional<LatLong> Position() const;
  // The "CoordinateStyles" value chosen (0 for a route).
  int CoordinateStyleValue() const;

  void accept() override;

 protected:
  // `position` present: the coordinates are shown, starting at it.
  // `coordinateStyle` as the "CoordinateStyles" setting holds it.
  CItemNameDlg(const QString& title, std::string_view name, const std::optional<LatLong>& position,
               int coordinateStyle, int scale, QWidget* parent, Prompter* prompter);

 private:
  QLineEdit* nameEdit_ = nullptr;
  CCoordinatePair* coordinates_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  Apply apply_;
};

// New...: "New Waypoint" with coordinates, or "New Route".
class CNewItemDlg : public CItemNameDlg {
  Q_OBJECT

 public:
  CNewItemDlg(ItemKind kind, std::string_view defaultName, const LatLong& position,
              int coordinateStyle, int scale, QWidget* parent = nullptr,
              Prompter* prompter = nullptr);
};

// Edit... of a waypoint ("Edit Waypoint", with coordinates) and Rename... of
// a route ("Rename Route").
class CRenameItemDlg : public CItemNameDlg {
  Q_OBJECT

 public:
  CRenameItemDlg(ItemKind kind, std::string_view name, const LatLong& position, int coordinateStyle,
                 int scale, QWidget* parent = nullptr, Prompter* prompter = nullptr);
};

// The Waypoint Description window: the title line "Waypoint '%1'" and the
// description in a multi-line box ("descriptionEdit"), OK and Cancel
// ("buttons"). The caller stores Text(); the core cuts it to size.
class CWaypointDescriptionDlg : public QDialog {
  Q_OBJECT

 public:
  CWaypointDescriptionDlg(std::string_view waypointName, std::string_view description, int scale,
                          QWidget* parent = nullptr);

  std::string Text() const;

 private:
  QPlainTextEdit* edit_ = nullptr;
};

}  // namespace orv::ui

#pragma once

#include <QWidget>
#include <optional>

#include "nav/coordinate_format.h"
#include "nmea/lat_long.h"

class QButtonGroup;
class QRadioButton;

namespace orv {
class Prompter;
}  // namespace orv

namespace orv::ui {

class CCoordinateEditCtrl;

// The position block of the New and Rename waypoint dialogs: "L&atitude:" and
// "L&ongitude:" with one coordinate control each, and the group "Coordinate
// St&yles" whose radio buttons switch both controls (the value is kept).
//
// Object names: "latitudeEdit", "longitudeEdit" (CCoordinateEditCtrl),
// "latitudeLabel", "longitudeLabel", "coordinateStyles" (the group box),
// "styleTraditional", "styleDecimalMinutes", "styleDecimalDegrees".
class CCoordinatePair : public QWidget {
  Q_OBJECT

 public:
  // `style` as the "CoordinateStyles" setting gives it; `scale` 1 or 2.
  explicit CCoordinatePair(int scale, QWidget* parent = nullptr,
                           CoordinateStyle style = CoordinateStyle::kTraditional);

  // A part that is not set shows as 0.
  void SetPosition(const LatLong& position);
  // Nothing while a field of either control is incomplete.
  std::optional<LatLong> Position() const;

  // The chosen style, to be stored as "CoordinateStyles" when the dialog
  // closes with OK.
  CoordinateStyle Style() const;
  void SetStyle(CoordinateStyle style);

  void SetReadOnly(bool readOnly);

  CCoordinateEditCtrl& Latitude() { return *latitude_; }
  const CCoordinateEditCtrl& Latitude() const { return *latitude_; }
  CCoordinateEditCtrl& Longitude() { return *longitude_; }
  const CCoordinateEditCtrl& Longitude() const { return *longitude_; }

  // "Cop&y entire Position" and "&Paste entire Position" of the dialogs' menus.
  bool CopyEntirePosition() const;
  bool PasteEntirePosition(Prompter& prompter);

 signals:
  // Position() gives something else.
  void Changed();
  void StyleChanged(orv::CoordinateStyle style);

 private:
  void ApplyStyle(CoordinateStyle style);

  CCoordinateEditCtrl* latitude_ = nullptr;
  CCoordinateEditCtrl* longitude_ = nullptr;
  QButtonGroup* styles_ = nullptr;
};

}  // namespace orv::ui

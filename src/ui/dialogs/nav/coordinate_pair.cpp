/*
 * Pairs a latitude and a longitude CCoordinateEditCtrl with their labels and a radio-button group
 * that picks one style for both. Both controls' Changed signals are forwarded as this widget's
 * Changed, and checking a style button runs ApplyStyle, which restyles both controls and emits
 * StyleChanged. Position() combines the two values and gives nothing unless both controls have
 * one. Copy and paste pass both controls to the functions in position_clipboard.
 */
#include "ui/dialogs/nav/coordinate_pair.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/dialogs/nav/coordinate_edit_ctrl.h"
#include "ui/dialogs/nav/position_clipboard.h"

namespace orv::ui {
namespace {

// Minimum height of the radio buttons and labels, multiplied by the scale.
constexpr int kRowHeight = 36;

// The button ids are the style's enum values; the toggle handler turns an id back into a style
// through CoordinateStyleFromSetting.
int StyleId(CoordinateStyle style) {
  return static_cast<int>(style);
}

}  // namespace

CCoordinatePair::CCoordinatePair(int scale, QWidget* parent, CoordinateStyle style)
    : QWidget(parent) {
  // Clamped to at least 1, as the edit controls do themselves.
  const int sizeScale = std::max(scale, 1);
  latitude_ = new CCoordinateEditCtrl(CoordinateAxis::kLatitude, sizeScale, this, style);
  latitude_->setObjectName(QStringLiteral("latitudeEdit"));
  longitude_ = new CCoordinateEditCtrl(CoordinateAxis::kLongitude, sizeScale, this, style);
  longitude_->setObjectName(QStringLiteral("longitudeEdit"));
  auto* latitudeLabel = new QLabel(QStringLiteral("L&atitude:"), this);
  latitudeLabel->setObjectName(QStringLiteral("latitudeLabel"));
  // The label's mnemonic focuses the control, which hands focus to its first field.
  latitudeLabel->setBuddy(latitude_);
  auto* longitudeLabel = new QLabel(QStringLiteral("L&ongitude:"), this);
  longitudeLabel->setObjectName(QStringLiteral("longitudeLabel"));
  longitudeLabel->setBuddy(longitude_);

  auto* group = new QGroupBox(QStringLiteral("Coordinate St&yles"), this);
  group->setObjectName(QStringLiteral("coordinateStyles"));
  styles_ = new QButtonGroup(this);
  auto* groupLayout = new QVBoxLayout(group);
  const struct {
    CoordinateStyle style;
    const char* text;
    const char* name;
  } kButtons[] = {
      {CoordinateStyle::kTraditional, "&Traditional", "styleTraditional"},
      {CoordinateStyle::kDecimalMinutes, "Decimal Mi&nutes", "styleDecimalMinutes"},
      {CoordinateStyle::kDecimalDegrees, "Decimal &Degrees", "styleDecimalDegrees"},
  };
  for (const auto& entry : kButtons) {
    auto* button = new QRadioButton(QString::fromUtf8(entry.text), group);
    button->setObjectName(QString::fromUtf8(entry.name));
    button->setMinimumHeight(kRowHeight * sizeScale);
    styles_->addButton(button, StyleId(entry.style));
    groupLayout->addWidget(button);
  }
  // Checked before the toggle handler is connected, so construction does not call ApplyStyle; both
  // controls already have the style.
  styles_->button(StyleId(style))->setChecked(true);

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(latitudeLabel, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(latitude_, 0, 1);
  layout->addWidget(longitudeLabel, 1, 0, Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(longitude_, 1, 1);
  layout->addWidget(group, 2, 0, 1, 2);
  layout->setColumnStretch(1, 1);
  // The labels line up with the fields, not with the hint line under them.
  latitudeLabel->setMinimumHeight(kRowHeight * sizeScale);
  longitudeLabel->setMinimumHeight(kRowHeight * sizeScale);

  // idToggled fires for the button that is unchecked as well as the one that is checked; only the
  // checked one applies its style.
  connect(styles_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) ApplyStyle(CoordinateStyleFromSetting(static_cast<std::uint32_t>(id)));
  });
  connect(latitude_, &CCoordinateEditCtrl::Changed, this, &CCoordinatePair::Changed);
  connect(longitude_, &CCoordinateEditCtrl::Changed, this, &CCoordinatePair::Changed);
}

void CCoordinatePair::SetPosition(const LatLong& position) {
  // A part that is not valid becomes 0.0, and whether SetDegrees refuses the value is not checked.
  latitude_->SetDegrees(position.IsLatitudeValid() ? position.LatitudeDegrees() : 0.0);
  longitude_->SetDegrees(position.IsLongitudeValid() ? position.LongitudeDegrees() : 0.0);
}

std::optional<LatLong> CCoordinatePair::Position() const {
  const std::optional<double> latitude = latitude_->Degrees();
  const std::optional<double> longitude = longitude_->Degrees();
  // Either control with an incomplete field gives no position at all.
  if (!latitude || !longitude) return std::nullopt;
  LatLong position;
  position.SetDegrees(*latitude, *longitude);
  return position;
}

CoordinateStyle CCoordinatePair::Style() const {
  return latitude_->Style();
}

void CCoordinatePair::SetStyle(CoordinateStyle style) {
  // Checking the button applies the style; an already checked one does not toggle.
  styles_->button(StyleId(style))->setChecked(true);
  // When the toggle has already applied the style, this call returns early, so the style is set
  // and StyleChanged emitted only once.
  ApplyStyle(style);
}

void CCoordinatePair::SetReadOnly(bool readOnly) {
  latitude_->SetReadOnly(readOnly);
  longitude_->SetReadOnly(readOnly);
}

bool CCoordinatePair::CopyEntirePosition() const {
  return ui::CopyEntirePosition(*latitude_, *longitude_);
}

bool CCoordinatePair::PasteEntirePosition(Prompter& prompter) {
  return ui::PasteEntirePosition(*latitude_, *longitude_, prompter);
}

// The current style is read from the latitude control alone; an equal style changes nothing and
// emits nothing.
void CCoordinatePair::ApplyStyle(CoordinateStyle style) {
  if (style == Style()) return;
  latitude_->SetStyle(style);
  longitude_->SetStyle(style);
  emit StyleChanged(style);
}

}  // namespace orv::ui

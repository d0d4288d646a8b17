#pragma once

#include "app/option_values.h"
#include "ui/dialogs/options/scroll_base_dialog.h"

class QCheckBox;
class QComboBox;

namespace orv::ui {

class CContextMenuEdit;

// The four pages of the Options dialog. Each edits its part of the dialog's
// working copies and writes it back on Commit: a list by the value of the
// chosen item (the value stays as it was while no item is chosen, as when the
// stored value is none of the items), a check box as on/off, a field as its text.

// "Route Guidance": "followRouteCheck", "guidanceKindCombo".
class CRouteGuidanceOptionsDlg : public COVRScrollBaseDialog {
  Q_OBJECT

 public:
  CRouteGuidanceOptionsDlg(OptionValues& values, int scale, QWidget* parent = nullptr);
  void Commit() override;

 private:
  OptionValues& values_;
  QCheckBox* followRouteCheck_ = nullptr;
  QComboBox* guidanceKindCombo_ = nullptr;
};

// "Playback": "vSerialPortCombo", and "showFullFFCheck", which stays hidden.
class CPlaybackOptionsDlg : public COVRScrollBaseDialog {
  Q_OBJECT

 public:
  CPlaybackOptionsDlg(OptionValues& values, int scale, QWidget* parent = nullptr);
  void Commit() override;

 private:
  OptionValues& values_;
  QComboBox* vSerialPortCombo_ = nullptr;
  QCheckBox* showFullFFCheck_ = nullptr;
};

// "Record": "rescueNumber1Edit", "sendNumber2Check" with "rescueNumber2Edit",
// "sendNumber3Check" with "rescueNumber3Edit", and "showFullDTCheck", which
// stays hidden.
class CRecordOptionsDlg : public COVRScrollBaseDialog {
  Q_OBJECT

 public:
  CRecordOptionsDlg(OptionValues& values, int scale, QWidget* parent = nullptr);
  void Commit() override;

 private:
  OptionValues& values_;
  CContextMenuEdit* numberEdits_[3] = {};
  QCheckBox* sendNumber2Check_ = nullptr;
  QCheckBox* sendNumber3Check_ = nullptr;
  QCheckBox* showFullDTCheck_ = nullptr;
};

// "Common": "distanceUnitsCombo", "speedLimitCombo" (its unit is that of the
// units in force when the page is made), "trackColoredCheck" with its note
// "trackColoredNote", "altitudeModeCombo".
class CCommonOptionsDlg : public COVRScrollBaseDialog {
  Q_OBJECT

 public:
  CCommonOptionsDlg(OptionValues& values, int scale, QWidget* parent = nullptr);
  void Commit() override;

 private:
  OptionValues& values_;
  QComboBox* distanceUnitsCombo_ = nullptr;
  QComboBox* speedLimitCombo_ = nullptr;
  QCheckBox* trackColoredCheck_ = nullptr;
  QComboBox* altitudeModeCombo_ = nullptr;
};

}  // namespace orv::ui

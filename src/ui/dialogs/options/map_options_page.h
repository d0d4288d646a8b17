#pragma once

#include "app/option_values.h"
#include "ui/dialogs/options/scroll_base_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv::ui {

// "Map": where the tiles under the track map come from and how the map turns.
// "mapSourceCombo" offers None, the known tile servers, an MBTiles file ("mapFileEdit"
// with "mapBrowseButton") and another tile server ("mapUrlEdit", "mapAttributionEdit");
// "mapTermsLabel" credits the chosen server and links its terms of use;
// "mapOrientationCombo" is north up or heading up. A source that cannot be used is
// refused on OK, which then says why in "mapProblemLabel", so what is stored always opens.
class CMapOptionsPage : public COVRScrollBaseDialog {
  Q_OBJECT

 public:
  CMapOptionsPage(OptionValues& values, int scale, QWidget* parent = nullptr);
  bool Acceptable() override;
  void Commit() override;

 private:
  // The source text of the controls as they stand.
  std::string SourceText() const;
  // Why the source as it stands cannot be used; empty when it can.
  QString Problem() const;
  void ShowChoice();

  OptionValues& values_;
  QComboBox* sourceCombo_ = nullptr;
  QLineEdit* fileEdit_ = nullptr;
  QPushButton* browseButton_ = nullptr;
  QLineEdit* urlEdit_ = nullptr;
  QLineEdit* attributionEdit_ = nullptr;
  QLabel* termsLabel_ = nullptr;
  QLabel* problemLabel_ = nullptr;
  QComboBox* orientationCombo_ = nullptr;
  QWidget* fileRow_ = nullptr;
  QWidget* customRows_[3] = {};
};

}  // namespace orv::ui

/*
 * Builds four option pages (route guidance, playback, record and common), each bound to the shared
 * OptionValues. Each constructor makes its controls from the current values with small helpers,
 * and each Commit reads the controls back into those values. Nothing is written before Commit. A
 * combo box whose stored value matches no item shows no selection, and ComboValue then returns the
 * stored value, so an unknown value passes through OK unchanged.
 */
#include "ui/dialogs/options/options_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <string_view>
#include <vector>

#include "ui/dialogs/common/context_menu_edit.h"
#include "ui/dialogs/options/wheel_guard.h"

namespace orv::ui {

namespace {

// Under the colour check box; the line break is drawn as the toolkit's own.
constexpr std::string_view kTrackColoredNote =
    "On - Google Earth (PC);\r\nOff - Google Maps (Mobile);";

// Converts using the view's length, so the text need not end in a null character.
QString Qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The list shows `value` selected, or nothing when no item carries it.
QComboBox* MakeCombo(const char* name, const std::vector<OptionChoice>& choices, std::int32_t value,
                     QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  // Long item texts must not widen the page past the screen.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  for (const OptionChoice& choice : choices) combo->addItem(Qs(choice.text), choice.value);
  // findData gives -1 when no item carries the value, which leaves the combo with no current item.
  combo->setCurrentIndex(combo->findData(value));
  WheelGuard::Install(*combo);
  return combo;
}

std::int32_t ComboValue(const QComboBox* combo, std::int32_t unchosen) {
  // For example, a stored value of 7 that no item carries leaves index -1, and Commit writes back
  // the 7 it passed as the fallback.
  return combo->currentIndex() < 0 ? unchosen : combo->currentData().toInt();
}

QCheckBox* MakeCheck(const QString& text, const char* name, bool checked, QWidget* parent) {
  auto* check = new QCheckBox(text, parent);
  check->setObjectName(QString::fromLatin1(name));
  check->setChecked(checked);
  return check;
}

QLabel* MakeLabel(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // The buddy lets the label's & shortcut move focus to its control.
  label->setBuddy(buddy);
  return label;
}

}  // namespace

CRouteGuidanceOptionsDlg::CRouteGuidanceOptionsDlg(OptionValues& values, int scale, QWidget* parent)
    : COVRScrollBaseDialog(scale, parent), values_(values) {
  setObjectName(QStringLiteral("routeGuidancePage"));
  followRouteCheck_ = MakeCheck(QStringLiteral("&Automatically follow the route"),
                                "followRouteCheck", values_.automaticallyFollowTheRoute, Content());
  guidanceKindCombo_ =
      MakeCombo("guidanceKindCombo", GuidanceKindChoices(), values_.kindOfRouteGuidance, Content());
  AddRow(followRouteCheck_);
  AddRow(MakeLabel(QStringLiteral("Kind of route &guidance:"), guidanceKindCombo_, Content()));
  AddRow(guidanceKindCombo_);
}

void CRouteGuidanceOptionsDlg::Commit() {
  values_.automaticallyFollowTheRoute = followRouteCheck_->isChecked();
  values_.kindOfRouteGuidance = ComboValue(guidanceKindCombo_, values_.kindOfRouteGuidance);
}

CPlaybackOptionsDlg::CPlaybackOptionsDlg(OptionValues& values, int scale, QWidget* parent)
    : COVRScrollBaseDialog(scale, parent), values_(values) {
  setObjectName(QStringLiteral("playbackPage"));
  vSerialPortCombo_ =
      MakeCombo("vSerialPortCombo", VirtualPortChoices(), values_.vSerialPort, Content());
  showFullFFCheck_ = MakeCheck(QStringLiteral("Show full statistic for Recorde&d"),
                               "showFullFFCheck", values_.showFullFFStatistic, Content());
  AddRow(MakeLabel(QStringLiteral("Virtual &COM Port:"), vSerialPortCombo_, Content()));
  AddRow(vSerialPortCombo_);
  // Kept for its value, which OK stores as it came; the user never sees it.
  AddRow(showFullFFCheck_);
  showFullFFCheck_->hide();
}

void CPlaybackOptionsDlg::Commit() {
  values_.vSerialPort = ComboValue(vSerialPortCombo_, values_.vSerialPort);
  values_.showFullFFStatistic = showFullFFCheck_->isChecked();
}

CRecordOptionsDlg::CRecordOptionsDlg(OptionValues& values, int scale, QWidget* parent)
    : COVRScrollBaseDialog(scale, parent), values_(values) {
  setObjectName(QStringLiteral("recordPage"));
  // Pointers to the three stored numbers let one loop build the edits; edit i is named with number
  // i + 1.
  const std::string* numbers[3] = {&values_.rescueNumber1, &values_.rescueNumber2,
                                   &values_.rescueNumber3};
  for (int i = 0; i < 3; ++i) {
    numberEdits_[i] = new CContextMenuEdit(Qs(*numbers[i]), Content());
    numberEdits_[i]->setObjectName(QStringLiteral("rescueNumber%1Edit").arg(i + 1));
    // The hint limits the input method to characters used for dialling.
    numberEdits_[i]->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    numberEdits_[i]->setMinimumHeight(RowHeight());
  }
  sendNumber2Check_ =
      MakeCheck(QString(), "sendNumber2Check", values_.sendRescueSMSNumber2, Content());
  sendNumber3Check_ =
      MakeCheck(QString(), "sendNumber3Check", values_.sendRescueSMSNumber3, Content());
  // Without a text the box alone must still take a finger.
  sendNumber2Check_->setMinimumWidth(RowHeight());
  sendNumber3Check_->setMinimumWidth(RowHeight());
  showFullDTCheck_ = MakeCheck(QStringLiteral("Show full statistic for Recordin&g"),
                               "showFullDTCheck", values_.showFullDTStatistic, Content());

  AddRow(MakeLabel(QStringLiteral("Rescue SMS &numbers:"), numberEdits_[0], Content()));
  AddRow(numberEdits_[0]);
  // The later numbers each with the box that says whether it is used.
  for (auto [check, edit] : {std::pair{sendNumber2Check_, numberEdits_[1]},
                             std::pair{sendNumber3Check_, numberEdits_[2]}}) {
    // Each row is a widget with a zero-margin horizontal layout, so a box and its edit share one
    // line aligned with the other rows, and the edit takes the spare width.
    auto* row = new QWidget(Content());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both were created on Content(); they are moved into the row that the layout then places.
    check->setParent(row);
    edit->setParent(row);
    layout->addWidget(check);
    layout->addWidget(edit, 1);
    AddRow(row);
  }
  AddRow(showFullDTCheck_);
  showFullDTCheck_->hide();
}

void CRecordOptionsDlg::Commit() {
  // The numbers are stored as typed, without trimming. The send flags are stored separately, so a
  // number is kept even while its box is off.
  values_.rescueNumber1 = numberEdits_[0]->text().toStdString();
  values_.rescueNumber2 = numberEdits_[1]->text().toStdString();
  values_.rescueNumber3 = numberEdits_[2]->text().toStdString();
  values_.sendRescueSMSNumber2 = sendNumber2Check_->isChecked();
  values_.sendRescueSMSNumber3 = sendNumber3Check_->isChecked();
  values_.showFullDTStatistic = showFullDTCheck_->isChecked();
}

CCommonOptionsDlg::CCommonOptionsDlg(OptionValues& values, int scale, QWidget* parent)
    : COVRScrollBaseDialog(scale, parent), values_(values) {
  setObjectName(QStringLiteral("commonPage"));
  distanceUnitsCombo_ =
      MakeCombo("distanceUnitsCombo", DistanceUnitsChoices(), values_.distanceUnits, Content());
  // The unit of the limits is the one in force now; a new choice of units
  // shows in them when the dialog opens again.
  speedLimitCombo_ = MakeCombo("speedLimitCombo", SpeedLimitChoices(values_.distanceUnits),
                               values_.speedLimit, Content());
  trackColoredCheck_ = MakeCheck(QStringLiteral("Save Track Speed-&Colored"), "trackColoredCheck",
                                 values_.googleTrackLineColored, Content());
  auto* note = new QLabel(
      Qs(kTrackColoredNote).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), Content());
  note->setObjectName(QStringLiteral("trackColoredNote"));
  note->setWordWrap(true);
  altitudeModeCombo_ =
      MakeCombo("altitudeModeCombo", AltitudeModeChoices(), values_.antennaAltitudeMode, Content());

  AddRow(
      MakeLabel(QStringLiteral("Distance and Altitude &unuts:"), distanceUnitsCombo_, Content()));
  AddRow(distanceUnitsCombo_);
  AddRow(MakeLabel(QStringLiteral("Speed &Limit:"), speedLimitCombo_, Content()));
  AddRow(speedLimitCombo_);
  AddRow(trackColoredCheck_);
  AddRow(note);
  AddRow(
      MakeLabel(QStringLiteral("Altitude &mode of Google Earth:"), altitudeModeCombo_, Content()));
  AddRow(altitudeModeCombo_);
}

void CCommonOptionsDlg::Commit() {
  // The units and the speed limit are read separately; a new unit does not convert the limit's
  // stored value.
  values_.distanceUnits = ComboValue(distanceUnitsCombo_, values_.distanceUnits);
  values_.speedLimit = ComboValue(speedLimitCombo_, values_.speedLimit);
  values_.googleTrackLineColored = trackColoredCheck_->isChecked();
  values_.antennaAltitudeMode = ComboValue(altitudeModeCombo_, values_.antennaAltitudeMode);
}

}  // namespace orv::ui

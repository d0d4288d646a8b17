/*
 * Drives the options dialog through widgets found by object name. Each test builds a dialog from
 * an OptionValues, reads or changes its combos, check boxes, edits and menu actions, then calls
 * accept or reject and compares Values() with what it expects. Helpers find children, list a
 * combo's data and text pairs, pick an item by its data and send one wheel notch. The tests cover
 * tab and menu selection, item texts, OK against Cancel, stored values no item carries, rescue
 * flags stored through a memory-backed SettingsModel, wheel handling by focus, and the map source
 * checks.
 */
#include "ui/dialogs/options/options_dlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QWheelEvent>
#include <string>
#include <utility>
#include <vector>

#include "app/option_values.h"
#include "app/settings_model.h"
#include "platform/settings_store_memory.h"
#include "ui/dialogs/common/context_menu_edit.h"
#include "ui/dialogs/options/options_tab_ctrl.h"
#include "ui/dialogs/options/scroll_base_dialog.h"
#include "ui/views/theme.h"

namespace orv::ui {
namespace {

using Items = std::vector<std::pair<int, std::string>>;

template <typename T>
T* Find(const QWidget& dialog, const char* name) {
  // A missing child records a non-fatal failure that names it, and the null pointer is still
  // returned, so the test runs on past the lookup.
  T* child = dialog.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Pairs each item's integer data with its text in list order, so a whole combo compares against
// one Items literal; data that is not an integer reads as 0.
Items ItemsOf(const QComboBox& combo) {
  Items items;
  for (int i = 0; i < combo.count(); ++i) {
    items.emplace_back(combo.itemData(i).toInt(), combo.itemText(i).toStdString());
  }
  return items;
}

// ASSERT inside a void helper only returns from the helper: a value no item carries fails the
// test, but the caller goes on with the old selection.
void Choose(QComboBox* combo, int value) {
  const int index = combo->findData(value);
  ASSERT_GE(index, 0) << value;
  combo->setCurrentIndex(index);
}

// One notch of the wheel over the middle of `control`.
void TurnWheelDown(QWidget* control) {
  // Both the local and the global position point at the middle of the control. Only the angle
  // delta is set, with no pixel delta, no buttons or modifiers and no inversion.
  const QPointF inside(control->width() / 2.0, control->height() / 2.0);
  QWheelEvent wheel(inside, control->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // sendEvent delivers the event synchronously to the control before it returns, so the caller can
  // check the combo right after the turn.
  QApplication::sendEvent(control, &wheel);
}

// Number 2 is filled with its send flag on, while number 3 is empty with its flag on as well. A
// speed limit of 130 with units 1 shows as "130 km/h".
OptionValues SomeValues() {
  OptionValues values;
  values.distanceUnits = 1;
  values.speedLimit = 130;
  values.googleTrackLineColored = false;
  values.antennaAltitudeMode = 2;
  values.rescueNumber1 = "+49 160 1234567";
  values.rescueNumber2 = "112";
  values.rescueNumber3 = "";
  values.sendRescueSMSNumber2 = true;
  values.sendRescueSMSNumber3 = true;
  values.showFullDTStatistic = false;
  values.vSerialPort = 4;
  values.showFullFFStatistic = false;
  values.automaticallyFollowTheRoute = false;
  values.kindOfRouteGuidance = 3;
  return values;
}

class OptionsDialogTest : public ::testing::Test {
 protected:
  const Theme theme_{false, 1};
};

// The menu actions and the tab control are two views of one selection. Triggering an action, or
// setting the index directly, must check only that action and show only that page.
TEST_F(OptionsDialogTest, MenuItemsAndTabsSelectEachOtherAndOnlyTheSelectedPageShows) {
  COVROptionsDlg dialog(OptionValues{}, theme_);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.windowTitle(), "Options");
  EXPECT_EQ(Find<QLabel>(dialog, "headerTitle")->text(), "Options");

  auto* tabs = Find<COVROptionsTabCtrl>(dialog, "tabs");
  ASSERT_EQ(tabs->count(), 5);
  const QStringList tabTexts = {"Route Guidance", "Playback", "Record", "Common", "Map"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(tabs->tabText(i), tabTexts[i]);

  QStringList menuTexts;
  for (QAction* action : Find<QMenuBar>(dialog, "menuBar")->actions()) {
    menuTexts << action->text();
  }
  // The five page items come in tab order, followed by Cancel; the ampersands mark the mnemonic
  // letters.
  EXPECT_EQ(menuTexts,
            QStringList({"Route &Guidance", "&Playback", "&Record", "Co&mmon", "M&ap", "&Cancel"}));
  QAction* items[5] = {Find<QAction>(dialog, "routeGuidanceAction"),
                       Find<QAction>(dialog, "playbackAction"),
                       Find<QAction>(dialog, "recordAction"), Find<QAction>(dialog, "commonAction"),
                       Find<QAction>(dialog, "mapAction")};

  // Checks the tab index, and for all five pages that only the matching action is checked and only
  // its page is visible; the trace tags each failure with the tab.
  auto expectSelected = [&](int tab) {
    SCOPED_TRACE(tab);
    EXPECT_EQ(tabs->currentIndex(), tab);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(items[i]->isChecked(), i == tab) << "menu item " << i;
      EXPECT_EQ(tabs->Page(i)->isVisible(), i == tab) << "page " << i;
    }
  };
  expectSelected(0);
  // The order jumps around, so each step leaves a different tab than the one before, and it ends
  // back on tab 0.
  for (int tab : {3, 4, 1, 2, 0}) {
    items[tab]->trigger();
    expectSelected(tab);
  }
  // Setting the index on the tab control itself must move the menu checks along with it.
  tabs->setCurrentIndex(2);
  expectSelected(2);
  // Choosing the selected tab's item again keeps it checked.
  items[2]->trigger();
  expectSelected(2);

  // Cancel rejects and hides the dialog, so result() reads Rejected.
  Find<QAction>(dialog, "cancelAction")->trigger();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(dialog.isVisible());
}

// The texts and item data already exist after construction, so this test never shows the dialog.
TEST_F(OptionsDialogTest, ControlsCarryTheTextsAndValuesOfTheSettings) {
  OptionValues values;
  values.distanceUnits = 2;  // statute: the limits read in mph
  COVROptionsDlg dialog(values, theme_);

  EXPECT_EQ(
      ItemsOf(*Find<QComboBox>(dialog, "distanceUnitsCombo")),
      (Items{{1, "Kilometers/Meters"}, {2, "Statute Miles/Feet"}, {3, "Nautical Miles/Feet"}}));
  const Items limits = ItemsOf(*Find<QComboBox>(dialog, "speedLimitCombo"));
  // 100 entries: "None" with data -1, then 10 to 990 in steps of 10, so index k holds 10k and
  // index 12 holds 120.
  ASSERT_EQ(limits.size(), 100u);
  EXPECT_EQ(limits[0], (std::pair<int, std::string>{-1, "None"}));
  EXPECT_EQ(limits[1], (std::pair<int, std::string>{10, "10 mph"}));
  EXPECT_EQ(limits[12], (std::pair<int, std::string>{120, "120 mph"}));
  EXPECT_EQ(limits[99], (std::pair<int, std::string>{990, "990 mph"}));
  EXPECT_EQ(ItemsOf(*Find<QComboBox>(dialog, "altitudeModeCombo")),
            (Items{{1, "Clamped to ground"}, {2, "Absolute"}}));
  EXPECT_EQ(ItemsOf(*Find<QComboBox>(dialog, "guidanceKindCombo")),
            (Items{{1, "Walk"}, {2, "Drive"}, {3, "Flight"}}));
  // "None" as -1, then COM0: through COM9: with data equal to the port number, eleven items in
  // all.
  Items ports = {{-1, "None"}};
  for (int n = 0; n <= 9; ++n) ports.emplace_back(n, "COM" + std::to_string(n) + ":");
  EXPECT_EQ(ItemsOf(*Find<QComboBox>(dialog, "vSerialPortCombo")), ports);

  // Each check box by object name, with its exact text including the mnemonic ampersand.
  const std::pair<const char*, const char*> checks[] = {
      {"trackColoredCheck", "Save Track Speed-&Colored"},
      {"followRouteCheck", "&Automatically follow the route"},
      {"showFullDTCheck", "Show full statistic for Recordin&g"},
      {"showFullFFCheck", "Show full statistic for Recorde&d"}};
  for (const auto& [name, text] : checks) {
    EXPECT_EQ(Find<QCheckBox>(dialog, name)->text(), QString::fromLatin1(text));
  }
  QStringList labels;
  // Labels are matched by text among all of the dialog's labels, so their names and placement do
  // not matter.
  for (const QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
  for (const char* label :
       {"Distance and Altitude &unuts:", "Speed &Limit:", "Altitude &mode of Google Earth:",
        "Rescue SMS &numbers:", "Virtual &COM Port:", "Kind of route &guidance:"}) {
    EXPECT_TRUE(labels.contains(QString::fromLatin1(label))) << label;
  }
  EXPECT_EQ(Find<QLabel>(dialog, "trackColoredNote")->text(),
            "On - Google Earth (PC);\nOff - Google Maps (Mobile);");
  // Each rescue number field is found through its QLineEdit base and must cast down to the
  // context-menu edit class.
  for (const char* name : {"rescueNumber1Edit", "rescueNumber2Edit", "rescueNumber3Edit"}) {
    EXPECT_NE(qobject_cast<CContextMenuEdit*>(Find<QLineEdit>(dialog, name)), nullptr) << name;
  }
}

// On each of the two tabs, a control that sits on the tab is visible while its statistic box stays
// hidden.
TEST_F(OptionsDialogTest, TheStatisticBoxesStayHiddenOnTheirTabs) {
  COVROptionsDlg dialog(OptionValues{}, theme_);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* tabs = Find<COVROptionsTabCtrl>(dialog, "tabs");
  tabs->setCurrentIndex(COVROptionsTabCtrl::kPlaybackTab);
  EXPECT_TRUE(Find<QComboBox>(dialog, "vSerialPortCombo")->isVisible());
  EXPECT_FALSE(Find<QCheckBox>(dialog, "showFullFFCheck")->isVisible());
  tabs->setCurrentIndex(COVROptionsTabCtrl::kRecordTab);
  EXPECT_TRUE(Find<QLineEdit>(dialog, "rescueNumber1Edit")->isVisible());
  EXPECT_FALSE(Find<QCheckBox>(dialog, "showFullDTCheck")->isVisible());
}

// The first pass accepts untouched controls and must give back the incoming values exactly, so
// loading each control and reading it back loses nothing for this set.
TEST_F(OptionsDialogTest, OkGivesTheControlsAndCancelTheValuesAsTheyCame) {
  const OptionValues original = SomeValues();
  {
    COVROptionsDlg dialog(original, theme_);
    EXPECT_EQ(Find<QComboBox>(dialog, "speedLimitCombo")->currentText(), "130 km/h");
    EXPECT_EQ(Find<QComboBox>(dialog, "vSerialPortCombo")->currentText(), "COM4:");
    EXPECT_EQ(Find<QLineEdit>(dialog, "rescueNumber1Edit")->text(), "+49 160 1234567");
    // Number 3's send flag shows as checked even though its number came empty.
    EXPECT_TRUE(Find<QCheckBox>(dialog, "sendNumber3Check")->isChecked());
    dialog.accept();
    EXPECT_EQ(dialog.Values(), original);
  }

  // Every field of edited is set, so comparing it with Values() checks how each control maps back.
  // rescueNumber2 keeps the value it came with because no edit touches it.
  OptionValues edited;
  edited.distanceUnits = 3;
  edited.speedLimit = -1;
  edited.googleTrackLineColored = true;
  edited.antennaAltitudeMode = 1;
  edited.rescueNumber1 = "0049 30 5550";
  edited.rescueNumber2 = "112";
  edited.rescueNumber3 = "+1 555 0100";
  edited.sendRescueSMSNumber2 = false;
  edited.sendRescueSMSNumber3 = true;
  edited.showFullDTStatistic = true;
  edited.vSerialPort = -1;
  edited.showFullFFStatistic = true;
  edited.automaticallyFollowTheRoute = true;
  edited.kindOfRouteGuidance = 1;
  // The same edits are made twice. Only OK may return them, while Cancel must return the values
  // the dialog was built with.
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    COVROptionsDlg dialog(original, theme_);
    Choose(Find<QComboBox>(dialog, "distanceUnitsCombo"), edited.distanceUnits);
    Choose(Find<QComboBox>(dialog, "speedLimitCombo"), edited.speedLimit);
    Choose(Find<QComboBox>(dialog, "altitudeModeCombo"), edited.antennaAltitudeMode);
    Choose(Find<QComboBox>(dialog, "vSerialPortCombo"), edited.vSerialPort);
    Choose(Find<QComboBox>(dialog, "guidanceKindCombo"), edited.kindOfRouteGuidance);
    Find<QCheckBox>(dialog, "trackColoredCheck")->setChecked(edited.googleTrackLineColored);
    Find<QCheckBox>(dialog, "sendNumber2Check")->setChecked(edited.sendRescueSMSNumber2);
    Find<QCheckBox>(dialog, "sendNumber3Check")->setChecked(edited.sendRescueSMSNumber3);
    Find<QCheckBox>(dialog, "showFullDTCheck")->setChecked(edited.showFullDTStatistic);
    Find<QCheckBox>(dialog, "showFullFFCheck")->setChecked(edited.showFullFFStatistic);
    Find<QCheckBox>(dialog, "followRouteCheck")->setChecked(edited.automaticallyFollowTheRoute);
    // The texts are literals equal to edited's fields, so a mismatch points at how the dialog
    // reads them back.
    Find<QLineEdit>(dialog, "rescueNumber1Edit")->setText("0049 30 5550");
    Find<QLineEdit>(dialog, "rescueNumber3Edit")->setText("+1 555 0100");
    if (ok) {
      dialog.accept();
      EXPECT_EQ(dialog.Values(), edited);
    } else {
      dialog.reject();
      EXPECT_EQ(dialog.Values(), original);
    }
  }
}

// Values that no item's data carries leave every combo with no current index. Accepting without
// touching them returns them unchanged, not a first item or a default.
TEST_F(OptionsDialogTest, AStoredValueNoItemCarriesSelectsNothingAndComesBackUnchanged) {
  OptionValues strange;
  strange.distanceUnits = 7;
  strange.speedLimit = 15;
  strange.antennaAltitudeMode = 0;
  strange.vSerialPort = 12;
  strange.kindOfRouteGuidance = 9;
  const char* combos[] = {"distanceUnitsCombo", "speedLimitCombo", "altitudeModeCombo",
                          "vSerialPortCombo", "guidanceKindCombo"};
  {
    COVROptionsDlg dialog(strange, theme_);
    for (const char* name : combos) {
      EXPECT_EQ(Find<QComboBox>(dialog, name)->currentIndex(), -1) << name;
    }
    dialog.accept();
    EXPECT_EQ(dialog.Values(), strange);
  }
  // Picking an item replaces only that value.
  COVROptionsDlg dialog(strange, theme_);
  // Only the guidance combo changes, so the other four out-of-range values must survive accept.
  Choose(Find<QComboBox>(dialog, "guidanceKindCombo"), 1);
  dialog.accept();
  OptionValues expected = strange;
  expected.kindOfRouteGuidance = 1;
  EXPECT_EQ(dialog.Values(), expected);
}

// The dialog's result is saved through StoreOptions into a memory store, measured against the
// values the dialog came with; the last argument is passed as null.
TEST_F(OptionsDialogTest, ClearingNumberTwoWhileItsBoxIsOnStoresItsFlagOff) {
  MemorySettingsStore store;
  SettingsModel settings(store);
  const OptionValues before = SomeValues();  // number 2 "112", its box on
  COVROptionsDlg dialog(before, theme_);
  ASSERT_TRUE(Find<QCheckBox>(dialog, "sendNumber2Check")->isChecked());
  // The number is cleared while its box stays checked, yet the stored flag must be 0 and the
  // stored number empty.
  Find<QLineEdit>(dialog, "rescueNumber2Edit")->clear();
  dialog.accept();
  StoreOptions(before, dialog.Values(), settings, nullptr);
  EXPECT_EQ(settings.StoredDword(SettingId::kSendRescueSMSNumber2), 0u);
  EXPECT_EQ(settings.StoredText(SettingId::kEmRescueSMSNumber2), "");
  // Number 3 is empty as it came, so its box is stored off too.
  EXPECT_EQ(settings.StoredDword(SettingId::kSendRescueSMSNumber3), 0u);
  // Number 1 was not touched, so it is stored as it came.
  EXPECT_EQ(settings.StoredText(SettingId::kEmRescueSMSNumber1), "+49 160 1234567");
}

// A wheel turned to scroll the page passes over the lists: only a list the
// user has picked (it has the focus) turns with the wheel.
TEST_F(OptionsDialogTest, TheWheelChangesOnlyAListThatHasTheFocus) {
  const OptionValues before = SomeValues();
  COVROptionsDlg dialog(before, theme_);
  // Switches to the Common page before showing, which the test relies on to hold the speed-limit
  // combo, so the wheel reaches a visible widget.
  Find<QAction>(dialog, "commonAction")->trigger();
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* combo = Find<QComboBox>(dialog, "speedLimitCombo");
  const int chosen = combo->currentIndex();
  ASSERT_GE(chosen, 0);
  // The first case needs the combo without focus before the wheel turns.
  ASSERT_FALSE(combo->hasFocus());
  TurnWheelDown(combo);
  EXPECT_EQ(combo->currentIndex(), chosen);
  EXPECT_FALSE(combo->hasFocus());  // the wheel did not pick it either
  dialog.accept();
  // Accepting confirms that the unchanged index also reads back as the original speed limit.
  EXPECT_EQ(dialog.Values().speedLimit, before.speedLimit);

  COVROptionsDlg focused(before, theme_);
  Find<QAction>(focused, "commonAction")->trigger();
  focused.show();
  // Focus only holds in an active window, so this dialog is activated and waited on before focus
  // is set.
  focused.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&focused));
  auto* picked = Find<QComboBox>(focused, "speedLimitCombo");
  // The mouse focus reason stands for the user having clicked the list.
  picked->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(picked->hasFocus());
  const int first = picked->currentIndex();
  TurnWheelDown(picked);
  // With focus, a single notch must move the selection away from the first index.
  EXPECT_NE(picked->currentIndex(), first);
}

}  // namespace
}  // namespace orv::ui

namespace orv::ui {
namespace {

// A URL template must contain {y}, and a file must be an MBTiles map. A refused source keeps the
// dialog open, shows the problem label and brings the Map tab forward; only a valid template is
// accepted into Values().
TEST_F(OptionsDialogTest, TheMapPageTakesOnlyASourceThatOpens) {
  OptionValues original;
  // A known server's template, so the combo selects it by its data string.
  original.mapSource = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
  {
    // A known server is selected by its name, with its credit and terms.
    COVROptionsDlg dialog(original, theme_);
    auto* source = Find<QComboBox>(dialog, "mapSourceCombo");
    EXPECT_EQ(source->currentData().toString().toStdString(), original.mapSource);
    EXPECT_TRUE(Find<QLabel>(dialog, "mapTermsLabel")->text().contains("OpenStreetMap"));
    dialog.accept();
    EXPECT_EQ(dialog.Values(), original);
  }

  COVROptionsDlg dialog(original, theme_);
  auto* source = Find<QComboBox>(dialog, "mapSourceCombo");
  auto* url = Find<QLineEdit>(dialog, "mapUrlEdit");
  auto* problem = Find<QLabel>(dialog, "mapProblemLabel");
  dialog.show();
  // Items are found by their data: "url:" chooses a typed URL template and "file:" a local map
  // file.
  source->setCurrentIndex(source->findData(QStringLiteral("url:")));
  url->setText("https://tiles.example.org/{z}/{x}.png");  // no {y}
  Find<QLineEdit>(dialog, "mapAttributionEdit")->setText("Example tiles");
  // accept is called directly, and the dialog stays visible because the source fails its check.
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible()) << "a template without {y} is refused where it enters";
  EXPECT_FALSE(problem->isHidden());
  EXPECT_TRUE(problem->text().contains("{y}")) << problem->text().toStdString();
  // After a refusal the Map tab is current, where the problem is shown.
  EXPECT_EQ(dialog.Tabs()->currentIndex(), COVROptionsTabCtrl::kMapTab);

  // A file that is no MBTiles map is refused as well.
  const std::string notAMap = std::string(ORV_SOURCE_DIR) + "/samples/sample-drive.nmea";
  source->setCurrentIndex(source->findData(QStringLiteral("file:")));
  Find<QLineEdit>(dialog, "mapFileEdit")->setText(QString::fromStdString(notAMap));
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(problem->isHidden());

  source->setCurrentIndex(source->findData(QStringLiteral("url:")));
  // A template with {s} as well as {z}, {x} and {y} is accepted, and the attribution typed earlier
  // carries over.
  url->setText("https://{s}.tiles.example.org/{z}/{x}/{y}.png");
  // Orientation item 1 checks that it is stored together with the accepted source.
  Choose(Find<QComboBox>(dialog, "mapOrientationCombo"), 1);
  dialog.accept();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.Values().mapSource, "https://{s}.tiles.example.org/{z}/{x}/{y}.png");
  EXPECT_EQ(dialog.Values().mapAttribution, "Example tiles");
  EXPECT_EQ(dialog.Values().mapOrientation, 1);
}

}  // namespace
}  // namespace orv::ui

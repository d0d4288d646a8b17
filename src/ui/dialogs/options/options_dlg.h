#pragma once

#include "app/option_values.h"
#include "ui/dialogs/options/simple_base_dialog.h"

class QAction;
class QDialogButtonBox;

namespace orv::ui {

class COVROptionsTabCtrl;

// "Options": edits copies of the user settings on five tabs. Nothing is
// stored here: after OK the caller takes Values() to StoreOptions and applies
// what changed; Cancel leaves the copies unused.
//
// The menu bar holds "Route &Guidance", "&Playback", "&Record", "Co&mmon",
// "M&ap" (object names "routeGuidanceAction", "playbackAction", "recordAction",
// "commonAction", "mapAction"), each selecting its tab and radio-checked while its tab is
// the selected one, and "&Cancel" ("cancelAction"). OK with a page whose
// values cannot be taken says why and shows that page. Under the header: the tab
// control "tabs" and the button box "buttons" with OK and Cancel. The
// controls of the pages are listed in options_pages.h.
class COVROptionsDlg : public COVRSimpleBaseDialog {
  Q_OBJECT

 public:
  COVROptionsDlg(const OptionValues& values, const Theme& theme, QWidget* parent = nullptr);

  // The edited copies: after OK as the pages left them, else as given.
  const OptionValues& Values() const { return values_; }
  COVROptionsTabCtrl* Tabs() const { return tabs_; }

  void done(int result) override;

 private:
  OptionValues values_;
  COVROptionsTabCtrl* tabs_ = nullptr;
  QAction* tabActions_[5] = {};
  QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace orv::ui

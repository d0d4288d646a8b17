/*
 * Builds the Options dialog's tab control: five pages, all editing the same `values` at the same
 * scale, added in the order of the Tab enum, with the first tab selected.
 */
#include "ui/dialogs/options/options_tab_ctrl.h"

#include "ui/dialogs/options/map_options_page.h"
#include "ui/dialogs/options/options_pages.h"

namespace orv::ui {

COVROptionsTabCtrl::COVROptionsTabCtrl(OptionValues& values, int scale, QWidget* parent)
    : COVRSimpleBaseTabCtrl(parent) {
  setObjectName(QStringLiteral("tabs"));
  // Pages are created without a parent; AddPage hands each to the tab widget. Reordering these
  // calls must keep the Tab enum in step.
  AddPage(new CRouteGuidanceOptionsDlg(values, scale), QStringLiteral("Route Guidance"));
  AddPage(new CPlaybackOptionsDlg(values, scale), QStringLiteral("Playback"));
  AddPage(new CRecordOptionsDlg(values, scale), QStringLiteral("Record"));
  AddPage(new CCommonOptionsDlg(values, scale), QStringLiteral("Common"));
  AddPage(new CMapOptionsPage(values, scale), QStringLiteral("Map"));
  setCurrentIndex(kRouteGuidanceTab);
}

}  // namespace orv::ui

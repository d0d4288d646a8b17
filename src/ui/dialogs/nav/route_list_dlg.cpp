/*
 * The Route List window, built on CNavigationListWindow. The constructor registers the commands in
 * menu order, puts a RouteListModel over the database into the table with two saved column widths,
 * and opens the window. Each command changes the database and may leave the row to select next in
 * pendingSelection_. ReloadList uses that row once and then drops it. Nearest Waypoints and Upload
 * depend on the hooks and stay disabled without them. A nested window that closes with
 * kGuidanceShownResult makes this one close with the same result.
 */
#include "ui/dialogs/nav/route_list_dlg.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTableView>
#include <array>

#include "nav/list_column_layout.h"
#include "nav/navigation_database.h"
#include "nav/navigation_database_file.h"
#include "nav/nearest_waypoints.h"
#include "platform/prompter.h"
#include "ui/dialogs/nav/item_dialogs.h"
#include "ui/dialogs/nav/route_waypoints_dlg.h"
#include "ui/frame/application.h"

namespace orv::ui {
namespace {

// Pairs a submenu text with the count that is passed to the showNearest hook.
struct NearestChoice {
  std::string_view text;
  int count;
};
// Array order is menu order. The six fixed counts come from kNearestCounts in index order, and the
// last entry asks for kAllNearest.
constexpr std::array kNearestChoices = {
    NearestChoice{"&10 Waypoints...", kNearestCounts[0]},
    NearestChoice{"&20 Waypoints...", kNearestCounts[1]},
    NearestChoice{"&30 Waypoints...", kNearestCounts[2]},
    NearestChoice{"&40 Waypoints...", kNearestCounts[3]},
    NearestChoice{"&50 Waypoints...", kNearestCounts[4]},
    NearestChoice{"1&00 Waypoints...", kNearestCounts[5]},
    NearestChoice{"&All...", kAllNearest},
};

}  // namespace

CRouteListDlg::CRouteListDlg(Application& app, NavigationListHooks hooks, int scale,
                             QWidget* parent)
    : CNavigationListWindow(app, std::move(hooks), scale, parent) {
  setObjectName(QStringLiteral("routeListDlg"));
  setWindowTitle(QStringLiteral("Route List"));

  NavigationDatabase& database = app_.database();
  goAlong_ = AddCommand("Go &Along", [this] { GoAlongRoute(SelectedRow()); });
  showWaypoints_ = AddCommand("&Show Waypoints...", [this] { ShowWaypoints(); });
  // Added to the command menu between the other AddCommand calls, so it appears after "&Show
  // Waypoints..." and before "N&ew...".
  nearest_ = CommandMenu()->addMenu(QStringLiteral("&Nearest Waypoints"));
  nearest_->setObjectName(QStringLiteral("menu_Nearest_Waypoints"));
  for (const NearestChoice& choice : kNearestChoices) {
    // Each lambda captures its own count by value. The hook and the selection are checked again
    // when the command runs, so a trigger with no row selected does nothing.
    AddCommand(nearest_, choice.text, [this, count = choice.count] {
      if (hooks_.showNearest && SelectedRow() >= 0) hooks_.showNearest(SelectedRow(), count);
    });
  }
  AddCommand("N&ew...", [this] { NewRoute(); });
  rename_ = AddCommand("Rena&me...", [this] { RenameRoute(); });
  delete_ = AddCommand("&Delete", [this] { DeleteRoute(); });
  AddCommand("&Refresh", [this] { model_->ForceReload(); });
  save_ = AddCommand("Sa&ve (NMEA)...", [this] { SaveRoute(); });
  upload_ = AddCommand("&Upload (NMEA)...", [this] { UploadRoute(); });

  model_ = new RouteListModel(database, this);
  // The two width settings follow the model's column order: route name, then place to store.
  BuildWindow(model_, QStringLiteral("routeTable"),
              {SettingId::kRouteListRouteNameWidth, SettingId::kRouteListPlaceToStoreWidth},
              QDialogButtonBox::Close);
  connect(Table(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    // A click on an invalid index (empty table area) is ignored. A click on a row runs the same
    // ShowWaypoints as the menu command.
    if (index.isValid()) RunCommand([this] { ShowWaypoints(); });
  });
  // Set before Open so that the first reload selects the last used route.
  pendingSelection_ = database.LastUsedRoute();
  Open();
}

void CRouteListDlg::ShowWaypoints() {
  const int row = SelectedRow();
  if (row < 0) return;
  CRouteWaypointsDlg window(app_, hooks_, row, scale_, this);
  // The nested window runs modally. If it switched the main window to guidance, this window closes
  // with the same result, so the whole chain of windows closes.
  if (window.exec() == kGuidanceShownResult) done(kGuidanceShownResult);
}

void CRouteListDlg::NewRoute() {
  NavigationDatabase& database = app_.database();
  CNewItemDlg dialog(ItemKind::kRoute, database.DefaultNewName(ItemKind::kRoute), LatLong(), 0,
                     scale_, this);
  bool stored = false;
  // The apply callback answers true when the route was created or when IsAcceptedName holds for
  // the name. Only an actual creation (stored) moves the selection to the database's last used
  // route.
  dialog.SetApply([&](const CItemNameDlg& values) {
    const std::string name = values.Name();
    stored = database.CreateRoute(name);
    return stored || IsAcceptedName(name);
  });
  if (dialog.exec() == QDialog::Accepted && stored) pendingSelection_ = database.LastUsedRoute();
}

void CRouteListDlg::RenameRoute() {
  NavigationDatabase& database = app_.database();
  const int row = SelectedRow();
  const std::optional<Route> route = database.RouteAt(row);
  // With no row selected (-1), or an index that names no route, nothing opens.
  if (!route) return;
  CRenameItemDlg dialog(ItemKind::kRoute, route->Name(), LatLong(), 0, scale_, this);
  bool changed = false;
  dialog.SetApply([&](const CItemNameDlg& values) {
    const std::string name = values.Name();
    // As in NewRoute, only a rename the database performed moves the selection.
    changed = database.RenameRoute(row, name);
    return changed || IsAcceptedName(name);
  });
  if (dialog.exec() == QDialog::Accepted && changed) {
    pendingSelection_ = database.LastUsedRoute();
  }
}

void CRouteListDlg::DeleteRoute() {
  // The database returns the row to select after the deletion. With no value, the current
  // selection is kept.
  if (const std::optional<int> selection = app_.database().DeleteRoute(SelectedRow())) {
    pendingSelection_ = *selection;
  }
}

void CRouteListDlg::SaveRoute() {
  const int row = SelectedRow();
  const std::optional<Route> route = app_.database().RouteAt(row);
  if (!route) return;
  // The documents folder, where the database lives, is where files are kept.
  const QString folder = QFileInfo(ToQt(app_.databaseFile().Path())).absolutePath();
  QString fileName = ToQt(route->Name()) + QStringLiteral(".txt");
  // A '/' in the route name would be read as a folder separator, so it is replaced: a route "A/B"
  // is offered as "A_B.txt".
  fileName.replace(QLatin1Char('/'), QLatin1Char('_'));
  QFileDialog dialog(this, ToQt(kSaveRouteTitle), folder, ToQt(kRouteFileFilter));
  dialog.setObjectName(QStringLiteral("saveRouteDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Appends ".txt" when the user types a name without a suffix.
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  dialog.selectFile(fileName);
  // Cancel, or an accepted dialog with no file, exports nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  app_.databaseFile().ExportRoute(row, FromQt(dialog.selectedFiles().front()));
}

void CRouteListDlg::UploadRoute() {
  const int row = SelectedRow();
  if (row < 0 || !hooks_.upload) return;
  // A false return from the hook is reported as the time-out message with a stop icon.
  if (!hooks_.upload(row)) {
    app_.prompter().Ask({std::string(kUploadTimedOutText), kIrreparableErrorCaption,
                         PromptIcon::kStop, PromptButtons::kOk, 0});
  }
  // Runs after the upload whether it succeeded or not, marking this route as last used.
  app_.database().SetLastUsedRoute(row, true);
}

void CRouteListDlg::ReloadList() {
  // A row left by a command takes precedence over the current selection. It is reset before the
  // reload so that it is used only once.
  const int row = pendingSelection_.value_or(SelectedRow());
  pendingSelection_.reset();
  model_->Reload();
  SelectRow(row);
  // An empty string_view clears the status text whenever at least one route is listed.
  SetStatusText(model_->rowCount() == 0 ? kNoRoutesText : std::string_view());
}

void CRouteListDlg::UpdateCommands() {
  const bool selected = SelectedRow() >= 0;
  for (QAction* action : {goAlong_, showWaypoints_, rename_, delete_, save_}) {
    action->setEnabled(selected);
  }
  // Disabling the submenu's own action greys out the whole Nearest Waypoints submenu at once.
  nearest_->menuAction()->setEnabled(selected && static_cast<bool>(hooks_.showNearest));
  // Sending needs a destination that is running.
  upload_->setEnabled(selected && hooks_.upload &&
                      (!hooks_.destinationActive || hooks_.destinationActive()));
}

}  // namespace orv::ui

/*
 * Runs the Waypoint List window, either to browse and edit waypoints or to pick one waypoint for a
 * route. Commands act on the selected row. When a command changes the database, it stores the row
 * to select next in pendingSelection_. ReloadList takes that row, or else keeps the current one,
 * reloads the model and selects it, so the selection follows a new, edited or deleted waypoint.
 * UpdateCommands enables the row commands only while a row is selected. In picking mode, done()
 * turns an accepted OK into the picked waypoint's name.
 */
#include "ui/dialogs/nav/waypoint_list_dlg.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableView>

#include "nav/list_column_layout.h"
#include "nav/navigation_database.h"
#include "ui/dialogs/nav/item_dialogs.h"
#include "ui/frame/application.h"

namespace orv::ui {

CWaypointListDlg::CWaypointListDlg(Application& app, NavigationListHooks hooks, int scale,
                                   QWidget* parent, std::optional<std::string> addToRoute)
    : CNavigationListWindow(app, std::move(hooks), scale, parent),
      picking_(addToRoute.has_value()) {
  setObjectName(QStringLiteral("waypointListDlg"));
  setWindowTitle(picking_ ? QStringLiteral("Add to the '%1' route").arg(ToQt(*addToRoute))
                          : QStringLiteral("Waypoint List"));

  NavigationDatabase& database = app_.database();
  // The lambdas call SelectedRow() when triggered, not when built, so each command acts on the row
  // selected at that moment.
  goTo_ = AddCommand("Go &To", [this] { GoToWaypoint(SelectedRow()); });
  description_ = AddCommand("Des&cription...",
                            [this] { DescribeWaypointCommand(app_, SelectedRow(), scale_, this); });
  AddCommand("&New...", [this] { NewWaypoint(); });
  edit_ = AddCommand("&Edit...", [this, &database] {
    if (EditWaypointCommand(app_, SelectedRow(), scale_, this)) {
      // Only a successful edit moves the selection, to the waypoint the database now reports as
      // last used.
      pendingSelection_ = database.LastUsedWaypoint();
    }
  });
  delete_ = AddCommand("&Delete", [this] { DeleteWaypoint(); });
  AddCommand("&Refresh", [this] { model_->ForceReload(); });
  play_ = AddCommand("&Play", [this] { TogglePlay(); });

  model_ = new WaypointListModel(database, this);
  BuildWindow(model_, QStringLiteral("waypointTable"),
              {SettingId::kWaypointListWaypointNameWidth, SettingId::kWaypointListLatitudeWidth,
               SettingId::kWaypointListLongitudeWidth, SettingId::kWaypointListPlaceToStoreWidth},
              picking_ ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Close);
  if (picking_) {
    connect(Table(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
      // A double tap outside any row gives an invalid index and is ignored, so accept() only runs
      // for a row.
      if (index.isValid()) accept();
    });
  }
  // Set before Open() so the first ReloadList selects the last used waypoint instead of keeping no
  // selection.
  pendingSelection_ = database.LastUsedWaypoint();
  Open();
}

void CWaypointListDlg::NewWaypoint() {
  NavigationDatabase& database = app_.database();
  // A new waypoint starts where the selected one is: new marks are mostly
  // made near known ones.
  LatLong start;
  // With no selection, SelectedRow() is negative and WaypointAt gives nothing, so the start falls
  // back to 0, 0 degrees.
  if (const std::optional<Waypoint> selected = database.WaypointAt(SelectedRow())) {
    start = selected->Position();
  } else {
    start.SetDegrees(0.0, 0.0);
  }
  CNewItemDlg dialog(ItemKind::kWaypoint, database.DefaultNewName(ItemKind::kWaypoint), start,
                     app_.settings().Int(SettingId::kCoordinateStyles), scale_, this,
                     &app_.prompter());
  bool stored = false;
  dialog.SetApply([&](const CItemNameDlg& values) {
    const std::optional<LatLong> position = values.Position();
    // A position that does not read returns false before anything is created.
    if (!position) return false;
    const std::string name = values.Name();
    // stored records whether the waypoint was created, so the selection only moves after a real
    // creation.
    stored = database.CreateWaypoint(name, *position);
    return stored || IsAcceptedName(name);
  });
  if (dialog.exec() != QDialog::Accepted) return;
  // The coordinate style chosen in the dialog is remembered only when the dialog is accepted.
  app_.settings().WriteInt(SettingId::kCoordinateStyles, dialog.CoordinateStyleValue());
  if (stored) pendingSelection_ = database.LastUsedWaypoint();
}

void CWaypointListDlg::DeleteWaypoint() {
  // DeleteWaypoint returns the row to select after the removal; when it returns nothing,
  // ReloadList keeps the current selection.
  if (const std::optional<int> selection = app_.database().DeleteWaypoint(SelectedRow())) {
    pendingSelection_ = *selection;
  }
}

void CWaypointListDlg::ReloadList() {
  // A pending row from a command wins over the current selection. It is used once and cleared
  // before the reload, so a later reload does not reuse it.
  const int row = pendingSelection_.value_or(SelectedRow());
  pendingSelection_.reset();
  model_->Reload();
  SelectRow(row);
  SetStatusText(model_->rowCount() == 0 ? kNoWaypointsText : std::string_view());
}

void CWaypointListDlg::UpdateCommands() {
  const bool selected = SelectedRow() >= 0;
  for (QAction* action : {goTo_, description_, edit_, delete_}) action->setEnabled(selected);
  SyncPlayAction(play_);
  if (picking_) {
    if (QPushButton* ok = Buttons()->button(QDialogButtonBox::Ok)) ok->setEnabled(selected);
  }
}

void CWaypointListDlg::done(int result) {
  if (picking_ && result == QDialog::Accepted) {
    // ItemAtRow gives nothing without a selected row; returning here, before the base done(),
    // leaves the dialog open.
    const std::optional<Waypoint> waypoint = model_->ItemAtRow(SelectedRow());
    // OK is only offered with a waypoint selected.
    if (!waypoint) return;
    picked_ = waypoint->Name();
  }
  CNavigationListWindow::done(result);
}

}  // namespace orv::ui

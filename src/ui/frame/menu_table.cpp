/*
 * Builds the menu bar from one flat, ordered table, where each entry's depth puts it under the
 * nearest earlier entry one level shallower. BuildMainMenu walks the table once, keeping a stack
 * holding the open menu at each depth. An entry followed by a deeper one becomes a submenu, a null
 * text becomes a separator, and anything else becomes a disabled QAction. Grouped radio items
 * share one exclusive QActionGroup per MenuGroup. The table's order is the on-screen order, and
 * depth may grow by at most one from one entry to the next, because the parent is always the
 * stack's last element.
 */
#include "ui/frame/menu_table.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <map>
#include <vector>

#include "ui/frame/command_ids.h"

namespace orv::ui {
namespace {

using G = MenuGroup;

// Whether a line is a submenu is decided by the depth of the line after it, not by its id. All
// kView items share one exclusive group across submenus, so checking "Recor&ding > &Track"
// unchecks "Route &Guidance".
constexpr MenuEntry kMenu[] = {
    {0, "&View", 0},
    {1, "Resc&ue...", cmd::kRescue},
    {1, "Route &Guidance", cmd::kRouteGuidance, G::kView},
    {1, "User-Selectable Field (navigation)", 0},
    {2, "&Not Selected", 32823, G::kNavigationField},
    {2, "ETE", 32824, G::kNavigationField},
    {2, "ETA", 32825, G::kNavigationField},
    {2, "ERD", 32826, G::kNavigationField},
    {1, "&Recorded", 0},
    {2, "&Track", cmd::kRecordedTrack, G::kView},
    {2, "Altit&ude", cmd::kRecordedAltitude, G::kView},
    {1, "Recor&ding", 0},
    {2, "&Track", cmd::kRecordingTrack, G::kView},
    {2, "Altit&ude", cmd::kRecordingAltitude, G::kView},
    {1, "User-Selectable Field (driving)", 0},
    {2, "TRIP", 32813, G::kDrivingField},
    {2, "SPD", 32814, G::kDrivingField},
    {2, "TRK", 32815, G::kDrivingField},
    {2, "ALT", 32816, G::kDrivingField},
    {2, "ELPSD", 32817, G::kDrivingField},
    {1, "&Night Mode", cmd::kNightMode, G::kToggle},
    {1, "Aero &Pane", 0},
    {2, "Not Selected", 32899, G::kPane},
    {2, "Record Control", 32900, G::kPane},
    {2, "Playback Control", 32901, G::kPane},
    {2, "Track Statistics", 32902, G::kPane},
    {2, "User Selectable Fields", 32903, G::kPane},
    {1, "&Screen Orientation", 0},
    {2, "0\xC2\xB0", 32775, G::kOrientation},
    {2, "90\xC2\xB0", 32776, G::kOrientation},
    {2, "180\xC2\xB0", 32777, G::kOrientation},
    {2, "270\xC2\xB0", 32778, G::kOrientation},
    {0, "&Menu", 0},
    {1, "&Destinations", 0},
    {2, "&Marking a Position...", cmd::kMarkPosition},
    {2, "Man &Overboard(MOB)", cmd::kManOverboard},
    {2, "Routes", 0},
    {3, "Route &List...", cmd::kRouteList},
    {3, "&Current Route...", cmd::kCurrentRoute},
    {2, "Waypoints", 0},
    {3, "Waypoint &List...", cmd::kWaypointList},
    {3, "Nearest Waypoints", 0},
    {4, "10", 32879},
    {4, "20", 32880},
    {4, "30", 32881},
    {4, "40", 32882},
    {4, "50", 32883},
    {4, "100", 32884},
    {4, "All", 32885},
    {2, "&Save Changes Now", cmd::kSaveChangesNow},
    {1, "&Playback", 0},
    {2, "P&lay", cmd::kPlay, G::kPlayPause},
    {2, "Pa&use", cmd::kPause, G::kPlayPause},
    {2, nullptr, 0},
    {2, "For&ward", cmd::kForward, G::kDirection},
    {2, "Re&verse", cmd::kReverse, G::kDirection},
    {2, "&Go to", 0},
    {3, "Begin", cmd::kGoToBegin},
    {3, "Max Speed Point", cmd::kGoToMaxSpeed},
    {3, "Max Altitude Point", cmd::kGoToMaxAltitude},
    {3, "Min Altitude Point", cmd::kGoToMinAltitude},
    {3, "&Next Orvelle Point", cmd::kGoToNext},
    {3, "&Previous Orvelle Point", cmd::kGoToPrevious},
    {3, "End", cmd::kGoToEnd},
    {2, "Speed &Zoom", 0},
    {3, "x1", 32797, G::kSpeedZoom},
    {3, "x3", 32798, G::kSpeedZoom},
    {3, "x5", 32799, G::kSpeedZoom},
    {3, "x10", 32800, G::kSpeedZoom},
    {3, "x20", 32801, G::kSpeedZoom},
    {3, "x30", 32802, G::kSpeedZoom},
    {3, "x40", 32803, G::kSpeedZoom},
    {3, "x50", 32804, G::kSpeedZoom},
    {3, "x60", 32805, G::kSpeedZoom},
    {3, "x70", 32806, G::kSpeedZoom},
    {3, "x80", 32807, G::kSpeedZoom},
    {3, "x90", 32808, G::kSpeedZoom},
    {3, "x100", 32809, G::kSpeedZoom},
    {2, nullptr, 0},
    {2, "&Bluetooth...", cmd::kPlaybackBluetooth},
    {2, "&Serial...", cmd::kPlaybackSerial},
    {1, "&Record", 0},
    {2, "Built-&in GPS", cmd::kBuiltInGps, G::kToggle},
    {2, "&Bluetooth...", cmd::kRecordBluetooth},
    {2, "&Serial...", cmd::kRecordSerial},
    {1, "&Open...", cmd::kOpen},
    {1, "Sa&ve as...", cmd::kSaveAs},
    {1, "Save map for offline use...", cmd::kSaveMapOffline},
    {1, "Playback &to", cmd::kPlaybackTo},
    {1, "Record &from", cmd::kRecordFrom},
    {1, "Opt&ions...", cmd::kOptions},
    {1, "Help", 0},
    {2, "&Contents", cmd::kHelpContents},
    {2, "&Warnings...", cmd::kWarnings},
    {2, "&About...", cmd::kAbout},
    {1, nullptr, 0},
    {1, "&Exit", cmd::kExit},
};

}  // namespace

std::span<const MenuEntry> MainMenuTable() {
  // Returns a span over the static table, valid for the whole program.
  return kMenu;
}

void BuildMainMenu(QMenuBar& bar, QObject& owner) {
  std::vector<QMenu*> open;  // the menu of each depth being filled
  std::map<MenuGroup, QActionGroup*> groups;
  const std::span<const MenuEntry> table = MainMenuTable();
  for (size_t i = 0; i < table.size(); ++i) {
    const MenuEntry& entry = table[i];
    // Truncating to the entry's depth closes every menu at that depth or deeper, so the last
    // element is the parent. For example, after "All" at depth 4, "&Save Changes Now" at depth 2
    // leaves [&Menu, &Destinations].
    open.resize(static_cast<size_t>(entry.depth));
    // This looks ahead one line; the table's last entry can never open a submenu.
    const bool hasChildren = i + 1 < table.size() && table[i + 1].depth > entry.depth;
    // Depth 0 always adds a top-level bar menu and becomes the stack's only element.
    if (entry.depth == 0) {
      open.push_back(bar.addMenu(QString::fromUtf8(entry.text)));
      continue;
    }
    QMenu* parent = open.back();
    if (entry.text == nullptr) {
      parent->addSeparator();
      continue;
    }
    if (hasChildren) {
      open.push_back(parent->addMenu(QString::fromUtf8(entry.text)));
      continue;
    }
    auto* action = new QAction(QString::fromUtf8(entry.text), &owner);
    // The id 32823, for example, gives the name "cmd_32823".
    action->setObjectName(QStringLiteral("cmd_%1").arg(entry.id));
    action->setData(entry.id);
    action->setEnabled(false);
    // kToggle items are checkable but join no group, so each one checks on its own.
    if (entry.group != MenuGroup::kNone) action->setCheckable(true);
    if (entry.group != MenuGroup::kNone && entry.group != MenuGroup::kToggle) {
      // operator[] inserts a null pointer the first time a group is seen, so each group's
      // QActionGroup is made once, by its first item, and is owned by owner.
      QActionGroup*& group = groups[entry.group];
      if (group == nullptr) {
        group = new QActionGroup(&owner);
        group->setExclusive(true);
      }
      group->addAction(action);
    }
    parent->addAction(action);
  }
}

}  // namespace orv::ui

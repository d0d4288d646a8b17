#pragma once

#include <span>

class QMenuBar;
class QObject;

namespace orv::ui {

// Radio groups of the menu: the checked item of a group follows a setting.
enum class MenuGroup {
  kNone,
  kToggle,  // a single checkable item (Night Mode, Built-in GPS)
  kView,
  kNavigationField,
  kDrivingField,
  kPane,
  kOrientation,
  kPlayPause,
  kDirection,
  kSpeedZoom,
};

// One line of the menu: depth 0 are the two menus of the bar, deeper lines
// are items or submenus (id 0) of the line above them; a null text is a separator.
struct MenuEntry {
  int depth;
  const char* text;
  int id;
  MenuGroup group = MenuGroup::kNone;
};

// The whole main menu, "View" then "Menu", in order.
std::span<const MenuEntry> MainMenuTable();

// Builds the menu bar from the table. Every item is a QAction named
// "cmd_<id>" whose data is its id, parented to `owner`; each radio group is
// an exclusive QActionGroup. Items start disabled: the frame enables those
// it has a handler for.
void BuildMainMenu(QMenuBar& bar, QObject& owner);

}  // namespace orv::ui

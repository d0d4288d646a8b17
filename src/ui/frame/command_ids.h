/*
 * Declares the main menu's command ids as integer constants in a single namespace, with no types
 * or functions. Some commands get one id each; related commands get a First/Last pair bounding a
 * block of ids.
 */
#pragma once

// The command ids of the main menu. Each menu item carries its id; handlers
// are registered by id, so a later dialog plugs in without touching the menu.
namespace orv::ui::cmd {

inline constexpr int kAbout = 32773;
inline constexpr int kOpen = 32774;
inline constexpr int kOrientation0 = 32775;
inline constexpr int kOrientation270 = 32778;
inline constexpr int kRouteGuidance = 32780;
inline constexpr int kRecordedTrack = 32781;
inline constexpr int kRecordedAltitude = 32782;
inline constexpr int kRecordingTrack = 32783;
inline constexpr int kRecordingAltitude = 32784;
inline constexpr int kRecordFrom = 32785;
inline constexpr int kPlaybackTo = 32786;
inline constexpr int kRecordBluetooth = 32787;
inline constexpr int kPlaybackBluetooth = 32788;
inline constexpr int kRecordSerial = 32789;
inline constexpr int kPlaybackSerial = 32790;
inline constexpr int kGoToBegin = 32791;
inline constexpr int kGoToEnd = 32792;
inline constexpr int kPlay = 32793;
inline constexpr int kPause = 32794;
inline constexpr int kForward = 32795;
inline constexpr int kReverse = 32796;
// If read as an inclusive range, this pair spans 13 ids, 32797 to 32809; the trailing notes name
// only its two ends.
inline constexpr int kSpeedZoomFirst = 32797;     // x1
inline constexpr int kSpeedZoomLast = 32809;      // x100
// Read inclusively, the driving fields span 5 ids (32813 to 32817). No single-command id defined
// here falls inside any First/Last range, and a new id has to stay outside them too.
inline constexpr int kDrivingFieldFirst = 32813;  // TRIP
inline constexpr int kDrivingFieldLast = 32817;   // ELPSD
inline constexpr int kOptions = 32821;
// Read inclusively, these span 4 ids, 32823 to 32826.
inline constexpr int kNavigationFieldFirst = 32823;  // Not Selected
inline constexpr int kNavigationFieldLast = 32826;   // ERD
inline constexpr int kGoToMaxSpeed = 32829;
inline constexpr int kGoToMaxAltitude = 32830;
inline constexpr int kGoToMinAltitude = 32831;
inline constexpr int kWaypointList = 32832;
inline constexpr int kMarkPosition = 32833;
inline constexpr int kSaveChangesNow = 32835;
inline constexpr int kCurrentRoute = 32837;
inline constexpr int kRouteList = 32839;
inline constexpr int kGoToNext = 32841;
inline constexpr int kGoToPrevious = 32842;
inline constexpr int kHelpContents = 32843;
inline constexpr int kWarnings = 32845;
inline constexpr int kBuiltInGps = 32846;
inline constexpr int kExit = 32849;
// Read inclusively, these span 7 ids, 32879 to 32885.
inline constexpr int kNearestFirst = 32879;  // 10
inline constexpr int kNearestLast = 32885;   // All
inline constexpr int kSaveAs = 32891;
// Listed out of numeric order: its value is above kManOverboard and every id after it, so the
// highest id here is this one, not kPaneLast.
inline constexpr int kSaveMapOffline = 32910;
inline constexpr int kManOverboard = 32892;
inline constexpr int kRescue = 32896;
inline constexpr int kNightMode = 32898;
// Read inclusively, these span 5 ids, 32899 to 32903.
inline constexpr int kPaneFirst = 32899;  // Not Selected
inline constexpr int kPaneLast = 32903;   // User Selectable Fields

}  // namespace orv::ui::cmd

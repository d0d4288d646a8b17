#pragma once

#include <string_view>

namespace orv {
class Prompter;
}  // namespace orv

namespace orv::ui {

class CCoordinateEditCtrl;

inline constexpr std::string_view kCopyEntirePositionMenuText = "Cop&y entire Position";
inline constexpr std::string_view kPasteEntirePositionMenuText = "&Paste entire Position";
inline constexpr std::string_view kPasteEntirePositionCaption = "Paste entire Position";

// Puts both coordinates on the clipboard as one text, "N12°30.6000',E011°31.0000';":
// degrees and minutes to 0.0001, whatever style the controls show. False, with the
// clipboard untouched, while either control has an incomplete field.
bool CopyEntirePosition(const CCoordinateEditCtrl& latitude, const CCoordinateEditCtrl& longitude);

// The read-only form (Mark Position): the two coordinates as the controls show them,
// joined by "," and ended by ";".
void CopyShownPosition(const CCoordinateEditCtrl& latitude, const CCoordinateEditCtrl& longitude);

// Fills both controls from the clipboard text: the copy form above, or a hand-written
// position in any of the three styles ("S 33 52.128', E 151 12.558'"). Text that is no
// position is refused with a message through `prompter` and changes nothing. Read-only
// controls are left alone without a message. True when both controls took the position.
bool PasteEntirePosition(CCoordinateEditCtrl& latitude, CCoordinateEditCtrl& longitude,
                         Prompter& prompter);

}  // namespace orv::ui

/*
 * Moves a whole position between a latitude and longitude control pair and the system clipboard.
 * Both copy forms format through EntirePositionText and write through PutOnClipboard. Paste reads
 * the clipboard, parses it with ParseEntirePosition, and either fills both controls or explains
 * the refusal through the prompter, quoting the start of the clipboard text.
 */
#include "ui/dialogs/nav/position_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>
#include <optional>
#include <string>

#include "nav/coordinate_format.h"
#include "platform/prompter.h"
#include "ui/dialogs/nav/coordinate_edit_ctrl.h"

namespace orv::ui {
namespace {

// Enough of the clipboard to recognise it in the message.
constexpr int kQuotedChars = 40;

void PutOnClipboard(const std::string& text) {
  // The explicit length lets the conversion use every byte of the string rather than stopping at a
  // terminator.
  QGuiApplication::clipboard()->setText(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// simplified() trims and collapses whitespace, so a clipboard of only blanks or newlines is
// reported as empty. Longer text is cut to kQuotedChars: a 50-character clipboard shows its first
// 40 characters followed by "...".
std::string NoPositionText(const QString& clipboard) {
  std::string text = "The clipboard holds no position: ";
  const QString flat = clipboard.simplified();
  if (flat.isEmpty()) return text + "it is empty.";
  QString quoted = flat.left(kQuotedChars);
  if (flat.size() > kQuotedChars) quoted += QStringLiteral("...");
  // The example is the form Copy entire Position writes.
  return text + "\"" + quoted.toStdString() + "\" is no latitude and longitude such as " +
         EntirePositionText(12.51, 11.0 + 31.0 / 60.0);
}

}  // namespace

bool CopyEntirePosition(const CCoordinateEditCtrl& latitude, const CCoordinateEditCtrl& longitude) {
  const std::optional<double> north = latitude.Degrees();
  const std::optional<double> east = longitude.Degrees();
  // An incomplete field in either control gives no degrees, so nothing is written and the
  // clipboard keeps its old text.
  if (!north || !east) return false;
  PutOnClipboard(EntirePositionText(*north, *east));
  return true;
}

void CopyShownPosition(const CCoordinateEditCtrl& latitude, const CCoordinateEditCtrl& longitude) {
  PutOnClipboard(EntirePositionText(latitude.Core(), longitude.Core()));
}

bool PasteEntirePosition(CCoordinateEditCtrl& latitude, CCoordinateEditCtrl& longitude,
                         Prompter& prompter) {
  // Checked before the clipboard is read, so read-only controls give neither a parse nor a
  // message.
  if (latitude.IsReadOnly() || longitude.IsReadOnly()) return false;
  const QString clipboard = QGuiApplication::clipboard()->text();
  const std::optional<PastedPosition> position =
      ParseEntirePosition(clipboard.toUtf8().toStdString());
  if (!position) {
    Prompt prompt;
    prompt.text = NoPositionText(clipboard);
    prompt.caption = std::string(kPasteEntirePositionCaption);
    prompt.icon = PromptIcon::kExclamation;
    prompt.buttons = PromptButtons::kOk;
    prompter.Ask(prompt);
    return false;
  }
  // The parser keeps both parts within 90 and 180 degrees, which both controls take.
  const bool north = latitude.SetDegrees(position->latitude);
  // Both setters run before their results are combined, so a refused latitude does not keep the
  // longitude from being set.
  const bool east = longitude.SetDegrees(position->longitude);
  return north && east;
}

}  // namespace orv::ui

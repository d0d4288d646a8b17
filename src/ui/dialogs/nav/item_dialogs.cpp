/*
 * Builds the name-and-position dialogs for waypoints and routes, and the waypoint description
 * dialog. CItemNameDlg lays out a name field, and for a waypoint a CCoordinatePair with a menu
 * that copies or pastes both coordinates, then OK and Cancel. CNewItemDlg and CRenameItemDlg only
 * choose the title by item kind and whether a position is passed on. A caller may install an apply
 * function with SetApply before exec; accept asks it whether to close, and afterwards the caller
 * reads Name, Position and CoordinateStyleValue. CWaypointDescriptionDlg is a multi-line text box
 * whose contents Text returns.
 */
#include "ui/dialogs/nav/item_dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>

#include "nav/item_name.h"
#include "ui/dialogs/nav/coordinate_pair.h"
#include "ui/dialogs/nav/navigation_list_support.h"
#include "ui/views/theme.h"

namespace orv::ui {
namespace {

constexpr int kRowHeight = 36;
constexpr int kDialogWidth = 420;

// Builds the OK and Cancel box with buttons of the scaled row height. Its signals go to the
// dialog's accept and reject, so an overridden accept (as in CItemNameDlg) runs on OK and can keep
// the dialog open.
QDialogButtonBox* OkCancel(QDialog* dialog, int rowHeight) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->setObjectName(QStringLiteral("buttons"));
  for (QAbstractButton* button : buttons->buttons()) button->setMinimumHeight(rowHeight);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

bool IsAcceptedName(std::string_view name) {
  // Any fault other than kNone refuses the name.
  return CheckItemName(name) == ItemNameFault::kNone;
}

CItemNameDlg::CItemNameDlg(const QString& title, std::string_view name,
                           const std::optional<LatLong>& position, int coordinateStyle, int scale,
                           QWidget* parent, Prompter* prompter)
    : QDialog(parent) {
  // A scale of zero or below counts as 1. At scale 2 a row is 72 pixels and the dialog 840 pixels
  // wide.
  const int sizeScale = std::max(scale, 1);
  const int rowHeight = kRowHeight * sizeScale;
  setWindowTitle(title);
  setFont(Theme(false, sizeScale).LabelFont());

  nameEdit_ = new QLineEdit(ToQt(name), this);
  nameEdit_->setObjectName(QStringLiteral("nameEdit"));
  nameEdit_->setMinimumHeight(rowHeight);
  // The starting name is selected, so typing replaces it at once.
  nameEdit_->selectAll();
  auto* nameLabel = new QLabel(QStringLiteral("&Name:"), this);
  // The buddy lets the label's Alt+N mnemonic move focus to the name field.
  nameLabel->setBuddy(nameEdit_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(nameLabel);
  layout->addWidget(nameEdit_);
  // Only a waypoint passes a position, so only then are coordinates_ and the menu made. For a
  // route coordinates_ stays null, which Position and CoordinateStyleValue test for.
  if (position) {
    coordinates_ = new CCoordinatePair(
        scale, this, CoordinateStyleFromSetting(static_cast<std::uint32_t>(coordinateStyle)));
    coordinates_->setObjectName(QStringLiteral("coordinates"));
    coordinates_->SetPosition(*position);
    layout->addWidget(coordinates_);

    // Both coordinates at once through the clipboard.
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    // Keeps the menu inside the dialog rather than in a platform's global menu bar.
    menuBar->setNativeMenuBar(false);
    QMenu* menu = menuBar->addMenu(QStringLiteral("&Menu"));
    QAction* paste = menu->addAction(QStringLiteral("&Paste entire Position"));
    // CommandObjectName turns the text into "action_Paste_entire_Position".
    paste->setObjectName(CommandObjectName("&Paste entire Position"));
    // Pasting needs a prompter for PasteEntirePosition. Without one the action is disabled, and
    // the lambda checks again before using it.
    paste->setEnabled(prompter != nullptr);
    connect(paste, &QAction::triggered, this, [this, prompter] {
      if (prompter != nullptr) coordinates_->PasteEntirePosition(*prompter);
    });
    QAction* copy = menu->addAction(QStringLiteral("Cop&y entire Position"));
    copy->setObjectName(CommandObjectName("Cop&y entire Position"));
    connect(copy, &QAction::triggered, this, [this] { coordinates_->CopyEntirePosition(); });
    layout->setMenuBar(menuBar);
  }
  layout->addStretch(1);
  buttons_ = OkCancel(this, rowHeight);
  layout->addWidget(buttons_);
  // Only the width follows the scale; the height is whatever the layout asks for.
  resize(kDialogWidth * sizeScale, sizeHint().height());
}

std::string CItemNameDlg::Name() const {
  return FromQt(nameEdit_->text());
}

std::optional<LatLong> CItemNameDlg::Position() const {
  if (coordinates_ == nullptr) return std::nullopt;
  return coordinates_->Position();
}

int CItemNameDlg::CoordinateStyleValue() const {
  // A route has no coordinate pair and reports 0; otherwise this is the style the pair shows now.
  return coordinates_ == nullptr ? 0 : static_cast<int>(coordinates_->Style());
}

void CItemNameDlg::accept() {
  // With an apply function, the dialog closes only when it returns true. For example, an apply
  // that returns false for an incomplete position keeps the dialog open. Without one, the dialog
  // closes on any non-empty name.
  if (apply_ ? !apply_(*this) : Name().empty()) return;
  QDialog::accept();
}

// A route gets nullopt in place of the position, so `position` is ignored and no coordinates are
// shown.
CNewItemDlg::CNewItemDlg(ItemKind kind, std::string_view defaultName, const LatLong& position,
                         int coordinateStyle, int scale, QWidget* parent, Prompter* prompter)
    : CItemNameDlg(kind == ItemKind::kWaypoint ? QStringLiteral("New Waypoint")
                                               : QStringLiteral("New Route"),
                   defaultName,
                   kind == ItemKind::kWaypoint ? std::optional<LatLong>(position) : std::nullopt,
                   coordinateStyle, scale, parent, prompter) {
  setObjectName(QStringLiteral("newItemDlg"));
}

// Chosen the same way as CNewItemDlg; only the titles and the object name differ.
CRenameItemDlg::CRenameItemDlg(ItemKind kind, std::string_view name, const LatLong& position,
                               int coordinateStyle, int scale, QWidget* parent, Prompter* prompter)
    : CItemNameDlg(kind == ItemKind::kWaypoint ? QStringLiteral("Edit Waypoint")
                                               : QStringLiteral("Rename Route"),
                   name,
                   kind == ItemKind::kWaypoint ? std::optional<LatLong>(position) : std::nullopt,
                   coordinateStyle, scale, parent, prompter) {
  setObjectName(QStringLiteral("renameItemDlg"));
}

CWaypointDescriptionDlg::CWaypointDescriptionDlg(std::string_view waypointName,
                                                 std::string_view description, int scale,
                                                 QWidget* parent)
    : QDialog(parent) {
  const int sizeScale = std::max(scale, 1);
  setObjectName(QStringLiteral("waypointDescriptionDlg"));
  // The same text serves as the window title and as the label above the box.
  const QString title = QStringLiteral("Waypoint '%1'").arg(ToQt(waypointName));
  setWindowTitle(title);
  setFont(Theme(false, sizeScale).LabelFont());

  auto* titleLine = new QLabel(title, this);
  titleLine->setObjectName(QStringLiteral("titleLabel"));
  // Plain text, so a waypoint name that looks like markup shows literally.
  titleLine->setTextFormat(Qt::PlainText);
  edit_ = new QPlainTextEdit(ToQt(description), this);
  edit_->setObjectName(QStringLiteral("descriptionEdit"));
  // Tab moves focus on to the buttons instead of inserting a tab character into the description.
  edit_->setTabChangesFocus(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(titleLine);
  // A stretch of 1 gives the text box all the spare height.
  layout->addWidget(edit_, 1);
  layout->addWidget(OkCancel(this, kRowHeight * sizeScale));
  // A fixed starting size of 420 by 240 pixels per scale step.
  resize(kDialogWidth * sizeScale, 240 * sizeScale);
}

std::string CWaypointDescriptionDlg::Text() const {
  // One line in the file: line breaks typed in the box become blanks there.
  return FromQt(edit_->toPlainText());
}

}  // namespace orv::ui

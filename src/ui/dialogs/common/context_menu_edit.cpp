/*
 * A line edit that builds a fresh pop-up menu each time one is asked for, from a right click
 * through contextMenuEvent or from a touch hold timed by holdTimer_. A touch press starts the
 * single-shot timer; a move past the drag distance or a release stops it, and its timeout opens
 * the menu where the finger came down. PopUp runs the menu modally and deletes it when it closes.
 * The undone_ flag is shared by UndoOnce, RedoOnce and the textChanged handler, and it decides
 * which of Undo and Redo the menu enables.
 */
#include "ui/dialogs/common/context_menu_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputDevice>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointingDevice>

namespace orv::ui {

namespace {

// A null device, as on a synthetic event, counts as not a touch screen.
bool FromTouchScreen(const QMouseEvent* event) {
  const QPointingDevice* device = event->pointingDevice();
  return device != nullptr && device->type() == QInputDevice::DeviceType::TouchScreen;
}

// Paste is offered only for text; null mime data counts as nothing to paste.
bool ClipboardHasText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && data->hasText();
}

}  // namespace

CContextMenuEdit::CContextMenuEdit(QWidget* parent) : QLineEdit(parent) {
  Init();
}

CContextMenuEdit::CContextMenuEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
  Init();
}

void CContextMenuEdit::Init() {
  holdTimer_.setSingleShot(true);
  holdTimer_.setInterval(kHoldMs);
  connect(&holdTimer_, &QTimer::timeout, this, [this] { PopUp(holdStart_); });
  // Any change but the menu's own Undo and Redo (which set the flag after
  // their change) makes the undone change unreachable.
  connect(this, &QLineEdit::textChanged, this, [this] { undone_ = false; });
}

bool CContextMenuEdit::RedoPossible() const {
  // Both must hold: this class's own flag and QLineEdit's redo stack still having the change.
  return undone_ && isRedoAvailable();
}

std::unique_ptr<QMenu> CContextMenuEdit::CreateContextMenu() {
  const bool editable = !isReadOnly();
  const bool selection = hasSelectedText();
  const bool redo = RedoPossible();
  // Equal lengths mean the whole text is selected: "abc" with "abc" selected gives 3 == 3, and
  // Select All is greyed.
  const bool wholeSelected = selection && selectedText().size() == text().size();

  auto menu = std::make_unique<QMenu>();
  menu->setObjectName(QStringLiteral("contextMenu"));
  // The field is the connection's context, so a handler never runs after the field is gone.
  auto add = [&](const QString& text, bool enabled, auto handler) {
    QAction* action = menu->addAction(text);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, handler);
  };
  // While an undone change waits for Redo, Undo has nothing of its own left.
  add(QStringLiteral("&Undo"), editable && isUndoAvailable() && !redo, [this] { UndoOnce(); });
  add(QStringLiteral("&Redo"), editable && redo, [this] { RedoOnce(); });
  menu->addSeparator();
  add(QStringLiteral("Cu&t"), editable && selection, [this] { cut(); });
  add(QStringLiteral("&Copy"), selection, [this] { copy(); });
  add(QStringLiteral("&Paste"), editable && ClipboardHasText(), [this] { paste(); });
  add(QStringLiteral("&Delete"), editable && selection, [this] { del(); });
  menu->addSeparator();
  // Selecting everything leaves the caret at the end, which the field scrolls to.
  add(QStringLiteral("Select &All"), !text().isEmpty() && !wholeSelected, [this] { selectAll(); });
  return menu;
}

void CContextMenuEdit::UndoOnce() {
  undo();
  undone_ = true;
}

void CContextMenuEdit::RedoOnce() {
  redo();
  undone_ = false;
}

void CContextMenuEdit::PopUp(const QPoint& globalPos) {
  // Stopping the timer here keeps a right click during a pending hold from opening a second menu
  // later.
  holdTimer_.stop();
  std::unique_ptr<QMenu> menu = CreateContextMenu();
  // exec blocks until the menu closes, and the unique_ptr then deletes it, so no stale menu
  // outlives its state.
  menu->exec(globalPos);
}

void CContextMenuEdit::contextMenuEvent(QContextMenuEvent* event) {
  PopUp(event->globalPos());
  event->accept();
}

void CContextMenuEdit::mousePressEvent(QMouseEvent* event) {
  // The base handler runs first so the caret and selection move as usual before the hold starts.
  QLineEdit::mousePressEvent(event);
  // A mouse has its right button; only a finger needs the hold.
  if (event->button() == Qt::LeftButton && FromTouchScreen(event)) {
    holdStart_ = event->globalPosition().toPoint();
    holdTimer_.start();
  }
}

void CContextMenuEdit::mouseMoveEvent(QMouseEvent* event) {
  // A finger that moves past the drag distance is selecting or scrolling, not holding.
  if (holdTimer_.isActive() && (event->globalPosition().toPoint() - holdStart_).manhattanLength() >
                                   QApplication::startDragDistance()) {
    holdTimer_.stop();
  }
  QLineEdit::mouseMoveEvent(event);
}

void CContextMenuEdit::mouseReleaseEvent(QMouseEvent* event) {
  // Lifting the finger before kHoldMs ends the hold without a menu.
  holdTimer_.stop();
  QLineEdit::mouseReleaseEvent(event);
}

}  // namespace orv::ui

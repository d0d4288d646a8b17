#pragma once

#include <QLineEdit>
#include <QPoint>
#include <QTimer>
#include <memory>

class QMenu;

namespace orv::ui {

// The editable field of the program's dialogs: a line edit whose pop-up menu
// is the program's own, opened by a right click or, on a touch screen, by
// holding a finger still on the field. A plain tap edits as usual.
//
// The menu: "&Undo", "&Redo", separator, "Cu&t", "&Copy", "&Paste", "&Delete",
// separator, "Select &All". Undo is single-level: it takes back the last change
// once, and Redo puts that change back; a new change forgets the undone one.
class CContextMenuEdit : public QLineEdit {
  Q_OBJECT

 public:
  // How long a finger stays still before the menu opens.
  static constexpr int kHoldMs = 700;

  explicit CContextMenuEdit(QWidget* parent = nullptr);
  CContextMenuEdit(const QString& text, QWidget* parent);

  // The menu as it would pop up now: items greyed by the field's state at
  // this moment and acting on this field. The caller owns it.
  std::unique_ptr<QMenu> CreateContextMenu();

  // Whether the menu's Redo can put back what its Undo took.
  bool RedoPossible() const;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Init();
  void PopUp(const QPoint& globalPos);
  void UndoOnce();
  void RedoOnce();

  QTimer holdTimer_;
  QPoint holdStart_;  // global position of the finger when it came down
  // The menu's Undo took a change back and nothing was changed since.
  bool undone_ = false;
};

}  // namespace orv::ui

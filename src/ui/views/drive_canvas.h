#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orv::ui {

// The main window's drawing surface. It paints nothing itself: the frame
// hands it the one render function that screenshots and tests use too, and
// receives its keys and taps. Screen readers and automation tools read the
// painted texts through its accessibility children.
class DriveCanvas : public QWidget {
  Q_OBJECT

 public:
  using RenderFunction = std::function<void(QPainter&, const QSize&)>;
  using TextsFunction = std::function<std::vector<std::pair<std::string, std::string>>()>;

  explicit DriveCanvas(QWidget* parent = nullptr);

  void SetRenderer(RenderFunction render) { render_ = std::move(render); }
  void SetTexts(TextsFunction texts) { texts_ = std::move(texts); }
  // The label/value pairs on screen now, in reading order.
  std::vector<std::pair<std::string, std::string>> Texts() const;
  // Tells screen readers which texts changed since they were last told (name, value, or
  // the set of items) and returns the indices of the items whose name or value changed.
  // The paint calls it, so every redraw keeps them up to date.
  std::vector<int> AnnounceTextChanges();

 signals:
  void Tapped(QPoint position);
  // A finger (or the mouse) dragged from `from` to `to`, farther than a tap wanders.
  void Swiped(QPoint from, QPoint to);
  // While a finger (or the pressed mouse) moves beyond a tap's wander: each step from
  // `from` to `to` of a drag that began at `pressedAt`.
  void Dragged(QPoint pressedAt, QPoint from, QPoint to);
  void DoubleTapped(QPoint position);
  // The wheel turned by `steps` notches (positive away from the user) over `position`.
  void Wheeled(QPoint position, double steps);
  // Two fingers spread (factor above 1) or pinched about `centre`, since the last step.
  void Pinched(QPointF centre, double factor);
  void KeyPressed(int key);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  RenderFunction render_;
  TextsFunction texts_;
  std::vector<std::pair<std::string, std::string>> announced_;
  QPoint pressedAt_;
  QPoint lastMove_;
  bool pressed_ = false;
  bool dragging_ = false;
};

// Installs the accessibility factory that exposes a DriveCanvas's texts as
// static-text children (name = label, value = value). Call once after the
// QApplication exists.
void InstallCanvasAccessibility();

}  // namespace orv::ui

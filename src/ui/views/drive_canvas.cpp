/*
 * A widget that hands its painting to a render callback, turns mouse, wheel, pinch and key input
 * into signals, and shows its painted texts to screen readers. The texts come from a texts
 * callback. CanvasAccessible presents each label/value pair as a read-only static-text child.
 * After every paint, AnnounceTextChanges compares the list with the last one announced and sends
 * name, value, description and reorder events. The factory only serves canvases whose interface Qt
 * asks for after InstallCanvasAccessibility has run.
 */
#include "ui/views/drive_canvas.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/qt_platform/screen_metrics.h"

namespace orv::ui {
namespace {

// A painted text without a label (a title, a button caption, a unit) is read by its text:
// a screen reader announces the name first and may never read an unnamed item's value.
std::pair<QString, QString> AccessibleNameAndValue(
    const std::pair<std::string, std::string>& text) {
  // Trimmed, so a label of spaces alone counts as none: {" ", "12.3"} becomes the name "12.3" with
  // an empty value.
  const QString label = QString::fromStdString(text.first).trimmed();
  const QString value = QString::fromStdString(text.second);
  if (label.isEmpty()) return {value, QString()};
  return {label, value};
}

// One painted text as a screen reader sees it.
class CanvasTextAccessible : public QAccessibleInterface {
 public:
  CanvasTextAccessible(DriveCanvas* canvas, int index) : canvas_(canvas), index_(index) {}

  // Checked against the current count, so an item made for a longer list turns invalid once the
  // page shows fewer texts.
  bool isValid() const override { return canvas_ != nullptr && index_ < Count(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(canvas_);
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    // Read anew on each query, so the item always tells whatever text now stands at its index.
    const auto texts = canvas_->Texts();
    if (index_ >= static_cast<int>(texts.size())) return {};
    const auto& [name, value] = AccessibleNameAndValue(texts[static_cast<size_t>(index_)]);
    if (t == QAccessible::Name) return name;
    if (t == QAccessible::Value || t == QAccessible::Description) return value;
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  // Each item reports the whole canvas, as the painted texts' own positions are not known here.
  QRect rect() const override { return canvas_->rect(); }
  QAccessible::Role role() const override { return QAccessible::StaticText; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.readOnly = true;
    return state;
  }

 private:
  int Count() const { return static_cast<int>(canvas_->Texts().size()); }

  DriveCanvas* canvas_;
  int index_;
};

class CanvasAccessible : public QAccessibleWidget {
 public:
  explicit CanvasAccessible(DriveCanvas* canvas)
      : QAccessibleWidget(canvas, QAccessible::Canvas), canvas_(canvas) {}

  int childCount() const override { return static_cast<int>(canvas_->Texts().size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // Items are made on first request up to `index` and kept, so item i keeps its identity across
    // paints and always reads text i.
    while (static_cast<int>(children_.size()) <= index) {
      auto* item = new CanvasTextAccessible(canvas_, static_cast<int>(children_.size()));
      QAccessible::registerAccessibleInterface(item);
      children_.push_back(item);
    }
    return children_[static_cast<size_t>(index)];
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (size_t i = 0; i < children_.size(); ++i) {
      if (children_[i] == child) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  DriveCanvas* canvas_;
  mutable std::vector<QAccessibleInterface*> children_;
};

QAccessibleInterface* CanvasFactory(const QString& className, QObject* object) {
  // The class name is compared as a string, and the cast rests on that match.
  if (className == QLatin1String("orv::ui::DriveCanvas") && object->isWidgetType()) {
    return new CanvasAccessible(static_cast<DriveCanvas*>(object));
  }
  return nullptr;
}

}  // namespace

DriveCanvas::DriveCanvas(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Qt does not clear the widget before painting, so the render callback has to cover all of it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setObjectName(QStringLiteral("driveCanvas"));
  grabGesture(Qt::PinchGesture);
}

std::vector<std::pair<std::string, std::string>> DriveCanvas::Texts() const {
  return texts_ ? texts_() : std::vector<std::pair<std::string, std::string>>{};
}

void DriveCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (render_) render_(painter, size());
  // Ended first, so painting is complete before the accessibility events make readers query Texts
  // again.
  painter.end();
  AnnounceTextChanges();
}

std::vector<int> DriveCanvas::AnnounceTextChanges() {
  // Compared on every paint, listening or not: it is a few strings once a second, and
  // Qt drops the events itself when no assistive technology listens.
  std::vector<int> changed;
  auto texts = Texts();
  // An unchanged list returns no indexes and sends no events.
  if (texts == announced_) return changed;
  QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(this);
  // Without an interface the list is not stored, so the next paint compares against the same old
  // list.
  if (canvas == nullptr) return changed;
  // Only the indexes both lists share are compared item by item. For example, 5 texts before and 3
  // now compares 0 to 2, then sends a reorder event.
  const size_t common = std::min(texts.size(), announced_.size());
  for (size_t i = 0; i < common; ++i) {
    QAccessibleInterface* item = canvas->child(static_cast<int>(i));
    if (item == nullptr) continue;
    const auto now = AccessibleNameAndValue(texts[i]);
    const auto before = AccessibleNameAndValue(announced_[i]);
    if (now != before) changed.push_back(static_cast<int>(i));
    if (now.first != before.first) {
      QAccessibleEvent event(item, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&event);
    }
    if (now.second != before.second) {
      // The value is the item's description too, which is what AT-SPI tells for text.
      QAccessibleValueChangeEvent value(item, now.second);
      QAccessible::updateAccessibility(&value);
      QAccessibleEvent description(item, QAccessible::DescriptionChanged);
      QAccessible::updateAccessibility(&description);
    }
  }
  if (texts.size() != announced_.size()) {
    // Another page, pane or view: the list of items itself is new.
    QAccessibleEvent reorder(canvas, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
  }
  announced_ = std::move(texts);
  return changed;
}

void DriveCanvas::mousePressEvent(QMouseEvent* event) {
  // Tapped fires on the press, so a tap acts at once. Whether it was a swipe is decided on
  // release.
  pressedAt_ = event->position().toPoint();
  pressed_ = true;
  dragging_ = false;
  emit Tapped(pressedAt_);
}

void DriveCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_) return;
  pressed_ = false;
  dragging_ = false;
  const QPoint releasedAt = event->position().toPoint();
  // A finger on a shaking screen wanders a few millimetres during a tap.
  constexpr double kSwipeMm = 8.0;
  const QPoint moved = releasedAt - pressedAt_;
  // The 8 mm are converted for this widget's screen. A press at (10,10) released at (40,50) has
  // moved 50 px.
  if (std::hypot(moved.x(), moved.y()) >= PixelsForMm(kSwipeMm, ScreenOf(this))) {
    emit Swiped(pressedAt_, releasedAt);
  }
}

void DriveCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  const QPoint at = event->position().toPoint();
  if (!dragging_) {
    // Less than this is a tap's tremble, not a drag.
    constexpr double kDragMm = 2.0;
    const QPoint moved = at - pressedAt_;
    // Moves under 2 mm from the press are ignored. The first drag then starts its step from the
    // press point, so no distance is lost.
    if (std::hypot(moved.x(), moved.y()) < PixelsForMm(kDragMm, ScreenOf(this))) return;
    dragging_ = true;
    lastMove_ = pressedAt_;
  }
  // Dragged carries the press point, the previous point and the current one, so a receiver can use
  // either the step or the whole distance.
  emit Dragged(pressedAt_, lastMove_, at);
  lastMove_ = at;
}

void DriveCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press is a tap as well: a quick second tap on a page button turns again.
  mousePressEvent(event);
  emit DoubleTapped(event->position().toPoint());
}

void DriveCanvas::wheelEvent(QWheelEvent* event) {
  constexpr double kNotch = 120.0;  // eighths of a degree per notch
  // High-resolution wheels give fractions: an angle delta of 60 is half a step. Horizontal
  // scrolling is not reported.
  const double steps = event->angleDelta().y() / kNotch;
  if (steps != 0.0) emit Wheeled(event->position().toPoint(), steps);
  event->accept();
}

bool DriveCanvas::event(QEvent* event) {
  if (event->type() == QEvent::Gesture) {
    auto* gestures = static_cast<QGestureEvent*>(event);
    // The pinch centre arrives in global coordinates and is mapped to the widget's. Gesture events
    // always return true and never reach QWidget::event.
    if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
      if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged) {
        emit Pinched(mapFromGlobal(pinch->centerPoint()), pinch->scaleFactor());
      }
      gestures->accept(pinch);
    }
    return true;
  }
  return QWidget::event(event);
}

void DriveCanvas::keyPressEvent(QKeyEvent* event) {
  emit KeyPressed(event->key());
  // Passed on to QWidget as well, so its default key handling still runs.
  QWidget::keyPressEvent(event);
}

void InstallCanvasAccessibility() {
  QAccessible::installFactory(CanvasFactory);
}

}  // namespace orv::ui

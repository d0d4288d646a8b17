#include "ui/dialogs/options/wheel_guard.h"

#include <QEvent>
#include <QWidget>

namespace orv::ui {

void WheelGuard::Install(QWidget& control) {
  control.setFocusPolicy(Qt::StrongFocus);
  control.installEventFilter(new WheelGuard(&control));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    const auto* control = qobject_cast<QWidget*>(watched);
    if (control != nullptr && !control->hasFocus()) {
      // Ignored and taken: the application hands it to the parent instead.
      event->ignore();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace orv::ui

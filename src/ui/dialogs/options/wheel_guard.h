#pragma once

#include <QObject>

class QWidget;

namespace orv::ui {

// Lets the wheel change a control only while the control has the focus: a
// wheel turned to scroll a page must not change the option under the pointer
// on its way. Without the focus the wheel goes on to the page, which scrolls.
class WheelGuard : public QObject {
  Q_OBJECT

 public:
  // Takes focus by click or Tab only (not by wheel) and guards `control`
  // (the guard is owned by it).
  static void Install(QWidget& control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit WheelGuard(QObject* parent) : QObject(parent) {}
};

}  // namespace orv::ui

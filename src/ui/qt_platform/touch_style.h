#pragma once

#include <QProxyStyle>

class QMenuBar;
class QWidget;

namespace orv::ui {

// The application's style with menu-bar items, menu rows, tabs and push
// buttons at least a finger high (menu-bar items and tabs a finger wide as well). Only sizes
// change; the drawing is the base style's.
class TouchStyle : public QProxyStyle {
  Q_OBJECT

 public:
  // `minimumHeight` in logical pixels; the base style is the application's.
  explicit TouchStyle(int minimumHeight);

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;

  int MinimumHeight() const { return minimumHeight_; }

  // Gives `bar` and every menu under it a finger-high style for the screen
  // it is on (owned by the bar). Menus added later are not covered.
  static void ApplyToMenuBar(QMenuBar& bar);
  // The same for one widget (a tab bar, say), its children not included.
  static void ApplyTo(QWidget& widget);

 private:
  int minimumHeight_;
};

}  // namespace orv::ui

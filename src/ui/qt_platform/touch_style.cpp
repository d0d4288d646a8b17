/*
 * Enlarges the sizes a base style reports for menu rows, menu-bar items, tabs and push buttons to
 * a minimum height taken from screen_metrics. The helpers make one style per call, make the widget
 * its parent so it is deleted with it, and set it on a widget or on a menu bar and the menus under
 * it.
 */
#include "ui/qt_platform/touch_style.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyleOptionMenuItem>
#include <algorithm>

#include "ui/qt_platform/screen_metrics.h"

namespace orv::ui {

// Built from the application style's name, so the proxy uses a base style of its own rather than
// the application's instance.
TouchStyle::TouchStyle(int minimumHeight)
    : QProxyStyle(QApplication::style()->name()), minimumHeight_(minimumHeight) {}

QSize TouchStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const {
  QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
  switch (type) {
    case CT_MenuItem: {
      // Separators stay thin: they are not hit.
      const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
      if (item != nullptr && item->menuItemType == QStyleOptionMenuItem::Separator) break;
      result.setHeight(std::max(result.height(), minimumHeight_));
      break;
    }
    case CT_MenuBarItem:
    case CT_TabBarTab:
      // A short title ("View") is still a finger wide.
      result = result.expandedTo(QSize(minimumHeight_, minimumHeight_));
      break;
    case CT_PushButton:
      result.setHeight(std::max(result.height(), minimumHeight_));
      break;
    default:
      break;
  }
  return result;
}

void TouchStyle::ApplyToMenuBar(QMenuBar& bar) {
  // setStyle does not take ownership, so the parent set here is what deletes the style.
  auto* style = new TouchStyle(TouchPixels(&bar));
  style->setParent(&bar);
  bar.setStyle(style);
  for (QMenu* menu : bar.findChildren<QMenu*>()) menu->setStyle(style);
}

void TouchStyle::ApplyTo(QWidget& widget) {
  auto* style = new TouchStyle(TouchPixels(&widget));
  style->setParent(&widget);
  widget.setStyle(style);
}

}  // namespace orv::ui

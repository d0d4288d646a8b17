#include "ui/dialogs/options/simple_base_tab_ctrl.h"

#include <QTabBar>

#include "ui/dialogs/options/scroll_base_dialog.h"
#include "ui/qt_platform/touch_style.h"

namespace orv::ui {

COVRSimpleBaseTabCtrl::COVRSimpleBaseTabCtrl(QWidget* parent) : QTabWidget(parent) {
  // More tabs than the width holds scroll rather than squeeze their names.
  tabBar()->setElideMode(Qt::ElideNone);
  setUsesScrollButtons(true);
  setDocumentMode(true);
  // The tabs are picked with a finger.
  TouchStyle::ApplyTo(*tabBar());
}

int COVRSimpleBaseTabCtrl::AddPage(COVRScrollBaseDialog* page, const QString& title) {
  pages_.push_back(page);
  return addTab(page, title);
}

COVRScrollBaseDialog* COVRSimpleBaseTabCtrl::Page(int index) const {
  if (index < 0 || index >= PageCount()) return nullptr;
  return pages_[static_cast<std::size_t>(index)];
}

void COVRSimpleBaseTabCtrl::CommitPages() {
  for (COVRScrollBaseDialog* page : pages_) page->Commit();
}

}  // namespace orv::ui

/*
 * Builds the Options dialog: a tab control of pages over copies of the settings, a menu bar whose
 * items mirror the tabs, and OK and Cancel. The menu items and the tabs stay in step both ways: an
 * item selects its tab, and a tab change checks its item. On OK, done() asks each page in turn
 * whether it can take its values, and commits the pages only when every one of them can.
 */
#include "ui/dialogs/options/options_dlg.h"

#include <QAction>
#include <QActionGroup>
#include <QDialogButtonBox>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/dialogs/options/options_tab_ctrl.h"
#include "ui/dialogs/options/scroll_base_dialog.h"
#include "ui/views/theme.h"

namespace orv::ui {

namespace {

// Both sizes are multiplied by the theme scale before the window is fitted to the screen.
constexpr int kDialogWidth = 480;  // wide enough for the four tabs and the menu bar
constexpr int kDialogHeight = 440;

}  // namespace

COVROptionsDlg::COVROptionsDlg(const OptionValues& values, const Theme& theme, QWidget* parent)
    : COVRSimpleBaseDialog(QStringLiteral("Options"), QImage(), theme, parent), values_(values) {
  setObjectName(QStringLiteral("optionsDlg"));
  // A scale below 1 is raised to 1, so the sizes never collapse to zero or go negative.
  const int scale = std::max(theme.Scale(), 1);
  tabs_ = new COVROptionsTabCtrl(values_, scale, this);

  // One menu item per tab, in tab order; the group keeps one checked.
  struct TabItem {
    const char* text;
    const char* name;
  };
  constexpr TabItem kTabItems[] = {{"Route &Guidance", "routeGuidanceAction"},
                                   {"&Playback", "playbackAction"},
                                   {"&Record", "recordAction"},
                                   {"Co&mmon", "commonAction"},
                                   {"M&ap", "mapAction"}};
  auto* group = new QActionGroup(this);
  group->setExclusive(true);
  // Five matches kTabItems and tabActions_. Index i is also the tab index, so the items must
  // follow tab order.
  for (int i = 0; i < 5; ++i) {
    QAction* action = MenuBar()->addAction(QString::fromLatin1(kTabItems[i].text));
    action->setObjectName(QString::fromLatin1(kTabItems[i].name));
    action->setCheckable(true);
    group->addAction(action);
    connect(action, &QAction::triggered, this, [this, i] { tabs_->setCurrentIndex(i); });
    tabActions_[i] = action;
  }
  QAction* cancel = MenuBar()->addAction(QStringLiteral("&Cancel"));
  cancel->setObjectName(QStringLiteral("cancelAction"));
  connect(cancel, &QAction::triggered, this, &QDialog::reject);

  // The tab decides which item is checked, however it was selected.
  auto checkTab = [this](int index) {
    // An index outside the five items, such as -1 when no tab is current, is ignored.
    if (index >= 0 && index < 5) tabActions_[index]->setChecked(true);
  };
  connect(tabs_, &QTabWidget::currentChanged, this, checkTab);
  // Checks the item of the tab open at start, since currentChanged only reports later changes.
  checkTab(tabs_->currentIndex());

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->setObjectName(QStringLiteral("buttons"));
  for (QAbstractButton* button : buttons_->buttons()) button->setMinimumHeight(RowHeight());
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

  Body()->addWidget(tabs_, 1);
  Body()->addWidget(buttons_);
  ResizeWithinScreen(QSize(kDialogWidth * scale, kDialogHeight * scale));
}

void COVROptionsDlg::done(int result) {
  if (result == QDialog::Accepted) {
    for (int i = 0; i < tabs_->PageCount(); ++i) {
      // The first page that refuses is brought forward and the dialog stays open with no page
      // committed, so Values() never holds a partly applied set.
      if (tabs_->Page(i)->Acceptable()) continue;
      tabs_->setCurrentIndex(i);
      return;
    }
    // Commit runs only after every page has accepted.
    tabs_->CommitPages();
  }
  COVRSimpleBaseDialog::done(result);
}

}  // namespace orv::ui

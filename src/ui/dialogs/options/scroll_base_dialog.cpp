#include "ui/dialogs/options/scroll_base_dialog.h"

#include <QVBoxLayout>
#include <algorithm>

#include "ui/qt_platform/screen_metrics.h"

namespace orv::ui {

namespace {

// A row at scale 1, doubled at scale 2; never below a finger's size on the screen.
constexpr int kRowHeight = 36;

}  // namespace

COVRScrollBaseDialog::COVRScrollBaseDialog(int scale, QWidget* parent)
    : QScrollArea(parent),
      rowHeight_(std::max(kRowHeight * std::max(scale, 1), TouchPixels(parent))) {
  setFrameShape(QFrame::NoFrame);
  // The content follows the page's width; only its height may overflow.
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("pageContent"));
  rows_ = new QVBoxLayout(content_);
  // The rows stay together at the top of a page taller than they are.
  rows_->addStretch(1);
  setWidget(content_);
}

void COVRScrollBaseDialog::AddRow(QWidget* row) {
  row->setMinimumHeight(std::max(row->minimumHeight(), rowHeight_));
  rows_->insertWidget(rows_->count() - 1, row);
}

}  // namespace orv::ui

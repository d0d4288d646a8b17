#include "ui/dialogs/options/simple_base_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/qt_platform/screen_metrics.h"
#include "ui/qt_platform/touch_style.h"
#include "ui/views/theme.h"

namespace orv::ui {

namespace {

// A row at scale 1, doubled at scale 2; never below a finger's size on the screen.
constexpr int kRowHeight = 36;

}  // namespace

COVRSimpleBaseDialog::COVRSimpleBaseDialog(const QString& title, const QImage& icon,
                                           const Theme& theme, QWidget* parent)
    : QDialog(parent),
      rowHeight_(std::max(kRowHeight * std::max(theme.Scale(), 1), TouchPixels(parent))) {
  setWindowTitle(title);
  setFont(theme.LabelFont());
  // The background is the palette's window brush, so the night palette the
  // program installs covers the whole dialog.
  setBackgroundRole(QPalette::Window);
  setAutoFillBackground(true);

  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName(QStringLiteral("menuBar"));
  // Inside the dialog, never lent to a desktop-wide menu.
  menuBar_->setNativeMenuBar(false);
  menuBar_->setMinimumHeight(rowHeight_);
  TouchStyle::ApplyToMenuBar(*menuBar_);

  iconLabel_ = new QLabel(this);
  iconLabel_->setObjectName(QStringLiteral("headerIcon"));
  if (icon.isNull()) {
    iconLabel_->hide();
  } else {
    iconLabel_->setPixmap(QPixmap::fromImage(icon));
  }
  titleLabel_ = new QLabel(title, this);
  titleLabel_->setObjectName(QStringLiteral("headerTitle"));
  titleLabel_->setFont(theme.TitleFont());
  titleLabel_->setMinimumHeight(rowHeight_);

  auto* header = new QHBoxLayout;
  header->addWidget(iconLabel_);
  header->addWidget(titleLabel_, 1);
  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);

  body_ = new QVBoxLayout;
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menuBar_);
  layout->addLayout(header);
  layout->addWidget(rule);
  layout->addLayout(body_, 1);
}

void COVRSimpleBaseDialog::ResizeWithinScreen(QSize wanted) {
  resize(wanted.boundedTo(AvailableSize(this)));
}

}  // namespace orv::ui

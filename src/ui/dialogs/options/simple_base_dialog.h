#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;
class QMenuBar;
class QVBoxLayout;

namespace orv::ui {

class Theme;

// The frame of the program's full-screen dialogs: a menu bar on top, a
// header row with an icon and the title, and the dialog's own content below,
// all on the window's background (which night mode darkens with the rest of
// the program). Derived dialogs fill MenuBar() and Body().
//
// Object names: "menuBar", "headerIcon" (hidden without an icon), "headerTitle".
class COVRSimpleBaseDialog : public QDialog {
  Q_OBJECT

 public:
  // A null `icon` leaves the header with the title alone.
  COVRSimpleBaseDialog(const QString& title, const QImage& icon, const Theme& theme,
                       QWidget* parent = nullptr);

  QMenuBar* MenuBar() const { return menuBar_; }
  QLabel* TitleLabel() const { return titleLabel_; }

 protected:
  // Where the content goes, under the header.
  QVBoxLayout* Body() const { return body_; }
  // A finger-sized row at the theme's scale.
  int RowHeight() const { return rowHeight_; }
  // `wanted`, or as much of it as the screen has room for: what does not fit
  // then scrolls inside the dialog.
  void ResizeWithinScreen(QSize wanted);

 private:
  int rowHeight_;
  QMenuBar* menuBar_ = nullptr;
  QLabel* iconLabel_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QVBoxLayout* body_ = nullptr;
};

}  // namespace orv::ui

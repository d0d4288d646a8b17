#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace orv::ui {

// A page of a tabbed dialog: its rows stretch to the page's width and scroll
// vertically when they are taller than the space they get. (No flick
// scrolling: it would hold back the fields' own taps and presses.)
// Derived pages add their rows with AddRow and write their controls back to
// what they edit in Commit, the page's part of the dialog's OK.
class COVRScrollBaseDialog : public QScrollArea {
  Q_OBJECT

 public:
  // scale: 1 normal, 2 doubled rows.
  explicit COVRScrollBaseDialog(int scale, QWidget* parent = nullptr);

  virtual void Commit() {}
  // Whether the page's values can be taken as they stand; when not, the page shows why
  // and OK keeps the dialog open.
  virtual bool Acceptable() { return true; }

 protected:
  // A finger-sized row at the page's scale.
  int RowHeight() const { return rowHeight_; }
  // Appends `row` under the rows before it, at least a finger high.
  void AddRow(QWidget* row);
  // The widget the rows belong to (their parent).
  QWidget* Content() const { return content_; }

 private:
  int rowHeight_;
  QWidget* content_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
};

}  // namespace orv::ui

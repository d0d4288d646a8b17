#pragma once

#include <QString>
#include <QTabWidget>
#include <vector>

namespace orv::ui {

class COVRScrollBaseDialog;

// A tab control that owns its pages and shows exactly one of them, the page
// of the selected tab; the others are hidden.
class COVRSimpleBaseTabCtrl : public QTabWidget {
  Q_OBJECT

 public:
  explicit COVRSimpleBaseTabCtrl(QWidget* parent = nullptr);

  // Adds `page` behind the tabs so far (taking it over); returns its index.
  int AddPage(COVRScrollBaseDialog* page, const QString& title);
  COVRScrollBaseDialog* Page(int index) const;
  int PageCount() const { return static_cast<int>(pages_.size()); }

  // Every page's part of the dialog's OK, in tab order.
  void CommitPages();

 private:
  std::vector<COVRScrollBaseDialog*> pages_;
};

}  // namespace orv::ui

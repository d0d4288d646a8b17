#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "nav/list_column_layout.h"
#include "nav/navigation_database.h"

namespace orv::ui {

// The header of a column of one of the database's lists.
inline QVariant ListHeader(NavigationList list, int section, Qt::Orientation orientation,
                           int role) {
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
    return {};
  }
  const auto columns = ListColumns(list);
  if (section < 0 || static_cast<size_t>(section) >= columns.size()) return {};
  const std::string_view header = columns[static_cast<size_t>(section)].header;
  return QString::fromUtf8(header.data(), static_cast<qsizetype>(header.size()));
}

// One list of the navigation database (the waypoints or the routes) as a
// table, in the database's order. Nothing is copied up front: a cell reads
// its row through the database's accessors when the view shows it, so a list
// of ten thousand entries opens at once. The last row read is kept, so the
// cells of one row (which a view asks for one after the other) cost one copy
// of the record.
//
// `Rows` names the list: `Item`, `kList` (its columns and headers), and the
// static `Count(database)`, `At(database, row)` and `Cell(item, column)`.
template <typename Rows>
class NavigationListModel : public QAbstractTableModel {
 public:
  using Item = typename Rows::Item;

  explicit NavigationListModel(const NavigationDatabase& database, QObject* parent = nullptr)
      : QAbstractTableModel(parent),
        database_(database),
        count_(Rows::Count(database)),
        changeCount_(database.ChangeCount()) {}

  // Resets the model when the database changed since the last look (its
  // change count moved, or records were loaded); true then.
  bool Reload() {
    // Records of the database file arrive without moving the change count.
    if (database_.ChangeCount() == changeCount_ && Rows::Count(database_) == count_) return false;
    ForceReload();
    return true;
  }
  // Resets whatever happened (the Refresh command).
  void ForceReload() {
    beginResetModel();
    changeCount_ = database_.ChangeCount();
    count_ = Rows::Count(database_);
    cachedRow_ = -1;
    cached_.reset();
    fetched_ = 0;
    endResetModel();
  }

  // The entry of a row as the database holds it now.
  std::optional<Item> ItemAtRow(int row) const { return Rows::At(database_, row); }
  // Rows read from the database since the last reset.
  int RowsFetched() const { return fetched_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : count_;
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(ListColumns(Rows::kList).size());
  }

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    // The tooltip shows the whole text of a cell too narrow for it.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole) ||
        index.row() >= count_) {
      return {};
    }
    if (index.row() != cachedRow_) {
      cached_ = Rows::At(database_, index.row());
      cachedRow_ = index.row();
      ++fetched_;
    }
    // Gone since the last reload (another thread removed it): an empty row
    // until the list is reloaded.
    if (!cached_) return {};
    const std::string text = Rows::Cell(*cached_, index.column());
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }

  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override {
    return ListHeader(Rows::kList, section, orientation, role);
  }

 private:
  const NavigationDatabase& database_;
  int count_ = 0;
  std::uint64_t changeCount_ = 0;
  mutable int cachedRow_ = -1;
  mutable std::optional<Item> cached_;
  mutable int fetched_ = 0;
};

}  // namespace orv::ui

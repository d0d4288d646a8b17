#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/map_view_state.h"
#include "nav/geo_point.h"
#include "platform/tile_source.h"
#include "ui/dialogs/options/simple_base_dialog.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QWidget;

namespace orv::ui {

class OfflineMapSaver;
class Theme;

// What the program knows when the user asks to save the map for offline use.
struct OfflineMapRequest {
  // The map source in force (the settings' or --map's), as ParseMapSource reads it.
  std::string sourceText;
  std::string attribution;      // credits a server the program does not know
  GeoBox shownArea;             // the area the track map shows now
  std::vector<GeoPoint> route;  // the active route's waypoints; empty when there is none
  std::string routeName;
  int currentZoom = 12;       // the tile zoom the map shows now
  std::string suggestedPath;  // where the new file goes unless the user picks another
};

// "Save map for offline use": copies the tiles of the shown area, or of a corridor along the
// active route, over a range of zooms from the map source in force into a new MBTiles file.
// The tiles are counted as the choices change and a save over the tile limit is not offered;
// neither is one from no source or from a server whose terms forbid it, and the dialog says
// why. The dialog opens its own copy of the source, so the map view's requests and this save
// never share a queue. Closing while saving stops the save and keeps the tiles saved so far.
//
// Controls by object name: "areaCombo", "corridorWidthCombo" (shown for the corridor only),
// "zoomFromSpin", "zoomToSpin", "tileCountLabel", "fileEdit", "browseButton", "progressBar"
// (hidden until a save starts), "statusLabel", "saveButton", "closeButton"; in the menu bar
// "saveAction" and "closeAction".
class CSaveOfflineMapDlg : public COVRSimpleBaseDialog {
  Q_OBJECT

 public:
  // The choices of the corridor's width on each side of the route, in metres; the first
  // choice shown is kDefaultCorridorIndex.
  static constexpr double kCorridorHalfWidths[] = {500.0, 1000.0, 2000.0, 5000.0};
  static constexpr int kDefaultCorridorIndex = 1;

  CSaveOfflineMapDlg(OfflineMapRequest request, const Theme& theme, QWidget* parent = nullptr);
  ~CSaveOfflineMapDlg() override;

  // The tiles the current choices take. A corridor is counted only until it passes the tile
  // limit: past it the number is just some number above the limit.
  std::int64_t TileCount() const { return tileCount_; }
  bool OverLimit() const { return overLimit_; }
  // Whether the source in force may be saved at all; when not, the status says why.
  bool SourceUsable() const { return source_ != nullptr; }
  bool Saving() const;

  // The Save button and menu item: refused with the reason in the status when the source,
  // the count or the target does not allow it (an existing file is never overwritten).
  void Save();

  // Stops a running save first, keeping what it saved.
  void done(int result) override;

 private:
  enum Area { kShownArea = 0, kRouteCorridor = 1 };

  QWidget* BuildForm();
  bool CorridorChosen() const;
  double CorridorHalfWidth() const;
  void UpdateCount();
  void UpdateCommands();
  void ShowStatus(const QString& text);
  // The area the new file covers, for its metadata; none when it cannot be said simply.
  std::optional<TileBounds> SavedBounds() const;
  void OnProgress(qint64 done, qint64 total);
  void OnFinished(bool ok, const QString& message);

  const OfflineMapRequest request_;
  // The dialog's own copy of the source; null when it may not or cannot be saved.
  std::shared_ptr<TileSource> source_;
  bool bulkDownloadAllowed_ = false;
  QString unusableReason_;  // why source_ is null
  // After source_, so that it goes first: it asks source_ for tiles while it runs.
  std::unique_ptr<OfflineMapSaver> saver_;
  std::int64_t tileCount_ = 0;
  bool overLimit_ = false;

  QComboBox* areaCombo_ = nullptr;
  QWidget* corridorRow_ = nullptr;
  QComboBox* corridorWidthCombo_ = nullptr;
  QSpinBox* zoomFromSpin_ = nullptr;
  QSpinBox* zoomToSpin_ = nullptr;
  QLabel* tileCountLabel_ = nullptr;
  QLineEdit* fileEdit_ = nullptr;
  QPushButton* browseButton_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QAction* saveAction_ = nullptr;
  QAction* closeAction_ = nullptr;
};

}  // namespace orv::ui

/*
 * A dialog that checks whether the map source in force may and can be opened, recording why not in
 * unusableReason_. It then lets the user pick an area, a zoom range and a target file. Each change
 * of choice calls UpdateCount, which refreshes tileCount_ and overLimit_, and that calls
 * UpdateCommands, which enables or greys Save from those fields, source_ and whether a save runs.
 * Save checks everything again, builds the tile list and metadata and hands them to an
 * OfflineMapSaver that it creates on first use. The saver's progress and finished signals then
 * drive the progress bar and the status, and done cancels a running save.
 */
#include "ui/dialogs/map/save_offline_map_dlg.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

#include "app/map_projection.h"
#include "app/map_source.h"
#include "app/map_tile_plan.h"
#include "ui/dialogs/options/wheel_guard.h"
#include "ui/qt_platform/map_source_opener.h"
#include "ui/qt_platform/offline_map_saver.h"
#include "ui/views/theme.h"

namespace orv::ui {
namespace {

// Unscaled size in pixels, multiplied by the theme's scale when the dialog is sized.
constexpr int kDialogWidth = 420;
constexpr int kDialogHeight = 520;
// The zoom range offered by default: the shown zoom and a few closer ones.
constexpr int kDefaultExtraZooms = 3;
// The zooms offered when no source can say (the dialog cannot save then anyway).
constexpr int kFallbackMaxZoom = 19;
// Metres per degree of latitude on the sphere the map's projection uses.
constexpr double kMetresPerDegree = kMapEquatorMetresPerPixel * kMapTileSize / 360.0;

// The length is passed explicitly, so the whole string is converted, not just up to a first null
// byte.
QString Qs(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Numbers as the saver writes them, so that the count and its messages agree.
QString Number(std::int64_t value) {
  return QLocale().toString(static_cast<qlonglong>(value));
}

QString Tiles(std::int64_t count) {
  // The singular is used only for exactly one: 1 gives "1 tile", 0 gives "0 tiles".
  return Number(count) + (count == 1 ? QStringLiteral(" tile") : QStringLiteral(" tiles"));
}

QString KilometresText(double metres) {
  // Three significant digits: 500 m gives "0.5 km" and 5000 m gives "5 km".
  return QLocale().toString(metres / 1000.0, 'g', 3) + QStringLiteral(" km");
}

// The name the user knows a server by: its own for a known one, else its host.
QString ServerName(const std::string& urlTemplate) {
  if (const KnownMapServer* known = FindKnownMapServer(urlTemplate)) {
    return Qs(std::string(known->name));
  }
  const QString host = QUrl(Qs(urlTemplate)).host();
  // A template with no readable host still yields a phrase that fits in the refusal sentence.
  return host.isEmpty() ? QStringLiteral("this map server") : host;
}

// A path as typed: "~/" is the home folder, as for a map source.
QString ExpandedPath(QString path) {
  path = path.trimmed();
  // mid(1) keeps the slash, so "~/maps/a.mbtiles" becomes the home folder plus "/maps/a.mbtiles";
  // only the "~/" form is expanded.
  if (path.startsWith(QStringLiteral("~/"))) path = QDir::homePath() + path.mid(1);
  return path;
}

}  // namespace

CSaveOfflineMapDlg::CSaveOfflineMapDlg(OfflineMapRequest request, const Theme& theme,
                                       QWidget* parent)
    : COVRSimpleBaseDialog(QStringLiteral("Save map for offline use"), QImage(), theme, parent),
      request_(std::move(request)) {
  setObjectName(QStringLiteral("saveOfflineMapDlg"));
  // At least 1, so a zero or negative theme scale cannot shrink the dialog to nothing.
  const int scale = std::max(theme.Scale(), 1);

  // Only a source whose terms allow it is opened at all: one that may not be saved is never
  // asked anything.
  const MapSourceParseResult parsed = ParseMapSource(request_.sourceText);
  // Kept for the save job as well, not only for the check below.
  bulkDownloadAllowed_ = BulkDownloadAllowed(parsed.source);
  // The fallback stays for a parse error, for no source, for an unknown forbidden server and for a
  // source that fails to open.
  int maxZoom = kFallbackMaxZoom;
  if (!parsed.error.empty()) {
    unusableReason_ = Qs(parsed.error);
  } else if (parsed.source.kind == MapSourceKind::kNone) {
    unusableReason_ = QStringLiteral("Choose a map source in Options first.");
  } else if (!bulkDownloadAllowed_) {
    unusableReason_ = QStringLiteral("The terms of %1 do not allow saving its map for offline use.")
                          .arg(ServerName(parsed.source.value));
    // A known but forbidden server still sets the zoom range it offers, though Save stays greyed.
    if (const KnownMapServer* known = FindKnownMapServer(parsed.source.value)) {
      maxZoom = known->maxZoom;
    }
  } else {
    OpenedMapSource opened = OpenMapSource(request_.sourceText, request_.attribution);
    if (opened.source) {
      source_ = std::move(opened.source);
      maxZoom = source_->Info().maxZoom;
    } else {
      unusableReason_ =
          opened.error.isEmpty() ? QStringLiteral("The map source did not open.") : opened.error;
    }
  }
  // Whatever the source reports, the spin range stays within the zooms the tile plan handles.
  maxZoom = std::clamp(maxZoom, 0, kMapMaxTileZoom);

  saveAction_ = MenuBar()->addAction(QStringLiteral("&Save"));
  saveAction_->setObjectName(QStringLiteral("saveAction"));
  closeAction_ = MenuBar()->addAction(QStringLiteral("&Close"));
  closeAction_->setObjectName(QStringLiteral("closeAction"));

  // The form scrolls on a low screen; the buttons stay in sight under it.
  auto* scroller = new QScrollArea(this);
  scroller->setObjectName(QStringLiteral("saveOfflineMapScroller"));
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // BuildForm creates every form widget, so the range settings and connections below must come
  // after it.
  scroller->setWidget(BuildForm());

  saveButton_ = new QPushButton(QStringLiteral("Save"), this);
  saveButton_->setObjectName(QStringLiteral("saveButton"));
  closeButton_ = new QPushButton(QStringLiteral("Close"), this);
  closeButton_->setObjectName(QStringLiteral("closeButton"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* button : {saveButton_, closeButton_}) {
    button->setMinimumHeight(RowHeight());
    // With auto-default off, a button does not become the dialog's default when it takes focus.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  Body()->addWidget(scroller, 1);
  Body()->addLayout(buttons);

  // With currentZoom 12 and maxZoom 19 the range starts at 12 to 15; with maxZoom 13 it is 12 to
  // 13.
  const int shownZoom = std::clamp(request_.currentZoom, 0, maxZoom);
  // Ranges are set before values, so setValue is not clamped to an older range; these values are
  // set before the connections, so no count runs yet.
  zoomFromSpin_->setRange(0, maxZoom);
  zoomToSpin_->setRange(0, maxZoom);
  zoomFromSpin_->setValue(shownZoom);
  zoomToSpin_->setValue(std::min(shownZoom + kDefaultExtraZooms, maxZoom));
  fileEdit_->setText(Qs(request_.suggestedPath));

  // Each spin box moves the other rather than leave a range that runs backwards.
  connect(zoomFromSpin_, &QSpinBox::valueChanged, this, [this](int value) {
    // Moving the other box fires its own handler, which counts as well; the last count then sees
    // both boxes agreed.
    if (zoomToSpin_->value() < value) zoomToSpin_->setValue(value);
    UpdateCount();
  });
  connect(zoomToSpin_, &QSpinBox::valueChanged, this, [this](int value) {
    if (zoomFromSpin_->value() > value) zoomFromSpin_->setValue(value);
    UpdateCount();
  });
  connect(areaCombo_, &QComboBox::currentIndexChanged, this, [this] {
    corridorRow_->setVisible(CorridorChosen());
    UpdateCount();
  });
  connect(corridorWidthCombo_, &QComboBox::currentIndexChanged, this,
          &CSaveOfflineMapDlg::UpdateCount);
  connect(browseButton_, &QPushButton::clicked, this, [this] {
    // Never asked to confirm replacing a file: an existing map is refused anyway.
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save map as"), ExpandedPath(fileEdit_->text()),
        QStringLiteral("MBTiles maps (*.mbtiles)"), nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) return;
    // "alps" becomes "alps.mbtiles", and a name with any suffix is kept as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".mbtiles");
    fileEdit_->setText(path);
    // This is an early warning only; Save checks again, since the path can be typed or the file
    // can appear later.
    ShowStatus(QFileInfo::exists(path)
                   ? QStringLiteral("%1 exists already. Choose a new name: a map is never "
                                    "overwritten.")
                         .arg(QDir::toNativeSeparators(path))
                   : QString());
  });
  connect(saveButton_, &QPushButton::clicked, this, &CSaveOfflineMapDlg::Save);
  connect(saveAction_, &QAction::triggered, this, &CSaveOfflineMapDlg::Save);
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(closeAction_, &QAction::triggered, this, &QDialog::reject);

  // Set once here, because currentIndexChanged fires only on a later change.
  corridorRow_->setVisible(CorridorChosen());
  ShowStatus(unusableReason_);
  // The first count sets the label and, through UpdateCommands, whether Save starts enabled.
  UpdateCount();
  ResizeWithinScreen(QSize(kDialogWidth * scale, kDialogHeight * scale));
}

CSaveOfflineMapDlg::~CSaveOfflineMapDlg() = default;

QWidget* CSaveOfflineMapDlg::BuildForm() {
  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("saveOfflineMapForm"));
  auto* rows = new QVBoxLayout(form);
  rows->setContentsMargins(0, 0, 0, 0);
  // It raises the height to RowHeight without lowering a larger one, and returns the widget so it
  // can wrap addWidget.
  const auto fingerHigh = [this](QWidget* widget) {
    widget->setMinimumHeight(std::max(widget->minimumHeight(), RowHeight()));
    return widget;
  };

  areaCombo_ = new QComboBox(form);
  areaCombo_->setObjectName(QStringLiteral("areaCombo"));
  areaCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The Area value is stored as int item data, which CorridorChosen reads back.
  areaCombo_->addItem(QStringLiteral("Shown area"), static_cast<int>(kShownArea));
  // The corridor is offered only with a route, so choosing it implies route points exist.
  if (!request_.route.empty()) {
    const QString corridor =
        request_.routeName.empty()
            ? QStringLiteral("Route corridor")
            : QStringLiteral("Route corridor (%1)").arg(Qs(request_.routeName));
    areaCombo_->addItem(corridor, static_cast<int>(kRouteCorridor));
  }
  WheelGuard::Install(*areaCombo_);
  auto* areaLabel = new QLabel(QStringLiteral("&Area:"), form);
  areaLabel->setBuddy(areaCombo_);
  rows->addWidget(fingerHigh(areaLabel));
  rows->addWidget(fingerHigh(areaCombo_));

  corridorRow_ = new QWidget(form);
  corridorWidthCombo_ = new QComboBox(corridorRow_);
  corridorWidthCombo_->setObjectName(QStringLiteral("corridorWidthCombo"));
  for (const double metres : kCorridorHalfWidths) {
    // The half-width in metres is stored as item data: 500 shows as "0.5 km", and
    // CorridorHalfWidth returns it.
    corridorWidthCombo_->addItem(KilometresText(metres), metres);
  }
  // Index 1 starts the choice at 1000 m each side.
  corridorWidthCombo_->setCurrentIndex(kDefaultCorridorIndex);
  WheelGuard::Install(*corridorWidthCombo_);
  auto* widthLabel = new QLabel(QStringLiteral("&Width each side:"), corridorRow_);
  widthLabel->setBuddy(corridorWidthCombo_);
  auto* corridorLayout = new QHBoxLayout(corridorRow_);
  corridorLayout->setContentsMargins(0, 0, 0, 0);
  corridorLayout->addWidget(widthLabel);
  corridorLayout->addWidget(fingerHigh(corridorWidthCombo_), 1);
  rows->addWidget(fingerHigh(corridorRow_));

  auto* zoomRow = new QWidget(form);
  zoomFromSpin_ = new QSpinBox(zoomRow);
  zoomFromSpin_->setObjectName(QStringLiteral("zoomFromSpin"));
  zoomToSpin_ = new QSpinBox(zoomRow);
  zoomToSpin_->setObjectName(QStringLiteral("zoomToSpin"));
  auto* fromLabel = new QLabel(QStringLiteral("&Zoom from"), zoomRow);
  fromLabel->setBuddy(zoomFromSpin_);
  auto* toLabel = new QLabel(QStringLiteral("t&o"), zoomRow);
  toLabel->setBuddy(zoomToSpin_);
  auto* zoomLayout = new QHBoxLayout(zoomRow);
  zoomLayout->setContentsMargins(0, 0, 0, 0);
  zoomLayout->addWidget(fromLabel);
  for (QSpinBox* spin : {zoomFromSpin_, zoomToSpin_}) {
    // Typing "15" must not count (and move the other box) at "1" on the way.
    spin->setKeyboardTracking(false);
    WheelGuard::Install(*spin);
    fingerHigh(spin);
  }
  zoomLayout->addWidget(zoomFromSpin_);
  zoomLayout->addWidget(toLabel);
  zoomLayout->addWidget(zoomToSpin_);
  zoomLayout->addStretch(1);
  rows->addWidget(fingerHigh(zoomRow));

  tileCountLabel_ = new QLabel(form);
  tileCountLabel_->setObjectName(QStringLiteral("tileCountLabel"));
  tileCountLabel_->setWordWrap(true);
  rows->addWidget(fingerHigh(tileCountLabel_));

  auto* fileLabel = new QLabel(QStringLiteral("Save &to:"), form);
  rows->addWidget(fingerHigh(fileLabel));
  auto* fileRow = new QWidget(form);
  fileEdit_ = new QLineEdit(fileRow);
  fileEdit_->setObjectName(QStringLiteral("fileEdit"));
  fileLabel->setBuddy(fileEdit_);
  browseButton_ = new QPushButton(QStringLiteral("&Browse..."), fileRow);
  browseButton_->setObjectName(QStringLiteral("browseButton"));
  browseButton_->setAutoDefault(false);
  auto* fileLayout = new QHBoxLayout(fileRow);
  fileLayout->setContentsMargins(0, 0, 0, 0);
  fileLayout->addWidget(fingerHigh(fileEdit_), 1);
  fileLayout->addWidget(fingerHigh(browseButton_));
  rows->addWidget(fingerHigh(fileRow));

  progressBar_ = new QProgressBar(form);
  progressBar_->setObjectName(QStringLiteral("progressBar"));
  progressBar_->hide();
  rows->addWidget(fingerHigh(progressBar_));

  statusLabel_ = new QLabel(form);
  statusLabel_->setObjectName(QStringLiteral("statusLabel"));
  statusLabel_->setWordWrap(true);
  // Plain text, so a path or a server message containing '<' is not read as markup.
  statusLabel_->setTextFormat(Qt::PlainText);
  rows->addWidget(statusLabel_);
  rows->addStretch(1);
  return form;
}

bool CSaveOfflineMapDlg::Saving() const {
  // saver_ exists only after the first Save, and it stays afterwards, so the null check and
  // IsRunning are both needed.
  return saver_ != nullptr && saver_->IsRunning();
}

bool CSaveOfflineMapDlg::CorridorChosen() const {
  return areaCombo_->currentData().toInt() == kRouteCorridor;
}

double CSaveOfflineMapDlg::CorridorHalfWidth() const {
  return corridorWidthCombo_->currentData().toDouble();
}

void CSaveOfflineMapDlg::UpdateCount() {
  const int from = zoomFromSpin_->value();
  const int to = zoomToSpin_->value();
  QString text;
  if (CorridorChosen()) {
    // A wide corridor at a deep zoom takes millions of tiles: counting stops past the limit.
    tileCount_ =
        CountTilesForCorridor(request_.route, CorridorHalfWidth(), from, to, kOfflineTileLimit);
    overLimit_ = tileCount_ > kOfflineTileLimit;
    text = overLimit_ ? QStringLiteral(
                            "This needs more than %1, the limit. Choose fewer zoom "
                            "levels or a narrower corridor.")
                            .arg(Tiles(kOfflineTileLimit))
                      : Tiles(tileCount_);
  } else {
    // The box count is exact, and its over-limit message comes from the saver, so it matches what
    // the saver would refuse.
    tileCount_ = CountTilesForBox(request_.shownArea, from, to);
    overLimit_ = tileCount_ > kOfflineTileLimit;
    text = overLimit_ ? OfflineMapSaver::TooManyTilesMessage(tileCount_, kOfflineTileLimit)
                      : Tiles(tileCount_);
  }
  tileCountLabel_->setText(text);
  UpdateCommands();
}

void CSaveOfflineMapDlg::UpdateCommands() {
  const bool saving = Saving();
  // Save needs an opened source, no save running, a count within the limit and at least one tile.
  const bool canSave = source_ != nullptr && !saving && !overLimit_ && tileCount_ > 0;
  saveButton_->setEnabled(canSave);
  saveAction_->setEnabled(canSave);
  for (QWidget* control : std::initializer_list<QWidget*>{
           areaCombo_, corridorWidthCombo_, zoomFromSpin_, zoomToSpin_, fileEdit_, browseButton_}) {
    // The width combo is disabled too, even while its row is hidden.
    control->setEnabled(!saving);
  }
}

void CSaveOfflineMapDlg::ShowStatus(const QString& text) {
  statusLabel_->setText(text);
  statusLabel_->setVisible(!text.isEmpty());
}

std::optional<TileBounds> CSaveOfflineMapDlg::SavedBounds() const {
  const auto longitude = [](double value) { return value >= -180.0 && value <= 180.0; };
  if (!CorridorChosen()) {
    const GeoBox& box = request_.shownArea;
    const TileBounds bounds{box.west, std::max(box.south, -kMapMaxLatitude), box.east,
                            std::min(box.north, kMapMaxLatitude)};
    // A longitude out of range, a zero width or latitudes not rising after the clamp give no
    // bounds; the !(<) form also refuses NaN.
    if (!longitude(bounds.west) || !longitude(bounds.east) || bounds.west == bounds.east ||
        !(bounds.south < bounds.north)) {
      return std::nullopt;
    }
    return bounds;
  }
  const std::vector<GeoPoint>& route = request_.route;
  if (route.empty()) return std::nullopt;
  // A leg across the antimeridian would make the box of the points span the world the wrong
  // way round; such a file simply says nothing of its bounds.
  for (std::size_t i = 1; i < route.size(); ++i) {
    // Neighbours at 179 and -179 differ by 358, which is taken as a leg across the antimeridian.
    if (std::abs(route[i].longitude - route[i - 1].longitude) > 180.0) return std::nullopt;
  }
  const auto [south, north] = std::minmax_element(
      route.begin(), route.end(),
      [](const GeoPoint& a, const GeoPoint& b) { return a.latitude < b.latitude; });
  const auto [west, east] = std::minmax_element(
      route.begin(), route.end(),
      [](const GeoPoint& a, const GeoPoint& b) { return a.longitude < b.longitude; });
  const double halfWidth = CorridorHalfWidth();
  // The corridor's half-width in metres becomes degrees of latitude.
  const double latitudeMargin = halfWidth / kMetresPerDegree;
  TileBounds bounds;
  bounds.south = std::max(south->latitude - latitudeMargin, -kMapMaxLatitude);
  bounds.north = std::min(north->latitude + latitudeMargin, kMapMaxLatitude);
  // The corridor is widest in degrees of longitude at the latitude nearest a pole.
  const double poleward = std::max(std::abs(bounds.south), std::abs(bounds.north));
  const double longitudeMargin =
      halfWidth / (kMetresPerDegree * std::cos(poleward * std::numbers::pi / 180.0));
  bounds.west = std::max(west->longitude - longitudeMargin, -180.0);
  bounds.east = std::min(east->longitude + longitudeMargin, 180.0);
  // Clamping to the map's limits can leave an empty span, which gives no bounds.
  if (!(bounds.south < bounds.north) || !(bounds.west < bounds.east)) return std::nullopt;
  return bounds;
}

void CSaveOfflineMapDlg::Save() {
  if (Saving()) return;
  if (source_ == nullptr) {
    ShowStatus(unusableReason_);
    return;
  }
  // Counting again makes the checks below use the current choices and refreshes the label reused
  // at the over-limit refusal.
  UpdateCount();
  if (overLimit_ || tileCount_ == 0) {
    ShowStatus(overLimit_ ? tileCountLabel_->text()
                          : QStringLiteral("There are no tiles to save."));
    return;
  }
  const QString path = ExpandedPath(fileEdit_->text());
  if (path.isEmpty()) {
    ShowStatus(QStringLiteral("Choose the file to save the map in."));
    return;
  }
  if (QFileInfo::exists(path)) {
    ShowStatus(QStringLiteral("%1 exists already. Choose a new name: a map is never overwritten.")
                   .arg(QDir::toNativeSeparators(path)));
    return;
  }

  const int from = zoomFromSpin_->value();
  const int to = zoomToSpin_->value();
  OfflineMapSaver::Job job;
  // The full tile list is built only here, after the count has stayed within the limit, so a huge
  // corridor is never listed.
  job.tiles = CorridorChosen() ? TilesForCorridor(request_.route, CorridorHalfWidth(), from, to)
                               : TilesForBox(request_.shownArea, from, to);
  job.targetPath = path;
  job.info = source_->Info();
  job.info.bounds = SavedBounds();
  job.bulkDownloadAllowed = bulkDownloadAllowed_;
  const auto total = static_cast<std::int64_t>(job.tiles.size());

  // The saver is created once and then reused, so its signals are connected only once and never
  // report twice.
  if (!saver_) {
    saver_ = std::make_unique<OfflineMapSaver>(*source_);
    connect(saver_.get(), &OfflineMapSaver::progress, this, &CSaveOfflineMapDlg::OnProgress);
    connect(saver_.get(), &OfflineMapSaver::finished, this, &CSaveOfflineMapDlg::OnFinished);
  }
  QString error;
  // On refusal the progress bar and the commands are left as they were.
  if (!saver_->Start(std::move(job), &error)) {
    ShowStatus(error);
    return;
  }
  // The bar covers the job's tile count until the saver's first report replaces the range.
  progressBar_->setRange(0, static_cast<int>(total));
  progressBar_->setValue(0);
  progressBar_->show();
  ShowStatus(QStringLiteral("Saving %1 to %2. Close stops the save and keeps what is saved so "
                            "far.")
                 .arg(Tiles(total), QDir::toNativeSeparators(path)));
  UpdateCommands();
}

void CSaveOfflineMapDlg::OnProgress(qint64 done, qint64 total) {
  // The range is reset on each report, taking the saver's total as it stands.
  progressBar_->setRange(0, static_cast<int>(total));
  progressBar_->setValue(static_cast<int>(done));
  ShowStatus(QStringLiteral("Saved %1 of %2. Close stops the save and keeps what is saved so far.")
                 .arg(Number(done), Tiles(total)));
}

// The message is shown whether or not the save succeeded; the bar keeps its last value.
void CSaveOfflineMapDlg::OnFinished(bool /*ok*/, const QString& message) {
  ShowStatus(message);
  UpdateCommands();
}

void CSaveOfflineMapDlg::done(int result) {
  // The saver reports the cancel (what was kept, and where) before the dialog goes.
  if (Saving()) saver_->Cancel();
  COVRSimpleBaseDialog::done(result);
}

}  // namespace orv::ui

/*
 * Builds the Map options page and moves the map source between its stored text and the page's
 * controls. The constructor fills the source list with None, each known server keyed by its URL
 * template, and the choices for a file or another server. It then selects the item that matches
 * the parsed stored source, and ShowChoice shows only the fields that choice needs. The options
 * dialog first calls Acceptable, which uses Problem to refuse a source that does not open and
 * shows the reason. Only after that does it call Commit, which writes SourceText, the credit and
 * the orientation into the shared OptionValues.
 */
#include "ui/dialogs/options/map_options_page.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/map_source.h"
#include "ui/dialogs/options/wheel_guard.h"
#include "ui/qt_platform/map_source_opener.h"

namespace orv::ui {
namespace {

// What the source list holds besides the known servers' templates.
const QString kNoneChoice = QStringLiteral("");
// Item data, not item text, decides what a choice means: SourceText, ShowChoice, Problem and
// Commit all compare the current item's data with these markers.
const QString kFileChoice = QStringLiteral("file:");
const QString kOtherChoice = QStringLiteral("url:");

// Converts using the view's length, so the text need not end in a null character.
QString Qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CMapOptionsPage::CMapOptionsPage(OptionValues& values, int scale, QWidget* parent)
    : COVRScrollBaseDialog(scale, parent), values_(values) {
  setObjectName(QStringLiteral("mapPage"));
  sourceCombo_ = new QComboBox(Content());
  sourceCombo_->setObjectName(QStringLiteral("mapSourceCombo"));
  // Long server names must not widen the page past the screen.
  sourceCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  sourceCombo_->addItem(QStringLiteral("None"), kNoneChoice);
  for (const KnownMapServer& server : KnownMapServers()) {
    sourceCombo_->addItem(Qs(server.name), Qs(server.urlTemplate));
  }
  sourceCombo_->addItem(QStringLiteral("MBTiles file"), kFileChoice);
  sourceCombo_->addItem(QStringLiteral("Other tile server"), kOtherChoice);
  WheelGuard::Install(*sourceCombo_);

  fileRow_ = new QWidget(Content());
  auto* fileLayout = new QHBoxLayout(fileRow_);
  fileLayout->setContentsMargins(0, 0, 0, 0);
  fileEdit_ = new QLineEdit(fileRow_);
  fileEdit_->setObjectName(QStringLiteral("mapFileEdit"));
  browseButton_ = new QPushButton(QStringLiteral("&Browse..."), fileRow_);
  browseButton_->setObjectName(QStringLiteral("mapBrowseButton"));
  browseButton_->setMinimumHeight(RowHeight());
  fileLayout->addWidget(fileEdit_, 1);
  fileLayout->addWidget(browseButton_);
  connect(browseButton_, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Map file"), fileEdit_->text(),
                                     QStringLiteral("MBTiles maps (*.mbtiles);;All files (*)"));
    // A cancelled file dialog returns an empty path, which leaves the field as it was.
    if (!path.isEmpty()) fileEdit_->setText(path);
  });

  urlEdit_ = new QLineEdit(Content());
  urlEdit_->setObjectName(QStringLiteral("mapUrlEdit"));
  urlEdit_->setPlaceholderText(QStringLiteral("https://tiles.example.org/{z}/{x}/{y}.png"));
  attributionEdit_ = new QLineEdit(Content());
  attributionEdit_->setObjectName(QStringLiteral("mapAttributionEdit"));
  attributionEdit_->setPlaceholderText(QStringLiteral("As the server's terms ask"));
  termsLabel_ = new QLabel(Content());
  termsLabel_->setObjectName(QStringLiteral("mapTermsLabel"));
  termsLabel_->setWordWrap(true);
  termsLabel_->setTextFormat(Qt::RichText);
  termsLabel_->setOpenExternalLinks(true);

  orientationCombo_ = new QComboBox(Content());
  orientationCombo_->setObjectName(QStringLiteral("mapOrientationCombo"));
  for (const OptionChoice& choice : MapOrientationChoices()) {
    orientationCombo_->addItem(Qs(choice.text), choice.value);
  }
  // A stored orientation that no item carries gives index -1 and an empty choice; Commit then
  // keeps the stored value.
  orientationCombo_->setCurrentIndex(orientationCombo_->findData(values_.mapOrientation));
  WheelGuard::Install(*orientationCombo_);

  auto* sourceLabel = new QLabel(QStringLiteral("Map &source:"), Content());
  sourceLabel->setBuddy(sourceCombo_);
  AddRow(sourceLabel);
  AddRow(sourceCombo_);
  AddRow(fileRow_);
  auto* urlLabel = new QLabel(QStringLiteral("Tile &address:"), Content());
  urlLabel->setBuddy(urlEdit_);
  auto* attributionLabel = new QLabel(QStringLiteral("&Credit:"), Content());
  attributionLabel->setBuddy(attributionEdit_);
  AddRow(urlLabel);
  AddRow(urlEdit_);
  AddRow(attributionLabel);
  AddRow(attributionEdit_);
  // These three rows belong to the other-server choice and ShowChoice shows or hides them
  // together; the address edit is toggled on its own.
  customRows_[0] = urlLabel;
  customRows_[1] = attributionLabel;
  customRows_[2] = attributionEdit_;
  AddRow(termsLabel_);
  problemLabel_ = new QLabel(Content());
  problemLabel_->setObjectName(QStringLiteral("mapProblemLabel"));
  problemLabel_->setWordWrap(true);
  problemLabel_->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
  // Hidden until Acceptable finds a problem.
  problemLabel_->hide();
  AddRow(problemLabel_);
  auto* orientationLabel = new QLabel(QStringLiteral("Map &orientation:"), Content());
  orientationLabel->setBuddy(orientationCombo_);
  AddRow(orientationLabel);
  AddRow(orientationCombo_);
  auto* note = new QLabel(
      QStringLiteral("Nothing is fetched from the network unless a tile server is chosen."),
      Content());
  note->setWordWrap(true);
  AddRow(note);

  // The stored source selects its item; a path or an unknown server fills its field.
  const MapSourceParseResult stored = ParseMapSource(values_.mapSource);
  // Index 0 is the first item, None; it stays selected for a stored source that is neither an
  // MBTiles file nor a URL.
  int index = 0;
  if (stored.source.kind == MapSourceKind::kMbtiles) {
    index = sourceCombo_->findData(kFileChoice);
    fileEdit_->setText(QString::fromStdString(stored.source.value));
  } else if (stored.source.kind == MapSourceKind::kUrl) {
    const KnownMapServer* known = FindKnownMapServer(stored.source.value);
    // A URL that matches a known server selects that server's item; any other URL selects "Other
    // tile server" and is put in the address field.
    index = known ? sourceCombo_->findData(Qs(known->urlTemplate))
                  : sourceCombo_->findData(kOtherChoice);
    if (!known) urlEdit_->setText(QString::fromStdString(stored.source.value));
  }
  // The stored credit fills the field whatever the choice, but Commit keeps it only when another
  // server is chosen.
  attributionEdit_->setText(QString::fromStdString(values_.mapAttribution));
  // findData gives -1 when nothing matches, and the max turns that into None instead of an empty
  // selection.
  sourceCombo_->setCurrentIndex(std::max(index, 0));
  connect(sourceCombo_, &QComboBox::currentIndexChanged, this, [this] {
    // A message about the previous choice no longer applies once another choice is made.
    problemLabel_->hide();
    ShowChoice();
  });
  // Called once directly because the index above was set before this connection existed.
  ShowChoice();
}

void CMapOptionsPage::ShowChoice() {
  const QString choice = sourceCombo_->currentData().toString();
  fileRow_->setVisible(choice == kFileChoice);
  urlEdit_->setVisible(choice == kOtherChoice);
  for (QWidget* row : customRows_) row->setVisible(choice == kOtherChoice);
  // A known server's item data is its template, so this lookup finds the server, and the terms
  // line is shown only then.
  const KnownMapServer* known = FindKnownMapServer(choice.toStdString());
  termsLabel_->setVisible(known != nullptr);
  if (known) {
    termsLabel_->setText(
        QStringLiteral("%1<br><a href=\"%2\">Terms of use</a>%3")
            .arg(Qs(known->attribution).toHtmlEscaped(), Qs(known->termsUrl),
                 known->bulkDownloadAllowed
                     ? QString()
                     : QStringLiteral("<br>Its terms do not allow saving the map for offline "
                                      "use.")));
  }
}

std::string CMapOptionsPage::SourceText() const {
  const QString choice = sourceCombo_->currentData().toString();
  // Trimmed, so stray spaces around a pasted path or address neither pass the empty checks nor get
  // stored.
  if (choice == kFileChoice) return fileEdit_->text().trimmed().toStdString();
  if (choice == kOtherChoice) return urlEdit_->text().trimmed().toStdString();
  // For None and the known servers, the item data itself is the source text.
  return choice.toStdString();
}

QString CMapOptionsPage::Problem() const {
  const QString choice = sourceCombo_->currentData().toString();
  const std::string text = SourceText();
  // Empty fields are reported first, with a prompt, before any attempt to open the source.
  if (choice == kFileChoice && text.empty()) return QStringLiteral("Choose the MBTiles file.");
  if (choice == kOtherChoice && text.empty()) {
    return QStringLiteral("Enter the tile server's address, with {z}, {x} and {y}.");
  }
  // Opened once to be sure: a file that is no map, or an address that is no template.
  // Nothing goes over the network here.
  if (choice == kFileChoice && ParseMapSource(text).source.kind != MapSourceKind::kMbtiles) {
    // A file choice whose text does not parse as an MBTiles source is refused by name before
    // OpenMapSource is tried.
    return QStringLiteral("\"%1\" is not an MBTiles file.").arg(QString::fromStdString(text));
  }
  // The opener's error text becomes the problem; an empty error lets the page accept.
  return OpenMapSource(text, attributionEdit_->text().trimmed().toStdString()).error;
}

bool CMapOptionsPage::Acceptable() {
  const QString problem = Problem();
  problemLabel_->setText(problem);
  problemLabel_->setVisible(!problem.isEmpty());
  // Scrolls the message into view, since the page can be taller than the dialog.
  if (!problem.isEmpty()) ensureWidgetVisible(problemLabel_);
  return problem.isEmpty();
}

void CMapOptionsPage::Commit() {
  const QString choice = sourceCombo_->currentData().toString();
  values_.mapSource = SourceText();
  values_.mapAttribution =
      choice == kOtherChoice ? attributionEdit_->text().trimmed().toStdString() : std::string();
  // The index is -1 when the stored orientation matched no item and the user chose none; the old
  // value is then kept.
  if (orientationCombo_->currentIndex() >= 0) {
    values_.mapOrientation = orientationCombo_->currentData().toInt();
  }
}

}  // namespace orv::ui

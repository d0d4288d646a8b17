/*
 * Runs a MarkPositionSession behind a dialog. A one-second timer calls Tick, which reads the
 * current point, offers its position to the session and shows it in disabled, read-only coordinate
 * controls. The first known position fills in the name and the route list. The OK and copy buttons
 * follow session_.CanStore. done checks the name, hands the name and route to the session and
 * stores the mark with the shown description. Cancel, like destruction, calls session_.Cancel.
 */
#include "ui/dialogs/nav/mark_position_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "app/settings_model.h"
#include "nav/coordinate_format.h"
#include "nav/item_name.h"
#include "nav/navigation_database.h"
#include "platform/prompter.h"
#include "ui/dialogs/nav/coordinate_edit_ctrl.h"
#include "ui/dialogs/nav/man_overboard.h"
#include "ui/dialogs/nav/position_clipboard.h"
#include "ui/frame/application.h"

namespace orv::ui {
namespace {

constexpr int kUpdatePeriodMs = 1000;
// A finger-sized row, doubled at scale 2.
constexpr int kRowHeight = 36;
constexpr int kDialogWidth = 360;

// The length is passed explicitly, so a string_view without a terminating null converts correctly.
QString Qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CMarkPositionDlg::CMarkPositionDlg(Application& app, CurrentPoint currentPoint, std::string source,
                                   const Theme& theme, QWidget* parent)
    : QDialog(parent),
      app_(app),
      currentPoint_(std::move(currentPoint)),
      session_(app.database(), &app.settingsStore(), std::move(source)) {
  // A theme scale of zero or below counts as 1.
  const int scale = std::max(theme.Scale(), 1);
  const int rowHeight = kRowHeight * scale;
  setObjectName(QStringLiteral("markPositionDlg"));
  setWindowTitle(QStringLiteral("Mark Position"));
  setFont(theme.LabelFont());

  nameEdit_ = new QLineEdit(this);
  nameEdit_->setObjectName(QStringLiteral("nameEdit"));
  nameEdit_->setMinimumHeight(rowHeight);

  // Read-only: the position is the receiver's (or the replayed file's), never typed. Shown
  // in the user's coordinate style, as the New and Rename dialogs show a position.
  const CoordinateStyle style =
      CoordinateStyleFromSetting(app_.settings().Dword(SettingId::kCoordinateStyles));
  latitudeEdit_ = new CCoordinateEditCtrl(CoordinateAxis::kLatitude, scale, this, style);
  latitudeEdit_->setObjectName(QStringLiteral("latitudeEdit"));
  longitudeEdit_ = new CCoordinateEditCtrl(CoordinateAxis::kLongitude, scale, this, style);
  longitudeEdit_->setObjectName(QStringLiteral("longitudeEdit"));
  for (CCoordinateEditCtrl* edit : {latitudeEdit_, longitudeEdit_}) {
    edit->SetReadOnly(true);
    // They start disabled; ShowPosition enables them once a position is known.
    edit->setEnabled(false);
  }

  routeCombo_ = new QComboBox(this);
  routeCombo_->setObjectName(QStringLiteral("routeCombo"));
  routeCombo_->setMinimumHeight(rowHeight);
  // Keeps long route names from widening the dialog.
  routeCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

  descriptionEdit_ = new QLineEdit(this);
  descriptionEdit_->setObjectName(QStringLiteral("descriptionEdit"));
  // Read-only: Tick fills it with the mark time.
  descriptionEdit_->setReadOnly(true);
  descriptionEdit_->setMinimumHeight(rowHeight);

  averagingCheck_ = new QCheckBox(QStringLiteral("&Averaging"), this);
  averagingCheck_->setObjectName(QStringLiteral("averagingCheck"));
  averagingCheck_->setMinimumHeight(rowHeight);
  // The box starts from the session's averaging state.
  averagingCheck_->setChecked(session_.IsAveraging());

  copyButton_ = new QPushButton(QStringLiteral("Copy entire &Position"), this);
  copyButton_->setObjectName(QStringLiteral("copyPositionButton"));
  // Without auto-default, Enter in the name field goes to the dialog's default button instead of
  // copying.
  copyButton_->setAutoDefault(false);
  copyButton_->setMinimumHeight(rowHeight);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->setObjectName(QStringLiteral("buttons"));
  for (QAbstractButton* button : buttons_->buttons()) button->setMinimumHeight(rowHeight);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Name:"), nameEdit_);
  form->addRow(QStringLiteral("Latitude:"), latitudeEdit_);
  form->addRow(QStringLiteral("Longitude:"), longitudeEdit_);
  form->addRow(QStringLiteral("&Add to route:"), routeCombo_);
  form->addRow(QStringLiteral("Description:"), descriptionEdit_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(averagingCheck_);
  layout->addWidget(copyButton_);
  layout->addStretch(1);
  layout->addWidget(buttons_);

  // Both OK and Cancel end in the overridden done.
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // clicked comes only from the user, so setChecked in ToggleAveraging does not call back into it.
  connect(averagingCheck_, &QCheckBox::clicked, this, &CMarkPositionDlg::ToggleAveraging);
  connect(copyButton_, &QPushButton::clicked, this, &CMarkPositionDlg::CopyPosition);

  timer_.setInterval(kUpdatePeriodMs);
  connect(&timer_, &QTimer::timeout, this, &CMarkPositionDlg::Tick);
  timer_.start();
  // The position shows at once rather than a second after opening.
  Tick();
  resize(kDialogWidth * scale, sizeHint().height());
}

CMarkPositionDlg::~CMarkPositionDlg() {
  // Stopping the timer first means no Tick runs while the members are torn down.
  timer_.stop();
  // A dialog destroyed without OK or Cancel still keeps the averaging choice.
  session_.Cancel();
}

void CMarkPositionDlg::Tick() {
  // With no callback, or no point, this is nullopt. KnownPosition also drops a point without a
  // valid fix.
  const std::optional<TrackPoint> point = currentPoint_ ? currentPoint_() : std::nullopt;
  const std::optional<GeoPoint> position = KnownPosition(point);
  // The session is told on every tick, including when there is no position.
  session_.Update(position);
  ShowPosition(position);
  if (position) {
    // The description is refreshed on each tick that has a position, so it shows the latest fix
    // time.
    descriptionEdit_->setText(Qs(MarkTimeText(point)));
    // filled_ makes this happen once, so later ticks do not overwrite a name or route the user
    // changed.
    if (!filled_) FillNameAndRoutes();
  }
  // Both follow CanStore on every tick, so they turn off again when the position is lost.
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(session_.CanStore());
  copyButton_->setEnabled(session_.CanStore());
}

void CMarkPositionDlg::ShowPosition(const std::optional<GeoPoint>& position) {
  // Without a position the last one stays in sight, greyed: the fields cannot be empty.
  latitudeEdit_->setEnabled(position.has_value());
  longitudeEdit_->setEnabled(position.has_value());
  // Without a position the coordinate values are left as they were.
  if (!position) return;
  latitudeEdit_->SetDegrees(position->latitude);
  longitudeEdit_->SetDegrees(position->longitude);
}

void CMarkPositionDlg::FillNameAndRoutes() {
  // filled_ is set before filling, so a later tick never runs this again.
  filled_ = true;
  nameEdit_->setText(Qs(session_.Name()));
  routeCombo_->clear();
  // No route chosen: the mark is not added to one.
  routeCombo_->addItem(QString());
  const DatabaseContents contents = app_.database().Contents();
  // Rows from 1 on follow the database order at fill time; SelectedRouteIndex finds the route
  // again by name.
  for (const Route& route : contents.routes) routeCombo_->addItem(Qs(route.Name()));
  routeCombo_->setCurrentIndex(0);
}

void CMarkPositionDlg::ToggleAveraging() {
  // The prompter lets the session ask the user before it changes its averaging state.
  session_.ToggleAveraging(&app_.prompter());
  // The click already flipped the box; the session's answer is what counts.
  const QSignalBlocker blocker(averagingCheck_);
  averagingCheck_->setChecked(session_.IsAveraging());
}

void CMarkPositionDlg::CopyPosition() {
  if (!session_.CanStore()) return;
  // Copies the two coordinates as the controls show them, in the user's coordinate style.
  CopyShownPosition(*latitudeEdit_, *longitudeEdit_);
}

int CMarkPositionDlg::SelectedRouteIndex() const {
  // Row 0 (the empty entry) and no selection (-1) both mean no route.
  if (routeCombo_->currentIndex() <= 0) return -1;
  return app_.database().FindRoute(routeCombo_->currentText().toStdString());
}

void CMarkPositionDlg::done(int result) {
  if (result == QDialog::Accepted) {
    // OK while the position is unknown does nothing, and the dialog stays open.
    if (!session_.CanStore()) return;
    const std::string name = nameEdit_->text().toStdString();
    const ItemNameFault fault = CheckItemName(name);
    // A name that cannot be stored keeps the dialog open, so the marked place is not lost.
    if (fault == ItemNameFault::kEmpty) return;
    // An empty name keeps the dialog open without a message; any other fault shows its text first.
    if (fault != ItemNameFault::kNone) {
      app_.prompter().Ask({std::string(ItemNameFaultText(fault)), std::string(kInvalidNameCaption),
                           PromptIcon::kExclamation, PromptButtons::kOk, 0});
      return;
    }
    session_.SetName(name);
    session_.SelectRoute(SelectedRouteIndex());
    // stored_ keeps Store's result; the dialog closes whether or not the store succeeded.
    stored_ = session_.Store(descriptionEdit_->text().toStdString());
  } else {
    session_.Cancel();
  }
  // The timer is stopped before closing, so no later Tick feeds the session.
  timer_.stop();
  QDialog::done(result);
}

}  // namespace orv::ui

/*
 * Builds the Rescue dialog: a menu bar, a scrolled header with the position group, and a send
 * button kept below the scroller. A one-second timer calls Tick, which asks the callback for the
 * position, formats it with RescuePositionTextsOf, writes changed texts into the read-only edits
 * and then sets the commands' enabled states from what the edits show. Send and copy both work on
 * ShownTexts, the edits' current contents, not on a fresh position. During a send a wrapper
 * prompter swaps the wait cursor for the arrow while each message is up. Closing through done, or
 * destroying the dialog, stops the timer.
 */
#include "ui/dialogs/rescue/rescue_dlg.h"

#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "platform/prompter.h"
#include "platform/sms_sender.h"
#include "ui/qt_platform/screen_metrics.h"
#include "ui/qt_platform/touch_style.h"
#include "ui/views/image_ids.h"

namespace orv::ui {
namespace {

// Tick runs every 1000 ms once the timer starts.
constexpr int kRefreshPeriodMs = 1000;
// A row at scale 1, doubled at scale 2; never below a finger's size on the screen.
constexpr int kRowHeight = 36;
// Scaled with the theme: at scale 2 the wanted width is 800, then cut down to the available screen
// size in the constructor's final resize.
constexpr int kDialogWidth = 400;
// Size of the fallback warning icon only: 32 pixels at scale 1, 64 at scale 2.
constexpr int kIconSize = 32;
constexpr const char* kTimerFailedText = "SetTimer failed";

// Takes the explicit byte count, so the whole std::string is converted as UTF-8 without relying on
// a terminating zero.
QString Qs(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The messages of a send come up while the wait cursor is on: over a message box the
// arrow shows instead, and the wait cursor comes back for the next number.
class ArrowWhileAsking : public Prompter {
 public:
  explicit ArrowWhileAsking(Prompter& inner) : inner_(inner) {}
  // Override cursors stack: the arrow goes on top of the send's wait cursor, and the single
  // restore pops only the arrow, so the wait cursor is back for the next number.
  PromptAnswer Ask(const Prompt& prompt) override {
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const PromptAnswer answer = inner_.Ask(prompt);
    QGuiApplication::restoreOverrideCursor();
    return answer;
  }

 private:
  Prompter& inner_;
};

void ShowIfChanged(QLineEdit* edit, const std::string& text) {
  const QString shown = Qs(text);
  if (edit->text() != shown) edit->setText(shown);
}

}  // namespace

CRescueDlg::CRescueDlg(const SettingsModel& settings, Prompter& prompter, SmsSender& sender,
                       CurrentPosition currentPosition, const Theme& theme, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      prompter_(prompter),
      sender_(sender),
      currentPosition_(std::move(currentPosition)) {
  // A scale of zero or below counts as 1. At scale 2 a row is max(72, TouchPixels(parent)); the
  // finger-size floor can only raise it.
  const int scale = std::max(theme.Scale(), 1);
  const int rowHeight = std::max(kRowHeight * scale, TouchPixels(parent));
  setObjectName(QStringLiteral("rescueDlg"));
  setWindowTitle(QStringLiteral("Rescue"));
  setFont(theme.LabelFont());

  auto* menuBar = new QMenuBar(this);
  menuBar->setObjectName(QStringLiteral("menuBar"));
  // Keeps the two actions inside the dialog instead of a desktop-wide menu.
  menuBar->setNativeMenuBar(false);
  sendAction_ = menuBar->addAction(QStringLiteral("Send Rescue &SMS"));
  sendAction_->setObjectName(QStringLiteral("action_Send_Rescue_SMS"));
  copyAction_ = menuBar->addAction(QStringLiteral("Cop&y entire Position"));
  copyAction_->setObjectName(QStringLiteral("action_Copy_entire_Position"));
  TouchStyle::ApplyToMenuBar(*menuBar);

  // The header and the position scroll on a screen too low for them; the
  // send button stays in sight under them.
  auto* scroller = new QScrollArea(this);
  scroller->setObjectName(QStringLiteral("rescueScroller"));
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* shown = new QWidget;
  auto* icon = new QLabel(shown);
  icon->setObjectName(QStringLiteral("rescueIcon"));
  const QImage picture = theme.Image(kRedCrossImage);
  // Without a red-cross image in the theme, the style's standard warning icon is drawn at
  // kIconSize * scale pixels.
  icon->setPixmap(
      picture.isNull()
          ? style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(kIconSize * scale)
          : QPixmap::fromImage(picture));
  auto* caption = new QLabel(QStringLiteral("Rescue"), shown);
  caption->setObjectName(QStringLiteral("captionLabel"));
  caption->setFont(theme.TitleFont());
  auto* header = new QHBoxLayout;
  header->addWidget(icon);
  header->addWidget(caption, 1);

  auto* group = new QGroupBox(QStringLiteral("Current &position"), shown);
  group->setObjectName(QStringLiteral("positionGroup"));
  latitudeEdit_ = new QLineEdit(group);
  latitudeEdit_->setObjectName(QStringLiteral("latitudeEdit"));
  longitudeEdit_ = new QLineEdit(group);
  longitudeEdit_->setObjectName(QStringLiteral("longitudeEdit"));
  auto* groupLayout = new QVBoxLayout(group);
  for (QLineEdit* edit : {latitudeEdit_, longitudeEdit_}) {
    edit->setReadOnly(true);
    edit->setMinimumHeight(rowHeight);
    groupLayout->addWidget(edit);
  }

  // Parented to the dialog, not to the scrolled widget, so it stays visible whatever the scroll
  // position.
  sendButton_ = new QPushButton(QStringLiteral("Send Rescue SMS"), this);
  sendButton_->setObjectName(QStringLiteral("sendButton"));
  sendButton_->setMinimumHeight(rowHeight);

  auto* shownLayout = new QVBoxLayout(shown);
  shownLayout->setContentsMargins(0, 0, 0, 0);
  shownLayout->addLayout(header);
  shownLayout->addWidget(group);
  shownLayout->addStretch(1);
  scroller->setWidget(shown);

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menuBar);
  layout->addWidget(scroller, 1);
  layout->addWidget(sendButton_);

  // The menu action and the button call the same slot, but UpdateCommands enables them by
  // different tests.
  connect(sendAction_, &QAction::triggered, this, &CRescueDlg::SendRescueMessage);
  connect(sendButton_, &QPushButton::clicked, this, &CRescueDlg::SendRescueMessage);
  connect(copyAction_, &QAction::triggered, this, &CRescueDlg::CopyEntirePosition);

  // The position shows at once rather than a second after opening.
  Tick();
  timer_.setInterval(kRefreshPeriodMs);
  connect(&timer_, &QTimer::timeout, this, &CRescueDlg::Tick);
  timer_.start();
  // A timer that did not start gets a stop message, yet the dialog is still built; the edits then
  // keep what the first Tick wrote.
  if (!timer_.isActive()) {
    prompter_.Ask({kTimerFailedText, std::string(kIrreparableErrorCaption), PromptIcon::kStop,
                   PromptButtons::kOk, 0});
  }
  // As high as the content wants (the scroller asks for all of it), within the screen.
  resize(QSize(kDialogWidth * scale, sizeHint().height()).boundedTo(AvailableSize(this)));
}

CRescueDlg::~CRescueDlg() {
  timer_.stop();
}

void CRescueDlg::Tick() {
  // An empty callback is treated like a callback that has no position: nullopt goes to the
  // formatter.
  const RescuePositionTexts texts =
      RescuePositionTextsOf(currentPosition_ ? currentPosition_() : std::nullopt);
  ShowIfChanged(latitudeEdit_, texts.latitude);
  ShowIfChanged(longitudeEdit_, texts.longitude);
  // Runs after the edits are written, because UpdateCommands reads the edits back rather than
  // using `texts`.
  UpdateCommands();
}

void CRescueDlg::UpdateCommands() {
  const RescuePositionTexts shown = ShownTexts();
  // The button follows CanSendRescuePosition, while both menu actions follow CanUseRescuePosition,
  // so the button can be disabled while the menu item is enabled, or the other way round.
  sendButton_->setEnabled(CanSendRescuePosition(shown));
  const bool usable = CanUseRescuePosition(shown);
  sendAction_->setEnabled(usable);
  copyAction_->setEnabled(usable);
}

RescuePositionTexts CRescueDlg::ShownTexts() const {
  // Reads the edits as UTF-8, the same encoding Qs assumes when it writes them.
  return {latitudeEdit_->text().toStdString(), longitudeEdit_->text().toStdString()};
}

// The wait cursor covers the whole send, every number included. SendRescueSms gets the wrapper, so
// each question it asks shows the arrow.
void CRescueDlg::SendRescueMessage() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  ArrowWhileAsking prompter(prompter_);
  SendRescueSms(settings_, ShownTexts(), sender_, prompter);
  QGuiApplication::restoreOverrideCursor();
}

void CRescueDlg::CopyEntirePosition() {
  const RescuePositionTexts shown = ShownTexts();
  // When the shown texts are not usable, nothing is copied and the clipboard keeps its old
  // content.
  if (!CanUseRescuePosition(shown)) return;
  QGuiApplication::clipboard()->setText(Qs(EntireRescuePositionText(shown)));
}

// Accept, reject and done all end here, so the refresh stops once the dialog closes. No shown code
// restarts the timer if the dialog is shown again.
void CRescueDlg::done(int result) {
  timer_.stop();
  QDialog::done(result);
}

}  // namespace orv::ui

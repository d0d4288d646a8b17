#include "ui/frame/start_offers.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>

#include "nav/navigation_database.h"
#include "ui/frame/application.h"
#include "ui/frame/command_ids.h"

namespace orv::ui {
namespace {

// The demo needs the pseudo-terminal feeder that only start-up sets up, so the offer
// tells how to start it; it is made only where `orvelle --demo` finds its log.
bool DemoLogInstalled() {
  static const bool installed = QFileInfo::exists(QCoreApplication::applicationDirPath() +
                                                  QStringLiteral("/sample-drive.nmea"));
  return installed;
}

}  // namespace

StartOffersInput StartOffersOf(Application& app, bool sourceActive, const QAction* recordFrom) {
  Navigator& navigator = app.navigator();
  const bool empty = !sourceActive && navigator.Recorded().PointCount() == 0 &&
                     navigator.Recording().PointCount() == 0 && !app.trackReader().IsBusy() &&
                     !app.documentImport().IsBusy() &&
                     app.database().Target().kind == TargetKind::kNone;
  StartOffersInput input;
  if (!empty) return input;
  const bool sourceChosen = recordFrom != nullptr && recordFrom->isEnabled();
  input.offers.push_back({std::string(kOpenTrackOffer), cmd::kOpen});
  input.offers.push_back(
      {std::string(kRecordOffer), sourceChosen ? cmd::kRecordFrom : cmd::kRecordSerial});
  if (DemoLogInstalled()) input.offers.push_back({std::string(kDemoOffer), 0});
  return input;
}

}  // namespace orv::ui

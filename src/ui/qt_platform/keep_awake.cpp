/*
 * Holds one screen saver inhibit over the session bus while reasons_ is non-empty. The first Hold
 * asks for it and keeps the returned cookie, and the Release that empties reasons_ gives it back.
 * A cookie of 0 means no inhibit is held.
 */
#include "ui/qt_platform/keep_awake.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace orv::ui {
namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

}  // namespace

KeepAwake::~KeepAwake() {
  // Clearing reasons_ first makes the Release below give the inhibit back whatever reasons were
  // still held.
  reasons_.clear();
  Release(0);
}

void KeepAwake::Hold(int reason) {
  reasons_.insert(reason);
  // Once an inhibit is held, later holds only add their reason.
  if (cookie_ != 0) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusInterface saver(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                       QString::fromLatin1(kService), bus);
  if (!saver.isValid()) return;
  const QDBusReply<std::uint32_t> reply = saver.call(
      QStringLiteral("Inhibit"), QStringLiteral("Orvelle"),
      reason == 6 ? QStringLiteral("Recording a track") : QStringLiteral("Loading a track file"));
  // If the call fails, cookie_ stays 0, so the next Hold tries again.
  if (reply.isValid()) cookie_ = reply.value();
}

void KeepAwake::Release(int reason) {
  reasons_.erase(reason);
  if (!reasons_.empty() || cookie_ == 0) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    QDBusInterface saver(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                         QString::fromLatin1(kService), bus);
    if (saver.isValid()) saver.call(QStringLiteral("UnInhibit"), cookie_);
  }
  // Reset even when the bus has gone, so a later Hold asks afresh.
  cookie_ = 0;
}

}  // namespace orv::ui

/*
 * Wraps a private system-bus connection for a source fed by a bus service. It connects under a
 * unique name, checks for and calls the service, routes the service's signals to a receiver
 * object, and reads through a wait that those signals cut short. Signals only change the shared
 * DbusSignalState under its mutex and notify. Read, on the reader's thread, waits on that state
 * until the next poll time and then calls the source's fetch. Connect must come before the other
 * bus calls, since they all go through bus_.
 */
#include "comm/dbus_source_session.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QThread>
#include <algorithm>
#include <cerrno>

namespace orv {

// Error names meaning the service itself cannot be reached; any other error leaves the service
// taken as present.
bool MeansServiceGone(const QString& errorName) {
  for (const char* name :
       {"org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner",
        "org.freedesktop.DBus.Error.Disconnected"}) {
    if (errorName == QLatin1String(name)) return true;
  }
  return false;
}

// Object-level errors, plus every service-level one, since a vanished service takes its objects
// with it.
bool MeansObjectGone(const QString& errorName) {
  for (const char* name :
       {"org.freedesktop.DBus.Error.UnknownObject", "org.freedesktop.DBus.Error.UnknownInterface",
        "org.freedesktop.DBus.Error.UnknownMethod"}) {
    if (errorName == QLatin1String(name)) return true;
  }
  return MeansServiceGone(errorName);
}

DbusSourceSession::DbusSourceSession(const char* connectionPrefix)
    : state_(std::make_shared<DbusSignalState>()) {
  // Shared by all sessions in the process: prefix P gives P-0, then P-1, so no two sessions share
  // a named connection.
  static std::atomic<int> counter{0};
  connectionName_ =
      QStringLiteral("%1-%2").arg(QLatin1String(connectionPrefix)).arg(counter.fetch_add(1));
}

DbusSourceSession::~DbusSourceSession() {
  // The receiver goes first, since its disconnects need bus_; the connection object is dropped
  // before its name is disconnected.
  ReleaseReceiver();
  bus_.reset();
  QDBusConnection::disconnectFromBus(connectionName_);
}

bool DbusSourceSession::Connect() {
  bus_ = QDBusConnection::connectToBus(QDBusConnection::SystemBus, connectionName_);
  // connectToBus returns a connection object even on failure; isConnected tells whether a bus
  // answered.
  return bus_->isConnected();
}

bool DbusSourceSession::Running(const QString& service) {
  QDBusConnectionInterface* daemon = bus_->interface();
  // An error reply reads as not running.
  return daemon != nullptr && daemon->isServiceRegistered(service).value();
}

bool DbusSourceSession::Activatable(const QString& service) {
  QDBusConnectionInterface* daemon = bus_->interface();
  if (daemon == nullptr) return false;
  const QDBusReply<QStringList> names = daemon->activatableServiceNames();
  return names.isValid() && names.value().contains(service);
}

QDBusMessage DbusSourceSession::Call(const QString& service, const QString& path,
                                     const QString& interface, const QString& method,
                                     const QVariantList& arguments, int timeoutMs,
                                     bool mayStartService) {
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
  call.setArguments(arguments);
  // With auto-start off, a call to a service that is not running fails instead of starting it.
  call.setAutoStartService(mayStartService);
  return bus_->call(call, QDBus::Block, timeoutMs);
}

bool DbusSourceSession::Adopt(QObject* receiver) {
  receiver_ = receiver;
  // The bus's own objects live in the thread that delivers its signals.
  QDBusConnectionInterface* daemon = bus_->interface();
  receiverMoved_ = daemon != nullptr && daemon->thread() != QThread::currentThread();
  if (receiverMoved_) receiver_->moveToThread(daemon->thread());
  return receiverMoved_;
}

void DbusSourceSession::Listen(const QString& service, const QString& path,
                               const QString& interface, const QString& name,
                               const QStringList& argumentMatch, const char* slot) {
  bus_->connect(service, path, interface, name, argumentMatch, QString(), receiver_, slot);
  // Kept with exactly the arguments connected, so ReleaseReceiver can disconnect with the same
  // ones.
  subscriptions_.push_back({service, path, interface, name, argumentMatch, slot});
}

void DbusSourceSession::ListenForOwnerChange(const QString& service, const char* slot) {
  const QString bus = QStringLiteral("org.freedesktop.DBus");
  Listen(bus, QStringLiteral("/org/freedesktop/DBus"), bus, QStringLiteral("NameOwnerChanged"),
         QStringList{service}, slot);
}

void DbusSourceSession::ReleaseReceiver() {
  if (receiver_ == nullptr) return;
  for (const Subscription& s : subscriptions_) {
    bus_->disconnect(s.service, s.path, s.interface, s.name, s.argumentMatch, QString(), receiver_,
                     s.slot);
  }
  subscriptions_.clear();
  if (receiverMoved_) {
    // Deleted in its own thread, after any signal already on its way to it. The
    // connection's watch on its end goes first: that watch would make its own thread wait
    // for itself.
    QObject::disconnect(receiver_, &QObject::destroyed, nullptr, nullptr);
    receiver_->deleteLater();
  } else {
    // Same thread as the caller, so no signal can be mid-delivery and it is deleted at once.
    delete receiver_;
  }
  receiver_ = nullptr;
}

bool DbusSourceSession::Gone() {
  std::lock_guard lock(state_->mutex);
  return state_->gone;
}

void DbusSourceSession::MarkGone() {
  state_->Set([](DbusSignalState& state) { state.gone = true; });
}

IoResult DbusSourceSession::Read(char* buffer, size_t size, std::chrono::milliseconds pollInterval,
                                 const std::function<std::string()>& fetch) {
  for (;;) {
    std::unique_lock lock(state_->mutex);
    if (state_->readerWoken) return {IoStatus::kStopped, 0, 0};
    // Buffered bytes are handed out first without waiting: with size 512 and 700 pending, this
    // call gives 512 and the next gives 188.
    if (!pending_.empty()) {
      const size_t count = std::min(size, pending_.size());
      pending_.copy(buffer, count);
      pending_.erase(0, count);
      return {IoStatus::kDone, count, 0};
    }
    // Returns on a wake-up, loss or update, or else at nextPoll_. A timeout also falls through to
    // a fetch, so a source whose signals are never seen still reads at the polling pace.
    state_->changed.wait_until(
        lock, nextPoll_, [this] { return state_->readerWoken || state_->gone || state_->updated; });
    if (state_->readerWoken) return {IoStatus::kStopped, 0, 0};
    if (state_->gone) return {IoStatus::kFailed, 0, ENODEV};
    // Cleared before fetching, so an update signalled during the fetch causes another fetch.
    state_->updated = false;
    // Unlocked so that fetch, which may call the bus, does not hold the mutex the signal receiver
    // needs.
    lock.unlock();
    nextPoll_ = std::chrono::steady_clock::now() + pollInterval;
    // An empty fetch adds nothing, and the loop goes back to waiting.
    pending_ += fetch();
  }
}

void DbusSourceSession::WakeReader() {
  // Stays set: every later Read returns kStopped, including one already waiting.
  state_->Set([](DbusSignalState& state) { state.readerWoken = true; });
}

}  // namespace orv

#include "comm/modem_gnss_stream.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <QVariantMap>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "comm/nmea_trace_filter.h"

namespace orv {
namespace modem_gnss {

constexpr QLatin1String kService("org.freedesktop.ModemManager1");
constexpr QLatin1String kManagerPath("/org/freedesktop/ModemManager1");
constexpr QLatin1String kModemPathPrefix("/org/freedesktop/ModemManager1/Modem/");
constexpr QLatin1String kObjectManager("org.freedesktop.DBus.ObjectManager");
constexpr QLatin1String kProperties("org.freedesktop.DBus.Properties");
constexpr QLatin1String kModem("org.freedesktop.ModemManager1.Modem");
constexpr QLatin1String kLocation("org.freedesktop.ModemManager1.Modem.Location");
constexpr QLatin1String kBusService("org.freedesktop.DBus");
constexpr QLatin1String kBusPath("/org/freedesktop/DBus");

// Listing and reading answer at once; starting the GNSS engine takes the modem a few
// commands of its own, stopping it fewer.
constexpr int kCallTimeoutMs = 3000;
constexpr int kSetupTimeoutMs = 10000;
constexpr int kRestoreTimeoutMs = 5000;
// Reading the trace without waiting for a signal: for a ModemManager that does not signal
// location changes, and for a change whose signal was lost.
constexpr std::chrono::milliseconds kPollInterval{1000};

// MMModemState values that explain a refused Setup.
constexpr int kStateLocked = 2;
constexpr int kStateDisabled = 3;
constexpr int kStateDisabling = 4;
constexpr int kStateEnabled = 6;

// What the bus signals tell the reader, and the reader's wake-up.
struct SignalState {
  std::mutex mutex;
  std::condition_variable changed;
  bool locationChanged = false;
  bool gone = false;
  bool readerWoken = false;

  template <typename Change>
  void Set(Change&& change) {
    std::lock_guard lock(mutex);
    change(*this);
    changed.notify_all();
  }
};

// Receives the bus signals that concern the modem. It lives in the thread of QtDBus's own
// connections, which delivers signals with or without an application object; so its slots
// only note what happened, and the reader does the calls.
class SignalReceiver : public QObject {
  Q_OBJECT

 public:
  SignalReceiver(QString modemPath, std::shared_ptr<SignalState> state)
      : modemPath_(std::move(modemPath)), state_(std::move(state)) {}

 public slots:
  void OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated) {
    const QString location = QStringLiteral("Location");
    if (interface == kLocation && (changed.contains(location) || invalidated.contains(location))) {
      state_->Set([](SignalState& state) { state.locationChanged = true; });
    }
  }

  void OnInterfacesRemoved(const QDBusObjectPath& path, const QStringList& interfaces) {
    if (path.path() == modemPath_ &&
        (interfaces.contains(kModem) || interfaces.contains(kLocation))) {
      state_->Set([](SignalState& state) { state.gone = true; });
    }
  }

  // A ModemManager that ends or starts anew takes its modem objects with it.
  void OnNameOwnerChanged(const QString& name, const QString&, const QString&) {
    if (name == kService) state_->Set([](SignalState& state) { state.gone = true; });
  }

 private:
  QString modemPath_;
  std::shared_ptr<SignalState> state_;
};

namespace {

// A modem as GetManagedObjects lists it.
struct ListedModem {
  QString path;
  unsigned number = 0;
  bool hasLocation = false;
  unsigned capabilities = 0;
  unsigned enabled = 0;
  bool signalsLocation = false;
  std::optional<unsigned> refreshRate;
  std::optional<int> state;
};

std::optional<unsigned> ModemNumber(const QString& path) {
  if (!path.startsWith(kModemPathPrefix)) return std::nullopt;
  const std::string digits = path.mid(kModemPathPrefix.size()).toStdString();
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
    return std::nullopt;
  }
  return number;
}

// The modems of GetManagedObjects' a{oa{sa{sv}}}, in ModemManager's numbering.
std::vector<ListedModem> ListModems(const QDBusMessage& reply) {
  std::vector<ListedModem> modems;
  if (reply.arguments().isEmpty()) return modems;
  const QVariant first = reply.arguments().at(0);
  if (!first.canConvert<QDBusArgument>()) return modems;
  const QDBusArgument objects = first.value<QDBusArgument>();
  if (objects.currentSignature() != QLatin1String("a{oa{sa{sv}}}")) return modems;
  objects.beginMap();
  while (!objects.atEnd()) {
    objects.beginMapEntry();
    QDBusObjectPath path;
    objects >> path;
    ListedModem modem;
    modem.path = path.path();
    objects.beginMap();
    while (!objects.atEnd()) {
      objects.beginMapEntry();
      QString interface;
      QVariantMap properties;
      objects >> interface >> properties;
      objects.endMapEntry();
      if (interface == kLocation) {
        modem.hasLocation = true;
        modem.capabilities = properties.value(QStringLiteral("Capabilities")).toUInt();
        modem.enabled = properties.value(QStringLiteral("Enabled")).toUInt();
        modem.signalsLocation = properties.value(QStringLiteral("SignalsLocation")).toBool();
        const QVariant rate = properties.value(QStringLiteral("GpsRefreshRate"));
        if (rate.isValid()) modem.refreshRate = rate.toUInt();
      } else if (interface == kModem) {
        const QVariant state = properties.value(QStringLiteral("State"));
        if (state.isValid()) modem.state = state.toInt();
      }
    }
    objects.endMap();
    objects.endMapEntry();
    if (const std::optional<unsigned> number = ModemNumber(modem.path)) {
      modem.number = *number;
      modems.push_back(std::move(modem));
    }
  }
  objects.endMap();
  std::sort(modems.begin(), modems.end(),
            [](const ListedModem& a, const ListedModem& b) { return a.number < b.number; });
  return modems;
}

// The NMEA trace of GetLocation's a{uv}; empty when the GPS has given none yet.
QString NmeaTraceOf(const QVariant& value) {
  if (!value.canConvert<QDBusArgument>()) return {};
  const QDBusArgument location = value.value<QDBusArgument>();
  if (location.currentSignature() != QLatin1String("a{uv}")) return {};
  QString trace;
  location.beginMap();
  while (!location.atEnd()) {
    uint source = 0;
    QDBusVariant entry;
    location.beginMapEntry();
    location >> source >> entry;
    location.endMapEntry();
    if (source == kModemLocationGpsNmea) trace = entry.variant().toString();
  }
  location.endMap();
  return trace;
}

// Errors by which the bus tells that the modem's object or ModemManager is no longer there.
bool MeansGone(const QString& errorName) {
  for (const char* name :
       {"org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner",
        "org.freedesktop.DBus.Error.UnknownObject", "org.freedesktop.DBus.Error.UnknownInterface",
        "org.freedesktop.DBus.Error.UnknownMethod", "org.freedesktop.DBus.Error.Disconnected"}) {
    if (errorName == QLatin1String(name)) return true;
  }
  return false;
}

std::string Number(unsigned number) {
  return std::to_string(number);
}

}  // namespace
}  // namespace modem_gnss

using namespace modem_gnss;

std::optional<ModemPortName> ParseModemPortName(std::string_view portName) {
  if (portName.substr(0, kModemScheme.size()) != kModemScheme) return std::nullopt;
  const std::string_view digits = portName.substr(kModemScheme.size());
  if (digits.empty()) return ModemPortName{};
  unsigned index = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return ModemPortName{index};
}

// Opening and closing call the bus from the caller's thread, reading from the reader's;
// the bus signals only wake the reader.
class ModemGnssStream::Session {
 public:
  struct Outcome {
    int error = 0;
    std::string problem;
  };

  Session() : state_(std::make_shared<SignalState>()) {
    static std::atomic<int> counter{0};
    connectionName_ = QStringLiteral("orv-modem-gnss-%1").arg(counter.fetch_add(1));
  }

  ~Session() {
    if (receiver_) {
      bus_->disconnect(kService, modemPath_, kProperties, QStringLiteral("PropertiesChanged"),
                       receiver_, SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));
      bus_->disconnect(kService, kManagerPath, kObjectManager, QStringLiteral("InterfacesRemoved"),
                       receiver_, SLOT(OnInterfacesRemoved(QDBusObjectPath, QStringList)));
      bus_->disconnect(kBusService, kBusPath, kBusService, QStringLiteral("NameOwnerChanged"),
                       QStringList{kService}, QString(), receiver_,
                       SLOT(OnNameOwnerChanged(QString, QString, QString)));
      if (receiverMoved_) {
        // Deleted in its own thread, after any signal already on its way to it. The
        // connection's watch on its end goes first: that watch would make its own thread
        // wait for itself.
        QObject::disconnect(receiver_, &QObject::destroyed, nullptr, nullptr);
        receiver_->deleteLater();
      } else {
        delete receiver_;
      }
    }
    Restore();
    bus_.reset();
    QDBusConnection::disconnectFromBus(connectionName_);
  }

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Outcome Open(ModemPortName name) {
    bus_ = QDBusConnection::connectToBus(QDBusConnection::SystemBus, connectionName_);
    if (!bus_->isConnected()) {
      return {ECONNREFUSED, "no D-Bus system bus: ModemManager cannot be reached"};
    }
    QDBusConnectionInterface* daemon = bus_->interface();
    const bool running = daemon != nullptr && daemon->isServiceRegistered(kService).value();
    if (!running) return {ESRCH, "ModemManager is not running on the system bus"};

    const QDBusMessage listing =
        Call(kManagerPath, kObjectManager, QStringLiteral("GetManagedObjects"), {}, kCallTimeoutMs);
    if (listing.type() != QDBusMessage::ReplyMessage) {
      return {EIO, "ModemManager did not list its modems: " + listing.errorMessage().toStdString()};
    }
    const std::vector<ListedModem> modems = ListModems(listing);
    const auto hasNmea = [](const ListedModem& modem) {
      return modem.hasLocation && (modem.capabilities & kModemLocationGpsNmea) != 0;
    };
    const ListedModem* chosen = nullptr;
    if (name.index) {
      const auto found = std::find_if(modems.begin(), modems.end(), [&](const ListedModem& m) {
        return m.number == *name.index;
      });
      if (found == modems.end()) {
        return {ENODEV, "ModemManager has no modem " + Number(*name.index)};
      }
      if (!hasNmea(*found)) {
        return {EOPNOTSUPP, "modem " + Number(*name.index) + " has no GPS that gives NMEA"};
      }
      chosen = &*found;
    } else {
      if (modems.empty()) return {ENODEV, "ModemManager lists no modem"};
      const auto found = std::find_if(modems.begin(), modems.end(), hasNmea);
      if (found == modems.end()) return {EOPNOTSUPP, "no modem has a GPS that gives NMEA"};
      chosen = &*found;
    }
    modemPath_ = chosen->path;
    previousSources_ = chosen->enabled;
    previousSignals_ = chosen->signalsLocation;

    // Listening starts before the GPS does, so that no change is missed.
    Listen(daemon);

    const QDBusMessage setup =
        Call(modemPath_, kLocation, QStringLiteral("Setup"),
             {QVariant::fromValue<uint>(previousSources_ | kModemLocationGpsNmea), QVariant(true)},
             kSetupTimeoutMs);
    if (setup.type() != QDBusMessage::ReplyMessage) return Refusal(*chosen, setup);
    locationSetUp_ = true;

    const QDBusMessage rate =
        Call(modemPath_, kLocation, QStringLiteral("SetGpsRefreshRate"),
             {QVariant::fromValue<uint>(kModemGpsRefreshSeconds)}, kCallTimeoutMs);
    // A ModemManager without the method publishes at its own pace; that is no failure.
    if (rate.type() == QDBusMessage::ReplyMessage && chosen->refreshRate &&
        *chosen->refreshRate != kModemGpsRefreshSeconds) {
      previousRefreshRate_ = chosen->refreshRate;
    }
    return {};
  }

  // Hands on what was read before; else waits for a signalled change, the next poll, the
  // modem going away or the wake-up, and reads the trace.
  IoResult Read(char* buffer, size_t size) {
    for (;;) {
      std::unique_lock lock(state_->mutex);
      if (state_->readerWoken) return {IoStatus::kStopped, 0, 0};
      if (!pending_.empty()) {
        const size_t count = std::min(size, pending_.size());
        pending_.copy(buffer, count);
        pending_.erase(0, count);
        return {IoStatus::kDone, count, 0};
      }
      state_->changed.wait_until(lock, nextPoll_, [this] {
        return state_->readerWoken || state_->gone || state_->locationChanged;
      });
      if (state_->readerWoken) return {IoStatus::kStopped, 0, 0};
      if (state_->gone) return {IoStatus::kFailed, 0, ENODEV};
      state_->locationChanged = false;
      lock.unlock();
      nextPoll_ = std::chrono::steady_clock::now() + kPollInterval;
      Fetch();
    }
  }

  void WakeReader() {
    state_->Set([](SignalState& state) { state.readerWoken = true; });
  }

  void WakeWriter() { writerWoken_.store(true); }
  bool WriterWoken() const { return writerWoken_.load(); }

 private:
  QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                    const QVariantList& arguments, int timeoutMs) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, interface, method);
    call.setArguments(arguments);
    // ModemManager is asked only when it runs; a bus that would start it waits for nobody.
    call.setAutoStartService(false);
    return bus_->call(call, QDBus::Block, timeoutMs);
  }

  void Listen(QDBusConnectionInterface* daemon) {
    receiver_ = new SignalReceiver(modemPath_, state_);
    // The bus's own objects live in the thread that delivers its signals. Where they do not,
    // the signals are not seen and the trace is read at the polling pace.
    receiverMoved_ = daemon->thread() != QThread::currentThread();
    if (receiverMoved_) receiver_->moveToThread(daemon->thread());
    bus_->connect(kService, modemPath_, kProperties, QStringLiteral("PropertiesChanged"), receiver_,
                  SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));
    bus_->connect(kService, kManagerPath, kObjectManager, QStringLiteral("InterfacesRemoved"),
                  receiver_, SLOT(OnInterfacesRemoved(QDBusObjectPath, QStringList)));
    bus_->connect(kBusService, kBusPath, kBusService, QStringLiteral("NameOwnerChanged"),
                  QStringList{kService}, QString(), receiver_,
                  SLOT(OnNameOwnerChanged(QString, QString, QString)));
  }

  static Outcome Refusal(const ListedModem& modem, const QDBusMessage& reply) {
    const std::string number = Number(modem.number);
    const QString error = reply.errorName();
    const int state = modem.state.value_or(-1);
    if (state == kStateDisabled || state == kStateDisabling ||
        (error.endsWith(QLatin1String(".WrongState")) && state != kStateLocked &&
         state < kStateEnabled)) {
      return {EIO, "the modem is disabled; enable it with mmcli -m " + number + " -e"};
    }
    if (state == kStateLocked) {
      return {EIO, "the modem's SIM is locked; unlock it first (mmcli -m " + number + ")"};
    }
    const int code = error.endsWith(QLatin1String(".Unauthorized")) ? EACCES : EIO;
    return {code,
            "modem " + number + " refused to start its GPS: " + reply.errorMessage().toStdString()};
  }

  // Reads the trace and keeps its new sentences for the reader. Every trace comes from this
  // call, made one after the other, so none is taken older than one before it.
  void Fetch() {
    const QDBusMessage reply =
        Call(modemPath_, kLocation, QStringLiteral("GetLocation"), {}, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
      if (MeansGone(reply.errorName())) state_->Set([](SignalState& state) { state.gone = true; });
      return;
    }
    if (reply.arguments().isEmpty()) return;
    const QByteArray trace = NmeaTraceOf(reply.arguments().at(0)).toUtf8();
    pending_ += filter_.NewSentences(std::string_view(trace.constData(), trace.size()));
  }

  // Puts the modem's location sources back as they were before the recording.
  void Restore() {
    if (!locationSetUp_) return;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->gone) return;
    }
    Call(modemPath_, kLocation, QStringLiteral("Setup"),
         {QVariant::fromValue<uint>(previousSources_), QVariant(previousSignals_)},
         kRestoreTimeoutMs);
    if (previousRefreshRate_) {
      Call(modemPath_, kLocation, QStringLiteral("SetGpsRefreshRate"),
           {QVariant::fromValue<uint>(*previousRefreshRate_)}, kRestoreTimeoutMs);
    }
  }

  QString connectionName_;
  std::optional<QDBusConnection> bus_;
  QString modemPath_;
  unsigned previousSources_ = 0;
  bool previousSignals_ = false;
  std::optional<unsigned> previousRefreshRate_;
  bool locationSetUp_ = false;
  std::shared_ptr<SignalState> state_;
  SignalReceiver* receiver_ = nullptr;
  bool receiverMoved_ = false;
  std::atomic<bool> writerWoken_{false};

  // The reader's alone.
  NmeaTraceFilter filter_;
  std::string pending_;
  std::chrono::steady_clock::time_point nextPoll_ = std::chrono::steady_clock::now();
};

std::unique_ptr<ModemGnssStream> ModemGnssStream::Open(std::string_view portName, int& error,
                                                       std::string& problem) {
  const std::optional<ModemPortName> name = ParseModemPortName(portName);
  if (!name) {
    error = EINVAL;
    problem = "a modem's port name is modem: or modem:N";
    return nullptr;
  }
  auto session = std::make_unique<Session>();
  Session::Outcome outcome = session->Open(*name);
  if (outcome.error != 0) {
    error = outcome.error;
    problem = std::move(outcome.problem);
    return nullptr;
  }
  error = 0;
  problem.clear();
  return std::unique_ptr<ModemGnssStream>(new ModemGnssStream(std::move(session)));
}

ModemGnssStream::ModemGnssStream(std::unique_ptr<Session> session) : session_(std::move(session)) {}

ModemGnssStream::~ModemGnssStream() = default;

IoResult ModemGnssStream::Read(char* buffer, size_t size) {
  if (size == 0) return {IoStatus::kDone, 0, 0};
  return session_->Read(buffer, size);
}

IoResult ModemGnssStream::Write(std::string_view) {
  if (session_->WriterWoken()) return {IoStatus::kStopped, 0, 0};
  return {IoStatus::kFailed, 0, EOPNOTSUPP};
}

void ModemGnssStream::WakeReader() {
  session_->WakeReader();
}

void ModemGnssStream::WakeWriter() {
  session_->WakeWriter();
}

}  // namespace orv

#include "modem_gnss_stream.moc"

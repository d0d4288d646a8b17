#include "comm/modem_gnss_stream.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <memory>
#include <vector>

#include "comm/dbus_source_session.h"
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

// Receives the bus signals that concern the modem. It lives in the thread of QtDBus's own
// connections, which delivers signals with or without an application object; so its slots
// only note what happened, and the reader does the calls.
class SignalReceiver : public QObject {
  Q_OBJECT

 public:
  SignalReceiver(QString modemPath, std::shared_ptr<DbusSignalState> state)
      : modemPath_(std::move(modemPath)), state_(std::move(state)) {}

 public slots:
  void OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated) {
    const QString location = QStringLiteral("Location");
    if (interface == kLocation && (changed.contains(location) || invalidated.contains(location))) {
      state_->Set([](DbusSignalState& state) { state.updated = true; });
    }
  }

  void OnInterfacesRemoved(const QDBusObjectPath& path, const QStringList& interfaces) {
    if (path.path() == modemPath_ &&
        (interfaces.contains(kModem) || interfaces.contains(kLocation))) {
      state_->Set([](DbusSignalState& state) { state.gone = true; });
    }
  }

  // A ModemManager that ends or starts anew takes its modem objects with it.
  void OnNameOwnerChanged(const QString& name, const QString&, const QString&) {
    if (name == kService) state_->Set([](DbusSignalState& state) { state.gone = true; });
  }

 private:
  QString modemPath_;
  std::shared_ptr<DbusSignalState> state_;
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

class ModemGnssStream::Session : public ServiceSourceStream::Feed {
 public:
  struct Outcome {
    int error = 0;
    std::string problem;
  };

  Session() : bus_("orv-modem-gnss") {}

  ~Session() {
    bus_.ReleaseReceiver();
    Restore();
  }

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Outcome Open(ModemPortName name) {
    if (!bus_.Connect()) {
      return {ECONNREFUSED, "no D-Bus system bus: ModemManager cannot be reached"};
    }
    if (!bus_.Running(kService)) return {ESRCH, "ModemManager is not running on the system bus"};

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
    Listen();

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
  IoResult Read(char* buffer, size_t size) override {
    return bus_.Read(buffer, size, kPollInterval, [this] { return Fetch(); });
  }

  void WakeReader() override { bus_.WakeReader(); }
  void WakeWriter() override { bus_.WakeWriter(); }
  bool WriterWoken() const override { return bus_.WriterWoken(); }

 private:
  // ModemManager is asked only when it runs.
  QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                    const QVariantList& arguments, int timeoutMs) {
    return bus_.Call(kService, path, interface, method, arguments, timeoutMs);
  }

  // Where the receiver cannot be moved to the thread that delivers the bus's signals, the
  // trace is read at the polling pace.
  void Listen() {
    bus_.Adopt(new SignalReceiver(modemPath_, bus_.State()));
    bus_.Listen(kService, modemPath_, kProperties, QStringLiteral("PropertiesChanged"), {},
                SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));
    bus_.Listen(kService, kManagerPath, kObjectManager, QStringLiteral("InterfacesRemoved"), {},
                SLOT(OnInterfacesRemoved(QDBusObjectPath, QStringList)));
    bus_.ListenForOwnerChange(kService, SLOT(OnNameOwnerChanged(QString, QString, QString)));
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

  // Reads the trace and gives its new sentences to the reader. Every trace comes from this
  // call, made one after the other, so none is taken older than one before it.
  std::string Fetch() {
    const QDBusMessage reply =
        Call(modemPath_, kLocation, QStringLiteral("GetLocation"), {}, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
      if (MeansObjectGone(reply.errorName())) bus_.MarkGone();
      return {};
    }
    if (reply.arguments().isEmpty()) return {};
    const QByteArray trace = NmeaTraceOf(reply.arguments().at(0)).toUtf8();
    return filter_.NewSentences(std::string_view(trace.constData(), trace.size()));
  }

  // Puts the modem's location sources back as they were before the recording.
  void Restore() {
    if (!locationSetUp_ || bus_.Gone()) return;
    Call(modemPath_, kLocation, QStringLiteral("Setup"),
         {QVariant::fromValue<uint>(previousSources_), QVariant(previousSignals_)},
         kRestoreTimeoutMs);
    if (previousRefreshRate_) {
      Call(modemPath_, kLocation, QStringLiteral("SetGpsRefreshRate"),
           {QVariant::fromValue<uint>(*previousRefreshRate_)}, kRestoreTimeoutMs);
    }
  }

  DbusSourceSession bus_;
  QString modemPath_;
  unsigned previousSources_ = 0;
  bool previousSignals_ = false;
  std::optional<unsigned> previousRefreshRate_;
  bool locationSetUp_ = false;

  // The reader's alone.
  NmeaTraceFilter filter_;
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

ModemGnssStream::ModemGnssStream(std::unique_ptr<Session> session)
    : ServiceSourceStream(std::move(session)) {}

}  // namespace orv

#include "modem_gnss_stream.moc"

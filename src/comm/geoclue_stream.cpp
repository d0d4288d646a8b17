#include "comm/geoclue_stream.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "comm/dbus_source_session.h"
#include "nmea/fix_time.h"
#include "nmea/gga_response.h"
#include "nmea/lat_long.h"
#include "nmea/nmea_sentence.h"
#include "nmea/rmc_response.h"
#include "nmea/track_point.h"

namespace orv {
namespace geoclue {

constexpr QLatin1String kService("org.freedesktop.GeoClue2");
constexpr QLatin1String kManagerPath("/org/freedesktop/GeoClue2/Manager");
constexpr QLatin1String kManager("org.freedesktop.GeoClue2.Manager");
constexpr QLatin1String kClient("org.freedesktop.GeoClue2.Client");
constexpr QLatin1String kLocation("org.freedesktop.GeoClue2.Location");
constexpr QLatin1String kProperties("org.freedesktop.DBus.Properties");
// The object path GeoClue gives for "no location yet".
constexpr QLatin1String kNoLocation("/");

// GClueAccuracyLevel: the finest there is, a satellite fix where the machine has one.
constexpr unsigned kAccuracyExact = 8;

// GeoClue answers at once; a GeoClue that the bus starts for the first call needs a moment
// more, and Start waits for the desktop's agent, which may ask the user first.
constexpr int kCallTimeoutMs = 3000;
constexpr int kActivationTimeoutMs = 10000;
constexpr int kStartTimeoutMs = 30000;
// Reading the current location where the signals cannot be seen.
constexpr std::chrono::milliseconds kPollInterval{1000};

// What GeoClue's Location objects mark unknown with.
constexpr double kUnknownAltitude = -1.7976931348623157e308;
// Beyond these a value is no measurement, and its digits would push the sentence past the
// 82 bytes a reader takes.
constexpr double kHighestAltitudeM = 100000.0;
constexpr double kFastestSpeedMs = 2000.0;
// 9999-12-31 23:59:59 UTC: no later time has a four-digit year.
constexpr int64_t kLastSecond = 253402300799;

constexpr double kKnotsPerMetrePerSecond = 3600.0 / 1852.0;

constexpr const char* kNotRunning = "GeoClue is not running on the system bus";

// The locations GeoClue signalled, oldest first, for the reader.
struct LocationUpdates {
  std::mutex mutex;
  std::deque<QString> paths;
};

// Receives GeoClue's signals in the thread of QtDBus's own connections; its slots only note
// what happened, and the reader does the calls.
class LocationReceiver : public QObject {
  Q_OBJECT

 public:
  LocationReceiver(std::shared_ptr<DbusSignalState> state, std::shared_ptr<LocationUpdates> updates)
      : state_(std::move(state)), updates_(std::move(updates)) {}

 public slots:
  void OnLocationUpdated(const QDBusObjectPath&, const QDBusObjectPath& fresh) {
    {
      std::lock_guard lock(updates_->mutex);
      updates_->paths.push_back(fresh.path());
    }
    state_->Set([](DbusSignalState& state) { state.updated = true; });
  }

  // A GeoClue that the bus starts for our first call comes without an old owner; one that
  // ends, or is replaced, takes our client with it.
  void OnNameOwnerChanged(const QString&, const QString& oldOwner, const QString&) {
    if (!oldOwner.isEmpty()) state_->Set([](DbusSignalState& state) { state.gone = true; });
  }

 private:
  std::shared_ptr<DbusSignalState> state_;
  std::shared_ptr<LocationUpdates> updates_;
};

namespace {

// A location as GeoClue's Location object gives it.
struct Fix {
  double latitude = 0.0;
  double longitude = 0.0;
  std::optional<double> altitude;
  std::optional<double> speedMs;
  std::optional<double> heading;
  std::optional<int64_t> second;  // UTC, to the nearest second
};

std::optional<double> DoubleOf(const QVariantMap& properties, const char* name) {
  const QVariant value = properties.value(QLatin1String(name));
  if (value.typeId() != QMetaType::Double) return std::nullopt;
  const double number = value.toDouble();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

// Timestamp, a (tt) of seconds and microseconds since the epoch.
std::optional<int64_t> SecondOf(const QVariant& value) {
  if (!value.canConvert<QDBusArgument>()) return std::nullopt;
  const QDBusArgument timestamp = value.value<QDBusArgument>();
  if (timestamp.currentSignature() != QLatin1String("(tt)")) return std::nullopt;
  quint64 seconds = 0;
  quint64 microseconds = 0;
  timestamp.beginStructure();
  timestamp >> seconds >> microseconds;
  timestamp.endStructure();
  const quint64 rounded = seconds + (microseconds >= 500000 ? 1 : 0);
  if (seconds == 0 || rounded > static_cast<quint64>(kLastSecond)) return std::nullopt;
  return static_cast<int64_t>(rounded);
}

std::optional<Fix> FixOf(const QVariantMap& properties) {
  const std::optional<double> latitude = DoubleOf(properties, "Latitude");
  const std::optional<double> longitude = DoubleOf(properties, "Longitude");
  if (!latitude || !longitude) return std::nullopt;
  Fix fix;
  fix.latitude = *latitude;
  fix.longitude = *longitude;
  if (const auto altitude = DoubleOf(properties, "Altitude");
      altitude && *altitude != kUnknownAltitude && std::fabs(*altitude) < kHighestAltitudeM) {
    fix.altitude = altitude;
  }
  if (const auto speed = DoubleOf(properties, "Speed");
      speed && *speed >= 0.0 && *speed < kFastestSpeedMs) {
    fix.speedMs = speed;
  }
  if (const auto heading = DoubleOf(properties, "Heading"); heading && *heading >= 0.0) {
    fix.heading = std::fmod(*heading, 360.0);
  }
  fix.second = SecondOf(properties.value(QStringLiteral("Timestamp")));
  return fix;
}

int64_t NowSecond() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch() + milliseconds(500)).count();
}

// Turns locations into the sentences playback writes for a point, GGA then RMC, so that a
// recording from GeoClue reads back as one from a receiver does.
class LocationSentences {
 public:
  void Append(const Fix& fix, std::string& out) {
    // A location without a time of its own is one of the moment it came.
    const int64_t second = fix.second.value_or(NowSecond());
    if (second == lastSecond_) return;
    LatLong position;
    position.SetDegrees(fix.latitude, fix.longitude);
    if (!position.IsValid()) return;

    TrackPoint point;
    point.SetPosition(position);
    point.AssignFixTime(FixTime::FromSecondsSinceEpoch(second));
    point.SetTimeSet(true);
    if (fix.altitude) point.SetAltitudeMsl(*fix.altitude);
    point.SetSpeedKnots(fix.speedMs ? *fix.speedMs * kKnotsPerMetrePerSecond : 0.0);
    // A standing or unmeasured receiver has no heading: the last one stays, as receivers
    // keep theirs.
    if (fix.heading) course_ = *fix.heading;
    point.SetCourseDegrees(course_);
    AppendSentence(gga_, point, out);
    AppendSentence(rmc_, point, out);
    lastSecond_ = second;
  }

 private:
  void AppendSentence(NmeaResponse& response, const TrackPoint& point, std::string& out) {
    sentence_.Clear();
    if (response.WriteFromPoint(sentence_, point)) out += sentence_.View();
  }

  GgaResponse gga_;
  RmcResponse rmc_;
  NmeaSentence sentence_;
  std::optional<int64_t> lastSecond_;
  double course_ = 0.0;
};

bool MeansRefusal(const QString& errorName) {
  return errorName == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") ||
         errorName == QLatin1String("org.freedesktop.DBus.Error.AuthFailed") ||
         errorName.endsWith(QLatin1String(".NotAuthorized")) ||
         errorName.endsWith(QLatin1String(".Unauthorized"));
}

}  // namespace
}  // namespace geoclue

using namespace geoclue;

class GeoclueStream::Session : public ServiceSourceStream::Feed {
 public:
  struct Outcome {
    int error = 0;
    std::string problem;
  };

  Session() : bus_("orv-geoclue"), updates_(std::make_shared<LocationUpdates>()) {}

  ~Session() {
    bus_.ReleaseReceiver();
    Close();
  }

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Outcome Open() {
    if (!bus_.Connect()) return {ECONNREFUSED, "no D-Bus system bus: GeoClue cannot be reached"};
    // GeoClue is usually started by the bus when a program first asks for it.
    const bool running = bus_.Running(kService);
    if (!running && !bus_.Activatable(kService)) return {ESRCH, kNotRunning};

    // Listening starts before the client does, so that no location and no leaving is missed.
    signalsSeen_ = bus_.Adopt(new LocationReceiver(bus_.State(), updates_));
    bus_.ListenForOwnerChange(kService, SLOT(OnNameOwnerChanged(QString, QString, QString)));

    const int firstTimeoutMs = running ? kCallTimeoutMs : kActivationTimeoutMs;
    QDBusMessage client = bus_.Call(kService, kManagerPath, kManager,
                                    QStringLiteral("CreateClient"), {}, firstTimeoutMs, true);
    // A GeoClue before 2.5 has one client per connection, which it removes itself.
    const bool created = client.type() == QDBusMessage::ReplyMessage;
    if (!created &&
        client.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
      client = bus_.Call(kService, kManagerPath, kManager, QStringLiteral("GetClient"), {},
                         firstTimeoutMs, true);
    }
    if (client.type() != QDBusMessage::ReplyMessage) return Refusal("gave no client", client);
    if (client.arguments().isEmpty()) return {EIO, "GeoClue gave no client"};
    clientPath_ = qdbus_cast<QDBusObjectPath>(client.arguments().at(0)).path();
    deleteOnClose_ = created;
    bus_.Listen(kService, clientPath_, kClient, QStringLiteral("LocationUpdated"), {},
                SLOT(OnLocationUpdated(QDBusObjectPath, QDBusObjectPath)));

    // GeoClue allows or refuses a client by its desktop id.
    const QDBusMessage id = SetClientProperty(
        "DesktopId", QString::fromLatin1(kGeoclueDesktopId.data(), kGeoclueDesktopId.size()));
    if (id.type() != QDBusMessage::ReplyMessage) return Refusal("refused the desktop id", id);
    const QDBusMessage accuracy =
        SetClientProperty("RequestedAccuracyLevel", QVariant::fromValue<uint>(kAccuracyExact));
    if (accuracy.type() != QDBusMessage::ReplyMessage) {
      return Refusal("refused the accuracy asked for", accuracy);
    }
    // Every location, however close in space and time: the recording keeps one a second.
    // A GeoClue without these thresholds has none; that is no failure.
    SetClientProperty("DistanceThreshold", QVariant::fromValue<uint>(0));
    SetClientProperty("TimeThreshold", QVariant::fromValue<uint>(0));

    const QDBusMessage start =
        bus_.Call(kService, clientPath_, kClient, QStringLiteral("Start"), {}, kStartTimeoutMs);
    if (start.type() != QDBusMessage::ReplyMessage) return Refusal("did not start", start);
    started_ = true;
    return {};
  }

  IoResult Read(char* buffer, size_t size) override {
    return bus_.Read(buffer, size, kPollInterval, [this] { return Fetch(); });
  }

  void WakeReader() override { bus_.WakeReader(); }
  void WakeWriter() override { bus_.WakeWriter(); }
  bool WriterWoken() const override { return bus_.WriterWoken(); }

 private:
  QDBusMessage SetClientProperty(const char* name, const QVariant& value) {
    return bus_.Call(
        kService, clientPath_, kProperties, QStringLiteral("Set"),
        {QString(kClient), QString::fromLatin1(name), QVariant::fromValue(QDBusVariant(value))},
        kCallTimeoutMs);
  }

  static Outcome Refusal(const char* what, const QDBusMessage& reply) {
    const QString error = reply.errorName();
    const std::string message = reply.errorMessage().toStdString();
    if (MeansServiceGone(error)) return {ESRCH, kNotRunning};
    if (MeansRefusal(error)) {
      return {EACCES,
              "location services are off, or this program is not allowed to use them: " + message};
    }
    if (error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        error == QLatin1String("org.freedesktop.DBus.Error.Timeout")) {
      return {ETIMEDOUT, std::string("GeoClue did not answer in time")};
    }
    return {EIO, std::string("GeoClue ") + what + ": " + message};
  }

  // The locations new since the last call, as sentences.
  std::string Fetch() {
    std::vector<QString> paths;
    {
      std::lock_guard lock(updates_->mutex);
      paths.assign(updates_->paths.begin(), updates_->paths.end());
      updates_->paths.clear();
    }
    if (!signalsSeen_) {
      const QDBusMessage current =
          bus_.Call(kService, clientPath_, kProperties, QStringLiteral("Get"),
                    {QString(kClient), QStringLiteral("Location")}, kCallTimeoutMs);
      if (current.type() != QDBusMessage::ReplyMessage) {
        if (MeansObjectGone(current.errorName())) bus_.MarkGone();
        return {};
      }
      if (!current.arguments().isEmpty()) {
        const QVariant value = current.arguments().at(0).value<QDBusVariant>().variant();
        paths.push_back(qdbus_cast<QDBusObjectPath>(value).path());
      }
    }
    std::string sentences;
    for (const QString& path : paths) {
      if (path == lastPath_ || path.isEmpty() || path == kNoLocation) continue;
      lastPath_ = path;
      const QDBusMessage reply = bus_.Call(kService, path, kProperties, QStringLiteral("GetAll"),
                                           {QString(kLocation)}, kCallTimeoutMs);
      if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // A location GeoClue has dropped already is no loss: a newer one follows it.
        if (MeansServiceGone(reply.errorName())) {
          bus_.MarkGone();
          break;
        }
        continue;
      }
      const std::optional<Fix> fix = FixOf(qdbus_cast<QVariantMap>(reply.arguments().at(0)));
      if (fix) sentences_.Append(*fix, sentences);
    }
    return sentences;
  }

  // Stops the client and deletes the one made for us; a GeoClue gone took it along.
  void Close() {
    if (clientPath_.isEmpty() || bus_.Gone()) return;
    if (started_) {
      bus_.Call(kService, clientPath_, kClient, QStringLiteral("Stop"), {}, kCallTimeoutMs);
    }
    if (deleteOnClose_) {
      bus_.Call(kService, kManagerPath, kManager, QStringLiteral("DeleteClient"),
                {QVariant::fromValue(QDBusObjectPath(clientPath_))}, kCallTimeoutMs);
    }
  }

  DbusSourceSession bus_;
  std::shared_ptr<LocationUpdates> updates_;
  bool signalsSeen_ = false;
  QString clientPath_;
  bool deleteOnClose_ = false;
  bool started_ = false;

  // The reader's alone.
  QString lastPath_;
  LocationSentences sentences_;
};

std::unique_ptr<GeoclueStream> GeoclueStream::Open(std::string_view portName, int& error,
                                                   std::string& problem) {
  if (portName != kGeoclueScheme) {
    error = EINVAL;
    problem = "GeoClue's port name is geoclue:";
    return nullptr;
  }
  auto session = std::make_unique<Session>();
  Session::Outcome outcome = session->Open();
  if (outcome.error != 0) {
    error = outcome.error;
    problem = std::move(outcome.problem);
    return nullptr;
  }
  error = 0;
  problem.clear();
  return std::unique_ptr<GeoclueStream>(new GeoclueStream(std::move(session)));
}

GeoclueStream::GeoclueStream(std::unique_ptr<Session> session)
    : ServiceSourceStream(std::move(session)) {}

}  // namespace orv

#include "geoclue_stream.moc"

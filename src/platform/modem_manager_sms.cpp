/*
 * Sends one text message through ModemManager over D-Bus, blocking on each call. Send opens a
 * connection (the system bus, or a private one for a given address), lists the service's objects,
 * picks the lowest-numbered modem that offers messaging, and creates a message on it. If the modem
 * refuses the optional properties, it creates the message again without them. It then sends the
 * message object and asks the modem to delete it whatever the outcome. The connection lives only
 * for that one Send and is closed when BusConnection goes out of scope.
 */
#include "platform/modem_manager_sms.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <algorithm>
#include <atomic>
#include <optional>

namespace orv {
namespace {

constexpr QLatin1String kService("org.freedesktop.ModemManager1");
constexpr QLatin1String kManagerPath("/org/freedesktop/ModemManager1");
constexpr QLatin1String kObjectManager("org.freedesktop.DBus.ObjectManager");
constexpr QLatin1String kMessaging("org.freedesktop.ModemManager1.Modem.Messaging");
constexpr QLatin1String kSms("org.freedesktop.ModemManager1.Sms");

// Looking up, creating and deleting answer at once; sending waits for the network.
constexpr int kQueryTimeoutMs = 5000;
constexpr int kSendTimeoutMs = 25000;

// Message class 1 (shown at once, kept by the phone), as an int32 the service expects.
constexpr int kMessageClass = 1;

// A connection to the chosen bus for the length of one send.
class BusConnection {
 public:
  // Open writes name_ while connection_ is being built, so name_ must stay declared before
  // connection_: members are initialised in declaration order.
  explicit BusConnection(const std::string& address) : connection_(Open(address, name_)) {}
  ~BusConnection() {
    // Only private connections get a name; the shared system bus is left connected.
    if (!name_.isEmpty()) QDBusConnection::disconnectFromBus(name_);
  }
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;

  bool IsConnected() const { return connection_.isConnected(); }

  QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                    const QVariantList& arguments, int timeoutMs) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, interface, method);
    call.setArguments(arguments);
    // A call that times out or fails still returns a message, of error type, which Succeeded
    // reports as false.
    return connection_.call(call, QDBus::Block, timeoutMs);
  }

 private:
  static QDBusConnection Open(const std::string& address, QString& name) {
    if (address.empty()) return QDBusConnection::systemBus();
    // Each private connection needs a name of its own.
    static std::atomic<int> counter{0};
    // The counter keeps names unique within the process, e.g. "orv-modem-manager-sms-0" and then
    // "-1", so two sends never share a private connection.
    name = QStringLiteral("orv-modem-manager-sms-%1").arg(counter.fetch_add(1));
    return QDBusConnection::connectToBus(QString::fromStdString(address), name);
  }

  QString name_;
  QDBusConnection connection_;
};

bool Succeeded(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ReplyMessage;
}

// The modem objects offering messaging, from GetManagedObjects' a{oa{sa{sv}}}.
QStringList MessagingModems(const QDBusMessage& reply) {
  QStringList modems;
  if (!Succeeded(reply) || reply.arguments().isEmpty()) return modems;
  const QVariant first = reply.arguments().at(0);
  if (!first.canConvert<QDBusArgument>()) return modems;
  const QDBusArgument objects = first.value<QDBusArgument>();
  // Any other reply shape yields no modems rather than being read with the wrong layout.
  if (objects.currentSignature() != QLatin1String("a{oa{sa{sv}}}")) return modems;
  objects.beginMap();
  while (!objects.atEnd()) {
    objects.beginMapEntry();
    QDBusObjectPath path;
    objects >> path;
    bool messaging = false;
    objects.beginMap();
    while (!objects.atEnd()) {
      objects.beginMapEntry();
      QString interface;
      QVariantMap properties;
      // The properties are read only to step the stream past them; only the interface name
      // decides.
      objects >> interface >> properties;
      objects.endMapEntry();
      if (interface == kMessaging) messaging = true;
    }
    objects.endMap();
    objects.endMapEntry();
    if (messaging) modems.append(path.path());
  }
  objects.endMap();
  return modems;
}

// The first modem in the service's numbering (".../Modem/2" before ".../Modem/10").
std::optional<QString> FirstMessagingModem(BusConnection& bus) {
  const QStringList modems = MessagingModems(bus.Call(
      kManagerPath, kObjectManager, QStringLiteral("GetManagedObjects"), {}, kQueryTimeoutMs));
  if (modems.isEmpty()) return std::nullopt;
  return *std::min_element(modems.begin(), modems.end(), [](const QString& a, const QString& b) {
    // Shorter paths come first, then plain comparison: "/Modem/2" (length 8) sorts before
    // "/Modem/10" (length 9), while "/Modem/3" and "/Modem/4" compare as strings.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
}

// A modem that does not take the optional properties refuses them as arguments.
bool RefusedOptionalProperties(const QDBusMessage& reply) {
  const QString error = reply.errorName();
  return error.endsWith(QLatin1String(".InvalidArgs")) ||
         error.endsWith(QLatin1String(".Unsupported")) ||
         error.endsWith(QLatin1String(".NotSupported"));
}

std::optional<QString> CreateMessage(BusConnection& bus, const QString& modem,
                                     const std::string& number, const std::string& text) {
  QVariantMap properties;
  properties.insert(QStringLiteral("number"), QString::fromStdString(number));
  properties.insert(QStringLiteral("text"),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  QVariantMap withOptions = properties;
  withOptions.insert(QStringLiteral("class"), QVariant::fromValue<int>(kMessageClass));
  withOptions.insert(QStringLiteral("delivery-report-request"), false);
  QDBusMessage reply = bus.Call(modem, kMessaging, QStringLiteral("Create"),
                                {QVariant::fromValue(withOptions)}, kQueryTimeoutMs);
  // Only a refusal of the extra properties triggers the second attempt; any other error goes
  // straight to the failure check below.
  if (!Succeeded(reply) && RefusedOptionalProperties(reply)) {
    reply = bus.Call(modem, kMessaging, QStringLiteral("Create"), {QVariant::fromValue(properties)},
                     kQueryTimeoutMs);
  }
  if (!Succeeded(reply) || reply.arguments().isEmpty()) return std::nullopt;
  const QDBusObjectPath path = reply.arguments().at(0).value<QDBusObjectPath>();
  // An empty object path means no message to send or delete, so it counts as a failed create.
  if (path.path().isEmpty()) return std::nullopt;
  return path.path();
}

}  // namespace

bool ModemManagerSmsSender::Send(const std::string& number, const std::string& text) {
  BusConnection bus(busAddress_);
  if (!bus.IsConnected()) return false;
  const std::optional<QString> modem = FirstMessagingModem(bus);
  if (!modem) return false;
  const std::optional<QString> message = CreateMessage(bus, *modem, number, text);
  if (!message) return false;
  // Send uses the longer timeout because it waits for the network, not only for the service.
  const bool sent = Succeeded(bus.Call(*message, kSms, QStringLiteral("Send"), {}, kSendTimeoutMs));
  // Sent or not, the message has served its purpose; a failed delete changes nothing.
  bus.Call(*modem, kMessaging, QStringLiteral("Delete"),
           {QVariant::fromValue(QDBusObjectPath(*message))}, kQueryTimeoutMs);
  return sent;
}

}  // namespace orv

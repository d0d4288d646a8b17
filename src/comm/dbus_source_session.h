#pragma once

// The bus side shared by the recording sources that a service on the system bus feeds
// (a modem's GPS through ModemManager, the desktop's location through GeoClue). Qt stays in
// here and in the sources' .cpp files: their own headers are free of it.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "comm/byte_stream.h"

namespace orv {

// What the bus signals tell a source's reader, and the reader's wake-up. A signal receiver
// holds it too: the receiver may outlive its session by a signal or two.
struct DbusSignalState {
  std::mutex mutex;
  std::condition_variable changed;
  bool updated = false;  // the service has something new to read
  bool gone = false;     // the service, or the object read from, went away
  bool readerWoken = false;

  template <typename Change>
  void Set(Change&& change) {
    std::lock_guard lock(mutex);
    change(*this);
    changed.notify_all();
  }
};

// Errors by which the bus tells that the service itself is no longer there.
bool MeansServiceGone(const QString& errorName);
// ... or that the object asked, or its interface, is no longer there either.
bool MeansObjectGone(const QString& errorName);

// A connection of the source's own to the system bus, the QObject that receives the
// service's signals, and the reader's wait. Opening and closing call the bus from the
// caller's thread, reading from the reader's; the signals only wake the reader.
class DbusSourceSession {
 public:
  // `connectionPrefix` names the connection; a counter makes each session's name unique.
  explicit DbusSourceSession(const char* connectionPrefix);
  ~DbusSourceSession();
  DbusSourceSession(const DbusSourceSession&) = delete;
  DbusSourceSession& operator=(const DbusSourceSession&) = delete;

  // False when there is no system bus.
  bool Connect();
  // Whether `service` owns its name on the bus now.
  bool Running(const QString& service);
  // Whether the bus would start `service` when asked for it.
  bool Activatable(const QString& service);

  // A blocking call. Only a call that may start the service reaches one that is not
  // running: a bus that would start it anew later waits for nobody.
  QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                    const QString& method, const QVariantList& arguments, int timeoutMs,
                    bool mayStartService = false);

  // Takes `receiver` (without parent) and moves it into the thread that delivers the bus's
  // signals. False when it stays in this thread, where its signals are not seen: the
  // source then reads at its polling pace.
  bool Adopt(QObject* receiver);
  // Connects a signal to the adopted receiver; ReleaseReceiver undoes it.
  void Listen(const QString& service, const QString& path, const QString& interface,
              const QString& name, const QStringList& argumentMatch, const char* slot);
  // Connects the bus's NameOwnerChanged for `service` (old owner, new owner as strings).
  void ListenForOwnerChange(const QString& service, const char* slot);
  // Disconnects the signals and deletes the receiver, after any signal already on its
  // way to it.
  void ReleaseReceiver();

  const std::shared_ptr<DbusSignalState>& State() const { return state_; }
  bool Gone();
  void MarkGone();

  // Hands on what `fetch` gave before; else waits for an update, `pollInterval` at most,
  // the service going away or the wake-up, and keeps what `fetch` gives then.
  IoResult Read(char* buffer, size_t size, std::chrono::milliseconds pollInterval,
                const std::function<std::string()>& fetch);
  void WakeReader();
  void WakeWriter() { writerWoken_.store(true); }
  bool WriterWoken() const { return writerWoken_.load(); }

 private:
  struct Subscription {
    QString service;
    QString path;
    QString interface;
    QString name;
    QStringList argumentMatch;
    const char* slot;
  };

  QString connectionName_;
  std::optional<QDBusConnection> bus_;
  std::shared_ptr<DbusSignalState> state_;
  QObject* receiver_ = nullptr;
  bool receiverMoved_ = false;
  std::vector<Subscription> subscriptions_;
  std::atomic<bool> writerWoken_{false};

  // The reader's alone.
  std::string pending_;
  std::chrono::steady_clock::time_point nextPoll_ = std::chrono::steady_clock::now();
};

}  // namespace orv

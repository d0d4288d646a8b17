#pragma once

// A tile server on the loopback interface for the tests of online tile sources: it
// serves generated tiles at /{z}/{x}/{y}.png over HTTP/1.1 (keep-alive, Content-Length),
// runs in the test's own event loop and records every request with its headers.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHostAddress>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orv::test {

// The fill of tile z/x/y: neighbours differ, so a pixel tells which tile is drawn.
inline QColor TileColour(int z, int x, int y) {
  return QColor::fromHsv((z * 53 + x * 97 + y * 31) % 360, 160 + (x + y) % 2 * 60,
                         150 + (x * 7 + y * 3) % 100);
}

// A 256 × 256 PNG of that colour with "z/x/y" written across it.
inline QByteArray TilePng(int z, int x, int y) {
  QImage image(256, 256, QImage::Format_RGB32);
  image.fill(TileColour(z, x, y));
  {
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(32);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 96, 256, 64), Qt::AlignCenter,
                     QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

inline QByteArray TilePath(int z, int x, int y) {
  return QStringLiteral("/%1/%2/%3.png").arg(z).arg(x).arg(y).toUtf8();
}

struct ServedRequest {
  QByteArray method;
  QByteArray path;
  std::map<QByteArray, QByteArray> headers;  // names in lower case
  int connection = 0;                        // counted from 1 in the order they opened
  int status = 0;                            // what was answered; 0 while not yet

  QByteArray Header(const QByteArray& name) const {
    auto found = headers.find(name.toLower());
    return found == headers.end() ? QByteArray() : found->second;
  }
};

class TileServer {
 public:
  TileServer() {
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) Add(socket);
    });
    server_.listen(QHostAddress::LocalHost, 0);
    port_ = server_.serverPort();
  }
  ~TileServer() { Stop(); }
  TileServer(const TileServer&) = delete;
  TileServer& operator=(const TileServer&) = delete;

  bool IsListening() const { return server_.isListening(); }
  quint16 Port() const { return port_; }
  std::string UrlTemplate() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/{z}/{x}/{y}.png";
  }

  // Each answer waits this long after its request has come in.
  void SetDelay(int ms) { delayMs_ = ms; }
  // Sent with every tile; empty sends none.
  void SetCacheControl(const QByteArray& value) { cacheControl_ = value; }
  // Tiles carry an ETag; a request whose If-None-Match names it gets 304 Not Modified.
  void SetEtags(bool on) { etags_ = on; }
  void SetNotFound(const QByteArray& path) { notFound_.insert(path); }
  // Answered 200 with bytes that are no image.
  void SetGarbage(const QByteArray& path) { garbage_.insert(path); }

  // Stops listening and drops every connection: the server is out of reach.
  void Stop() {
    server_.close();
    std::map<QTcpSocket*, Connection> dropped;
    dropped.swap(connections_);
    inFlight_ = 0;
    for (auto& [socket, connection] : dropped) {
      socket->disconnect();
      socket->abort();
      socket->deleteLater();
    }
  }
  // Listens again on the same port: the server is back.
  bool Resume() { return server_.listen(QHostAddress::LocalHost, port_); }

  const std::vector<ServedRequest>& Requests() const { return requests_; }
  int CountOf(const QByteArray& path) const {
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                          [&](const ServedRequest& r) { return r.path == path; }));
  }
  // The most requests waiting for their answers at one time, and connections open.
  int MaxInFlight() const { return maxInFlight_; }
  int MaxConnections() const { return maxConnections_; }

 private:
  struct Connection {
    int id = 0;
    QByteArray buffer;
    int answering = -1;  // index into requests_ of the request being answered
  };

  void Add(QTcpSocket* socket) {
    connections_[socket].id = ++opened_;
    maxConnections_ = std::max(maxConnections_, static_cast<int>(connections_.size()));
    auto read = [this, socket] {
      auto found = connections_.find(socket);
      if (found == connections_.end()) return;
      found->second.buffer += socket->readAll();
      ServeNext(socket);
    };
    QObject::connect(socket, &QTcpSocket::readyRead, socket, read);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
      auto found = connections_.find(socket);
      if (found == connections_.end()) return;
      if (found->second.answering >= 0) --inFlight_;
      connections_.erase(found);
      socket->deleteLater();
    });
    if (socket->bytesAvailable() > 0) read();
  }

  // Takes the next whole request off the connection, one at a time as HTTP/1.1 answers.
  void ServeNext(QTcpSocket* socket) {
    Connection& connection = connections_.at(socket);
    if (connection.answering >= 0) return;
    const int end = connection.buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> lines = connection.buffer.left(end).split('\n');
    connection.buffer.remove(0, end + 4);

    ServedRequest request;
    request.connection = connection.id;
    const QList<QByteArray> words = lines.value(0).trimmed().split(' ');
    request.method = words.value(0);
    request.path = words.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon <= 0) continue;
      request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    requests_.push_back(std::move(request));
    connection.answering = static_cast<int>(requests_.size()) - 1;
    maxInFlight_ = std::max(maxInFlight_, ++inFlight_);

    if (delayMs_ > 0) {
      QTimer::singleShot(delayMs_, socket, [this, socket] { Answer(socket); });
    } else {
      Answer(socket);
    }
  }

  void Answer(QTcpSocket* socket) {
    auto found = connections_.find(socket);
    if (found == connections_.end() || found->second.answering < 0) return;
    ServedRequest& request = requests_[found->second.answering];
    found->second.answering = -1;
    --inFlight_;

    static const QRegularExpression tilePath(QStringLiteral("^/(\\d+)/(\\d+)/(\\d+)\\.png$"));
    const QRegularExpressionMatch tile = tilePath.match(QString::fromUtf8(request.path));
    QByteArray head;
    QByteArray body;
    if (request.method != "GET" || !tile.hasMatch() || notFound_.contains(request.path)) {
      request.status = 404;
      head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n";
      body = "no such tile\n";
    } else if (garbage_.contains(request.path)) {
      request.status = 200;
      head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n";
      body = "<html>this is no tile</html>";
    } else {
      const QByteArray etag = "\"" + tile.captured(1).toUtf8() + "-" + tile.captured(2).toUtf8() +
                              "-" + tile.captured(3).toUtf8() + "\"";
      const bool unchanged = etags_ && request.Header("If-None-Match") == etag;
      request.status = unchanged ? 304 : 200;
      head = unchanged ? "HTTP/1.1 304 Not Modified\r\n" : "HTTP/1.1 200 OK\r\n";
      if (!unchanged) {
        head += "Content-Type: image/png\r\n";
        body =
            TilePng(tile.captured(1).toInt(), tile.captured(2).toInt(), tile.captured(3).toInt());
      }
      if (etags_) head += "ETag: " + etag + "\r\n";
      if (!cacheControl_.isEmpty()) head += "Cache-Control: " + cacheControl_ + "\r\n";
    }
    // A 304 has no body and says nothing of one.
    if (request.status != 304)
      head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    socket->write(head + "\r\n" + body);
    ServeNext(socket);
  }

  quint16 port_ = 0;
  std::map<QTcpSocket*, Connection> connections_;
  std::vector<ServedRequest> requests_;
  int opened_ = 0;
  int inFlight_ = 0;
  int maxInFlight_ = 0;
  int maxConnections_ = 0;
  int delayMs_ = 0;
  QByteArray cacheControl_;
  bool etags_ = false;
  std::set<QByteArray> notFound_;
  std::set<QByteArray> garbage_;
  // Last, so that it goes first: its sockets go with it while the rest is still there.
  QTcpServer server_;
};

}  // namespace orv::test

/*
 * Runs a port either as a recording source or as a playback destination. OpenDevice picks how to
 * open it: through the own virtual port's opener, through the built-in GPS candidates, or through
 * OpenPort. It keeps the name that actually answered in openedPortName_, which later reports and
 * recorded heads use. Recording pairs ReceiveSentences, which hands lines to the recorder, with a
 * keep-alive thread. Playback drains the port with ReceiveSentences (except on the own virtual
 * port) and writes bursts through WriteOrReport.
 */
#include "comm/serial_link.h"

#include "comm/port_names.h"
#include "comm/sentence_cutter.h"
#include "nmea/proprietary_lines.h"
#include "platform/system_error.h"

namespace orv {
namespace {

constexpr size_t kReadBlock = 512;

}  // namespace

SerialLink::SerialLink(Navigator& navigator, Prompter& prompter) : CommLink(navigator, prompter) {}

SerialLink::~SerialLink() {
  Stop();
}

int SerialLink::SetPortName(std::string_view name) {
  std::string stored = StoredPortName(name);
  // The stored forms are compared, so "COM12:" and "$device\COM12:" count as the same name and
  // give 0.
  if (stored == portName_) return 0;
  portName_ = std::move(stored);
  return 1;
}

void SerialLink::SetTiming(const SerialLinkTiming& timing) {
  timing_ = timing;
  playback_.SetPacing({timing.burstPeriod, timing.routeSentencePause});
}

bool SerialLink::IsOwnVirtualPort() const {
  // With number 3, this is true only for the port name "COM3:"; -1 never matches.
  return virtualPortNumber_ >= 0 && portName_ == VirtualPortName(virtualPortNumber_);
}

std::unique_ptr<ByteStream> SerialLink::OpenDevice() {
  if (portName_.empty()) return nullptr;
  int error = 0;
  const bool ownPort = IsOwnVirtualPort();
  std::unique_ptr<ByteStream> stream;
  std::string problem;
  // For the built-in GPS this becomes the candidate that answered, such as "modem:" when gpsd did
  // not.
  std::string opened = portName_;
  if (ownPort && virtualPortOpener_) {
    stream = virtualPortOpener_(virtualPortNumber_, error);
  } else if (builtInGps_) {
    BuiltInGpsStream builtIn = OpenBuiltInGps(portName_, error, &problem);
    stream = std::move(builtIn.stream);
    opened = std::move(builtIn.portName);
  } else {
    // Without a virtual port opener, the own port is opened as a plain device, for writing only.
    stream = OpenPort(portName_, ownPort ? PortAccess::kWriteOnly : PortAccess::kReadWrite, error,
                      &problem);
  }
  if (!stream) {
    // A source that can say more (which modem, what to do) says it under the port's name.
    ReportSystemError(prompter_, kCreateFileOperation,
                      problem.empty() ? portName_ : portName_ + "\n" + problem, error);
    return nullptr;
  }
  // Set only on success, so a failed open leaves the name of the last open that worked.
  openedPortName_ = std::move(opened);
  return stream;
}

bool SerialLink::StartRecording() {
  return Start({[this] { ReceiveSentences(true); }, kReceiveThreadFailedText},
               {[this] { KeepAlive(); }, kSendThreadFailedText}, true);
}

// DrainSerialPortProc and SendToSerialPortReceiverProc.
bool SerialLink::StartPlayback() {
  const bool ownPort = IsOwnVirtualPort();
  return StartDestination(
      {[this, ownPort] {
         // The own virtual port is opened for writing only.
         if (!ownPort) ReceiveSentences(false);
       },
       kReceiveThreadFailedText},
      [this](std::string_view bytes) { return WriteOrReport(bytes); }, kSendThreadFailedText);
}

// RecvFromSerialPortReceiverProc when handing over, DrainSerialPortProc
// when not.
void SerialLink::ReceiveSentences(bool handOver) {
  const std::string& port = openedPortName_;
  if (handOver && recorder_.IsRecording()) recorder_.WriteHead(port);
  SentenceCutter cutter;
  char block[kReadBlock];
  while (receiveRun_.IsSet()) {
    const IoResult read = stream_->Read(block, sizeof block);
    // Woken to stop: end quietly, without reporting.
    if (read.status == IoStatus::kStopped) return;
    if (read.status == IoStatus::kEnded) {
      // The last line of a file has no "$" after it to complete it.
      const std::optional<std::string_view> line = cutter.Feed('$');
      if (line) NoteLine(*line);
      if (line && handOver) recorder_.HandleLine(*line, port);
      NoteDeviceGone();
      return;
    }
    if (read.status == IoStatus::kFailed) {
      NoteDeviceGone();
      // A drained destination just stops reading; its writes report.
      if (handOver && receiveRun_.IsSet()) {
        ReportSystemError(prompter_, kReadFileOperation, port, read.error);
      }
      return;
    }
    NoteBytes(read.bytes);
    for (size_t i = 0; i < read.bytes; ++i) {
      if (!receiveRun_.IsSet()) return;
      const std::optional<std::string_view> line = cutter.Feed(block[i]);
      if (line) NoteLine(*line);
      // When the recorder refuses a line, receiving ends.
      if (line && handOver && !recorder_.HandleLine(*line, port)) return;
    }
  }
}

// KeepAliveSerialPortProc.
void SerialLink::KeepAlive() {
  // A stream that takes no receiver commands still waits out each period but writes nothing. With
  // the default timing there are 20 ticks of 500 ms, so a line goes out every 10 s.
  const bool sends = stream_->TakesReceiverCommands();
  const std::string line = PlaceholderLine();
  while (sendRun_.IsSet()) {
    if (sends && stream_->Write(line).status != IoStatus::kDone) return;
    for (int tick = 0; tick < timing_.keepAliveTicks; ++tick) {
      // Sleeping in short ticks lets a stop end the thread within one tick; a false from SleepFor
      // ends it.
      if (!sendRun_.SleepFor(timing_.keepAliveTick)) return;
    }
  }
}

bool SerialLink::WriteOrReport(std::string_view bytes) {
  const IoResult written = stream_->Write(bytes);
  // Only kFailed is reported; a stopped write also returns false, but silently.
  if (written.status == IoStatus::kFailed) {
    ReportSystemError(prompter_, kWriteFileOperation, openedPortName_, written.error);
  }
  return written.status == IoStatus::kDone;
}

}  // namespace orv

#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace orv::ui {

// The demo drive: a recorded log fed into a pseudo-terminal at the pace it
// was recorded (one second for each new fix time), so the program records
// from the terminal's other end exactly as from a receiver on a serial port.
class DemoFeeder {
 public:
  DemoFeeder() = default;
  ~DemoFeeder();
  DemoFeeder(const DemoFeeder&) = delete;
  DemoFeeder& operator=(const DemoFeeder&) = delete;

  // Opens the terminal pair and starts feeding `logPath`; false (with errno
  // in `error`) when the log or the terminal cannot be opened.
  bool Start(const std::string& logPath, int& error, double secondsPerFix = 1.0);
  void Stop();
  // The device the program records from.
  const std::string& PortPath() const { return portPath_; }
  bool Finished() const { return finished_.load(); }

 private:
  void Feed(std::string log, double secondsPerFix);

  int master_ = -1;
  int keepOpen_ = -1;  // the device side, held so the feeder never sees a hang-up
  std::string portPath_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
};

// The fix time ("hhmmss") of a GGA, RMC or GLL sentence; empty for others.
std::string FixTimeOfSentence(const std::string& line);

}  // namespace orv::ui

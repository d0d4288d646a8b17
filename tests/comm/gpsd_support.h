#pragma once

#include <sys/types.h>

#include <string>

namespace orv::test {

// A listening loopback socket on a port the kernel picked; -1 on failure.
int ListenOnLoopback(int& port);

// The real gpsd (from Debian's package) reading `receiverPath` as its
// receiver, listening on a free loopback port; ended with the object.
class GpsdProcess {
 public:
  // `controlSocket` is a path for gpsd's control socket in the test's folder.
  GpsdProcess(const std::string& receiverPath, const std::string& controlSocket);
  ~GpsdProcess();
  GpsdProcess(const GpsdProcess&) = delete;
  GpsdProcess& operator=(const GpsdProcess&) = delete;

  static bool Installed();
  bool Started() const { return pid_ > 0; }
  // "gpsd://127.0.0.1:PORT", the port name the program opens.
  const std::string& Address() const { return address_; }
  // Waits until gpsd takes connections; false when it did not come up.
  bool WaitUntilListening() const;

 private:
  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace orv::test

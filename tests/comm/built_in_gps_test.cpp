#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "comm/port_names.h"
#include "geoclue_mock.h"
#include "modem_location_mock.h"
#include "shared_system_bus.h"
#include "test_folder.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// A loopback TCP socket: listening it stands in for gpsd, which takes the connection and
// the watch command; closed, no gpsd answers at its address.
class LoopbackPort {
 public:
  explicit LoopbackPort(bool listen) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    if (listen) {
      ::listen(fd_, 4);
    } else {
      close(fd_);
      fd_ = -1;
    }
  }
  ~LoopbackPort() {
    if (fd_ >= 0) close(fd_);
  }
  std::string Address() const { return "gpsd://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class BuiltInGpsTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = test::MissingDbusTools(); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
    ASSERT_FALSE(test::SystemBusAddress().empty()) << "the private bus did not start";
    folder_ = test::FreshTestFolder("orv-built-in-gps");
  }
  void TearDown() override {
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  // The port name the built-in GPS is reached by; empty when none answers.
  std::string Answering(const std::string& gpsd) {
    int error = 0;
    std::string problem;
    const BuiltInGpsStream opened = OpenBuiltInGps(gpsd, error, &problem);
    EXPECT_EQ(opened.stream == nullptr, opened.portName.empty());
    return opened.portName;
  }

  fs::path folder_;
};

// gpsd first, then a modem's GPS, then GeoClue: each is taken only while those before it
// do not answer.
TEST_F(BuiltInGpsTest, TakesTheFirstWayThatAnswers) {
  const LoopbackPort noGpsd(false);
  test::GeoclueMock geoclue(test::SystemBusAddress(), folder_ / "geoclue");
  ASSERT_EQ(geoclue.Start("\"interval\": 1.0"), "");
  EXPECT_EQ(Answering(noGpsd.Address()), "geoclue:");

  test::LocationMock modem(test::SystemBusAddress(), folder_ / "modem");
  ASSERT_EQ(modem.Start("\"interval\": 1.0"), "");
  EXPECT_EQ(Answering(noGpsd.Address()), "modem:");

  const LoopbackPort gpsd(true);
  EXPECT_EQ(Answering(gpsd.Address()), gpsd.Address());
}

TEST_F(BuiltInGpsTest, WhenNoneAnswersEachIsNamedWithWhy) {
  const LoopbackPort noGpsd(false);
  int error = 0;
  std::string problem;
  const BuiltInGpsStream opened = OpenBuiltInGps(noGpsd.Address(), error, &problem);
  EXPECT_EQ(opened.stream, nullptr);
  EXPECT_NE(error, 0);
  EXPECT_EQ(problem.rfind("no built-in GPS answers:\n" + noGpsd.Address() + " ", 0), 0u) << problem;
  EXPECT_NE(problem.find("\nmodem: "), std::string::npos) << problem;
  EXPECT_NE(problem.find("\ngeoclue: GeoClue is not running"), std::string::npos) << problem;
}

}  // namespace
}  // namespace orv

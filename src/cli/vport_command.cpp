/*
 * Registers or unregisters one of the program's virtual serial ports, prints its status, or feeds
 * a track file to it. Each run reads the configured port and stored service handle from the
 * default settings store and compares them with what HostServiceRegistry reports for the port's
 * host. Feed loads the track first, waits for a program to open the port's reader, then opens the
 * writer endpoint. It sends one playback burst per ReplaySteps step, optionally paced, and closes
 * the descriptor on each path once it is open.
 */
#include "cli/vport_command.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>

#include "app/navigator.h"
#include "app/playback_burst_writer.h"
#include "app/settings_model.h"
#include "cli/replay_steps.h"
#include "cli/stream_prompter.h"
#include "cli/track_command_support.h"
#include "platform/qt_settings_store.h"
#include "platform/settings_store_paths.h"
#include "vserial/host_service_registry.h"
#include "vserial/virtual_port_registration.h"
#include "vserial/virtual_port_writer.h"

namespace orv::cli {
namespace {

const Command kVport{"vport", kVportSummary, kVportUsage, RunVportCommand};

constexpr long long kMaxSteps = 100'000'000;
// Feed's bounds allow at most an hour between bursts and a day of waiting. They keep the timeout
// in milliseconds within an int: 86400 s gives 86,400,000 ms.
constexpr long long kMaxIntervalMs = 3'600'000;
constexpr long long kDefaultTimeoutS = 10;
constexpr long long kMaxTimeoutS = 86'400;

std::string OpenText(bool open) {
  return open ? "open" : "closed";
}

// A port outside the virtual range prints as none without asking the registry. A missing stored
// handle prints as 0.
void PrintStatus(SettingsModel& settings, HostServiceRegistry& registry, Io& io) {
  const std::int32_t port = settings.Int(SettingId::kVSerialPort);
  const std::uint32_t handle = settings.StoredDword(SettingId::kServiceHandle).value_or(0);
  if (port < kFirstVirtualPort || port > kLastVirtualPort) {
    io.out << "port: none\nhandle: " << handle << "\n";
    return;
  }
  const VirtualPortStatus status = registry.Status(port);
  io.out << "port: " << VirtualPortDeviceName(port) << "\n"
         << "handle: " << handle << "\n"
         << "device: " << status.files.device << "\n"
         << "writer endpoint: " << status.files.writer << "\n";
  if (!status.hostRunning) {
    io.out << "host: not running\n";
    return;
  }
  // A host registered under a handle other than the stored one is still reported as running, with
  // a note.
  io.out << "host: running, pid " << status.host.pid
         << (status.handle == handle ? "" : ", registered under another handle") << "\n"
         << "reader: " << OpenText(status.state.readerOpen) << "\n"
         << "writer: " << OpenText(status.state.writerOpen) << "\n";
}

int Feed(const Args& args, SettingsModel& settings, Io& io) {
  std::string path;
  long long intervalMs = 0, steps = 0, timeoutS = kDefaultTimeoutS;
  // args[0] is the word feed itself, so the options start at index 1.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--interval-ms" || arg == "--steps" || arg == "--timeout-s") {
      if (i + 1 == args.size()) return UsageError(kVport, arg + " needs a value", io);
      const std::string& value = args[++i];
      // --interval-ms accepts 0, which sends bursts back to back. --steps and --timeout-s need at
      // least 1.
      const bool ok = arg == "--steps" ? ParseIntegerArg(value, 1, kMaxSteps, steps)
                      : arg == "--timeout-s"
                          ? ParseIntegerArg(value, 1, kMaxTimeoutS, timeoutS)
                          : ParseIntegerArg(value, 0, kMaxIntervalMs, intervalMs);
      if (!ok) return UsageError(kVport, arg + " has a bad value: '" + value + "'", io);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError(kVport, "unknown option '" + arg + "'", io);
    } else if (!path.empty()) {
      return UsageError(kVport, "only one FILE may be given", io);
    } else {
      path = arg;
    }
  }
  if (path.empty()) return UsageError(kVport, "feed needs a FILE", io);

  // The port is checked before the file is loaded, so a missing configuration fails without
  // reading FILE.
  const std::int32_t port = settings.Int(SettingId::kVSerialPort);
  if (port < kFirstVirtualPort || port > kLastVirtualPort) {
    io.err << "orvelle-cli vport: no virtual serial port is configured\n";
    return kExitFailure;
  }
  Navigator navigator;
  if (LoadTrackFile(path, navigator, io) == LoadStatus::kNotOpened) return kExitFailure;

  // What is written before a reader opens the port is dropped at its open.
  const int timeoutMs = static_cast<int>(timeoutS * 1000);
  if (!WaitForVirtualPortReader(port, timeoutMs)) {
    io.err << "orvelle-cli vport: no program opened " << VirtualPortDeviceName(port) << " within "
           << timeoutS << " s; nothing was written\n";
    return kExitFailure;
  }
  const int fd = OpenVirtualPortWriter(port);
  if (fd < 0) {
    // errno is saved before any output, which could overwrite it.
    const int error = errno;
    io.err << "orvelle-cli vport: " << VirtualPortDeviceName(port)
           << " cannot be opened for writing: " << std::strerror(error) << "\n";
    return kExitFailure;
  }
  Track& track = navigator.Recorded();
  // Feeding always plays forward, unpaused, at speed zoom 1, whatever playback the track was
  // loaded with.
  track.SetPlayback({kPlaybackPlaying, kPlaybackForward, 1});
  PlaybackBurstWriter writer;
  std::string burst;
  long long written = 0;
  auto next = std::chrono::steady_clock::now();
  ReplaySteps replay(track);
  for (;;) {
    bool moved = false;
    const TrackPoint point = replay.Next(moved);
    // With no step count, the run ends once the cursor stays put. With a count, the last point
    // repeats until the count is reached.
    if (steps == 0 && !moved) break;  // the last point has gone out
    writer.WriteBurst(point, burst);
    if (!WriteToVirtualPort(fd, burst.data(), burst.size(), timeoutMs)) {
      const int error = errno;
      // ETIMEDOUT marks a reader that is open but took nothing in time, which is distinct from
      // other write errors. `written` counts only bursts that went out whole.
      if (error == ETIMEDOUT) {
        io.err << "orvelle-cli vport: the reader of " << VirtualPortDeviceName(port)
               << " took nothing for " << timeoutS << " s; " << written << " bursts were written\n";
      } else {
        io.err << "orvelle-cli vport: writing to " << VirtualPortDeviceName(port)
               << " failed after " << written << " bursts: " << std::strerror(error) << "\n";
      }
      close(fd);
      return kExitFailure;
    }
    ++written;
    if (steps != 0 && written == steps) break;
    if (intervalMs > 0) {
      // The schedule advances from the first burst's time, not from the end of each sleep, so
      // write time does not accumulate. At 1000 ms, bursts go out at 0, 1, 2 s and so on. A late
      // write makes sleep_until return at once so the schedule is caught up.
      next += std::chrono::milliseconds(intervalMs);
      std::this_thread::sleep_until(next);
    }
  }
  close(fd);
  io.out << written << " bursts written to " << VirtualPortDeviceName(port) << "\n";
  return kExitOk;
}

}  // namespace

// Settings, registry and registration are built before the subcommand is looked at, so every
// subcommand works from the same stored state.
int RunVportCommand(const Args& args, Io& io) {
  if (args.empty()) return UsageError(kVport, "missing subcommand", io);
  const std::string& sub = args[0];
  QtSettingsStore store(DefaultSettingsFilePaths());
  SettingsModel settings(store);
  HostServiceRegistry registry;
  StreamPrompter prompter(io.err);
  VirtualPortRegistration registration(settings, registry, prompter);

  if (sub == "register" || sub == "unregister") {
    // -1 stands for no port: unregister keeps it, and register overwrites it with the parsed
    // number.
    long long number = -1;
    if (sub == "register") {
      if (args.size() != 2 ||
          !ParseIntegerArg(args[1], kFirstVirtualPort, kLastVirtualPort, number)) {
        return UsageError(kVport, "register needs a port number from 0 to 9", io);
      }
    } else if (args.size() != 1) {
      return UsageError(kVport, "unregister takes no arguments", io);
    }
    const std::int32_t configured = settings.Int(SettingId::kVSerialPort);
    const std::uint32_t handle = settings.StoredDword(SettingId::kServiceHandle).value_or(0);
    // Choosing the port that is already configured and running changes nothing.
    const bool unchanged =
        number == configured && (number == -1 || (registry.Status(configured).hostRunning &&
                                                  registry.Status(configured).handle == handle));
    if (!unchanged) registration.Change(static_cast<std::int32_t>(number));
    PrintStatus(settings, registry, io);
    // Unregistering always succeeds. Registering succeeds only if the port's host is running
    // afterwards, which is asked of the registry again after the change.
    if (number == -1) return kExitOk;
    return registry.Status(static_cast<int>(number)).hostRunning ? kExitOk : kExitFailure;
  }
  if (sub == "status") {
    if (args.size() != 1) return UsageError(kVport, "status takes no arguments", io);
    PrintStatus(settings, registry, io);
    return kExitOk;
  }
  // Feed receives the whole argument list and skips the subcommand word itself.
  if (sub == "feed") return Feed(args, settings, io);
  return UsageError(kVport, "unknown subcommand '" + sub + "'", io);
}

}  // namespace orv::cli

#pragma once

// A recording as the program's "Record from" makes it: a serial link of its own, recording
// into a test folder, with a prompter that keeps what the link reports.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/navigator.h"
#include "comm/serial_link.h"
#include "platform/scripted_prompter.h"

namespace orv::test {

struct LinkRecording {
  Navigator navigator;
  ScriptedPrompter prompter;
  SerialLink link{navigator, prompter};

  LinkRecording(std::string_view port, const std::filesystem::path& folder) {
    link.Recorder().SetFolderFinder([folder] { return std::optional(folder.string()); });
    link.SetPortName(port);
  }

  std::string FirstReport() const {
    const std::vector<Prompt> asked = prompter.Asked();
    return asked.empty() ? std::string() : asked.front().text;
  }
};

}  // namespace orv::test

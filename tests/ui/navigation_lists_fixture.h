#pragma once

// The list windows' fixture and the reading of the database file they save,
// shared by the tests of the waypoint and route lists.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/settings_model.h"
#include "nav/navigation_database.h"
#include "platform/scripted_prompter.h"
#include "platform/settings_store_memory.h"
#include "test_folder.h"
#include "ui/frame/application.h"

namespace orv::ui {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

// What a saved database file holds, read back from its sentences.
struct SavedFile {
  Names waypoints;                           // WPL names in file order
  std::map<std::string, std::string> wpl;    // name -> "lat,N,lon,E"
  std::map<std::string, std::string> wpd;    // name -> description
  std::map<std::string, Names> routes;       // name -> waypoint names
  std::map<std::string, std::string> types;  // name -> "C", "W" or ""
};

// The fields of a sentence before its checksum, empty ones included.
inline std::vector<std::string> Fields(const std::string& line) {
  const size_t star = line.find('*');
  if (star == std::string::npos) return {};
  std::vector<std::string> fields(1);
  for (const char c : line.substr(0, star)) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

inline SavedFile ParseSaved(const std::string& text) {
  SavedFile saved;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> f = Fields(line);
    if (f.empty()) continue;
    if (f[0] == "$GPWPL" && f.size() == 6) {
      saved.waypoints.push_back(f[5]);
      saved.wpl[f[5]] = f[1] + "," + f[2] + "," + f[3] + "," + f[4];
    } else if (f[0] == "$POVRWPD" && f.size() == 3) {
      saved.wpd[f[1]] = f[2];
    } else if (f[0] == "$GPRTE" && f.size() >= 5) {
      if (f[2] == "1") saved.routes[f[4]].clear();
      saved.types[f[4]] = f[3];
      for (size_t i = 5; i < f.size(); ++i) saved.routes[f[4]].push_back(f[i]);
    }
  }
  return saved;
}

inline LatLong At(double latitude, double longitude) {
  LatLong position;
  position.SetDegrees(latitude, longitude);
  return position;
}

// Runs `command` and answers the modal dialog it opens with `fill`; false
// when no dialog came up.
inline bool WithModal(const std::function<void(QDialog&)>& fill,
                      const std::function<void()>& command) {
  QObject guard;  // a dialog that never opens leaves no answer behind
  bool answered = false;
  QTimer::singleShot(0, &guard, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    answered = true;
    fill(*dialog);
  });
  command();
  return answered;
}

// The list windows over a fresh database in their own documents folder.
class NavigationListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("orv-ui-navlists");
    ASSERT_TRUE(app_.StartDatabase(folder_.string()));
    app_.databaseFile().WaitForLoad();
  }
  void TearDown() override {
    app_.Close();
    fs::remove_all(folder_);
  }

  NavigationDatabase& Db() { return app_.database(); }
  void AddWaypoints(const std::vector<std::pair<std::string, LatLong>>& waypoints) {
    for (const auto& [name, position] : waypoints) {
      ASSERT_TRUE(Db().AppendWaypoint(Waypoint(name, position)));
    }
  }
  void AddRoute(const std::string& name, Names names) {
    ASSERT_TRUE(Db().AppendRoute(Route(name, std::move(names))));
  }
  Names DbWaypoints() {
    Names names;
    for (const Waypoint& waypoint : Db().Contents().waypoints) names.push_back(waypoint.Name());
    return names;
  }
  Names DbRoute(const std::string& name) {
    const std::optional<Route> route = Db().RouteAt(Db().FindRoute(name));
    return route ? route->WaypointNames() : Names{"<no route " + name + ">"};
  }
  // Writes the database as the program does and reads the file back.
  SavedFile Saved() {
    EXPECT_TRUE(app_.databaseFile().Save());
    return ParseSaved(test::ReadWholeFile(folder_ / "NaviStor7.ovr"));
  }
  std::vector<std::string> AskedTexts() const {
    std::vector<std::string> texts;
    for (const Prompt& prompt : prompter_.Asked()) texts.push_back(prompt.text);
    return texts;
  }

  static QAction* Command(QWidget& window, const char* name) {
    auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
  static void Trigger(QWidget& window, const char* name) {
    QAction* action = Command(window, name);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
  }
  static QTableView& Table(QWidget& window, const char* name) {
    auto* table = window.findChild<QTableView*>(QString::fromLatin1(name));
    EXPECT_NE(table, nullptr) << name;
    return *table;
  }
  static std::string Cell(QTableView& table, int row, int column) {
    return table.model()->index(row, column).data().toString().toStdString();
  }
  static std::string Label(QWidget& window, const char* name) {
    auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
    EXPECT_NE(label, nullptr) << name;
    return label != nullptr ? label->text().toStdString() : std::string();
  }

  fs::path folder_;
  ScriptedPrompter prompter_;
  MemorySettingsStore store_;
  Application app_{prompter_, store_};
};

}  // namespace orv::ui

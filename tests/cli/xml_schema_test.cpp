// Every kind of document the program writes, checked by xmllint against the published GPX 1.1
// and KML 2.2 schemas, as other programs' readers would check it. scripts/setup.sh takes
// those schemas from Debian's archive into .xml-schemas; the gx extension elements are
// declared by tests/data/xml-schemas/kml22gx-subset.xsd.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_folder.h"
#include "track_fixture.h"

namespace orv::cli {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;

// Root of the source tree, set by the build; the schemas, samples and test data are all found
// under it.
const fs::path kSource = ORV_SOURCE_DIR;

// Runs a command, returning its exit status and what it printed on both streams.
std::pair<int, std::string> RunShell(const std::string& command) {
  std::string output;
  // "2>&1" joins the command's error stream to the same pipe, so xmllint's messages reach the text
  // shown on failure.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {-1, "popen failed"};
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  // A command ended by a signal has no exit status and is reported as -1, which any check against
  // 0 treats as failure.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string Quoted(const fs::path& path) {
  // Single quotes keep the shell from splitting a path at spaces or expanding characters in it.
  return "'" + path.string() + "'";
}

class XmlSchema : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path downloaded = kSource / ".xml-schemas";
    for (const char* name :
         {"Topografix_gpx11.xsd", "ogckml22.xsd", "atom-author-link.xsd", "xAL.xsd"}) {
      // The downloaded schemas come from the setup script, so their absence skips the test rather
      // than failing it.
      if (!fs::exists(downloaded / name)) {
        GTEST_SKIP() << (downloaded / name) << " is missing: run scripts/setup.sh";
      }
    }
    // "command -v" exits nonzero when no xmllint is on the PATH.
    if (RunShell("command -v xmllint").first != 0) GTEST_SKIP() << "no xmllint (libxml2-utils)";
    // folder_ is set only after both skip checks, so TearDown's empty check has nothing to remove
    // for a skipped test.
    folder_ = test::FreshTestFolder("orv-xml-schema");
    // The schemas import each other by file name: all of them in one folder.
    schemas_ = folder_ / "schemas";
    fs::create_directories(schemas_);
    // Copies every downloaded file, not just the four checked above, so schemas they import are
    // present too; the folder is fresh, so no copy finds its target taken.
    for (const auto& entry : fs::directory_iterator(downloaded)) {
      fs::copy_file(entry.path(), schemas_ / entry.path().filename());
    }
    fs::copy_file(kSource / "tests/data/xml-schemas/kml22gx-subset.xsd",
                  schemas_ / "kml22gx-subset.xsd");
    // A wrapper schema that only imports the KML 2.2 and gx namespaces, so one --schema argument
    // validates documents using both; its relative schemaLocations resolve inside schemas_.
    std::ofstream(schemas_ / "kml-with-gx.xsd")
        << "<?xml version=\"1.0\"?>\n"
           "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
           "  <xsd:import namespace=\"http://www.opengis.net/kml/2.2\" "
           "schemaLocation=\"ogckml22.xsd\"/>\n"
           "  <xsd:import namespace=\"http://www.google.com/kml/ext/2.2\" "
           "schemaLocation=\"kml22gx-subset.xsd\"/>\n"
           "</xsd:schema>\n";
  }
  void TearDown() override {
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  fs::path In(const std::string& name) const { return folder_ / name; }

  // xmllint's verdict on a document, with its messages when it fails.
  void ExpectValid(const fs::path& document, const char* schema) const {
    // --noout keeps the document from being echoed and --nonet keeps xmllint off the network, so
    // every import must resolve to a file in schemas_.
    const auto [status, output] = RunShell("xmllint --noout --nonet --schema " +
                                           Quoted(schemas_ / schema) + " " + Quoted(document));
    // EXPECT rather than ASSERT: one invalid document is reported and the remaining loop
    // iterations still run.
    EXPECT_EQ(status, 0) << output;
  }

  void Export(const fs::path& track, const fs::path& out, std::vector<std::string> options = {}) {
    std::vector<std::string> args = {"export", track.string(), "-o", out.string()};
    // Extra options follow "-o <out>" on the command line.
    args.insert(args.end(), options.begin(), options.end());
    const auto r = RunCli(args);
    // A failed ASSERT here returns from Export only; the calling test goes on to its next step.
    ASSERT_EQ(r.status, 0) << r.err;
  }

  fs::path folder_;
  fs::path schemas_;
};

// A track to the poles and along the antimeridian, both ways round.
constexpr const char* kEdges =
    "<?xml version=\"1.0\"?>\n"
    "<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<wpt lat=\"90\" lon=\"180\"><name>NORTH</name></wpt>\n"
    "<wpt lat=\"-90\" lon=\"-180\"><name>SOUTH</name></wpt>\n"
    "<wpt lat=\"0\" lon=\"179.9999999\"><name>DATELINE</name></wpt>\n"
    "<rte><name>POLES</name><rtept lat=\"90\" lon=\"180\"><name>NORTH</name></rtept>"
    "<rtept lat=\"-90\" lon=\"-180\"><name>SOUTH</name></rtept></rte>\n"
    "<trk><name>edges</name><trkseg>\n"
    "<trkpt lat=\"89.9999\" lon=\"179.9999\"><time>2024-01-01T00:00:00Z</time></trkpt>\n"
    "<trkpt lat=\"90\" lon=\"180\"><time>2024-01-01T00:00:01Z</time></trkpt>\n"
    "<trkpt lat=\"90\" lon=\"-180\"><time>2024-01-01T00:00:02Z</time></trkpt>\n"
    "<trkpt lat=\"-90\" lon=\"-179.9999\"><time>2024-01-01T00:00:03Z</time></trkpt>\n"
    "</trkseg></trk></gpx>\n";

TEST_F(XmlSchema, EveryKmlWeWriteIsValidKml22) {
  const fs::path drive = kSource / "samples/sample-drive.nmea";
  const testing::TempFile edges("edges.gpx", kEdges);
  // Two tracks times two colorings times two altitude modes gives eight exports, each overwriting
  // track.kml before it is validated; SCOPED_TRACE names the combination in any failure.
  for (const fs::path& track : {drive, fs::path(edges.path())}) {
    for (const char* colored : {"0", "1"}) {
      for (const char* mode : {"1", "2"}) {
        SCOPED_TRACE(track.filename().string() + " colored " + colored + " altitude mode " + mode);
        const fs::path kml = In("track.kml");
        Export(track, kml, {"--colored", colored, "--altitude-mode", mode});
        ExpectValid(kml, "kml-with-gx.xsd");
      }
    }
  }
  // The archive's document.
  const fs::path kmz = In("track.kmz");
  Export(drive, kmz, {"--colored", "1"});
  const fs::path unpacked = In("unpacked");
  // A KMZ is a zip archive; doc.kml extracted from it is the document validated.
  ASSERT_EQ(RunShell("unzip -q -d " + Quoted(unpacked) + " " + Quoted(kmz)).first, 0);
  ExpectValid(unpacked / "doc.kml", "kml-with-gx.xsd");
}

TEST_F(XmlSchema, EveryGpxWeWriteIsValidGpx11) {
  const testing::TempFile edges("edges.gpx", kEdges);
  for (const fs::path& track : {kSource / "samples/sample-drive.nmea", fs::path(edges.path())}) {
    SCOPED_TRACE(track.filename().string());
    const fs::path gpx = In("track.gpx");
    Export(track, gpx);
    ExpectValid(gpx, "Topografix_gpx11.xsd");
  }
  // Waypoints and routes, from the database an import of the edges made.
  const auto imported = RunCli({"import", edges.path(), "--db", folder_.string(), "--no"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  const fs::path places = In("places.gpx");
  const auto r =
      RunCli({"db", "export-gpx", places.string(), "--db", (folder_ / "NaviStor7.ovr").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // Skips the first line of output; the edges track holds three wpt elements and one rte, hence
  // these counts.
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "waypoints: 3\nroutes: 1\n");
  ExpectValid(places, "Topografix_gpx11.xsd");
}

}  // namespace
}  // namespace orv::cli

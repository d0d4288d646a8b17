/*
 * Tests both sides of KMZ handling: SaveTrackAs writing a KMZ or KML file, and ReadLastKmzEntry
 * and FileImporter reading an archive back. minizip's zip and unzip calls and raw zlib deflate
 * build and inspect the archives, including entries whose header states a false uncompressed size.
 * Each test works in its own TempFolder. The save test also points TMPDIR at an empty folder to
 * see that the saver leaves no temporary file. The read tests check that oversized or misdeclared
 * entries are refused without taking memory beyond a given bound.
 */
#include "exchange/kmz_archive.h"

#include <gtest/gtest.h>
#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/navigator.h"
#include "exchange/file_import.h"
#include "exchange/kml_track_save.h"
#include "kml_test_support.h"
#include "nav/navigation_database.h"
#include "platform/scripted_prompter.h"

namespace orv {
namespace {

using testing::FeedFixes;
using testing::ReadBytes;
using testing::TempFolder;

// One entry as unzip reports it: its name, compression method, general-purpose flag bits and
// inflated content.
struct StoredEntry {
  std::string name;
  int method = 0;
  unsigned flag = 0;
  std::string content;
};

// Lists the entries in archive order. An archive that cannot be opened gives an empty list, and an
// entry that cannot be opened is listed with empty content.
std::vector<StoredEntry> ListArchive(const std::string& path) {
  std::vector<StoredEntry> entries;
  unzFile archive = unzOpen64(path.c_str());
  if (archive == nullptr) return entries;
  for (int step = unzGoToFirstFile(archive); step == UNZ_OK; step = unzGoToNextFile(archive)) {
    unz_file_info64 info{};
    char name[512] = {};
    // The name buffer is zeroed and passed as one byte shorter, so the name stays terminated even
    // at full length.
    unzGetCurrentFileInfo64(archive, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
    StoredEntry entry{
        name, static_cast<int>(info.compression_method), static_cast<unsigned>(info.flag), {}};
    if (unzOpenCurrentFile(archive) == UNZ_OK) {
      char buffer[4096];
      // Reading stops at 0, the entry's end, or at a negative error code; what was read before
      // that is kept.
      for (int n; (n = unzReadCurrentFile(archive, buffer, sizeof buffer)) > 0;) {
        entry.content.append(buffer, static_cast<size_t>(n));
      }
      unzCloseCurrentFile(archive);
    }
    entries.push_back(entry);
  }
  unzClose(archive);
  return entries;
}

// An archive made entry by entry, as a hostile or careless maker might.
struct EntrySpec {
  std::string name;
  std::string content;
  // When set, the header claims this size and the data goes in raw.
  std::optional<uLong> claimedSize;
};

// Entries without claimedSize go through minizip's own deflate at level 6. The others are deflated
// here and written raw, so minizip stores the bytes as given and records whatever size the spec
// claims.
void MakeArchive(const std::string& path, const std::vector<EntrySpec>& entries) {
  zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(archive, nullptr);
  for (const EntrySpec& entry : entries) {
    zip_fileinfo info{};
    if (!entry.claimedSize) {
      ASSERT_EQ(zipOpenNewFileInZip(archive, entry.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                    nullptr, Z_DEFLATED, 6),
                ZIP_OK);
      ASSERT_EQ(zipWriteInFileInZip(archive, entry.content.data(),
                                    static_cast<unsigned>(entry.content.size())),
                ZIP_OK);
      ASSERT_EQ(zipCloseFileInZip(archive), ZIP_OK);
      continue;
    }
    // compressBound is zlib's worst-case output size for this input; with 64 bytes more, one
    // deflate call with Z_FINISH has room to reach Z_STREAM_END.
    std::string raw(compressBound(entry.content.size()) + 64, '\0');
    z_stream stream{};
    // Negative window bits produce raw deflate data without the zlib header and trailer, the form
    // in which a zip entry holds its data.
    ASSERT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entry.content.data()));
    stream.avail_in = static_cast<uInt>(entry.content.size());
    stream.next_out = reinterpret_cast<Bytef*>(raw.data());
    stream.avail_out = static_cast<uInt>(raw.size());
    ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    raw.resize(stream.total_out);
    deflateEnd(&stream);
    // The last argument 1 opens the entry for raw data, so minizip does not compress it again;
    // level 9 only goes into the header's flag bits.
    ASSERT_EQ(zipOpenNewFileInZip2(archive, entry.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                   nullptr, Z_DEFLATED, 9, 1),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(archive, raw.data(), static_cast<unsigned>(raw.size())), ZIP_OK);
    // The CRC is that of the real content, so the claimed size is the only false value in the
    // header.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()),
                            static_cast<uInt>(entry.content.size()));
    ASSERT_EQ(zipCloseFileInZipRaw(archive, *entry.claimedSize, crc), ZIP_OK);
  }
  ASSERT_EQ(zipClose(archive, nullptr), ZIP_OK);
}

// One placemark with a point, which an import turns into one waypoint.
constexpr std::string_view kPointDocument =
    "<kml><Document><Placemark><name>Hut</name><Point>"
    "<coordinates>11.5,48.25,0 </coordinates></Point></Placemark></Document></kml>";

// Sets TMPDIR for the lifetime of the object, so that the test sees every
// temporary file the code makes.
class TemporaryFolderOverride {
 public:
  explicit TemporaryFolderOverride(const std::string& folder) {
    // The old value is copied, since a later setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  // Restores the previous TMPDIR, or removes the variable if there was none.
  ~TemporaryFolderOverride() {
    if (old_) {
      setenv("TMPDIR", old_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> old_;
};

// With empty options the save uses default KmlTrackOptions. The single doc.kml entry holds exactly
// what BuildDocument gives for the file name with .kml in place of .kmz.
TEST(KmzSave, ArchiveHoldsOnlyDocKmlDeflatedAndNoTemporaryFileStays) {
  TempFolder out, temporary;
  TemporaryFolderOverride tmpdir(temporary.Path());
  Track track(TrackKind::kRecorded);
  FeedFixes(track, {{48.0, 11.0, 5.0, 100.0}, {48.001, 11.0, 5.0, 100.0}});
  ScriptedPrompter prompter;
  const std::string path = out.File("Trip 1.kmz");

  ASSERT_EQ(SaveTrackAs(track, path, TrackSaveFormat::kKmz, {}, prompter),
            TrackSaveOutcome::kSaved);

  const std::vector<StoredEntry> entries = ListArchive(path);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "doc.kml");
  EXPECT_EQ(entries[0].method, Z_DEFLATED);
  // In the zip flag, bits 1 and 2 mark maximum or fast compression; both clear means a normal
  // level.
  EXPECT_EQ(entries[0].flag & 6u, 0u);  // the mark of the middle levels, 3 to 7
  EXPECT_EQ(entries[0].content,
            KmlTrackWriter(KmlTrackOptions{}).BuildDocument(track, "Trip 1.kml").value());
  // Any temporary file the save made under TMPDIR is gone once SaveTrackAs returns.
  EXPECT_TRUE(std::filesystem::is_empty(temporary.Path()));
  // Success is announced once, as an information prompt that names the saved path.
  ASSERT_EQ(prompter.Asked().size(), 1u);
  EXPECT_EQ(prompter.Asked()[0].text, "The file '" + path +
                                          "' was successfully saved. Please! Use the File "
                                          "Explorer to copy or move the file.");
  EXPECT_EQ(prompter.Asked()[0].caption, "Orvelle Recorder 7 Beta");
  EXPECT_EQ(prompter.Asked()[0].icon, PromptIcon::kInformation);
}

// The KML document's name element is the file name, and with the sixth argument false a successful
// save asks nothing.
TEST(KmzSave, PlainDocumentIsNamedAfterItsFileAndACreateFailureIsReported) {
  TempFolder out;
  Track track(TrackKind::kRecorded);
  ScriptedPrompter prompter;
  const std::string path = out.File("day.kml");
  ASSERT_EQ(SaveTrackAs(track, path, TrackSaveFormat::kKml, {}, prompter, false),
            TrackSaveOutcome::kSaved);
  EXPECT_NE(ReadBytes(path).find("<name>day.kml</name>"), std::string::npos);
  EXPECT_TRUE(prompter.Asked().empty());

  // The file cannot be created in folders that do not exist. The error prompt begins with the
  // failed operation and the system error number, 2 here.
  const std::string unreachable = out.File("no/such/folder/day.kml");
  EXPECT_EQ(SaveTrackAs(track, unreachable, TrackSaveFormat::kKml, {}, prompter),
            TrackSaveOutcome::kFileFailed);
  ASSERT_EQ(prompter.Asked().size(), 1u);
  // rfind from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(prompter.Asked()[0].text.rfind("CreateFile failed\n\nError:(2)\n\n", 0), 0u);
  EXPECT_EQ(prompter.Asked()[0].caption, "Irreparable Error");
}

// One entry name climbs out of the folder with parent steps and the other is an absolute path. The
// importer takes only the last entry, reads it in memory and writes no file under either name, so
// afterwards the folder holds only the archive.
TEST(KmzRead, TakesTheLastEntryInMemoryWhateverItsNameSays) {
  TempFolder folder;
  const std::string zip = folder.File("hostile.kmz");
  const std::string absolute = folder.File("escaped.kml");
  // getpid makes the name unique to this process, so a file left by another run cannot disturb the
  // check.
  MakeArchive(zip, {{"../../orv-zip-slip-" + std::to_string(getpid()), "first", {}},
                    {absolute, std::string(kPointDocument), {}}});

  Navigator navigator;
  NavigationDatabase database;
  ScriptedPrompter prompter;
  FileImporter importer(navigator, database, prompter);
  const ImportReport report = importer.ImportKml(zip);

  EXPECT_TRUE(report.Ok());
  // The single point of the last entry becomes the single waypoint.
  EXPECT_EQ(report.waypoints, std::vector<std::string>{"hostil_0000"});
  EXPECT_FALSE(std::filesystem::exists(absolute));
  const std::filesystem::path parent = std::filesystem::path(folder.Path()).parent_path();
  // Two parent steps from the folder reach its grandparent, which is where an escaped first entry
  // would appear.
  EXPECT_FALSE(
      std::filesystem::exists(parent.parent_path() / ("orv-zip-slip-" + std::to_string(getpid()))));
  EXPECT_EQ(std::vector<std::string>{"hostile.kmz"}, [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.Path())) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }());
}

struct BombCase {
  const char* legend;
  EntrySpec entry;
  KmzReadFailure failure;
};

class KmzBomb : public ::testing::TestWithParam<BombCase> {};

// Each entry inflates to 2 MiB of blanks, twice the 1 MiB bound. An honest header, or one claiming
// nearly 4 GB, is refused as too large. One claiming 100 bytes, which the data outgrows, is
// refused as damaged.
TEST_P(KmzBomb, IsRefusedWhileInflating) {
  TempFolder folder;
  const std::string zip = folder.File("bomb.kmz");
  MakeArchive(zip, {GetParam().entry});
  constexpr uint64_t kBound = 1u << 20;
  const KmzReadResult result = ReadLastKmzEntry(zip, kBound);
  EXPECT_FALSE(result.entry);
  EXPECT_EQ(result.failure, GetParam().failure);

  Navigator navigator;
  NavigationDatabase database;
  ScriptedPrompter prompter;
  FileImporter importer(navigator, database, prompter);
  // The importer gets the same bound. It maps kTooLarge to kArchiveTooLarge and kDamaged to
  // kArchive, and shows no prompt.
  importer.SetMaxArchiveEntryBytes(kBound);
  EXPECT_EQ(importer.ImportKml(zip).failure, GetParam().failure == KmzReadFailure::kTooLarge
                                                 ? ImportReport::Failure::kArchiveTooLarge
                                                 : ImportReport::Failure::kArchive);
  EXPECT_TRUE(prompter.Asked().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, KmzBomb,
                         ::testing::Values(BombCase{"honest header",
                                                    {"doc.kml", std::string(2u << 20, ' '), {}},
                                                    KmzReadFailure::kTooLarge},
                                           BombCase{"header claims 100 bytes",
                                                    {"doc.kml", std::string(2u << 20, ' '), 100},
                                                    KmzReadFailure::kDamaged},
                                           BombCase{
                                               "header claims 4 GB",
                                               {"doc.kml", std::string(2u << 20, ' '), 0xfffffff0u},
                                               KmzReadFailure::kTooLarge}),
                         [](const auto& info) { return std::to_string(info.index); });

// The size an archive's header claims is no reason to take memory beyond the
// bound the entry is read with, not even as room reserved for it.
TEST(KmzRead, ClaimedSizeTakesNoRoomBeyondTheBound) {
  TempFolder folder;
  const std::string zip = folder.File("claims.kmz");
  MakeArchive(zip, {{"doc.kml", std::string(kPointDocument), 0xfffffff0u}});
  constexpr uint64_t kBound = 4096;
  const KmzReadResult result = ReadLastKmzEntry(zip, kBound);
  // The small document is read in full although its header claims nearly 4 GB, and its string
  // never reserved room beyond the 4096-byte bound.
  ASSERT_TRUE(result.entry);
  EXPECT_EQ(result.entry->content, kPointDocument);
  EXPECT_LE(result.entry->content.capacity(), kBound);
}

// Bytes that merely begin like a zip file and a path with no file behind it both count as no
// archive.
TEST(KmzRead, NotAnArchive) {
  TempFolder folder;
  const std::string path = folder.File("x.kmz");
  testing::WriteBytes(path, "PK but not really");
  EXPECT_EQ(ReadLastKmzEntry(path).failure, KmzReadFailure::kNotAnArchive);
  EXPECT_EQ(ReadLastKmzEntry(folder.File("missing.kmz")).failure, KmzReadFailure::kNotAnArchive);
}

}  // namespace
}  // namespace orv

/*
 * Tests the path and disk helpers from platform/file_operations. The first two tests are pure
 * string checks on building tagged names and taking a path's folder. The rest run against a fresh
 * folder made for each test. Each helper that can fail returns a falsy value on success and, on
 * failure, an object holding the errno and the path involved, so the tests assert with
 * ASSERT_FALSE for success and check error against ENOENT, ENOTDIR or ELOOP for failure.
 */
#include "platform/file_operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "test_folder.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// The tag goes before the last dot of the final name only. A dot in a folder (/a.b) does not
// count, a leading-dot name such as .hidden has no extension, and archive.tar.gz splits at its
// last dot. Number 1 adds nothing, while a higher number appends "-N" after the tag, so 2 gives
// "-unread-lines-2".
TEST(FileOperations, TaggedPathsKeepTheExtension) {
  struct Case {
    const char* path;
    int number;
    const char* expected;
  };
  const Case cases[] = {
      {"/home/ann/.config/orvelle/settings.ini", 1,
       "/home/ann/.config/orvelle/settings-unread-lines.ini"},
      {"/home/ann/.config/orvelle/settings.ini", 2,
       "/home/ann/.config/orvelle/settings-unread-lines-2.ini"},
      {"/a.b/settings", 1, "/a.b/settings-unread-lines"},
      {"/a/.hidden", 3, "/a/.hidden-unread-lines-3"},
      {"/a/archive.tar.gz", 1, "/a/archive.tar-unread-lines.gz"},
      {"plain.ini", 1, "plain-unread-lines.ini"},
  };
  for (const Case& c : cases) {
    // Streaming the input path makes a failing row name its own case.
    EXPECT_EQ(TaggedPathBeside(c.path, "-unread-lines", c.number), c.expected) << c.path;
  }
}

TEST(FileOperations, FolderOfAPath) {
  // The folder is never empty: a file at the root gives "/" and a bare name gives ".".
  EXPECT_EQ(FolderOf("/a/b/c.ini"), "/a/b");
  EXPECT_EQ(FolderOf("/c.ini"), "/");
  EXPECT_EQ(FolderOf("c.ini"), ".");
}

// Each test gets its own fresh folder and removes it whole afterwards, so links and files never
// leak into another test.
class FileOperationsOnDisk : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test::FreshTestFolder("orv-file-operations"); }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

// The chain here is absolute to sub/relative to ../file. A relative target is joined to its link's
// folder without normalising, which is why the expected path keeps "sub/..".
TEST_F(FileOperationsOnDisk, FollowsLinksToTheirEnd) {
  std::ofstream(folder_ / "file") << "x";
  fs::create_directory(folder_ / "sub");
  fs::create_symlink("../file", folder_ / "sub" / "relative");
  fs::create_symlink(folder_ / "sub" / "relative", folder_ / "absolute");
  fs::create_symlink("missing", folder_ / "dangling");

  LinkTarget target;
  // A plain file resolves to itself, and throughLink stays false.
  ASSERT_FALSE(FollowLinks((folder_ / "file").string(), target));
  EXPECT_EQ(target.path, (folder_ / "file").string());
  EXPECT_FALSE(target.throughLink);

  ASSERT_FALSE(FollowLinks((folder_ / "absolute").string(), target));
  EXPECT_EQ(target.path, (folder_ / "sub" / ".." / "file").string());
  EXPECT_TRUE(target.throughLink);

  // A dangling link is not an error: it yields its target's path beside the link, with throughLink
  // true.
  ASSERT_FALSE(FollowLinks((folder_ / "dangling").string(), target));
  EXPECT_EQ(target.path, (folder_ / "missing").string());
  EXPECT_TRUE(target.throughLink);

  // A path that does not exist at all also succeeds and yields itself.
  ASSERT_FALSE(FollowLinks((folder_ / "nothing").string(), target));
  EXPECT_EQ(target.path, (folder_ / "nothing").string());
  EXPECT_FALSE(target.throughLink);

  // A link that points to itself never ends, so it is the only case here that fails, reporting
  // ELOOP and the path it started from.
  fs::create_symlink("loop", folder_ / "loop");
  const auto failure = FollowLinks((folder_ / "loop").string(), target);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->error, ELOOP);
  EXPECT_EQ(failure->path, (folder_ / "loop").string());
}

TEST_F(FileOperationsOnDisk, MakesFoldersAndSaysWhyNot) {
  // All missing parents are created in one call.
  EXPECT_FALSE(MakeFolders((folder_ / "a" / "b" / "c").string()));
  EXPECT_TRUE(fs::is_directory(folder_ / "a" / "b" / "c"));
  EXPECT_FALSE(MakeFolders((folder_ / "a" / "b").string())) << "an existing folder is fine";

  std::ofstream(folder_ / "file") << "x";
  // A file standing where the folder should be, either as the target or as a parent, gives
  // ENOTDIR.
  auto failure = MakeFolders((folder_ / "file").string());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->error, ENOTDIR);
  failure = MakeFolders((folder_ / "file" / "below").string());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->error, ENOTDIR);
}

TEST_F(FileOperationsOnDisk, KeepsAFileAsideUnderAFreeName) {
  const fs::path source = folder_ / "settings.ini";
  std::ofstream(source) << "old";
  std::ofstream(folder_ / "settings-unread-lines.ini") << "taken";
  std::string kept;
  // The arguments are the file to keep, the path its new name is built from, the tag, and the
  // output that receives the chosen path. Because the "-unread-lines" name is taken, number 2 is
  // used, and the taken file keeps its contents.
  ASSERT_FALSE(KeepFileAside(source.string(), source.string(), "-unread-lines", kept));
  EXPECT_EQ(kept, (folder_ / "settings-unread-lines-2.ini").string());
  EXPECT_EQ(test::ReadWholeFile(kept), "old");
  EXPECT_EQ(test::ReadWholeFile(folder_ / "settings-unread-lines.ini"), "taken");
  // Named after another path than the file kept (a link's own name).
  ASSERT_FALSE(KeepFileAside(source.string(), (folder_ / "other.ini").string(), "-x", kept));
  // The name follows the second argument, so other.ini with "-x" gives other-x.ini, while the
  // bytes still come from settings.ini.
  EXPECT_EQ(kept, (folder_ / "other-x.ini").string());
  EXPECT_EQ(test::ReadWholeFile(kept), "old");
}

TEST_F(FileOperationsOnDisk, ReadsAndSyncs) {
  // The embedded NUL checks that the file is read to its full length and not cut at the first zero
  // byte.
  std::ofstream(folder_ / "file", std::ios::binary) << std::string("a\0b", 3);
  std::string contents;
  ASSERT_FALSE(ReadFileContents((folder_ / "file").string(), contents));
  EXPECT_EQ(contents, std::string("a\0b", 3));
  const auto missing = ReadFileContents((folder_ / "missing").string(), contents);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->error, ENOENT);
  EXPECT_FALSE(SyncFolder(folder_.string()));
  // Syncing a folder that does not exist returns a failure.
  EXPECT_TRUE(SyncFolder((folder_ / "missing").string()));
}

}  // namespace
}  // namespace orv

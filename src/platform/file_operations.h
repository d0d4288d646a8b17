#pragma once

#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

// File system steps that keep a user's file whole: following the links to
// the file a path names, making and syncing folders, reading a file and
// keeping a file aside under a free name. Every failure names the system
// call's error and the path it was about. Shared by the layers above.
namespace orv {

// Closes a descriptor on every way out of a function.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  int Close() {
    const int result = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// A failed system call: its errno value and the path it concerned.
struct FileFailure {
  int error = 0;
  std::string path;
};

// The folder part of a path: "." when it has none, "/" for a file at the root.
std::string FolderOf(const std::string& path);

// The file a path names once symbolic links are followed.
struct LinkTarget {
  // The path itself when it is no link or names nothing; else the end of
  // its chain of links. That end may not exist (a dangling link).
  std::string path;
  // Whether at least one link was followed.
  bool throughLink = false;
};

// Follows the last component of `path` while it is a symbolic link (a
// relative link target counts from the folder of the link). Fails with
// ELOOP after 40 links, as the kernel does.
std::optional<FileFailure> FollowLinks(const std::string& path, LinkTarget& target);

// Creates `folder` and any missing folders above it (mode 0777 less the
// umask). An existing folder, or a link to one, is fine.
std::optional<FileFailure> MakeFolders(const std::string& folder);

// Flushes a folder's entries to the disk, so that a rename in it lasts.
std::optional<FileFailure> SyncFolder(const std::string& folder);

// The whole content of a file.
std::optional<FileFailure> ReadFileContents(const std::string& path, std::string& out);

// "<folder>/<stem><tag><ext>" for `path` = "<folder>/<stem><ext>", with "-N"
// after the tag from N = 2 on: "settings.ini" → "settings-unread-lines.ini",
// "settings-unread-lines-2.ini", ...
std::string TaggedPathBeside(const std::string& path, std::string_view tag, int number);

// Keeps the regular file `source` as it is now under the first free name
// TaggedPathBeside(namedAfter, tag, 1, 2, ...): a hard link when the file
// system allows one, else a copy synced to the disk. Never replaces another
// file, link or folder. Names the kept file in `kept`.
std::optional<FileFailure> KeepFileAside(const std::string& source, const std::string& namedAfter,
                                         std::string_view tag, std::string& kept);

}  // namespace orv

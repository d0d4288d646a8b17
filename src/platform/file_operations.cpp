#include "platform/file_operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace orv {

namespace {

constexpr int kMostLinksFollowed = 40;
constexpr int kMostKeptNames = 1000;

FileFailure FailureOf(const std::string& path, int error = errno) {
  return FileFailure{error, path};
}

std::optional<FileFailure> ReadLink(const std::string& link, std::string& target) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length < 0) return FailureOf(link);
    if (static_cast<size_t>(length) < buffer.size()) {
      target.assign(buffer.data(), static_cast<size_t>(length));
      return std::nullopt;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<FileFailure> WriteAll(int fd, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return FailureOf(path);
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
  return std::nullopt;
}

// A new file `path` (never an existing one) holding `data`, synced.
// Sets `taken` when the name was in use.
std::optional<FileFailure> WriteNewFile(const std::string& path, std::string_view data,
                                        bool& taken) {
  taken = false;
  // 0600: the settings may hold telephone numbers; a copy is for its owner.
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd.IsOpen()) {
    taken = errno == EEXIST;
    return FailureOf(path);
  }
  std::optional<FileFailure> failure = WriteAll(fd.Get(), data, path);
  if (!failure && ::fsync(fd.Get()) != 0) failure = FailureOf(path);
  if (!failure && fd.Close() != 0) failure = FailureOf(path);
  if (failure) ::unlink(path.c_str());
  return failure;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::optional<FileFailure> FollowLinks(const std::string& path, LinkTarget& target) {
  target = LinkTarget{path, false};
  for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
    struct stat status {};
    // Nothing there (or a folder above it missing): the path names nothing
    // yet, and whoever creates it reports what is wrong.
    if (::lstat(target.path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return std::nullopt;
    }
    if (followed == kMostLinksFollowed) break;
    std::string next;
    if (auto failure = ReadLink(target.path, next)) return failure;
    if (next.empty()) return FailureOf(target.path, ENOENT);
    if (next.front() != '/') {
      const std::string folder = FolderOf(target.path);
      next = (folder == "/" ? "/" : folder + "/") + next;
    }
    target.path = std::move(next);
    target.throughLink = true;
  }
  return FailureOf(path, ELOOP);
}

std::optional<FileFailure> MakeFolders(const std::string& folder) {
  if (folder.empty() || folder == "/" || folder == ".") return std::nullopt;
  if (::mkdir(folder.c_str(), 0777) == 0) return std::nullopt;
  if (errno == ENOENT) {
    if (auto failure = MakeFolders(FolderOf(folder))) return failure;
    if (::mkdir(folder.c_str(), 0777) == 0) return std::nullopt;
  }
  if (errno != EEXIST) return FailureOf(folder);
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return FailureOf(folder);
  if (!S_ISDIR(status.st_mode)) return FailureOf(folder, ENOTDIR);
  return std::nullopt;
}

std::optional<FileFailure> SyncFolder(const std::string& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.IsOpen()) return FailureOf(folder);
  // Some file systems cannot sync a folder; their renames are what they are.
  if (::fsync(fd.Get()) != 0 && errno != EINVAL && errno != EROFS) return FailureOf(folder);
  return std::nullopt;
}

std::optional<FileFailure> ReadFileContents(const std::string& path, std::string& out) {
  // Non-blocking: a named pipe put where a file belongs must not hang the reader.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.IsOpen()) return FailureOf(path);
  out.clear();
  std::vector<char> block(64 * 1024);
  for (;;) {
    const ssize_t got = ::read(fd.Get(), block.data(), block.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return FailureOf(path);
    }
    if (got == 0) return std::nullopt;
    out.append(block.data(), static_cast<size_t>(got));
  }
}

std::string TaggedPathBeside(const std::string& path, std::string_view tag, int number) {
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  // A leading dot starts a hidden name, not an extension.
  const size_t stemEnd = dot != std::string::npos && dot > nameStart ? dot : path.size();
  std::string tagged = path.substr(0, stemEnd);
  tagged += tag;
  if (number > 1) tagged += "-" + std::to_string(number);
  tagged += path.substr(stemEnd);
  return tagged;
}

std::optional<FileFailure> KeepFileAside(const std::string& source, const std::string& namedAfter,
                                         std::string_view tag, std::string& kept) {
  std::optional<std::string> contents;  // read once, when a copy is needed
  for (int number = 1; number <= kMostKeptNames; ++number) {
    kept = TaggedPathBeside(namedAfter, tag, number);
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, kept.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return SyncFolder(FolderOf(kept));
    }
    if (errno == EEXIST) continue;
    // No hard link here (another file system, a file system without them,
    // a file of another user under protected_hardlinks): a copy.
    if (!contents) {
      contents.emplace();
      if (auto failure = ReadFileContents(source, *contents)) return failure;
    }
    bool taken = false;
    std::optional<FileFailure> failure = WriteNewFile(kept, *contents, taken);
    if (taken) continue;
    if (failure) return failure;
    return SyncFolder(FolderOf(kept));
  }
  return FailureOf(kept, EEXIST);
}

}  // namespace orv

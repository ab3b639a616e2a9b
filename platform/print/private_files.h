#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// What a user prints (spooled pages, PDF files) holds names, addresses and amounts: only the
// user may read it, and no one else may steer where it is written. Such a file is made new under
// a temporary name, never opened through a symbolic link or over a file someone left there, and
// takes its own name once it is whole.

namespace qv::print {

// Whether an existing folder is one to write such files into: a real folder, not a symbolic
// link, that belongs to this user and that no other user may write in. False with the reason,
// in words a user understands, when it is not.
[[nodiscard]] bool checkOwnFolder(const std::filesystem::path& folder, std::string* why);

// Makes the folder, and folders above it that are missing, for this user alone (rwx------); a
// folder that is there already is taken when it passes checkOwnFolder.
[[nodiscard]] bool makeOwnFolder(const std::filesystem::path& folder, std::string* why);

// A new file, readable and writable by this user alone, open for writing. It is removed when
// it goes out of scope unless it was kept.
class NewFile {
 public:
  NewFile() = default;
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Makes the file in `folder` under a temporary name. With ownFolderOnly, the folder must also
  // pass checkOwnFolder, checked on the very folder the file is made in.
  [[nodiscard]] bool create(const std::filesystem::path& folder, bool ownFolderOnly,
                            std::string* why);
  // The open file, for a writer that takes a descriptor.
  int handle() const { return fd_; }
  [[nodiscard]] bool write(std::string_view bytes, std::string* why);

  enum class Kept { Yes, NameTaken, No };
  // Closes the file and gives it `name` in its folder. With replace, a file of that name gives
  // way (the name itself goes, never what a link of that name points at); without, a name in
  // use (a link included) is NameTaken and the file stays open under its temporary name.
  [[nodiscard]] Kept keepAs(const std::string& name, bool replace, std::string* why);

 private:
  void discard();
  std::filesystem::path folder_;
  std::string temp_;
  int dir_ = -1;
  int fd_ = -1;
};

}  // namespace qv::print

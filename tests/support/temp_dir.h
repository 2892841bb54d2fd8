// A fresh temporary directory for a test, removed with everything in it;
// and the small file helpers the tests share.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pmdc::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Writes bytes to name in the directory; gives the full path.
  std::string file(const std::string& name, const std::string& bytes) const;
  std::string path(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  std::string read(const std::string& name) const;
  // Names of everything in it, sorted.
  std::vector<std::string> entries() const;

 private:
  std::string path_;
};

// Makes a directory the current one for as long as it lives: the program
// saves and prints where it stands.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::filesystem::path& path);
  ~CurrentDirectory();
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// A temporary directory that is the current one while it lives.
class ScratchDirectory : public TempDir {
 private:
  CurrentDirectory here_{path()};
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace pmdc::testing

// Host libraries loaded when first needed, not at program start: a run that
// never uses one maps none of its shared objects.
#pragma once

#include <dlfcn.h>

#include <optional>
#include <string>

namespace pmdc {

// One library's functions looked up by name. Never closed: the libraries
// keep state for the life of the process.
class RunTimeLibrary {
 public:
  // what: the name a user knows ("SDL2"); soname: the file to load.
  RunTimeLibrary(const char* what, const char* soname) : what_(what), soname_(soname) {}

  // False with the reason in error when the file cannot be loaded.
  bool open(std::string& error) {
    handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (handle_ != nullptr) return true;
    const char* reason = ::dlerror();
    error = "cannot load " + what_ + " (" + (reason ? reason : soname_) + ")";
    return false;
  }

  template <typename Function>
  void bind(const char* name, Function& slot) {
    slot = reinterpret_cast<Function>(::dlsym(handle_, name));
    if (slot == nullptr && missing_.empty()) missing_ = name;
  }

  // False with the reason in error when a bound function was not found.
  bool complete(std::string& error) const {
    if (missing_.empty()) return true;
    error = "cannot load " + what_ + " (" + soname_ + " lacks " + missing_ + ")";
    return false;
  }

 private:
  std::string what_;
  const char* soname_;
  void* handle_ = nullptr;
  std::string missing_;
};

// What load (std::optional<Library>(std::string& error)) gives, taken once
// for the run: later calls get the same library, or the same reason.
template <typename Library, typename Load>
const Library* load_once(Load load, std::string& error) {
  struct Loaded {
    std::optional<Library> library;
    std::string error;
  };
  static const Loaded once = [&load] {
    Loaded result;
    result.library = load(result.error);
    return result;
  }();
  if (!once.library) {
    error = once.error;
    return nullptr;
  }
  return &*once.library;
}

}  // namespace pmdc

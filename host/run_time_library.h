// Host libraries loaded when first needed, not at program start: a run that
// never uses one maps none of its shared objects.
#pragma once

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstddef>
#include <string>

#include "common/result.h"

namespace pmdc {

// Whether the program was linked without the dynamic loader: its headers
// name no interpreter. (However it was started: a dynamically linked one
// run through the loader by hand still names it.)
inline bool linked_statically() {
  bool interpreter = false;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* found) {
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          if (info->dlpi_phdr[i].p_type == PT_INTERP) *static_cast<bool*>(found) = true;
        }
        return 1;  // the program itself comes first: nothing after it
      },
      &interpreter);
  return !interpreter;
}

// One library's functions looked up by name. Never closed: the libraries
// keep state for the life of the process.
class RunTimeLibrary {
 public:
  // what: the name a user knows ("SDL2"); soname: the file to load.
  RunTimeLibrary(const char* what, const char* soname) : what_(what), soname_(soname) {}

  // Fails with the reason when the file cannot be loaded. Bound lazily, as
  // a program linked against the library is: resolving every function of
  // SDL2 and its dozens of dependencies up front took a window's start
  // about 11 ms more processor time, for the few dozen functions it calls.
  Status open() {
    // A statically linked process has no loader to share with a library:
    // the C library loaded beside its own would be a second one.
    if (linked_statically()) {
      return Failure{"cannot load " + what_ + " (" + soname_ +
                     ": this pmdc is linked statically and its dynamically linked companion "
                     "was not found)"};
    }
    handle_ = ::dlopen(soname_, RTLD_LAZY | RTLD_LOCAL);
    if (handle_ != nullptr) return {};
    const char* reason = ::dlerror();
    return Failure{"cannot load " + what_ + " (" + (reason ? reason : soname_) + ")"};
  }

  template <typename Function>
  void bind(const char* name, Function& slot) {
    slot = reinterpret_cast<Function>(::dlsym(handle_, name));
    if (slot == nullptr && missing_.empty()) missing_ = name;
  }

  // Fails with the reason when a bound function was not found.
  Status complete() const {
    if (missing_.empty()) return {};
    return Failure{"cannot load " + what_ + " (" + soname_ + " lacks " + missing_ + ")"};
  }

 private:
  std::string what_;
  const char* soname_;
  void* handle_ = nullptr;
  std::string missing_;
};

// What load (a Result<Library>()) gives, taken once for the run: later
// calls get the same library, or the same reason.
template <typename Library, typename Load>
Result<const Library*> load_once(Load load) {
  static const Result<Library> once = load();
  if (!once) return Failure{once.error()};
  return &*once;
}

}  // namespace pmdc

// Preloaded into the plug-in by the fault_* scenarios (run_scenario.sh
// starts it through a wrapper): the first C++ allocation after the run has
// made its dialog fails with std::bad_alloc, as it does once memory runs
// out. The dialog is built by code of ours between libgimp's calls into
// the plug-in: a throw there must end as a failed call, not as a plug-in
// that dies with the exception.
#include <dlfcn.h>

#include <cstdlib>
#include <new>

namespace {
bool armed = false;
}

extern "C" void* gimp_procedure_dialog_new(void* procedure, void* config, const char* title) {
  using Make = void* (*)(void*, void*, const char*);
  static const auto next = reinterpret_cast<Make>(dlsym(RTLD_NEXT, "gimp_procedure_dialog_new"));
  void* dialog = next(procedure, config, title);
  armed = true;
  return dialog;
}

void* operator new(std::size_t size) {
  if (armed) {
    armed = false;
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

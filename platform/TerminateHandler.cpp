// What the programs do when an exception ends the process (std::terminate): say so, then abort.
//
// The C++ runtime's own handler writes the same line but first makes the exception's type
// readable, and for that it links a whole C++ name demangler into each program (about 46 KB, a
// tenth of the file). Both programs catch every exception at their top level and on every thread
// they start, so this handler only ever runs for a fault of the program; a mangled type name
// (St9bad_alloc) serves the one who reads it. Linked into the programs themselves, this definition
// takes the place of the runtime's.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include <cxxabi.h>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (!type) {
    std::fputs("terminate called without an active exception\n", stderr);
    std::abort();
  }
  std::fputs("terminate called after throwing an instance of ", stderr);
  std::fputs(type->name(), stderr);
  std::fputc('\n', stderr);
  try {
    throw;
  } catch (const std::exception& exception) {
    std::fputs("  what():  ", stderr);
    std::fputs(exception.what(), stderr);
    std::fputc('\n', stderr);
  } catch (...) {
  }
  std::abort();
}

}  // namespace __gnu_cxx

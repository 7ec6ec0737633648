// DllRes: the names of paper feed paths, from the string table of the model's driver library.
#include "settings/DllRes.h"

#include <windows.h>
#include <cstdio>
#include <cstring>
#include "settings/Profile.h"

namespace {

const int kNameBuffer = 1024;

// "PaperPath" and the code as an unsigned 32-bit number, at least four upper-case hex digits.
std::string PaperPathKey(int code) {
  char key[32];
  std::snprintf(key, sizeof key, "PaperPath%4.4X", static_cast<unsigned>(code));
  return key;
}

}  // namespace

DllRes::DllRes(const char* model) : m_strModel(model ? model : "") {
  std::string library = Profile(m_strModel.c_str()).GetString("PrnDll", std::string());
  if (!library.empty()) m_library.LoadResourcesOnly(library.c_str());
}

std::string DllRes::GetPaperPathName(int code) const {
  if (!m_library) return std::string();
  long id = Profile(m_strModel.c_str()).GetNumber(PaperPathKey(code).c_str(), 0);
  // String ids are 16 bits wide; the system would look up a larger one by its low word and
  // answer with some other string.
  if (id < 0 || id > 0xFFFF) return std::string();
  char name[kNameBuffer] = "";
  int length = ::LoadStringA(m_library.get(), static_cast<UINT>(id), name, kNameBuffer);
  if (length <= 0) return std::string();
  return std::string(name, strnlen(name, kNameBuffer - 1));
}

// DllRes: the names of paper feed paths, from the string table of the model's driver library.
#pragma once
#include <string>
#include "platform/Library.h"

// The model's profile names the library ("PrnDll") and, for each paper feed path code, the id
// of its name in that library's string table ("PaperPath%4.4X"). The library is mapped for its
// resources only, so none of its code runs in this process.
class DllRes {
 public:
  explicit DllRes(const char* model);  // UTF-8

  // The display name of a paper feed path code (-1 when a record holds none), as the library
  // stores it, in UTF-8, cut to 1023 characters; empty when there is none.
  std::string GetPaperPathName(int code) const;

 private:
  platform::Library m_library;
  std::string m_strModel;
};

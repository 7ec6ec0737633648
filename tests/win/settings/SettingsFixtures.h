// Test help: a scratch folder of fixture files and entries in the profile store.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// A fresh folder under the temporary folder; removed with its files at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string PathOf(const std::string& name) const { return path_ + "\\" + name; }
  // Writes the bytes exactly as given; returns the file's path.
  std::string Write(const std::string& name, const std::string& bytes);

 private:
  std::string path_;
};

bool FileExists(const std::string& path);

// A name no other test process uses: prefix, process id and a counter.
std::string UniqueName(const char* prefix);

// One model's entry in the profile store (HKLM), removed at the end. Other tests use the same
// key, so only this value is touched.
class StoreEntry {
 public:
  StoreEntry(const std::string& model, const std::string& path);
  ~StoreEntry();
  StoreEntry(const StoreEntry&) = delete;
  StoreEntry& operator=(const StoreEntry&) = delete;

 private:
  std::string model_;
};

// A profile file in a scratch folder for a model of its own, registered in the store; "{model}"
// and "{MODEL}" in the file's bytes stand for the model's name (see WithModel).
class ProfileFixture {
 public:
  explicit ProfileFixture(const std::string& bytes);
  const std::string& model() const { return model_; }
  const std::string& file() const { return file_; }

 private:
  TempFolder folder_;
  std::string model_;
  std::string file_;
  StoreEntry entry_;
};

// Replaces "{model}" in text by model, and "{MODEL}" by model in upper case.
std::string WithModel(std::string text, const std::string& model);

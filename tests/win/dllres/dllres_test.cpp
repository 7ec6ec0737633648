// DllRes with driver libraries of our own: names by paper feed path code, long names, libraries
// that are missing or not named, and a library whose code must never run.
#include <windows.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/Library.h"
#include "settings/DllRes.h"
#include "settings/Profile.h"

namespace {

std::string ProgramFolder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string TempFolder() {
  char path[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, path);
  return path;
}

// A model in the profile store for the life of the object: a profile file with the model's
// section, and the store's value that points at it. Names carry the process id, so runs that
// overlap do not meet.
class TestModel {
 public:
  TestModel(const std::string& tag, const std::string& entries)
      : name_("TrellumDllResTest-" + std::to_string(GetCurrentProcessId()) + "-" + tag),
        file_(TempFolder() + name_ + ".ini") {
    std::ofstream(file_, std::ios::binary) << "[" << name_ << "]\r\n" << entries;
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, Profile::kStoreKey, name_.c_str(), REG_SZ, file_.c_str(),
                    static_cast<DWORD>(file_.size() + 1));
  }
  ~TestModel() {
    RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, Profile::kStoreKey, name_.c_str());
    DeleteFileA(file_.c_str());
  }
  TestModel(const TestModel&) = delete;
  TestModel& operator=(const TestModel&) = delete;

  const char* name() const { return name_.c_str(); }

 private:
  std::string name_;
  std::string file_;
};

// The string ids of TestDriver.rc, mapped from paper feed path codes as a driver's profile does.
const char kPaperPaths[] =
    "PaperPath00AB=201\r\n"
    "PaperPath0005=202\r\n"
    "PaperPathFFFFFFFF=203\r\n"
    "PaperPath0010=0xCA\r\n"  // 202, written in hexadecimal
    "PaperPath0011=204\r\n"
    "PaperPath0013=999\r\n"    // no string with this id
    "PaperPath0014=65737\r\n"  // 0x10000 + 201: not a string id at all
    "PaperPath0020=300\r\n"
    "PaperPath0021=301\r\n";

std::string DriverEntry(const std::string& library) { return "PrnDll=\"" + library + "\"\r\n"; }

std::string Repeat(const std::string& unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

class DllResTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    model_ = new TestModel("full", DriverEntry(ProgramFolder() + "TrellumTestDriver.dll") + kPaperPaths);
  }
  static void TearDownTestSuite() {
    delete model_;
    model_ = nullptr;
  }
  static TestModel* model_;
};

TestModel* DllResTest::model_ = nullptr;

TEST_F(DllResTest, NamesByPaperFeedPathCode) {
  struct Case {
    int code;
    const char* name;
  };
  const Case cases[] = {
      {0xAB, u8"前トラクタ"},  // key PaperPath00AB
      {5, u8"後トラクタ"},     // key PaperPath0005
      {-1, u8"カット紙"},      // key PaperPathFFFFFFFF
      {0x10, u8"後トラクタ"},  // id in hexadecimal
      {0x11, u8"ソフト表紙"},  // trail bytes 0x5C arrive intact
      {0x12, ""},              // no key: id 0, which the library does not hold
      {0x13, ""},              // an id the library does not hold
      {0x14, ""},              // not a 16-bit id: no other string answers for it
      {0xAB0, ""},             // PaperPath0AB0, not PaperPath00AB
  };
  DllRes res(model_->name());
  for (const Case& c : cases) {
    EXPECT_EQ(c.name, res.GetPaperPathName(c.code)) << "code " << c.code;
  }
}

TEST_F(DllResTest, LongNamesAreCutTo1023Characters) {
  DllRes res(model_->name());
  std::string ascii = res.GetPaperPathName(0x20);
  EXPECT_EQ(Repeat("0123456789", 110).substr(0, 1023), ascii);

  // The string table is read as characters: 551 of them fit whole, whatever their bytes in
  // a code page would be (1101 in Shift-JIS).
  std::string kana = res.GetPaperPathName(0x21);
  EXPECT_EQ("x" + Repeat(u8"あいうえお", 110), kana);
}

TEST(DllRes, BareLibraryNameIsFoundBesideTheProgram) {
  TestModel model("bare", DriverEntry("TrellumTestDriver.dll") + kPaperPaths);
  EXPECT_EQ(u8"前トラクタ", DllRes(model.name()).GetPaperPathName(0xAB));
}

// A copy of the test driver under a name of its own, removed with the object.
class DriverCopy {
 public:
  DriverCopy(const std::string& folder, const std::string& tag)
      : name_("TrellumDllResCopy-" + std::to_string(GetCurrentProcessId()) + "-" + tag + ".dll"),
        path_(folder + (folder.back() == '\\' ? "" : "\\") + name_) {
    copied_ = CopyFileA((ProgramFolder() + "TrellumTestDriver.dll").c_str(), path_.c_str(), FALSE) != FALSE;
  }
  ~DriverCopy() { DeleteFileA(path_.c_str()); }
  DriverCopy(const DriverCopy&) = delete;
  DriverCopy& operator=(const DriverCopy&) = delete;

  bool copied() const { return copied_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string path_;
  bool copied_ = false;
};

std::string SystemFolder() {
  char path[MAX_PATH] = "";
  GetSystemDirectoryA(path, MAX_PATH);
  return path;
}

// A bare name is found beside the profile file (the test models' files lie in the temporary
// folder) and in the system folder.
TEST(DllRes, BareLibraryNameIsFoundBesideTheProfileAndInTheSystemFolder) {
  for (const std::string& folder : {TempFolder(), SystemFolder()}) {
    SCOPED_TRACE(folder);
    DriverCopy driver(folder, "found");
    ASSERT_TRUE(driver.copied());
    TestModel model("trusted", DriverEntry(driver.name()) + kPaperPaths);
    EXPECT_EQ(u8"前トラクタ", DllRes(model.name()).GetPaperPathName(0xAB));
  }
}

// Where anybody may put a library, a bare name is never looked for: the current folder and the
// folders of PATH.
TEST(DllRes, BareLibraryNameIsNeverTakenFromTheCurrentFolderOrPath) {
  const std::string folder = TempFolder() + "TrellumDllResCwd-" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  {
    DriverCopy driver(folder, "untrusted");
    ASSERT_TRUE(driver.copied());
    TestModel model("untrusted", DriverEntry(driver.name()) + kPaperPaths);

    char oldFolder[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, oldFolder);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    EXPECT_EQ("", DllRes(model.name()).GetPaperPathName(0xAB)) << "found in the current folder";
    SetCurrentDirectoryA(oldFolder);

    std::vector<char> oldPath(32768);
    DWORD length = GetEnvironmentVariableA("PATH", oldPath.data(), static_cast<DWORD>(oldPath.size()));
    ASSERT_TRUE(SetEnvironmentVariableA("PATH", (folder + ";" + std::string(oldPath.data(), length)).c_str()));
    EXPECT_EQ("", DllRes(model.name()).GetPaperPathName(0xAB)) << "found along PATH";
    SetEnvironmentVariableA("PATH", std::string(oldPath.data(), length).c_str());
  }
  RemoveDirectoryA(folder.c_str());
}

TEST(DllRes, WithoutALibraryEveryNameIsEmpty) {
  TestModel absent("absent", DriverEntry(ProgramFolder() + "NoSuchDriver.dll") + kPaperPaths);
  TestModel empty("empty", DriverEntry("") + kPaperPaths);
  TestModel noEntry("noentry", kPaperPaths);
  const std::string unregistered = "TrellumDllResTest-" + std::to_string(GetCurrentProcessId()) + "-none";
  for (const char* model : {absent.name(), empty.name(), noEntry.name(), unregistered.c_str()}) {
    DllRes res(model);
    for (int code : {0xAB, 5, -1, 0x12}) {
      EXPECT_EQ("", res.GetPaperPathName(code)) << model << " code " << code;
    }
  }
}

TEST(DllRes, NoCodeOfTheDriverLibraryRuns) {
  const std::string trace = "TrellumCodeDriverRan-" + std::to_string(GetCurrentProcessId());
  const std::string library = ProgramFolder() + "TrellumCodeDriver.dll";
  TestModel model("code", DriverEntry(library) + kPaperPaths);
  {
    DllRes res(model.name());
    EXPECT_EQ(u8"前トラクタ", res.GetPaperPathName(0xAB));
    EXPECT_FALSE(platform::Handle(OpenEventA(SYNCHRONIZE, FALSE, trace.c_str())));
  }
  // The trace works: an ordinary load does run the library's entry point.
  std::unique_ptr<HINSTANCE__, decltype(&FreeLibrary)> loaded(LoadLibraryA(library.c_str()), &FreeLibrary);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(platform::Handle(OpenEventA(SYNCHRONIZE, FALSE, trace.c_str())));
}

}  // namespace

// Help and F1 in the dialog: the compiled HTML help beside the program at the dialog's help
// context, or WinHelp where a .HLP file lies beside the program.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <string>
#include <vector>

#include "EndToEnd.h"
#include "TraceSetting.h"
#include "UiDriver.h"
#include "WholeFile.h"
#include "platform/HelpViewer.h"
#include "platform/RegKey.h"
#include "res/resource.h"

namespace {

constexpr DWORD kHelpContext = HID_BASE_RESOURCE + IDD_SELECT_DIALOG;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

// A folder of its own holding a copy of the program with the libraries it loads beside it, so
// that a help file put there changes nothing for the other tests.
class ProgramCopy {
 public:
  ProgramCopy() {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "trellum-help-" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(folder_.c_str(), nullptr);
    const std::string from = FolderOf(BuiltTrellumExe());
    for (const char* name : {"Trellum.exe", "ZQAPI.dll", "TrellumDemoDriver.dll", "Trellum.chm"}) {
      if (::CopyFileA((from + "\\" + name).c_str(), (folder_ + "\\" + name).c_str(), FALSE)) copied_.push_back(name);
    }
  }
  ~ProgramCopy() {
    for (const std::string& name : copied_) ::DeleteFileA((folder_ + "\\" + name).c_str());
    ::RemoveDirectoryA(folder_.c_str());
  }
  bool Holds(const char* name) const { return std::find(copied_.begin(), copied_.end(), name) != copied_.end(); }
  // Puts a file there that the copy's cleanup removes.
  void Add(const char* name, const std::string& content) {
    HANDLE file = ::CreateFileA((folder_ + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    ::CloseHandle(file);
    copied_.push_back(name);
  }
  // Takes a copied file away again.
  void Remove(const char* name) {
    ::DeleteFileA((folder_ + "\\" + name).c_str());
    copied_.erase(std::remove(copied_.begin(), copied_.end(), name), copied_.end());
  }
  std::string Exe() const { return folder_ + "\\Trellum.exe"; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::vector<std::string> copied_;
};

// The support trace named by the user settings while the test runs, put back afterwards.
class HelpTrace {
 public:
  HelpTrace() : path_(NewTempFile()), setting_(path_) {}
  ~HelpTrace() { ::DeleteFileA(path_.c_str()); }
  const std::string& path() const { return path_; }
  // The first trace line that holds part, once it is there (empty after timeoutMs).
  std::string WaitForLine(const std::string& part, DWORD timeoutMs) const {
    std::string found;
    WaitUntil(
        [&] {
          const std::string text = ReadWholeFile(path_);
          size_t at = text.find(part);
          if (at == std::string::npos) return false;
          size_t begin = text.rfind('\n', at);
          begin = begin == std::string::npos ? 0 : begin + 1;
          found = text.substr(begin, text.find('\n', at) - begin);
          return true;
        },
        timeoutMs);
    return found;
  }

 private:
  static std::string NewTempFile() {
    char temp[MAX_PATH];
    char file[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    ::GetTempFileNameA(temp, "hlp", 0, file);
    return file;
  }

  std::string path_;
  TraceSetting setting_;
};

// The windows of help viewers in other processes than ours and the program's, and their
// questions (winhlp32 asks about a file it cannot read), closed at the end of a test.
struct WindowSearch {
  DWORD programId;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectHelpWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  const std::string kind = name;
  const bool helpWindow = kind == "#32770" || kind == "MS_WINHELP" || kind == "HH Parent";
  if (owner != search->programId && owner != ::GetCurrentProcessId() && helpWindow) search->windows.push_back(window);
  return TRUE;
}

std::vector<HWND> ForeignWindows(DWORD programId) {
  WindowSearch search{programId, {}};
  ::EnumWindows(&CollectHelpWindow, reinterpret_cast<LPARAM>(&search));
  return search.windows;
}

class HelpTest : public EndToEndTest {
 protected:
  void SetUp() override {
    ServePrinter(kMixedPrinter, kMixedProfile, kMixedFaults);
    ASSERT_TRUE(copy_.Holds("Trellum.exe") && copy_.Holds("ZQAPI.dll")) << copy_.folder();
  }
  // Starts the copy of the program; its dialog, or null.
  HWND StartCopy() {
    if (!program_.StartFor(printer_, "LPT1:", profile_->model())) return nullptr;
    return program_.WaitForWindow(shown::kDialogCaption, kWindowTimeoutMs);
  }
  // Cancels the dialog and waits for the program's end, answering any question another
  // process's help viewer put up meanwhile.
  void EndProgram(HWND dialog) {
    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    bool ended = WaitUntil(
        [&] {
          for (HWND window : ForeignWindows(program_.Id())) ::PostMessageA(window, WM_CLOSE, 0, 0);
          return program_.HasEnded();
        },
        kWindowTimeoutMs);
    EXPECT_TRUE(ended);
  }

  ProgramCopy copy_;
  HelpTrace trace_;
  TrellumProcess program_{copy_.Exe()};
};

TEST_F(HelpTest, HelpButtonAndF1OpenTheHtmlHelpAtTheDialogsContext) {
  ASSERT_TRUE(copy_.Holds("Trellum.chm"));
  HWND dialog = StartCopy();
  ASSERT_NE(dialog, nullptr);
  const std::string call = "help: HTML Help \"";
  const std::string where = Lower(copy_.folder() + "\\Trellum.chm\", context " + std::to_string(kHelpContext));

  HWND help = ::GetDlgItem(dialog, ID_HELP_BUTTON);
  ASSERT_NE(help, nullptr);
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(ID_HELP_BUTTON, BN_CLICKED), reinterpret_cast<LPARAM>(help));
  std::string line = trace_.WaitForLine(call, kWindowTimeoutMs);
  ASSERT_FALSE(line.empty()) << "Help did not call HTML Help";
  std::printf("trace: %s\n", line.c_str());
  EXPECT_NE(Lower(line).find(where), std::string::npos) << line;
  EXPECT_EQ(trace_.WaitForLine("help: WinHelp", 0), "");

  // F1 on the list, as a user presses it: the same call once more.
  HWND list = ::GetDlgItem(dialog, kListId);
  ::PostMessageA(list, WM_KEYDOWN, VK_F1, 0x003B0001);
  ::PostMessageA(list, WM_KEYUP, VK_F1, 0xC03B0001);
  bool second = WaitUntil(
      [&] {
        const std::string text = ReadWholeFile(trace_.path());
        size_t first = text.find(call);
        return first != std::string::npos && text.find(call, first + 1) != std::string::npos;
      },
      kWindowTimeoutMs);
  EXPECT_TRUE(second) << "F1 did not call HTML Help";
  EndProgram(dialog);
}

TEST_F(HelpTest, AWinHelpFileBesideTheProgramIsOpenedWithWinHelp) {
  copy_.Add("Trellum.HLP", "not a real help file");
  HWND dialog = StartCopy();
  ASSERT_NE(dialog, nullptr);
  HWND help = ::GetDlgItem(dialog, ID_HELP_BUTTON);
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(ID_HELP_BUTTON, BN_CLICKED), reinterpret_cast<LPARAM>(help));
  std::string line = trace_.WaitForLine("help: WinHelp \"", kWindowTimeoutMs);
  ASSERT_FALSE(line.empty()) << "Help did not call WinHelp";
  EXPECT_NE(Lower(line).find(Lower(copy_.folder() + "\\Trellum.HLP\", context " + std::to_string(kHelpContext))),
            std::string::npos)
      << line;
  EXPECT_EQ(trace_.WaitForLine("help: HTML Help", 0), "");
  EndProgram(dialog);
}

TEST_F(HelpTest, HelpWithoutItsFileSaysThatTheFileIsMissing) {
  copy_.Remove("Trellum.chm");
  HWND dialog = StartCopy();
  ASSERT_NE(dialog, nullptr);
  HWND help = ::GetDlgItem(dialog, ID_HELP_BUTTON);
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(ID_HELP_BUTTON, BN_CLICKED), reinterpret_cast<LPARAM>(help));
  // A message box of the program's, over its dialog, names the file it looked for.
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (HWND window : TopLevelWindowsOf(program_.Id())) {
          if (window != dialog && ClassOf(window) == "#32770" && ::IsWindowVisible(window)) box = window;
        }
        return box != nullptr;
      },
      kWindowTimeoutMs))
      << "Help without its file showed nothing";
  const std::wstring text = FromShiftJis(MessageBoxText(box));
  EXPECT_NE(text.find(L"が見つかりません"), std::wstring::npos);
  EXPECT_NE(Lower(ToShiftJis(text)).find(Lower(copy_.folder() + "\\Trellum.chm")), std::string::npos)
      << ToShiftJis(text);
  EXPECT_EQ(::GetWindow(box, GW_OWNER), dialog);
  EXPECT_FALSE(trace_.WaitForLine("Trellum.chm\" is missing", kWindowTimeoutMs).empty());
  PostClick(::GetDlgItem(box, IDOK));
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box); }, kWindowTimeoutMs));
  EndProgram(dialog);
}

TEST(HelpViewer, HtmlHelpStaysLoadedAfterItsWindowsAreClosed) {
  {
    platform::HelpViewer viewer;
    // No such file: HTML Help is loaded to find out, and opens nothing.
    EXPECT_EQ(viewer.ShowContext(nullptr, "C:\\no such folder\\none.chm", kHelpContext), nullptr);
    ASSERT_NE(::GetModuleHandleA("hhctrl.ocx"), nullptr);
  }
  // Its threads may still run after HH_CLOSE_ALL: unloading it under them would crash.
  EXPECT_NE(::GetModuleHandleA("hhctrl.ocx"), nullptr);
}

}  // namespace

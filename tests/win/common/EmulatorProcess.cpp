// EmulatorProcess: launching emulator.exe with its files in a folder of the test's own.
#include "EmulatorProcess.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "WholeFile.h"
#include "platform/ArgumentQuoting.h"

namespace {

// Runs emulator.exe as a child process for a test and takes it down again. A start stops any
// earlier run, writes the printer files into a temporary folder, launches the program with a pipe
// as its standard input and waits until it has written its port to a file there. On success
// ZQAPI_INI names the mapping file in that folder. Failures along the way go through Fail, which
// records the reason with the emulator's output and stops the process. The folder is kept between
// starts and goes with the object.
constexpr DWORD kStartTimeoutMs = 20000;
constexpr DWORD kStopTimeoutMs = 5000;
constexpr const char* kLifetimeSeconds = "300";

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  return static_cast<bool>(file);
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Returns an empty string when there is no separator left, which is what ends the upward search in
// FindEmulator.
std::string Folder(const std::string& path) {
  auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string ThisProgram() {
  char path[MAX_PATH * 2];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  // A result equal to the buffer size means the path was cut off, so it counts as a failure and
  // gives an empty string.
  return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
}

std::string FindEmulator() {
  char named[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableA("TRELLUM_EMULATOR", named, sizeof named);
  // The named path wins over the search and is not tested for existence; a wrong one shows up when
  // Launch cannot start it.
  if (n > 0 && n < sizeof named) return std::string(named, n);
  // The build puts emulator\emulator.exe at the top of the build tree, above tests\<area>\.
  std::string folder = Folder(ThisProgram());
  // Looks in the program's own folder and up to three above it. From C:\b\tests\x\t.exe it tries
  // C:\b\tests\x, C:\b\tests and then C:\b.
  for (int up = 0; up < 4 && !folder.empty(); ++up, folder = Folder(folder)) {
    std::string candidate = folder + "\\emulator\\emulator.exe";
    if (FileExists(candidate)) return candidate;
  }
  return std::string();
}

// Deletes the files directly in the folder and does not descend. RemoveDirectoryA takes away empty
// folders alone, so one with a subfolder would stay.
void RemoveFolder(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((folder + "\\" + entry.cFileName).c_str());
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

}  // namespace

EmulatorProcess::~EmulatorProcess() {
  // The emulator has this folder as its working directory and its log open there, so it has to end
  // before the folder can be removed.
  stop();
  if (folder_.empty()) return;
  char current[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableA("ZQAPI_INI", current, sizeof current);
  // Cleared only while it still names this object's file; another instance started since may have
  // set its own.
  if (n > 0 && n < sizeof current && mappingFile() == current) SetEnvironmentVariableA("ZQAPI_INI", nullptr);
  RemoveFolder(folder_);
}

// The result is always false, so a bool method can report and leave with one return statement.
bool EmulatorProcess::Fail(const std::string& why) {
  lastError_ = why;
  std::string out = output();
  if (!out.empty()) lastError_ += "\nemulator output:\n" + out;
  stop();
  return false;
}

std::string EmulatorProcess::output() const {
  return folder_.empty() ? std::string() : ReadWholeFile(folder_ + "\\emulator.log");
}

int EmulatorProcess::start(const std::string& printerFileText, const std::vector<std::string>& options) {
  return start(std::vector<std::string>{printerFileText}, options);
}

bool EmulatorProcess::MakeFolder() {
  if (!folder_.empty()) return true;
  char temp[MAX_PATH];
  DWORD n = GetTempPathA(sizeof temp, temp);
  if (n == 0 || n >= sizeof temp) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The attempt number changes the name on each try. CreateDirectoryA fails if the name exists,
    // so the folder taken is a new one.
    std::string candidate = std::string(temp) + "trellum-emulator-" + std::to_string(GetCurrentProcessId()) + "-" +
                            std::to_string(GetTickCount() + attempt);
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      folder_ = candidate;
      return true;
    }
  }
  return false;
}

int EmulatorProcess::start(const std::vector<std::string>& printerFileTexts, const std::vector<std::string>& options) {
  stop();
  lastError_.clear();
  std::string emulator = FindEmulator();
  if (emulator.empty()) {
    Fail("emulator.exe not found (set TRELLUM_EMULATOR to its path)");
    return 0;
  }
  if (!MakeFolder()) {
    Fail("cannot create a folder under %TEMP%");
    return 0;
  }
  // The folder may come from an earlier start, and WaitForPort would take an old port file for the
  // new emulator's answer.
  DeleteFileA((folder_ + "\\port").c_str());
  std::vector<std::string> arguments = {
      emulator, "--watch-stdin", "--lifetime", kLifetimeSeconds, "--port-file", folder_ + "\\port",
      "--ini",  mappingFile(),   "--log-dir",  folder_,          "--state-dir", folder_};
  arguments.insert(arguments.end(), options.begin(), options.end());
  for (std::size_t i = 0; i < printerFileTexts.size(); ++i) {
    std::string file = folder_ + "\\printer" + std::to_string(i) + ".txt";
    if (!WriteWholeFile(file, printerFileTexts[i])) {
      Fail("cannot write " + file);
      return 0;
    }
    arguments.push_back(file);
  }
  // Both have already called Fail when they return false, so the reason is recorded and the
  // process stopped.
  if (!Launch(arguments) || !WaitForPort()) return 0;
  SetEnvironmentVariableA("ZQAPI_INI", mappingFile().c_str());
  return port_;
}

bool EmulatorProcess::Launch(const std::vector<std::string>& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return Fail("cannot create a pipe");
  platform::Handle childInput(readEnd);
  input_.reset(writeEnd);
  // The child must not inherit the writing end. If it held a copy, closing input_ would not end
  // its standard input and stop() would have to kill it.
  SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
  // Opened for appending, so a second start adds to the earlier output. The sharing flags let
  // output() read the file while the emulator runs.
  platform::Handle childOutput(CreateFileA((folder_ + "\\emulator.log").c_str(), FILE_APPEND_DATA,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!childOutput) return Fail("cannot create " + folder_ + "\\emulator.log");

  std::string commandLine =
      platform::JoinCommandLine(arguments[0], std::vector<std::string>(arguments.begin() + 1, arguments.end()));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput.get();
  startup.hStdOutput = childOutput.get();
  startup.hStdError = childOutput.get();
  PROCESS_INFORMATION info{};
  // Handle inheritance has to be on for the three standard handles to reach the child.
  if (!CreateProcessA(arguments[0].c_str(), &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                      folder_.c_str(), &startup, &info))
    return Fail("cannot start " + arguments[0] + " (error " + std::to_string(GetLastError()) + ")");
  platform::Handle thread(info.hThread);
  process_.reset(info.hProcess);
  return true;
}

bool EmulatorProcess::WaitForPort() {
  std::string portFile = folder_ + "\\port";
  DWORD started = GetTickCount();
  // The unsigned difference stays right even when GetTickCount wraps around to 0 during the wait.
  while (GetTickCount() - started < kStartTimeoutMs) {
    std::string text = ReadWholeFile(portFile);
    if (!text.empty()) {
      port_ = std::atoi(text.c_str());
      if (port_ > 0) return true;
      return Fail("the emulator wrote no port number to " + portFile);
    }
    // Waiting on the process both paces the loop and notices an emulator that ended at once.
    if (WaitForSingleObject(process_.get(), 10) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process_.get(), &code);
      return Fail("the emulator ended with exit code " + std::to_string(code));
    }
  }
  return Fail("the emulator wrote no port file within " + std::to_string(kStartTimeoutMs / 1000) + " s");
}

// Can be called at any time, also with nothing running. The process gets kStopTimeoutMs to end by
// itself before it is terminated. The folder stays, so logs can still be read afterwards.
void EmulatorProcess::stop() {
  input_.reset();  // the emulator stops when its standard input closes
  if (process_ && WaitForSingleObject(process_.get(), kStopTimeoutMs) != WAIT_OBJECT_0)
    TerminateProcess(process_.get(), 1);
  process_.reset();
  port_ = 0;
}

std::string EmulatorProcess::readLog(unsigned long typeCode, int printer) const {
  char name[64];
  // The type code is padded to eight upper-case hex digits: printer 0 with code 0x1A2B gives
  // printer0-00001A2B.bin.
  std::snprintf(name, sizeof name, "\\printer%d-%08lX.bin", printer, typeCode);
  return ReadWholeFile(folder_ + name);
}

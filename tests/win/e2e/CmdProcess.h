// CmdProcess: one run of the real TrellumCmd.exe with its output captured.
#pragma once
#include <windows.h>

#include <string>

#include "WholeFile.h"
#include "platform/Handle.h"

// What a finished run left: its exit code and the bytes of its two output streams.
struct CmdResult {
  bool ended = false;  // false: still running at the bound, then ended by force
  DWORD exitCode = 0;
  std::string out;
  std::string err;
};

class CmdProcess {
 public:
  CmdProcess();
  ~CmdProcess();
  CmdProcess(const CmdProcess&) = delete;
  CmdProcess& operator=(const CmdProcess&) = delete;

  // Starts TrellumCmd with the text after its name. Standard input is an empty pipe (not a
  // console); output and errors go to files. With ownConsole the process gets a console of its
  // own, so that a console control event can reach it.
  bool Start(const std::string& arguments, bool ownConsole = false);
  // As Start, with standard output on the given handle (made inheritable here).
  bool StartWithOutput(const std::string& arguments, HANDLE output);
  // Starts it on a console of its own with all three streams on that console, as a person at
  // a command prompt runs it; Finish then collects no output.
  bool StartOnConsole(const std::string& arguments);
  // Ctrl+C on the program's own console, as a user would press it there. This process joins
  // that console for the moment it takes (ignoring the event itself), or stays there when it
  // holds it (HoldConsole); Wine delivers the event this way, and not to a process group of
  // another console.
  bool SendCtrlC();
  // Types text (and Enter, when it ends with "\r") on the program's own console.
  bool TypeOnConsole(const std::wstring& keys);
  // What the program's own console shows, its lines joined by "\n", in UTF-16.
  std::wstring ConsoleScreen();
  // Joins the program's own console and stays there, so that the console and what it shows
  // outlive the program: ConsoleScreen then reads it also after the program's end.
  bool HoldConsole();
  // Waits (bounded) for the end and collects what it wrote; a run past the bound is ended.
  CmdResult Finish(DWORD timeoutMs);
  DWORD Id() const { return id_; }
  bool HasEnded() const;

 private:
  bool Launch(std::string commandLine, DWORD flags, STARTUPINFOW& startup);
  bool StartRedirected(const std::string& arguments, bool ownConsole, HANDLE output);

  std::string folder_;
  bool holdingConsole_ = false;
  platform::Handle process_;
  DWORD id_ = 0;
};

// The test build's TrellumCmd.exe, as a path this process can start.
std::string BuiltCmdExe();
// One run to its end, bounded.
CmdResult RunCmd(const std::string& arguments, DWORD timeoutMs = 60000);
// Text in code page 932 (the tests' own literals) as UTF-8.
std::string ShiftJisToUtf8(const std::string& text);

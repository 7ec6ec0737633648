// ChildProcess: one printer's run of a fleet: a process of this program, in the fleet's job,
// its output streams read through pipes.
#pragma once
#include <windows.h>

#include <string>

#include "platform/Handle.h"
#include "platform/Thread.h"

// The job that holds every child of a fleet run: when the run's process ends, however it ends,
// the system ends every child still in it.
class ChildJob {
 public:
  ChildJob();
  ChildJob(const ChildJob&) = delete;
  ChildJob& operator=(const ChildJob&) = delete;

  // False when the system gave no job; the run then ends its children itself.
  bool IsValid() const { return static_cast<bool>(m_job); }
  HANDLE get() const { return m_job.get(); }

 private:
  platform::Handle m_job;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  // Ends a child still running and waits for its readers.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the command line (UTF-8) with standard input on NUL and both output streams on pipes,
  // inheriting nothing else; in the job when there is one. 0 or the system's error.
  DWORD Start(const std::string& commandLine, const ChildJob& job);
  HANDLE GetProcess() const { return m_process.get(); }
  bool HasEnded() const;
  // Ends the process now with this exit code (the job's end does so for all at once).
  void Terminate(UINT code);
  // Once it has ended: its exit code and all it wrote (the readers have reached the pipes' end).
  DWORD Finish(std::string& out, std::string& err);

 private:
  platform::Handle m_process;
  platform::Handle m_outRead;
  platform::Handle m_errRead;
  std::string m_out;
  std::string m_err;
  platform::Thread m_outReader;
  platform::Thread m_errReader;
};

// ChildProcess: one printer's run of a fleet: a process of this program, in the fleet's job,
// its output streams read through pipes.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "platform/Handle.h"

// The job that holds every child of a fleet run: when the run's process ends, however it ends,
// the system ends every child still in it; a child that crashes ends at once, without the
// system's error dialog.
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
  // Ends a child still running; waits for it and its readers within a bound.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Creates the command line's process (UTF-8) with standard input on NUL and both output
  // streams on pipes, inheriting nothing else, in the job when there is one, held before its
  // first instruction until Resume. 0 or the system's error; a process that could not be put
  // in the job has been ended.
  DWORD Start(const std::string& commandLine, const ChildJob& job);
  // Lets the started process run.
  void Resume();
  HANDLE GetProcess() const { return m_process.get(); }
  bool HasEnded() const;
  // Ends the process with this exit code and waits up to ms for its end; 0 once it has ended,
  // else the system's error (ERROR_TIMEOUT when it is still running).
  DWORD Terminate(UINT code, DWORD ms);
  // Once it has ended: its exit code and all it wrote (what the readers got within a bound).
  DWORD Finish(std::string& out, std::string& err);

 private:
  struct Stream;

  platform::Handle m_process;
  platform::Handle m_thread;  // until Resume
  std::shared_ptr<Stream> m_out;
  std::shared_ptr<Stream> m_err;
};

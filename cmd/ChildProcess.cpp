// ChildProcess: one printer's run of a fleet: a process of this program, in the fleet's job,
// its output streams read through pipes.
#include "cmd/ChildProcess.h"

#include <vector>

#include "platform/Unicode.h"

namespace {

// A pipe whose write end the child inherits; the read end stays with this process.
DWORD MakePipe(platform::Handle& read, platform::Handle& write) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE r = nullptr;
  HANDLE w = nullptr;
  if (!::CreatePipe(&r, &w, &inherit, 0)) return ::GetLastError();
  read.reset(r);
  write.reset(w);
  if (!::SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0)) return ::GetLastError();
  return 0;
}

// Reads a pipe to its end (the child and every copy of the write end closed) into text. Each
// stream has its own reader, so a child that fills one pipe never waits for the other's reader.
DWORD ReadToEnd(HANDLE pipe, std::string& text) {
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return 0;
}

// Lets the child inherit exactly these handles, whatever else of this process is inheritable.
class InheritList {
 public:
  explicit InheritList(std::vector<HANDLE> handles) : m_handles(std::move(handles)) {
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    m_storage.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_storage.data());
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    m_list = list;
    if (!::UpdateProcThreadAttribute(m_list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, m_handles.data(),
                                     m_handles.size() * sizeof(HANDLE), nullptr, nullptr)) {
      ::DeleteProcThreadAttributeList(m_list);
      m_list = nullptr;
    }
  }
  ~InheritList() {
    if (m_list) ::DeleteProcThreadAttributeList(m_list);
  }
  InheritList(const InheritList&) = delete;
  InheritList& operator=(const InheritList&) = delete;
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return m_list; }

 private:
  std::vector<HANDLE> m_handles;
  std::vector<char> m_storage;
  LPPROC_THREAD_ATTRIBUTE_LIST m_list = nullptr;
};

}  // namespace

ChildJob::ChildJob() : m_job(::CreateJobObjectW(nullptr, nullptr)) {
  if (!m_job) return;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(m_job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) m_job.reset();
}

ChildProcess::~ChildProcess() {
  if (m_process && !HasEnded()) Terminate(ERROR_PROCESS_ABORTED);
  // The readers end with the pipes once the process has gone.
  if (m_process) ::WaitForSingleObject(m_process.get(), INFINITE);
}

DWORD ChildProcess::Start(const std::string& commandLine, const ChildJob& job) {
  platform::Handle outWrite;
  platform::Handle errWrite;
  if (DWORD error = MakePipe(m_outRead, outWrite)) return error;
  if (DWORD error = MakePipe(m_errRead, errWrite)) return error;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  platform::Handle input(
      ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
  if (!input) return ::GetLastError();

  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input.get();
  startup.StartupInfo.hStdOutput = outWrite.get();
  startup.StartupInfo.hStdError = errWrite.get();
  InheritList inheritList({input.get(), outWrite.get(), errWrite.get()});
  DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT;
  if (inheritList.get()) {
    startup.lpAttributeList = inheritList.get();
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }
  // The children share this program's console, so that a Ctrl+C there reaches each of them as
  // it reaches a single run; without a console they get a hidden one of their own.
  if (::GetConsoleCP() == 0) flags |= CREATE_NO_WINDOW;
  std::wstring line = platform::Wide(commandLine);
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup.StartupInfo,
                        &info)) {
    return ::GetLastError();
  }
  m_process.reset(info.hProcess);
  platform::Handle thread(info.hThread);
  // In the job before it runs a single instruction: it cannot outlive this process.
  if (job.IsValid()) ::AssignProcessToJobObject(job.get(), info.hProcess);
  ::ResumeThread(thread.get());
  // This process's copies of the write ends close here: the pipes end when the child ends.
  outWrite.reset();
  errWrite.reset();
  HANDLE outRead = m_outRead.get();
  HANDLE errRead = m_errRead.get();
  m_outReader.Start([this, outRead] { return ReadToEnd(outRead, m_out); });
  m_errReader.Start([this, errRead] { return ReadToEnd(errRead, m_err); });
  return 0;
}

bool ChildProcess::HasEnded() const { return !m_process || ::WaitForSingleObject(m_process.get(), 0) == WAIT_OBJECT_0; }

void ChildProcess::Terminate(UINT code) {
  if (m_process) ::TerminateProcess(m_process.get(), code);
}

DWORD ChildProcess::Finish(std::string& out, std::string& err) {
  ::WaitForSingleObject(m_process.get(), INFINITE);
  m_outReader.Wait();
  m_errReader.Wait();
  out = m_out;
  err = m_err;
  DWORD code = 0;
  if (!::GetExitCodeProcess(m_process.get(), &code)) code = static_cast<DWORD>(-1);
  return code;
}

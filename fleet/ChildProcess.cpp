// ChildProcess: one printer's run of a fleet: a process of this program, in the fleet's job,
// its output streams read through pipes.
#include "fleet/ChildProcess.h"

#include <vector>

#include "platform/Thread.h"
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

// How long a child's readers are waited for once it has ended.
constexpr DWORD kReadersMs = 2000;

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

// One output stream of a child, read to its end (the child and every copy of the write end
// closed) by a thread of its own, so that a child that fills one pipe never waits for the other's
// reader. The thread shares the stream's state: a child that cannot be ended keeps only its
// reader, never the run, waiting.
struct ChildProcess::Stream {
  platform::Handle read;
  platform::Handle done;
  std::string text;

  static std::shared_ptr<Stream> Start(platform::Handle pipe) {
    auto stream = std::make_shared<Stream>();
    stream->read = std::move(pipe);
    stream->done.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stream->done) return stream;
    const DWORD failed = platform::Thread::StartDetached([stream] {
      char buffer[4096];
      DWORD got = 0;
      while (::ReadFile(stream->read.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        stream->text.append(buffer, got);
      }
      ::SetEvent(stream->done.get());
      return DWORD{0};
    });
    if (failed) stream->done.reset();
    return stream;
  }
  // What was read, once the reader is done within ms; empty when it is not.
  std::string Take(DWORD ms) {
    if (!done || ::WaitForSingleObject(done.get(), ms) != WAIT_OBJECT_0) return std::string();
    return std::move(text);
  }
};

ChildJob::ChildJob() : m_job(::CreateJobObjectW(nullptr, nullptr)) {
  if (!m_job) return;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (!::SetInformationJobObject(m_job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) m_job.reset();
}

ChildProcess::~ChildProcess() {
  if (m_process && !HasEnded()) Terminate(ERROR_PROCESS_ABORTED, kReadersMs);
}

DWORD ChildProcess::Start(const std::string& commandLine, const ChildJob& job) {
  platform::Handle outRead;
  platform::Handle errRead;
  platform::Handle outWrite;
  platform::Handle errWrite;
  if (DWORD error = MakePipe(outRead, outWrite)) return error;
  if (DWORD error = MakePipe(errRead, errWrite)) return error;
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
  // A crash ends the child at once instead of waiting in the system's error dialog (the job's
  // limit; the error mode, which a child inherits, where there is no job).
  ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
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
  m_thread.reset(info.hThread);
  // In the job before it runs a single instruction: it cannot outlive this process. One that
  // cannot be put there is not let run outside it.
  if (job.IsValid() && !::AssignProcessToJobObject(job.get(), info.hProcess)) {
    const DWORD error = ::GetLastError();
    Terminate(ERROR_PROCESS_ABORTED, kReadersMs);
    m_thread.reset();
    m_process.reset();
    return error ? error : ERROR_ACCESS_DENIED;
  }
  // This process's copies of the write ends close here: the pipes end when the child ends.
  outWrite.reset();
  errWrite.reset();
  m_out = Stream::Start(std::move(outRead));
  m_err = Stream::Start(std::move(errRead));
  return 0;
}

void ChildProcess::Resume() {
  if (m_thread) ::ResumeThread(m_thread.get());
  m_thread.reset();
}

bool ChildProcess::HasEnded() const { return !m_process || ::WaitForSingleObject(m_process.get(), 0) == WAIT_OBJECT_0; }

DWORD ChildProcess::Terminate(UINT code, DWORD ms) {
  if (!m_process) return 0;
  DWORD error = ::TerminateProcess(m_process.get(), code) ? 0 : ::GetLastError();
  if (::WaitForSingleObject(m_process.get(), ms) == WAIT_OBJECT_0) return 0;
  return error ? error : ERROR_TIMEOUT;
}

DWORD ChildProcess::Finish(std::string& out, std::string& err) {
  out = m_out ? m_out->Take(kReadersMs) : std::string();
  err = m_err ? m_err->Take(kReadersMs) : std::string();
  DWORD code = 0;
  if (!::GetExitCodeProcess(m_process.get(), &code)) code = static_cast<DWORD>(-1);
  return code;
}

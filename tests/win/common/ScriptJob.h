// A printer job whose body the test gives, with the reporting operations open to that body and
// the start's outcome open to the test.
#pragma once
#include <windows.h>

#include <functional>
#include <utility>

#include "printer/BackThread.h"

class ScriptJob : public BackThread {
 public:
  using Body = std::function<void(ScriptJob&)>;
  explicit ScriptJob(Body body) : body_(std::move(body)) {}

  using BackThread::CheckContinue;
  using BackThread::EndProgress;
  using BackThread::SetProgressRange;
  using BackThread::StepProgress;
  ProgressHost* Host() const { return m_pHost; }
  platform::Mutex& Gate() { return m_startLock; }

  bool passedGate = false;
  bool ran = false;
  DWORD failStart = 0;  // the system's error that StartThread pretends

 protected:
  bool InitInstance() override {
    passedGate = PassStartGate();
    if (!passedGate) return false;
    ran = true;
    body_(*this);
    return false;
  }
  DWORD StartThread() override { return failStart ? failStart : BackThread::StartThread(); }

 private:
  Body body_;
};

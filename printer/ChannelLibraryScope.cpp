// ChannelLibraryScope: one thread's use of the channel library, from its first printer to the
// scope's end.
#include "printer/ChannelLibraryScope.h"

#include <string>

#include "platform/TraceLog.h"
#include "printer/ChannelLibrary.h"

namespace {
// The calling thread's outermost scope. A plain pointer: nothing runs for it as the thread ends.
thread_local ChannelLibraryScope* t_pScope = nullptr;
}  // namespace

ChannelLibraryScope::ChannelLibraryScope() {
  if (t_pScope) return;
  t_pScope = this;
  m_bOuter = true;
}

// The library's results are ignored, as after a failed initialisation: the thread is done with
// the library either way.
ChannelLibraryScope::~ChannelLibraryScope() {
  if (!m_bOuter) return;
  if (m_bInitialized) {
    const int result = ChannelLibrary::Get().Release();
    if (m_pTrace) m_pTrace->Write("ZQRelease() = " + std::to_string(result));
  }
  t_pScope = nullptr;
}

// A failed initialisation is not tried again: the thread then finds no channels.
bool ChannelLibraryScope::InitializeForThisThread(platform::TraceLog* trace) {
  ChannelLibraryScope* scope = t_pScope;
  if (!scope) return false;
  if (!scope->m_bInitialized) {
    scope->m_bInitialized = true;
    scope->m_pTrace = trace;
    const int result = ChannelLibrary::Get().Initialize();
    if (trace) trace->Write("ZQInitialize() = " + std::to_string(result));
  }
  return true;
}

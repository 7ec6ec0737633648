// ChannelLibraryScope: one thread's use of the channel library, from its first printer to the
// scope's end.
#include "printer/ChannelLibraryScope.h"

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
  if (m_bInitialized) ChannelLibrary::Get().Release();
  t_pScope = nullptr;
}

// A failed initialisation is not tried again: the thread then finds no channels.
bool ChannelLibraryScope::InitializeForThisThread() {
  ChannelLibraryScope* scope = t_pScope;
  if (!scope) return false;
  if (!scope->m_bInitialized) {
    scope->m_bInitialized = true;
    ChannelLibrary::Get().Initialize();
  }
  return true;
}

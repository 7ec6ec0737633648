// PrinterClaim: one copy's machine-wide hold on a printer, seen by every session and user.
#include "app/PrinterClaim.h"

#include <sddl.h>

#include "platform/Owner.h"

namespace {

struct LocalMemoryTraits : platform::NullHandleTraits<PSECURITY_DESCRIPTOR> {
  static void Close(PSECURITY_DESCRIPTOR memory) { ::LocalFree(memory); }
};
using SecurityDescriptor = platform::Owner<LocalMemoryTraits>;

// Everyone may wait on the claim and give up a hold of its own, nothing more: no one but its
// creator can change who may use it.
constexpr const char* kClaimSddl = "D:(A;;0x00100001;;;WD)";
constexpr DWORD kClaimAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;

}  // namespace

PrinterClaim::PrinterClaim(const std::string& objectName) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(kClaimSddl, SDDL_REVISION_1, &descriptor, nullptr)) {
    m_dwError = ::GetLastError();
    return;
  }
  SecurityDescriptor owned(descriptor);
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, owned.get(), FALSE};
  m_mutex.reset(::CreateMutexExA(&attributes, objectName.c_str(), 0, kClaimAccess));
  if (!m_mutex) {
    m_dwError = ::GetLastError();
    // A claim that another user made without this program's descriptor: its maker serves the
    // printer, or did.
    if (m_dwError == ERROR_ACCESS_DENIED) {
      m_state = State::Elsewhere;
      m_dwError = 0;
    }
    return;
  }
  // A mutex that its last owner left without giving it up (killed, crashed) is this copy's now.
  switch (::WaitForSingleObject(m_mutex.get(), 0)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
      m_state = State::Held;
      break;
    case WAIT_TIMEOUT:
      m_state = State::Elsewhere;
      break;
    default:
      m_dwError = ::GetLastError();
      break;
  }
}

PrinterClaim::~PrinterClaim() {
  if (m_state == State::Held) ::ReleaseMutex(m_mutex.get());
}

// One registry key with typed reads that fall back to the caller's default.
#include "settings/Registry.h"

namespace {
// A text value is readable when it holds at most 255 characters and its terminating NUL.
constexpr DWORD kStringBufferSize = 256;
}  // namespace

Registry::Registry(HKEY root, const char* subKey, bool create, REGSAM access) {
  if (access == 0) access = create ? KEY_ALL_ACCESS : KEY_READ;
  LONG result = create ? m_key.Create(root, subKey, access) : m_key.Open(root, subKey, access);
  m_bOpen = result == ERROR_SUCCESS;
  m_access = access;
}

std::string Registry::GetString(const char* name, const std::string& def) const {
  DWORD type = REG_NONE;
  return ReadString(name, def, type);
}

std::string Registry::GetExpandedString(const char* name, const std::string& def) const {
  DWORD type = REG_NONE;
  std::string text = ReadString(name, def, type);
  if (type != REG_EXPAND_SZ) return text;
  const DWORD needed = ::ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
  if (needed == 0) return def;
  std::string expanded(needed, '\0');
  const DWORD length = ::ExpandEnvironmentStringsA(text.c_str(), &expanded[0], needed);
  if (length == 0 || length > needed) return def;
  expanded.resize(expanded.find('\0') == std::string::npos ? length : expanded.find('\0'));
  return expanded;
}

std::string Registry::ReadString(const char* name, const std::string& def, DWORD& type) const {
  if (!m_bOpen) return def;
  char buffer[kStringBufferSize];
  DWORD size = sizeof buffer;
  if (m_key.QueryValue(name, buffer, size, &type) != ERROR_SUCCESS || size > sizeof buffer) {
    type = REG_NONE;
    return def;
  }
  std::string text(buffer, size);
  size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

DWORD Registry::GetInt(const char* name, DWORD def) const {
  if (!m_bOpen) return def;
  // A separate buffer: a failed or short read must never mix its bytes into the default.
  BYTE bytes[4] = {};
  DWORD size = sizeof bytes;
  if (m_key.QueryValue(name, bytes, size) != ERROR_SUCCESS || size != sizeof bytes) return def;
  return static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 | static_cast<DWORD>(bytes[2]) << 16 |
         static_cast<DWORD>(bytes[3]) << 24;
}

bool Registry::SetInt(const char* name, DWORD value) {
  if (!m_bOpen) return false;
  BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                   static_cast<BYTE>(value >> 24)};
  return m_key.SetValue(name, REG_DWORD, bytes, sizeof bytes) == ERROR_SUCCESS;
}

// One registry key with typed reads that fall back to the caller's default.
#include "settings/Registry.h"

#include "platform/Unicode.h"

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
  const std::wstring wide = platform::Wide(text);
  const DWORD needed = ::ExpandEnvironmentStringsW(wide.c_str(), nullptr, 0);
  if (needed == 0) return def;
  std::wstring expanded(needed, L'\0');
  const DWORD length = ::ExpandEnvironmentStringsW(wide.c_str(), &expanded[0], needed);
  if (length == 0 || length > needed) return def;
  const size_t nul = expanded.find(L'\0');
  expanded.resize(nul == std::wstring::npos ? length : nul);
  return platform::Utf8(expanded);
}

std::string Registry::ReadString(const char* name, const std::string& def, DWORD& type) const {
  if (!m_bOpen) return def;
  // Text is read as the registry keeps it, in UTF-16, so that no code page stands between.
  // Data of another type is taken as text in the system code page, as it always has been.
  wchar_t buffer[kStringBufferSize];
  type = REG_NONE;
  DWORD size = sizeof buffer;
  if (m_key.QueryValueWide(name, &type, buffer, size) != ERROR_SUCCESS || size > sizeof buffer) {
    type = REG_NONE;
    return def;
  }
  if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
    std::wstring text(buffer, size / sizeof(wchar_t));
    size_t nul = text.find(L'\0');
    if (nul != std::wstring::npos) text.resize(nul);
    return platform::Utf8(text);
  }
  if (size > kStringBufferSize) return def;
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  return platform::FromCodePage(bytes, CP_ACP);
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

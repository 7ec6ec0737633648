// A model's profile: its section of the profile file named in the profile store.
#include "settings/Profile.h"

#include "settings/ProfileText.h"
#include "settings/Registry.h"

namespace {

// The profile file as a source of lines for the format's section and key search.
class FileLines : public profile_text::LineSource {
 public:
  explicit FileLines(platform::TextFile& file) : m_file(file) {}

  Read ReadLine(std::string& line) override {
    switch (m_file.ReadLine(line)) {
      case platform::TextFile::Read::Line:
        return Read::Line;
      case platform::TextFile::Read::End:
        return Read::End;
      case platform::TextFile::Read::Error:
        break;
    }
    return Read::Error;
  }
  bool Tell(std::int64_t& position) override {
    LONGLONG p = 0;
    if (!m_file.Tell(p)) return false;
    position = p;
    return true;
  }
  bool Seek(std::int64_t position) override { return m_file.Seek(position); }

 private:
  platform::TextFile& m_file;
};

}  // namespace

std::string Profile::FilePath(const char* model) {
  if (!model) return std::string();
  Registry store(HKEY_LOCAL_MACHINE, kStoreKey, false);
  if (!store.IsOpen()) return std::string();
  return store.GetString(model, std::string());
}

Profile::Profile(const char* model) {
  if (!model) return;
  std::string path = FilePath(model);
  if (path.empty() || m_file.Open(path.c_str()) != 0) return;
  FileLines lines(m_file);
  std::int64_t start = 0;
  if (profile_text::FindSection(lines, model, start) != profile_text::Lookup::Found) {
    m_file.Close();
    return;
  }
  m_lSectionStart = start;
  m_bOpen = true;
}

bool Profile::FindValue(const char* key, std::string& value) {
  if (!m_bOpen || !key) return false;
  FileLines lines(m_file);
  switch (profile_text::FindKey(lines, m_lSectionStart, key, value)) {
    case profile_text::Lookup::Found:
      return true;
    case profile_text::Lookup::NotFound:
      return false;
    case profile_text::Lookup::Failed:
      break;
  }
  // A failed read or reposition leaves the file at an unknown place: no later answer could be
  // trusted, so the profile stays not open from now on.
  m_bOpen = false;
  return false;
}

long Profile::GetNumber(const char* key, long def) {
  std::string value;
  if (!FindValue(key, value) || value.empty()) return def;
  auto number = profile_text::ParseNumber(value);
  return number ? static_cast<long>(*number) : def;
}

std::string Profile::GetString(const char* key, const std::string& def) {
  std::string value;
  if (!FindValue(key, value) || value.empty()) return def;
  return profile_text::ParseText(value);
}

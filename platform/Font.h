// Owner of a GDI font: deleted once, by the destructor.
#pragma once
#include <windows.h>

namespace platform {

class Font {
 public:
  Font() = default;
  explicit Font(HFONT font) : font_(font) {}
  ~Font() { reset(); }

  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  Font(Font&& other) noexcept : font_(other.release()) {}
  Font& operator=(Font&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  HFONT get() const { return font_; }
  explicit operator bool() const { return font_ != nullptr; }

  HFONT release() {
    HFONT font = font_;
    font_ = nullptr;
    return font;
  }
  void reset(HFONT font = nullptr) {
    if (font_) ::DeleteObject(font_);
    font_ = font;
  }

 private:
  HFONT font_ = nullptr;
};

}  // namespace platform

// Owner: the one mould of every handle owner; a traits type says how a handle kind is closed.
#pragma once

namespace platform {

// Traits of a handle kind whose "none" is null. A kind derives from it and adds
// `static void Close(Type value)`; one with more than one "none" also hides IsNone.
template <typename T>
struct NullHandleTraits {
  using Type = T;
  static Type Invalid() { return nullptr; }
  static bool IsNone(Type value) { return value == nullptr; }
};

// Owns one handle: starts empty, closes it once (Traits::Close), never copies, moves. A value
// that IsNone names no handle and is kept as Invalid().
template <typename Traits>
class Owner {
 public:
  using Type = typename Traits::Type;

  Owner() = default;
  explicit Owner(Type value) : m_value(Adopted(value)) {}
  ~Owner() { reset(); }

  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  Owner(Owner&& other) noexcept : m_value(other.release()) {}
  Owner& operator=(Owner&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  Type get() const { return m_value; }
  explicit operator bool() const { return m_value != Traits::Invalid(); }

  // Gives up ownership without closing.
  Type release() {
    Type value = m_value;
    m_value = Traits::Invalid();
    return value;
  }

  // Closes what is held and takes value instead.
  void reset(Type value = Traits::Invalid()) {
    if (*this) Traits::Close(m_value);
    m_value = Adopted(value);
  }

 private:
  static Type Adopted(Type value) { return Traits::IsNone(value) ? Traits::Invalid() : value; }

  Type m_value = Traits::Invalid();
};

}  // namespace platform

// What the program shows, as a test sees it from outside: texts, control ids, state images.
#pragma once
#include <windows.h>

#include <cstdlib>
#include <string>

// Texts the program shows, as it shows them (code page 932).
namespace shown {
constexpr const char* kDialogCaption = "用紙選択";
constexpr const char* kConfirmCaption = "用紙選択確認";
constexpr const char* kListName = "用紙一覧";
constexpr const char* kProgramTitle = "Trellum";
constexpr const char* kLoadFailed = "プリンタからの用紙情報取得に失敗しました。";
constexpr const char* kSelectFailed = "プリンタの用紙選択に失敗しました。";
// The confirmation for a row: its text, then the question.
inline std::string Confirmation(const std::string& rowText) {
  return rowText + " を選択します。\n\nあなたが今選択した帳票は、\n他の人により変更される場合があります。";
}
}  // namespace shown

// Control ids of the dialog, and the state images of its rows.
constexpr int kListId = 1000;
constexpr int kSaveId = 1004;
constexpr UINT kUnavailable = 1, kChosen = 2, kAvailable = 3;

// Hang checks, not performance checks. TRELLUM_TEST_TIME_SCALE stretches them where the CPU is
// emulated (the 32-bit guest), so that a slow machine is not taken for a hung program.
inline DWORD ScaledTimeoutMs(DWORD ms) {
  char text[16] = {};
  DWORD length = ::GetEnvironmentVariableA("TRELLUM_TEST_TIME_SCALE", text, sizeof text);
  int scale = length > 0 && length < sizeof text ? std::atoi(text) : 1;
  return ms * static_cast<DWORD>(scale >= 1 && scale <= 20 ? scale : 1);
}
// A time-out of about that many seconds, stretched where the CPU is emulated as the tests' other
// bounds are (a run must get as far on a slow machine as on a fast one).
inline int ScaledSeconds(int seconds) {
  return static_cast<int>(ScaledTimeoutMs(static_cast<DWORD>(seconds) * 1000) / 1000);
}
inline const DWORD kWindowTimeoutMs = ScaledTimeoutMs(30000);
inline const DWORD kHandledTimeoutMs = ScaledTimeoutMs(10000);

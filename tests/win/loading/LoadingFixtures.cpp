// Test help for the preset loader: records and replies as a printer sends them, the progress
// reports the dialog handles, and one load run as the selection dialog makes it.
#include "LoadingFixtures.h"

#include <cstdio>

#include "printer/ChannelTypes.h"
#include "res/resource.h"
#include "ui/ProgressDlg.h"
#include "ui/ResourceValues.h"

// Builds a 29-byte record: number at byte 0, name in bytes 1 to 20, path high byte first in 21 and
// 22, state in 28, and the rest zero. A path of 0x0102 becomes 01 02. A name of 20 bytes or more
// fills its field with no terminator.
std::string Record(int number, const std::string& name, int path, int state) {
  std::string record(29, '\0');
  record[0] = static_cast<char>(number);
  // Both counts are equal, so the replacement never shifts the later fields.
  record.replace(1, name.size() < 20 ? name.size() : 20, name.substr(0, 20));
  record[21] = static_cast<char>((path >> 8) & 0xFF);
  record[22] = static_cast<char>(path & 0xFF);
  record[28] = static_cast<char>(state);
  return record;
}

std::string ReplyOn(DWORD typeCode, const std::string& record) {
  std::string body = "CM:";
  // Unsigned, because a negative char would widen to FFFFFFxx and leave FF in the pair.
  for (unsigned char c : record) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", c);
    body += pair;
  }
  body += ";\x0C";
  if (typeCode != ChannelCommand) return "OK\r\n" + body;
  // Counts the header's closing zero byte too: a 29-byte record gives a body of 63 and a length of
  // 64, sent as 03 00 40 00.
  size_t length = body.size() + 1;
  return std::string{'\x03', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF), '\0'} + body;
}

std::string RequestOn(DWORD typeCode, int number) {
  // Built from a character list, since a string literal would stop at the first zero byte.
  std::string request{'C', 'M', '\x02', '\0', '\x01', static_cast<char>(number)};
  if (typeCode == ChannelCommand) return std::string{'\x03', '\0', '\x07', '\0'} + request;
  return request;
}

std::string Bytes(const BinaryData& data) {
  return std::string(reinterpret_cast<const char*>(data.GetData()), static_cast<size_t>(data.GetLength()));
}

ReportLog* ReportLog::active_ = nullptr;

// The hook procedures carry no context, so they reach the log through active_; one log may live at
// a time, on the thread whose windows it watches.
ReportLog::ReportLog() {
  active_ = this;
  sentHook_ = ::SetWindowsHookExA(WH_CALLWNDPROC, &SentHook, nullptr, ::GetCurrentThreadId());
  postedHook_ = ::SetWindowsHookExA(WH_GETMESSAGE, &PostedHook, nullptr, ::GetCurrentThreadId());
}

ReportLog::~ReportLog() {
  ::UnhookWindowsHookEx(sentHook_);
  ::UnhookWindowsHookEx(postedHook_);
  active_ = nullptr;
}

int ReportLog::Count(WPARAM code) const { return static_cast<int>(MarksOf(code).size()); }

std::vector<int> ReportLog::MarksOf(WPARAM code) const {
  std::vector<int> marks;
  for (const Report& r : reports_) {
    if (r.code == code) marks.push_back(r.mark);
  }
  return marks;
}

void ReportLog::Add(HWND dialog, WPARAM code, LPARAM value, bool sent) {
  // Only the progress dialog's reports count, not another window's message of that number.
  if (!::GetDlgItem(dialog, IDC_PROGRESS)) return;
  Report report{code, value, sent, mark ? mark() : 0};
  reports_.push_back(report);
  // Runs before the dialog's own handler sees the message, with the report already counted.
  if (sent && beforeSent) beforeSent(dialog, report);
}

LRESULT CALLBACK ReportLog::SentHook(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && active_ && call->message == WM_PROGRESS_REPORT) {
    active_->Add(call->hwnd, call->wParam, call->lParam, true);
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK ReportLog::PostedHook(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  // A message only peeked at passes this hook again when it is removed, so counting removals
  // records it once.
  if (code == HC_ACTION && wParam == PM_REMOVE && active_ && msg->message == WM_PROGRESS_REPORT) {
    active_->Add(msg->hwnd, msg->wParam, msg->lParam, false);
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

namespace {

BOOL CALLBACK TakeProgressDialog(HWND hwnd, LPARAM found) {
  char name[16] = {};
  ::GetClassNameA(hwnd, name, sizeof name);
  if (std::string(name) != "#32770" || !::IsWindowVisible(hwnd) || !::GetDlgItem(hwnd, IDC_PROGRESS)) return TRUE;
  *reinterpret_cast<HWND*>(found) = hwnd;
  return FALSE;
}

}  // namespace

HWND FindProgressDialog(DWORD threadId) {
  HWND found = nullptr;
  ::EnumThreadWindows(threadId, &TakeProgressDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Meant for a thread other than the dialog's, which the sleeping loop would block. The send
// returns once the dialog has handled the click; false means no dialog appeared within ten
// seconds.
bool ClickCancelOfProgressDialog(DWORD threadId) {
  DWORD start = ::GetTickCount();
  HWND dialog = nullptr;
  while (!(dialog = FindProgressDialog(threadId))) {
    if (::GetTickCount() - start > 10000) return false;
    ::Sleep(1);
  }
  ::SendMessageA(::GetDlgItem(dialog, IDC_BUTTON_CANCEL), BM_CLICK, 0, 0);
  return true;
}

std::vector<std::string> LoadRun::Records() const {
  std::vector<std::string> records;
  for (const auto& slip : list) records.push_back(Bytes(slip->GetRecord()));
  return records;
}

// The list comes back along with the result, so a caller can inspect its records after a failed
// load too.
LoadRun RunLoad(const std::string& printer, const std::string& model) {
  LoadRun run;
  LoadThread job(printer, model, run.list, ReceiveLimitsFromResources());
  ProgressDlg progress(IDS_LOADING, nullptr);
  run.ok = job.RunWithProgress(progress);
  return run;
}

// Test help for the preset loader: records and replies as a printer sends them, the progress
// reports the dialog handles, and one load run as the selection dialog makes it.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "printer/LoadThread.h"

// A preset record: number, 20-byte name, paper feed path (high byte first), 5 unused bytes,
// state byte.
std::string Record(int number, const std::string& name, int path = 0x10, int state = 2);
// The reply to a request as the printer sends it on that channel: the record in the command
// notation between "CM:" and 3B 0C, after a line "OK" (bare channel) or in the 4-byte frame.
std::string ReplyOn(DWORD typeCode, const std::string& record);
// The request for preset number as it travels on that channel.
std::string RequestOn(DWORD typeCode, int number);
std::string Bytes(const BinaryData& data);

// One progress report, as the dialog's thread handled it.
struct Report {
  WPARAM code;
  LPARAM value;
  bool sent;  // sent (codes 0 and 4) rather than posted
  int mark;   // what ReportLog::mark gave at that moment
};

// Records the progress reports that reach the windows of the thread that creates it, in the
// order that thread handles them, until it is destroyed. One at a time.
class ReportLog {
 public:
  ReportLog();
  ~ReportLog();
  ReportLog(const ReportLog&) = delete;
  ReportLog& operator=(const ReportLog&) = delete;

  // Called at each report; e.g. the number of library calls made so far.
  std::function<int()> mark;
  // Called on the dialog's thread before the dialog handles a sent report.
  std::function<void(HWND dialog, const Report& report)> beforeSent;

  const std::vector<Report>& reports() const { return reports_; }
  int Count(WPARAM code) const;
  // The marks of the reports of that code, in order.
  std::vector<int> MarksOf(WPARAM code) const;

 private:
  static LRESULT CALLBACK SentHook(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PostedHook(int code, WPARAM wParam, LPARAM lParam);
  void Add(HWND dialog, WPARAM code, LPARAM value, bool sent);

  static ReportLog* active_;
  HHOOK sentHook_;
  HHOOK postedHook_;
  std::vector<Report> reports_;
};

// The visible progress dialog of the thread, or null.
HWND FindProgressDialog(DWORD threadId);
// Waits (bounded) for the thread's progress dialog and clicks its Cancel button.
bool ClickCancelOfProgressDialog(DWORD threadId);

// One load as the selection dialog runs it, on the calling thread.
struct LoadRun {
  bool ok = false;
  SlipMemoryList list;

  std::vector<std::string> Records() const;
};
LoadRun RunLoad(const std::string& printer, const std::string& model);

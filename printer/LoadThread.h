// LoadThread: the job that reads every preset of the printer into a list of SlipMemory records.
#pragma once
#include <windows.h>

#include <string>

#include "printer/BackThread.h"
#include "printer/SlipMemory.h"

namespace platform {
class TraceLog;
}

// Sends one "CM" request per preset 1..SlipMax (at most 255) first, then reads the replies in the same order,
// two progress steps per preset. Each record is appended before its reply arrives, so after a
// failed load the list may hold records, the last one without its reply.
class LoadThread : public BackThread {
 public:
  // The highest preset number; a "SlipMax" above it reads presets 1 to this.
  static constexpr long kMaxPresetNumber = 255;

  // The list must outlive the run; it is written only by the worker, while RunWithProgress runs.
  // Each reply is waited for within the limits. A trace, when given, must outlive the run too;
  // the printer's library calls are written to it.
  LoadThread(const std::string& printer, const std::string& model, SlipMemoryList& list, const ReceiveLimits& limits,
             platform::TraceLog* trace = nullptr);

 protected:
  bool InitInstance() override;

 private:
  // The channel that requests go on: the bare command channel when it is available.
  static DWORD ChooseChannel(ZQPrinter& printer);
  // Each returns false after it has ended the dialog with a failure or cancel.
  bool SendRequests(ZQPrinter& printer, DWORD typeCode, long count);
  bool ReceiveReplies(ZQPrinter& printer, DWORD typeCode, long count);

  std::string m_strPrinter;
  std::string m_strModel;
  SlipMemoryList* m_pList;
  ReceiveLimits m_receiveLimits;
  platform::TraceLog* m_pTrace;
};

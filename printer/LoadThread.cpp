// LoadThread: the job that reads every preset of the printer into a list of SlipMemory records.
#include "printer/LoadThread.h"

#include <algorithm>

#include "platform/TraceLog.h"
#include "printer/ChannelTypes.h"
#include "printer/PresetSelect.h"
#include "printer/ZQPrinter.h"
#include "settings/Profile.h"

LoadThread::LoadThread(const std::string& printer, const std::string& model, SlipMemoryList& list,
                       const ReceiveLimits& limits, platform::TraceLog* trace)
    : m_strPrinter(printer), m_strModel(model), m_pList(&list), m_receiveLimits(limits), m_pTrace(trace) {}

bool LoadThread::InitInstance() {
  if (!PassStartGate()) return false;

  Profile profile(m_strModel.c_str());
  // Preset numbers are one byte: a larger count would wrap round to preset 0 and could ask for
  // billions of presets.
  long count = std::min(profile.GetNumber("SlipMax", 0), kMaxPresetNumber);
  // Two steps per preset, in 32 bits as the dialog keeps it (no overflow for absurd counts).
  SetProgressRange(static_cast<int>(2u * static_cast<unsigned long>(count)));

  ZQPrinter printer(m_strPrinter.c_str(), 1, m_pTrace);
  DWORD typeCode = ChooseChannel(printer);
  // A cancel that came while the printer was opened lets no request out; after each request,
  // its step asks again.
  if (!CheckContinue(true)) {
    if (m_pTrace) m_pTrace->Write("load: cancelled before its first request");
    return false;
  }
  if (SendRequests(printer, typeCode, count) && ReceiveReplies(printer, typeCode, count)) {
    EndProgress(true);
  }
  return false;
}

DWORD LoadThread::ChooseChannel(ZQPrinter& printer) {
  return printer.IsChannelAvailable(ChannelCommandRaw) ? ChannelCommandRaw : ChannelCommand;
}

bool LoadThread::SendRequests(ZQPrinter& printer, DWORD typeCode, long count) {
  for (long number = 1; number <= count; ++number) {
    if (SendInEnvelope(SlipMemory(static_cast<int>(number)).RequestCommand(), printer, typeCode) < 0) {
      EndProgress(false);
      return false;
    }
    if (!StepProgress(true)) return false;
  }
  return true;
}

bool LoadThread::ReceiveReplies(ZQPrinter& printer, DWORD typeCode, long count) {
  for (long number = 1; number <= count; ++number) {
    m_pList->push_back(std::make_unique<SlipMemory>(static_cast<int>(number)));
    BinaryData reply = ReceiveReply(printer, typeCode, m_receiveLimits);
    if (reply.GetLength() == 0) {
      EndProgress(false);
      return false;
    }
    m_pList->back()->SetReply(reply);
    if (!StepProgress(true)) return false;
  }
  return true;
}

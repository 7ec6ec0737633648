// ProgressHost: the answers that every host gives the worker's reports.
#include "printer/ProgressHost.h"

LRESULT ProgressHost::AnswerReport(WPARAM code, LPARAM value) {
  switch (code) {
    case PROGRESS_STEP:
      OnReportStep();
      // Read after the hook has run, so a cancel that arrives during OnReportStep already shows in
      // this step's answer.
      return IsCancelRequested() ? 0 : 1;
    case PROGRESS_QUERY:
      return IsCancelRequested() ? 0 : 1;
    case PROGRESS_RANGE:
      OnReportRange(static_cast<int>(value));
      return 0;
    case PROGRESS_END_OK:
      OnReportEnd(IDOK);
      return 0;
    case PROGRESS_END_CANCEL:
      OnReportEnd(IDCANCEL);
      return 0;
    case PROGRESS_TEXT:
      OnReportText(static_cast<UINT>(value));
      return 0;
    // An unknown code reaches no hook; its 0 is the same value a cancelled step gets.
    default:
      return 0;
  }
}

// FleetReport: one row per printer of a fleet, merged from each printer's own run, and the
// fleet's report in text, CSV and JSON.
#include "fleet/FleetReport.h"

#include <algorithm>

#include "cmd/ErrorLine.h"
#include "cmd/PresetOutput.h"

namespace {

// Used by all three formats, JSON included.
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kUnreadable = "the run's output could not be read";

// Text without a line break is taken whole, as find then gives npos. "a \r\nb" gives "a".
std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// The member names a verb's result carries in the JSON report.
std::vector<const char*> ResultNames(CmdVerb verb) {
  // ResultReadable also requires these members of an ensure or select result, so a name added here
  // becomes mandatory in the child's output as well.
  switch (verb) {
    case CmdVerb::List:
      return {"presets"};
    case CmdVerb::Current:
      return {"current"};
    case CmdVerb::Select:
      return {"selected"};
    case CmdVerb::Ensure:
      return {"before", "after", "changed"};
    case CmdVerb::Help:
    case CmdVerb::Version:
      break;
  }
  return {};
}

// The result's member for the JSON report: list's array, current's one object, and select's and
// ensure's members as the single run gives them; null when the run failed.
JsonValue ResultMember(CmdVerb verb, const JsonValue& result, const char* name) {
  if (verb == CmdVerb::List) return result.kind == JsonValue::Kind::Array ? result : JsonValue();
  if (verb == CmdVerb::Current) {
    // front() needs an element: callers must have had ResultReadable accept the result, which
    // refuses an empty array for current.
    return result.items.front();
  }
  const JsonValue* member = result.Find(name);
  return member ? *member : JsonValue();
}

// A preset object as a single run writes it: its number one that /N takes, so that the CSV report
// reads back.
bool IsPreset(const JsonValue* preset) {
  // The number is parsed only to check it; the reports write the object's own text.
  int number = 0;
  return preset && preset->kind == JsonValue::Kind::Object && ParsePresetNumber(preset->TextOf("number"), number);
}

// A child's output is outside input: anything else than a single run's shape, `current`'s empty
// array included, is read as no result.
bool ResultReadable(CmdVerb verb, const JsonValue& result) {
  // An empty array is a valid answer to list, a printer without presets, but not to current. Each
  // element must be a preset, so one malformed entry makes the whole result unreadable.
  if (verb == CmdVerb::List || verb == CmdVerb::Current) {
    return result.kind == JsonValue::Kind::Array && (verb == CmdVerb::List || !result.items.empty()) &&
           std::all_of(result.items.begin(), result.items.end(), [](const JsonValue& p) { return IsPreset(&p); });
  }
  // This loop comes first because the checks below follow the pointers for "changed" and "before"
  // without testing them. "before" must be present but may be null, the case in which no earlier
  // preset is known.
  for (const char* name : ResultNames(verb)) {
    if (!result.Find(name)) return false;
  }
  if (verb == CmdVerb::Select) return IsPreset(result.Find("selected"));
  const JsonValue* before = result.Find("before");
  return IsPreset(result.Find("after")) && result.Find("changed")->kind == JsonValue::Kind::Bool &&
         (before->kind == JsonValue::Kind::Null || IsPreset(before));
}

// The preset columns of the CSV report from a preset object (empty columns for none).
std::string PresetColumns(const JsonValue* preset) {
  // Four commas make five empty columns, as many as a preset fills, so the columns after them stay
  // in place.
  if (!preset || preset->kind != JsonValue::Kind::Object) return ",,,,";
  return preset->TextOf("number") + "," + CsvField(preset->TextOf("state")) + "," + CsvField(preset->TextOf("name")) +
         "," + preset->TextOf("paperPathCode") + "," + CsvField(preset->TextOf("paperPath"));
}

// Gives the five leading columns without a comma at the end; callers add the one before the next
// column.
std::string PrinterColumns(const FleetRow& row) {
  return CsvField(row.target.printer) + "," + CsvField(row.target.port) + "," + CsvField(row.target.model) + "," +
         std::to_string(row.exitCode) + "," + CsvField(row.error);
}

// "3 name" for a preset object.
std::string PresetText(const JsonValue* preset) {
  if (!preset || preset->kind != JsonValue::Kind::Object) return "none";
  return preset->TextOf("number") + " " + preset->TextOf("name");
}

// What the table says for a printer that succeeded.
std::string Outcome(CmdVerb verb, const JsonValue& result, bool whatIf) {
  const std::string sent = whatIf ? ": select would be sent" : ": select sent and accepted";
  switch (verb) {
    case CmdVerb::List: {
      const JsonValue* current = nullptr;
      for (const JsonValue& preset : result.items) {
        // When no preset has this state the pointer stays null and the text reads "current: none".
        // If several had it, the last would be shown.
        if (preset.TextOf("state") == "current") current = &preset;
      }
      return std::to_string(result.items.size()) + " presets, current: " + PresetText(current);
    }
    case CmdVerb::Current:
      return PresetText(&result.items.front());
    case CmdVerb::Select:
      return PresetText(result.Find("selected")) + sent;
    case CmdVerb::Ensure: {
      const JsonValue* changed = result.Find("changed");
      // Only a change mentions a select and the earlier preset; otherwise the preset was current
      // before the run and nothing is said of sending.
      if (changed && changed->boolean) {
        return PresetText(result.Find("after")) + sent + " (was " + PresetText(result.Find("before")) + ")";
      }
      return PresetText(result.Find("after")) + " was current already";
    }
    case CmdVerb::Help:
    case CmdVerb::Version:
      break;
  }
  return std::string();
}

// The error line without the program's and the printer's names, which the table has already.
std::string ShortError(const FleetRow& row) {
  if (row.error.empty()) return kUnreadable;  // a run that succeeded with output of another shape
  return PrinterErrorWhat(row.error, row.target.printer);
}

}  // namespace

// The exit code is judged before the output: a failed run keeps its code and its first error line,
// and its output is not parsed. A run that succeeded must also have written a result of the verb's
// shape. The first line of err is kept in that case too.
FleetRow MakeFleetRow(CmdVerb verb, const FleetPrinter& target, unsigned long exitCode, const std::string& out,
                      const std::string& err) {
  FleetRow row;
  row.target = target;
  row.exitCode = exitCode;
  row.error = FirstLine(err);
  if (!Succeeded(row)) {
    // A silent failure still gets a text, so with exit code 5 the row says "the run ended with
    // exit code 5 and no line".
    if (row.error.empty()) row.error = "the run ended with exit code " + std::to_string(exitCode) + " and no line";
    return row;
  }
  if (!ParseJson(out, row.result) || !ResultReadable(verb, row.result)) {
    // The child's code gives way to ExitOutputFailed, and whatever was parsed is dropped, so that
    // no report shows part of a result.
    row.exitCode = ExitOutputFailed;
    row.error = kUnreadable;
    row.result = JsonValue();
  }
  return row;
}

// Makes a row from a code and a text alone, with no output to read. Its result stays a default
// JsonValue.
FleetRow MakeEndedRow(const FleetPrinter& target, unsigned long exitCode, const std::string& what) {
  FleetRow row;
  row.target = target;
  row.exitCode = exitCode;
  row.error = what;
  return row;
}

// The order of the tests is the precedence: a cancelled run reports that even if printers failed
// or time ran out as well. With no rows and neither flag set the code is ExitDone, since all_of
// holds and any_of does not.
int FleetExitCode(const std::vector<FleetRow>& rows, bool timedOut, bool cancelled) {
  if (cancelled) return ExitCancelled;
  if (timedOut) return ExitTimedOut;
  if (!std::all_of(rows.begin(), rows.end(), Succeeded)) return ExitSomeFailed;
  // Failed rows have returned above, so a code other than 0 here is one that Succeeded accepts.
  const bool change = std::any_of(rows.begin(), rows.end(), [](const FleetRow& row) { return row.exitCode != 0; });
  return change ? ExitWouldChange : ExitDone;
}

// Each printer gives one object on a line of its own, with a comma after all but the last.
std::string FormatFleetJson(CmdVerb verb, const std::vector<FleetRow>& rows, bool whatIf) {
  if (rows.empty()) return std::string("[]") + kLineEnd;
  std::string out = std::string("[") + kLineEnd;
  for (size_t i = 0; i < rows.size(); ++i) {
    const FleetRow& row = rows[i];
    out += "  {\"printer\": " + JsonString(row.target.printer) + ", \"port\": " + JsonString(row.target.port) +
           ", \"model\": " + JsonString(row.target.model) + ", \"exit\": " + std::to_string(row.exitCode) +
           ", \"error\": " + (row.error.empty() ? std::string("null") : JsonString(row.error));
    // Checked again because rows are not all built from a child's output, and ResultMember relies
    // on the shape.
    const bool readable = Succeeded(row) && ResultReadable(verb, row.result);
    for (const char* name : ResultNames(verb)) {
      // The verb's members are written for a failed printer too, as null, so that every object of
      // a report has the same members.
      out += std::string(", ") + JsonString(name) + ": " +
             WriteJson(readable ? ResultMember(verb, row.result, name) : JsonValue());
    }
    out += std::string(whatIf ? ", \"whatIf\": true}" : "}") + (i + 1 < rows.size() ? "," : "") + kLineEnd;
  }
  return out + "]" + kLineEnd;
}

// Each line repeats the printer's columns: list writes one line per preset, the other verbs one
// per printer. Header and lines are put together separately, so a column added to one must be
// added to the other at the same place.
std::string FormatFleetCsv(CmdVerb verb, const std::vector<FleetRow>& rows, bool whatIf) {
  const bool ensure = verb == CmdVerb::Ensure;
  const std::string check = whatIf ? ",true" : "";
  std::string out = std::string("printer,port,model,exit,error,") + (ensure ? "changed,beforeNumber,beforeName," : "") +
                    "number,state,name,paperPathCode,paperPath" + (whatIf ? ",whatIf" : "") + kLineEnd;
  for (const FleetRow& row : rows) {
    const bool readable = Succeeded(row) && ResultReadable(verb, row.result);
    // Three presets give three lines. A readable but empty list goes on below instead and gets one
    // line with empty preset columns, so the printer does not vanish from the report.
    if (verb == CmdVerb::List && readable && !row.result.items.empty()) {
      for (const JsonValue& preset : row.result.items)
        out += PrinterColumns(row) + "," + PresetColumns(&preset) + check + kLineEnd;
      continue;
    }
    const JsonValue* preset = nullptr;
    // Two commas stand for three empty columns (changed, beforeNumber, beforeName); the comma that
    // ends the group is added with the line.
    std::string ensureColumns = ",,";
    if (readable) {
      if (verb == CmdVerb::Current) preset = &row.result.items.front();
      if (verb == CmdVerb::Select) preset = row.result.Find("selected");
      if (ensure) {
        preset = row.result.Find("after");
        const JsonValue* before = row.result.Find("before");
        const bool hasBefore = before && before->kind == JsonValue::Kind::Object;
        // Both "changed" and "before" exist here because the row is readable; a null "before"
        // leaves its two columns empty.
        ensureColumns = std::string(row.result.Find("changed")->boolean ? "true" : "false") + "," +
                        (hasBefore ? before->TextOf("number") : "") + "," +
                        CsvField(hasBefore ? before->TextOf("name") : "");
      }
    }
    if (preset && preset->kind != JsonValue::Kind::Object) preset = nullptr;
    out += PrinterColumns(row) + "," + (ensure ? ensureColumns + "," : "") + PresetColumns(preset);
    out += check + kLineEnd;
  }
  return out;
}

// Works in two passes: the first collects the result texts, the failures and the widest printer
// name, as the first line cannot be padded before all names are measured. Result is the last
// column and needs no width.
std::string FormatFleetTable(CmdVerb verb, const std::vector<FleetRow>& rows, bool whatIf) {
  const std::string headers[] = {"Printer", "Exit", "Result"};
  size_t widths[2] = {DisplayWidth(headers[0]), DisplayWidth(headers[1])};
  std::vector<std::string> results;
  size_t failed = 0;
  for (const FleetRow& row : rows) {
    widths[0] = std::max(widths[0], DisplayWidth(row.target.printer));
    const bool readable = Succeeded(row) && ResultReadable(verb, row.result);
    // A result is put into words only when its shape has been checked, since Outcome follows its
    // members without testing them all.
    results.push_back(readable ? Outcome(verb, row.result, whatIf) : ShortError(row));
    if (!Succeeded(row)) ++failed;
  }
  std::string out =
      PadRight(headers[0], widths[0]) + "  " + PadRight(headers[1], widths[1]) + "  " + headers[2] + kLineEnd;
  for (size_t i = 0; i < rows.size(); ++i) {
    out += TrimTrailingBlanks(PadRight(rows[i].target.printer, widths[0]) + "  " +
                              PadRight(std::to_string(rows[i].exitCode), widths[1]) + "  " + results[i]) +
           kLineEnd;
  }
  // Five rows of which two failed give "5 printers: 3 done, 2 failed". Done covers each row that
  // Succeeded accepts, whatever its exit code.
  out += std::to_string(rows.size()) + " printers: " + std::to_string(rows.size() - failed) + " done, " +
         std::to_string(failed) + " failed" + (whatIf ? "; a check (/WHATIF): nothing was sent" : "") + kLineEnd;
  return out;
}

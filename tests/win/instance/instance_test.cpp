// The instance table across real processes: first free slot, one copy per printer, freeing,
// a full table, a table that outlives no copy, contention, and blocks someone else has spoiled;
// slots of copies that have ended, a copy hung holding the table, and the printer's claim that
// copies of other sessions hold.
#include <windows.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/InstList.h"
#include "app/PrinterClaimName.h"
#include "app/ShareMem.h"
#include "platform/FileMapping.h"
#include "platform/Handle.h"
#include "platform/Mbcs.h"
#include "platform/TraceLog.h"

namespace {

// The bound of every wait for a copy.
const DWORD kBound = 30000;
const DWORD kTableSize = InstList::kSlotSize * InstList::kSlotCount;

std::string ProgramFolder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

// Names of kernel objects no other test run uses.
std::string UniqueName(const std::string& what) {
  static int counter = 0;
  return "TrellumInstTest-" + std::to_string(GetCurrentProcessId()) + "-" + what + "-" + std::to_string(++counter);
}

platform::Handle CreateTestEvent(const std::string& name) {
  return platform::Handle(CreateEventA(nullptr, TRUE, FALSE, name.c_str()));
}

bool BlockExists(const std::string& base) {
  return static_cast<bool>(platform::Handle(OpenFileMappingA(FILE_MAP_READ, FALSE, (base + "_Memory").c_str())));
}

// Polls a condition that another process brings about, within the bound.
bool WaitUntil(const std::function<bool()>& condition) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < kBound; Sleep(10)) {
    if (condition()) return true;
  }
  return condition();
}

DWORD ReadDword(const BYTE* at) {
  DWORD value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

DWORD WindowProcess(HWND window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  return processId;
}

// One started copy (instance_child.exe) and the events it reports through. Ending the object
// tells the copy to quit and waits for it.
class Copy {
 public:
  enum Outcome { kRegistered, kRefused, kFailed };

  Copy(const std::string& base, const std::string& printer, const std::string& go = "-")
      : tag_(UniqueName("copy")),
        armed_(CreateTestEvent(tag_ + "_Armed")),
        ready_(CreateTestEvent(tag_ + "_Ready")),
        quit_(CreateTestEvent(tag_ + "_Quit")),
        active_(CreateTestEvent(tag_ + "_Active")) {
    std::string commandLine = "\"" + ProgramFolder() + "instance_child.exe\" \"" + base + "\" \"" + printer + "\" \"" +
                              tag_ + "\" \"" + go + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
      process_.reset(info.hProcess);
      platform::Handle thread(info.hThread);
      processId_ = info.dwProcessId;
    }
  }

  ~Copy() {
    if (!process_) return;
    RequestQuit();
    if (WaitForSingleObject(process_.get(), kBound) != WAIT_OBJECT_0) TerminateProcess(process_.get(), 99);
  }

  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;

  DWORD ProcessId() const { return processId_; }

  // The copy has its window and waits for the go event.
  bool WaitArmed() { return process_ && WaitForSingleObject(armed_.get(), kBound) == WAIT_OBJECT_0; }

  Outcome WaitOutcome() {
    if (!process_) return kFailed;
    HANDLE handles[] = {ready_.get(), process_.get()};
    DWORD result = WaitForMultipleObjects(2, handles, FALSE, kBound);
    if (result == WAIT_OBJECT_0) return kRegistered;
    if (result != WAIT_OBJECT_0 + 1) return kFailed;
    return ExitCode() == 2 ? kRefused : kFailed;
  }

  void RequestQuit() { SetEvent(quit_.get()); }

  // Ends the copy the ordinary way; true when it ended so.
  bool Quit() {
    RequestQuit();
    return process_ && WaitForSingleObject(process_.get(), kBound) == WAIT_OBJECT_0 && ExitCode() == 0;
  }

  // Ends the copy abnormally: it frees nothing.
  void Kill() {
    TerminateProcess(process_.get(), 99);
    WaitForSingleObject(process_.get(), kBound);
  }

  void ForgetActivation() { ResetEvent(active_.get()); }
  bool WaitActivated() { return WaitForSingleObject(active_.get(), kBound) == WAIT_OBJECT_0; }

 private:
  DWORD ExitCode() {
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
  }

  std::string tag_;
  platform::Handle armed_, ready_, quit_, active_;
  platform::Handle process_;
  DWORD processId_ = 0;
};

// The test's own look at a table: the same named block, read under its mutex. While it lives,
// the block stays alive too.
class TableView : public ShareMem {
 public:
  explicit TableView(const std::string& base) : ShareMem(kTableSize, base.c_str()) {}

  bool IsValid() const { return m_bValid; }
  DWORD SlotCount() const { return m_dwSize / InstList::kSlotSize; }

  // All the slot's bytes, read under the mutex.
  std::string Raw(DWORD slot) {
    Lock(INFINITE);
    std::string bytes(reinterpret_cast<const char*>(m_pData + slot * InstList::kSlotSize), InstList::kSlotSize);
    Unlock();
    return bytes;
  }
  std::string Name(DWORD slot) { return Raw(slot).c_str(); }
  HWND Window(DWORD slot) {
    return reinterpret_cast<HWND>(
        static_cast<ULONG_PTR>(ReadDword(reinterpret_cast<const BYTE*>(Raw(slot).data()) + InstList::kWindowOffset)));
  }

  std::vector<DWORD> InUse() {
    std::vector<DWORD> slots;
    for (DWORD i = 0; i < SlotCount(); ++i) {
      if (Raw(i)[0] != 0) slots.push_back(i);
    }
    return slots;
  }
};

using Slots = std::vector<DWORD>;

TEST(InstanceTable, CopiesTakeTheFirstFreeSlotAndOnlyOneServesAPrinter) {
  const std::string base = UniqueName("slots");
  ASSERT_FALSE(BlockExists(base));

  auto first = std::make_unique<Copy>(base, "Printer-A");
  ASSERT_EQ(Copy::kRegistered, first->WaitOutcome());
  {
    // The first copy created the block and wrote its header.
    platform::FileMapping raw;
    ASSERT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), raw.Create((base + "_Memory").c_str(), 8));
    ASSERT_EQ(0u, raw.MapWholeView());
    EXPECT_EQ(8u, ReadDword(raw.view()));
    EXPECT_EQ(68608u, ReadDword(raw.view() + 4));
  }

  Copy second(base, "Printer-B");
  ASSERT_EQ(Copy::kRegistered, second.WaitOutcome());
  {
    TableView table(base);
    ASSERT_TRUE(table.IsValid());
    EXPECT_EQ(256u, table.SlotCount());
    EXPECT_EQ(Slots({0, 1}), table.InUse());
    EXPECT_EQ("Printer-A", table.Name(0));
    EXPECT_EQ(first->ProcessId(), WindowProcess(table.Window(0)));
    EXPECT_EQ("Printer-B", table.Name(1));
    EXPECT_EQ(second.ProcessId(), WindowProcess(table.Window(1)));
  }

  // The same printer in other case: refused, the first copy comes to the front, its slot stays.
  first->ForgetActivation();
  Copy again(base, "pRINTER-a");
  EXPECT_EQ(Copy::kRefused, again.WaitOutcome());
  EXPECT_TRUE(first->WaitActivated());
  EXPECT_EQ(Slots({0, 1}), TableView(base).InUse());
  EXPECT_EQ("Printer-A", TableView(base).Name(0));

  // Ending frees the slot by its first byte alone; the next copy takes it before any higher one.
  std::string before = TableView(base).Raw(0);
  ASSERT_TRUE(first->Quit());
  std::string after = TableView(base).Raw(0);
  EXPECT_EQ('\0', after[0]);
  EXPECT_EQ(before.substr(1), after.substr(1));

  Copy third(base, "Printer-C");
  ASSERT_EQ(Copy::kRegistered, third.WaitOutcome());
  TableView table(base);
  EXPECT_EQ(Slots({0, 1}), table.InUse());
  EXPECT_EQ("Printer-C", table.Name(0));
  EXPECT_EQ(third.ProcessId(), WindowProcess(table.Window(0)));
}

// The table keeps window handles as 32 bits; a 64-bit copy widens them with their sign, as the
// system does with handles it shares with 32-bit processes.
TEST(InstanceTable, WindowHandlesFromTheTableAreSignExtended) {
  struct Case {
    DWORD stored;
    INT_PTR window;
  } cases[] = {
      {0x00000000u, 0},          {0x0001002Au, 0x0001002A},
      {0x7FFFFFFFu, 0x7FFFFFFF}, {0x80001234u, static_cast<INT_PTR>(static_cast<LONG>(0x80001234u))},
      {0xFFFFFFFFu, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reinterpret_cast<HWND>(c.window), InstList::WindowFromSlotValue(c.stored)) << std::hex << c.stored;
  }
}

TEST(InstanceTable, AFullTableRefusesTheNextCopy) {
  const std::string base = UniqueName("full");
  std::vector<std::unique_ptr<InstList>> fillers;
  for (int i = 0; i < 256; ++i) {
    fillers.push_back(std::make_unique<InstList>(("Filler-" + std::to_string(i)).c_str(), nullptr, base.c_str()));
    ASSERT_TRUE(fillers.back()->IsRegistered()) << i;
  }
  Copy extra(base, "Printer-Extra");
  EXPECT_EQ(Copy::kRefused, extra.WaitOutcome());

  fillers[17].reset();
  Copy next(base, "Printer-Next");
  ASSERT_EQ(Copy::kRegistered, next.WaitOutcome());
  EXPECT_EQ("Printer-Next", TableView(base).Name(17));
}

TEST(InstanceTable, WhenEveryCopyHasEndedANewCopySeesAnEmptyTable) {
  const std::string base = UniqueName("empty");
  Copy first(base, "Printer-A");
  Copy crashed(base, "Printer-B");
  ASSERT_EQ(Copy::kRegistered, first.WaitOutcome());
  ASSERT_EQ(Copy::kRegistered, crashed.WaitOutcome());

  // A copy that ends abnormally leaves its slot in use while the table lives on.
  crashed.Kill();
  EXPECT_EQ(Slots({0, 1}), TableView(base).InUse());

  ASSERT_TRUE(first.Quit());
  ASSERT_TRUE(WaitUntil([&] { return !BlockExists(base); }));

  Copy fresh(base, "Printer-C");
  ASSERT_EQ(Copy::kRegistered, fresh.WaitOutcome());
  TableView table(base);
  EXPECT_EQ(Slots({0}), table.InUse());
  EXPECT_EQ("Printer-C", table.Name(0));
}

// Copies that wait for one go event, so that they register at the same moment.
class Crowd {
 public:
  explicit Crowd(const std::string& base) : base_(base), go_(UniqueName("go")), goEvent_(CreateTestEvent(go_)) {}
  // All copies end at once rather than one after another.
  ~Crowd() {
    for (auto& copy : copies_) copy->RequestQuit();
  }
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;

  Copy& Add(const std::string& printer) {
    copies_.push_back(std::make_unique<Copy>(base_, printer, go_));
    return *copies_.back();
  }

  // Starts them all once each has its window; the outcome of each copy, in order.
  std::vector<Copy::Outcome> Go() {
    std::vector<Copy::Outcome> outcomes;
    for (auto& copy : copies_) {
      if (!copy->WaitArmed()) return outcomes;
    }
    SetEvent(goEvent_.get());
    for (auto& copy : copies_) outcomes.push_back(copy->WaitOutcome());
    return outcomes;
  }

  Copy& operator[](size_t i) { return *copies_[i]; }

 private:
  std::string base_;
  std::string go_;
  platform::Handle goEvent_;
  std::vector<std::unique_ptr<Copy>> copies_;
};

TEST(InstanceTable, CopiesStartedTogetherForOnePrinterRegisterOnce) {
  const std::string base = UniqueName("same");
  for (int round = 0; round < 3; ++round) {
    Crowd crowd(base);
    for (int i = 0; i < 20; ++i) crowd.Add(i % 2 ? "PRINTER-SAME" : "printer-same");
    std::vector<Copy::Outcome> outcomes = crowd.Go();
    ASSERT_EQ(20u, outcomes.size()) << "round " << round;

    int registered = -1;
    for (int i = 0; i < 20; ++i) {
      if (outcomes[i] == Copy::kRegistered) {
        EXPECT_EQ(-1, registered) << "round " << round << ": copies " << registered << " and " << i;
        registered = i;
      } else {
        EXPECT_EQ(Copy::kRefused, outcomes[i]) << "round " << round << " copy " << i;
      }
    }
    ASSERT_NE(-1, registered) << "round " << round;
    TableView table(base);
    ASSERT_EQ(Slots({0}), table.InUse()) << "round " << round;
    EXPECT_TRUE(mbcs::EqualNoCase("printer-same", table.Name(0)));
    EXPECT_EQ(crowd[registered].ProcessId(), WindowProcess(table.Window(0)));
  }
}

TEST(InstanceTable, CopiesStartedTogetherForManyPrintersEachRegister) {
  const std::string base = UniqueName("many");
  Crowd crowd(base);
  for (int i = 0; i < 20; ++i) crowd.Add("Printer-" + std::to_string(i));
  std::vector<Copy::Outcome> outcomes = crowd.Go();
  ASSERT_EQ(std::vector<Copy::Outcome>(20, Copy::kRegistered), outcomes);

  TableView table(base);
  Slots expected;
  for (DWORD i = 0; i < 20; ++i) expected.push_back(i);
  ASSERT_EQ(expected, table.InUse());
  std::set<std::string> names;
  for (DWORD slot : expected) {
    std::string name = table.Name(slot);
    names.insert(name);
    int copy = std::stoi(name.substr(std::strlen("Printer-")));
    EXPECT_EQ(crowd[copy].ProcessId(), WindowProcess(table.Window(slot))) << name;
  }
  EXPECT_EQ(20u, names.size());
}

TEST(InstanceTable, TheProgramsOwnTableServesOneCopyPerPrinter) {
  // Other copies of the program may use this table at the same time: only our printer's slot counts.
  const std::string printer = "Trellum-Instance-Test-" + std::to_string(GetCurrentProcessId());
  auto slotsFor = [&](TableView& table) {
    Slots slots;
    for (DWORD slot : table.InUse()) {
      if (mbcs::EqualNoCase(table.Name(slot), printer)) slots.push_back(slot);
    }
    return slots;
  };

  Copy first(InstList::kBaseName, printer);
  ASSERT_EQ(Copy::kRegistered, first.WaitOutcome());
  {
    TableView table(InstList::kBaseName);
    Slots slots = slotsFor(table);
    ASSERT_EQ(1u, slots.size());
    EXPECT_EQ(first.ProcessId(), WindowProcess(table.Window(slots[0])));
  }

  first.ForgetActivation();
  std::string upper = printer;
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  Copy again(InstList::kBaseName, upper);
  EXPECT_EQ(Copy::kRefused, again.WaitOutcome());
  EXPECT_TRUE(first.WaitActivated());

  ASSERT_TRUE(first.Quit());
  TableView table(InstList::kBaseName);
  EXPECT_TRUE(slotsFor(table).empty());
}

TEST(InstanceTable, NamesLongerThanTheFieldCountByTheirFirst263Bytes) {
  const std::string base = UniqueName("long");
  // A window that exists: a slot whose window has gone counts as free.
  HWND window = CreateWindowExA(0, "STATIC", "long", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);

  InstList first(std::string(300, 'a').c_str(), window, base.c_str());
  ASSERT_TRUE(first.IsRegistered());
  TableView table(base);
  std::string slot = table.Raw(0);
  EXPECT_EQ(std::string(263, 'a') + '\0', slot.substr(0, 264));
  EXPECT_EQ(window, table.Window(0));

  // Differing only beyond the field, it is the same printer to the table.
  InstList same((std::string(263, 'A') + "-other").c_str(), nullptr, base.c_str());
  EXPECT_FALSE(same.IsRegistered());

  // A double-byte character across the limit is left out whole.
  InstList kanji((std::string(262, 'k') + u8"表紙").c_str(), window, base.c_str());
  ASSERT_TRUE(kanji.IsRegistered());
  EXPECT_EQ(std::string(262, 'k'), table.Name(1));
  EXPECT_EQ(window, table.Window(1));
  DestroyWindow(window);
}

TEST(InstanceTable, AnEmptyNameIsNeverRegistered) {
  const std::string base = UniqueName("nameless");
  InstList nameless("", nullptr, base.c_str());
  EXPECT_FALSE(nameless.IsRegistered());
  InstList named("Printer-A", nullptr, base.c_str());
  ASSERT_TRUE(named.IsRegistered());
  EXPECT_EQ(Slots({0}), TableView(base).InUse());
}

TEST(InstanceTable, AMutexLeftByAThreadThatEndedStillGuardsTheTable) {
  const std::string base = UniqueName("abandoned");
  TableView keepsTheBlock(base);
  // A copy that ends while it holds the mutex leaves it abandoned.
  std::thread([&] { TableView(base).Lock(INFINITE); }).join();

  auto first = std::make_unique<InstList>("Printer-A", nullptr, base.c_str());
  EXPECT_TRUE(first->IsRegistered());
  first.reset();
  InstList second("Printer-B", nullptr, base.c_str());
  EXPECT_TRUE(second.IsRegistered());
  EXPECT_EQ(Slots({0}), keepsTheBlock.InUse());
}

TEST(InstanceTable, ALockLeftByACopyThatDiedIsTakenAndGivenBack) {
  const std::string base = UniqueName("died-holding");
  TableView table(base);
  // A copy that ends while it holds the table's mutex leaves it abandoned, as this thread does;
  // nothing has waited for it since.
  bool diedHolding = false;
  std::thread([&] { diedHolding = TableView(base).Lock(INFINITE); }).join();
  ASSERT_TRUE(diedHolding);

  // The next lock owns the mutex and says so, so that its caller goes on and gives it back.
  ASSERT_TRUE(table.Lock(0));
  EXPECT_TRUE(table.Unlock());
  bool takenAfterwards = false;
  std::thread([&] {
    takenAfterwards = table.Lock(0);
    if (takenAfterwards) table.Unlock();
  }).join();
  EXPECT_TRUE(takenAfterwards);
}

// Objects of the table's names made by someone else before any copy ran.
struct Squatter {
  platform::Handle event;
  platform::FileMapping mapping;

  void HoldName(const std::string& name) { event = CreateTestEvent(name); }

  // A mapping of one page whose header says what the test wants; the rest holds a marker.
  void Map(const std::string& base, DWORD headerSize, DWORD dataSize, DWORD mappingSize = 4096) {
    mapping.Create((base + "_Memory").c_str(), mappingSize);
    mapping.MapWholeView();
    std::memset(mapping.view(), 0xEE, mapping.ViewSize());
    std::memcpy(mapping.view(), &headerSize, 4);
    std::memcpy(mapping.view() + 4, &dataSize, 4);
  }
};

TEST(InstanceTable, BlocksThatCannotBeGuardedOrDoNotFitTheirViewAreNotValid) {
  struct Case {
    const char* what;
    std::function<void(Squatter&, const std::string&)> make;
  };
  const Case cases[] = {
      {"an event holds the mutex's name", [](Squatter& s, const std::string& base) { s.HoldName(base + "_Mutex"); }},
      {"an event holds the block's name", [](Squatter& s, const std::string& base) { s.HoldName(base + "_Memory"); }},
      {"a short mapping without a header",
       [](Squatter& s, const std::string& base) {
         s.mapping.Create((base + "_Memory").c_str(), 16);
         s.mapping.MapWholeView();
       }},
      {"a header whose table does not fit", [](Squatter& s, const std::string& base) { s.Map(base, 8, kTableSize); }},
      {"a header size beyond the view", [](Squatter& s, const std::string& base) { s.Map(base, 0xFFFFFFF0, 8); }},
      {"a data size that wraps around", [](Squatter& s, const std::string& base) { s.Map(base, 8, 0xFFFFFFFF); }},
      {"a header shorter than itself", [](Squatter& s, const std::string& base) { s.Map(base, 4, 268); }},
  };
  for (const Case& c : cases) {
    const std::string base = UniqueName("spoiled");
    Squatter squatter;
    c.make(squatter, base);
    EXPECT_FALSE(TableView(base).IsValid()) << c.what;
    InstList list("Printer-A", nullptr, base.c_str());
    EXPECT_FALSE(list.IsRegistered()) << c.what;
  }
}

TEST(InstanceTable, AnExistingBlockIsTakenAtItsHeadersSizes) {
  const std::string base = UniqueName("small");
  Squatter squatter;
  squatter.Map(base, 8, 3 * InstList::kSlotSize);
  std::memset(squatter.mapping.view() + 8, 0, 3 * InstList::kSlotSize);

  std::vector<std::unique_ptr<InstList>> lists;
  for (int i = 0; i < 3; ++i) {
    lists.push_back(std::make_unique<InstList>(("Printer-" + std::to_string(i)).c_str(), nullptr, base.c_str()));
    EXPECT_TRUE(lists.back()->IsRegistered()) << i;
  }
  InstList fourth("Printer-3", nullptr, base.c_str());
  EXPECT_FALSE(fourth.IsRegistered());

  // Nothing beyond the header's data size was touched.
  const BYTE* view = squatter.mapping.view();
  for (SIZE_T i = 8 + 3 * InstList::kSlotSize; i < squatter.mapping.ViewSize(); ++i) {
    ASSERT_EQ(0xEE, view[i]) << i;
  }
}

}  // namespace

// Ends a helper thread however the test ends: sets its event, then joins it.
class Finisher {
 public:
  Finisher(std::thread& thread, HANDLE event) : thread_(thread), event_(event) {}
  ~Finisher() { Finish(); }
  Finisher(const Finisher&) = delete;
  Finisher& operator=(const Finisher&) = delete;
  void Finish() {
    SetEvent(event_);
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread& thread_;
  HANDLE event_;
};

// A copy killed or crashed while others keep the table alive: its slot is free for the next copy
// of its printer. So is the slot of a copy whose window has gone, and that copy's end then leaves
// the new owner's slot alone.
TEST(InstanceTable, ASlotWhoseCopyHasEndedIsFreeForTheNextCopy) {
  const std::string base = UniqueName("gone");
  Copy keeper(base, "Printer-Keeper");
  ASSERT_EQ(Copy::kRegistered, keeper.WaitOutcome());
  Copy killed(base, "Printer-A");
  ASSERT_EQ(Copy::kRegistered, killed.WaitOutcome());
  killed.Kill();
  ASSERT_EQ(Slots({0, 1}), TableView(base).InUse());

  Copy next(base, "printer-a");
  ASSERT_EQ(Copy::kRegistered, next.WaitOutcome());
  EXPECT_EQ(Slots({0, 1}), TableView(base).InUse());
  EXPECT_EQ("printer-a", TableView(base).Name(1));
  EXPECT_EQ(next.ProcessId(), WindowProcess(TableView(base).Window(1)));

  HWND window = CreateWindowExA(0, "STATIC", "gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  auto windowless = std::make_unique<InstList>("Printer-W", window, base.c_str());
  ASSERT_TRUE(windowless->IsRegistered());
  DestroyWindow(window);
  InstList after("Printer-W", nullptr, base.c_str());
  EXPECT_TRUE(after.IsRegistered());
  windowless.reset();
  EXPECT_EQ(Slots({0, 1, 2}), TableView(base).InUse());
  EXPECT_EQ("Printer-W", TableView(base).Name(2));
}

// A copy that hangs while it holds the table's mutex: a later start is refused within the bound,
// with a line in its trace, rather than waiting for ever.
TEST(InstanceTable, ACopyHungHoldingTheTableIsNotWaitedForEver) {
  const std::string base = UniqueName("hung");
  TableView keepsTheBlock(base);
  platform::Handle held = CreateTestEvent(UniqueName("held"));
  platform::Handle letGo = CreateTestEvent(UniqueName("letgo"));
  std::thread hung([&] {
    TableView table(base);
    table.Lock(INFINITE);
    SetEvent(held.get());
    WaitForSingleObject(letGo.get(), kBound);
    table.Unlock();
  });
  Finisher endHung(hung, letGo.get());
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(held.get(), kBound));

  char folder[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, folder);
  const std::string tracePath = std::string(folder) + UniqueName("trace") + ".log";
  platform::TraceLog trace;
  ASSERT_EQ(platform::TraceLog::OpenResult::Opened, trace.Open(tracePath));
  platform::Handle started = CreateTestEvent(UniqueName("started"));
  platform::Handle done = CreateTestEvent(UniqueName("done"));
  InstList::Refusal refusal = InstList::Refusal::None;
  bool registered = true;
  std::thread start([&] {
    SetEvent(started.get());
    InstList list("Printer-A", nullptr, base.c_str(), true, &trace);
    refusal = list.GetRefusal();
    registered = list.IsRegistered();
    SetEvent(done.get());
  });
  Finisher endStart(start, letGo.get());
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(started.get(), kBound));
  const DWORD waited = WaitForSingleObject(done.get(), kBound);
  endStart.Finish();
  endHung.Finish();
  ASSERT_EQ(WAIT_OBJECT_0, waited) << "the start waited for the hung copy";
  EXPECT_FALSE(registered);
  EXPECT_EQ(InstList::Refusal::TableUnusable, refusal);
  std::string text;
  {
    platform::Handle file(CreateFileA(tracePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    char buffer[4096];
    DWORD read = 0;
    if (file && ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) text.assign(buffer, read);
  }
  DeleteFileA(tracePath.c_str());
  EXPECT_NE(text.find("the table of running copies stayed locked"), std::string::npos) << text;
  EXPECT_EQ(Slots(), keepsTheBlock.InUse());
}

// The printer's claim, as a copy of another session or user holds it: this session's table has
// no entry for the printer, yet the copy is refused, with no window to bring to the front. Once
// that copy has ended without giving the claim up, the printer is free.
TEST(InstanceTable, AClaimHeldByACopyOfAnotherSessionRefusesTheCopy) {
  const std::string base = UniqueName("claim");
  const std::string claim = PrinterClaimName(base, "Printer-A", mbcs::NoLeadByte);
  platform::Handle held = CreateTestEvent(UniqueName("held"));
  platform::Handle end = CreateTestEvent(UniqueName("end"));
  platform::Handle mutex;
  std::thread otherSession([&] {
    // Owned, and never given up: the thread's end abandons it, as a killed copy's end does.
    mutex.reset(CreateMutexA(nullptr, TRUE, claim.c_str()));
    SetEvent(held.get());
    WaitForSingleObject(end.get(), kBound);
  });
  Finisher endOtherSession(otherSession, end.get());
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(held.get(), kBound));
  ASSERT_TRUE(mutex);
  {
    InstList refused("printer-a", nullptr, base.c_str());
    EXPECT_FALSE(refused.IsRegistered());
    EXPECT_EQ(InstList::Refusal::OtherCopy, refused.GetRefusal());
    EXPECT_EQ(nullptr, refused.GetOtherWindow());
    EXPECT_EQ(Slots(), TableView(base).InUse());
    // Another printer is not held up.
    InstList other("Printer-B", nullptr, base.c_str());
    EXPECT_TRUE(other.IsRegistered());
  }
  endOtherSession.Finish();
  InstList freed("Printer-A", nullptr, base.c_str());
  EXPECT_TRUE(freed.IsRegistered());
}

// The script sandbox: hostile handlers that tried to hang, crash or exhaust the host are each
// stopped with a status and a line on standard error, and the host goes on; and the display
// library measures a text exactly as the result shows it.
#include "plugin/platform/AppleScript.h"
#include "toolbox/host/HostScripting.h"
#include "toolbox/OpenScripting.h"
#include "toolbox/internal/OpenScriptingSandbox.h"
#include "toolbox/OpenScriptingStorage.h"
#include "toolbox/TextEncoding.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <algorithm>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

namespace {

using toolbox::HostScriptValue;

long long ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Keeps the processor busy for `ms` milliseconds of this thread's time.
void Burn(int ms) {
  const long long until = ThreadCpuNs() + ms * 1000000LL;
  volatile unsigned sink = 0;
  while (ThreadCpuNs() < until)
    for (int i = 0; i < 1000; ++i) sink = sink + unsigned(i);
}

// How many lists are nested in a value the host received.
int Depth(const HostScriptValue& v) {
  int deepest = 0;
  for (const HostScriptValue& item : v.items) deepest = std::max(deepest, Depth(item));
  return v.kind == HostScriptValue::Kind::List ? deepest + 1 : deepest;
}

// Runs one handler of a script given as source, straight from its compiled data.
struct Outcome {
  OSErr status;
  DescType type;
  std::string text;  // Mac OS Roman
};

Outcome RunSource(const std::string& source, const char* handler) {
  std::string container, message;
  EXPECT_EQ(toolbox::CompileScript(source, "Hostile", &container, &message), noErr) << message;
  AEDesc script;
  AECreateDesc(typeOSAGenericStorage, container.data(), Size(container.size()), &script);
  ProcessSerialNumber psn = {0, kCurrentProcess};
  AppleEvent event;
  AEBuildAppleEvent(kASAppleScriptSuite, kASSubroutineEvent, typeProcessSerialNumber, &psn, sizeof psn,
                    kAutoGenerateReturnID, kAnyTransactionID, &event, nullptr, "'snam':TEXT(@)", handler);
  AEDesc result;
  Outcome outcome;
  outcome.status = ExecuteCompiledAppleScriptEvent(&script, &event, &result);
  outcome.type = result.descriptorType;
  outcome.text.assign(std::size_t(AEGetDescDataSize(&result)), '\0');
  AEGetDescData(&result, outcome.text.data(), Size(outcome.text.size()));
  AEDisposeDesc(&result);
  AEDisposeDesc(&event);
  AEDisposeDesc(&script);
  return outcome;
}

class Sandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    toolbox::RegisterHostScriptHandler("depth", [](const std::vector<HostScriptValue>& args) {
      return HostScriptValue::Integer(args.empty() ? -1 : Depth(args[0]));
    });
    toolbox::RegisterHostScriptHandler("burn", [](const std::vector<HostScriptValue>&) {
      Burn(50);
      return HostScriptValue::Nothing();
    });
    toolbox::RegisterHostScriptHandler("burn_long", [](const std::vector<HostScriptValue>&) {
      Burn(1300);
      return HostScriptValue::Text("done");
    });
  }
  void TearDown() override {
    toolbox::UnregisterAllHostScriptHandlers();
    OSASetScriptLimits(0, 0);
  }
};

struct HostileCase {
  const char* name;
  const char* source;  // defines the handler "h", or misbehaves while loading
  OSErr status;
  const char* says;  // on standard error, and in the result text for a handler's error
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileScripts : public Sandbox, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileScripts, AreStoppedWithAStatusAndTheHostGoesOn) {
  const HostileCase& c = GetParam();
  ::testing::internal::CaptureStderr();
  const Outcome outcome = RunSource(c.source, "h");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(outcome.status, c.status) << outcome.text;
  if (c.status == errOSAScriptError && std::string(c.name) != "RunawayWhileLoading") {
    EXPECT_NE(outcome.text.find(c.says), std::string::npos) << outcome.text;
    EXPECT_LE(outcome.text.size(), 2000u);
  } else {
    EXPECT_EQ(outcome.type, typeNull) << outcome.text;
  }
  EXPECT_NE(err.find("Scripting: "), std::string::npos) << err;
  EXPECT_NE(err.find(c.says), std::string::npos) << err;
  EXPECT_EQ(err.find('\0'), std::string::npos);
  EXPECT_EQ(err.find('\x1b'), std::string::npos);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

  // The component is usable straight after, with its full limits.
  const Outcome after = RunSource("function h() return 'still here' end", "h");
  EXPECT_EQ(after.status, noErr);
  EXPECT_EQ(after.text, "\"still here\"");
}

constexpr const char* kTooLong = "of processor time and was stopped";

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileScripts,
    ::testing::Values(
        HostileCase{"RunawayLoop", "function h() while true do end end", errOSAScriptError, kTooLong},
        HostileCase{"RunawayWhileLoading", "while true do end", errOSAScriptError, kTooLong},
        HostileCase{"PcallAroundTheLoop", "function h() while true do pcall(function() while true do end end) end end",
                    errOSAScriptError, "pcall"},
        HostileCase{"XpcallAroundTheLoop",
                    "function h() while true do xpcall(function() while true do end end, "
                    "function() end) end end",
                    errOSAScriptError, "xpcall"},
        HostileCase{"FinaliserThatNeverEnds",
                    "function h() setmetatable({}, {__gc = function() while true do end end}) end", errOSAScriptError,
                    "setmetatable"},
        HostileCase{"ResultWithErroringIndex",
                    "function h() return setmetatable({}, {__index = function() error('no') end}) end",
                    errOSAScriptError, "setmetatable"},
        HostileCase{"SlowPatternInFind", "function h() return string.find(string.rep('a', 3000), '.-.-.-.-b') end",
                    errOSAScriptError, kTooLong},
        HostileCase{"SlowPatternInGsub", "function h() return (string.rep('a', 200000):gsub('a-b', '')) end",
                    errOSAScriptError, kTooLong},
        HostileCase{"SlowPatternInGmatch", "function h() for x in string.rep('a', 200000):gmatch('a-b') do end end",
                    errOSAScriptError, kTooLong},
        HostileCase{"SlowBackReference", "function h() return string.rep('ab', 100000):match('(.-)%1%1%1c') end",
                    errOSAScriptError, kTooLong},
        HostileCase{"SlowPlainSearch",
                    "function h() return string.find(string.rep('a', 4000000), string.rep('a', 100000) .. 'b', "
                    "1, true) end",
                    errOSAScriptError, kTooLong},
        HostileCase{"RunawayReplacementFunction",
                    "function h() return (('x'):rep(10):gsub('.', function() while true do end end)) end",
                    errOSAScriptError, kTooLong},
        HostileCase{"CostlyComparisons",
                    "function h() local a, b = string.rep('a', 4000000), string.rep('a', 3999999) .. 'b'\n"
                    "  while true do local _ = a < b end end",
                    errOSAScriptError, kTooLong},
        HostileCase{"HostCallsInALoop", "function h() while true do player.burn() end end", errOSAScriptError,
                    kTooLong},
        HostileCase{"OneLongHostCall", "function h() return player.burn_long() end", errOSAScriptError, kTooLong},
        HostileCase{"GigabyteRep", "function h() return string.rep('x', 1 << 30) end", errOSAScriptError,
                    "longer than"},
        HostileCase{"DoublingText", "function h() local s = 'x' while true do s = s .. s end end", errOSAScriptError,
                    "text longer than 4 MiB"},
        HostileCase{"MemoryWithoutEnd",
                    "function h() local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1 << 20) .. i end end",
                    errOSAScriptError, "64 MiB of memory"},
        HostileCase{"EndlessRecursion",
                    "function h() local function f(n) local s = string.rep('x', 1 << 16) .. n return #s + f(n + 1) "
                    "end return f(1) end",
                    errOSAScriptError, "64 MiB of memory"},
        HostileCase{"ReusedTableArgument", "function h() local t = {} t[1] = t t[2] = t return player.depth(t) end",
                    errOSAScriptError, "arguments are too large"},
        HostileCase{"ReusedTableResult", "function h() local t = {} t[1] = t t[2] = t return t end",
                    errOSADataBlockTooLarge, "too large to show"},
        HostileCase{"OneHugeResult", "function h() return string.rep('x', 2000000) end", errOSADataBlockTooLarge,
                    "too large to show"},
        HostileCase{"ManyPartsResult",
                    "function h() local big = {} for i = 1, 200000 do big[i + 0.5] = i end\n"
                    "  local t = {} for i = 1, 100 do t[i] = big end return t end",
                    errOSADataBlockTooLarge, "too large to show"},
        HostileCase{"HugeErrorMessage", "function h() error(string.rep('x', 3000000)) end", errOSAScriptError,
                    "xxx..."},
        HostileCase{"ErrorThatIsNotText", "function h() error({}) end", errOSAScriptError, "not a message"},
        // The line on standard error stays one line: control characters become spaces.
        HostileCase{"ErrorWithControlCharacters", "function h() error('one\\0two\\nthree\\27[2J', 0) end",
                    errOSAScriptError, "two"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sandbox, AnEmptyTextRepeatedForeverIsEmpty) {
  const Outcome outcome = RunSource("function h() return string.rep('', math.maxinteger) end", "h");
  EXPECT_EQ(outcome.status, noErr);
  EXPECT_EQ(outcome.text, "\"\"");
}

// Values nested deeper than 64 tables, or containing themselves, reach the host cut at the 64th
// level; converting them no longer runs past the Lua stack.
TEST_F(Sandbox, DeepAndSelfReferringArgumentsReachTheHostCut) {
  for (const char* source : {"function h() local t = {} for i = 1, 40 do t = {t} end return player.depth(t) end",
                             "function h() local t = {} for i = 1, 5000 do t = {t} end return player.depth(t) end",
                             "function h() local t = {} t[1] = t return player.depth(t) end"}) {
    const Outcome outcome = RunSource(source, "h");
    EXPECT_EQ(outcome.status, noErr) << source << ": " << outcome.text;
    EXPECT_EQ(outcome.text, std::string(source).find("40") != std::string::npos ? "41" : "64") << source;
  }
}

// The only tables a script can reach that have metatables are the host table and its own
// environment; a result is read raw, so neither metatable runs (player's __index would make a
// host call of every name it is asked for).
TEST_F(Sandbox, ResultsAreReadWithoutMetamethods) {
  Outcome outcome = RunSource("function h() return player end", "h");
  EXPECT_EQ(outcome.status, noErr);
  EXPECT_EQ(outcome.text, "{}");
  outcome = RunSource("answer = 42\nfunction h() return _ENV end", "h");
  EXPECT_EQ(outcome.status, noErr);
  EXPECT_EQ(outcome.text, "{answer:42, h:missing value}");
}

// Each case can end only by the limit it tests, however busy the machine: the processor-time
// cases allocate nothing, and the memory cases allocate quickly under a processor-time limit
// far beyond what they need.
TEST_F(Sandbox, LimitsCanBeLowered) {
  OSASetScriptLimits(50, 0);
  Outcome outcome = RunSource("function h() while true do end end", "h");
  EXPECT_EQ(outcome.status, errOSAScriptError);
  EXPECT_NE(outcome.text.find("more than 50 ms"), std::string::npos) << outcome.text;
  // Opening the component (its state and libraries) is our own work, not held to a script's
  // limit, however low.
  OSASetScriptLimits(1, 0);
  for (int i = 0; i < 20; ++i) {
    ComponentInstance component = OpenDefaultComponent(kOSAComponentType, kAppleScriptSubtype);
    ASSERT_NE(component, nullptr);
    CloseComponent(component);
  }
  OSASetScriptLimits(60000, std::size_t(8) << 20);
  outcome = RunSource("function h() local t = {} for i = 1, 100 do t[i] = string.rep('x', 400000) .. i end end", "h");
  EXPECT_EQ(outcome.status, errOSAScriptError);
  EXPECT_NE(outcome.text.find("more than 8 MiB of memory"), std::string::npos) << outcome.text;
  // A text may take a sixteenth of the memory.
  outcome = RunSource("function h() return #string.rep('x', 600000) end", "h");
  EXPECT_EQ(outcome.status, errOSAScriptError);
  EXPECT_NE(outcome.text.find("longer than the 524288 bytes"), std::string::npos) << outcome.text;
  OSASetScriptLimits(0, 0);
  outcome = RunSource("function h() while true do end end", "h");
  EXPECT_NE(outcome.text.find("more than 1 s"), std::string::npos) << outcome.text;
}

// ---- display.size and display.cut ----

// Lua source for a text: every byte escaped, so that any bytes survive.
std::string LuaString(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) out += "\\" + std::to_string(unsigned(c));
  return out + "\"";
}

struct TextCase {
  const char* name;
  std::string text;  // UTF-8, or not
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::vector<TextCase> TextCases() {
  return {
      {"Empty", ""},
      {"Plain", "Harbour Lights"},
      {"QuotesAndBackslashes", "say \"hi\" \\ go\\"},
      {"Accents",
       "\xC3\x89"
       "cole du Soir, Se\xC3\xB1or"},
      {"DecomposedAccents",
       "E\xCC\x81"
       "cole e\xCC\x81t\xCC\x81"},
      {"ShinWithDagesh", Repeat("\xEF\xAC\xAC", 254)},  // U+FB2C: three characters each
      {"Cjk", Repeat("\xE6\x97\xA5\xE6\x9C\xAC", 40)},
      {"HangulJamo", Repeat("\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", 20)},  // L V T: one syllable
      {"Angstrom", "\xE2\x84\xAB"},                                        // U+212B becomes U+00C5
      {"NotUtf8", "caf\xE9 \xFF\xFE \xC3"},
      {"ManyMarks", "a" + Repeat("\xCC\x81\xCC\xA3", 30)},
      {"Mixed", "\"\xEF\xAC\xAC\\e\xCC\x81\xE6\x97\xA5\xE2\x84\xAB\""},
  };
}

class DisplayText : public Sandbox, public ::testing::WithParamInterface<TextCase> {};

// display.size is the length the text itself shows with; every display.cut fits its size and
// takes whole characters.
TEST_P(DisplayText, SizeAndCutMatchTheShownText) {
  const std::string text = LuaString(GetParam().text);
  const Outcome shown = RunSource("function h() return " + text + " end", "h");
  ASSERT_EQ(shown.status, noErr);
  const Outcome size = RunSource("function h() return display.size(" + text + ") end", "h");
  ASSERT_EQ(size.status, noErr);
  EXPECT_EQ(size.text, std::to_string(shown.text.size()));

  std::string previous;
  for (std::size_t n = 0; n <= shown.text.size() + 1; ++n) {
    const Outcome cutShown =
        RunSource("function h() return display.cut(" + text + ", " + std::to_string(n) + ") end", "h");
    EXPECT_LE(cutShown.text.size(), std::max<std::size_t>(n, 2)) << n;
    // Only ever longer as the size grows, and whole at the text's own size.
    EXPECT_GE(cutShown.text.size(), previous.size()) << n;
    previous = cutShown.text;
    if (n >= shown.text.size()) {
      EXPECT_EQ(cutShown.text, shown.text) << n;
    }
  }
}

// The whole text in normalisation form C, as Qt composes it, in Mac OS Roman ('?' for what it
// lacks).
std::string WholeTextInMacRoman(const std::string& utf8) {
  // Bytes that are not UTF-8 are Latin-1 characters, one each.
  std::u32string points;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const std::size_t n = toolbox::Utf8Decode(utf8.data(), utf8.size(), i, &cp);
    if (cp == 0xFFFD && utf8.compare(i, n, "\xEF\xBF\xBD") != 0)
      for (std::size_t k = 0; k < n; ++k) points += char32_t(static_cast<unsigned char>(utf8[i + k]));
    else
      points += cp;
    i += n;
  }
  const QList<uint> composed =
      QString::fromUcs4(points.data(), qsizetype(points.size())).normalized(QString::NormalizationForm_C).toUcs4();
  std::string out;
  for (uint cp : composed) {
    const int b = toolbox::UnicodeToMacRoman(char32_t(cp));
    out += b < 0 ? '?' : char(b);
  }
  return out;
}

// Results, and every other text, are converted a character at a time (in time that grows only
// with the length), to what composing the whole text gives.
TEST_P(DisplayText, ConvertsAsComposingTheWholeTextDoes) {
  for (const std::string& text : {GetParam().text, Repeat(GetParam().text + " ", 12), Repeat(GetParam().text, 12)})
    EXPECT_EQ(toolbox::Utf8ToMacRoman(text), WholeTextInMacRoman(text)) << text.size();
}

INSTANTIATE_TEST_SUITE_P(Texts, DisplayText, ::testing::ValuesIn(TextCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

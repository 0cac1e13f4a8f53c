// The sandbox's own pattern matcher against Lua's: string.find, match, gmatch and gsub give the
// same results and the same errors as the stock lua5.4 interpreter, for worked examples and for
// a few thousand generated patterns and texts.
#include "toolbox/OpenScripting.h"
#include "toolbox/OpenScriptingStorage.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Shows any results as text both sides print alike: each value's type and, for strings, its
// bytes in hexadecimal.
const char kShow[] = R"(
local function show(...)
  local n, out = select('#', ...), {}
  for i = 1, n do
    local v = select(i, ...)
    if type(v) == 'string' then
      out[#out + 1] = 's' .. v:gsub('.', function(c) return string.format('%02x', c:byte()) end)
    else
      out[#out + 1] = type(v):sub(1, 1) .. tostring(v)
    end
  end
  return table.concat(out, ' ')
end
local function gm(s, p, init)
  local t = {}
  for a, b in string.gmatch(s, p, init) do t[#t + 1] = show(a, b) if #t > 50 then break end end
  return table.concat(t, ';')
end
local function joined(...) return table.concat({...}, ',') end
)";

// Writes each byte as a decimal escape, so quotes, backslashes, control bytes and bytes above 127
// need no special handling. Lua reads up to three digits after a backslash, but the next character
// is always another backslash or the closing quote, so unpadded numbers can't run together: "a1"
// becomes "\97\49".
std::string LuaString(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) out += "\\" + std::to_string(unsigned(c));
  return out + "\"";
}

// An expression of one case.
struct PatternCase {
  // Lua source that yields one string, since both runners paste it after "return" and the stock
  // one joins the result to "ok ".
  std::string expression;
};

// A short name for quoting replacement strings, which G, unlike its subject and pattern, does not
// quote itself.
std::string Q(const std::string& s) { return LuaString(s); }

std::vector<PatternCase> WorkedCases() {
  // The rest argument is pasted as it stands before the closing bracket, so it has to bring its
  // own leading comma, as in ", 1, true".
  const auto F = [](const std::string& s, const std::string& p, const std::string& rest = "") {
    return PatternCase{"show(string.find(" + LuaString(s) + ", " + LuaString(p) + rest + "))"};
  };
  const auto M = [](const std::string& s, const std::string& p, const std::string& rest = "") {
    return PatternCase{"show(string.match(" + LuaString(s) + ", " + LuaString(p) + rest + "))"};
  };
  // The replacement is Lua source, not text. That lets a case pass a table, a function, nil or the
  // helper named joined; a plain string has to go through Q or carry its own quotes.
  const auto G = [](const std::string& s, const std::string& p, const std::string& repl, const std::string& rest = "") {
    return PatternCase{"show(string.gsub(" + LuaString(s) + ", " + LuaString(p) + ", " + repl + rest + "))"};
  };
  // The helper gm shows two loop values for each match, so a pattern with fewer than two captures
  // adds a nil, and it gives up after 51 matches. Its joined text goes through show again, so the
  // outer result is a single string in hexadecimal.
  const auto GM = [](const std::string& s, const std::string& p, const std::string& rest = "") {
    return PatternCase{"show(gm(" + LuaString(s) + ", " + LuaString(p) + rest + "))"};
  };
  // Many cases sit on a boundary. In "hello", start 6 is one past the end, where the empty pattern
  // still matches and gives 6 and 5, while start 10 gives nil. Unfinished patterns such as "[a-"
  // or "(()" compare the wording of errors. For gsub, a nil or false from a table or function
  // keeps the matched text, whereas true or a table is an error.
  return {
      F("hello world", "o w"),
      F("hello world", "o", ", 6"),
      F("hello", "l+"),
      F("hello", "", ", 10"),
      F("hello", "", ", 6"),
      F("a.b", ".", ", 1, true"),
      F("a+b", "+", ", 1, true"),
      F("abc", "b", ", -1"),
      F("abc", "b", ", -10"),
      F("a\0b", "\0"),
      F(std::string("a\0b", 3), "%z"),
      F(std::string("x_\0", 3), "[%a_][%z_]*"),
      F("  x", "^%s*"),
      F("x", "^$"),
      F("", "^$"),
      F("THE (quick) fox", "%((%a+)%)"),
      F("f(a(b)c)d", "%b()"),
      F("THE (quick) fox", "%f[%a]%a+"),
      F("key = value", "(%w+)%s*=%s*(%w+)"),
      F("abcabc", "(a)(b)(c)%1%2%3"),
      F("aaa", "a-"),
      F("aaab", "a-b"),
      F("aaa", "a*"),
      F("aaa", "a?a?a?a"),
      F("[x]", "[]]"),
      F("[x]", "[^]]"),
      F("a-b", "[a-]"),
      F("a-b", "[%-]"),
      F("x", "[a-"),
      F("x", "%"),
      F("x", "(()"),
      F("x", "x)"),
      F("x", "%1"),
      F("x", "%b"),
      F("x", "%f"),
      F("x", "%fx"),
      F("abc", "()b()"),
      F(std::string(300, 'a'), std::string(201, 'a') + "?"),
      F("aaa", "(((((((((((((((((((((((((((((((((a)))))))))))))))))))))))))))))))))"),
      M("hello 123 world", "%d+"),
      M("  trim  ", "^%s*(.-)%s*$"),
      M("2024-05-06", "(%d+)-(%d+)-(%d+)"),
      M("abc", "()"),
      M("abc", ".-$"),
      M("a,b,,c", "([^,]*)"),
      M("x", "((x)"),
      G("hello world", "o", "0"),
      G("hello world", "(o)", Q("[%1]")),
      G("hello", "", Q("-")),
      G("abc", "%w", Q("%0%0")),
      G("abc", "%w", Q("%%")),
      G("abc", "%w", Q("%2")),
      G("abc", "%w", Q("%x")),
      G("hello world", "%w+", Q("<%0>"), ", 1"),
      G("abc", "b", Q("x"), ", 0"),
      G("abc", "b", Q("x"), ", -1"),
      G("abc", "(b)()", "joined"),
      G("one two", "%w+", "{one='1'}"),
      G("one two", "%w+", "{one=false}"),
      G("one", "%w+", "{one={}}"),
      G("say \"hi\"", "()\"", "function(at) return at .. '' end"),
      G("a\1b\127c", "[\0-\31\127]", "' '"),
      G("abc", "^a", Q("x")),
      G("aaa", "^a", Q("x")),
      G("abc", "x*", Q("-")),
      G("abc", ".", "function() return nil end"),
      G("abc", ".", "function() return 1.5 end"),
      G("abc", ".", "function() return true end"),
      G("x", "x", "{}"),
      G("x", "x", "nil"),
      GM("one two three", "%a+"),
      GM("k=v, a=b", "(%w+)=(%w+)"),
      GM("abc", ""),
      GM("abc", "()"),
      GM("abc", "^a"),
      GM("hello", "l", ", 4"),
      GM("hello", "l", ", -2"),
      GM("abc", "a*"),
  };
}

// Patterns made of the language's pieces, well and badly formed, over texts of a few letters.
std::vector<PatternCase> GeneratedCases(int count) {
  // The lone "(", ")", "[" and "%" are there to make malformed patterns. Pieces also merge with
  // what follows them: "%" and then "b" reads as an unfinished "%b".
  static const char* const kItems[] = {
      "a",  "b",    ".",      "%a",     "%d", "%s", "%w", "%A", "%p", "[ab]", "[^a]", "[a-c]", "[%a_]", "[]]", "(", ")",
      "()", "%b()", "%f[%w]", "%f[%W]", "%1", "%2", "%%", "%.", "$",  "[",    "%",    "x",     "1",     " ",   "%x"};
  // The empty string stands three times so that three items in seven, on average, get no
  // repetition mark.
  static const char* const kSuffixes[] = {"", "", "", "*", "+", "-", "?"};
  static const char kLetters[] = "ab(). 1_x-]";
  // The seed is fixed, so a failing case comes back on the next run. The generator's sequence is
  // set by the C++ standard, and taking remainders avoids the library's distributions, whose
  // results may differ between implementations.
  std::mt19937 random(20240613);
  std::vector<PatternCase> cases;
  for (int n = 0; n < count; ++n) {
    std::string pattern = random() % 5 == 0 ? "^" : "";
    const int items = 1 + int(random() % 6);
    for (int i = 0; i < items; ++i) {
      pattern += kItems[random() % (sizeof kItems / sizeof *kItems)];
      pattern += kSuffixes[random() % (sizeof kSuffixes / sizeof *kSuffixes)];
    }
    if (random() % 6 == 0) pattern += "$";
    std::string subject;
    const int length = int(random() % 13);
    // The size less one leaves out the array's closing zero byte, so subjects hold only the listed
    // letters.
    for (int i = 0; i < length; ++i) subject += kLetters[random() % (sizeof kLetters - 1)];
    const std::string s = LuaString(subject), p = LuaString(pattern);
    switch (random() % 4) {
      case 0: cases.push_back({"show(string.find(" + s + ", " + p + "))"}); break;
      case 1:
        // The start runs from -1 to 3: -1 means the last character, and Lua treats 0 like 1. The
        // cast comes before the subtraction because the generator's values are unsigned, and 0 - 1
        // would otherwise wrap to a huge number.
        cases.push_back({"show(string.match(" + s + ", " + p + ", " + std::to_string(int(random() % 5) - 1) + "))"});
        break;
      // "%0" is valid in every replacement, so an error here comes from the pattern.
      case 2: cases.push_back({"show(string.gsub(" + s + ", " + p + ", '<%0>'))"}); break;
      default: cases.push_back({"show(gm(" + s + ", " + p + "))"}); break;
    }
  }
  return cases;
}

// An error's words without the place it names ("input:12: "), which differs between the two.
std::string WithoutPlace(const std::string& message) {
  const std::size_t colon = message.find(':');
  if (colon == std::string::npos) return message;
  std::size_t at = colon + 1;
  while (at < message.size() && std::isdigit(static_cast<unsigned char>(message[at]))) ++at;
  // At least one digit is required between the colons, so a message with a colon of its own stays
  // whole. In "input:12: malformed" the colon is at 5, the digits end at 8, and the text from 10
  // on is returned.
  if (at > colon + 1 && at + 1 < message.size() && message[at] == ':' && message[at + 1] == ' ')
    return message.substr(at + 2);
  return message;
}

// What the stock interpreter gives for each case: "ok RESULT" or "error WORDS", one a line.
std::vector<std::string> StockResults(const std::vector<PatternCase>& cases) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("cases.lua").toStdString();
  {
    // The inner block closes the stream, which writes out the buffered text before the interpreter
    // opens the file.
    std::ofstream out(path, std::ios::binary);
    // Does in Lua what WithoutPlace does for the sandbox, so the two must strip the same prefix.
    // The brackets around gsub drop its second result, the count.
    out << kShow << "\nlocal function place(m) return (tostring(m):gsub('^[^:]*:%d+: ', '')) end\n";
    // Each case runs under its own pcall, so an error ends that case alone. The do block keeps ok
    // and r local to it; without it thousands of cases would pass Lua's limit of 200 local
    // variables in a function.
    for (const PatternCase& c : cases)
      out << "do local ok, r = pcall(function() return " << c.expression
          << " end) print(ok and ('ok ' .. r) or ('error ' .. place(r))) end\n";
  }
  QProcess lua;
  lua.start("lua5.4", {QString::fromStdString(path)});
  EXPECT_TRUE(lua.waitForFinished(60000));
  // pcall catches errors while a case runs, but a syntax error in any expression stops the whole
  // file from loading and shows up here.
  EXPECT_EQ(lua.exitCode(), 0) << lua.readAllStandardError().toStdString();
  std::vector<std::string> lines;
  std::istringstream in(lua.readAllStandardOutput().toStdString());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The same in the sandbox, through the scripting component.
std::string SandboxResult(const PatternCase& c) {
  std::string container, message;
  // The helpers are compiled in front of the handler in the same script, so the expression can
  // call show, gm and joined just as in the stock file.
  EXPECT_EQ(toolbox::CompileScript(std::string(kShow) + "function h() return " + c.expression + " end\n", "case",
                                   &container, &message),
            noErr)
      << message;
  ComponentInstance component = OpenDefaultComponent(kOSAComponentType, kAppleScriptSubtype);
  AEDesc data;
  AECreateDesc(typeOSAGenericStorage, container.data(), Size(container.size()), &data);
  OSAID script = kOSANullScript, value = kOSANullScript;
  EXPECT_EQ(OSALoad(component, &data, kOSAModeNull, &script), noErr);
  AEDisposeDesc(&data);
  ProcessSerialNumber psn = {0, kCurrentProcess};
  AppleEvent event;
  // Builds a call of the handler by name: the 'snam' parameter carries the name, and the @ is
  // filled from the "h" that follows. No arguments are sent, as h takes none.
  AEBuildAppleEvent(kASAppleScriptSuite, kASSubroutineEvent, typeProcessSerialNumber, &psn, sizeof psn,
                    kAutoGenerateReturnID, kAnyTransactionID, &event, nullptr, "'snam':TEXT(@)", "h");
  // On success value is only an identifier within this component, so the result has to be turned
  // into text before the component is closed.
  const OSErr status = OSAExecuteEvent(component, &event, script, kOSAModeNull, &value);
  AEDisposeDesc(&event);
  AEDesc text;
  std::string result;
  if (status == noErr) {
    OSADisplay(component, value, typeUTF8Text, kOSAModeNull, &text);
    result.assign(std::size_t(AEGetDescDataSize(&text)), '\0');
    AEGetDescData(&text, result.data(), Size(result.size()));
    // The displayed string "s6f" with its quotes is five characters, and dropping one at each end
    // leaves three. Hexadecimal digits, type letters and separators need no escapes, so nothing
    // else has to be undone.
    result = "ok " + result.substr(1, result.size() - 2);  // without the quotes (the text is plain)
  } else {
    OSAScriptError(component, kOSAErrorMessage, typeUTF8Text, &text);
    result.assign(std::size_t(AEGetDescDataSize(&text)), '\0');
    AEGetDescData(&text, result.data(), Size(result.size()));
    result = "error " + WithoutPlace(result);
  }
  AEDisposeDesc(&text);
  CloseComponent(component);
  return result;
}

void Compare(const std::vector<PatternCase>& cases) {
  const std::vector<std::string> stock = StockResults(cases);
  // Results are paired with cases by position alone, so one line too many or too few would shift
  // every later comparison.
  ASSERT_EQ(stock.size(), cases.size());
  ::testing::internal::CaptureStderr();  // the sandbox says each error there too
  int differences = 0;
  std::size_t found = 0, errors = 0;
  // Stops after 20 differences to keep a broad failure readable. The counts below then cover only
  // the cases reached, so they may fail as well.
  for (std::size_t i = 0; i < cases.size() && differences < 20; ++i) {
    const std::string ours = SandboxResult(cases[i]);
    if (ours != stock[i]) ++differences;
    EXPECT_EQ(ours, stock[i]) << cases[i].expression;
    found += stock[i].rfind("ok s", 0) == 0 || stock[i].rfind("ok n", 0) == 0 ? 1 : 0;
    errors += stock[i].rfind("error ", 0) == 0 ? 1 : 0;
  }
  ::testing::internal::GetCapturedStderr();
  // The cases reach both matches and errors.
  EXPECT_GT(found, cases.size() / 4);
  EXPECT_GT(errors, 0u);
}

TEST(ScriptPatterns, WorkedExamplesMatchLua) { Compare(WorkedCases()); }

// All 3000 cases share one run of the stock interpreter, while the sandbox compiles a script and
// opens a component for each.
TEST(ScriptPatterns, GeneratedPatternsMatchLua) { Compare(GeneratedCases(3000)); }

}  // namespace

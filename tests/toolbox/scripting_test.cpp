// The scripting component and the script bridge: compiled Lua handlers called by name, their
// results in AppleScript source form, script errors, refused data and host calls.
#include "plugin/platform/AppleScript.h"
#include "toolbox/host/HostScripting.h"
#include "toolbox/Memory.h"
#include "toolbox/OpenScripting.h"
#include "toolbox/OpenScriptingStorage.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <ostream>
#include <string>

namespace {

using toolbox::HostScriptValue;

// Compiles Lua source into a script file in a temporary folder.
class ScriptFixture : public ::testing::Test {
 protected:
  QTemporaryDir dir;

  std::string Compile(const std::string& source, const std::string& name = "Test") {
    std::string container, message;
    EXPECT_EQ(toolbox::CompileScript(source, name, &container, &message), noErr) << message;
    return WriteText(container, name + ".scpt");
  }

  std::string WriteText(const std::string& text, const std::string& name) {
    std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Runs a handler; returns the status and the result text.
  OSErr Run(const std::string& path, const char* handler, std::string* text, DescType* type = nullptr) {
    FSRef ref;
    std::memset(&ref, 0, sizeof ref);
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr)
      std::snprintf(reinterpret_cast<char*>(ref.hidden), sizeof ref.hidden, "%s", path.c_str());
    AEDesc result{FOUR_CHAR_CODE("sent"), nullptr};
    OSErr err = RunAppleScript(&ref, &result, const_cast<char*>(handler));
    if (type) *type = result.descriptorType;
    Size size = AEGetDescDataSize(&result);
    text->assign(std::size_t(size), '\0');
    AEGetDescData(&result, text->data(), size);
    AEDisposeDesc(&result);
    return err;
  }

  void TearDown() override {
    toolbox::UnregisterAllHostScriptHandlers();
    OSASetComponentAvailable(true);
  }
};

struct SourceFormCase {
  const char* name;
  const char* lua;       // the handler's body
  const char* expected;  // the result text, UTF-8
};

void PrintTo(const SourceFormCase& c, std::ostream* out) { *out << c.name; }

class SourceForm : public ScriptFixture, public ::testing::WithParamInterface<SourceFormCase> {};

TEST_P(SourceForm, HandlerResultIsShownAsAppleScriptSource) {
  const SourceFormCase& c = GetParam();
  std::string path = Compile(std::string("function answer() ") + c.lua + " end\n");
  std::string text;
  DescType type = 0;
  ASSERT_EQ(Run(path, "answer", &text, &type), noErr);
  EXPECT_EQ(type, typeUTF8Text);
  EXPECT_EQ(text, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SourceForm,
    ::testing::Values(SourceFormCase{"PlainString", "return 'plain text'", "\"plain text\""},
                      SourceFormCase{"EmptyString", "return ''", "\"\""},
                      SourceFormCase{"EmbeddedQuotes", "return 'say \"hi\", then go'", "\"say \\\"hi\\\", then go\""},
                      SourceFormCase{"Backslash", "return 'a\\\\b'", "\"a\\\\b\""},
                      SourceFormCase{"QuoteBeforeComma", "return {'x\", y'}", "{\"x\\\", y\"}"},
                      SourceFormCase{"LineBreaksKept", "return 'one\\ntwo'", "\"one\ntwo\""},
                      SourceFormCase{"Integers", "return {3, -1, 0}", "{3, -1, 0}"},
                      SourceFormCase{"Reals", "return {2.5, 3.0, 1e20}", "{2.5, 3.0, 1.0E+20}"},
                      SourceFormCase{"Booleans", "return {true, false}", "{true, false}"},
                      SourceFormCase{"EmptyList", "return {}", "{}"},
                      SourceFormCase{"SongListShape", "return {{'A', 'B, the second'}, {1, 2}, {'1:00', '12:34'}}",
                                     "{{\"A\", \"B, the second\"}, {1, 2}, {\"1:00\", \"12:34\"}}"},
                      SourceFormCase{"RecordSortedKeys", "return {name='x', count=2}", "{count:2, name:\"x\"}"},
                      SourceFormCase{"Accents", "return 'école für Señor'", "\"école für Señor\""},
                      SourceFormCase{"BeyondLatin", "return '日本 · Νύχτα 🌙'", "\"日本 · Νύχτα 🌙\""},
                      // Composed, as the player hands text to the plug-in.
                      SourceFormCase{"DecomposedAccent", "return 'e\\u{301}cole'", "\"école\""},
                      SourceFormCase{"IllFormed", "return 'caf\\xE9 \\xF0\\x9F'", "\"caf\uFFFD \uFFFD\""},
                      SourceFormCase{"BareTrue", "return true", "true"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptFixture, HandlerReturningNothingLeavesNullResult) {
  std::string path = Compile("function quiet() end\nfunction nothing() return nil end\n");
  for (const char* handler : {"quiet", "nothing"}) {
    std::string text;
    DescType type = 0;
    EXPECT_EQ(Run(path, handler, &text, &type), noErr) << handler;
    EXPECT_EQ(type, typeNull) << handler;
    EXPECT_TRUE(text.empty()) << handler;
  }
}

TEST_F(ScriptFixture, ScriptErrorGivesItsMessageAndStatus) {
  std::string path = Compile(
      "function broken() error('the disc is scratched') end\n"
      "function nilcall() local t = nil; return t.x end\n");
  std::string text;
  EXPECT_EQ(Run(path, "broken", &text), errOSAScriptError);
  EXPECT_NE(text.find("the disc is scratched"), std::string::npos) << text;
  EXPECT_EQ(Run(path, "nilcall", &text), errOSAScriptError);
  EXPECT_FALSE(text.empty());
}

TEST_F(ScriptFixture, UnknownHandlerOrLibraryNameIsNotHandled) {
  std::string path = Compile("function known() return 1 end\n");
  std::string text;
  DescType type = 0;
  EXPECT_EQ(Run(path, "unknown", &text, &type), errAEEventNotHandled);
  EXPECT_EQ(type, typeNull);
  // Library functions are not the script's handlers.
  EXPECT_EQ(Run(path, "print", &text, &type), errAEEventNotHandled);
  EXPECT_EQ(Run(path, "known", &text), noErr);
  EXPECT_EQ(text, "1");
}

TEST_F(ScriptFixture, SourceTextBytecodeAndGarbageAreRefused) {
  std::string source = WriteText("function answer() return 1 end\n", "Source.scpt");
  std::string bytecode = WriteText(std::string("\x1bLua\x54\x00garbage", 13), "Bytecode.scpt");
  std::string empty = WriteText("", "Empty.scpt");
  std::string text;
  DescType type = 0;
  EXPECT_EQ(Run(source, "answer", &text, &type), errOSABadStorageType);
  EXPECT_EQ(type, typeNull);
  EXPECT_EQ(Run(bytecode, "answer", &text, &type), errOSABadStorageType);
  EXPECT_EQ(Run(empty, "answer", &text, &type), errOSABadStorageType);
  // Our own container holding Lua bytecode instead of source text: the parser refuses it.
  std::string wrapped =
      WriteText(toolbox::StoreScriptSource(std::string("\x1bLua\x54\x00garbage", 13)), "Wrapped.scpt");
  EXPECT_EQ(Run(wrapped, "answer", &text, &type), errOSAScriptError);
}

TEST_F(ScriptFixture, MissingFileReturnsCatalogueErrorAndLeavesResult) {
  std::string text;
  DescType type = 0;
  EXPECT_EQ(Run(dir.filePath("Nowhere.scpt").toStdString(), "answer", &text, &type), fnfErr);
  EXPECT_EQ(type, FOUR_CHAR_CODE("sent"));
}

TEST_F(ScriptFixture, MissingComponentGivesParamErr) {
  std::string path = Compile("function answer() return 1 end\n");
  OSASetComponentAvailable(false);
  std::string text;
  EXPECT_EQ(Run(path, "answer", &text), paramErr);
}

TEST_F(ScriptFixture, CyclicAndDeepValuesStillGiveText) {
  std::string path = Compile(
      "function cycle() local t = {} t[1] = t return t end\n"
      "function deep() local t = 'x' for i = 1, 500 do t = {t} end return t end\n"
      "function odd() return {string.len, 1} end\n");
  std::string text;
  ASSERT_EQ(Run(path, "cycle", &text), noErr);
  EXPECT_EQ(text.rfind("{{{", 0), 0u) << text;
  EXPECT_LT(text.size(), 200u);
  ASSERT_EQ(Run(path, "deep", &text), noErr);
  EXPECT_LT(text.size(), 200u);
  ASSERT_EQ(Run(path, "odd", &text), noErr);
  EXPECT_EQ(text, "{missing value, 1}");
}

TEST_F(ScriptFixture, ScriptsCannotReachFilesProcessesOrTheirOwnErrors) {
  std::string path = Compile(
      "function probe() return {type(io), type(os), type(require), type(load), type(dofile), type(pcall),\n"
      "  type(xpcall), type(setmetatable), type(getmetatable), type(print), type(warn), type(collectgarbage),\n"
      "  type(coroutine), type(debug), type(string.dump), type(table.sort), type(table.move)} end\n"
      "function kept() return {type(string.gsub), type(utf8.len), type(math.tointeger), type(ipairs),\n"
      "  type(display.size), type(display.cut), type(table.concat), type(error)} end\n");
  std::string text;
  ASSERT_EQ(Run(path, "probe", &text), noErr);
  std::string nils = "{";
  for (int i = 0; i < 17; ++i) nils += i ? ", \"nil\"" : "\"nil\"";
  EXPECT_EQ(text, nils + "}");
  ASSERT_EQ(Run(path, "kept", &text), noErr);
  EXPECT_EQ(text,
            "{\"function\", \"function\", \"function\", \"function\", \"function\", \"function\", "
            "\"function\", \"function\"}");
}

TEST_F(ScriptFixture, ScriptsCallTheHostInterface) {
  toolbox::RegisterHostScriptHandler("echo", [](const std::vector<HostScriptValue>& args) {
    HostScriptValue record = HostScriptValue::Record();
    record.Field("count", HostScriptValue::Integer(long(args.size())));
    if (!args.empty()) record.Field("first", args[0]);
    return record;
  });
  toolbox::RegisterHostScriptHandler(
      "fail", [](const std::vector<HostScriptValue>&) { return HostScriptValue::Error("the player is busy"); });
  std::string path = Compile(
      "function call() local r = player.echo('hi', 2); return {r.count, r.first} end\n"
      "function failing() player.fail() end\n"
      "function unknown() player.no_such_thing() end\n");
  std::string text;
  ASSERT_EQ(Run(path, "call", &text), noErr);
  EXPECT_EQ(text, "{2, \"hi\"}");
  EXPECT_EQ(Run(path, "failing", &text), errOSAScriptError);
  EXPECT_NE(text.find("the player is busy"), std::string::npos) << text;
  EXPECT_EQ(Run(path, "unknown", &text), errOSAScriptError);
  EXPECT_NE(text.find("no_such_thing"), std::string::npos) << text;
}

TEST_F(ScriptFixture, EachLoadStartsFromAFreshScript) {
  // Globals written by one run do not leak into the next: the file is loaded anew each time.
  std::string path = Compile("counter = 0\nfunction bump() counter = counter + 1; return counter end\n");
  std::string text;
  ASSERT_EQ(Run(path, "bump", &text), noErr);
  ASSERT_EQ(Run(path, "bump", &text), noErr);
  EXPECT_EQ(text, "1");
}

// ---- Apple event building ----

struct BuildCase {
  const char* name;
  const char* format;
  OSStatus status;
};

void PrintTo(const BuildCase& c, std::ostream* out) { *out << c.name; }

class BuildFormat : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildFormat, ParsesOrRefusesTheFormat) {
  const BuildCase& c = GetParam();
  ProcessSerialNumber psn = {0, kCurrentProcess};
  AppleEvent event;
  AEBuildError error{};
  OSStatus status =
      AEBuildAppleEvent(kASAppleScriptSuite, kASSubroutineEvent, typeProcessSerialNumber, &psn, sizeof psn,
                        kAutoGenerateReturnID, kAnyTransactionID, &event, &error, c.format, "lyrics");
  EXPECT_EQ(status, c.status) << c.format;
  if (status == noErr) {
    char name[32] = {};
    Size size = 0;
    DescType type = 0;
    ASSERT_EQ(AEGetParamPtr(&event, keyASSubroutineName, typeWildCard, &type, name, sizeof name - 1, &size), noErr);
    EXPECT_EQ(type, typeChar);
    EXPECT_STREQ(name, "lyrics");
    AEDisposeDesc(&event);
  } else {
    EXPECT_NE(error.fError, UInt32(aeBuildSyntaxNoErr));
    EXPECT_EQ(event.descriptorType, typeNull);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, BuildFormat,
                         ::testing::Values(BuildCase{"Subroutine", "'snam':TEXT(@)", noErr},
                                           BuildCase{"Spaced", " 'snam' : TEXT ( @ ) ", noErr},
                                           BuildCase{"MissingQuote", "'snam:TEXT(@)", errAEBuildSyntaxError},
                                           BuildCase{"ShortKeyword", "'sna':TEXT(@)", errAEBuildSyntaxError},
                                           BuildCase{"MissingParen", "'snam':TEXT(@", errAEBuildSyntaxError},
                                           BuildCase{"TrailingJunk", "'snam':TEXT(@) x", errAEBuildSyntaxError},
                                           BuildCase{"NoValue", "'snam':", errAEBuildSyntaxError}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AppleEvent, AttributesAndLiteralParameters) {
  ProcessSerialNumber psn = {0, kCurrentProcess};
  AppleEvent event;
  ASSERT_EQ(AEBuildAppleEvent(FOUR_CHAR_CODE("abcd"), FOUR_CHAR_CODE("efgh"), typeProcessSerialNumber, &psn, sizeof psn,
                              7, kAnyTransactionID, &event, nullptr, "'snam':TEXT(\"go\"), 'numb':42, kwrd:long(@)",
                              Size(sizeof(SInt32)), static_cast<const void*>("\x01\x00\x00\x00")),
            noErr);
  AEEventClass eventClass = 0;
  ASSERT_EQ(AEGetAttributePtr(&event, keyEventClassAttr, typeType, nullptr, &eventClass, 4, nullptr), noErr);
  EXPECT_EQ(eventClass, FOUR_CHAR_CODE("abcd"));
  SInt32 n = 0;
  ASSERT_EQ(AEGetParamPtr(&event, FOUR_CHAR_CODE("numb"), typeSInt32, nullptr, &n, sizeof n, nullptr), noErr);
  EXPECT_EQ(n, 42);
  ASSERT_EQ(AEGetParamPtr(&event, FOUR_CHAR_CODE("kwrd"), typeSInt32, nullptr, &n, sizeof n, nullptr), noErr);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(AEGetParamPtr(&event, FOUR_CHAR_CODE("numb"), typeChar, nullptr, &n, sizeof n, nullptr), errAECoercionFail);
  EXPECT_EQ(AEGetParamPtr(&event, FOUR_CHAR_CODE("none"), typeWildCard, nullptr, &n, sizeof n, nullptr),
            errAEDescNotFound);
  AEDisposeDesc(&event);
}

}  // namespace

// Compiled script files: the container round trip, damaged and foreign files refused with a
// status (every changed byte and every cut of the bundle's own scripts among them), and the
// script compiler marlivo-scptc as a program.
#include "plugin/platform/AppleScript.h"
#include "tests/support/TestSupport.h"
#include "toolbox/OpenScripting.h"
#include "toolbox/OpenScriptingStorage.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <utility>

namespace {

// Reads in binary through stream buffer iterators, so zero bytes and line ends arrive unchanged. A
// file that can't be opened gives an empty string, not an error, so callers must check the size or
// what they do with the bytes.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Overwrites four bytes, low byte first: 4000 (0xFA0) becomes A0 0F 00 00. The string must already
// reach at + 4, since indexing doesn't extend it.
void PutLE32(std::string& bytes, std::size_t at, UInt32 v) {
  for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// Loads container bytes into the scripting component and runs "h"; the status.
OSErr Load(const std::string& bytes, std::string* text = nullptr) {
  AEDesc script;
  AECreateDesc(typeOSAGenericStorage, bytes.data(), Size(bytes.size()), &script);
  ProcessSerialNumber psn = {0, kCurrentProcess};
  AppleEvent event;
  // The event names the handler in its 'snam' parameter, so every script passed to Load must
  // define "h" if it is to run with noErr.
  AEBuildAppleEvent(kASAppleScriptSuite, kASSubroutineEvent, typeProcessSerialNumber, &psn, sizeof psn,
                    kAutoGenerateReturnID, kAnyTransactionID, &event, nullptr, "'snam':TEXT(@)", "h");
  AEDesc result;
  const OSErr status = ExecuteCompiledAppleScriptEvent(&script, &event, &result);
  // The size is asked for first, so the text is exactly as long as the result. This has to come
  // before the result is disposed of.
  if (text) {
    text->assign(std::size_t(AEGetDescDataSize(&result)), '\0');
    AEGetDescData(&result, text->data(), Size(text->size()));
  }
  AEDisposeDesc(&result);
  AEDisposeDesc(&event);
  AEDisposeDesc(&script);
  return status;
}

TEST(ScriptStorage, ContainerHoldsTheSourceWithItsChecksum) {
  const std::string source = "function h() return 'stored' end\n";
  const std::string bytes = toolbox::StoreScriptSource(source);
  ASSERT_EQ(bytes.size(), toolbox::kScriptHeaderBytes + source.size());
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89SCPT\r\n\x1a", 8));
  // The checksum is the common CRC-32: "123456789" gives CBF43926.
  EXPECT_EQ(toolbox::ScriptChecksum("123456789", 9), 0xCBF43926u);
  std::string read;
  EXPECT_EQ(toolbox::ReadScriptSource(bytes.data(), bytes.size(), &read), noErr);
  EXPECT_EQ(read, source);
  std::string text;
  EXPECT_EQ(Load(bytes, &text), noErr);
  // The result comes back as it would be written in source, so a text carries its own quotation
  // marks.
  EXPECT_EQ(text, "\"stored\"");
}

struct ForeignCase {
  const char* name;
  // A plain function pointer, so the lambdas below can't capture anything. The bytes are built
  // when a case runs, not when the cases are registered, which keeps the longest source out of
  // memory until then.
  std::string (*make)();
  OSErr status;
};

void PrintTo(const ForeignCase& c, std::ostream* out) { *out << c.name; }

// The valid container that most cases damage in one place. Its source is 25 bytes long, and the
// cases rely on the header fields at offsets 8 (version), 12 (source length) and 16 (checksum).
std::string Good() { return toolbox::StoreScriptSource("function h() return 1 end"); }

std::vector<ForeignCase> ForeignCases() {
  return {
      {"Empty", [] { return std::string(); }, errOSABadStorageType},
      {"SourceText", [] { return std::string("function h() return 1 end"); }, errOSABadStorageType},
      {"LuaBytecode", [] { return std::string("\x1bLua\x54\x00\x19\x93\r\n\x1a\n\x04\x08\x08", 15); },
       errOSABadStorageType},
      {"MagicOnly", [] { return Good().substr(0, 8); }, errAECorruptData},
      {"HeaderOnly", [] { return Good().substr(0, 20); }, errAECorruptData},
      {"OlderVersion",
       [] {
         std::string b = Good();
         // Versions 0 and 2 lie on either side of the one accepted, and each has its own status. A
         // change of format version must move both numbers.
         PutLE32(b, 8, 0);
         return b;
       },
       errOSADataFormatObsolete},
      {"NewerVersion",
       [] {
         std::string b = Good();
         PutLE32(b, 8, 2);
         return b;
       },
       errOSADataFormatTooNew},
      {"LengthBeyondTheLimit",
       [] {
         // One byte over the limit, with a matching length and checksum, so only the size can be
         // the reason for the refusal.
         std::string b = toolbox::StoreScriptSource(std::string(toolbox::kLongestScriptSource + 1, ' '));
         return b;
       },
       errOSADataBlockTooLarge},
      {"LengthLongerThanTheData",
       [] {
         std::string b = Good();
         // Claims 4000 bytes where 25 follow. The number must stay within kLongestScriptSource, or
         // the case would meet the size limit instead.
         PutLE32(b, 12, 4000);
         return b;
       },
       errAECorruptData},
      {"TrailingByte", [] { return Good() + "x"; }, errAECorruptData},
      {"WrongChecksum",
       [] {
         std::string b = Good();
         // Flipping a bit guarantees a different byte whatever the checksum is; storing a fixed
         // value could match by chance.
         b[16] = char(b[16] ^ 0x40);
         return b;
       },
       errAECorruptData},
      {"SourceChangedChecksumKept",
       [] {
         std::string b = Good();
         // Replaces the final 'd' of "end" and keeps the length, so the checksum alone can reveal
         // the change.
         b[b.size() - 1] = '2';
         return b;
       },
       errAECorruptData},
  };
}

class ForeignData : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignData, IsRefusedWithItsStatus) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Load(GetParam().make()), GetParam().status);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Scripting: the script was refused: "), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Files, ForeignData, ::testing::ValuesIn(ForeignCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every single changed byte, and every cut, of each script the bundle ships is refused with a
// status before any of it runs: none loads, none crashes.
TEST(ScriptStorage, EveryDamagedBundleScriptIsRefused) {
  // Which status a changed byte gives depends on the field it falls in, so any of these will do.
  // Neither noErr nor errOSAScriptError is among them: a script that got as far as running fails
  // the test.
  const std::set<OSErr> refusals = {errOSABadStorageType, errAECorruptData, errOSADataFormatObsolete,
                                    errOSADataFormatTooNew, errOSADataBlockTooLarge};
  for (const char* name : {"Songlist.scpt", "iTunesControl.scpt"}) {
    const std::string original = ReadFile(testsupport::BuildDir() + "/MarlivoResources/" + name);
    // Without this, a missing file would read as empty and both loops below would pass without
    // testing anything.
    ASSERT_GT(original.size(), toolbox::kScriptHeaderBytes) << name;
    std::string source;
    ASSERT_EQ(toolbox::ReadScriptSource(original.data(), original.size(), &source), noErr) << name;
    ::testing::internal::CaptureStderr();
    for (std::size_t at = 0; at < original.size(); ++at)
      for (unsigned char flip : {0x01, 0x80, 0xFF}) {
        std::string damaged = original;
        // The three masks change the lowest bit, the highest bit and all eight. None is zero, so
        // the byte always differs, and a CRC-32 detects every change confined to one byte.
        damaged[at] = char(damaged[at] ^ flip);
        const OSErr status = toolbox::ReadScriptSource(damaged.data(), damaged.size(), nullptr);
        EXPECT_TRUE(refusals.count(status)) << name << " byte " << at << " ^ " << int(flip) << ": " << status;
      }
    // Cuts go through the whole component, from no bytes up to one short of the full script. The
    // full length is left out because it would be accepted.
    for (std::size_t length = 0; length < original.size(); ++length)
      EXPECT_TRUE(refusals.count(Load(original.substr(0, length)))) << name << " cut to " << length;
    ::testing::internal::GetCapturedStderr();
  }
}

// A script file of gigabytes (sparse, so the test writes nothing) is refused after reading
// only what a compiled script can be, not read into memory whole.
TEST(ScriptStorage, AHugeScriptFileIsNotReadWhole) {
  QTemporaryDir dir;
  const std::string zeros = dir.filePath("Zeros.scpt").toStdString();
  const std::string padded = dir.filePath("Padded.scpt").toStdString();
  std::ofstream(zeros, std::ios::binary).close();
  // The temporary stream closes at the end of the statement, so the container is on disk before
  // the file is extended.
  std::ofstream(padded, std::ios::binary) << toolbox::StoreScriptSource("function h() return 1 end");
  std::error_code error;
  // The cast comes before the shift because 4 << 30 is 4294967296, too large for a 32-bit integer.
  std::filesystem::resize_file(zeros, std::uintmax_t(4) << 30, error);
  if (error) GTEST_SKIP() << "no sparse file here: " << error.message();
  std::filesystem::resize_file(padded, std::uintmax_t(4) << 30, error);
  ASSERT_FALSE(error) << error.message();
  ::testing::internal::CaptureStderr();
  // Zeros fail at the opening signature. The padded file has a valid container in front, so it is
  // refused only for what follows it.
  const std::pair<std::string, OSErr> files[] = {{zeros, errOSABadStorageType}, {padded, errAECorruptData}};
  for (const auto& [path, status] : files) {
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    AEDesc result;
    AEInitializeDesc(&result);
    EXPECT_EQ(RunAppleScript(&ref, &result, const_cast<char*>("h")), status) << path;
    AEDisposeDesc(&result);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("other bytes follow its end"), std::string::npos) << err;
}

TEST(ScriptStorage, CompileErrorsNameTheFileAndLine) {
  std::string container = "untouched", message;
  EXPECT_EQ(toolbox::CompileScript("function h()\n  return 1 +\nend\n", "Broken.lua", &container, &message),
            errOSAScriptError);
  EXPECT_EQ(message.rfind("Broken.lua:3:", 0), 0u) << message;
  // A failed compilation leaves the caller's container as it was.
  EXPECT_EQ(container, "untouched");
  EXPECT_EQ(
      toolbox::CompileScript(std::string(toolbox::kLongestScriptSource + 1, ' '), "Big.lua", &container, &message),
      errOSADataBlockTooLarge);
  // The compiler parses only: a script that would misbehave when run compiles.
  EXPECT_EQ(toolbox::CompileScript("while true do end", "Loop.lua", &container, &message), noErr) << message;
}

// ---- marlivo-scptc ----

struct ToolRun {
  int exitCode;
  std::string err;
};

// Waits up to 30 seconds. A tool that doesn't start or finish is recorded as a failure here, but
// the caller still receives a ToolRun and goes on.
ToolRun RunCompiler(const QStringList& arguments) {
  QProcess process;
  process.start(QString::fromStdString(testsupport::BuildDir() + "/tools/scpt/marlivo-scptc"), arguments);
  EXPECT_TRUE(process.waitForFinished(30000));
  return {process.exitCode(), process.readAllStandardError().toStdString()};
}

TEST(ScriptCompiler, WritesAScriptTheComponentRuns) {
  QTemporaryDir dir;
  const QString in = dir.filePath("Good.lua"), out = dir.filePath("Good.scpt");
  std::ofstream(in.toStdString()) << "function h() return 'compiled' end\n";
  const ToolRun run = RunCompiler({in, out});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string text;
  EXPECT_EQ(Load(ReadFile(out.toStdString()), &text), noErr);
  EXPECT_EQ(text, "\"compiled\"");
  // The tool must leave no temporary file beside its output.
  EXPECT_FALSE(std::filesystem::exists(out.toStdString() + ".tmp"));
}

TEST(ScriptCompiler, RefusesBadInputAndWritesNothing) {
  QTemporaryDir dir;
  const QString broken = dir.filePath("Broken.lua"), out = dir.filePath("Broken.scpt");
  std::ofstream(broken.toStdString()) << "function h()\n  return {\nend\n";
  ToolRun run = RunCompiler({broken, out});
  EXPECT_EQ(run.exitCode, 1);
  // The message gives the file's name without its folder, although the tool was passed a full
  // path.
  EXPECT_NE(run.err.find("marlivo-scptc: Broken.lua:3:"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(out.toStdString()));

  run = RunCompiler({dir.filePath("Missing.lua"), out});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("cannot be read"), std::string::npos) << run.err;

  // This source compiles, so the missing output folder is the only thing left to fail.
  std::ofstream(dir.filePath("Fine.lua").toStdString()) << "x = 1\n";
  run = RunCompiler({dir.filePath("Fine.lua"), dir.filePath("no/such/folder/Fine.scpt")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("cannot be written"), std::string::npos) << run.err;

  run = RunCompiler({broken});
  // Wrong usage exits with 2, distinct from the 1 given for sources or files that fail.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("usage: marlivo-scptc IN.lua OUT.scpt"), std::string::npos) << run.err;
}

}  // namespace

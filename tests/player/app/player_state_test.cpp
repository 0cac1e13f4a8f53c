// Where the user was: what is written comes back whole, and a damaged settings file or a value
// it cannot have gives one line and that value's default, never a stop.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "player/app/PlayerState.h"
#include "tests/support/TestSupport.h"

namespace {

using player::Playback;
using player::PlayerState;

// Takes a PlayerState through Save and Load, then gives Load files written by hand. Every path
// lies in a temporary folder made by the test, so the runs share no settings. The damaged files
// are judged both by what Load prints and by the state it returns.
TEST(PlayerState, WhatIsSavedComesBack) {
  QTemporaryDir dir;
  // The folder "deeper" does not exist yet, so Save has to create it.
  const QString path = dir.filePath("deeper/player.conf");
  PlayerState state;
  // Brackets, the equals sign and quotes have a meaning of their own in an INI file, and the é is
  // two UTF-8 bytes; all must survive.
  state.trackPath = "/music/Caf\xC3\xA9/01 [Live] = \"A\".flac";
  state.position_ms = 36000000;  // ten hours in
  state.volume = 35;
  state.muted = true;
  state.shuffle = true;
  state.repeat = Playback::Repeat::Album;
  state.view = 2;
  // The length is given because the data holds a zero byte: without it the array would end after
  // four bytes.
  state.geometry = QByteArray("\x01\xd9\xd0\xcb\0\x03", 6);
  ASSERT_TRUE(state.Save(path));
  const PlayerState back = PlayerState::Load(path);
  EXPECT_EQ(back.trackPath, state.trackPath);
  EXPECT_EQ(back.position_ms, state.position_ms);
  EXPECT_EQ(back.volume, 35);
  EXPECT_TRUE(back.muted);
  EXPECT_TRUE(back.shuffle);
  EXPECT_EQ(back.repeat, Playback::Repeat::Album);
  EXPECT_EQ(back.view, 2);
  EXPECT_EQ(back.geometry, state.geometry);
  EXPECT_FALSE(QFile::exists(path + ".new"));
}

struct BadFile {
  const char* name;
  // A std::string, since the text may contain zero bytes.
  std::string text;
  const char* said;  // part of the line on standard error; empty: nothing to say
};

class DamagedState : public ::testing::TestWithParam<BadFile> {};

TEST_P(DamagedState, GivesTheDefaultsWithALine) {
  QTemporaryDir dir;
  const QString path = dir.filePath("player.conf");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(GetParam().text.data(), qint64(GetParam().text.size()));
  file.close();
  testing::internal::CaptureStderr();
  const PlayerState state = PlayerState::Load(path);
  const std::string err = testing::internal::GetCapturedStderr();
  // With an empty `said`, any output at all fails the test.
  if (*GetParam().said)
    EXPECT_NE(err.find(GetParam().said), std::string::npos) << err;
  else
    EXPECT_EQ(err, "");
  const PlayerState defaults;
  EXPECT_EQ(state.volume, defaults.volume);
  EXPECT_EQ(state.view, defaults.view);
  EXPECT_EQ(state.repeat, defaults.repeat);
  // For position_ms=-5 this rules out a negative number wrapped round to a huge unsigned position.
  EXPECT_EQ(state.position_ms, 0u);
}

// Garbage starts with a zero byte, so its length of 9 is spelled out; otherwise it would be the
// same as Empty. "loud" is no number, while 400 is one but out of range.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedState,
    ::testing::Values(BadFile{"Garbage", std::string("\x00\xff\x13[[[=\n\x01", 9), ""},
                      BadFile{"LoudVolume", "[General]\nvolume=loud\n", "volume \"loud\""},
                      BadFile{"VolumeTooHigh", "[General]\nvolume=400\n", "volume \"400\""},
                      BadFile{"UnknownView", "[General]\nview=cover\n", "view \"cover\""},
                      BadFile{"UnknownRepeat", "[General]\nrepeat=sometimes\n", "repeat \"sometimes\""},
                      BadFile{"NegativePosition", "[track]\npath=/a.flac\nposition_ms=-5\n", "position_ms \"-5\""},
                      BadFile{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

}  // namespace

// What the player offers in the system's place: URLs logged or held back instead of opened, and
// the synthetic Command-Q reaching the player's quit from one of the plug-in's own windows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <cstring>
#include <string>
#include <vector>

#include "player/app/HostServices.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/CoreGraphics.h"
#include "toolbox/URLs.h"

namespace {

// The URL tests share one pattern: install the service with a log path and a headless flag, send a
// URL through LaunchURL, then remove the service, which is process-wide and would otherwise reach
// into the next test. The key test instead puts a filter on the application, posts synthetic keys
// while a real plug-in window is selected, and reads the commands that Record collected.
OSStatus Launch(const char* url) { return LaunchURL(url, long(std::strlen(url))); }

TEST(URLService, WithALogFileURLsAreWrittenThereOneALine) {
  const std::string log = testsupport::FreshDir("url-log") + "/urls.txt";
  player::InstallURLService(log, false);
  EXPECT_EQ(Launch("https://www.quorvane.example/marlivo/"), noErr);
  EXPECT_EQ(Launch("mailto:?subject=Marlivo-2.2"), noErr);
  player::RemoveURLService();
  QFile file(QString::fromStdString(log));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), "https://www.quorvane.example/marlivo/\nmailto:?subject=Marlivo-2.2\n");
}

// Capturing starts after the service is installed, so the message must come from the launch
// itself. The caller still gets noErr, as if the URL had been opened.
TEST(URLService, AHeadlessRunOpensNothingAndSaysSo) {
  player::InstallURLService("", true);
  testing::internal::CaptureStdout();
  EXPECT_EQ(Launch("file:///tmp/help.html#preferences"), noErr);
  const std::string out = testing::internal::GetCapturedStdout();
  player::RemoveURLService();
  EXPECT_NE(out.find("opens no URL: file:///tmp/help.html#preferences"), std::string::npos) << out;
}

// The bad path shows at the launch, both as an error code and as a message.
TEST(URLService, AnUnwritableLogIsAFailure) {
  player::InstallURLService("/nonexistent-folder/urls.txt", false);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Launch("https://a.example/"), kURLServiceUnavailableErr);
  const std::string err = testing::internal::GetCapturedStderr();
  player::RemoveURLService();
  EXPECT_NE(err.find("cannot write the URL log"), std::string::npos) << err;
}

// The user data is the test's vector. Returning noErr marks the command as handled, so it goes no
// further.
OSStatus Record(EventHandlerCallRef, EventRef event, void* data) {
  HICommand command{};
  GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
  static_cast<std::vector<UInt32>*>(data)->push_back(command.commandID);
  return noErr;
}

TEST(QuitKey, TheSyntheticCommandQInAPlugInWindowSendsQuit) {
  testsupport::EnsureApplication();
  WindowRef prefs = testsupport::LoadWindow(testsupport::ProductBundlePath(), "Preferences", "Preferences");
  ASSERT_NE(prefs, nullptr);
  testsupport::ShowAndWait(prefs);
  SelectWindow(prefs);
  player::QuitKeyFilter filter;
  QCoreApplication::instance()->installEventFilter(&filter);
  std::vector<UInt32> commands;
  const EventTypeSpec type{kEventClassCommand, kEventCommandProcess};
  EventHandlerRef handler = nullptr;
  InstallApplicationEventHandler(Record, 1, &type, &commands, &handler);

  // A plain "q" is typing, not quitting.
  CGPostKeyboardEvent(113, 12, true);
  CGPostKeyboardEvent(113, 12, false);
  // Posted keys need the event loop to be delivered; without these passes the empty list would
  // prove nothing.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(commands.empty());
  // Command down, Q down and up, Command up: the uninstaller's keystroke.
  CGPostKeyboardEvent(0, 55, true);
  CGPostKeyboardEvent(81, 12, true);
  CGPostKeyboardEvent(81, 12, false);
  CGPostKeyboardEvent(0, 55, false);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  // Exactly one command: the release of Q must not send a second.
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], FOUR_CHAR_CODE("quit"));

  // The handler and the filter both refer to locals of this test, so they go before those do.
  RemoveEventHandler(handler);
  QCoreApplication::instance()->removeEventFilter(&filter);
  DisposeWindow(prefs);
}

}  // namespace

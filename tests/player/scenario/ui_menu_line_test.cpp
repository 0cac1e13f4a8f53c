// The scenario line menu "TITLE>ITEM" and the keys of mouse lines: parsed, chosen from the menu bar by the items' texts
// (submenus too), answering a pop-up menu that the step before it opened, and a pop-up that any
// other line dismisses; and the player's preferences window, which "pref" opens and closes with
// the host window told it is inactive meanwhile.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/app/PlayerApp.h"
#include "player/scenario/PlayerScenarioTarget.h"
#include "player/scenario/Scenario.h"
#include "tests/support/ConfigFolder.h"
#include "tests/support/TestSupport.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/Menus.h"

namespace {

using player::ScenarioStep;

TEST(MenuLine, IsParsedWithItsPathAndRefusedWithoutAnItem) {
  std::vector<std::string> errors;
  const auto steps = player::ParseScenario(
      "menu \"Marlivo>Screen Layout>Text Left of the Case\"\nmenu Marlivo\nmenu \">Lyrics\"\nmenu \"Player>\"\n",
      "s.txt", &errors);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].kind, ScenarioStep::Kind::Menu);
  EXPECT_EQ(steps[0].text, "Marlivo>Screen Layout>Text Left of the Case");
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("s.txt:2:"), std::string::npos) << errors[0];
}

TEST(MouseLines, CarryTheKeysHeldWithThem) {
  std::vector<std::string> errors;
  const auto steps =
      player::ParseScenario("mouse move 3 4 control\nmouse down 1 2 option shift\nmouse up 1 2 fn\n", "s.txt", &errors);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].modifiers, unsigned(player::kScenarioControl));
  EXPECT_EQ(steps[1].modifiers, unsigned(player::kScenarioOption | player::kScenarioShift));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("unknown key modifier \"fn\""), std::string::npos) << errors[0];
}

// A scenario target over a real player, for the menus a scenario chooses from.
class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    player::Options options;
    options.plugin = testsupport::BuildDir() + "/MarlivoGLTest.bundle";
    options.library = testsupport::FreshDir("menu_line_library");
    options.headless = true;
    app = std::make_unique<player::PlayerApp>(options);
    ASSERT_TRUE(app->Start()) << app->error();
    bar = std::make_unique<QMenuBar>();
    QMenu* marlivo = bar->addMenu("&Marlivo");
    lyrics = marlivo->addAction("Lyrics");
    marlivo->addSeparator();
    QMenu* layout = marlivo->addMenu("Screen Layout");
    left = layout->addAction("Text Left of the Case");
    QObject::connect(lyrics, &QAction::triggered, [this] { ++lyricsChosen; });
    QObject::connect(left, &QAction::triggered, [this] { ++leftChosen; });
    popUp = marlivo;
    app->scenarioTarget().menuBar = [this] { return bar.get(); };
  }
  void TearDown() override {
    app->scenarioTarget().menuBar = nullptr;
    bar.reset();
    app.reset();
  }
  testsupport::ScopedConfigFolder config{"menu_line"};
  std::unique_ptr<player::PlayerApp> app;
  std::unique_ptr<QMenuBar> bar;
  QMenu* popUp = nullptr;
  QAction* lyrics = nullptr;
  QAction* left = nullptr;
  int lyricsChosen = 0, leftChosen = 0;
};

TEST_F(Menus, ALineChoosesFromTheMenuBarByTheItemsTexts) {
  player::PlayerScenarioTarget& target = app->scenarioTarget();
  EXPECT_TRUE(target.ChooseMenu("Marlivo>Lyrics"));
  EXPECT_EQ(lyricsChosen, 1);
  EXPECT_TRUE(target.ChooseMenu("Marlivo>Screen Layout>Text Left of the Case"));
  EXPECT_EQ(leftChosen, 1);
  EXPECT_FALSE(target.ChooseMenu("Marlivo>Screen Layout")) << "a submenu is no item to choose";
  EXPECT_FALSE(target.ChooseMenu("Marlivo>Nothing"));
  EXPECT_FALSE(target.ChooseMenu("Elsewhere>Lyrics"));
  lyrics->setEnabled(false);
  EXPECT_FALSE(target.ChooseMenu("Marlivo>Lyrics")) << "a disabled item cannot be chosen";
  EXPECT_EQ(lyricsChosen, 1);
}

// A target that opens a pop-up menu when its secondary click arrives, as the plug-in does.
class PopUpTarget : public player::ScenarioTarget {
 public:
  std::function<UInt16()> openPopUp;
  std::vector<std::string> menuLines;
  std::vector<UInt16> answers;
  void Play() override {}
  bool PlayAlbumTrack(int, int) override { return true; }
  bool PlayPath(const std::string&) override { return true; }
  void Pause() override {}
  void Stop() override {}
  void Next() override {}
  void Previous() override {}
  void Seek(unsigned) override {}
  void Frame() override {}
  bool Capture(const std::string&) override { return true; }
  void MouseEvent(Mouse what, int, int, int) override {
    if (what == Mouse::SecondaryDown && openPopUp) answers.push_back(openPopUp());
  }
  void Wheel(int, int, int) override {}
  void Key(const std::string&, unsigned) override {}
  void Resize(int, int) override {}
  void FullScreen(bool) override {}
  void ShowVisualizer(bool) override {}
  void SmallWindow(bool) override {}
  bool ChooseMenu(const std::string& path) override {
    menuLines.push_back(path);
    return true;
  }
};

TEST(PopUpLines, TheLineAfterAPopUpAnswersItAndAnyOtherLineDismissesIt) {
  // The answers come from the step after the one that opened the pop-up.
  PopUpTarget target;
  target.openPopUp = [&target]() -> UInt16 {
    if (!target.upcoming || target.upcoming->kind != ScenarioStep::Kind::Menu) return 0;
    target.upcomingTaken = true;
    return 7;
  };
  const auto steps = player::ParseScenario(
      "secondary-click 5 5\nmenu \"Marlivo>Lyrics\"\nsecondary-click 5 5\nwait 1\nmenu \"Player>Quit\"\n", "s.txt",
      nullptr);
  ASSERT_EQ(steps.size(), 5u);
  player::RunScenario(steps, "s.txt", target);
  EXPECT_EQ(target.answers, (std::vector<UInt16>{7, 0}));
  // The line the first pop-up took is not run again; the second pop-up was dismissed, and the
  // menu line after the wait runs as usual.
  EXPECT_EQ(target.menuLines, (std::vector<std::string>{"Player>Quit"}));
}

TEST_F(Menus, APopUpTakesTheItemOfAMenuLineWithItsTitle) {
  player::PlayerScenarioTarget& target = app->scenarioTarget();
  // A pop-up of a menu made from the same QMenu as the toolbox's menus are.
  MenuRef menu = nullptr;
  IBNibRef nib = nullptr;
  CFStringRef path =
      CFStringCreateWithCString(nullptr, (testsupport::BuildDir() + "/Marlivo.bundle").c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
  CFBundleRef b = CFBundleCreate(nullptr, url);
  CFRelease(url);
  CFRelease(path);
  ASSERT_EQ(CreateNibReferenceWithCFBundle(b, CFSTR("Menu"), &nib), noErr);
  ASSERT_EQ(CreateMenuFromNib(nib, CFSTR("Menu"), &menu), noErr);
  DisposeNibReference(nib);
  const QString title = toolbox::MenuWidget(menu)->title();
  ScenarioStep line;
  line.kind = ScenarioStep::Kind::Menu;
  line.text = title.toStdString() + ">Lyrics";
  target.upcoming = &line;
  target.upcomingTaken = false;
  const UInt16 item = target.PopUpChoice(menu);
  EXPECT_EQ(item, 5) << "the lyrics item is the fifth";
  EXPECT_TRUE(target.upcomingTaken);
  // Another title, or a line that is no menu line: nothing chosen, the line left to run.
  line.text = "Player>Quit";
  target.upcomingTaken = false;
  EXPECT_EQ(target.PopUpChoice(menu), 0);
  EXPECT_FALSE(target.upcomingTaken);
  ScenarioStep wait;
  target.upcoming = &wait;
  EXPECT_EQ(target.PopUpChoice(menu), 0);
  target.upcoming = nullptr;
  EXPECT_EQ(target.PopUpChoice(menu), 0);
  ReleaseMenu(menu);
}

// Commands the application target sees, and the host window's activation.
struct Seen {
  std::vector<UInt32> commands;
  std::vector<UInt32> windowKinds;
};

OSStatus SeeCommand(EventHandlerCallRef, EventRef event, void* data) {
  HICommand command{};
  GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
  static_cast<Seen*>(data)->commands.push_back(command.commandID);
  return eventNotHandledErr;
}

OSStatus SeeWindow(EventHandlerCallRef, EventRef event, void* data) {
  static_cast<Seen*>(data)->windowKinds.push_back(GetEventKind(event));
  return eventNotHandledErr;
}

TEST(Preferences, ThePreferencesItemSendsPrefFirstAndOpensAndClosesTheWindow) {
  testsupport::EnsureApplication();
  testsupport::ScopedConfigFolder config("player_preferences");
  player::Options options;
  options.plugin = testsupport::BuildDir() + "/MarlivoGLTest.bundle";
  options.library = testsupport::FreshDir("preferences_library");
  options.headless = true;
  options.frames = 3;
  player::PlayerApp app(options);
  ASSERT_TRUE(app.Start()) << app.error();
  Seen seen;
  const EventTypeSpec command{kEventClassCommand, kEventCommandProcess};
  EventHandlerRef commands = nullptr;
  InstallApplicationEventHandler(SeeCommand, 1, &command, &seen, &commands);
  // The headless run's window and menus exist while it runs: choose from them between frames.
  EventHandlerRef windowHandler = nullptr;
  int frame = 0;
  // After the second frame's picture: the item chosen twice.
  const std::function<void()> during = [&] {
    if (++frame != 2) return;
    ASSERT_NE(app.hostWindow, nullptr);
    const EventTypeSpec kinds[] = {{kEventClassWindow, kEventWindowActivated},
                                   {kEventClassWindow, kEventWindowDeactivated}};
    InstallWindowEventHandler(app.hostWindow, SeeWindow, 2, kinds, &seen, &windowHandler);
    EXPECT_TRUE(app.scenarioTarget().ChooseMenu("Player>Preferences\u2026"));
    EXPECT_TRUE(app.preferencesOpen());
    EXPECT_TRUE(app.scenarioTarget().ChooseMenu("Player>Preferences\u2026"));
    EXPECT_FALSE(app.preferencesOpen());
    RemoveEventHandler(windowHandler);
  };
  app.visualizer().SetPresentedCallback([&] { during(); });
  EXPECT_EQ(app.Run(), 0);
  app.visualizer().SetPresentedCallback(nullptr);
  RemoveEventHandler(commands);
  EXPECT_EQ(seen.commands, (std::vector<UInt32>{FOUR_CHAR_CODE("pref"), FOUR_CHAR_CODE("pref")}));
  EXPECT_EQ(seen.windowKinds, (std::vector<UInt32>{kEventWindowDeactivated, kEventWindowActivated}));
}

}  // namespace

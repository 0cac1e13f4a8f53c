// What the commands rely on in the bundle's window files beyond their controls and menus (which
// tests/plugin/resources/window_files_test.cpp checks): every command a widget or a menu item
// sends is one the controller knows, the check boxes whose command toggles them do not toggle
// themselves, the CD-size slider reaches the actual size, and the help page names every item and
// setting a person meets in the menus and windows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTextDocument>
#include <QVariant>
#include <QWidget>
#include <set>
#include <string>
#include <vector>

#include "tests/plugin/ui/ui_support.h"
#include "tests/support/WindowTestSupport.h"
#include "toolbox/Controls.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/Menus.h"

namespace {

using uitest::UIProbe;

// Every code the controller handles, and those it passes on to the host on purpose.
const std::set<std::string>& KnownCodes() {
  static const std::set<std::string> codes = {
      "advn", "afmv", "albm", "anti", "arts", "asrt", "auto", "bamt", "bbsl", "bfmv", "bfmt", "bfnt", "bkft",
      "blnk", "blur", "bsgl", "bstl", "bwtx", "cdsm", "cmpc", "cncl", "comp", "dbug", "egg ", "escp", "esct",
      "fmt1", "fmt2", "fmt3", "font", "fres", "full", "hack", "help", "hlpp", "layt", "lght", "lyln", "lyrc",
      "lyt0", "lyt1", "lyt2", "lyt3", "lyt4", "lyt5", "lyt6", "lytr", "mail", "mvab", "mvmn", "mvpf", "mvsh",
      "optn", "pmnt", "pref", "prnt", "quit", "scft", "send", "sfbk", "sfmp", "sfnt", "sgl1", "sgl2", "sgl3",
      "song", "spft", "spne", "stbl", "swin", "time", "txsz", "unin", "unok", "webs", "year", "zmcl"};
  return codes;
}

struct Window {
  const char* nib;
  const char* name;
};
const Window kWindows[] = {{"Options", "Options"},         {"Toolbar", "ToolbarOver"},   {"Preferences", "Preferences"},
                           {"Preferences", "Debug"},       {"Preferences", "UnInstall"}, {"About", "About"},
                           {"Performance", "Performance"}, {"Progress", "Progress"}};

class WindowFileCommands : public ::testing::Test {
 public:
  void SetUp() override { testsupport::EnsureApplication(); }
};

TEST_F(WindowFileCommands, EveryWidgetSendsACommandTheControllerKnows) {
  std::set<std::string> sent;
  for (const Window& w : kWindows) {
    WindowRef window = testsupport::LoadWindow(testsupport::ProductBundlePath(), w.nib, w.name);
    ASSERT_NE(window, nullptr) << w.name;
    for (QWidget* widget : toolbox::WindowWidget(window)->findChildren<QWidget*>()) {
      const std::string command = widget->property("command").toString().toStdString();
      if (command.empty()) continue;
      sent.insert(command);
      EXPECT_EQ(KnownCodes().count(command), 1u)
          << w.name << " " << widget->objectName().toStdString() << ": " << command;
    }
    DisposeWindow(window);
  }
  // The commands that only windows send are all there.
  for (const char* code : {"unin", "cncl", "unok", "mail", "send", "hlpp", "egg "})
    EXPECT_EQ(sent.count(code), 1u) << code;
}

TEST_F(WindowFileCommands, EveryMenuItemSendsACommandTheControllerKnows) {
  IBNibRef nib = testsupport::OpenNib(testsupport::ProductBundlePath(), "Menu");
  ASSERT_NE(nib, nullptr);
  for (const char* name : {"Menu", "Layout", "SongList", "Format", "ScreenFont", "SpineFont", "BackFont"}) {
    CFStringRef s = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateMenuFromNib(nib, s, &menu), noErr) << name;
    CFRelease(s);
    for (QAction* action : toolbox::MenuWidget(menu)->actions()) {
      const std::string command = action->property("command").toString().toStdString();
      if (action->isSeparator() || action->menu()) continue;
      EXPECT_FALSE(command.empty() && !action->property("submenuId").isValid())
          << name << ": " << action->text().toStdString();
      if (!command.empty()) {
        EXPECT_EQ(KnownCodes().count(command), 1u) << name << ": " << command;
      }
    }
    ReleaseMenu(menu);
  }
  DisposeNibReference(nib);
}

TEST_F(WindowFileCommands, TheTogglingCommandsCheckBoxesLeaveTheirStateToTheCommand) {
  for (const auto& [nib, window, signature] : std::vector<std::tuple<const char*, const char*, const char*>>{
           {"Options", "Options", "LYRC"}, {"Preferences", "Preferences", "MVMN"}}) {
    WindowRef w = testsupport::LoadWindow(testsupport::ProductBundlePath(), nib, window);
    ASSERT_NE(w, nullptr);
    bool found = false;
    for (QAbstractButton* b : toolbox::WindowWidget(w)->findChildren<QAbstractButton*>())
      if (b->property("signature").toString() == signature) {
        found = true;
        const QVariant autoToggle = b->property("autoToggle");
        EXPECT_TRUE(autoToggle.isValid() && !autoToggle.toBool()) << signature;
      }
    EXPECT_TRUE(found) << signature;
    DisposeWindow(w);
  }
}

TEST_F(WindowFileCommands, TheCaseSizeSliderReachesTheActualSizeAndBeyond) {
  WindowRef w = testsupport::LoadWindow(testsupport::ProductBundlePath(), "Toolbar", "ToolbarOver");
  ASSERT_NE(w, nullptr);
  const ControlID id{UIProbe::Code("CDSZ"), 0};
  ControlRef slider = nullptr;
  ASSERT_EQ(GetControlByID(w, &id, &slider), noErr);
  EXPECT_LT(GetControlMinimum(slider), 490);
  // The control-key resizing reaches 1002; the slider covers at least twice the actual size.
  EXPECT_GE(GetControlMaximum(slider), 1000);
  DisposeWindow(w);
}

// Text as a reader sees it, so that typography does not count: typographic apostrophes and
// ellipses as plain ones, every run of white space as one space.
QString Plain(QString text) {
  text.replace(QChar(0x2019), '\'').replace(QChar(0x2026), "...");
  return text.simplified();
}

TEST_F(WindowFileCommands, TheHelpPageNamesEveryMenuItemAndSetting) {
  QFile file(QString::fromStdString(testsupport::ProductBundlePath() + "/Contents/Resources/help.html"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QTextDocument page;
  page.setHtml(QString::fromUtf8(file.readAll()));
  const QString help = Plain(page.toPlainText());
  const auto expectNamed = [&help](const QString& where, QString name) {
    name = Plain(name);
    if (name.endsWith(':')) name.chop(1);
    if (name.isEmpty()) return;
    EXPECT_TRUE(help.contains(name)) << where.toStdString() << ": \"" << name.toStdString()
                                     << "\" is not in the help page";
  };

  IBNibRef nib = testsupport::OpenNib(testsupport::ProductBundlePath(), "Menu");
  ASSERT_NE(nib, nullptr);
  for (const char* name : {"Menu", "Layout", "SongList", "Format", "ScreenFont", "SpineFont", "BackFont"}) {
    CFStringRef s = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateMenuFromNib(nib, s, &menu), noErr) << name;
    CFRelease(s);
    const bool fontMenu = std::string(name).find("Font") != std::string::npos;
    int item = 0;
    for (QAction* action : toolbox::MenuWidget(menu)->actions()) {
      ++item;
      // The font menus list the seventeen typefaces, which the page does not name one by one.
      if (action->isSeparator() || (fontMenu && item > 2)) continue;
      expectNamed(name, action->text());
    }
    ReleaseMenu(menu);
  }
  DisposeNibReference(nib);

  for (const Window& w : {Window{"Options", "Options"}, Window{"Preferences", "Preferences"},
                          Window{"Preferences", "Debug"}, Window{"Preferences", "UnInstall"}}) {
    WindowRef window = testsupport::LoadWindow(testsupport::ProductBundlePath(), w.nib, w.name);
    ASSERT_NE(window, nullptr) << w.name;
    QWidget* widget = toolbox::WindowWidget(window);
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) expectNamed(w.name, button->text());
    // A label that names a setting ends in a colon; the others are the window's own text.
    for (QLabel* label : widget->findChildren<QLabel*>())
      if (label->text().endsWith(':')) expectNamed(w.name, label->text());
    for (QComboBox* popup : widget->findChildren<QComboBox*>()) {
      // Fonts and texture sizes are not spelt out either.
      const QString signature = popup->property("signature").toString();
      if (signature == "FONT" || signature == "SFNT" || signature == "BFNT" || signature == "MTXS") continue;
      for (int i = 0; i < popup->count(); ++i) expectNamed(w.name, popup->itemText(i));
    }
    DisposeWindow(window);
  }
}

}  // namespace

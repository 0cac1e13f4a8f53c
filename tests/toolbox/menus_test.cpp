// Menus from window files inserted into a host's menu bar: the root menu, hierarchical menus by
// ID, check marks that only the program sets, item texts, enabling, the hidden attribute,
// commands of chosen items, and pop-up menus.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/Menus.h"

namespace {

struct Chosen {
  UInt32 command;
  MenuRef menu;
  MenuItemIndex item;
};

OSStatus SeeCommand(EventHandlerCallRef, EventRef event, void* data) {
  HICommand command{};
  GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
  static_cast<std::vector<Chosen>*>(data)->push_back(
      {command.commandID, command.menu.menuRef, command.menu.menuItemIndex});
  return noErr;
}

class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    host = std::make_unique<QMainWindow>();
    hostMenu = host->menuBar()->addMenu("Controls");
    hostMenu->setProperty("menuId", 2);
    host->menuBar()->addMenu("Visualizer");
    toolbox::SetHostMenuBar(host->menuBar());
    nib = testsupport::OpenNib(testsupport::WindowsBundlePath(), "Menus");
    ASSERT_NE(nib, nullptr);
    const EventTypeSpec type{kEventClassCommand, kEventCommandProcess};
    InstallApplicationEventHandler(SeeCommand, 1, &type, &chosen, &handler);
  }
  void TearDown() override {
    RemoveEventHandler(handler);
    for (MenuID id : {140, 141, 142}) DeleteMenu(MenuID(id));
    for (MenuRef m : made) ReleaseMenu(m);
    toolbox::SetPopUpMenuChooser(nullptr);
    toolbox::SetHostMenuBar(nullptr);
    DisposeNibReference(nib);
  }
  MenuRef Make(const char* name) {
    CFStringRef text = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    MenuRef menu = nullptr;
    EXPECT_EQ(CreateMenuFromNib(nib, text, &menu), noErr) << name;
    CFRelease(text);
    if (menu) made.push_back(menu);
    return menu;
  }
  QAction* ItemAction(MenuRef menu, int item) { return toolbox::MenuWidget(menu)->actions()[item - 1]; }
  std::unique_ptr<QMainWindow> host;
  QMenu* hostMenu = nullptr;
  IBNibRef nib = nullptr;
  std::vector<MenuRef> made;
  std::vector<Chosen> chosen;
  EventHandlerRef handler = nullptr;
};

TEST_F(Menus, AreFoundByNameWithTheirIDAndItems) {
  MenuRef main = Make("Main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(GetMenuID(main), 140);
  EXPECT_EQ(CountMenuItems(main), 5);  // the separator is an item
  MenuCommand command = 0;
  GetMenuItemCommandID(main, 1, &command);
  EXPECT_EQ(command, FOUR_CHAR_CODE("frst"));
  EXPECT_EQ(GetMenuItemCommandID(main, 9, &command), menuItemNotFoundErr);
  // A menu of the file nested in another is found too.
  EXPECT_NE(Make("Nested"), nullptr);

  testing::internal::CaptureStderr();
  MenuRef none = nullptr;
  EXPECT_EQ(CreateMenuFromNib(nib, CFSTR("NoSuchMenu"), &none), kIBCarbonRuntimeCantFindObject);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(none, nullptr);
  EXPECT_NE(err.find("has no menu \"NoSuchMenu\""), std::string::npos) << err;
}

TEST_F(Menus, InsertingPutsThemInTheHostsMenuBarAndTheRootMenu) {
  MenuRef main = Make("Main");
  InsertMenu(main, 0);
  const QList<QAction*> bar = host->menuBar()->actions();
  ASSERT_EQ(bar.size(), 3);
  EXPECT_EQ(bar.back()->menu<QMenu*>(), toolbox::MenuWidget(main));
  EXPECT_EQ(GetMenuHandle(140), main);

  MenuRef root = AcquireRootMenu();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(CountMenuItems(root), 3);
  MenuID id = 0;
  GetMenuItemHierarchicalID(root, 1, &id);
  EXPECT_EQ(id, 2);  // the host's own menu, by its menuId
  EXPECT_EQ(toolbox::MenuWidget(GetMenuHandle(id)), hostMenu);
  GetMenuItemHierarchicalID(root, 3, &id);
  EXPECT_EQ(id, 140);
  GetMenuItemHierarchicalID(root, 2, &id);
  EXPECT_NE(id, 0);  // a host menu without menuId gets one
  EXPECT_EQ(GetMenuItemHierarchicalID(root, 5, &id), menuItemNotFoundErr);
  EXPECT_EQ(id, 0);
  ReleaseMenu(root);

  // Hidden: still inserted, just not shown.
  ChangeMenuAttributes(main, kMenuAttrHidden, 0);
  EXPECT_FALSE(toolbox::MenuWidget(main)->menuAction()->isVisible());
  EXPECT_EQ(GetMenuAttributes(main), UInt32(kMenuAttrHidden));
  ChangeMenuAttributes(main, 0, kMenuAttrHidden);
  EXPECT_TRUE(toolbox::MenuWidget(main)->menuAction()->isVisible());
  DeleteMenu(140);
  EXPECT_EQ(host->menuBar()->actions().size(), 2);
  EXPECT_EQ(GetMenuHandle(140), nullptr);
}

TEST_F(Menus, AnItemShowsTheMenuOfItsHierarchicalIDOnceItIsInserted) {
  MenuRef main = Make("Main");
  MenuRef sub = Make("Sub");
  InsertMenu(main, 0);
  EXPECT_EQ(ItemAction(main, 2)->menu<QMenu*>(), nullptr);
  InsertMenu(sub, kInsertHierarchicalMenu);
  EXPECT_EQ(ItemAction(main, 2)->menu<QMenu*>(), toolbox::MenuWidget(sub));
  EXPECT_EQ(host->menuBar()->actions().size(), 3);  // a hierarchical menu is not in the bar
  MenuID id = 0;
  GetMenuItemHierarchicalID(main, 2, &id);
  EXPECT_EQ(id, 141);
  // Attached later by ID, as a program does it.
  SetMenuItemHierarchicalID(main, 1, 141);
  EXPECT_EQ(ItemAction(main, 1)->menu<QMenu*>(), toolbox::MenuWidget(sub));
  MenuRef back = nullptr;
  GetMenuItemHierarchicalMenu(main, 1, &back);
  EXPECT_EQ(back, sub);
}

TEST_F(Menus, MarksTextsAndEnabling) {
  MenuRef main = Make("Main");
  CheckMenuItem(main, 4, true);
  CharParameter mark = noMark;
  GetItemMark(main, 4, &mark);
  EXPECT_EQ(mark, checkMark);
  EXPECT_TRUE(ItemAction(main, 4)->isChecked());
  CheckMenuItem(main, 4, false);
  GetItemMark(main, 4, &mark);
  EXPECT_EQ(mark, noMark);
  EXPECT_FALSE(ItemAction(main, 4)->isCheckable());  // no empty box beside an unchecked item

  CFStringRef text = CFStringCreateWithCString(nullptr, "Hide Marlivo & Co", kCFStringEncodingMacRoman);
  SetMenuItemTextWithCFString(main, 1, text);
  CFRelease(text);
  CFStringRef back = nullptr;
  ASSERT_EQ(CopyMenuItemTextAsCFString(main, 1, &back), noErr);
  char buffer[32];
  CFStringGetCString(back, buffer, sizeof buffer, kCFStringEncodingMacRoman);
  CFRelease(back);
  EXPECT_STREQ(buffer, "Hide Marlivo & Co");  // an ampersand is text, not a shortcut mark

  DisableMenuItem(main, 1);
  EXPECT_FALSE(IsMenuItemEnabled(main, 1));
  EnableMenuItem(main, 1);
  EXPECT_TRUE(IsMenuItemEnabled(main, 1));
  DisableMenuItem(main, 0);
  EXPECT_FALSE(IsMenuItemEnabled(main, 0));
}

TEST_F(Menus, ChoosingAnItemSendsItsCommandWithMenuAndItem) {
  MenuRef main = Make("Main");
  MenuRef nested = nullptr;
  GetMenuItemHierarchicalMenu(main, 5, &nested);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(GetMenuID(nested), 142);
  CheckMenuItem(main, 4, true);
  ItemAction(main, 4)->trigger();
  ItemAction(main, 1)->trigger();
  toolbox::MenuWidget(nested)->actions()[0]->trigger();
  ASSERT_EQ(chosen.size(), 3u);
  EXPECT_EQ(chosen[0].command, FOUR_CHAR_CODE("togl"));
  EXPECT_EQ(chosen[0].menu, main);
  EXPECT_EQ(chosen[0].item, 4);
  EXPECT_EQ(chosen[1].item, 1);
  EXPECT_EQ(chosen[2].command, FOUR_CHAR_CODE("deep"));
  EXPECT_EQ(chosen[2].menu, nested);
  // Choosing a checked item leaves its mark as the program set it.
  EXPECT_TRUE(ItemAction(main, 4)->isChecked());
}

TEST_F(Menus, APopUpReturnsMenuAndItemAndSendsTheCommand) {
  MenuRef main = Make("Main");
  Point asked{0, 0};
  toolbox::SetPopUpMenuChooser([&](MenuRef, Point where) {
    asked = where;
    return UInt16(4);
  });
  EXPECT_EQ(PopUpMenuSelect(main, 120, 300, 0), (140 << 16) | 4);
  EXPECT_EQ(asked.v, 120);
  EXPECT_EQ(asked.h, 300);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].command, FOUR_CHAR_CODE("togl"));
  // The separator, or nothing at all, is no choice.
  toolbox::SetPopUpMenuChooser([](MenuRef, Point) { return UInt16(3); });
  EXPECT_EQ(PopUpMenuSelect(main, 0, 0, 0), 0);
  toolbox::SetPopUpMenuChooser([](MenuRef, Point) { return UInt16(0); });
  EXPECT_EQ(PopUpMenuSelect(main, 0, 0, 0), 0);
  EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(Menus, AnInteractivePopUpReturnsWhatTheUserChose) {
  MenuRef main = Make("Main");
  QMenu* widget = toolbox::MenuWidget(main);
  QAction* first = ItemAction(main, 1);
  // The user picks the first item once the menu is up.
  QTimer::singleShot(50, widget, [widget, first] {
    widget->setActiveAction(first);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &enter);
  });
  const SInt32 result = PopUpMenuSelect(main, 100, 100, 0);
  EXPECT_EQ(result, (140 << 16) | 1);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].command, FOUR_CHAR_CODE("frst"));
}

}  // namespace

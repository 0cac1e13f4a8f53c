// A host that makes its menu bar after the plug-in has inserted its menu (the plug-in sets up
// on its init message, before the host's window exists) still shows that menu in its bar.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <memory>

#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/Menus.h"

namespace {

TEST(MenuBarLater, MenusInsertedBeforeTheBarJoinItWhenItIsSet) {
  testsupport::EnsureApplication();
  toolbox::SetHostMenuBar(nullptr);
  IBNibRef nib = testsupport::OpenNib(testsupport::WindowsBundlePath(), "Menus");
  ASSERT_NE(nib, nullptr);
  MenuRef main = nullptr, sub = nullptr;
  ASSERT_EQ(CreateMenuFromNib(nib, CFSTR("Main"), &main), noErr);
  ASSERT_EQ(CreateMenuFromNib(nib, CFSTR("Sub"), &sub), noErr);
  InsertMenu(main, 0);
  InsertMenu(sub, kInsertHierarchicalMenu);
  ChangeMenuAttributes(main, kMenuAttrHidden, 0);

  auto host = std::make_unique<QMainWindow>();
  host->menuBar()->addMenu("Controls");
  toolbox::SetHostMenuBar(host->menuBar());
  // The plug-in's menu follows the host's own; the hierarchical one stays out of the bar, and
  // the hidden attribute holds.
  const QList<QAction*> bar = host->menuBar()->actions();
  ASSERT_EQ(bar.size(), 2);
  EXPECT_EQ(bar[1]->menu<QMenu*>(), toolbox::MenuWidget(main));
  EXPECT_FALSE(bar[1]->isVisible());
  EXPECT_EQ(GetMenuHandle(140), main);

  // Setting the same bar again adds nothing twice; a menu taken out stays out.
  toolbox::SetHostMenuBar(host->menuBar());
  EXPECT_EQ(host->menuBar()->actions().size(), 2);
  DeleteMenu(140);
  toolbox::SetHostMenuBar(host->menuBar());
  EXPECT_EQ(host->menuBar()->actions().size(), 1);

  DeleteMenu(141);
  toolbox::SetHostMenuBar(nullptr);
  ReleaseMenu(main);
  ReleaseMenu(sub);
  DisposeNibReference(nib);
}

}  // namespace

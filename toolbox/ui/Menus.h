// Menus: the host's menu bar and its root menu, menus made from window files, hierarchical
// menus by ID, check marks, item texts, enabling, the hidden attribute and pop-up menus.
// A menu made from a window file is a QMenu found by object name; its ID is the QMenu's
// `menuId` property, its items are its actions (separators count as items) and an item's
// command is the action's `command` property.  Choosing an item sends its command (class
// "cmds", kind 1) to the application target, with the menu and the item's index.
#pragma once

#include "toolbox/CoreFoundation.h"
#include "toolbox/MacTypes.h"
#include "toolbox/Nibs.h"

struct OpaqueMenuRef;
using MenuRef = OpaqueMenuRef*;
using MenuHandle = MenuRef;
using MenuID = SInt16;
using MenuItemIndex = UInt16;
using MenuCommand = UInt32;
using MenuAttributes = UInt32;
using CharParameter = SInt16;

enum : MenuID { kInsertHierarchicalMenu = -1 };
enum : MenuAttributes { kMenuAttrHidden = 1u << 4 };
enum : CharParameter { noMark = 0, checkMark = 0x12 };
enum : OSStatus { menuItemNotFoundErr = -5620, menuNotFoundErr = -5623 };

// The menu `name` of the window file, with its items and submenus.  The caller owns one
// reference.  kIBCarbonRuntimeCantFindObject (said on standard error) when there is none.
OSStatus CreateMenuFromNib(IBNibRef nib, CFStringRef name, MenuRef* outMenu);
MenuRef RetainMenu(MenuRef menu);
// The last reference of a menu that is not in the menu list removes it.
void ReleaseMenu(MenuRef menu);

// A program that is not a host (the installer) sets its own menu bar: the bar `name` of the
// window file, whose menus join the menu list.  It is shown along the top of the next
// document window the program makes.  kIBCarbonRuntimeCantFindObject when there is none.
OSStatus SetMenuBarFromNib(IBNibRef nib, CFStringRef name);

// The menu list: beforeID 0 appends the menu to the host's menu bar (when the host has one);
// kInsertHierarchicalMenu only makes it known by its ID, for items that show it as a submenu.
void InsertMenu(MenuRef menu, MenuID beforeID);
void DeleteMenu(MenuID menuID);
// A menu of the menu list (or of the host's menu bar) by ID; null when there is none.
MenuRef GetMenuHandle(MenuID menuID);
MenuID GetMenuID(MenuRef menu);
void DrawMenuBar();

// The root menu: one item per menu of the host's menu bar, each with that menu as its
// submenu.  The caller releases it.  Null when the host has no menu bar.
MenuRef AcquireRootMenu();

UInt16 CountMenuItems(MenuRef menu);
// Items are numbered from 1.  An item shows the menu known by its hierarchical ID as its
// submenu, once that menu is inserted.
OSStatus SetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID hierID);
OSStatus GetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID* outHierID);
OSStatus SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef hierMenu);
OSStatus GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef* outHierMenu);
void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked);
void GetItemMark(MenuRef menu, MenuItemIndex item, CharParameter* markChar);
OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text);
// The caller releases the text.
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText);
// Item 0 stands for the whole menu.
void EnableMenuItem(MenuRef menu, MenuItemIndex item);
void DisableMenuItem(MenuRef menu, MenuItemIndex item);
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommand);
OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand command);
// kMenuAttrHidden keeps a menu of the menu bar out of sight without removing it.
OSStatus ChangeMenuAttributes(MenuRef menu, MenuAttributes setTheseAttributes, MenuAttributes clearTheseAttributes);
MenuAttributes GetMenuAttributes(MenuRef menu);

// Shows the menu at the global point (top, left) until an item is chosen or the menu is
// dismissed; the chosen item's command is sent as for any menu choice.  The result is the
// menu's ID in the high 16 bits and the item in the low 16 bits, 0 when nothing was chosen.
SInt32 PopUpMenuSelect(MenuRef menu, SInt16 top, SInt16 left, SInt16 popUpItem);

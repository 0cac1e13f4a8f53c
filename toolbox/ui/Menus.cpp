// Menus on QMenu (menus of window files and of the host's menu bar), on QComboBox (the items of
// a pop-up control) and on the host's QMenuBar (the root menu).  Commands of chosen items go to
// the application target; what nobody handles goes to the host's fallback.
#include "toolbox/Menus.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStandardItemModel>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "toolbox/host/HostWindow.h"
#include "toolbox/internal/WindowsImpl.h"

struct OpaqueMenuRef {
  enum class Kind { Menu, Popup, Bar } kind = Kind::Menu;
  QPointer<QMenu> menu;
  QPointer<QComboBox> combo;
  MenuID id = 0;
  int references = 1;
  bool owned = false;   // the toolbox made the QMenu and removes it with the last reference
  bool listed = false;  // in the menu list
  bool inBar = false;   // inserted for the host's menu bar, which may be set only later
  MenuAttributes attributes = 0;
  // Forgets the record when the widget it stands for goes (records of widgets the toolbox
  // did not make, and of pop-up controls).
  QMetaObject::Connection widgetGone;
};

namespace {

QPointer<QMenuBar> g_menuBar;
QPointer<QMenuBar> g_programBar;
bool g_programBarPlaced = false;
// The records; those still here when the program ends go with it.
struct MenuList {
  std::vector<MenuRef> records;
  ~MenuList() {
    for (MenuRef m : records) {
      QObject::disconnect(m->widgetGone);
      delete m;
    }
  }
} g_menuList;
std::vector<MenuRef>& g_menus = g_menuList.records;
std::function<void(const HICommand&)> g_fallback;
std::function<UInt16(MenuRef, Point)> g_chooser;
MenuID g_nextHostID = 30000;

std::string Utf8(CFStringRef s) {
  if (!s) return {};
  std::string out(std::size_t(CFStringGetLength(s)) * 4 + 1, '\0');
  if (!CFStringGetCString(s, out.data(), CFIndex(out.size()), kCFStringEncodingUTF8)) return {};
  out.resize(std::strlen(out.c_str()));
  return out;
}

OSType CodeOf(const QObject* object, const char* name) {
  const QString text = object->property(name).toString();
  if (text.size() != 4) return 0;
  OSType code = 0;
  for (QChar c : text) {
    if (c.unicode() > 0xFF) return 0;
    code = (code << 8) | OSType(c.unicode());
  }
  return code;
}

QString CodeText(OSType code) {
  QString text;
  for (int shift = 24; shift >= 0; shift -= 8) text += QChar(char16_t((code >> shift) & 0xFF));
  return text;
}

bool IsLive(MenuRef m) { return m && std::find(g_menus.begin(), g_menus.end(), m) != g_menus.end(); }

void SendMenuCommand(MenuRef menu, QAction* action);

// Choosing an item sends its command; a checkable item keeps its mark, which only
// CheckMenuItem sets.
void ConnectItems(MenuRef record) {
  if (!record->menu) return;
  for (QAction* action : record->menu->actions()) {
    if (action->isSeparator() || action->property("toolboxConnected").toBool()) continue;
    action->setProperty("toolboxConnected", true);
    QObject::connect(action, &QAction::triggered, action, [record, action](bool checked) {
      if (action->isCheckable()) {
        const QSignalBlocker block(action);
        action->setChecked(!checked);
      }
      SendMenuCommand(record, action);
    });
  }
}

MenuRef NewRecord(OpaqueMenuRef::Kind kind) {
  auto* record = new OpaqueMenuRef;
  record->kind = kind;
  g_menus.push_back(record);
  return record;
}

// Removes a record from the list and deletes it; handles to it then read as no menu.
void Forget(MenuRef record) {
  QObject::disconnect(record->widgetGone);
  g_menus.erase(std::remove(g_menus.begin(), g_menus.end(), record), g_menus.end());
  delete record;
}

// When the application ends, the menus the toolbox made go, while widgets can still go (a
// plug-in keeps its menus for the life of the process; nothing else would delete them).
void ReleaseAtApplicationEnd() {
  std::vector<QMenu*> owned;
  for (MenuRef m : g_menus)
    if (m->owned && m->menu) owned.push_back(m->menu.data());
  for (MenuRef m : std::vector<MenuRef>(g_menus)) Forget(m);
  for (QMenu* menu : owned) delete menu;
  if (g_programBar && !g_programBarPlaced) delete g_programBar.data();
}

// The record goes with `widget`.
void ForgetWith(MenuRef record, QObject* widget) {
  record->widgetGone = QObject::connect(widget, &QObject::destroyed, [record] { Forget(record); });
}

// The record of a QMenu, made for menus the toolbox did not make (the host's, submenus of a
// window file's menu); their ID is their `menuId` property, or one of the host's range.
MenuRef RecordOf(QMenu* menu) {
  if (!menu) return nullptr;
  for (MenuRef m : g_menus)
    if (m->kind == OpaqueMenuRef::Kind::Menu && m->menu == menu) return m;
  MenuRef record = NewRecord(OpaqueMenuRef::Kind::Menu);
  record->menu = menu;
  record->id = MenuID(menu->property("menuId").toInt());
  if (record->id == 0) record->id = g_nextHostID++;
  ForgetWith(record, menu);
  ConnectItems(record);
  return record;
}

QList<QAction*> Items(MenuRef m) {
  if (!IsLive(m)) return {};
  if (m->kind == OpaqueMenuRef::Kind::Menu && m->menu) return m->menu->actions();
  if (m->kind == OpaqueMenuRef::Kind::Bar && g_menuBar) return g_menuBar->actions();
  return {};
}

QAction* Item(MenuRef m, MenuItemIndex item) {
  const QList<QAction*> items = Items(m);
  return item >= 1 && item <= items.size() ? items[item - 1] : nullptr;
}

QComboBox* Combo(MenuRef m, MenuItemIndex item) {
  if (!IsLive(m) || m->kind != OpaqueMenuRef::Kind::Popup || !m->combo) return nullptr;
  return item >= 1 && item <= m->combo->count() ? m->combo.data() : nullptr;
}

void SendMenuCommand(MenuRef menu, QAction* action) {
  const OSType code = CodeOf(action, "command");
  if (!code || !IsLive(menu) || !menu->menu) return;
  const MenuItemIndex index = MenuItemIndex(menu->menu->actions().indexOf(action) + 1);
  const HICommand command{kHICommandFromMenu, code, {menu, index}};
  toolbox::SendCommand(command, nullptr);
}

// Items whose hierarchical ID names a menu of the list show that menu.
void ResolveSubmenus() {
  for (MenuRef m : std::vector<MenuRef>(g_menus)) {
    if (m->kind != OpaqueMenuRef::Kind::Menu || !m->menu) continue;
    for (QAction* action : m->menu->actions()) {
      const MenuID id = MenuID(action->property("submenuId").toInt());
      if (id == 0) continue;
      MenuRef sub = GetMenuHandle(id);
      if (sub && sub != m && sub->menu && action->menu<QMenu*>() != sub->menu) action->setMenu(sub->menu.data());
    }
  }
}

void ApplyHidden(MenuRef m) {
  if (m->menu) m->menu->menuAction()->setVisible((m->attributes & kMenuAttrHidden) == 0);
}

const QIcon& CheckIcon() {
  static QIcon icon = [] {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QApplication::palette().color(QPalette::Text), 2.0));
    painter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    return QIcon(pixmap);
  }();
  return icon;
}

// Reparents the actions of a menu (and of its submenus) that belong to the window file's root,
// so that they outlive it.
void AdoptActions(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (action->parent() != menu && !qobject_cast<QMenu*>(action->parent())) action->setParent(menu);
    if (QMenu* sub = action->menu<QMenu*>()) AdoptActions(sub);
  }
}

}  // namespace

namespace toolbox {

OSStatus SendCommand(const HICommand& command, EventTargetRef target) {
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event);
  SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
  UInt32 modifiers = 0;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    modifiers = CarbonModifiers(int(QGuiApplication::keyboardModifiers()));
  SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
  const OSStatus status = SendEventToEventTarget(event, target ? target : GetApplicationEventTarget());
  ReleaseEvent(event);
  if (status == eventNotHandledErr && g_fallback) g_fallback(command);
  return status;
}

MenuRef PopupMenuOf(QWidget* widget) {
  auto* combo = qobject_cast<QComboBox*>(widget);
  if (!combo) return nullptr;
  for (MenuRef m : g_menus)
    if (m->kind == OpaqueMenuRef::Kind::Popup && m->combo == combo) return m;
  MenuRef record = NewRecord(OpaqueMenuRef::Kind::Popup);
  record->combo = combo;
  record->id = MenuID(combo->property("menuId").toInt());
  // The handle belongs to the control, as the control's own data does.
  ForgetWith(record, combo);
  return record;
}

void SetHostMenuBar(QMenuBar* menuBar) {
  g_menuBar = menuBar;
  if (!menuBar) return;
  // A host may make its window, and its menu bar, after the plug-in has inserted its menus (the
  // plug-in sets up on its init message): those menus join the bar now, in the order inserted.
  for (MenuRef m : g_menus)
    if (m->listed && m->inBar && m->menu && !menuBar->actions().contains(m->menu->menuAction())) {
      menuBar->addMenu(m->menu);
      ApplyHidden(m);
    }
}
QMenuBar* TakeProgramMenuBar() {
  if (!g_programBar || g_programBarPlaced) return nullptr;
  g_programBarPlaced = true;
  return g_programBar;
}
void SetCommandFallback(std::function<void(const HICommand&)> fallback) { g_fallback = std::move(fallback); }
void SetPopUpMenuChooser(std::function<UInt16(MenuRef, Point)> chooser) { g_chooser = std::move(chooser); }
QMenu* MenuWidget(MenuRef menu) { return IsLive(menu) ? menu->menu.data() : nullptr; }

}  // namespace toolbox

namespace {

// The widgets of the window file at `path` that holds the menu or menu bar `name`, or null
// with a line on standard error.
QWidget* LoadMenuFile(const char* path, const char* what, const std::string& name) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    std::fprintf(stderr, "Menus: no widget application, so %s \"%s\" of %s cannot be made\n", what, name.c_str(), path);
    return nullptr;
  }
  return toolbox::LoadWindowFile(path, "Menus");
}

}  // namespace

OSStatus CreateMenuFromNib(IBNibRef nib, CFStringRef name, MenuRef* outMenu) {
  if (!outMenu) return paramErr;
  *outMenu = nullptr;
  if (!nib) return resNotFound;
  const std::string menuName = Utf8(name);
  const char* path = toolbox::NibPath(nib);
  QWidget* root = LoadMenuFile(path, "menu", menuName);
  if (!root) return kIBCarbonRuntimeCantFindNibFile;
  QMenu* menu = root->findChild<QMenu*>(QString::fromStdString(menuName));
  if (!menu) {
    std::fprintf(stderr, "Menus: window file %s has no menu \"%s\"\n", path, menuName.c_str());
    delete root;
    return kIBCarbonRuntimeCantFindObject;
  }
  AdoptActions(menu);
  menu->setParent(nullptr, menu->windowFlags() | Qt::Popup);
  delete root;

  static const bool releasedAtEnd = (qAddPostRoutine(ReleaseAtApplicationEnd), true);
  (void)releasedAtEnd;
  MenuRef record = RecordOf(menu);
  record->owned = true;
  record->references = 1;
  // Submenus made in the file send their items' commands with their own menu.
  for (QMenu* sub : menu->findChildren<QMenu*>()) RecordOf(sub);
  *outMenu = record;
  return noErr;
}

OSStatus SetMenuBarFromNib(IBNibRef nib, CFStringRef name) {
  if (!nib) return resNotFound;
  const std::string barName = Utf8(name);
  const char* path = toolbox::NibPath(nib);
  QWidget* root = LoadMenuFile(path, "menu bar", barName);
  if (!root) return kIBCarbonRuntimeCantFindNibFile;
  QMenuBar* bar = root->findChild<QMenuBar*>(QString::fromStdString(barName));
  if (!bar) {
    std::fprintf(stderr, "Menus: window file %s has no menu bar \"%s\"\n", path, barName.c_str());
    delete root;
    return kIBCarbonRuntimeCantFindObject;
  }
  // The items live at the file's root; they go with their menus before the root goes.
  for (QMenu* menu : bar->findChildren<QMenu*>()) AdoptActions(menu);
  bar->setParent(nullptr);
  bar->hide();
  delete root;
  if (g_programBar && !g_programBarPlaced) delete g_programBar.data();
  g_programBar = bar;
  g_programBarPlaced = false;
  if (!g_menuBar) g_menuBar = bar;
  for (QMenu* menu : bar->findChildren<QMenu*>()) {
    MenuRef record = RecordOf(menu);
    record->listed = true;
  }
  ResolveSubmenus();
  return noErr;
}

MenuRef RetainMenu(MenuRef menu) {
  if (IsLive(menu)) ++menu->references;
  return menu;
}

void ReleaseMenu(MenuRef menu) {
  if (!IsLive(menu) || --menu->references > 0 || menu->listed || menu->kind != OpaqueMenuRef::Kind::Menu) return;
  if (menu->owned && menu->menu) {
    // Submenu records go with their QMenu.
    const QList<QMenu*> subs = menu->menu->findChildren<QMenu*>();
    for (MenuRef m : std::vector<MenuRef>(g_menus))
      if (m != menu && subs.contains(m->menu.data())) Forget(m);
    menu->menu->deleteLater();
  }
  Forget(menu);
}

void InsertMenu(MenuRef menu, MenuID beforeID) {
  if (!IsLive(menu) || menu->kind != OpaqueMenuRef::Kind::Menu || !menu->menu) return;
  menu->listed = true;
  if (beforeID != kInsertHierarchicalMenu) menu->inBar = true;
  if (beforeID != kInsertHierarchicalMenu && g_menuBar) {
    QAction* before = nullptr;
    if (beforeID != 0)
      if (MenuRef other = GetMenuHandle(beforeID); other && other->menu) before = other->menu->menuAction();
    if (before && g_menuBar->actions().contains(before))
      g_menuBar->insertMenu(before, menu->menu);
    else
      g_menuBar->addMenu(menu->menu);
    ApplyHidden(menu);
  }
  ResolveSubmenus();
}

void DeleteMenu(MenuID menuID) {
  MenuRef menu = GetMenuHandle(menuID);
  if (!menu || !menu->listed) return;
  if (g_menuBar && menu->menu) g_menuBar->removeAction(menu->menu->menuAction());
  menu->listed = false;
  menu->inBar = false;
}

MenuRef GetMenuHandle(MenuID menuID) {
  for (MenuRef m : g_menus)
    if (m->listed && m->id == menuID && m->kind == OpaqueMenuRef::Kind::Menu) return m;
  if (g_menuBar)
    for (QAction* action : g_menuBar->actions())
      if (QMenu* sub = action->menu<QMenu*>())
        if (MenuRef record = RecordOf(sub); record->id == menuID) return record;
  return nullptr;
}

MenuID GetMenuID(MenuRef menu) { return IsLive(menu) ? menu->id : 0; }

void DrawMenuBar() {
  if (g_menuBar) g_menuBar->update();
}

MenuRef AcquireRootMenu() {
  if (!g_menuBar) return nullptr;
  static MenuRef root = nullptr;
  if (!IsLive(root)) {
    root = NewRecord(OpaqueMenuRef::Kind::Bar);
    root->references = 1;  // the toolbox's own
  }
  ++root->references;
  return root;
}

UInt16 CountMenuItems(MenuRef menu) {
  if (IsLive(menu) && menu->kind == OpaqueMenuRef::Kind::Popup) return menu->combo ? UInt16(menu->combo->count()) : 0;
  return UInt16(Items(menu).size());
}

OSStatus SetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID hierID) {
  QAction* action = Item(menu, item);
  if (!action) return menuItemNotFoundErr;
  action->setProperty("submenuId", int(hierID));
  if (hierID == 0) action->setMenu(static_cast<QMenu*>(nullptr));
  ResolveSubmenus();
  return noErr;
}

OSStatus GetMenuItemHierarchicalID(MenuRef menu, MenuItemIndex item, MenuID* outHierID) {
  if (!outHierID) return paramErr;
  *outHierID = 0;
  QAction* action = Item(menu, item);
  if (!action) return menuItemNotFoundErr;
  if (QMenu* sub = action->menu<QMenu*>())
    *outHierID = RecordOf(sub)->id;
  else
    *outHierID = MenuID(action->property("submenuId").toInt());
  return noErr;
}

OSStatus SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef hierMenu) {
  QAction* action = Item(menu, item);
  if (!action) return menuItemNotFoundErr;
  action->setMenu(IsLive(hierMenu) ? hierMenu->menu.data() : static_cast<QMenu*>(nullptr));
  action->setProperty("submenuId", IsLive(hierMenu) ? int(hierMenu->id) : 0);
  return noErr;
}

OSStatus GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef* outHierMenu) {
  if (!outHierMenu) return paramErr;
  *outHierMenu = nullptr;
  QAction* action = Item(menu, item);
  if (!action) return menuItemNotFoundErr;
  if (QMenu* sub = action->menu<QMenu*>()) *outHierMenu = RecordOf(sub);
  return noErr;
}

void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked) {
  if (QAction* action = Item(menu, item)) {
    // An unchecked item shows no mark at all, as in a menu whose items are not check boxes.
    const QSignalBlocker block(action);
    action->setCheckable(checked != 0);
    action->setChecked(checked != 0);
  } else if (QComboBox* combo = Combo(menu, item)) {
    combo->setItemData(item - 1, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    combo->setItemIcon(item - 1, checked ? CheckIcon() : QIcon());
  }
}

void GetItemMark(MenuRef menu, MenuItemIndex item, CharParameter* markChar) {
  if (!markChar) return;
  *markChar = noMark;
  if (QAction* action = Item(menu, item)) {
    if (action->isChecked()) *markChar = checkMark;
  } else if (QComboBox* combo = Combo(menu, item)) {
    if (combo->itemData(item - 1, Qt::CheckStateRole).toInt() == Qt::Checked) *markChar = checkMark;
  }
}

OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text) {
  const QString value = QString::fromStdString(Utf8(text));
  // An action's '&' marks a keyboard shortcut; an item's text is plain.
  if (QAction* action = Item(menu, item))
    action->setText(toolbox::WithMnemonicsEscaped(value));
  else if (QComboBox* combo = Combo(menu, item))
    combo->setItemText(item - 1, value);
  else
    return menuItemNotFoundErr;
  return noErr;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText) {
  if (!outText) return paramErr;
  *outText = nullptr;
  QString value;
  if (QAction* action = Item(menu, item))
    value = toolbox::WithoutMnemonics(action->text());
  else if (QComboBox* combo = Combo(menu, item))
    value = combo->itemText(item - 1);
  else
    return menuItemNotFoundErr;
  *outText = CFStringCreateWithCString(nullptr, value.toUtf8().constData(), kCFStringEncodingUTF8);
  return noErr;
}

namespace {

void SetItemEnabled(MenuRef menu, MenuItemIndex item, bool on) {
  if (!IsLive(menu)) return;
  if (item == 0) {
    if (menu->menu)
      menu->menu->setEnabled(on);
    else if (menu->combo)
      menu->combo->setEnabled(on);
    return;
  }
  if (QAction* action = Item(menu, item)) {
    action->setEnabled(on);
  } else if (QComboBox* combo = Combo(menu, item)) {
    if (auto* model = qobject_cast<QStandardItemModel*>(combo->model()))
      if (QStandardItem* entry = model->item(item - 1)) entry->setEnabled(on);
  }
}

}  // namespace

void EnableMenuItem(MenuRef menu, MenuItemIndex item) { SetItemEnabled(menu, item, true); }
void DisableMenuItem(MenuRef menu, MenuItemIndex item) { SetItemEnabled(menu, item, false); }

Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
  if (!IsLive(menu)) return false;
  if (item == 0) return menu->menu ? menu->menu->isEnabled() : menu->combo && menu->combo->isEnabled();
  if (QAction* action = Item(menu, item)) return action->isEnabled();
  if (QComboBox* combo = Combo(menu, item))
    if (auto* model = qobject_cast<QStandardItemModel*>(combo->model()))
      if (QStandardItem* entry = model->item(item - 1)) return entry->isEnabled();
  return false;
}

OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommand) {
  if (!outCommand) return paramErr;
  *outCommand = 0;
  QAction* action = Item(menu, item);
  if (!action) return menuItemNotFoundErr;
  *outCommand = CodeOf(action, "command");
  return noErr;
}

OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand command) {
  QAction* action = Item(menu, item);
  if (!action) return menuItemNotFoundErr;
  action->setProperty("command", CodeText(command));
  return noErr;
}

OSStatus ChangeMenuAttributes(MenuRef menu, MenuAttributes setThese, MenuAttributes clearThese) {
  if (!IsLive(menu)) return paramErr;
  menu->attributes = (menu->attributes | setThese) & ~clearThese;
  ApplyHidden(menu);
  return noErr;
}

MenuAttributes GetMenuAttributes(MenuRef menu) { return IsLive(menu) ? menu->attributes : 0; }

SInt32 PopUpMenuSelect(MenuRef menu, SInt16 top, SInt16 left, SInt16) {
  if (!IsLive(menu) || menu->kind != OpaqueMenuRef::Kind::Menu || !menu->menu) return 0;
  if (g_chooser) {
    const MenuItemIndex item = g_chooser(menu, Point{top, left});
    QAction* action = Item(menu, item);
    if (!action || action->isSeparator() || !action->isEnabled()) return 0;
    SendMenuCommand(menu, action);
    return (SInt32(menu->id) << 16) | item;
  }
  QAction* chosen = menu->menu->exec(QPoint(left, top));
  if (!chosen) return 0;
  // The chosen item may sit in a submenu: the result names the menu that holds it.
  for (MenuRef m : g_menus)
    if (m->kind == OpaqueMenuRef::Kind::Menu && m->menu && m->menu->actions().contains(chosen))
      return (SInt32(m->id) << 16) | SInt32(m->menu->actions().indexOf(chosen) + 1);
  return 0;
}

/*
 * Runs the plug-in's controller in a test process and drives it with frames, commands and mouse
 * input. The probe's overrides record a call and then pass it on to the real controller, so tests
 * can see what ran without changing what it does. UIHost builds settings folder, probe, scene host
 * and window in that order and takes them down with the probe gone before the window. Mouse input
 * goes through the Qt window, while commands go straight to the probe. The clock, URL service and
 * host menu bar are process-wide, so one host at a time should be alive.
 */
#include "tests/plugin/ui/ui_support.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>
#include <cstring>

#include "player/app/WindowInput.h"
#include "plugin/imaging/C_Texture.h"
#include "plugin/text/C_Text.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/Preferences.h"
#include "toolbox/Timing.h"
#include "toolbox/URLs.h"

namespace uitest {

// ---- the probe ----

void UIProbe::Render() {
  // Counted before the call goes on, so code running inside this render already sees it included.
  ++renders;
  C_CoverArtUI::Render();
}

void UIProbe::LogoCD() {
  // Keeps the render count at the latest call; the field stays -1 until the logo has been drawn
  // once.
  rendersAtLogo = renders;
  C_CoverArtUI::LogoCD();
}

void UIProbe::MouseDown(Point p, int button) {
  ++mouseDowns;
  lastDown = p;
  lastButton = button;
  C_CoverArtUI::MouseDown(p, button);
}

void UIProbe::DoubleClick(Point p) {
  ++doubleClicks;
  C_CoverArtUI::DoubleClick(p);
}

void UIProbe::MarlivoLaunchScript(bool show) {
  ++launchScripts;
  lastLaunchShow = show;
  C_CoverArtUI::MarlivoLaunchScript(show);
}

void UIProbe::UpdateScreenText() {
  ++updateScreenText;
  C_CoverArtUI::UpdateScreenText();
}

void UIProbe::UpdateCDText() {
  ++updateCDText;
  C_CoverArtUI::UpdateCDText();
}

void UIProbe::FindSongList() {
  ++findSongList;
  C_CoverArtUI::FindSongList();
}

void UIProbe::LyricsScript() {
  ++lyricsScript;
  C_CoverArtUI::LyricsScript();
}

void UIProbe::DoBlur() {
  ++doBlur;
  C_CoverArtUI::DoBlur();
}

void UIProbe::LateSetUp() {
  ++lateSetUp;
  C_CoverArtUI::LateSetUp();
}

void UIProbe::Resize() {
  ++resize;
  C_CoverArtUI::Resize();
}

void UIProbe::ResizeGL(GLRect rect) {
  ++resizeGL;
  lastResizeGL = rect;
  C_CoverArtUI::ResizeGL(rect);
}

void UIProbe::FullScreenResClick() {
  ++fullScreenResClick;
  C_CoverArtUI::FullScreenResClick();
}

void UIProbe::ShowMarlivo_1() {
  ++showMarlivo1;
  C_CoverArtUI::ShowMarlivo_1();
}

OSStatus UIProbe::iTunesPrefs() {
  ++hostPrefs;
  return C_CoverArtUI::iTunesPrefs();
}

OSStatus UIProbe::Quit() {
  ++quit;
  return C_CoverArtUI::Quit();
}

OSStatus UIProbe::ShowWindow() {
  ++showWindow;
  return C_CoverArtUI::ShowWindow();
}

OSStatus UIProbe::EscapeKeyPressed_1() {
  ++escape1;
  return C_CoverArtUI::EscapeKeyPressed_1();
}

void UIProbe::ClearAllPreferences() {
  ++clearAllPreferences;
  C_CoverArtUI::ClearAllPreferences();
}

// Matches on both signature and ID: "NTCH" takes 0 to 5, the others just 0. Signatures are four
// characters, so "EGG " and "FPS " need their trailing space.
C_Control* UIProbe::Bound(const char* signature, int id) {
  struct Entry {
    const char* signature;
    int id;
    C_Control* control;
  };
  // Built on every call because the entries hold addresses of this object's own members.
  const Entry table[] = {
      {"LGHT", 0, &m_LGHT},    {"ANTI", 0, &m_ANTI},    {"FRES", 0, &m_FRES},    {"ADVN", 0, &m_ADVN},
      {"PMNT", 0, &m_PMNT},    {"DBUG", 0, &m_DBUG},    {"MVMN", 0, &m_MVMN},    {"ESCT", 0, &m_ESCT},
      {"SBOX", 0, &m_SBOX},    {"STBL", 0, &m_STBL},    {"CMPC", 0, &m_CMPC},    {"BFMV", 0, &m_BFMV},
      {"AFMV", 0, &m_AFMV},    {"SFMP", 0, &m_SFMP},    {"BWTX", 0, &m_BWTX},    {"ASRT", 0, &m_ASRT},
      {"AUTO", 0, &m_AUTO},    {"LYLN", 0, &m_LYLN},    {"BLNK", 0, &m_BLNK},    {"MTXS", 0, &m_MTXS},
      {"HACK", 0, &m_HACK},    {"EGG ", 0, &m_EGG},     {"CDSZ", 0, &m_CDSZ},    {"NTCH", 0, &m_NTCH[0]},
      {"NTCH", 1, &m_NTCH[1]}, {"NTCH", 2, &m_NTCH[2]}, {"NTCH", 3, &m_NTCH[3]}, {"NTCH", 4, &m_NTCH[4]},
      {"NTCH", 5, &m_NTCH[5]}, {"LAYT", 0, &m_LAYT},    {"FONT", 0, &m_FONT},    {"BFNT", 0, &m_BFNT},
      {"SFNT", 0, &m_SFNT},    {"BFMT", 0, &m_BFMT},    {"BSGL", 0, &m_BSGL},    {"SONG", 0, &m_SONG},
      {"ARTS", 0, &m_ARTS},    {"ALBM", 0, &m_ALBM},    {"TIME", 0, &m_TIME},    {"BSTL", 0, &m_BSTL},
      {"BBSL", 0, &m_BBSL},    {"SPNE", 0, &m_SPNE},    {"YEAR", 0, &m_YEAR},    {"COMP", 0, &m_COMP},
      {"LYRC", 0, &m_LYRC},    {"SCTM", 0, &m_SCTM},    {"BDTM", 0, &m_BDTM},    {"ANTM", 0, &m_ANTM},
      {"TLTM", 0, &m_TLTM},    {"FPS ", 0, &m_FPS},     {"CONT", 0, &m_CONT}};
  for (const Entry& e : table)
    if (std::string(e.signature) == signature && e.id == id) return e.control;
  return nullptr;
}

void UIProbe::SetTrack(const char* artist, const char* album, const char* song, UInt32 number, UInt32 totalTime_ms) {
  ITTrackInfo record{};
  record.recordLength = sizeof record;
  const auto pascal = [](unsigned char* out, const char* text) {
    // A Pascal string keeps its length in one byte, so longer text is cut at 255. "Song" becomes 4
    // followed by its four letters, with no terminator.
    const std::size_t n = std::min<std::size_t>(std::strlen(text), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text, n);
  };
  pascal(record.artist, artist);
  pascal(record.album, album);
  pascal(record.name, song);
  record.trackNumber = number;
  record.totalTimeInMS = totalTime_ms;
  m_Track.Init(&record);
}

OSType UIProbe::Code(const char* s) {
  // Packs four characters with the first in the highest byte: "LGHT" gives 0x4C474854. The UInt8
  // casts keep a character above 127 from sign-extending over the other bytes. The length isn't
  // checked, so pass four characters.
  return (OSType(UInt8(s[0])) << 24) | (OSType(UInt8(s[1])) << 16) | (OSType(UInt8(s[2])) << 8) | OSType(UInt8(s[3]));
}

// ---- the host ----

namespace {

// Called from the constructor's initializer list, which lets `prepare` run after the settings
// folder exists and before the probe does. An empty function is skipped.
std::unique_ptr<UIProbe> Prepared(const std::function<void()>& prepare) {
  if (prepare) prepare();
  return std::make_unique<UIProbe>();
}

}  // namespace

UIHost::UIHost(const std::string& name, int width, int height, const std::function<void()>& prepare,
               HostMenuBar menuBar)
    : config(name),
      probe(Prepared(prepare)),
      m_Width(width),
      m_Height(height),
      m_OwnMenuBar(menuBar == HostMenuBar::kOwn) {
  scenetest::TheBundle();
  // The scene host works on the probe by reference, so it has to be destroyed first, as Quit()
  // does.
  host = std::make_unique<scenetest::SceneHost>(*probe, width, height);
  // Each host's clock starts a minute after the last one's, as in one run of the program, so
  // that the handlers' click times never look recent to the next host.
  static UInt64 s_Start = 0;
  // Microseconds, added before use: the first host starts at 60000000, the second at 120000000.
  s_Start += 60000000u;
  toolbox::UseVirtualClock(s_Start);
  int bar = 0;
  if (m_OwnMenuBar) {
    // A main window as the player's: the menu bar above the content, which the port covers.
    auto main = std::make_unique<QMainWindow>();
    main->menuBar()->addMenu("Controls");
    main->setCentralWidget(new QWidget);
    toolbox::SetHostMenuBar(main->menuBar());
    // The window is made taller by this much, so that the menu bar takes nothing from the
    // content's height.
    bar = main->menuBar()->sizeHint().height();
    content = main->centralWidget();
    window = std::move(main);
  } else {
    window = std::make_unique<QWidget>();
    content = window.get();
  }
  window->setWindowTitle("Marlivo test host");
  window->setGeometry(kHostLeft, kHostTop, width, height + scenetest::SceneHost::kTopBar + bar);
  // Forces the native window into being without showing it; MouseEvent() needs the windowHandle()
  // this creates.
  window->winId();
  hostWindow = toolbox::NewHostWindow(window.get(), content, host->port());
  toolbox::SetWindowShownOffscreen(hostWindow, true);
  toolbox::SetMouseFromEventsOnly(true);
  // The callback holds `this`, so the destructor has to unset it.
  toolbox::SetURLService([this](const std::string& url) {
    urls.push_back(url);
    return true;
  });
}

UIHost::~UIHost() {
  // Does nothing more if the test has already called Quit().
  Quit();
  for (MenuID id : {kPluginMenuID, kLayoutMenuID, kSongListMenuID, kFormatMenuID, kScreenFontMenuID, kSpineFontMenuID,
                    kBackFontMenuID})
    DeleteMenu(id);
  // The toolbox's window wraps the Qt one, so it is disposed of while that still exists.
  DisposeWindow(hostWindow);
  toolbox::SetMouseFromEventsOnly(false);
  toolbox::SetURLService(nullptr);
  // A menu bar set by the test itself is left for the test to clear.
  if (m_OwnMenuBar) toolbox::SetHostMenuBar(nullptr);
  window.reset();
  // What the plug-in's settings set for the whole process goes back to its start.
  G_LayoutLines = 0;
  G_AssertPolicy = 1;
  C_Texture::SoftMipMap(false);
}

void UIHost::Quit() {
  // Afterwards both pointers are null, so Frame(), Send() and the other calls that use them are
  // off limits.
  host.reset();
  probe.reset();
}

void UIHost::Start() {
  host->Init();
  host->Show();
}

void UIHost::Frame(int count) {
  for (int i = 0; i < count; ++i) {
    host->Frame();
    // The toolbox's events go out before Qt's, so both queues are served before the next frame
    // draws.
    toolbox::DeliverPostedEvents();
    QCoreApplication::processEvents();
  }
}

void UIHost::PastIntro() {
  // Gives up after 2000 frames without reporting it, so a test that depends on the end state
  // should check it.
  for (int i = 0; i < 2000 && (probe->m_StartUpStage < 3 || probe->m_ExchangeState != 0); ++i) Frame();
}

OSStatus UIHost::Send(const char* code, int item, MenuRef menu) {
  return probe->Command(UIProbe::Code(code), item, menu);
}

void UIHost::Press(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  // Qt's held buttons describe the state after the event: a press includes its own button, a
  // release here leaves none.
  MouseEvent(QEvent::MouseButtonPress, x, y, button, button, modifiers);
}

void UIHost::Release(int x, int y, Qt::MouseButton button) {
  MouseEvent(QEvent::MouseButtonRelease, x, y, button, Qt::NoButton, {});
}

void UIHost::Move(int x, int y, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers) {
  MouseEvent(QEvent::MouseMove, x, y, Qt::NoButton, held, modifiers);
}

void UIHost::Click(int x, int y) {
  Press(x, y);
  // A frame between press and release lets the plug-in act on the press while the button is still
  // down.
  Frame();
  Release(x, y);
  Frame();
}

void UIHost::Wheel(int x, int y, int steps) { player::SendWindowWheel(window.get(), Local(x, y), steps); }

Point UIHost::Global(int x, int y) const {
  const QPoint global = window->mapToGlobal(Local(x, y));
  // Point takes the vertical coordinate first.
  return Point{SInt16(global.y()), SInt16(global.x())};
}

QPoint UIHost::CaseMiddle() const {
  const GLRect f = probe->m_CDFrontRect;
  // The rectangle is measured from the bottom and mouse coordinates from the top, hence the flip:
  // with height 360, y 60 and rectangle height 200, the middle is 360 - 160 = 200.
  return QPoint(f.x + f.width / 2, m_Height - (f.y + f.height / 2));
}

QPoint UIHost::Local(int x, int y) const {
  // Skips the bar above the visualizer area; with its 76 pixels, (10, 20) becomes (10, 96) in the
  // content. Mapping to the window then adds the menu bar's offset, if there is one.
  const QPoint inContent(x, y + scenetest::SceneHost::kTopBar);
  return content == window.get() ? inContent : content->mapTo(window.get(), inContent);
}

void UIHost::MouseEvent(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held,
                        Qt::KeyboardModifiers modifiers) {
  const QPointF local(Local(x, y));
  const QPointF global = window->mapToGlobal(local);
  QMouseEvent event(type, local, local, global, button, held, modifiers);
  // Sent to the native window, as real input would be, and handled before this returns, so the
  // event can live on the stack.
  QCoreApplication::sendEvent(window->windowHandle(), &event);
}

// ---- the command tests' fixture ----

UITest::UITest()
    : m_UI(std::make_unique<UIHost>(
          std::string("uicmd-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), kWidth, kHeight,
          std::function<void()>(), HostMenuBar::kOwn)),
      ui(m_UI->probe),
      host(m_UI->host),
      m_HostWindow(m_UI->window),
      hostWindow(m_UI->hostWindow),
      urls(m_UI->urls) {}

// The fixture's reference members name parts of the host built in the constructor, so they are
// valid only until TearDown() resets it.
void UITest::SetUp() {
  m_UI->Start();
  m_UI->Frame(2);
}

// The plug-in cleans up and goes before the window it listens to.
void UITest::TearDown() { m_UI.reset(); }

bool UITest::Checked(MenuRef menu, int item) {
  // Starting from noMark makes an item whose mark is not filled in read as unchecked; any other
  // mark counts as checked.
  CharParameter mark = noMark;
  GetItemMark(menu, MenuItemIndex(item), &mark);
  return mark != noMark;
}

MenuRef UITest::PopupMenu(C_Control& control) { return GetControlPopupMenuHandle(control.CtrlRef()); }

int StoredInt(const char* key) {
  // Drops the values held in memory, so that the read below shows what was really saved.
  toolbox::ForgetPreferences();
  C_Preferences p;
  return p.Read(key, true);
}

}  // namespace uitest

// The case's motion: turning with easing, stopping at the front or the back, the exchange of
// one album's case for the next, the same-album track change, and the textures each of them
// rebuilds (case swap, track swap, case text, the logo case).
#include "plugin/scene/C_CoverArt.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "plugin/imaging/C_ColorAnalyser.h"
#include "plugin/platform/C_FrameTrace.h"

namespace {

// Angles are kept in (-180, 180]; `a` is the angle that decides, `b` moves with it by the same
// turns.  A value too large for single turns to bring back (or not a number at all) would keep
// the loops below going for ever, so it is folded first; ordinary values never are.
void WrapTogether(float& a, float& b) {
  if (!std::isfinite(a) || !std::isfinite(b)) {
    a = 0;
    b = 0;
  }
  if (std::fabs(a) > 1.0e6f) {
    const float turns = std::trunc(a / 360.0f) * 360.0f;
    a -= turns;
    b -= turns;
  }
  while (a >= 180) {
    a -= 360;
    b -= 360;
  }
  while (a <= -180) {
    a += 360;
    b += 360;
  }
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

constexpr float kHalfPi = 1.57f;
constexpr float kSwingRadius = 500.0f;

}  // namespace

void C_CoverArt::SaveSpinSpeed() {
  if (m_SavedSpinSpeed == kSpinSpeedUnset) {
    m_SavedSpinSpeed = m_SpinSpeed;
  } else {
    m_SavedSpinSpeed = kSpinSpeedUnset;
    m_SpinSpeed = kSpinSpeedUnset;
  }
}

void C_CoverArt::RestoreSpinSpeed() {
  if (m_SavedSpinSpeed != kSpinSpeedUnset) {
    m_SpinSpeed = m_SavedSpinSpeed;
    m_SavedSpinSpeed = kSpinSpeedUnset;
    // The speed given back ends a stop at the front that is still under way (the track swap
    // can come before the case has settled there); left on, the next frame's stopping rule
    // would set the speed to 0 again, and with nothing saved any more the case would never
    // turn again, nor would the next album's case spin in.
    if (m_SpinStopState == 1) m_SpinStopState = 0;
  } else {
    m_SavedSpinSpeed = m_DefaultSpinSpeed;
  }
}

void C_CoverArt::Animate() {
  if (m_WindowFilesMissing) return;
  static float count = 0;
  static float fade = 1.0f;
  static int wasAnimIn = 1;
  static int interupted = 0;
  static int fdDone = 0;
  static int cntDone = 0;

  // Turning.
  if (m_SpinSpeed == kSpinSpeedUnset) m_SpinSpeed = m_DefaultSpinSpeed;
  m_DestAngle += m_SpinSpeed * 0.1f;
  m_PrevAngle = m_Angle;
  WrapTogether(m_DestAngle, m_Angle);
  m_Angle = m_Angle * 0.85f + m_DestAngle * 0.15f;
  WrapTogether(m_Angle, m_DestAngle);

  // Stopping: at the front once the destination has passed it in the spinning direction, at
  // the back once the destination reaches 180.
  if (m_SpinStopState == 1) {
    if ((m_SpinSpeed > 0 && m_DestAngle >= 0) || (m_SpinSpeed <= 0 && m_DestAngle <= 0)) {
      m_DestAngle = 0;
      m_SpinSpeed = 0;
      if (IsNear(m_Angle, 0, 0.1f)) m_SpinStopState = 2;
    }
  } else if (m_SpinStopState == 3) {
    if (m_DestAngle >= 180) {
      m_DestAngle = 180;
      m_SpinStopState = 0;
      m_SpinSpeed = 0;
    }
  }

  // A same-album track change waits for the text to have shrunk (or, with the view hidden, for
  // the case to have reached its destination) before it rebuilds the case's textures.
  if (m_TrackChangePending) {
    const bool waited =
        m_WindowShown ? IsNear(m_CurrentTextSize, m_TextSize, 0.1f) : IsNear(m_Angle, m_DestAngle, 0.1f);
    if (waited) {
      m_TrackChangePending = 0;
      // The swap sets the text and the lyrics mode follows: one build, with both set.
      m_ScreenLayout.HoldScreenText();
      SwapTrack();
      m_ScreenLayout.Lyrics(m_LyricsOn && m_LyricsAvailable);
      m_ScreenLayout.ReleaseScreenText();
      m_TextFollowsCase = 1;
      m_SizeEasingRate = 0.1f;
    }
  }

  // The exchange.
  if (m_ExchangeState == 2) {
    if (wasAnimIn) interupted = 1;
    if (count == -10) {
      SaveSpinSpeed();
      m_DefaultSpinSpeed = 5.0f;
    }
    if (count >= 1) {
      count = count * 1.1f;
    } else {
      count = count + 1;
      fdDone = 1;
    }
    if (count > 1) {
      const float t = (count - 1) / 100.0f * kHalfPi;
      glTranslatef(kSwingRadius * (1 - std::cos(t)), 0, -kSwingRadius * std::sin(t));
      m_SpinSpeed *= 1.15f;
      m_TextOpacity = interupted ? m_TextOpacity / 1.1f : (80 - count) / 80.0f;
      m_TextOpacity = Clamp01(m_TextOpacity);
      m_ScreenLayout.SongArtistAlbum()->Opacity(m_TextOpacity);
      m_ScreenLayout.TimeText()->Opacity(m_TextOpacity);
    }
    if (count >= 100) {
      // The case has gone: the next one is built and swings in.
      cntDone = 0;
      fade = 1;
      fdDone = 0;
      m_ExchangeState = 1;
      m_SizeEasingRate = 0.013f;
      // The swap sets the screen text, the first exchange the layout, and the lyrics mode
      // follows: the text is built once, when all of them are set.
      m_ScreenLayout.HoldScreenText();
      SwapCD();
      m_SpinSpeed = m_SavedSpinSpeed * 820.0f / 1.2f;
      if (!IsNear(m_SavedSpinSpeed, 0, 0.1f)) {
        m_DestAngle = 240;
        m_Angle = 240;
        // The new case spins in: a stop at the front that the old case had not finished (a
        // track change just before the album change) would take its spin on the next frame.
        if (m_SpinStopState == 1) m_SpinStopState = 0;
      }
      if (m_CaseExchanges == 1) {
        m_SpinStopState = 2;
        if (m_PendingLayout <= 7) m_ScreenLayout.Layout(m_PendingLayout, true);
        m_Case.BackReverse(m_SavedBackReverse != 0);
        m_Case.BackStyle(m_SavedBackStyle);
      }
      m_ScreenLayout.Lyrics(m_LyricsOn && m_LyricsAvailable);
      m_ScreenLayout.ReleaseScreenText();
      ProfileTime(4);
      m_ScreenLayout.LyricsToTop(false);
    }
  } else if (m_ExchangeState == 1) {
    if (!cntDone) {
      count = count / 1.1f;
      const float t = count / 100.0f * kHalfPi;
      glTranslatef(kSwingRadius * (std::cos(t) - 1), 0, -kSwingRadius * std::sin(t));
      if (!m_TrackChangeHold) {
        if (m_SavedSpinSpeed == kSpinSpeedUnset) m_SavedSpinSpeed = m_DefaultSpinSpeed;
        // Once a frame, so the fast spin of the arrival decays toward the saved speed.
        if (std::fabs(m_SpinSpeed) > std::fabs(m_SavedSpinSpeed)) m_SpinSpeed /= 1.15f;
      }
      if (count <= 0.001f) {
        cntDone = 1;
        RestoreSpinSpeed();
        count = -10;
      }
    }
    if (!fdDone) {
      fade = fade * 1.04f;
      m_TextOpacity = fade / 100.0f;
      if (m_TextOpacity > 1) fdDone = 1;
      m_TextOpacity = Clamp01(m_TextOpacity);
      m_ScreenLayout.SongArtistAlbum()->Opacity(m_TextOpacity);
      m_ScreenLayout.TimeText()->Opacity(m_TextOpacity);
    }
    if (cntDone && fdDone) {
      m_ExchangeState = 0;
      interupted = 0;
      fade = 1;
    }
  }
  wasAnimIn = m_ExchangeState == 1 ? 1 : 0;

  m_Case.Flipped(m_Flipped != 0);
  m_Case.Angle(m_Angle);
  m_Case.HorizontalSpin(m_HorizontalSpin != 0);
}

void C_CoverArt::TrackInfo() {
  ++m_Generation;
  ComposerScript();
  LyricsScript();

  if (m_SmoothTrackChange && m_SameAlbum) {
    if (m_LogoCountdown > 0) return;
    const bool stoppedOrFree = m_SpinStopState == 0 || m_SpinStopState == 2;
    if (stoppedOrFree && IsNear(m_SpinSpeed, 0, 0.5f)) m_RestAngle = m_DestAngle;
    if (m_ExchangeState == 0 && stoppedOrFree) SaveSpinSpeed();
    // The text shrinks away; the case turns to its front; SwapTrack follows once the text is gone.
    m_TextSize = 0;
    m_TrackChangeHold = 1;
    m_SizeEasingRate = 0.2f;
    m_TextFollowsCase = 0;
    m_TrackChangePending = 1;
    m_SpinStopState = 1;
    m_SpinSpeed = 100;
  } else {
    if (m_LogoCountdown == -1) m_ExchangeState = 2;
    m_AlbumChangePending = 1;
  }
}

void C_CoverArt::SwapTrack() {
  if (m_WindowFilesMissing) return;
  m_ArtworkHandle = nullptr;
  ProfileTime(0);
  FindSongList();
  ProfileTime(1);

  if (!m_Blank) {
    C_FrameTrace::Step step("artwork");
    Handle art = nullptr;
    OSType format = 0;
    PlayerGetCurrentTrackCoverArt(m_AppCookie, m_AppProc, &art, &format);
    if (art) {
      m_ArtworkHandle = art;
      m_ArtworkFormat = format;
      // The case owns the handle from here on.
      m_Case.Load(format, art);
      if (!m_Case.Cover()->Image()->IsGood()) m_NoCover = 1;
    }
  }

  UpdateScreenText();

  {
    C_FrameTrace::Step step("back");
    m_TextWindow.GLContext().MakeCurrent();
    m_BackCreator.SongListText(m_SongListText);
    m_BackCreator.CreateBackCover();
    m_GLContext.MakeCurrent();
  }
  {
    C_FrameTrace::Step step("spines");
    m_SpineCreator.ArtistAlbum(m_Compilation ? "" : m_Track.Artist(), m_Track.Album());
    m_SpineCreator.CreateSpines();
    m_GLContext.MakeCurrent();
  }

  m_TrackChangePending = 0;
  if (IsNear(m_SavedSpinSpeed, 0, 0.5f)) {
    m_SpinStopState = IsNear(m_RestAngle, 0, 2.0f) ? 2 : 0;
    m_DestAngle = m_RestAngle;
  }
  if (m_ExchangeState != 1) RestoreSpinSpeed();
  ProfileTime(2);
}

void C_CoverArt::SwapCD() {
  if (m_WindowFilesMissing) return;
  static int count = 0;

  ++m_CaseExchanges;
  ProfileTime(0);
  // What the frames while the case left have not composed yet (or anything, when something
  // changed since they did).
  if (m_CaseStepsGeneration != m_Generation) {
    m_CaseStepsDone = 0;
    m_CaseStepStarted = 0;
  }
  while (m_CaseStepsDone < kCaseSwapSteps)
    if (CaseSwapStep(m_CaseStepsDone)) ++m_CaseStepsDone;
  m_CaseStepsDone = 0;
  m_CaseStepsGeneration = -1;

  UpdateScreenText();

  // Alternately larger and smaller, so that the frame driver always eases the text to its size.
  ++count;
  if (count % 2 == 0)
    m_CurrentTextSize *= 1.4f;
  else
    m_CurrentTextSize /= 1.4f;
  AdjustTextSize();
  ProfileTime(2);
}

bool C_CoverArt::CaseSwapStep(int step) {
  bool done = true;
  switch (step) {
    case 0: {
      // The song list and the artwork; without usable artwork the front is composed, the spines
      // are blank and all the case's text is white.
      m_NoCover = 0;
      m_ArtworkHandle = nullptr;
      FindSongList();
      ProfileTime(1);
      // A compilation's composed front names the album, which all its tracks share, rather than
      // the artist of whichever track happened to start it.
      char artistAlbum[2 * 256 + 4];
      if (m_Compilation)
        std::snprintf(artistAlbum, sizeof artistAlbum, "%s\n\n", m_Track.Album());
      else
        std::snprintf(artistAlbum, sizeof artistAlbum, "%s\n%s\n", m_Track.Artist(), m_Track.Album());
      m_FrontCreator.ArtistAlbum(artistAlbum);

      if (!m_Blank) {
        C_FrameTrace::Step trace("artwork");
        Handle art = nullptr;
        OSType format = 0;
        // The artwork asked for as the exchange began, decoded meanwhile; else asked for now.
        bool decoded = false;
        if (!TakeArtworkAhead(&art, &format, &decoded))
          PlayerGetCurrentTrackCoverArt(m_AppCookie, m_AppProc, &art, &format);
        if (art) {
          m_ArtworkHandle = art;
          m_ArtworkFormat = format;
          if (decoded) {
            m_Case.LoadDecoded(format, art, m_AheadCover, m_AheadBack, m_AheadBackSize);
            // They hold the case's old pictures now.
            m_AheadCover.DeleteIf();
            m_AheadBack.DeleteIf();
          } else {
            m_Case.Load(format, art);
          }
          // Artwork that does not decode is treated as no artwork: the front is composed.
          if (!m_Case.Cover()->Image()->IsGood()) m_NoCover = 1;
        } else {
          m_NoCover = 1;
        }
      } else {
        m_NoCover = 1;
      }
      if (m_NoCover) {
        m_Case.FrontCreated(true);
        m_FrontCreator.ArtistAlbum()->Black(false);
        m_BackCreator.SongList()->Black(false);
        m_SpineCreator.SpineText()->Black(false);
        m_SpineCreator.Blank(true);
      } else {
        m_SpineCreator.Blank(false);
        m_Case.FrontCreated(false);
      }
      break;
    }
    case 1:
      // Fonts chosen for the album are set before the composing, which then needs what the
      // composing in the fonts before them would have left for it (the spines' text colour):
      // a blank album's spines in the comb-over of style 5.
      m_CaseFontsChanged = SwapCaseFonts() ? 1 : 0;
      if (m_CaseFontsChanged && m_LogoShown) {
        const int style = m_SpineCreator.SpineStyle();
        if (m_NoCover) m_SpineCreator.SpineStyle(5);
        m_BackCreator.SongListText(m_SongListText);
        if (m_BackCreator.SongList()->NumLines() > 0) m_BackCreator.SongList()->Justify(2);
        m_SpineCreator.ChooseTextColour();
        m_SpineCreator.SpineStyle(style);
      }
      break;
    case 2:
      // The composed front, a line of its text at a time, then the canvas.
      if (m_LogoShown && m_NoCover) {
        C_FrameTrace::Step trace("front");
        if (!m_CaseStepStarted) m_FrontCreator.StartFrontCover();
        done = m_FrontCreator.FrontCoverStep();
      }
      break;
    case 3:
      // The back's song list, a line at a time, then its upload.
      if (m_LogoShown) {
        C_FrameTrace::Step trace("back");
        m_TextWindow.GLContext().MakeCurrent();
        if (!m_CaseStepStarted) StartBack();
        done = m_BackCreator.BackCoverStep();
      }
      break;
    case 4:
      // A spine at a time.  A blank album's spines are the comb-over of style 5, unless the
      // album's fonts were chosen: then, as ever, they are composed again in them with the
      // user's style.
      if (m_LogoShown) {
        C_FrameTrace::Step trace("spines");
        const int style = m_SpineCreator.SpineStyle();
        if (m_NoCover && !m_CaseFontsChanged) m_SpineCreator.SpineStyle(5);
        if (!m_CaseStepStarted) {
          m_SpineCreator.ArtistAlbum(m_Compilation ? "" : m_Track.Artist(), m_Track.Album());
          m_SpineCreator.StartSpines();
        }
        done = m_SpineCreator.SpinesStep();
        m_SpineCreator.SpineStyle(style);
      }
      break;
    default: break;
  }
  m_CaseStepStarted = done ? 0 : 1;
  m_GLContext.MakeCurrent();
  return done;
}

bool C_CoverArt::SwapCaseFonts() { return false; }

void C_CoverArt::UpdateCDText() {
  if (m_WindowFilesMissing) return;
  if (!m_LogoShown) return;
  ComposeFront();
  ComposeBack();
  ComposeSpines();
  ProfileTime(2);
}

void C_CoverArt::ComposeFront() {
  if (!m_NoCover) return;
  C_FrameTrace::Step step("front");
  m_FrontCreator.CreateFrontCover();
  m_GLContext.MakeCurrent();
}

void C_CoverArt::ComposeBack() {
  C_FrameTrace::Step step("back");
  m_TextWindow.GLContext().MakeCurrent();
  StartBack();
  while (!m_BackCreator.BackCoverStep()) {
  }
  m_GLContext.MakeCurrent();
}

void C_CoverArt::StartBack() {
  // Black text on a back picture closer to white, white text on any other and on a composed one.
  const bool black = IsCloserToWhite(m_Case.BackCover()->Color(), 0.6f) && !m_NoCover;
  m_BackCreator.SongList()->Black(black);
  m_BackCreator.SelectedSong(int(m_Track.Number()));
  m_BackCreator.SongListText(m_SongListText);
  m_BackCreator.StartBackCover();
}

void C_CoverArt::ComposeSpines() {
  C_FrameTrace::Step step("spines");
  m_SpineCreator.ArtistAlbum(m_Compilation ? "" : m_Track.Artist(), m_Track.Album());
  m_SpineCreator.CreateSpines();
  m_GLContext.MakeCurrent();
}

void C_CoverArt::LogoCD() {
  if (m_WindowFilesMissing) return;
  C_FrameTrace::Step step("logo");
  m_PendingLayout = m_ScreenLayout.Layout();
  const int spineStyle = m_SpineCreator.SpineStyle();
  const int spineFont = m_SpineFont.FontNumber();
  const bool spineCaps = m_SpineCreator.SpineText()->AllCapsOn();
  const int backFont = m_BackFont.FontNumber();
  const bool backCaps = m_BackCreator.SongList()->AllCapsOn();
  m_SavedBackReverse = m_Case.BackReverse() ? 1 : 0;
  m_SavedBackStyle = m_Case.BackStyle();
  m_SavedSpinSpeed = m_SpinSpeed;

  m_SpinSpeed = 0;
  m_Angle = 0;
  m_DestAngle = 0;

  m_SpineCreator.SpineStyle(5);
  m_BackFont.FontNumber(1);
  m_SpineFont.FontNumber(9);
  m_SpineCreator.SpineText()->AllCapsOn(true);
  m_BackCreator.SongList()->AllCapsOn(false);

  m_ScreenLayout.Layout(6, true);
  m_ScreenLayout.Lyrics(false);
  m_ScreenLayout.SongArtistAlbum()->Text("");
  m_ScreenLayout.UpdateScreenText();

  m_NoCover = 0;
  m_SpineCreator.Blank(false);
  m_Case.FrontCreated(false);
  m_Case.Load("Marlivo_Logo.jpg");
  m_Case.BackReverse(false);
  m_Case.BackStyle(1);

  m_TextWindow.GLContext().MakeCurrent();
  m_BackCreator.SongListText("");
  m_BackCreator.SongList()->Black(true);
  m_BackCreator.CreateBackCover();
  static char backName[] = "marlivo_back.jpg";
  m_Case.BackCover()->Load(backName, 0);

  m_SpineCreator.Logo(true);
  m_SpineCreator.SpineText()->Black(true);
  m_SpineCreator.ArtistAlbum("Marlivo", "Quorvane");
  m_SpineCreator.CreateSpines();
  m_GLContext.MakeCurrent();

  m_SpineCreator.SpineStyle(spineStyle);
  m_SpineCreator.SpineText()->AllCapsOn(spineCaps);
  m_SpineFont.FontNumber(spineFont);
  m_BackCreator.SongList()->AllCapsOn(backCaps);
  m_BackFont.FontNumber(backFont);
  m_SpineCreator.Logo(false);

  m_LogoShown = 1;
  m_LogoCountdown = 60;
}

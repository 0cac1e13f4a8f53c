// The plug-in's calls into its host: each builds a request record and hands it to the host.
#include "toolbox/VisualPlugin.h"

#include <cstring>

namespace {

void PrepareRecord(PlayerMessageInfo* info) {
  info->messageMajorVersion = kITPluginMajorMessageVersion;
  info->messageMinorVersion = kITPluginMinorMessageVersion;
  info->messageInfoSize = kPlayerMessageInfoSize;
}

OSStatus Send(void* appCookie, PlayerProcPtr appProc, OSType message, PlayerMessageInfo* info) {
  if (!appProc) return paramErr;
  PrepareRecord(info);
  return appProc(appCookie, message, info);
}

}  // namespace

void SetNumVersion(NumVersion* version, UInt8 major, UInt8 minorAndBugFix, UInt8 stage, UInt8 nonRelease) {
  if (!version) return;
  version->majorRev = major;
  version->minorAndBugRev = minorAndBugFix;
  version->stage = stage;
  version->nonRelRev = nonRelease;
}

OSStatus PlayerRegisterVisualPlugin(void* appCookie, PlayerProcPtr appProc, PlayerMessageInfo* messageInfo) {
  if (!messageInfo) return paramErr;
  return Send(appCookie, appProc, kPlayerRegisterVisualPluginMessage, messageInfo);
}

OSStatus PlayerSetFullScreen(void* appCookie, PlayerProcPtr appProc, Boolean fullScreen) {
  PlayerMessageInfo info;
  std::memset(&info, 0, sizeof info);
  info.u.setFullScreenMessage.fullScreen = fullScreen;
  return Send(appCookie, appProc, kPlayerSetFullScreenMessage, &info);
}

OSStatus PlayerSetFullScreenOptions(void* appCookie, PlayerProcPtr appProc, SInt16 minBitDepth, SInt16 maxBitDepth,
                                    SInt16 preferredBitDepth, SInt16 desiredWidth, SInt16 desiredHeight) {
  PlayerMessageInfo info;
  std::memset(&info, 0, sizeof info);
  info.u.setFullScreenOptionsMessage.minBitDepth = minBitDepth;
  info.u.setFullScreenOptionsMessage.maxBitDepth = maxBitDepth;
  info.u.setFullScreenOptionsMessage.preferredBitDepth = preferredBitDepth;
  info.u.setFullScreenOptionsMessage.desiredWidth = desiredWidth;
  info.u.setFullScreenOptionsMessage.desiredHeight = desiredHeight;
  return Send(appCookie, appProc, kPlayerSetFullScreenOptionsMessage, &info);
}

OSStatus PlayerGetCurrentTrackCoverArt(void* appCookie, PlayerProcPtr appProc, Handle* coverArt,
                                       OSType* coverArtFormat) {
  PlayerMessageInfo info;
  std::memset(&info, 0, sizeof info);
  OSStatus status = Send(appCookie, appProc, kPlayerGetCurrentTrackCoverArtMessage, &info);
  if (coverArt) *coverArt = info.u.getCurrentTrackCoverArtMessage.coverArt;
  if (coverArtFormat) *coverArtFormat = info.u.getCurrentTrackCoverArtMessage.coverArtFormat;
  return status;
}

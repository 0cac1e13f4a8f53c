// The visual plug-in interface between a player (the host) and a visualizer bundle: message
// codes, the records each message carries, the track record, registration, and the calls a
// plug-in makes back into its host.  One header, shared by host and plug-in.
//
// Every record that crosses the interface is laid out with 4-byte packing so that its size is
// the same on every build; the host checks the size and version of what it is handed.
#pragma once

#include "toolbox/Events.h"
#include "toolbox/MacTypes.h"

#pragma pack(push, 4)

enum : UInt32 {
  kITPluginMajorMessageVersion = 10,
  kITPluginMinorMessageVersion = 1,
};

// Messages the host sends to a bundle's entry point.
enum : OSType {
  kPluginInitMessage = FOUR_CHAR_CODE("init"),
  kPluginCleanupMessage = FOUR_CHAR_CODE("clr "),
  kPluginPrepareToQuitMessage = FOUR_CHAR_CODE("prqt"),
};

// Messages the host sends to a registered visual plug-in's handler.
enum : OSType {
  kVisualPluginInitMessage = FOUR_CHAR_CODE("init"),
  kVisualPluginCleanupMessage = FOUR_CHAR_CODE("clr "),
  kVisualPluginIdleMessage = FOUR_CHAR_CODE("null"),
  kVisualPluginConfigureMessage = FOUR_CHAR_CODE("cnfg"),
  kVisualPluginEnableMessage = FOUR_CHAR_CODE("von "),
  kVisualPluginDisableMessage = FOUR_CHAR_CODE("voff"),
  kVisualPluginShowWindowMessage = FOUR_CHAR_CODE("show"),
  kVisualPluginHideWindowMessage = FOUR_CHAR_CODE("hide"),
  kVisualPluginSetWindowMessage = FOUR_CHAR_CODE("swin"),
  kVisualPluginRenderMessage = FOUR_CHAR_CODE("vrnd"),
  kVisualPluginUpdateMessage = FOUR_CHAR_CODE("vupd"),
  kVisualPluginPlayMessage = FOUR_CHAR_CODE("vply"),
  kVisualPluginChangeTrackMessage = FOUR_CHAR_CODE("ctrk"),
  kVisualPluginStopMessage = FOUR_CHAR_CODE("vstp"),
  kVisualPluginSetPositionMessage = FOUR_CHAR_CODE("setp"),
  kVisualPluginEventMessage = FOUR_CHAR_CODE("vevt"),
};

// Requests a plug-in sends to its host's application procedure.
enum : OSType {
  kPlayerRegisterVisualPluginMessage = FOUR_CHAR_CODE("rvis"),
  kPlayerSetFullScreenMessage = FOUR_CHAR_CODE("sful"),
  kPlayerSetFullScreenOptionsMessage = FOUR_CHAR_CODE("sfop"),
  kPlayerGetCurrentTrackCoverArtMessage = FOUR_CHAR_CODE("gart"),
};

// Registration options.
enum : OptionBits {
  kVisualWantsIdleMessages = 1u << 3,
  kVisualWantsConfigure = 1u << 5,
};

// Show-window options.
enum : OptionBits { kWindowIsFullScreen = 1u << 0 };

// One track as the host describes it; valid only during the message that carries it.
struct ITTrackInfo {
  UInt32 recordLength;  // sizeof(ITTrackInfo)
  Str255 name;
  Str255 fileName;
  Str255 artist;
  Str255 album;
  Str255 genre;
  Str255 kind;
  Str255 composer;
  UInt32 trackNumber;
  UInt32 numTracks;
  UInt32 discNumber;
  UInt32 numDiscs;
  UInt16 year;
  UInt16 reserved;
  UInt32 totalTimeInMS;
  UInt32 startTimeInMS;
  UInt32 stopTimeInMS;
  UInt32 sizeInBytes;
  UInt32 bitRate;  // kilobits per second
  UInt32 sampleRateHz;
  OSType fileType;  // 'MPG3', 'M4A ', 'FLAC', 'OggS' ...
  UInt32 isCompilation;
};

struct ITStreamInfo {
  Str255 streamTitle;
  Str255 streamURL;
  Str255 streamMessage;
};

struct VisualPluginMessageInfo;
struct PlayerMessageInfo;

using PlayerProcPtr = OSStatus (*)(void* appCookie, OSType message, PlayerMessageInfo* messageInfo);
using VisualPluginProcPtr = OSStatus (*)(OSType message, VisualPluginMessageInfo* messageInfo, void* refCon);

// ---- Messages to the bundle's entry point ----

struct PluginInitMessage {
  UInt32 majorVersion;
  UInt32 minorVersion;
  void* appCookie;
  PlayerProcPtr appProc;
  OptionBits options;
  void* refCon;  // out: the plug-in's own reference, passed back with later entry-point calls
};

struct PluginMessageInfo {
  union {
    PluginInitMessage initMessage;
  } u;
};

// ---- Messages to a visual plug-in's handler ----

struct VisualPluginInitMessage {
  UInt32 messageMajorVersion;
  UInt32 messageMinorVersion;
  NumVersion appVersion;
  void* appCookie;
  PlayerProcPtr appProc;
  OptionBits options;
  void* refCon;  // out: written by the plug-in, passed back as refCon with every later message
};

struct VisualPluginShowWindowMessage {
  CGrafPtr port;
  Rect drawRect;       // the visualizer area inside the port, port coordinates, y downward
  OptionBits options;  // kWindowIsFullScreen
};

struct VisualPluginSetWindowMessage {
  CGrafPtr port;
  Rect drawRect;
  OptionBits options;
};

struct RenderVisualData {
  UInt8 numWaveformChannels;
  UInt8 waveformData[2][512];
  UInt8 numSpectrumChannels;
  UInt8 spectrumData[2][512];
};

struct VisualPluginRenderMessage {
  RenderVisualData* renderData;
  UInt32 timeStampID;
};

struct VisualPluginPlayMessage {
  ITTrackInfo* trackInfo;
  ITStreamInfo* streamInfo;
  SInt32 volume;
  UInt32 bitRate;
  UInt32 sampleRateHz;
};

struct VisualPluginChangeTrackMessage {
  ITTrackInfo* trackInfo;
  ITStreamInfo* streamInfo;
};

struct VisualPluginSetPositionMessage {
  UInt32 positionTimeInMS;
};

struct VisualPluginEventMessage {
  EventRecord* event;
};

struct VisualPluginMessageInfo {
  union {
    VisualPluginInitMessage initMessage;
    VisualPluginShowWindowMessage showWindowMessage;
    VisualPluginSetWindowMessage setWindowMessage;
    VisualPluginRenderMessage renderMessage;
    VisualPluginPlayMessage playMessage;
    VisualPluginChangeTrackMessage changeTrackMessage;
    VisualPluginSetPositionMessage setPositionMessage;
    VisualPluginEventMessage eventMessage;
  } u;
};

// ---- Requests to the host ----

struct PlayerRegisterVisualPluginMessage {
  Str63 name;
  OptionBits options;
  OSType creator;
  NumVersion pluginVersion;
  VisualPluginProcPtr handler;
  void* registerRefCon;
  UInt32 timeBetweenDataInMS;
  UInt8 numWaveformChannels;
  UInt8 numSpectrumChannels;
  SInt16 minWidth;
  SInt16 minHeight;
  SInt16 maxWidth;
  SInt16 maxHeight;
  UInt16 minFullScreenBitDepth;
  UInt16 maxFullScreenBitDepth;
  UInt16 windowAlignmentInBytes;
};

struct PlayerSetFullScreenMessage {
  Boolean fullScreen;
};

struct PlayerSetFullScreenOptionsMessage {
  SInt16 minBitDepth;
  SInt16 maxBitDepth;
  SInt16 preferredBitDepth;
  SInt16 desiredWidth;
  SInt16 desiredHeight;
};

struct PlayerGetCurrentTrackCoverArtMessage {
  Handle coverArt;        // out: a new handle the caller owns, or null when the track has none
  OSType coverArtFormat;  // out: 'JPEG', 'PNGf', 'GIFf', 'BMPf', 'TIFF'
};

struct PlayerMessageInfo {
  UInt32 messageMajorVersion;  // kITPluginMajorMessageVersion
  UInt32 messageMinorVersion;  // kITPluginMinorMessageVersion
  UInt32 messageInfoSize;      // sizeof(PlayerMessageInfo)
  union {
    PlayerRegisterVisualPluginMessage registerVisualPluginMessage;
    PlayerSetFullScreenMessage setFullScreenMessage;
    PlayerSetFullScreenOptionsMessage setFullScreenOptionsMessage;
    PlayerGetCurrentTrackCoverArtMessage getCurrentTrackCoverArtMessage;
    UInt8 reserved[112];
  } u;
};

#pragma pack(pop)

static_assert(sizeof(PlayerMessageInfo) == 124, "host request records are 124 bytes");

enum : UInt32 { kPlayerMessageInfoSize = sizeof(PlayerMessageInfo) };

// ---- Calls a plug-in makes to its host ----
// Each fills a zeroed request record with version 10.1 and size 124 and passes it, with the
// host's cookie, to the host's procedure.  The host's status is returned.

void SetNumVersion(NumVersion* version, UInt8 major, UInt8 minorAndBugFix, UInt8 stage, UInt8 nonRelease);
OSStatus PlayerRegisterVisualPlugin(void* appCookie, PlayerProcPtr appProc, PlayerMessageInfo* messageInfo);
OSStatus PlayerSetFullScreen(void* appCookie, PlayerProcPtr appProc, Boolean fullScreen);
OSStatus PlayerSetFullScreenOptions(void* appCookie, PlayerProcPtr appProc, SInt16 minBitDepth, SInt16 maxBitDepth,
                                    SInt16 preferredBitDepth, SInt16 desiredWidth, SInt16 desiredHeight);
OSStatus PlayerGetCurrentTrackCoverArt(void* appCookie, PlayerProcPtr appProc, Handle* coverArt,
                                       OSType* coverArtFormat);

// The entry point every visual plug-in bundle exports.
extern "C" using PluginMainProcPtr = OSStatus(*)(OSType message, PluginMessageInfo* messageInfo, void* refCon);
#define kPluginMainEntryName "iTunesPluginMainMachO"

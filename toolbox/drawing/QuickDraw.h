// QuickDraw: drawing ports and offscreen graphics worlds over a caller's 32-bit pixel buffer
// (bytes A, R, G, B, top row first), the current port, colours, rectangles, the pen, and text.
// Text is UTF-8; it is shaped, ordered by direction and drawn anti-aliased in the port's font,
// size and face, characters the font lacks from fallback fonts, emoji in colour.
#pragma once

#include "toolbox/MacTypes.h"

using QDErr = OSErr;
using GWorldFlags = UInt32;
using Style = UInt8;

struct GDevice;
using GDHandle = GDevice**;
struct ColorTable;
using CTabHandle = ColorTable**;
struct MacRegion;
using RgnHandle = MacRegion**;
// What CopyBits copies between: it stands for a port, as GetPortBitMapForCopyBits gives it.
struct BitMap;

enum : UInt32 { k32ARGBPixelFormat = 0x00000020 };

enum : Style { normal = 0, bold = 1, italic = 2, underline = 4 };

// Transfer modes of CopyBits.
enum : SInt16 { srcCopy = 0, srcOr = 1 };

enum : SInt16 { systemFont = 0, applFont = 1 };

// An offscreen graphics world whose pixels are `buffer` (owned by the caller, who keeps it
// alive for the world's life).  Only 32-bit ARGB worlds with rowBytes >= 4 x width exist; the
// colour table, device and flags are ignored.  paramErr for anything else.
QDErr NewGWorldFromPtr(GWorldPtr* offscreenGWorld, UInt32 pixelFormat, const Rect* boundsRect, CTabHandle cTable,
                       GDHandle aGDevice, GWorldFlags flags, Ptr buffer, SInt32 rowBytes);
// Disposing of the current world makes the screen port current again.
void DisposeGWorld(GWorldPtr offscreenGWorld);

// The current port.  Before any port is set (and after the current one is disposed of) it is
// the screen port: it measures text but has no pixels, so drawing on it does nothing.
void GetGWorld(CGrafPtr* port, GDHandle* gdh);
void SetGWorld(CGrafPtr port, GDHandle gdh);
void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
// The port's bounds rectangle; an empty rectangle for a null port.
Rect* GetPortBounds(CGrafPtr port, Rect* bounds);

// Colours of the current port; 16-bit channels, drawn with their high bytes.
void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
void GetBackColor(RGBColor* color);

// Fills the rectangle with the background colour, alpha 0xFF.
void EraseRect(const Rect* r);
// Fills the rectangle with the foreground colour, alpha 0xFF.
void PaintRect(const Rect* r);
// A 1-pixel outline just inside the rectangle, in the foreground colour.
void FrameRect(const Rect* r);

// The pen: the left end of the baseline of the next text.
void MoveTo(SInt16 h, SInt16 v);
void GetPen(Point* pt);

// Text settings of the current port: family ID (from GetFNum), size in pixels, face bits.
void TextFont(SInt16 font);
void TextSize(SInt16 size);
void TextFace(Style face);

// The box around the glyphs of `byteCount` bytes of UTF-8 text in the current port's font
// (bytes that are not UTF-8 show as U+FFFD, one for each ill-formed part), relative
// to the pen: top above the baseline is negative.  Every pixel DrawText touches lies inside.
// Text without ink (empty, spaces) gives an empty box at the pen.
OSStatus QDTextBounds(SInt16 byteCount, const void* textAddr, Rect* bounds);
// Draws bytes firstByte ... firstByte + byteCount - 1 at the pen in the foreground colour,
// blending the glyphs' coverage over what is there, then advances the pen.  The glyphs of a
// colour font (emoji) are laid over the pixels in their own colours.
void DrawText(const void* textBuf, SInt16 firstByte, SInt16 byteCount);
// The pen advance of the text, rounded to whole pixels.
SInt16 TextWidth(const void* textBuf, SInt16 firstByte, SInt16 byteCount);

// CopyBits between ports.  Only 1:1 copies (equal rectangle sizes) with srcCopy are drawn, from
// an offscreen world to an offscreen world or to a window port; pixels are copied as they are
// (callers set black and white colours, which colourise nothing).  The mask is ignored.
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
              RgnHandle maskRgn);
// Shows what was copied onto a window port.
OSStatus QDFlushPortBuffer(CGrafPtr port, RgnHandle region);

namespace toolbox {
// Whoever disposes of a port other than through DisposeGWorld (window ports) calls this first,
// so that a port which was current is not used after it has gone: the screen port takes over.
void PortDisposed(CGrafPtr port);
}  // namespace toolbox

// Rectangles.
void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void OffsetRect(Rect* r, SInt16 dh, SInt16 dv);

// Small value types and free functions used across the plug-in: float vectors, the GL
// rectangle, angles and perspective, the millisecond clock and time text, frame-rate
// averaging, string and Core Foundation helpers, display resolution and the assertion report.
#pragma once

#include <GL/gl.h>

#include "toolbox/CoreFoundation.h"
#include "toolbox/Displays.h"
#include "toolbox/Files.h"
#include "toolbox/ImageImport.h"
#include "toolbox/MacTypes.h"

// A rectangle in pixels of a drawable, y counted from its bottom edge (viewport order).
struct GLRect {
  SInt32 x;
  SInt32 y;
  SInt32 width;
  SInt32 height;
};

struct Vec2 {
  float x, y;
  Vec2() : x(0), y(0) {}
  Vec2(float ax, float ay) : x(ax), y(ay) {}
  void setValue(float ax, float ay) {
    x = ax;
    y = ay;
  }
};

Vec2 operator+(const Vec2& a, const Vec2& b);
Vec2 operator-(const Vec2& a, const Vec2& b);

struct Vec3 {
  float x, y, z;
  Vec3() : x(0), y(0), z(0) {}
  Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
  void setValue(float ax, float ay, float az) {
    x = ax;
    y = ay;
    z = az;
  }
  Vec3& operator+=(const Vec3& b);
  void negate();
  float length() const;
  void normalize();
  Vec3 cross(Vec3 b) const;
};

Vec3 operator+(const Vec3& a, const Vec3& b);
Vec3 operator-(const Vec3& a, const Vec3& b);
Vec3 operator*(const Vec3& a, float s);
Vec3 operator/(const Vec3& a, float s);

// The user interface sets the policy; QvAssert reads it.
extern SInt32 G_AssertPolicy;

float DegToRad(float degrees);
float RadToDeg(float radians);
// Perspective with a fixed vertical (Y) or horizontal (X) angle in degrees.
void gluYPerspective(double fovy, double aspect, double zNear, double zFar);
void gluXPerspective(double fovx, double aspect, double zNear, double zFar);
// A guide of the layout lines: the rectangle from (x0, y0) to (x1, y1) in the current
// coordinates filled in a dark colour and outlined in white, drawn with lighting and texturing
// off; texturing is on again and the colour white afterwards (lighting stays off).
void DrawGuideFrame(float x0, float y0, float x1, float y1, float red, float green, float blue);
// The bound texture on the square from (0, 0) to (side, side), its picture's top row at the top.
void DrawTexturedSquare(float side);
// That square drawn in white as text textures are drawn, once in each of the two blends
// (white text, then black text); the blend function is left at the second.
void DrawTexturedSquareInTextBlends(float side);

// Milliseconds: the low 32 bits of the microsecond counter divided by 1000, so the value
// restarts from 0 about every 71.6 minutes.
UInt32 Now();
// "m:ss"; minutes are not folded into hours ("60:00").
void TimeForMilliSecs(unsigned long ms, char* out);
// The smoothed frame rate; call once a frame.
float FPS();
void PrintTime(unsigned long ms);

float Min(float a, float b);
float Max(float a, float b);
// b - tolerance < a < b + tolerance, both bounds strict.
bool IsNear(float a, float b, float tolerance);
void MemZero(void* p, long n);
// The video memory size the texture cache assumes.
long VideoMemSize();

// Two null pointers are equal; a null pointer equals nothing else.
bool IsEqual(const char* a, const char* b);

// The FSSpec naming the same file as a file reference.
void FSRefMakeFSSpec(FSRef* ref, FSSpec* spec);

// A new string from UTF-8 text; the caller releases it.
CFStringRef CFStringForCString(const char* text);
// The string as UTF-8 text in `out`, which must hold four bytes a UTF-16 unit and the NUL;
// returns `out`.
char* CStringForCFString(CFStringRef s, char* out);
// The sum of the text's bytes, and how many there are: the bytes of its Mac OS Roman form taken
// as signed 8-bit values when Mac OS Roman holds the text (so that Latin text gives the sums it
// always gave), else its UTF-8 bytes taken as unsigned ones.  The per-album choices and the
// composed front's hue are made from it.
long TextByteSum(const char* text, std::size_t* count = nullptr);
// The key's value as a 32-bit integer when present and a number, else 0.
int GetIntFromDictionaryForKey(CFDictionaryRef dictionary, CFStringRef key);
// The display's resolution in dots per inch for the mode; 1000 when the display has no
// information (outputs untouched), 0 otherwise (0 and 0 when a size reads 0 mm).
int GetDisplayDPI(CFDictionaryRef mode, CGDirectDisplayID display, double* horizontal, double* vertical);

void FourChar(unsigned long code);
// Reports by G_AssertPolicy: 3 prints and exits with status 1, 2 beeps, prints and returns 1,
// anything else returns 0 silently.
int QvAssert(const char* file, int line, const char* message);

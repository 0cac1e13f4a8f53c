#include "plugin/platform/Utilities.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolbox/TextEncoding.h"
#include "toolbox/Timing.h"

SInt32 G_AssertPolicy = 1;

Vec2 operator+(const Vec2& a, const Vec2& b) { return Vec2(a.x + b.x, a.y + b.y); }
Vec2 operator-(const Vec2& a, const Vec2& b) { return Vec2(a.x - b.x, a.y - b.y); }

Vec3 operator+(const Vec3& a, const Vec3& b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
Vec3 operator-(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
Vec3 operator*(const Vec3& a, float s) { return Vec3(a.x * s, a.y * s, a.z * s); }

Vec3 operator/(const Vec3& a, float s) {
  const float inverse = 1.0f / s;
  return Vec3(a.x * inverse, a.y * inverse, a.z * inverse);
}

Vec3& Vec3::operator+=(const Vec3& b) {
  x += b.x;
  y += b.y;
  z += b.z;
  return *this;
}

void Vec3::negate() {
  x = -x;
  y = -y;
  z = -z;
}

float Vec3::length() const { return std::sqrt(x * x + y * y + z * z); }

void Vec3::normalize() {
  const float inverse = 1.0f / length();
  x *= inverse;
  y *= inverse;
  z *= inverse;
}

Vec3 Vec3::cross(Vec3 b) const { return Vec3(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x); }

float DegToRad(float degrees) { return float(double(degrees) * M_PI / 180.0); }
float RadToDeg(float radians) { return float(double(radians) * 180.0 / M_PI); }

void gluYPerspective(double fovy, double aspect, double zNear, double zFar) {
  const double t = std::tan(fovy * M_PI / 360.0) * zNear;
  glFrustum(-t * aspect, t * aspect, -t, t, zNear, zFar);
}

void gluXPerspective(double fovx, double aspect, double zNear, double zFar) {
  const double t = std::tan(fovx * M_PI / 360.0) * zNear;
  glFrustum(-t, t, -t / aspect, t / aspect, zNear, zFar);
}

void DrawGuideFrame(float x0, float y0, float x1, float y1, float red, float green, float blue) {
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glColor3f(red, green, blue);
  glBegin(GL_QUADS);
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
  glEnd();
  glColor3f(1, 1, 1);
  glBegin(GL_LINE_LOOP);
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
  glEnd();
  glEnable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
}

void DrawTexturedSquare(float side) {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(0, side, 0);
  glTexCoord2f(0, 1);
  glVertex3f(0, 0, 0);
  glTexCoord2f(1, 1);
  glVertex3f(side, 0, 0);
  glTexCoord2f(1, 0);
  glVertex3f(side, side, 0);
  glEnd();
}

void DrawTexturedSquareInTextBlends(float side) {
  for (int black = 0; black < 2; ++black) {
    if (black)
      glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_COLOR);
    else
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
    glColor3f(1, 1, 1);
    DrawTexturedSquare(side);
  }
}

UInt32 Now() {
  UnsignedWide micro;
  Microseconds(&micro);
  return micro.lo / 1000u;
}

void TimeForMilliSecs(unsigned long ms, char* out) {
  const float seconds = float(ms) / 1000.0f;
  const int minutes = int(seconds / 60.0f);
  const int rest = int(seconds - float(minutes) * 60.0f);
  char restText[16];
  std::snprintf(restText, sizeof restText, rest < 10 ? "0%d" : "%d", rest);
  std::sprintf(out, "%d:%s", minutes, restText);
}

float FPS() {
  static float lastInstant = 0;
  static float instantRate = 0;
  static float smoothedInterval = 0;
  static float smoothedRate = 0;
  static bool first = true;
  const float now = float(Now());
  if (first) {
    lastInstant = now;
    first = false;
  }
  const float interval = now - lastInstant;
  lastInstant = now;
  instantRate = 1000.0f / interval;
  (void)instantRate;
  smoothedInterval = smoothedInterval * 0.98f + interval * 0.02f;
  smoothedRate = 1000.0f / smoothedInterval;
  return smoothedRate;
}

void PrintTime(unsigned long) { std::fflush(stdout); }

float Min(float a, float b) { return a < b ? a : b; }
float Max(float a, float b) { return a > b ? a : b; }
bool IsNear(float a, float b, float tolerance) { return b - tolerance < a && a < b + tolerance; }

void MemZero(void* p, long n) {
  if (p && n > 0) std::memset(p, 0, std::size_t(n));
}

long VideoMemSize() { return 0x4000000; }

bool IsEqual(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

void FSRefMakeFSSpec(FSRef* ref, FSSpec* spec) { FSSpecForRef(ref, spec); }

CFStringRef CFStringForCString(const char* text) {
  return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

char* CStringForCFString(CFStringRef s, char* out) {
  out[0] = 0;
  // A UTF-16 unit takes at most three bytes of UTF-8, and a pair of them four.
  const CFIndex size = 4 * CFStringGetLength(s) + 1;
  CFStringGetCString(s, out, size, kCFStringEncodingUTF8);
  return out;
}

long TextByteSum(const char* text, std::size_t* count) {
  if (count) *count = 0;
  if (!text) return 0;
  // Latin text is summed in Mac OS Roman bytes, one a character (a letter written with a separate
  // accent counts as the accented letter), as every sum of it has always been made.
  std::string bytes(text);
  std::string roman;
  long sum = 0;
  if (toolbox::MacRomanForm(bytes, &roman)) {
    for (char c : roman) sum += static_cast<signed char>(c);
    if (count) *count = roman.size();
    return sum;
  }
  // Other text's UTF-8 bytes count as unsigned: every byte of a character beyond ASCII is above
  // 0x7F, and as signed values they would make almost every sum negative, which the composed
  // front shows as black.
  for (char c : bytes) sum += static_cast<unsigned char>(c);
  if (count) *count = bytes.size();
  return sum;
}

int GetIntFromDictionaryForKey(CFDictionaryRef dictionary, CFStringRef key) {
  const void* value = CFDictionaryGetValue(dictionary, key);
  SInt32 number = 0;
  if (value && CFGetTypeID(static_cast<CFTypeRef>(value)) == CFNumberGetTypeID())
    CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
  else
    number = 0;
  return number;
}

int GetDisplayDPI(CFDictionaryRef mode, CGDirectDisplayID display, double* horizontal, double* vertical) {
  const io_service_t service = CGDisplayIOServicePort(display);
  if (service == 0) return kCGErrorFailure;
  CFDictionaryRef info = IODisplayCreateInfoDictionary(service, 0);
  if (!info) return kCGErrorFailure;
  const double widthInches = GetIntFromDictionaryForKey(info, CFSTR("DisplayHorizontalImageSize")) / 25.4;
  const double heightInches = GetIntFromDictionaryForKey(info, CFSTR("DisplayVerticalImageSize")) / 25.4;
  CFRelease(info);
  if (widthInches == 0 || heightInches == 0) {
    *horizontal = 0;
    *vertical = 0;
    return 0;
  }
  *horizontal = GetIntFromDictionaryForKey(mode, CFSTR("Width")) / widthInches;
  *vertical = GetIntFromDictionaryForKey(mode, CFSTR("Height")) / heightInches;
  return 0;
}

void FourChar(unsigned long) {}

int QvAssert(const char* file, int line, const char* message) {
  switch (G_AssertPolicy) {
    case 3: std::fprintf(stderr, "Assert: file %s:%d %s\n", file, line, message); std::exit(1);
    case 2:
      SysBeep(60);
      std::fprintf(stderr, "Assert: file %s:%d %s\n", file, line, message);
      return 1;
    default: return 0;
  }
}

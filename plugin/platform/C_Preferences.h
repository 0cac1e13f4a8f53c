// The plug-in's settings in the host application's preferences: integers and strings under
// keys that carry the "Marlivo:" prefix unless told otherwise.  Nothing is kept here; every
// call goes to the preferences store, and writes become durable at Save().
#pragma once

#include <cstddef>

class C_Preferences {
 public:
  C_Preferences();
  virtual ~C_Preferences();

  // The stored integer; 0 when the key is missing or holds no number.
  int Read(const char* key, bool prefix);
  // The stored string as UTF-8 text, cut to fit `capacity` bytes with its NUL; the
  // empty string when the key is missing or holds no string.  The short form takes a buffer of
  // 256 bytes.
  void Read(const char* key, char* out, bool prefix);
  void Read(const char* key, char* out, std::size_t capacity, bool prefix);
  void Write(const char* key, int value, bool prefix);
  void Write(const char* key, const char* text, bool prefix);
  void Remove(const char* key, bool prefix);
  // Makes every earlier Write and Remove durable.
  void Save();
};

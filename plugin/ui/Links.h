// Where the plug-in's links lead, and the URL text they are written in.  The maker's addresses
// are configuration: they are set here and nowhere else.
#pragma once

#include <cstddef>

// The maker's web page, the address that takes feedback, and the download of the installer
// that a recommendation mail points to.
constexpr char kMakerWebPage[] = "https://www.quorvane.example/marlivo/";
constexpr char kMakerFeedbackAddress[] = "marlivo@quorvane.example";
constexpr char kMakerDownload[] = "https://www.quorvane.example/marlivo/download/MarlivoInstaller-2.2.tar.gz";

// Writes `in` into `out` (`capacity` bytes, NUL included) with every byte other than the
// letters and digits of ASCII, "-", ".", "_", "~" and the characters of `keep` as "%" and two
// upper-case hex digits.  False, with `out` empty, when the result does not fit.
bool PercentEncode(const char* in, const char* keep, char* out, std::size_t capacity);

// The path part of a file URL: `in` (the bytes of an absolute path, UTF-8 on this system) with
// every byte that a URL's path cannot hold as it is written as "%" and two hex digits -- the
// spaces of a path first of all, and "#", "%", "?", non-ASCII letters and control characters
// alike.  "/" stays.  False, with `out` empty, when the result does not fit in `capacity` bytes.
bool SpaceReplace(const char* in, char* out, std::size_t capacity);

// "file://" and the encoded path, then "#" and `fragment` when it is not null.
bool FileURLForPath(const char* path, const char* fragment, char* out, std::size_t capacity);

// A mail URL to `to` (which may be empty) with a subject and a body, each given as plain text
// and encoded here (a line break in the body is written as a carriage return and line feed).
bool MailURL(const char* to, const char* subject, const char* body, char* out, std::size_t capacity);

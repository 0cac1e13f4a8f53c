// A fresh XDG configuration folder for the life of a test, so that preferences never touch the
// real home folder; the store starts as in a new run of the program and forgets it afterwards.
#pragma once

#include <string>

namespace testsupport {

class ScopedConfigFolder {
 public:
  explicit ScopedConfigFolder(const std::string& name);
  ~ScopedConfigFolder();
  ScopedConfigFolder(const ScopedConfigFolder&) = delete;
  ScopedConfigFolder& operator=(const ScopedConfigFolder&) = delete;
  const std::string& path() const { return m_Path; }

 private:
  std::string m_Path;
  std::string m_Saved;
  bool m_HadOld = false;
};

}  // namespace testsupport

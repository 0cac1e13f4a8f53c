#include "tests/support/ConfigFolder.h"

#include <cstdlib>

#include "tests/support/TestSupport.h"
#include "toolbox/Preferences.h"

namespace testsupport {

ScopedConfigFolder::ScopedConfigFolder(const std::string& name) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  m_HadOld = old != nullptr;
  if (old) m_Saved = old;
  m_Path = FreshDir("config/" + name);
  setenv("XDG_CONFIG_HOME", m_Path.c_str(), 1);
  toolbox::ForgetPreferences();
}

ScopedConfigFolder::~ScopedConfigFolder() {
  toolbox::ForgetPreferences();
  if (m_HadOld)
    setenv("XDG_CONFIG_HOME", m_Saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace testsupport

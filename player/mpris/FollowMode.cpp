#include "player/mpris/FollowMode.h"

#include <QDBusConnection>

namespace player::mpris {

FollowMode::FollowMode(PluginHost& host, PlayerSession& session, FollowOptions options)
    : m_Host(host),
      m_Session(session),
      m_Listener(host),
      m_Follower(m_Listener, std::move(options), QDBusConnection::sessionBus()) {
  m_Host.coverArt = [this](OSType* format) { return m_Follower.CoverArt(format); };
  RegisterScriptingInterface(*this);
}

FollowMode::~FollowMode() {
  // The session answers again, as it did before.
  RegisterScriptingInterface(m_Session);
  m_Host.coverArt = [this](OSType* format) { return m_Session.playback().CoverArt(format); };
}

}  // namespace player::mpris

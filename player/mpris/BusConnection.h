// The session bus connection as the player's MPRIS code needs it: one that keeps reading
// whatever a peer sends.
#pragma once

#include <QDBusConnection>

namespace player::mpris {

// libdbus stops reading a connection while the messages it has received and not yet freed add
// up to more than a limit (63 MiB unless set), and reads again once enough are freed.  Qt D-Bus
// reads on a thread of its own but frees messages on the main thread, where it cannot switch
// its reading back on ("Socket notifiers cannot be enabled or disabled from another thread"):
// after one message of 64 MiB, or a backlog as large, the connection never reads again.  This
// lifts the limit on the connection, so that reading never stops; what comes in stays bounded
// by the bus daemon's limits and by what the follower and the server keep of it.  Safe to call
// more than once; nothing happens without a connection.
void KeepReading(const QDBusConnection& bus);

}  // namespace player::mpris

#include "player/mpris/BusConnection.h"

#include <dbus/dbus.h>

#include <limits>

namespace player::mpris {

void KeepReading(const QDBusConnection& bus) {
  auto* connection = static_cast<DBusConnection*>(bus.internalPointer());
  if (!connection) return;
  // Far past the largest message libdbus accepts (128 MiB), so that no backlog reaches it.
  dbus_connection_set_max_received_size(connection, std::numeric_limits<long>::max() / 4);
}

}  // namespace player::mpris

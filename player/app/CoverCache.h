// Album covers at thumbnail size for the album grid: read and scaled on threads of their own
// (never on the window's), the most recently asked for first, and kept in a cache bounded by
// their bytes, so that a grid of thousands of albums scrolls without a stall and its memory
// stays the same however many covers it has shown.
#pragma once

#include <QCache>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "player/library/Track.h"

namespace player {

class CoverCache : public QObject {
  Q_OBJECT
 public:
  // Thumbnails fit a square of `size` pixels; the cache holds at most `maxBytes` of them.
  CoverCache(int size, qint64 maxBytes, QObject* parent = nullptr);
  ~CoverCache() override;

  int size() const { return m_Size; }
  // The thumbnail of the cover of the album `key` (any text that names it), from `track`'s
  // artwork; null while it is being read (it is asked for once; `ready` follows) and for an
  // album without a cover that can be shown.
  const QPixmap* Find(const QString& key, const Track& track);
  // Bytes of thumbnails held now, and requests waiting for a reader.
  qint64 bytesHeld() const { return qint64(m_Cache.totalCost()) * 1024; }
  int waiting() const;

  // Requests kept at most; older ones are dropped (asked again if their album is still shown).
  static constexpr int kMaxWaiting = 96;

 signals:
  void ready(const QString& key);

 private:
  struct Request {
    QString key;
    Track track;  // a copy: the library may change while it is read
  };
  void Read();
  void Arrived(const QString& key, const QImage& image);

  const int m_Size;
  QCache<QString, QPixmap> m_Cache;  // cost in KiB
  QSet<QString> m_Asked;             // waiting or being read
  QSet<QString> m_NoCover;           // read, and nothing to show

  mutable std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::deque<Request> m_Requests;  // the newest at the back
  bool m_Stop = false;
  std::vector<std::thread> m_Readers;
};

}  // namespace player

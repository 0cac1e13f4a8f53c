#include "player/app/CoverCache.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QMetaObject>

#include "player/library/Artwork.h"

namespace player {

CoverCache::CoverCache(int size, qint64 maxBytes, QObject* parent)
    : QObject(parent), m_Size(size), m_Cache(int(std::max<qint64>(1, maxBytes / 1024))) {
  // Two readers: covers come from disk and from tags, and a third would only compete with the
  // library scan and the sound for the same disk.
  for (int i = 0; i < 2; ++i) m_Readers.emplace_back([this] { Read(); });
}

CoverCache::~CoverCache() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stop = true;
    m_Requests.clear();
  }
  m_Wake.notify_all();
  for (std::thread& reader : m_Readers) reader.join();
}

int CoverCache::waiting() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return int(m_Requests.size());
}

const QPixmap* CoverCache::Find(const QString& key, const Track& track) {
  if (const QPixmap* pixmap = m_Cache.object(key)) return pixmap;
  if (m_NoCover.contains(key) || track.artwork == ArtworkSource::None || m_Asked.contains(key)) return nullptr;
  m_Asked.insert(key);
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Requests.push_back({key, track});
    // What scrolled out of sight long ago waits no longer: it is asked for again if it comes back.
    while (int(m_Requests.size()) > kMaxWaiting) {
      m_Asked.remove(m_Requests.front().key);
      m_Requests.pop_front();
    }
  }
  m_Wake.notify_one();
  return nullptr;
}

void CoverCache::Read() {
  while (true) {
    Request request;
    {
      std::unique_lock<std::mutex> lock(m_Mutex);
      m_Wake.wait(lock, [this] { return m_Stop || !m_Requests.empty(); });
      if (m_Stop) return;
      request = std::move(m_Requests.back());
      m_Requests.pop_back();
    }
    QImage image;
    const Artwork art = LoadArtwork(request.track);
    if (!art.Empty()) {
      QByteArray bytes(art.bytes.data(), qsizetype(art.bytes.size()));
      QBuffer buffer(&bytes);
      QImageReader reader(&buffer);
      // Pictures far larger than a screen are damaged or hostile; a cover needs no more.
      const QSize full = reader.size();
      if (full.isValid() && full.width() <= 20000 && full.height() <= 20000 &&
          qint64(full.width()) * full.height() <= 100000000) {
        // Scaled while decoding where the format can (JPEG reads only what the size needs).
        reader.setScaledSize(full.scaled(m_Size, m_Size, Qt::KeepAspectRatio));
        image = reader.read();
      }
    }
    if (!image.isNull()) image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QMetaObject::invokeMethod(
        this, [this, key = request.key, image] { Arrived(key, image); }, Qt::QueuedConnection);
  }
}

void CoverCache::Arrived(const QString& key, const QImage& image) {
  m_Asked.remove(key);
  if (image.isNull()) {
    m_NoCover.insert(key);
    return;
  }
  auto* pixmap = new QPixmap(QPixmap::fromImage(image));
  m_Cache.insert(key, pixmap, int(std::max<qint64>(1, qint64(image.sizeInBytes()) / 1024)));
  emit ready(key);
}

}  // namespace player

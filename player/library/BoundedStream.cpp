// A budgeted TagLib stream: the checks happen on every read, which is where TagLib's searches
// through a file spend their time.
#include "player/library/BoundedStream.h"

namespace player {

BoundedStream::BoundedStream(const std::string& path, unsigned long long byteBudget, unsigned long readBudget,
                             int milliseconds, const std::atomic<bool>* cancel)
    : m_File(path.c_str(), true),
      m_Budget(byteBudget),
      m_ReadBudget(readBudget),
      m_Deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds)),
      m_Cancel(cancel) {}

void BoundedStream::seek(long offset, Position p) {
  if (m_Stop == Stop::None) {
    m_File.seek(offset, p);
    return;
  }
  if (p == Beginning)
    m_Position = offset;
  else if (p == Current)
    m_Position += offset;
  else
    m_Position = m_File.length() + offset;
}

TagLib::ByteVector BoundedStream::readBlock(unsigned long length) {
  if (m_Stop != Stop::None) return {};
  Stop stop = Stop::None;
  if (m_Cancel && m_Cancel->load(std::memory_order_relaxed))
    stop = Stop::Cancelled;
  else if (std::chrono::steady_clock::now() > m_Deadline)
    stop = Stop::Time;
  else if (length > m_Budget - m_Read)
    // A request beyond the budget is refused whole: a tag that claims hundreds of megabytes
    // is not read at all, rather than read in part and parsed as something else.
    stop = Stop::Bytes;
  else if (m_Reads >= m_ReadBudget)
    // TagLib searches in steps of a kilobyte and spends far more time on each byte of a search
    // than on each byte of a tag: the searches get a budget of their own.
    stop = Stop::Reads;
  if (stop != Stop::None) {
    m_Position = m_File.tell();
    m_Stop = stop;
    return {};
  }
  TagLib::ByteVector block = m_File.readBlock(length);
  m_Read += block.size();
  ++m_Reads;
  return block;
}

}  // namespace player

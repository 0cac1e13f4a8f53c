// A file as TagLib reads it, within a budget of bytes, of reads and of time: once one is spent,
// or the reader is cancelled, every further read gives nothing, so TagLib's searches end at once.
#pragma once

#include <taglib/tfilestream.h>
#include <taglib/tiostream.h>

#include <atomic>
#include <chrono>
#include <string>

namespace player {

class BoundedStream : public TagLib::IOStream {
 public:
  enum class Stop { None, Bytes, Reads, Time, Cancelled };

  BoundedStream(const std::string& path, unsigned long long byteBudget, unsigned long readBudget, int milliseconds,
                const std::atomic<bool>* cancel);

  // Why reading stopped early, or None.
  Stop stopped() const { return m_Stop; }
  unsigned long long bytesRead() const { return m_Read; }
  unsigned long reads() const { return m_Reads; }

  TagLib::FileName name() const override { return m_File.name(); }
  TagLib::ByteVector readBlock(unsigned long length) override;
  // The library only reads.
  void writeBlock(const TagLib::ByteVector&) override {}
  void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
  void removeBlock(unsigned long, unsigned long) override {}
  bool readOnly() const override { return true; }
  bool isOpen() const override { return m_File.isOpen(); }
  // Once stopped, seeks only move a number: some of TagLib's searches step back through the
  // whole file, and a real seek each step would cost a system call per kilobyte of it.
  void seek(long offset, Position p = Beginning) override;
  void clear() override { m_File.clear(); }
  long tell() const override { return m_Stop == Stop::None ? m_File.tell() : m_Position; }
  long length() override { return m_File.length(); }
  void truncate(long) override {}

 private:
  TagLib::FileStream m_File;
  unsigned long long m_Budget;
  unsigned long m_ReadBudget;
  unsigned long long m_Read = 0;
  unsigned long m_Reads = 0;
  std::chrono::steady_clock::time_point m_Deadline;
  const std::atomic<bool>* m_Cancel;
  Stop m_Stop = Stop::None;
  long m_Position = 0;
};

}  // namespace player

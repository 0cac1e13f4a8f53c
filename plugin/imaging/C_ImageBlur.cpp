// The box blur of C_Image.  Each half-pass slides a window of `kernel` samples along the
// buffer and keeps the running sum of the samples inside it, so every byte costs the same
// whatever the kernel; the bytes equal those of BlurAverage, the per-byte definition.
#include <cstdint>
#include <cstring>
#include <new>

#include "plugin/imaging/C_Image.h"

namespace {

// Shared by every image and kept for the process's life; it grows to the largest image.
unsigned char* s_Scratch = nullptr;
std::size_t s_ScratchSize = 0;

bool ScratchFor(std::size_t bytes) {
  if (s_ScratchSize >= bytes) return true;
  auto* larger = new (std::nothrow) unsigned char[bytes];
  if (!larger) return false;
  delete[] s_Scratch;
  s_Scratch = larger;
  s_ScratchSize = bytes;
  return true;
}

// Windows of up to this many samples divide by multiplying with a 32.32 reciprocal: for a
// sum s <= 255 n with n < 4104, floor(s * (floor(2^32 / n) + 1) / 2^32) is exactly s / n.
constexpr long long kMaxReciprocalKernel = 4096;

struct ReciprocalDivide {
  std::uint64_t reciprocal[kMaxReciprocalKernel + 1];
  ReciprocalDivide() {
    reciprocal[0] = 0;
    for (long long n = 1; n <= kMaxReciprocalKernel; ++n)
      reciprocal[n] = (std::uint64_t(1) << 32) / std::uint64_t(n) + 1;
  }
  unsigned char operator()(std::uint64_t sum, long long count) const {
    return static_cast<unsigned char>((sum * reciprocal[count]) >> 32);
  }
};

struct PlainDivide {
  unsigned char operator()(std::uint64_t sum, long long count) const {
    return static_cast<unsigned char>(sum / std::uint64_t(count));
  }
};

const ReciprocalDivide& Reciprocals() {
  static const ReciprocalDivide table;
  return table;
}

// Horizontal half-pass: each channel is one sequence of `pixels` bytes (the rows joined end to
// end, as the window is not cut at row ends); the window for pixel p is p - back ... p + ahead.
template <typename Sum, typename Divide>
void HorizontalPass(const unsigned char* in, unsigned char* out, long long pixels, long long back, long long ahead,
                    const Divide& divide) {
  Sum sum[4] = {0, 0, 0, 0};
  long long first = 0, last = -1;  // the samples in the sums, inclusive
  const long long initialLast = ahead < pixels - 1 ? ahead : pixels - 1;
  while (last < initialLast) {
    ++last;
    for (int c = 0; c < 4; ++c) sum[c] += in[last * 4 + c];
  }
  for (long long p = 0; p < pixels; ++p) {
    const long long wantFirst = p - back > 0 ? p - back : 0;
    while (first < wantFirst) {
      for (int c = 0; c < 4; ++c) sum[c] -= in[first * 4 + c];
      ++first;
    }
    const long long wantLast = p + ahead < pixels - 1 ? p + ahead : pixels - 1;
    while (last < wantLast) {
      ++last;
      for (int c = 0; c < 4; ++c) sum[c] += in[last * 4 + c];
    }
    const long long count = last - first + 1;
    for (int c = 0; c < 4; ++c) out[p * 4 + c] = divide(std::uint64_t(sum[c]), count);
  }
}

// Vertical half-pass: one running sum per byte column, moved down a row at a time.
template <typename Sum, typename Divide>
void VerticalPass(const unsigned char* in, unsigned char* out, long long rows, long long rowBytes, long long back,
                  long long ahead, Sum* columnSums, const Divide& divide) {
  std::memset(columnSums, 0, std::size_t(rowBytes) * sizeof(Sum));
  long long first = 0, last = -1;
  auto add = [&](long long row) {
    const unsigned char* r = in + row * rowBytes;
    for (long long x = 0; x < rowBytes; ++x) columnSums[x] += r[x];
  };
  auto remove = [&](long long row) {
    const unsigned char* r = in + row * rowBytes;
    for (long long x = 0; x < rowBytes; ++x) columnSums[x] -= r[x];
  };
  for (long long y = 0; y < rows; ++y) {
    const long long wantFirst = y - back > 0 ? y - back : 0;
    const long long wantLast = y + ahead < rows - 1 ? y + ahead : rows - 1;
    while (first < wantFirst) remove(first++);
    while (last < wantLast) add(++last);
    const long long count = last - first + 1;
    unsigned char* o = out + y * rowBytes;
    for (long long x = 0; x < rowBytes; ++x) o[x] = divide(std::uint64_t(columnSums[x]), count);
  }
}

template <typename Sum, typename Divide>
bool BlurPasses(unsigned char* buffer, long long width, long long height, int passes, long long kernel,
                const Divide& divide) {
  const long long back = (kernel - 1) / 2;
  const long long ahead = kernel - 1 - back;
  const long long rowBytes = 4 * width;
  auto* columnSums = new (std::nothrow) Sum[std::size_t(rowBytes)];
  if (!columnSums) return false;
  const std::size_t bytes = std::size_t(rowBytes * height);
  for (int pass = 0; pass < passes; ++pass) {
    HorizontalPass<Sum>(buffer, s_Scratch, width * height, back, ahead, divide);
    std::memcpy(buffer, s_Scratch, bytes);
    VerticalPass<Sum>(buffer, s_Scratch, height, rowBytes, back, ahead, columnSums, divide);
    std::memcpy(buffer, s_Scratch, bytes);
  }
  delete[] columnSums;
  return true;
}

}  // namespace

void C_Image::Blur(int passes, int kernel) {
  // A window of no samples has no average; such kernels (and no passes) leave the picture.
  if (!m_Buffer || passes <= 0 || kernel < 1) return;
  const std::size_t bytes = std::size_t(m_Width) * std::size_t(m_Height) * 4;
  if (!ScratchFor(bytes)) return;
  if (kernel <= kMaxReciprocalKernel)
    BlurPasses<std::uint32_t>(m_Buffer, m_Width, m_Height, passes, kernel, Reciprocals());
  else
    BlurPasses<std::uint64_t>(m_Buffer, m_Width, m_Height, passes, kernel, PlainDivide());
}

unsigned char C_Image::BlurAverage(int index, int kernel, bool vertical) {
  const long long size = (long long)m_Width * m_Height * 4;
  if (!m_Buffer || index < 0 || index >= size) return 0;
  const long long half = (kernel - 1) / 2;
  const long long step = vertical ? 4LL * m_Width : 4;
  long long sum = 0, count = 0;
  long long position = index - step * half;
  for (int sample = 0; sample < kernel; ++sample, position += step) {
    if (position < 0 || position >= size) continue;
    sum += m_Buffer[position];
    ++count;
  }
  if (count == 0) return m_Buffer[index];
  return static_cast<unsigned char>(sum / count);
}

#include "T7Framework/Utils/MD5Helper.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "Engine/Core/FormatArg.h"

namespace T7Framework::Utils {
namespace {

constexpr std::size_t kChunk = 1 << 20;

struct Digest {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};

  Digest() {
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
      throw std::runtime_error("MD5: cannot set up the OpenSSL digest");
  }
  void Update(const void* data, std::size_t size) {
    if (size && EVP_DigestUpdate(ctx.get(), data, size) != 1) throw std::runtime_error("MD5: digest update failed");
  }
  std::string Hex() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) throw std::runtime_error("MD5: digest final failed");
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(len * 2, '0');
    for (unsigned i = 0; i < len; ++i) {
      out[2 * i] = kDigits[md[i] >> 4];
      out[2 * i + 1] = kDigits[md[i] & 15];
    }
    return out;
  }
};

}  // namespace

std::string MD5Helper::ToMD5(std::string_view text) {
  Digest d;
  d.Update(text.data(), text.size());
  return d.Hex();
}

std::string MD5Helper::FileMD5(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw std::filesystem::filesystem_error("MD5Helper.FileMD5: cannot open", path,
                                            std::error_code(errno, std::generic_category()));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  Digest d;
  std::vector<unsigned char> buf(kChunk);
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::filesystem::filesystem_error("MD5Helper.FileMD5: read failed", path,
                                              std::error_code(errno, std::generic_category()));
    }
    if (n == 0) break;
    d.Update(buf.data(), static_cast<std::size_t>(n));
  }
  return d.Hex();
}

std::string MD5Helper::FileMD5(std::istream& stream) {
  Digest d;
  std::vector<char> buf(kChunk);
  while (stream) {
    stream.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    d.Update(buf.data(), static_cast<std::size_t>(stream.gcount()));
  }
  if (stream.bad()) throw std::runtime_error("MD5Helper.FileMD5: the stream failed while it was read");
  return d.Hex();
}

std::string MD5Helper::ToHex(std::span<const std::uint8_t> bytes, std::string_view format) {
  std::string out;
  if (format == "x2" || format == "X2") {
    const char* digits = format[0] == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
    out.resize(bytes.size() * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      out[2 * i] = digits[bytes[i] >> 4];
      out[2 * i + 1] = digits[bytes[i] & 15];
    }
    return out;
  }
  std::string pattern = "{0:" + std::string(format) + "}";
  Engine::FormatArgs arg(1);
  for (auto b : bytes) {
    arg[0] = std::int64_t{b};
    out += Engine::CompositeFormat(pattern, arg);
  }
  return out;
}

}  // namespace T7Framework::Utils

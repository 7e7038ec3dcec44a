// `t7 keygen OUTPREFIX`: the publisher's signing key pair for `t7 pack --sign`.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "T7Framework/Utils/ManifestSignature.h"
#include "tools/pack/PackCommand.h"

namespace Tools::Pack {
namespace {

// Writes a new file that must not exist yet, with `mode`, whole or not at all: the bytes
// go to a temporary name first and are linked into place, and link() refuses an existing
// name, so a key is never overwritten and never seen half written.
void WriteNewFile(const std::string& path, const std::string& bytes, mode_t mode) {
  const std::string tmp = path + ".partial-" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) throw std::runtime_error(fmt::format("{}: cannot be created ({})", tmp, std::strerror(errno)));
  bool ok = ::fchmod(fd, mode) == 0;  // whatever the umask
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  const int writeError = errno;
  ok = ok && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) {
    ::unlink(tmp.c_str());
    throw std::runtime_error(fmt::format("{}: cannot be written ({})", tmp, std::strerror(writeError)));
  }
  if (::link(tmp.c_str(), path.c_str()) != 0) {
    const int linkError = errno;
    ::unlink(tmp.c_str());
    if (linkError == EEXIST) throw std::runtime_error(path + ": exists already; a key is never overwritten");
    throw std::runtime_error(fmt::format("{}: cannot be created ({})", path, std::strerror(linkError)));
  }
  ::unlink(tmp.c_str());
}

}  // namespace

int RunKeygen(const std::string& prefix, std::ostream& msg, std::ostream& err) {
  const std::string keyFile = prefix + ".key", publicFile = prefix + ".pub";
  try {
    struct stat st {};
    // Both names are checked first, so that a refusal leaves neither file behind.
    for (const auto& file : {keyFile, publicFile})
      if (::lstat(file.c_str(), &st) == 0) throw std::runtime_error(file + ": exists already; a key is never overwritten");
    const auto pair = T7Framework::Utils::ManifestSignature::Generate();
    WriteNewFile(keyFile, pair.privateKeyPem, 0600);
    try {
      WriteNewFile(publicFile, pair.publicKey + "\n", 0644);
    } catch (...) {
      ::unlink(keyFile.c_str());
      throw;
    }
    msg << fmt::format(
        "wrote the private key {} (owner only; keep it off the CDN) and the public key {}:\n{}\n"
        "sign with: t7 pack --sign {} CONTENT OUT; configure the shell with \"ContentPublicKey\": \"{}\"\n",
        keyFile, publicFile, pair.publicKey, keyFile, pair.publicKey);
    return 0;
  } catch (const std::exception& e) {
    err << "t7 keygen: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace Tools::Pack

void AddKeygenCommand(CLI::App& app) {
  auto prefix = std::make_shared<std::string>();
  auto* cmd = app.add_subcommand("keygen", "Make an Ed25519 key pair for signing content (t7 pack --sign)");
  auto* positional = cmd->add_option("OUTPREFIX", *prefix,
                                     "writes OUTPREFIX.key (private, PEM, mode 0600) and OUTPREFIX.pub (public: base64 "
                                     "of its 32 bytes, the value of an entry configuration's \"ContentPublicKey\"); "
                                     "existing files are never overwritten");
  cmd->add_option("--out", *prefix, "the same as OUTPREFIX")->excludes(positional);
  cmd->callback([prefix] {
    if (prefix->empty()) throw CLI::ValidationError("OUTPREFIX", "name where the key pair goes (OUTPREFIX or --out)");
    int code = Tools::Pack::RunKeygen(*prefix, std::cout, std::cerr);
    if (code != 0) throw CLI::RuntimeError(code);
  });
}

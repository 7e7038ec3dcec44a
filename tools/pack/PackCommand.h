#pragma once
// `t7 pack CONTENT_DIR OUT_DIR` (Pack.h; the content layout is in README.md) and `t7 keygen`,
// the key pair that `t7 pack --sign` signs with.
#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace Tools::Pack {

// Packs and prints a one-line summary; a content fault is reported on `err` with exit code 2.
// `keyFile`: sign the bundle manifest with this private key (empty: unsigned); `publish`:
// lay the output out as the served tree (Pack.h, PublishedTree).
int RunPack(const std::string& content, const std::string& out, std::ostream& msg, std::ostream& err,
            const std::string& keyFile = {}, bool publish = false);

// Writes OUTPREFIX.key (PEM private key, 0600) and OUTPREFIX.pub (base64 public key);
// refuses to overwrite either. Exit code 1 with the reason on `err` on failure.
int RunKeygen(const std::string& prefix, std::ostream& msg, std::ostream& err);

}  // namespace Tools::Pack

void AddPackCommand(CLI::App& app);
void AddKeygenCommand(CLI::App& app);

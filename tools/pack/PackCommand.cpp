/*
 * Connects the pack command line to Pack. AddPackCommand declares the arguments and a callback
 * that runs once parsing has filled them in; the callback passes them to RunPack, which does the
 * work and turns exceptions into an exit code. RunPack writes to the streams it is given, and only
 * the callback ties it to the standard ones.
 */
#include "tools/pack/PackCommand.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <iostream>
#include <memory>

#include "tools/pack/Pack.h"

namespace Tools::Pack {

int RunPack(const std::string& content, const std::string& out, std::ostream& msg, std::ostream& err,
            const std::string& keyFile, bool publish) {
  try {
    PackOptions options;
    options.publish = publish;
    // The key is read and checked before packing starts, so a bad key file stops the run early. An
    // empty name leaves the PEM text empty, which Plan takes as unsigned.
    if (!keyFile.empty()) options.signingKeyPem = ReadSigningKey(keyFile);
    PackSummary s = Pack(content, out, options);
    // Reached only once the output is in place. The total in brackets counts every path written,
    // including manifests and, in a published tree, each copy below a further root, so it can
    // exceed the sum of the other figures.
    msg << fmt::format("packed {} bundles, {} language files, {} audio files, {} CDN directories, {} static files "
                       "({} files) into {}{}\n",
                       s.bundles, s.languages, s.audioFiles, s.cdnDirectories, s.staticFiles, s.written.size(), out,
                       s.signedManifest ? "; internal.json signed (internal.json.sig)" : "");
    return 0;
  } catch (const PackError& e) {
    // PackError is a std::exception too, so its handler has to stand before the general one, which
    // would otherwise take it and return 1.
    err << "t7 pack: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "t7 pack: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace Tools::Pack

void AddPackCommand(CLI::App& app) {
  struct Options {
    std::string content, out, sign;
    bool publish = false;
  };
  // The callback runs after this function has returned, so the parsed values need shared
  // ownership; references to a local would dangle by then.
  auto options = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("pack", "Build asset bundles, manifests, tables, language files and CDN documents");
  cmd->add_option("CONTENT_DIR", options->content,
                  "content folder (layout: tools/pack/README.md); regular files and folders only, a symbolic "
                  "link in it is refused")
      ->required()
      ->check(CLI::ExistingDirectory);
  cmd->add_option("OUT_DIR", options->out,
                  "output folder, created when missing, else an earlier pack's output; replaced as a whole once "
                  "the new output is complete, and left as it was when the pack fails")
      ->required();
  cmd->add_option("--sign", options->sign,
                  "sign the bundle manifest with this Ed25519 private key (from t7 keygen); the signature is "
                  "written beside it as internal.json.sig, the manifest itself is unchanged")
      ->check(CLI::ExistingFile);
  cmd->add_flag("--publish", options->publish,
               "lay OUT_DIR out as the served tree, for t7 serve OUT_DIR or any web server: the CDN documents under "
               "cdn/, the bundles and language files below the resource roots the client configuration names "
               "(<root>/<gameUpdatePath>/<platform>/)");
  cmd->footer("exit codes: 0 packed, 1 the output could not be written (OUT_DIR is left as it was), 2 the content "
              "has faults (each is listed; nothing is written)");
  cmd->callback([options] {
    int code = Tools::Pack::RunPack(options->content, options->out, std::cout, std::cerr, options->sign, options->publish);
    // A callback returns nothing, so a nonzero code travels as an exception to whoever handles the
    // parser's errors.
    if (code != 0) throw CLI::RuntimeError(code);
  });
}

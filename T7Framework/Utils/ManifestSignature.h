#pragma once
// Detached Ed25519 signatures of published documents.
//
// A publisher signs the exact bytes of a document with its private key; the signature
// travels as a separate file beside the document ("<document>.sig"), so the document's
// own format stays what every reader already knows. A client holding the publisher's
// public key accepts the document only when the signature fits those bytes. Everything
// here works on bytes and texts; fetching and file handling are the callers' business.
//
// Texts: the public key is the base64 of its 32 raw bytes (short enough for a JSON
// setting), the private key a PKCS#8 PEM file, and a signature the base64 of its 64
// bytes, optionally followed by white space.
#include <optional>
#include <string>
#include <string_view>

namespace T7Framework::Utils::ManifestSignature {

// The signature of "a/b.json" is published as "a/b.json.sig".
inline constexpr const char* kSuffix = ".sig";

struct KeyPair {
  std::string privateKeyPem;
  std::string publicKey;  // base64 of the 32 raw bytes
};

// A fresh key pair. Throws std::runtime_error when the library cannot make one.
KeyPair Generate();
// The public key text of a private key PEM. Throws std::runtime_error naming the fault.
std::string PublicKeyOf(std::string_view privateKeyPem);
// The signature text (base64 and a newline) of `message`. Throws std::runtime_error when
// the private key does not read as an Ed25519 key.
std::string Sign(std::string_view privateKeyPem, std::string_view message);

enum class Verdict {
  Valid,
  Missing,      // no signature was published
  BadEncoding,  // the signature text is not base64 of 64 bytes
  BadKey,       // the configured public key is not base64 of 32 bytes
  Mismatch,     // well formed, but not made by this key over these bytes
};

struct Check {
  Verdict verdict = Verdict::Missing;
  std::string reason;  // for a report: what is wrong, in words
  bool ok() const { return verdict == Verdict::Valid; }
};

// `signature`: the published signature text, nullopt when there is none.
Check Verify(std::string_view publicKey, std::string_view message, const std::optional<std::string_view>& signature);

// Strict base64 (standard alphabet, padded); nullopt for anything else.
std::optional<std::string> DecodeBase64(std::string_view text);
std::string EncodeBase64(std::string_view bytes);

}  // namespace T7Framework::Utils::ManifestSignature

#include "T7Framework/Utils/ManifestSignature.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace T7Framework::Utils::ManifestSignature {
namespace {

constexpr std::size_t kPublicKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Ctx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

Key ReadPrivateKey(std::string_view pem) {
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  if (!bio) throw std::runtime_error("cannot read the private key: out of memory");
  Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  if (!key) throw std::runtime_error("the private key is not a PEM private key");
  if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
    throw std::runtime_error("the private key is not an Ed25519 key");
  return key;
}

std::string RawPublic(EVP_PKEY* key) {
  std::array<unsigned char, kPublicKeyBytes> raw{};
  std::size_t len = raw.size();
  if (EVP_PKEY_get_raw_public_key(key, raw.data(), &len) != 1 || len != raw.size())
    throw std::runtime_error("cannot take the public key out of the key pair");
  return std::string(reinterpret_cast<const char*>(raw.data()), len);
}

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string_view TrimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<std::uint8_t>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
  }
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int s[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + static_cast<std::size_t>(k)];
      if (c == '=' && last && k >= 2) {
        ++pad;
        s[k] = 0;
        continue;
      }
      if (pad > 0) return std::nullopt;  // a character after padding
      s[k] = Sextet(c);
      if (s[k] < 0) return std::nullopt;
    }
    const std::uint32_t v = (static_cast<std::uint32_t>(s[0]) << 18) | (static_cast<std::uint32_t>(s[1]) << 12) |
                            (static_cast<std::uint32_t>(s[2]) << 6) | static_cast<std::uint32_t>(s[3]);
    // Bits below the padding must be zero: one text per byte string.
    if ((pad == 1 && (v & 0xFF) != 0) || (pad == 2 && (v & 0xFFFF) != 0)) return std::nullopt;
    out += static_cast<char>((v >> 16) & 0xFF);
    if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(v & 0xFF);
  }
  return out;
}

KeyPair Generate() {
  Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
  if (!key) throw std::runtime_error("cannot make an Ed25519 key pair");
  Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
    throw std::runtime_error("cannot write the private key");
  char* data = nullptr;
  const long len = BIO_get_mem_data(bio.get(), &data);
  KeyPair pair;
  pair.privateKeyPem.assign(data, static_cast<std::size_t>(len));
  pair.publicKey = EncodeBase64(RawPublic(key.get()));
  return pair;
}

std::string PublicKeyOf(std::string_view privateKeyPem) {
  Key key = ReadPrivateKey(privateKeyPem);
  return EncodeBase64(RawPublic(key.get()));
}

std::string Sign(std::string_view privateKeyPem, std::string_view message) {
  Key key = ReadPrivateKey(privateKeyPem);
  Ctx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  std::array<unsigned char, kSignatureBytes> sig{};
  std::size_t len = sig.size();
  // Ed25519 hashes the message itself: no digest is named, and the message goes in whole.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), sig.data(), &len, reinterpret_cast<const unsigned char*>(message.data()),
                     message.size()) != 1 ||
      len != sig.size())
    throw std::runtime_error("signing failed");
  return EncodeBase64(std::string_view(reinterpret_cast<const char*>(sig.data()), len)) + "\n";
}

Check Verify(std::string_view publicKey, std::string_view message, const std::optional<std::string_view>& signature) {
  const auto rawKey = DecodeBase64(TrimBlanks(publicKey));
  if (!rawKey || rawKey->size() != kPublicKeyBytes)
    return {Verdict::BadKey, "the configured public key is not the base64 of 32 bytes"};
  if (!signature) return {Verdict::Missing, "no signature is published beside it"};
  const auto rawSig = DecodeBase64(TrimBlanks(*signature));
  if (!rawSig || rawSig->size() != kSignatureBytes)
    return {Verdict::BadEncoding, "its signature is not the base64 of 64 bytes"};
  Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                      reinterpret_cast<const unsigned char*>(rawKey->data()), rawKey->size()),
          &EVP_PKEY_free);
  if (!key) return {Verdict::BadKey, "the configured public key is not an Ed25519 key"};
  Ctx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
    return {Verdict::Mismatch, "the signature could not be checked"};
  const int verified = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(rawSig->data()),
                                        rawSig->size(), reinterpret_cast<const unsigned char*>(message.data()),
                                        message.size());
  if (verified != 1) {
    // A refused signature is an answer, not a library fault: nothing stays queued for the
    // next TLS user of this thread to report.
    ERR_clear_error();
    return {Verdict::Mismatch, "its signature does not verify with the configured public key (altered, or signed "
                               "with another key)"};
  }
  return {Verdict::Valid, {}};
}

}  // namespace T7Framework::Utils::ManifestSignature

/*
 * Collects named byte blocks and writes them as a zip archive in memory. Add checks each name and
 * stores the data; Build feeds the entries to libzip, closes the archive into a memory source and
 * reads that source back. Build leaves the entries unchanged, so it can be called again.
 */
#include "Engine/Bundle/BundleBuilder.h"

#include <zip.h>

namespace Engine::Bundle {

namespace {

constexpr zip_uint16_t kDosTime = 0;                          // 00:00:00
// The date packs years since 1980 from bit 9, the month from bit 5 and the day below: 0 + 32 + 1 =
// 33.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;    // 1980-01-01
constexpr zip_uint32_t kFileMode = 0100644u;                  // regular file, rw-r--r--

struct SourceGuard {
  zip_source_t* src;
  ~SourceGuard() {
    if (src) zip_source_free(src);
  }
};

[[noreturn]] void Fail(const std::string& what, zip_error_t* err) {
  std::string why = err ? zip_error_strerror(err) : "unknown error";
  throw BundleError("cannot build asset bundle: " + what + ": " + why);
}

}  // namespace

void BundleBuilder::Add(const std::string& name, Bytes bytes) {
  if (name.empty() || name.back() == '/') throw BundleError("asset name '" + name + "' is not a file name");
  // emplace does not overwrite, so after a duplicate the first entry's bytes remain.
  if (!entries_.emplace(name, std::move(bytes)).second)
    throw BundleError("asset '" + name + "' is added to the bundle twice");
}

void BundleBuilder::Add(const std::string& name, std::string_view text) {
  Add(name, Bytes(text.begin(), text.end()));
}

Bytes BundleBuilder::Build() const {
  // libzip writes nothing at all for an archive without entries, and nothing could open it.
  if (entries_.empty()) throw BundleError("cannot build asset bundle: it has no assets");
  zip_error_t err;
  zip_error_init(&err);
  SourceGuard out{zip_source_buffer_create(nullptr, 0, 0, &err)};
  if (!out.src) Fail("no output buffer", &err);
  zip_t* za = zip_open_from_source(out.src, ZIP_TRUNCATE, &err);
  if (!za) Fail("no archive", &err);
  // The archive took over the first reference when it opened. This adds a second, which the guard
  // releases on every way out.
  zip_source_keep(out.src);  // survive zip_close, which writes into it

  for (auto& [name, bytes] : entries_) {
    // The bytes are not copied: libzip reads them from entries_ during zip_close, so they must
    // stay in place until then.
    zip_source_t* s = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    if (!s) {
      zip_discard(za);
      Fail("entry '" + name + "'", nullptr);
    }
    zip_int64_t idx = zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
      std::string why = zip_strerror(za);
      // The archive owns s only once the add has succeeded; later failures therefore discard za
      // alone.
      zip_source_free(s);
      zip_discard(za);
      throw BundleError("cannot build asset bundle: entry '" + name + "': " + why);
    }
    auto i = static_cast<zip_uint64_t>(idx);
    if (zip_set_file_compression(za, i, ZIP_CM_DEFLATE, 9) < 0 || zip_file_set_dostime(za, i, kDosTime, kDosDate, 0) < 0 ||
        zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, kFileMode << 16) < 0) {
      std::string why = zip_strerror(za);
      zip_discard(za);
      throw BundleError("cannot build asset bundle: entry '" + name + "': " + why);
    }
  }
  // Compression and writing happen here. A failed close leaves za open, so it still has to be
  // discarded.
  if (zip_close(za) < 0) {
    std::string why = zip_strerror(za);
    zip_discard(za);
    throw BundleError("cannot build asset bundle: " + why);
  }

  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(out.src, &st) < 0 || zip_source_open(out.src) < 0) Fail("reading the result", zip_source_error(out.src));
  Bytes result(static_cast<std::size_t>(st.size));
  zip_int64_t n = result.empty() ? 0 : zip_source_read(out.src, result.data(), result.size());
  zip_source_close(out.src);
  if (n < 0 || static_cast<std::size_t>(n) != result.size()) Fail("reading the result", zip_source_error(out.src));
  zip_error_fini(&err);
  return result;
}

}  // namespace Engine::Bundle

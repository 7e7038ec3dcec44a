#pragma once
// The shared machinery of the two packed UI lookup tables (atlas preload, sprite address).
//
// A table file is a FlatBuffers buffer whose root holds one vector `Datas` of rows sorted
// by `Id`. It is read in place: rows are small values (the buffer plus a table position)
// that read their fields on demand, and they keep the buffer alive on their own, so a row
// stays readable after its bundle is closed.
//
// Each concrete table keeps class-wide state: loaded once by Init from its file in the
// configuration bundle; a missing or malformed file leaves the table empty and is not
// retried.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <flatbuffers/flatbuffers.h>

#include "Engine/Bundle/Asset.h"

namespace T7Framework::Asset {

// Reads the text asset at `fullName` through Assets and returns its bytes when it exists
// and passes `verify`; logs and answers null otherwise.
Engine::Bundle::SharedBytes LoadTableFile(const std::string& fullName, bool (*verify)(flatbuffers::Verifier&));
// The check LoadTableFile makes on the bytes it read: `bytes` when they pass `verify`;
// logs naming `fullName` and answers null otherwise.
Engine::Bundle::SharedBytes VerifiedTable(const std::string& fullName, Engine::Bundle::SharedBytes bytes,
                                          bool (*verify)(flatbuffers::Verifier&));

// A row: `Id` and one string field (read through `Field`).
template <class SchemaRow, const flatbuffers::String* (SchemaRow::*Field)() const>
class TableRow {
 public:
  TableRow() = default;
  TableRow(Engine::Bundle::SharedBytes buffer, const SchemaRow* row) : buffer_(std::move(buffer)), row_(row) {}

  bool IsEmpty() const { return row_ == nullptr; }
  std::int32_t Id() const { return row_ ? row_->Id() : 0; }

 protected:
  const flatbuffers::String* Str() const { return row_ ? (row_->*Field)() : nullptr; }
  std::optional<std::string_view> Text() const {
    auto s = Str();
    if (!s) return std::nullopt;
    return s->string_view();
  }
  std::span<const std::uint8_t> Bytes() const {
    auto s = Str();
    if (!s) return {};
    return {reinterpret_cast<const std::uint8_t*>(s->data()), s->size()};
  }
  std::optional<std::vector<std::uint8_t>> Array() const {
    auto s = Str();
    if (!s) return std::nullopt;
    auto b = Bytes();
    return std::vector<std::uint8_t>(b.begin(), b.end());
  }

 private:
  Engine::Bundle::SharedBytes buffer_;
  const SchemaRow* row_ = nullptr;
};

// The root accessor plus the class-wide loaded instance. `Traits` gives:
//   Root, SchemaRow (generated tables), Row (the row accessor), kFileName,
//   GetRoot(const void*) and Verify(Verifier&).
template <class Traits>
class LookupTable {
 public:
  using Row = typename Traits::Row;

  LookupTable() = default;
  explicit LookupTable(Engine::Bundle::SharedBytes buffer)
      : buffer_(std::move(buffer)), root_(Traits::GetRoot(buffer_->data())) {}

  // ---- the root accessor ----
  Row Datas(int j) const {
    auto v = Vec();
    if (!v || j < 0 || static_cast<flatbuffers::uoffset_t>(j) >= v->size()) return Row();
    return Row(buffer_, v->Get(static_cast<flatbuffers::uoffset_t>(j)));
  }
  int DatasLength() const {
    auto v = Vec();
    return v ? static_cast<int>(v->size()) : 0;
  }
  Row DatasByKey(std::int32_t key) const {
    auto v = Vec();
    if (!v) return Row();
    auto found = v->LookupByKey(key);
    return found ? Row(buffer_, found) : Row();
  }

  // ---- the loaded table ----
  static void Init() {
    if (m_Inited) return;
    if (auto bytes = LoadTableFile(Traits::kFileName, &Traits::Verify))
      sources = std::make_shared<const LookupTable>(std::move(bytes));
    m_Inited = true;
  }
  static bool IsValid() { return sources != nullptr; }
  static int Count() { return IsValid() ? sources->DatasLength() : 0; }

  static bool TryGetByKey(std::int32_t key, Row& row) {
    row = Row();
    if (!IsValid()) return false;
    // Binary search over the rows, which the table files keep sorted by Id.
    int count = sources->DatasLength();
    int start = 0;
    while (count > 0) {
      int middle = count / 2;
      Row candidate = sources->Datas(start + middle);
      std::int32_t id = candidate.Id();
      if (id > key) {
        count = middle;
      } else if (id == key) {
        row = candidate;
        return true;
      } else {
        start += middle + 1;
        count -= middle + 1;
      }
    }
    return false;
  }

  static bool TryGetByIndex(int index, Row& row) {
    row = Row();
    if (!IsValid() || index < 0 || index >= Count()) return false;
    row = sources->Datas(index);
    return true;
  }

  // Back to a table never loaded; each table registers it with Engine::ResetProcessState.
  static void Forget() {
    m_Inited = false;
    sources.reset();
  }

  static inline bool m_Inited = false;
  // The root accessor over the loaded buffer; null until a valid file was loaded.
  static inline std::shared_ptr<const LookupTable> sources;

 private:
  auto Vec() const { return root_ ? root_->Datas() : nullptr; }

  Engine::Bundle::SharedBytes buffer_;
  const typename Traits::Root* root_ = nullptr;
};

}  // namespace T7Framework::Asset

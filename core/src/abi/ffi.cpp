#include <exception>
#include <new>
#include <string>

#include "abi/abi_tables.hpp"
#include "builder/token_builder.hpp"
#include "expand/corresponds.hpp"

namespace qx {

TokenTable table_from_abi(const qx_in_token* tokens, std::uint32_t length, const char* text) {
  TokenTable table;
  table.tokens.reserve(length);
  for (std::uint32_t i = 0; i < length; ++i) {
    const qx_in_token& in = tokens[i];
    Token t;
    t.kind = static_cast<TokenKind>(in.kind);
    t.delim = static_cast<Delimiter>(in.delim);
    t.raw = (in.flags & QX_FLAG_RAW) != 0;
    t.joint = (in.flags & QX_FLAG_JOINT) != 0;
    t.punct = static_cast<char>(in.punct);
    if (in.text_length != 0) t.text = std::string_view(text + in.text_offset, in.text_length);
    t.span = in.span;
    const bool group = t.kind == TokenKind::Group;
    t.span_close = group ? in.span_close : in.span;
    t.span_whole = group ? in.span_whole : in.span;
    t.end = in.end;
    table.tokens.push_back(t);
  }
  return table;
}

bool texts_in_range(const qx_in_token* tokens, std::uint32_t length,
                    std::size_t text_length) {
  for (std::uint32_t i = 0; i < length; ++i) {
    const qx_in_token& in = tokens[i];
    if (in.text_offset > text_length || in.text_length > text_length - in.text_offset) {
      return false;
    }
  }
  return true;
}

bool well_formed(const TokenTable& table) {
  // Each slot ends within the group around it: a leaf right after itself,
  // a group after its content. The cursor relies on it to move forward.
  std::vector<std::uint32_t> open_ends{table.size()};
  for (std::uint32_t i = 0; i < table.size(); ++i) {
    while (open_ends.back() == i) open_ends.pop_back();
    const Token& t = table[i];
    if (t.kind > TokenKind::Group || t.delim > Delimiter::None) return false;
    if (t.end <= i || t.end > open_ends.back()) return false;
    if (!t.is_group()) {
      if (t.end != i + 1) return false;
    } else if (t.end > i + 1) {
      open_ends.push_back(t.end);
    }
  }
  return true;
}

namespace {

// What qx_output points into; freed by qx_output_free.
struct OutputStorage {
  std::vector<qx_out_record> records;
  std::string text;
};

void fill(qx_output* out, OutputStorage* storage) {
  out->records = storage->records.data();
  out->records_length = storage->records.size();
  out->text = storage->text.data();
  out->text_length = storage->text.size();
  out->owner = storage;
}

// Ends a call that cannot expand: the failure's description and no records.
// Storage is made here when the failure came before it; without memory for
// it the caller gets the status and an empty output.
int internal_failure(qx_output* out, OutputStorage* storage, const char* what) noexcept {
  if (!storage) storage = new (std::nothrow) OutputStorage();
  if (!storage) return QX_INTERNAL_ERROR;
  storage->records.clear();
  try {
    storage->text = "internal failure in the core";
    if (what) storage->text.append(": ").append(what);
  } catch (...) {
    storage->text.clear();
  }
  fill(out, storage);
  return QX_INTERNAL_ERROR;
}

constexpr const char* kMalformed = "malformed token table";

}  // namespace
}  // namespace qx

extern "C" int qx_expand(const qx_input* in, qx_output* out) {
  using namespace qx;
  if (!out) return QX_INTERNAL_ERROR;
  *out = qx_output{nullptr, 0, nullptr, 0, nullptr};
  OutputStorage* storage = nullptr;
  try {
    storage = new OutputStorage();
    // A table the layer got wrong is refused before anything reads it, so
    // that a fault there cannot turn into a read out of bounds here.
    auto present = [](const void* p, std::size_t n) { return p != nullptr || n == 0; };
    if (!in || !present(in->text, in->text_length) || !present(in->args, in->args_length) ||
        !present(in->item, in->item_length) ||
        !texts_in_range(in->args, in->args_length, in->text_length) ||
        !texts_in_range(in->item, in->item_length, in->text_length)) {
      return internal_failure(out, storage, kMalformed);
    }
    TokenTable args = table_from_abi(in->args, in->args_length, in->text);
    TokenTable item = table_from_abi(in->item, in->item_length, in->text);
    if (!well_formed(args) || !well_formed(item)) return internal_failure(out, storage, kMalformed);
    TokenBuilder builder;
    expand_corresponds(args, item, builder);
    storage->records.reserve(builder.records().size());
    for (const OutRecord& r : builder.records()) {
      storage->records.push_back(qx_out_record{
          static_cast<std::uint8_t>(r.kind), static_cast<std::uint8_t>(r.delim),
          static_cast<std::uint8_t>(r.joint), static_cast<std::uint8_t>(r.punct),
          r.token, r.span, r.text_offset, r.text_length});
    }
    storage->text = builder.text();
    fill(out, storage);
    return QX_OK;
  } catch (const std::exception& e) {
    return internal_failure(out, storage, e.what());
  } catch (...) {
    return internal_failure(out, storage, nullptr);
  }
}

extern "C" void qx_output_free(qx_output* out) {
  if (!out) return;
  delete static_cast<qx::OutputStorage*>(out->owner);
  *out = qx_output{nullptr, 0, nullptr, 0, nullptr};
}

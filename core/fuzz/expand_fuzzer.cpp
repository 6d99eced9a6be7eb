// libFuzzer target: the whole expansion through the C interface, from token
// tables built out of the fuzz input.
//
// The first byte picks how the rest becomes tables:
//   text   the test lexer's tokens (argument, NUL, item; no NUL: the whole
//          input is the item of `#[corresponds(name)]`);
//   tokens a byte-coded token sequence, reaching what text cannot spell:
//          invisible groups anywhere, odd joint flags, spans all at the
//          call site;
//   broken a token sequence with a few slots corrupted afterwards, which
//          the interface must refuse unless the table is still valid.
// Checked on every run: well-formed tables expand with QX_OK into balanced
// records whose indexes stay in range, twice the same; malformed ones are
// refused with a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "abi/quillax_abi.h"
#include "support/abi_input.hpp"
#include "support/test_lexer.hpp"

namespace {

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "expand_fuzzer: %s\n", what);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) broken(what);
}

struct Input {
  std::string text;
  std::vector<qx_in_token> args;
  std::vector<qx_in_token> item;
  std::uint32_t spans = 1;  // span indexes handed out, the call site included
  bool utf8 = true;         // every text is valid UTF-8, as from the compiler
};

// Reads the fuzz bytes one at a time; zeros once they run out.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return pos_ < size_; }
  std::uint8_t next() { return pos_ < size_ ? data_[pos_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    std::uint32_t cp = n == 1 ? b : b & (0x7f >> n);
    for (std::size_t k = 1; k < n; ++k) {
      unsigned char c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3f);
    }
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    i += n;
  }
  return true;
}

// --- text mode --------------------------------------------------------------

void append_lexed(const qx::test::Lexed& lexed, Input& in, std::vector<qx_in_token>& out) {
  qx::test::append_abi(lexed.table, in.text, out);
  if (lexed.spans.size() > in.spans) in.spans = static_cast<std::uint32_t>(lexed.spans.size());
}

void from_text(std::string_view s, Input& in) {
  std::string_view args = "name";
  std::string_view item = s;
  std::size_t nul = s.find('\0');
  if (nul != std::string_view::npos) {
    args = s.substr(0, nul);
    item = s.substr(nul + 1);
  }
  in.utf8 = valid_utf8(args) && valid_utf8(item);
  auto a = qx::test::lex_quietly(args);
  auto i = qx::test::lex_quietly(item);
  append_lexed(*a, in, in.args);
  append_lexed(*i, in, in.item);
}

// --- token mode -------------------------------------------------------------

constexpr const char* kWords[] = {
    "name", "x", "f", "T", "a", "_", "r#type", "r#fn", "self", "Self", "super", "crate",
    "fn", "pub", "const", "async", "unsafe", "extern", "where", "impl", "dyn", "for",
    "mut", "ref", "move", "static", "let", "if", "else", "match", "loop", "while", "in",
    "return", "break", "continue", "as", "struct", "enum", "union", "trait", "type", "mod",
    "use", "box", "raw", "safe", "default", "macro_rules", "try", "gen", "await", "yield",
    "true", "false", "u8", "Vec", "Option", "Box", "é", "𝔘", "r#a", "SELF", "static_a"};

constexpr const char* kLiterals[] = {
    "1", "0", "42u8", "0.1", "1e5", "1.0f64", "0x1F", "0b1_0", "\"s\"", "\"\"", "r\"x\"",
    "r#\"q\"#", "b\"b\"", "c\"c\"", "'c'", "b'a'", "'\\n'", "\"\\u{301}\"", "1_000", "2.",
    "\"é\"", "1i128"};

constexpr char kPuncts[] = "+-*/%^!&|=<>@.,;:#$?~'";

constexpr const char* kOps[] = {"::", "->", "=>", "..", "..=", "...", ">>=", "<<", "&&",
                                "||", "==", "!=", "<=", ">=", "+=", "#!", "'a", "'static",
                                "::<", ">>", "<-", "|_|"};

class TokenWriter {
 public:
  TokenWriter(Input& in, bool spanless) : in_(in), spanless_(spanless) {}

  std::uint32_t span() { return spanless_ ? 0 : in_.spans++; }

  void leaf(std::vector<qx_in_token>& out, std::uint8_t kind, std::string_view text,
            std::uint8_t flags, char punct) {
    qx_in_token t{};
    t.kind = kind;
    t.flags = flags;
    t.punct = static_cast<std::uint8_t>(punct);
    t.text_offset = static_cast<std::uint32_t>(in_.text.size());
    t.text_length = static_cast<std::uint32_t>(text.size());
    in_.text.append(text);
    t.span = span();
    t.span_close = t.span;
    t.span_whole = t.span;
    t.end = static_cast<std::uint32_t>(out.size() + 1);
    out.push_back(t);
  }

  void ident(std::vector<qx_in_token>& out, std::string_view word) {
    bool raw = word.size() > 2 && word.substr(0, 2) == "r#";
    leaf(out, QX_IDENT, word, raw ? QX_FLAG_RAW : 0, 0);
  }

  void punct(std::vector<qx_in_token>& out, char c, bool joint) {
    leaf(out, QX_PUNCT, std::string_view(&c, 1), joint ? QX_FLAG_JOINT : 0, c);
  }

  // Marks spelled out as the lexer would: joint inside, the last one alone
  // (or joint when `joint_last`), identifiers after an apostrophe.
  void op(std::vector<qx_in_token>& out, std::string_view s, bool joint_last) {
    for (std::size_t k = 0; k < s.size(); ++k) {
      char c = s[k];
      if (c == '\'' && k + 1 < s.size()) {
        punct(out, c, true);
        ident(out, s.substr(k + 1));
        return;
      }
      punct(out, c, k + 1 < s.size() || joint_last);
    }
  }

  void open(std::vector<qx_in_token>& out, std::vector<std::uint32_t>& stack,
            std::uint8_t delim) {
    qx_in_token t{};
    t.kind = QX_GROUP;
    t.delim = delim;
    t.text_offset = static_cast<std::uint32_t>(in_.text.size());
    t.span = span();
    t.span_close = span();
    t.span_whole = span();
    stack.push_back(static_cast<std::uint32_t>(out.size()));
    out.push_back(t);
  }

  void close(std::vector<qx_in_token>& out, std::vector<std::uint32_t>& stack) {
    out[stack.back()].end = static_cast<std::uint32_t>(out.size());
    stack.pop_back();
  }

 private:
  Input& in_;
  bool spanless_;
};

template <typename T, std::size_t N>
const T& pick(const T (&list)[N], std::uint8_t b) {
  return list[b % N];
}

// One table from the byte code; stops at the end of input or, when
// `stop_at_switch`, at the switch byte.
void decode_table(Bytes& bytes, TokenWriter& w, std::vector<qx_in_token>& out,
                  bool stop_at_switch) {
  std::vector<std::uint32_t> stack;
  while (bytes.more()) {
    std::uint8_t op = bytes.next();
    if (op == 0xff && stop_at_switch) break;
    std::uint8_t arg = bytes.next();
    switch (op % 10) {
      case 0:
      case 1:
        w.ident(out, pick(kWords, arg));
        break;
      case 2:
        w.punct(out, kPuncts[arg % (sizeof kPuncts - 1)], (arg & 0x80) != 0);
        break;
      case 3:
        w.leaf(out, QX_LITERAL, pick(kLiterals, arg), 0, 0);
        break;
      case 4:
        w.open(out, stack, arg % 4);
        break;
      case 5:
        if (!stack.empty()) w.close(out, stack);
        break;
      case 6:
        w.op(out, pick(kOps, arg), (arg & 0x80) != 0);
        break;
      case 7: {
        // An invisible group around one leaf or a short run, as a
        // macro_rules fragment hands it on.
        w.open(out, stack, QX_NONE);
        w.ident(out, pick(kWords, arg));
        if (arg & 0x80) w.close(out, stack);
        break;
      }
      case 8:
        // A short identifier from the bytes themselves.
        {
          char word[3] = {static_cast<char>('a' + arg % 26), static_cast<char>('0' + (arg >> 5)), 0};
          w.ident(out, std::string_view(word, 1 + (arg & 1)));
        }
        break;
      default:
        // Several closes at once; deep nesting unwinds quickly.
        for (int k = 0; k < (arg & 7) && !stack.empty(); ++k) w.close(out, stack);
        break;
    }
  }
  while (!stack.empty()) w.close(out, stack);
}

void from_tokens(Bytes& bytes, Input& in) {
  std::uint8_t how = bytes.next();
  TokenWriter w(in, (how & 2) != 0);
  if (how & 1) {
    decode_table(bytes, w, in.args, true);
  } else {
    w.ident(in.args, pick(kWords, static_cast<std::uint8_t>(how >> 2)));
  }
  decode_table(bytes, w, in.item, false);
}

// Corrupts a few slots of a decoded table, by bytes at the end of the input.
void corrupt(const std::uint8_t* data, std::size_t size, Input& in) {
  if (size < 4) return;
  std::size_t fields = data[size - 1] % 4 + 1;
  for (std::size_t k = 0; k < fields && 2 * k + 3 <= size; ++k) {
    std::uint8_t which = data[size - 2 - 2 * k];
    std::uint8_t value = data[size - 3 - 2 * k];
    std::vector<qx_in_token>& table = (which & 1) ? in.args : in.item;
    if (table.empty()) continue;
    qx_in_token& t = table[(value * 7u + which) % table.size()];
    std::uint32_t n = static_cast<std::uint32_t>(table.size());
    switch ((which >> 1) % 8) {
      case 0: t.end = value % (n + 2); break;
      case 1: t.end = 0xffffffffu - value; break;
      case 2: t.kind = static_cast<std::uint8_t>(value); break;
      case 3: t.delim = static_cast<std::uint8_t>(value); break;
      case 4: t.text_offset = static_cast<std::uint32_t>(in.text.size()) + value; break;
      case 5: t.text_length = 0xffffff00u + value; break;
      case 6: t.text_offset = 0xffffffffu - value; t.text_length = value; break;
      default: t.flags = value; t.punct = value; break;
    }
  }
}

// --- checks -----------------------------------------------------------------

// Whether a table is what the interface promises to accept: known kinds and
// delimiters, texts inside the buffer, every tree nested in its group.
bool table_valid(const std::vector<qx_in_token>& t, std::size_t text_length) {
  std::vector<std::uint32_t> ends{static_cast<std::uint32_t>(t.size())};
  for (std::uint32_t i = 0; i < t.size(); ++i) {
    while (ends.back() == i) ends.pop_back();
    const qx_in_token& x = t[i];
    if (x.kind > QX_GROUP || x.delim > QX_NONE) return false;
    if (x.text_offset > text_length || x.text_length > text_length - x.text_offset) return false;
    if (x.end <= i || x.end > ends.back()) return false;
    if (x.kind != QX_GROUP && x.end != i + 1) return false;
    if (x.kind == QX_GROUP && x.end > i + 1) ends.push_back(x.end);
  }
  return true;
}

struct Result {
  int status;
  std::vector<qx_out_record> records;
  std::string text;
};

Result expand(const Input& in) {
  qx_input x{in.text.data(), in.text.size(), in.args.data(),
             static_cast<std::uint32_t>(in.args.size()), in.item.data(),
             static_cast<std::uint32_t>(in.item.size())};
  qx_output out;
  Result r;
  r.status = qx_expand(&x, &out);
  check(out.owner != nullptr, "no output storage");
  check(out.records_length == 0 || out.records != nullptr, "records missing");
  r.records.assign(out.records, out.records + out.records_length);
  r.text.assign(out.text, out.text_length);
  qx_output_free(&out);
  check(out.owner == nullptr && out.records == nullptr, "output not cleared by free");
  return r;
}

bool is_punct_char(std::uint8_t c) {
  return c != 0 && std::strchr(kPuncts, c) != nullptr;
}

void check_records(const Input& in, const Result& r) {
  std::size_t depth = 0;
  for (const qx_out_record& rec : r.records) {
    auto text_in_range = [&] {
      return rec.text_offset <= r.text.size() &&
             rec.text_length <= r.text.size() - rec.text_offset;
    };
    auto text = [&] { return std::string_view(r.text).substr(rec.text_offset, rec.text_length); };
    switch (rec.kind) {
      case QX_OUT_COPY:
        check(rec.token < in.item.size(), "copy of a token past the item");
        check(in.item[rec.token].kind != QX_GROUP, "copy of a group slot");
        break;
      case QX_OUT_IDENT:
        check(rec.span < in.spans, "identifier span out of range");
        check(text_in_range() && rec.text_length > 0, "identifier text out of range");
        check(!in.utf8 || valid_utf8(text()), "identifier text not UTF-8");
        break;
      case QX_OUT_PUNCT:
        check(rec.span < in.spans, "punctuation span out of range");
        check(is_punct_char(rec.punct), "not a punctuation character");
        break;
      case QX_OUT_STRING:
        check(rec.span < in.spans, "string span out of range");
        check(text_in_range(), "string text out of range");
        check(!in.utf8 || valid_utf8(text()), "string text not UTF-8");
        break;
      case QX_OUT_PARSED:
        check(text_in_range() && rec.text_length > 0, "parsed text out of range");
        check(!in.utf8 || valid_utf8(text()), "parsed text not UTF-8");
        break;
      case QX_OUT_OPEN:
        check(rec.span < in.spans, "group span out of range");
        check(rec.delim <= QX_NONE, "no such delimiter");
        ++depth;
        break;
      case QX_OUT_CLOSE:
        check(depth > 0, "close without open");
        --depth;
        break;
      default:
        broken("no such record kind");
    }
  }
  check(depth == 0, "groups left open");
  check(!r.records.empty(), "empty expansion");

  // Either the item comes back, each leaf at most once and all but a few
  // there (an empty `<>` and a `where` without predicates drop out of the
  // signature; an attribute's `#` and `!` are made anew with their spans),
  // or, as a compile error, nothing of it does.
  std::vector<std::uint8_t> copied(in.item.size(), 0);
  std::size_t copies = 0;
  for (const qx_out_record& rec : r.records) {
    if (rec.kind != QX_OUT_COPY) continue;
    check(copied[rec.token] == 0, "item leaf copied twice");
    copied[rec.token] = 1;
    ++copies;
  }
  if (copies == 0) return;
  for (std::uint32_t i = 0; i < in.item.size(); ++i) {
    const qx_in_token& t = in.item[i];
    if (copied[i] || t.kind == QX_GROUP) continue;
    std::string_view text(in.text.data() + t.text_offset, t.text_length);
    check((t.kind == QX_PUNCT && t.punct != 0 && std::strchr("<>#!", t.punct) != nullptr) ||
              (t.kind == QX_IDENT && text == "where"),
          "item leaf left out");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0] % 16;
  Input in;
  Bytes bytes(data + 1, size - 1);
  if (mode < 7) {
    from_text(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), in);
  } else {
    from_tokens(bytes, in);
    if (mode == 15) corrupt(data, size, in);
  }

  const bool valid = table_valid(in.args, in.text.size()) && table_valid(in.item, in.text.size());
  Result first = expand(in);
  if (!valid) {
    check(first.status == QX_INTERNAL_ERROR, "malformed table accepted");
    check(first.records.empty(), "records for a malformed table");
    check(first.text.find("malformed token table") != std::string::npos,
          "malformed table refused without its message");
    return 0;
  }
  if (first.status != QX_OK) {
    std::fprintf(stderr, "expand_fuzzer: status %d: %s\n", first.status, first.text.c_str());
    std::abort();
  }
  check_records(in, first);
  Result second = expand(in);
  check(second.status == first.status && second.text == first.text &&
            second.records.size() == first.records.size() &&
            std::memcmp(second.records.data(), first.records.data(),
                        first.records.size() * sizeof(qx_out_record)) == 0,
        "expansion not deterministic");
  return 0;
}

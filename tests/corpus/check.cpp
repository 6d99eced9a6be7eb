// Corpus check: runs every function definition with a body found in one
// source file's token table through the attribute's expansion and compares
// the result with the input plus the three documentation attributes.
//
// The file arrives flattened by the shared token-stream layer, lexed by the
// compiler itself, so the tokens are exactly what the attribute would see.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "abi/abi_tables.hpp"
#include "builder/token_builder.hpp"
#include "expand/corresponds.hpp"

#ifndef QX_MANUAL_HOST
// Goes into the expected documentation line by string-literal joining, so an override has to be a
// quoted literal. It also has to equal the host the expansion writes, or functions that are
// otherwise right are reported as different.
#define QX_MANUAL_HOST "www.quillax.org"
#endif

extern "C" {

// Result handed across the C boundary. functions minus passed is the number of failure lines;
// failures points into the object behind owner and stays valid until qxc_report_free.
typedef struct qxc_report {
  uint32_t functions;
  uint32_t passed;
  // One line per failure: function name, a tab, the message.
  const char* failures;
  size_t failures_length;
  void* owner;
} qxc_report;

// Returns 0 when the check ran, even if functions failed it, so callers have to compare functions
// with passed. Returns 1, with out zeroed, when the text ranges are bad or an exception got out.
int qxc_check_file(const qx_in_token* tokens, uint32_t length, const char* text,
                   size_t text_length, uint32_t span_count, qxc_report* out);
void qxc_report_free(qxc_report* report);

}  // extern "C"

namespace {

using qx::Delimiter;
using qx::OutKind;
using qx::OutRecord;
using qx::Token;
using qx::TokenTable;

constexpr std::string_view kProbe = "probe";

const char* opener(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return "(";
    case Delimiter::Bracket: return "[";
    case Delimiter::Brace: return "{";
    case Delimiter::None: return "\xe2\x9f\xa6";  // invisible: U+27E6
  }
  return "?";
}

const char* closer(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return ")";
    case Delimiter::Bracket: return "]";
    case Delimiter::Brace: return "}";
    case Delimiter::None: return "\xe2\x9f\xa7";
  }
  return "?";
}

// A joint mark is written with a trailing `~`, so `->` and `- >` differ.
std::string punct_text(char c, bool joint) {
  std::string s(1, c);
  if (joint) s += '~';
  return s;
}

std::string leaf_text(const Token& t) {
  if (t.is_punct()) return punct_text(t.punct, t.joint);
  return std::string(t.text);
}

using Canon = std::vector<std::string>;

// Canonical text of the trees in [begin, end) of a table. `at`, when given,
// must hold end + 1 entries and receives, for each slot from begin to end,
// where its text starts in `out` (for `end`: the size of all of it).
void canon_range(const TokenTable& table, std::uint32_t begin, std::uint32_t end,
                 Canon& out, std::vector<std::size_t>* at = nullptr) {
  // Groups still open, innermost last, each with the slot where it ends; closers have no slot of
  // their own and are written from here.
  std::vector<std::pair<std::uint32_t, Delimiter>> open;
  for (std::uint32_t i = begin; i < end; ++i) {
    while (!open.empty() && open.back().first == i) {
      out.push_back(closer(open.back().second));
      open.pop_back();
    }
    // Taken after the closers of earlier groups, so this is the position of the token's own text.
    // For (a) b the texts are ( a ) b, and the slots 0, 1, 2 map to 0, 1, 3.
    if (at) (*at)[i] = out.size();
    const Token& t = table[i];
    if (t.is_group()) {
      out.push_back(opener(t.delim));
      open.push_back({t.end, t.delim});
      if (t.end == i + 1) {
        out.push_back(closer(t.delim));
        open.pop_back();
      }
    } else {
      out.push_back(leaf_text(t));
    }
  }
  while (!open.empty()) {
    out.push_back(closer(open.back().second));
    open.pop_back();
  }
  if (at) (*at)[end] = out.size();
}

std::string join(const Canon& c, std::size_t from, std::size_t to) {
  std::string s;
  for (std::size_t i = from; i < to && i < c.size(); ++i) {
    if (!s.empty()) s += ' ';
    s += c[i];
  }
  return s;
}

// Words after which a ! is a negation rather than a macro call: in if !(a) the parentheses hold
// ordinary code that is still searched, in name!(a) they do not.
bool is_expression_keyword(std::string_view w) {
  static const char* const words[] = {"if", "while", "match", "return", "in", "else",
                                      "break", "let", "mut", "yield", "move"};
  for (const char* k : words) {
    if (w == k) return true;
  }
  return false;
}

// Words that may stand between the visibility and fn. The string of extern "C" is no identifier
// and is handled in definition_at.
bool is_mark(const Token& t) {
  return t.is_ident("const") || t.is_ident("async") || t.is_ident("unsafe") ||
         t.is_ident("safe") || t.is_ident("default") || t.is_ident("extern");
}

// Slots of the file's table. begin to end covers whole trees, which sub_table relies on when it
// shifts the group ends.
struct Found {
  std::uint32_t begin;  // first token of the definition (its attributes)
  std::uint32_t end;    // one past its body
  std::uint32_t name;
};

class Scanner {
 public:
  explicit Scanner(const TokenTable& t) : t_(t) {}

  // Every definition with a body, in any scope that is not a macro's or an
  // attribute's tokens. Scopes are worked off a list, not recursively.
  std::vector<Found> find_all() {
    std::vector<Found> found;
    // Slot ranges still to be searched, beginning with the whole file. Bodies of definitions are
    // pushed too, so a function inside another is checked on its own as well as within its parent.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> scopes{{0, t_.size()}};
    std::vector<std::uint32_t> kids;
    while (!scopes.empty()) {
      auto [begin, end] = scopes.back();
      scopes.pop_back();
      kids.clear();
      // Gathers the first slot of each tree in this scope by jumping from a group to its end. The
      // max keeps the walk moving forward even if an end did not lie beyond its own slot.
      for (std::uint32_t i = begin; i < end; i = std::max(t_[i].end, i + 1)) kids.push_back(i);
      for (std::size_t k = 0; k < kids.size(); ++k) {
        const Token& tok = t_[kids[k]];
        if (tok.is_group()) {
          if (!opaque_group(kids, k) && tok.end > kids[k] + 1) {
            scopes.push_back({kids[k] + 1, tok.end});
          }
        } else if (tok.is_ident("fn")) {
          Found f;
          if (definition_at(kids, k, &f)) found.push_back(f);
        }
      }
    }
    // The scope list works as a stack, so later scopes come off first; sorting puts the
    // definitions back in source order.
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.begin < b.begin; });
    return found;
  }

 private:
  const Token* kid(const std::vector<std::uint32_t>& kids, std::size_t k, long off) const {
    long j = static_cast<long>(k) + off;
    if (j < 0 || j >= static_cast<long>(kids.size())) return nullptr;
    return &t_[kids[static_cast<std::size_t>(j)]];
  }

  // Attribute brackets and macro input hold no definitions of their own.
  bool opaque_group(const std::vector<std::uint32_t>& kids, std::size_t k) const {
    const Token& g = t_[kids[k]];
    const Token* p1 = kid(kids, k, -1);
    const Token* p2 = kid(kids, k, -2);
    const Token* p3 = kid(kids, k, -3);
    if (g.is_group(Delimiter::Bracket) && p1 &&
        (p1->is_punct('#') || (p1->is_punct('!') && p2 && p2->is_punct('#')))) {
      return true;
    }
    // name!(...), path::name![...]
    if (p1 && p1->is_punct('!') && p2 && p2->is_ident() && !is_expression_keyword(p2->text)) {
      return true;
    }
    // macro_rules! name { ... }
    if (p1 && p1->is_ident() && p2 && p2->is_punct('!') && p3 && p3->is_ident("macro_rules")) {
      return true;
    }
    return false;
  }

  bool is_close_angle(const std::vector<std::uint32_t>& kids, std::size_t k) const {
    const Token* p = kid(kids, k, -1);
    // The `>` of `->` closes nothing.
    return t_[kids[k]].is_punct('>') && !(p && p->is_punct('-') && p->joint);
  }

  bool definition_at(const std::vector<std::uint32_t>& kids, std::size_t k, Found* f) const {
    const Token* name = kid(kids, k, 1);
    if (!name || !name->is_ident()) return false;  // `fn(u8)` is a type
    std::size_t j = k + 2;
    if (j < kids.size() && t_[kids[j]].is_punct('<')) {
      int depth = 0;
      // Skips the generic parameters. In fn f<F: Fn() -> u8>(g: F) the arrow's > is passed over,
      // so depth reaches 0 at the > before the parentheses; a list that never closes runs j off
      // the end and the check below refuses it.
      for (; j < kids.size(); ++j) {
        if (t_[kids[j]].is_punct('<')) ++depth;
        if (is_close_angle(kids, j) && --depth == 0) break;
      }
      ++j;
    }
    if (j >= kids.size() || !t_[kids[j]].is_group(Delimiter::Parenthesis)) return false;
    int depth = 0;
    std::size_t body = kids.size();
    // Looks for the body after the parameters. Semicolons and braces count at angle depth zero, so
    // the brace in -> A<{ N }> is not taken for the body, and the ; of an array type is hidden
    // inside its bracket group. A ; reached first means a declaration without a body.
    for (++j; j < kids.size(); ++j) {
      const Token& t = t_[kids[j]];
      if (t.is_punct('<')) ++depth;
      if (is_close_angle(kids, j)) --depth;
      if (depth <= 0 && t.is_punct(';')) return false;
      if (depth <= 0 && t.is_group(Delimiter::Brace)) {
        body = j;
        break;
      }
    }
    if (body == kids.size()) return false;

    std::size_t b = k;
    // Walks back from fn over what belongs to the definition. With #[a] pub(crate) unsafe extern
    // "C" fn f() {} the fn is sibling 7: the literal and extern take b to 5, unsafe to 4, the
    // visibility to 2 and the attribute to 0.
    while (b > 0) {
      const Token& p = t_[kids[b - 1]];
      if (is_mark(p)) {
        --b;
      } else if (p.is_literal() && b >= 2 && t_[kids[b - 2]].is_ident("extern")) {
        b -= 2;
      } else {
        break;
      }
    }
    if (b >= 2 && t_[kids[b - 1]].is_group(Delimiter::Parenthesis) &&
        t_[kids[b - 2]].is_ident("pub")) {
      b -= 2;
    } else if (b >= 1 && t_[kids[b - 1]].is_ident("pub")) {
      b -= 1;
    }
    while (b >= 2 && t_[kids[b - 1]].is_group(Delimiter::Bracket) &&
           t_[kids[b - 2]].is_punct('#')) {
      b -= 2;
    }
    f->begin = kids[b];
    f->end = t_[kids[body]].end;
    f->name = kids[k + 1];
    return true;
  }

  const TokenTable& t_;
};

// Ends are absolute slots, so they shift by begin: a group ending at 15 in a range from 10 ends at
// 5 in the copy. Spans are left as they were, which lets describe_span match a reported span to
// its token.
TokenTable sub_table(const TokenTable& t, std::uint32_t begin, std::uint32_t end) {
  TokenTable sub;
  sub.tokens.assign(t.tokens.begin() + begin, t.tokens.begin() + end);
  for (Token& tok : sub.tokens) tok.end -= begin;
  return sub;
}

// Canonical text of the expansion's output, or a description of what makes
// the records malformed.
bool canon_output(const TokenTable& item, const std::vector<OutRecord>& records,
                  const std::string& text, std::uint32_t span_count, Canon& out,
                  std::string* problem) {
  std::vector<Delimiter> open;
  auto text_of = [&](const OutRecord& r, std::string_view* s) {
    // Comparing the length with what remains after the offset avoids adding the two, a sum that
    // could wrap around.
    if (r.text_offset > text.size() || r.text_length > text.size() - r.text_offset) return false;
    *s = std::string_view(text).substr(r.text_offset, r.text_length);
    return true;
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    const OutRecord& r = records[i];
    std::string_view s;
    if (r.kind != OutKind::Copy && r.kind != OutKind::GroupClose && r.span >= span_count) {
      *problem = "record " + std::to_string(i) + " has span " + std::to_string(r.span) +
                 " beyond the span table";
      return false;
    }
    switch (r.kind) {
      case OutKind::Copy:
        // Copy stands for a single leaf. Groups have to come as GroupOpen and GroupClose records,
        // since copying one slot could not bring its content along.
        if (r.token >= item.size() || item[r.token].is_group()) {
          *problem = "record " + std::to_string(i) + " copies token " + std::to_string(r.token) +
                     ", which is no leaf of the item";
          return false;
        }
        out.push_back(leaf_text(item[r.token]));
        break;
      case OutKind::Ident:
      case OutKind::Parsed:
        if (!text_of(r, &s)) {
          *problem = "record " + std::to_string(i) + " has text outside the buffer";
          return false;
        }
        out.push_back(std::string(s));
        break;
      case OutKind::String:
        if (!text_of(r, &s)) {
          *problem = "record " + std::to_string(i) + " has text outside the buffer";
          return false;
        }
        out.push_back("\"" + std::string(s) + "\"");
        break;
      case OutKind::Punct:
        out.push_back(punct_text(r.punct, r.joint));
        break;
      case OutKind::GroupOpen:
        out.push_back(opener(r.delim));
        open.push_back(r.delim);
        break;
      case OutKind::GroupClose:
        if (open.empty()) {
          *problem = "record " + std::to_string(i) + " closes a group that is not open";
          return false;
        }
        out.push_back(closer(open.back()));
        open.pop_back();
        break;
      default:
        *problem = "record " + std::to_string(i) + " has an unknown kind";
        return false;
    }
  }
  if (!open.empty()) {
    *problem = "output leaves a group open";
    return false;
  }
  return true;
}

// The item's token that carries `span`, with what precedes it, for
// locating a reported error.
std::string describe_span(const TokenTable& item, qx::SpanId span) {
  if (span == qx::kCallSite) return "at the end of the item";
  // Canonical text of the item, remembering where each token starts.
  Canon canon;
  std::vector<std::size_t> at(item.size() + 1, 0);
  canon_range(item, 0, item.size(), canon, &at);
  for (std::uint32_t i = 0; i < item.size(); ++i) {
    const Token& t = item[i];
    if (t.span != span && t.span_close != span && t.span_whole != span) continue;
    std::size_t pos = at[i];
    std::string what = canon[pos];
    if (t.is_group() && t.span_close == span && t.span != span) {
      // The closing delimiter: the end of the group's content.
      pos = at[t.end] - 1;
      what = canon[pos];
    }
    std::size_t from = pos >= 8 ? pos - 8 : 0;
    return "at `" + what + "` (after `" + join(canon, from, pos) + "`)";
  }
  return "at a span that is not the item's";
}

// Both sides as the printer may validly rewrite them: generic parameters
// with lifetimes first and no trailing comma, `<>` and a bare `where`
// before the body dropped.
Canon normalized(const Canon& c) {
  // Both fn f<T, 'a, >(x) and fn f<'a, T>(x) come out as the second form: the split gives T, 'a
  // and an empty piece, the empty one goes, and lifetimes move ahead.
  Canon out;
  int group_depth = 0;
  std::size_t i = 0;
  auto is_open = [](const std::string& s) { return s == "(" || s == "[" || s == "{" || s == "\xe2\x9f\xa6"; };
  auto is_close = [](const std::string& s) { return s == ")" || s == "]" || s == "}" || s == "\xe2\x9f\xa7"; };
  bool seen_fn = false;
  bool seen_params = false;
  for (; i < c.size(); ++i) {
    const std::string& s = c[i];
    if (group_depth == 0 && !seen_fn && s == "fn") {
      seen_fn = true;
      out.push_back(s);
      if (i + 1 < c.size()) out.push_back(c[++i]);
      if (i + 1 < c.size() && c[i + 1] == "<") {
        // Split the parameters at depth one.
        std::vector<Canon> params(1);
        int angle = 0, groups = 0;
        std::size_t j = i + 1;
        for (; j < c.size(); ++j) {
          const std::string& t = c[j];
          bool arrow = t == ">" && j > 0 && c[j - 1] == "-~";
          if (is_open(t)) ++groups;
          if (is_close(t)) --groups;
          if (groups == 0 && (t == "<" || t == "<~")) {
            // The outermost < is not stored in a parameter; the matching > ends the loop before it
            // is stored either, and both are written anew below.
            if (++angle == 1) continue;
          }
          if (groups == 0 && (t == ">" || t == ">~") && !arrow) {
            if (--angle == 0) break;
          }
          if (groups == 0 && angle == 1 && t == ",") {
            params.emplace_back();
            continue;
          }
          params.back().push_back(t);
        }
        // A trailing comma leaves an empty last piece. It has to go before the partition, which
        // reads p[0].
        params.erase(std::remove_if(params.begin(), params.end(),
                                    [](const Canon& p) { return p.empty(); }),
                     params.end());
        // The order within the lifetimes and within the rest is kept, so any other reordering by
        // the printer still shows as a difference.
        std::stable_partition(params.begin(), params.end(),
                              [](const Canon& p) { return p[0] == "'~"; });
        if (!params.empty()) {
          out.push_back("<");
          for (std::size_t p = 0; p < params.size(); ++p) {
            if (p) out.push_back(",");
            out.insert(out.end(), params[p].begin(), params[p].end());
          }
          out.push_back(">");
        }
        // Leaves i on the closing >, which the loop's increment then steps over; if the list never
        // closed, j is the size and the loop ends.
        i = j;
      }
      continue;
    }
    if (group_depth == 0 && seen_fn && s == "(") seen_params = true;
    if (group_depth == 0 && seen_params && s == "where" && i + 1 < c.size() && c[i + 1] == "{") {
      continue;
    }
    if (is_open(s)) ++group_depth;
    if (is_close(s)) --group_depth;
    out.push_back(s);
  }
  return out;
}

// Built as an aggregate in qxc_check_file, so the order of the fields matters there. Each check()
// that returns adds one to functions and then either one to passed or one line to failures.
struct Checker {
  const TokenTable& file;
  std::uint32_t span_count;
  std::string failures;
  std::uint32_t functions = 0;
  std::uint32_t passed = 0;

  // Records one failure as a line: name, message, where (tab-separated).
  void fail(const TokenTable& file_table, const Found& f, std::string msg,
            std::string where = {}) {
    // Tabs and newlines separate the fields and lines of the report, so any inside the message
    // would break it up.
    for (std::string* s : {&msg, &where}) {
      for (char& ch : *s) {
        if (ch == '\n' || ch == '\t') ch = ' ';
      }
    }
    failures.append(file_table[f.name].text);
    failures += '\t';
    failures += msg;
    failures += '\t';
    failures += where;
    failures += '\n';
  }

  void check(const Found& f) {
    ++functions;
    TokenTable item = sub_table(file, f.begin, f.end);
    TokenTable args;
    Token probe;
    probe.kind = qx::TokenKind::Ident;
    probe.text = kProbe;
    probe.end = 1;
    args.tokens.push_back(probe);

    qx::TokenBuilder builder;
    try {
      qx::expand_corresponds(args, item, builder);
    } catch (const std::exception& e) {
      fail(file, f, std::string("internal failure: ") + e.what());
      return;
    } catch (...) {
      fail(file, f, "internal failure");
      return;
    }
    const auto& records = builder.records();

    // A rejection: `::core::compile_error!{"message"}`.
    for (std::size_t i = 0; i < records.size() && i < 8; ++i) {
      const OutRecord& r = records[i];
      if (r.kind == OutKind::Ident &&
          std::string_view(builder.text()).substr(r.text_offset, r.text_length) == "compile_error") {
        std::string msg = "rejected";
        for (const OutRecord& s : records) {
          if (s.kind == OutKind::String) {
            msg = std::string(std::string_view(builder.text()).substr(s.text_offset, s.text_length));
            break;
          }
        }
        fail(file, f, msg, describe_span(item, records[0].span));
        return;
      }
    }

    Canon got;
    std::string problem;
    if (!canon_output(item, records, builder.text(), span_count, got, &problem)) {
      fail(file, f, "malformed output: " + problem);
      return;
    }

    Canon expected;
    // Slot after the item's own leading attributes. For #[a] #[b] fn it goes 0, 3, 6; those
    // attributes are expected first, then the added ones, then the rest.
    std::uint32_t attrs_end = 0;
    while (attrs_end < item.size() && item[attrs_end].is_punct('#') &&
           attrs_end + 1 < item.size() && item[attrs_end + 1].is_group(Delimiter::Bracket)) {
      attrs_end = item[attrs_end + 1].end;
    }
    canon_range(item, 0, attrs_end, expected);
    const std::string line = std::string("\"This corresponds to [`") + std::string(kProbe) +
                             "`](https://" QX_MANUAL_HOST "/docs/manmaster/man3/" +
                             std::string(kProbe) + ".html).\"";
    for (const char* s : {"#", "[", "doc", "=", "\"\"", "]", "#", "[", "doc", "="}) {
      expected.push_back(s);
    }
    expected.push_back(line);
    expected.push_back("]");
    // A function that already bears the probe's name, raw or not, gets no alias attribute.
    std::string_view own = file[f.name].text;
    if (own.substr(0, 2) == "r#") own.remove_prefix(2);
    if (own != kProbe) {
      for (const char* s : {"#", "[", "doc", "(", "alias", "="}) expected.push_back(s);
      expected.push_back("\"" + std::string(kProbe) + "\"");
      expected.push_back(")");
      expected.push_back("]");
    }
    canon_range(item, attrs_end, item.size(), expected);

    // Normalising is tried only when the plain texts differ. The report below uses the plain
    // texts, so the first difference it shows can be a permitted rewrite that comes before the
    // real one.
    if (got == expected || normalized(got) == normalized(expected)) {
      ++passed;
      return;
    }
    std::size_t d = 0;
    while (d < got.size() && d < expected.size() && got[d] == expected[d]) ++d;
    std::size_t from = d >= 5 ? d - 5 : 0;
    fail(file, f, "output differs from the input",
         "at token " + std::to_string(d) + ": expected `" + join(expected, from, d + 6) +
             "`, got `" + join(got, from, d + 6) + "`");
  }
};

struct ReportStorage {
  std::string failures;
};

}  // namespace

extern "C" int qxc_check_file(const qx_in_token* tokens, uint32_t length, const char* text,
                              size_t text_length, uint32_t span_count, qxc_report* out) {
  *out = qxc_report{0, 0, nullptr, 0, nullptr};
  try {
    if (!qx::texts_in_range(tokens, length, text_length)) return 1;
    TokenTable file = qx::table_from_abi(tokens, length, text);
    Checker checker{file, span_count, {}, 0, 0};
    // The scanner is a temporary, but find_all returns its vector by value, so the loop does not
    // depend on it.
    for (const Found& f : Scanner(file).find_all()) checker.check(f);
    // The text moves to the heap before its address is taken: a short string can keep its
    // characters inside the object, so a pointer into checker.failures could dangle after the
    // return.
    auto* storage = new ReportStorage{std::move(checker.failures)};
    out->functions = checker.functions;
    out->passed = checker.passed;
    out->failures = storage->failures.data();
    out->failures_length = storage->failures.size();
    out->owner = storage;
    return 0;
  } catch (...) {
    return 1;
  }
}

extern "C" void qxc_report_free(qxc_report* report) {
  // Invalidates failures. owner is reset afterwards, so a second call deletes a null pointer,
  // which does nothing.
  delete static_cast<ReportStorage*>(report->owner);
  *report = qxc_report{0, 0, nullptr, 0, nullptr};
}

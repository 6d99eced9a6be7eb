/*
 * Lexes a source, runs one grammar function over its tokens and condenses the result into an
 * Outcome, which accepted() and rejected() then compare with a test's expectation. run_grammar
 * turns span ids into byte offsets by way of the lexer's span list. It hands the Lexed on in the
 * Outcome, because the checks still need its source and spans to word a failure. The helpers at
 * the top only build that wording, cutting long sources short.
 */
#include "support/parse_outcome.hpp"

#include "parse/function.hpp"

namespace qx::test {

namespace {

// At most `max` bytes of `text`, cut at a character boundary.
std::string_view head(std::string_view text, std::size_t max) {
  // This return also keeps `text[max]` below in range. Cutting `a⟦` at 2 would split the mark, so
  // the loop backs up to 1.
  if (text.size() <= max) return text;
  while (max > 0 && (static_cast<unsigned char>(text[max]) & 0xc0) == 0x80) --max;
  return text.substr(0, max);
}

// Long generated inputs are cut so a failure stays readable.
std::string snippet(std::string_view src) {
  const std::string_view shown = head(src, 120);
  std::string out = "`" + std::string(shown) + "`";
  if (shown.size() < src.size()) out += "... (" + std::to_string(src.size()) + " bytes)";
  return out;
}

std::string position(int at) {
  return at == kCallSiteAt ? std::string("the call site") : "byte " + std::to_string(at);
}

std::string reported(const Outcome& o) {
  std::string out = "\"" + o.message + "\" at " + position(o.at);
  if (o.at != kCallSiteAt) {
    out += " (`" + o.lexed->text_of(o.start) + "`, length " + std::to_string(o.length) + ")";
  }
  return out;
}

}  // namespace

Outcome run_grammar(std::string_view src, const Grammar& grammar, Scope scope) {
  std::shared_ptr<Lexed> lexed = lex(src);
  Outcome out;
  // Set before the early return below, since a failed check reads source() through this pointer.
  out.lexed = lexed;
  const TokenTable& table = lexed->table;
  Cursor c = Cursor::top(table);
  if (scope == Scope::BraceContent) {
    // The group must span the whole table: `{} x` fails because the group's end is 1 and the table
    // has 2 slots. The size test comes first so that slot 0 is read only if it exists.
    if (table.size() == 0 || !table[0].is_group(Delimiter::Brace) ||
        table[0].end != table.size()) {
      ADD_FAILURE() << "not one brace group: " << snippet(src);
      return out;
    }
    c = Cursor::content_of(table, 0);
  }
  Parser p(table);
  // report_leftover() runs only after the grammar succeeded.
  out.ok = grammar(p, c) && p.report_leftover();
  if (!c.eof()) out.stop = static_cast<int>(lexed->spans[c.peek()->span].begin);
  if (p.failed()) {
    const ParseError& e = *p.error();
    out.messages = e.messages.size();
    if (!e.messages.empty()) {
      const Message& m = e.messages[0];
      out.message = m.text;
      out.start = m.start;
      out.end = m.end;
      if (m.start != kCallSite && m.start < lexed->spans.size()) {
        const ByteRange& r = lexed->spans[m.start];
        out.at = static_cast<int>(r.begin);
        out.length = static_cast<int>(r.end - r.begin);
      }
    }
  }
  return out;
}

::testing::AssertionResult accepted(const Outcome& o, int stop) {
  if (!o.ok) {
    return ::testing::AssertionFailure()
           << snippet(o.source()) << " rejected: "
           << (o.messages ? reported(o) : std::string("(no message)"));
  }
  if (o.stop != stop) {
    auto fail = ::testing::AssertionFailure() << snippet(o.source()) << " stopped at ";
    if (o.stop == kToEnd) {
      fail << "the end";
    } else {
      fail << "byte " << o.stop << " (`" << head(o.source().substr(o.stop), 20) << "`)";
    }
    // kToEnd and kCallSiteAt are both -1, so position() would print "the call site" for a stop at
    // the end.
    return fail << ", expected " << (stop == kToEnd ? "the end" : position(stop));
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult rejected(const Outcome& o, std::string_view message, int at,
                                    int length) {
  const std::string expected = "\"" + std::string(message) + "\" at " + position(at);
  if (o.ok) {
    return ::testing::AssertionFailure()
           << snippet(o.source()) << " accepted, expected " << expected;
  }
  bool same = o.messages == 1 && o.message == message;
  if (at == kCallSiteAt) {
    same = same && o.start == kCallSite;
  } else if (same) {
    same = o.start != kCallSite && o.at == at;
    if (same && length == kTokenLength) {
      // span_at() gives the first span made at that offset. For a group that is its opening
      // delimiter, not the whole group, which begins at the same byte.
      same = o.start == o.lexed->span_at(static_cast<std::size_t>(at));
    } else if (same && length != kAnyLength) {
      same = o.length == length;
    }
  }
  if (same) return ::testing::AssertionSuccess();
  auto fail = ::testing::AssertionFailure() << snippet(o.source()) << " reported "
                                            << reported(o);
  if (o.messages != 1) fail << " (" << o.messages << " messages)";
  fail << ", expected " << expected;
  if (at != kCallSiteAt && length == kTokenLength) fail << ", the token there";
  if (at != kCallSiteAt && length >= 0) fail << ", length " << length;
  return fail;
}

bool parse_definition(Parser& p, Cursor& c) {
  FunctionDefinition f;
  return parse_function_definition(p, c, &f);
}

std::string repeat(std::string_view s, int n) {
  std::string out;
  // A negative `n` counts as zero; cast unchanged it would ask for an enormous reserve.
  out.reserve(s.size() * static_cast<std::size_t>(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace qx::test

#include "parse/function.hpp"

#include "parse/items_internal.hpp"
#include "parse/patterns.hpp"
#include "parse/statements.hpp"
#include "parse/types.hpp"

namespace qx {

namespace {

bool parse_name(Parser& p, Cursor& c, std::uint32_t* name) {
  const Token* t = c.peek();
  if (!t || !t->is_ident()) return p.fail(c, "expected identifier");
  if (is_reserved_word(t->text)) {
    return p.fail(c, expected_found_keyword("identifier", t->text));
  }
  *name = c.pos();
  c.bump();
  return true;
}

// Index of the `self` of a receiver starting at the cursor, if one does:
// `self`, `mut self`, `&self`, `&mut self`, `&'a self`, `&'a mut self`.
bool receiver_self(const Cursor& c, unsigned* self_at) {
  unsigned n = 0;
  if (c.is_punct('&', n)) {
    ++n;
    if (c.is_lifetime(n)) n += 2;
  }
  if (c.is_ident("mut", n)) ++n;
  if (!c.is_ident("self", n)) return false;
  // `self::x` and `self.x` are no receivers (patterns can not be them
  // either, but stay exact).
  if (c.is_op("::", n + 1)) return false;
  *self_at = n;
  return true;
}

}  // namespace

bool parse_fn_params(Parser& p, Cursor content) {
  bool first = true;
  bool receiver_seen = false;
  while (!content.eof()) {
    if (!parse_outer_attributes(p, content, nullptr)) return false;
    bool variadic = false;
    unsigned self_at = 0;
    if (receiver_self(content, &self_at)) {
      std::uint32_t self_index = content.index(self_at);
      if (!first) {
        return p.fail_at(self_index, receiver_seen
                                         ? "unexpected second method receiver"
                                         : "unexpected method receiver");
      }
      receiver_seen = true;
      content.bump(self_at + 1);
      if (content.eat_punct(':')) {
        if (!parse_type(p, content)) return false;
      }
    } else if (content.is_op("...")) {
      content.bump(3);
      variadic = true;
    } else {
      if (!parse_pattern(p, content, PatternAlt::No)) return false;
      if (!p.expect_punct(content, ':')) return false;
      if (content.is_op("...")) {
        content.bump(3);
        variadic = true;
      } else if (!parse_type(p, content)) {
        return false;
      }
    }
    first = false;
    if (content.eof()) break;
    if (variadic) {
      // The variadic ends the list: one comma may follow, the rest is left
      // for the leftover check.
      if (!content.is_punct(',')) return p.fail_covering(content, "expected `,`");
      content.bump();
      break;
    }
    if (!content.eat_punct(',')) break;
  }
  p.note_leftover(content);
  return true;
}

bool parse_function_definition(Parser& p, Cursor c, FunctionDefinition* out) {
  // An item handed over as one `$i:item` fragment.
  c.enter_sole_invisible();

  if (!parse_outer_attributes(p, c, &out->attributes)) return false;
  if (!parse_visibility(p, c, &out->visibility)) return false;

  out->sig_begin = c.pos();
  c.eat_ident("const");
  c.eat_ident("async");
  c.eat_ident("unsafe");
  if (c.eat_ident("extern")) {
    // A `$abi:literal` fragment counts, as it does for nested items.
    if (items::at_abi(c)) c.bump();
  }
  if (!p.expect_keyword(c, "fn")) return false;
  if (!parse_name(p, c, &out->name)) return false;
  if (!parse_generic_params(p, c, &out->generics)) return false;

  if (!c.is_group(Delimiter::Parenthesis)) {
    return p.fail(c, "expected parentheses");
  }
  out->params = c.pos();
  if (!parse_fn_params(p, c.enter())) return false;
  c.bump();

  if (c.is_op("->")) {
    out->has_return = true;
    out->ret_begin = c.pos();
    c.bump(2);
    if (!parse_return_type(p, c)) return false;
    out->ret_end = c.pos();
  }
  if (!parse_where_clause(p, c, &out->where_clause)) return false;

  // A `$b:block` fragment stands for its brace group.
  std::uint32_t body = 0;
  const Token* braces = c.peek_unwrapped(0, &body);
  if (!braces || !braces->is_group(Delimiter::Brace)) {
    return p.fail(c, "expected curly braces");
  }
  out->body = body;
  Cursor content = Cursor::content_of(p.table(), body);
  if (!parse_inner_attributes(p, content, &out->attributes)) return false;
  out->stmts_begin = content.pos();
  if (!parse_statements(p, content)) return false;
  p.note_leftover(content);
  c.bump();

  if (!p.report_leftover()) return false;
  c.skip_empty_invisible();
  if (!c.eof()) return p.fail_covering(c, "unexpected token");
  return true;
}

}  // namespace qx

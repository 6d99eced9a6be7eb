/*
 * Checks Rust items and moves the cursor past them, recording nothing about them. parse_items
 * repeats parse_item until its scope is used up. parse_item reads attributes and visibility, has
 * classify find the kind by lookahead alone, steps over the leading marks and hands over to the
 * reader for that kind. Module and extern bodies come back through parse_item_body, so items nest
 * to the depth that NestingGuard permits. at_item_start relies on the same classify, which keeps
 * the test and the parse in step.
 */
#include "parse/items.hpp"

#include "parse/attributes.hpp"
#include "parse/generics.hpp"
#include "parse/items_internal.hpp"
#include "parse/visibility.hpp"

namespace qx {

namespace items {

bool at_name(const Cursor& c, unsigned n) {
  const Token* t = c.peek(n);
  // A raw identifier passes whatever its word is, so `r#fn` is a name while `fn` and `_` are not.
  return t && t->is_ident() && (t->raw || (t->text != "_" && !is_keyword(t->text)));
}

bool parse_name(Parser& p, Cursor& c, bool allow_underscore) {
  const Token* t = c.peek();
  if (!t || !t->is_ident()) return p.fail(c, "expected identifier");
  if (at_name(c) || (allow_underscore && t->text == "_")) {
    c.bump();
    return true;
  }
  return p.fail(c, expected_found_keyword("identifier", t->text));
}

bool at_abi(const Cursor& c, unsigned n) {
  // Looks through invisible groups, yet a wrapped literal is still one tree, so callers pass it
  // with one step. `"C"` and `r"C"` count; a number or a character does not.
  const Token* t = c.peek_unwrapped(n);
  if (!t) return false;
  std::string_view s = t->text;
  return t->is_literal() && !s.empty() && (s[0] == '"' || s[0] == 'r');
}

bool parse_item_body(Parser& p, Cursor& c, ItemContext ctx) {
  if (!c.is_group(Delimiter::Brace)) return p.fail(c, "expected curly braces");
  Cursor content = c.enter();
  if (!parse_inner_attributes(p, content, nullptr)) return false;
  // Success means that the content was read to its end, so no leftover check is needed before c
  // steps over the whole group.
  if (!parse_items(p, content, ctx)) return false;
  c.bump();
  return true;
}

}  // namespace items

using namespace items;

namespace {

enum class Kind {
  // Macro invocations are None as well; parse_item tests for them separately.
  None,
  Fn,
  Const,
  Static,
  TypeAlias,
  Struct,
  Enum,
  Union,
  Trait,
  Impl,
  Mod,
  Use,
  ExternCrate,
  ExternBlock,
  MacroRules,
  Macro,
};

struct ItemStart {
  // Set for None too, where parse_item uses it to place the error.
  Kind kind = Kind::None;
  unsigned marks = 0;  // trees before the item's keyword
};

// Words that may stand in front of an item's keyword: `const async unsafe
// extern "C" fn`, `unsafe auto trait`, `default impl`, `safe static`... The
// order is not checked; the compiler already has.
bool is_mark(const Token& t) {
  // `extern` is missing from the list because an ABI string may follow it; classify handles it.
  if (!t.is_ident() || t.raw) return false;
  std::string_view w = t.text;
  return w == "default" || w == "const" || w == "async" || w == "unsafe" ||
         w == "safe" || w == "auto" || w == "gen";
}

// `const` at n starts a constant (`const X: T`, `const _`, `const X<T>`),
// not a `const fn` or an inline const block.
bool const_item_at(const Cursor& c, unsigned n) {
  // The name alone does not decide; the token after it must be a lone `:`, a `<` or a `=`. So
  // `const X: u8` is a constant, while `const { 1 }` and `const fn f()` are not.
  if (!c.is_ident("_", n + 1) && !at_name(c, n + 1)) return false;
  return (c.is_punct(':', n + 2) && !c.is_op("::", n + 2)) ||
         c.is_punct('<', n + 2) || c.is_punct('=', n + 2);
}

// Only looks ahead and never moves the cursor. Example: `const unsafe extern "C" fn f()` passes
// `const`, `unsafe`, `extern` and the ABI, then meets `fn`, giving Fn with 4 marks.
ItemStart classify(const Cursor& c) {
  const Token* first = c.peek();
  if (!first || !first->is_ident()) return {};
  if (!first->raw) {
    std::string_view w = first->text;
    // `use || x` is a closure (nightly).
    if (w == "use" && !c.is_punct('|', 1)) return {Kind::Use, 0};
    if (w == "struct") return {Kind::Struct, 0};
    if (w == "enum") return {Kind::Enum, 0};
    if (w == "macro") return {Kind::Macro, 0};
    // `union` is a name everywhere else.
    if (w == "union" && at_name(c, 1)) return {Kind::Union, 0};
    if (w == "macro_rules" && c.is_punct('!', 1) && c.is_any_ident(2)) {
      return {Kind::MacroRules, 0};
    }
    // Has to be settled before the loop, which would take `extern` for a mark.
    if (w == "extern" && c.is_ident("crate", 1)) return {Kind::ExternCrate, 0};
  }
  unsigned n = 0;
  bool after_extern = false;
  for (;;) {
    const Token* t = c.peek(n);
    if (!t) break;
    // Asked before is_mark, which would step over the `const` of a constant as if a `fn` followed.
    if (t->is_ident("const") && const_item_at(c, n)) return {Kind::Const, n};
    if (t->is_ident("extern")) {
      ++n;
      if (at_abi(c, n)) ++n;
      after_extern = true;
      continue;
    }
    if (!is_mark(*t)) break;
    ++n;
    after_extern = false;
  }
  const Token* t = c.peek(n);
  if (!t) return {Kind::None, n};
  // Only a brace right after `extern` and its optional ABI opens an extern block: `unsafe extern
  // "C" {` is one with 3 marks, `unsafe {` is a plain block and gives None.
  if (t->is_group(Delimiter::Brace)) {
    return {after_extern ? Kind::ExternBlock : Kind::None, n};
  }
  if (!t->is_ident() || t->raw) return {Kind::None, n};
  std::string_view w = t->text;
  if (w == "fn") return {Kind::Fn, n};
  if (w == "impl") return {Kind::Impl, n};
  if (w == "trait") return {Kind::Trait, n};
  if (w == "mod") return {Kind::Mod, n};
  if (w == "type") return {Kind::TypeAlias, n};
  if (w == "static") {
    // `static || ..` and `static move || ..` are closures.
    if (c.is_punct('|', n + 1) || c.is_ident("move", n + 1)) return {Kind::None, n};
    return {Kind::Static, n};
  }
  return {Kind::None, n};
}

// Trees of the macro path in front of `!` and a delimited group, or 0.
unsigned macro_path_len(const Cursor& c) {
  // Counts trees: for `std::println!(x)` the path takes 0 to 3, `!` is at 4 and the group at 5, so
  // the result is 4. A path has at least one tree, which leaves 0 free to mean no macro.
  unsigned n = c.is_op("::") ? 2 : 0;
  for (;;) {
    const Token* t = c.peek(n);
    if (!t || !t->is_ident()) return 0;
    // `if !(x)`, `return !(x)`: keywords start no macro path.
    if (!t->raw && is_keyword(t->text) && !t->is_ident("self") &&
        !t->is_ident("super") && !t->is_ident("crate")) {
      return 0;
    }
    ++n;
    if (!c.is_op("::", n)) break;
    n += 2;
  }
  const Token* g = c.peek(n + 1);
  // The group must follow `!` directly, so `a != (b)` is no macro: a `=` stands between them.
  if (!c.is_punct('!', n) || !g || !g->is_group() || g->is_invisible()) return 0;
  return n;
}

bool skip_attributes(Cursor& c) {
  bool any = false;
  while (c.is_punct('#') && c.is_group(Delimiter::Bracket, 1)) {
    c.bump(2);
    any = true;
  }
  return any;
}

bool parse_macro_item(Parser& p, Cursor& c) {
  // Read before the invocation is consumed, since the lookahead starts at the path. Only the brace
  // form can do without a `;`.
  bool brace = c.is_group(Delimiter::Brace, macro_path_len(c) + 1);
  if (!parse_macro_invocation(p, c)) return false;
  return brace || p.expect_punct(c, ';');
}

bool parse_macro_rules(Parser& p, Cursor& c) {
  c.bump(2);  // `macro_rules` `!`
  if (!parse_name(p, c)) return false;
  const Token* g = c.peek();
  if (!g || !g->is_group() || g->is_invisible()) {
    return p.fail(c, "expected macro rules in delimiters");
  }
  bool brace = g->is_group(Delimiter::Brace);
  // The rules are passed over as one tree and not examined.
  c.bump();
  return brace || p.expect_punct(c, ';');
}

// Declarative macros 2.0: `macro m($x:expr) { .. }` or `macro m { rules }`.
bool parse_macro2(Parser& p, Cursor& c) {
  c.bump();
  if (!parse_name(p, c)) return false;
  if (c.is_group(Delimiter::Parenthesis)) c.bump();
  if (!c.is_group(Delimiter::Brace)) return p.fail(c, "expected curly braces");
  c.bump();
  return true;
}

bool parse_mod(Parser& p, Cursor& c) {
  c.bump();
  if (!parse_name(p, c)) return false;
  if (c.eat_punct(';')) return true;
  return parse_item_body(p, c, ItemContext::Module);
}

bool parse_extern_crate(Parser& p, Cursor& c) {
  c.bump(2);
  // `self` is a keyword that parse_name would refuse, so `extern crate self as x;` needs its own
  // case.
  if (c.is_ident("self")) {
    c.bump();
  } else if (!parse_name(p, c)) {
    return false;
  }
  if (c.eat_ident("as") && !parse_name(p, c, true)) return false;
  return p.expect_punct(c, ';');
}

// A segment of a use path: a name, a path keyword, `$crate`, or a `$p:path`
// fragment.
bool parse_use_segment(Parser& p, Cursor& c) {
  const Token* t = c.peek();
  // An invisible group is accepted as one segment without a look inside.
  if (t && (t->is_invisible() ||
            (t->is_ident() && (t->is_ident("self") || t->is_ident("super") ||
                               t->is_ident("crate") || t->is_ident("Self") ||
                               t->is_ident("$crate"))))) {
    c.bump();
    return true;
  }
  return parse_name(p, c);
}

bool parse_use_tree(Parser& p, Cursor& c);

bool parse_use_list(Parser& p, Cursor& c) {
  // Lists and trees call each other, as in `a::{b::{c}}`, so the depth is checked here.
  NestingGuard guard(p, c);
  if (!guard.ok()) return false;
  Cursor content = c.enter();
  while (!content.eof()) {
    if (!parse_use_tree(p, content)) return false;
    // A last entry without a comma ends here; after a trailing comma the loop condition ends it.
    if (content.eof()) break;
    if (!content.eat_punct(',')) return p.fail_covering(content, "expected `,`");
  }
  c.bump();
  return true;
}

// `a::b::{c, d as e, f::*, self}`, `::a`, `*`, `{}`, `x as _`.
bool parse_use_tree(Parser& p, Cursor& c) {
  c.eat_op("::");
  for (;;) {
    // `*` and a brace list finish the tree at once, so no `as` is read after them.
    if (c.eat_punct('*')) return true;
    if (c.is_group(Delimiter::Brace)) return parse_use_list(p, c);
    if (!parse_use_segment(p, c)) return false;
    if (!c.is_op("::")) break;
    // Another round must follow a `::`, so `use a::;` fails on the missing segment.
    c.bump(2);
  }
  if (c.eat_ident("as")) return parse_name(p, c, true);
  return true;
}

bool parse_use(Parser& p, Cursor& c) {
  c.bump();
  if (!parse_use_tree(p, c)) return false;
  return p.expect_punct(c, ';');
}

}  // namespace

bool at_macro_invocation(const Cursor& c) { return macro_path_len(c) != 0; }

bool parse_macro_invocation(Parser& p, Cursor& c) {
  unsigned n = macro_path_len(c);
  if (n == 0) return p.fail(c, "expected macro invocation");
  // Steps over the path, the `!` and the group, whose content is not read. A `;` after it is left
  // to the caller.
  c.bump(n + 2);
  return true;
}

bool at_item_start(const Cursor& at) {
  Cursor c = at;
  // An empty `$vis` fragment leaves an empty group in front; without this step it would be
  // examined in place of the item behind it.
  c.skip_empty_invisible();
  if (c.is_ident("pub")) return true;
  const Token* t = c.peek();
  if (t && t->is_invisible()) {
    // A `$vis` or `$i:item` fragment, maybe wrapped again by further macros.
    Cursor inner = c.enter();
    inner.enter_sole_invisible();
    // Attributes are skipped inside a fragment only. With a `#` at the cursor itself the answer is
    // false, so callers must get past attributes first.
    skip_attributes(inner);
    if (inner.is_ident("pub")) return true;
    return classify(inner).kind != Kind::None;
  }
  // False for a macro invocation, which has its own test, at_macro_invocation.
  return classify(c).kind != Kind::None;
}

bool parse_item(Parser& p, Cursor& c, ItemContext ctx) {
  NestingGuard guard(p, c);
  if (!guard.ok()) return false;
  if (!parse_outer_attributes(p, c, nullptr)) return false;
  if (!parse_visibility(p, c, nullptr)) return false;

  const Token* t = c.peek();
  // Visibility has to be read by now, because an invisible group still standing here is taken for
  // a complete item.
  if (t && t->is_invisible()) {
    // A whole `$i:item` fragment.
    Cursor content = c.enter();
    if (!parse_item(p, content, ctx)) return false;
    content.skip_empty_invisible();
    if (!content.eof()) return p.fail_covering(content, "unexpected token");
    c.bump();
    return true;
  }

  ItemStart s = classify(c);
  if (s.kind == Kind::None) {
    // Comes before the step over the marks, as the macro path must be matched from its first
    // token.
    if (at_macro_invocation(c)) return parse_macro_item(p, c);
    // Moves the error to the token that broke the sequence: `unsafe struct S` has one mark, so
    // "expected `fn`" points at `struct`.
    c.bump(s.marks);
    return p.fail(c, s.marks ? "expected `fn`" : "expected item");
  }
  // The readers start on the item's keyword. For an extern block the marks include `extern` and
  // its ABI, so the cursor is already on the brace.
  c.bump(s.marks);
  switch (s.kind) {
    case Kind::Fn: return parse_fn_item(p, c);
    case Kind::Const: return parse_const_item(p, c);
    case Kind::Static: return parse_static_item(p, c);
    case Kind::TypeAlias: return parse_type_alias_item(p, c);
    case Kind::Struct: return parse_struct_item(p, c);
    case Kind::Enum: return parse_enum_item(p, c);
    case Kind::Union: return parse_union_item(p, c);
    case Kind::Trait: return parse_trait_item(p, c);
    case Kind::Impl: return parse_impl_item(p, c);
    case Kind::Mod: return parse_mod(p, c);
    case Kind::Use: return parse_use(p, c);
    case Kind::ExternCrate: return parse_extern_crate(p, c);
    case Kind::ExternBlock: return parse_item_body(p, c, ItemContext::Extern);
    case Kind::MacroRules: return parse_macro_rules(p, c);
    case Kind::Macro: return parse_macro2(p, c);
    case Kind::None: break;
  }
  return p.fail(c, "expected item");
}

bool parse_items(Parser& p, Cursor& c, ItemContext ctx) {
  for (;;) {
    // Done before the end test, so that a scope holding nothing more than empty groups counts as
    // finished.
    c.skip_empty_invisible();
    if (c.eof()) return true;
    if (!parse_item(p, c, ctx)) return false;
  }
}

}  // namespace qx

/*
 * Writes a parsed function back as tokens, mainly by copying half-open slot ranges of the token
 * table into the builder. Attributes, visibility, signature and body are separate calls, so their
 * order is up to the caller. Source order is kept except among the generics.
 */
#include "print/function_printer.hpp"

namespace qx {

namespace {

void copy_group(const TokenTable& t, std::uint32_t group, TokenBuilder& out) {
  out.copy_range(t, group, t[group].end);
}

// Two passes put lifetimes first and keep the order within each kind. Each parameter brings its
// own comma, which the last one may lack: `<T, 'a>` copies `'a`, adds a comma because a type
// follows, then copies `T` with its comma, giving `<'a, T,>`.
void print_generics(const TokenTable& t, const Generics& g, TokenBuilder& out) {
  if (!g.present || g.params.empty()) return;
  out.copy(g.lt);
  bool lifetime_without_comma = false;
  bool any_lifetime = false;
  for (const GenericParam& param : g.params) {
    if (!param.lifetime) continue;
    out.copy_range(t, param.begin, param.end);
    if (param.has_comma) out.copy(param.comma);
    lifetime_without_comma = !param.has_comma;
    any_lifetime = true;
  }
  bool comma_due = any_lifetime && lifetime_without_comma;
  for (const GenericParam& param : g.params) {
    if (param.lifetime) continue;
    if (comma_due) {
      out.punct(',', false, kCallSite);
      comma_due = false;
    }
    out.copy_range(t, param.begin, param.end);
    if (param.has_comma) out.copy(param.comma);
  }
  out.copy(g.gt);
}

}  // namespace

void print_attribute(const TokenTable& t, const Attribute& a, TokenBuilder& out) {
  out.punct('#', false, t[a.pound].span);
  if (a.inner) out.punct('!', false, t[a.pound + 1].span);
  copy_group(t, a.bracket, out);
}

void print_visibility(const TokenTable& t, const Visibility& v, TokenBuilder& out) {
  out.copy_range(t, v.begin, v.end);
}

void print_signature(const TokenTable& t, const FunctionDefinition& f,
                     TokenBuilder& out) {
  out.copy_range(t, f.sig_begin, f.name + 1);
  print_generics(t, f.generics, out);
  copy_group(t, f.params, out);
  if (f.has_return) out.copy_range(t, f.ret_begin, f.ret_end);
  if (f.where_clause.present && f.where_clause.has_predicates) {
    out.copy_range(t, f.where_clause.begin, f.where_clause.end);
  }
}

void print_body(const TokenTable& t, const FunctionDefinition& f, TokenBuilder& out) {
  const Token& body = t[f.body];
  out.open(Delimiter::Brace, body.span_whole);
  for (const Attribute& a : f.attributes) {
    if (a.inner) print_attribute(t, a, out);
  }
  // The inner attributes are already printed, so stmts_begin has to lie past them or they would
  // appear twice.
  out.copy_range(t, f.stmts_begin, body.end);
  out.close();
}

}  // namespace qx

/* The one C interface between the Rust token-stream layer and the core.
 *
 * The Rust side flattens the attribute's two token streams into token tables
 * (see token/token.hpp for the layout rules) and calls qx_expand once per
 * expansion. The core answers with an output table, owned by the core until
 * the Rust side hands it back to qx_output_free. No C++ exception crosses
 * this boundary: an internal failure is reported through the status.
 */
#ifndef QUILLAX_ABI_H
#define QUILLAX_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { QX_IDENT = 0, QX_PUNCT = 1, QX_LITERAL = 2, QX_GROUP = 3 };
enum { QX_PAREN = 0, QX_BRACKET = 1, QX_BRACE = 2, QX_NONE = 3 };
enum { QX_FLAG_RAW = 1, QX_FLAG_JOINT = 2 };

typedef struct qx_in_token {
  uint8_t kind;      /* QX_IDENT .. QX_GROUP */
  uint8_t delim;     /* groups: QX_PAREN .. QX_NONE */
  uint8_t flags;     /* QX_FLAG_RAW, QX_FLAG_JOINT */
  uint8_t punct;     /* punctuation character */
  uint32_t text_offset; /* into qx_input.text: identifier as printed, literal source */
  uint32_t text_length;
  uint32_t span;       /* span index; groups: opening delimiter */
  uint32_t span_close; /* groups: closing delimiter */
  uint32_t span_whole; /* groups: whole group */
  uint32_t end;        /* index one past the tree's last descendant */
} qx_in_token;

typedef struct qx_input {
  const char* text;
  size_t text_length;
  const qx_in_token* args;
  uint32_t args_length;
  const qx_in_token* item;
  uint32_t item_length;
} qx_input;

enum {
  QX_OUT_COPY = 0,
  QX_OUT_IDENT = 1,
  QX_OUT_PUNCT = 2,
  QX_OUT_STRING = 3,
  QX_OUT_PARSED = 4,
  QX_OUT_OPEN = 5,
  QX_OUT_CLOSE = 6
};

typedef struct qx_out_record {
  uint8_t kind;  /* QX_OUT_* */
  uint8_t delim; /* QX_OUT_OPEN */
  uint8_t joint; /* QX_OUT_PUNCT */
  uint8_t punct; /* QX_OUT_PUNCT */
  uint32_t token; /* QX_OUT_COPY: index into the item table */
  uint32_t span;  /* span index (0 is the call site) */
  uint32_t text_offset;
  uint32_t text_length;
} qx_out_record;

typedef struct qx_output {
  const qx_out_record* records;
  size_t records_length;
  const char* text;
  size_t text_length;
  void* owner; /* core-side storage, released by qx_output_free */
} qx_output;

enum { QX_OK = 0, QX_INTERNAL_ERROR = 1 };

/* Expands one use of the attribute. On QX_OK `out` holds the result; on
 * QX_INTERNAL_ERROR `out->text` holds a description of the failure. Either
 * way `out` must be released with qx_output_free. */
int qx_expand(const qx_input* in, qx_output* out);

void qx_output_free(qx_output* out);

#ifdef __cplusplus
}
#endif

#endif

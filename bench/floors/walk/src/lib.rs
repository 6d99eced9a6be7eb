//! The floor of any attribute that must look at every token:
//! `#[corresponds(NAME)]` that visits every token tree of the item, builds
//! the stream anew from new tokens (each keeping its span) and puts the
//! three documentation attributes in front.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

#[proc_macro_attribute]
pub fn corresponds(args: TokenStream, item: TokenStream) -> TokenStream {
    let name = match args.into_iter().next() {
        Some(TokenTree::Ident(i)) => i.to_string(),
        _ => String::from("unnamed"),
    };
    let line = format!(
        "This corresponds to [`{0}`](https://www.quillax.org/docs/manmaster/man3/{0}.html).",
        name
    );
    let mut out: Vec<TokenTree> = Vec::new();
    doc_attribute(&mut out, vec![doc(), eq(), lit("")]);
    doc_attribute(&mut out, vec![doc(), eq(), lit(&line)]);
    let alias = vec![
        TokenTree::Ident(Ident::new("alias", Span::call_site())),
        eq(),
        lit(&name),
    ];
    doc_attribute(
        &mut out,
        vec![doc(), group(Delimiter::Parenthesis, alias.into_iter().collect())],
    );
    out.extend(rebuild(item));
    out.into_iter().collect()
}

fn rebuild(stream: TokenStream) -> TokenStream {
    stream
        .into_iter()
        .map(|tree| match tree {
            TokenTree::Group(g) => {
                let mut new = Group::new(g.delimiter(), rebuild(g.stream()));
                new.set_span(g.span());
                TokenTree::Group(new)
            }
            TokenTree::Ident(i) => {
                let text = i.to_string();
                let new = match text.strip_prefix("r#") {
                    Some(word) => Ident::new_raw(word, i.span()),
                    None => Ident::new(&text, i.span()),
                };
                TokenTree::Ident(new)
            }
            TokenTree::Punct(p) => {
                let mut new = Punct::new(p.as_char(), p.spacing());
                new.set_span(p.span());
                TokenTree::Punct(new)
            }
            TokenTree::Literal(l) => {
                // A literal can only be made anew from its kind and value;
                // reading its text is the look, the copy keeps its form.
                let _text = l.to_string();
                let mut new = l.clone();
                new.set_span(l.span());
                TokenTree::Literal(new)
            }
        })
        .collect()
}

fn doc() -> TokenTree {
    TokenTree::Ident(Ident::new("doc", Span::call_site()))
}

fn eq() -> TokenTree {
    TokenTree::Punct(Punct::new('=', Spacing::Alone))
}

fn lit(text: &str) -> TokenTree {
    TokenTree::Literal(Literal::string(text))
}

fn group(delim: Delimiter, inner: TokenStream) -> TokenTree {
    TokenTree::Group(Group::new(delim, inner))
}

fn doc_attribute(out: &mut Vec<TokenTree>, content: Vec<TokenTree>) {
    out.push(TokenTree::Punct(Punct::new('#', Spacing::Alone)));
    out.push(group(Delimiter::Bracket, content.into_iter().collect()));
}

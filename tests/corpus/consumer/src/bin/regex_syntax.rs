quillax_corpus_consumer::corpus_main!("regex-syntax", "/usr/share/cargo/registry/regex-syntax-*");

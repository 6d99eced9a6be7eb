quillax_corpus_consumer::corpus_main!("serde", "/usr/share/cargo/registry/serde-*");

quillax_corpus_consumer::corpus_main!("tokio", "/usr/share/cargo/registry/tokio-*");

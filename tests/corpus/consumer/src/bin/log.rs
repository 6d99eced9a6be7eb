quillax_corpus_consumer::corpus_main!("log", "/usr/share/cargo/registry/log-*");

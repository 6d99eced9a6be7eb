quillax_corpus_consumer::corpus_main!("memchr", "/usr/share/cargo/registry/memchr-*");

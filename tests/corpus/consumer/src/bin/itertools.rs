quillax_corpus_consumer::corpus_main!("itertools", "/usr/share/cargo/registry/itertools-*");

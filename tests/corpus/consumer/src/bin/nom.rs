quillax_corpus_consumer::corpus_main!("nom", "/usr/share/cargo/registry/nom-*");

//! Prints the counts that `check_corpus!` produced for one crate.

pub fn report(name: &str, files: usize, functions: usize, passed: usize, unlexed: &[&str]) {
    println!("{name}: {files} files, {functions} functions, {passed} passed");
    for f in unlexed {
        println!("  not lexed: {f}");
    }
}

/// One binary per corpus crate: a failing crate fails only its own build.
#[macro_export]
macro_rules! corpus_main {
    ($name:literal, $dir:literal) => {
        mod corpus {
            quillax_corpus_driver::check_corpus!($dir);
        }

        fn main() {
            quillax_corpus_consumer::report(
                $name,
                corpus::FILES,
                corpus::FUNCTIONS,
                corpus::PASSED,
                corpus::UNLEXED,
            );
        }
    };
}

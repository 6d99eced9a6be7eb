//! The floor of any attribute: `#[corresponds(NAME)]` that returns the item
//! unchanged.

use proc_macro::TokenStream;

#[proc_macro_attribute]
pub fn corresponds(_args: TokenStream, item: TokenStream) -> TokenStream {
    item
}

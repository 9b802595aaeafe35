// Secrets' buffers on pages kept out of the page file.
#pragma once

namespace holdrim::win {

// Gives the logic's secrets (logic/secret_text.h) a few pages locked in
// memory, where the system allows it (VirtualLock). A secret too large for
// them, or one more than they hold, goes on the heap, wiped all the same.
void keep_secrets_off_the_page_file();

}  // namespace holdrim::win

// The part of a thread's stack that it does not use, given back to the system.
// Under Wine every thread, the first one too, starts by zeroing the 960 KiB of
// its stack below where it starts, which makes them resident, though the
// program's threads use a few dozen KiB of that. Windows commits a stack as it
// grows and leaves next to nothing to give back.
#pragma once

namespace holdrim::win {

// Tells the system that the calling thread's stack below what it uses now
// (and a margin for what it calls meanwhile) holds nothing of interest: those
// pages stay committed, and the system may take them out of memory without
// writing them to the page file. Their content is then undefined: it may
// still be what was there, or zeros. This wipes nothing, so it is called
// only where the stack below holds nothing secret (as a thread starts); a
// secret is wiped where it lies (logic/secret_text.h). Where the system
// cannot do it nothing changes.
void give_back_unused_stack();

}  // namespace holdrim::win

#pragma once

namespace TVgc {

class SpinLock;

// The process-wide lock that serialises entries into the page heap, frame
// exits and the heap's destruction. Set up once per process before the first
// entry; later calls of initEntryLock do nothing.
void initEntryLock();
void resetEntryLock();
bool entryLockInitialized();
SpinLock& entryLock();

} // namespace TVgc

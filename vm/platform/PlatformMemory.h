#pragma once

#include <cstddef>
#include <cstdint>

// The memory primitives under the page heap. Sizes are in bytes, multiples of
// the 4096-byte page. Each answers success or failure and changes nothing
// else when it fails; none stops the process.
namespace TVgc {

// Reserves inaccessible address space at `address`, or anywhere near a
// randomised hint when `address` is null. A reservation the system places
// elsewhere than a required address is given back and answers null.
void* reserveMemory(void* address, size_t size);
// A page-aligned address between 0x1000000000 and 0x10fffff000.
uintptr_t randomAddressHint();
// The kernel accounting tag of the heap's memory: -1 (none) before release 9.
int vmTag();
// Makes a reserved range readable and writable; fresh pages read as zero.
bool commitMemory(void* address, size_t size);
// Gives the range's pages back and keeps it reserved and inaccessible.
bool decommitMemory(void* address, size_t size);
bool releaseMemory(void* address, size_t size);

// Page-aligned allocation from the C library, for heaps without virtual memory.
void* allocAligned(size_t size);
void freeAligned(void* pointer);

// Resident private pages of the whole process; 0 when the walk fails.
size_t privateResidentPages();

} // namespace TVgc

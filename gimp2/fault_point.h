#pragma once
// Places where a test build can make a run fail as an exhausted allocator or
// a faulty computation would: the end-to-end tests check that the error
// boundary and the image guard leave the image as it was. In the shipped
// plug-in these are empty.

#ifdef VILO_FAULT_INJECTION
// Throws std::bad_alloc when the environment variable VILO_FAULT names
// `where`; only the fault-injected test build reads it.
void fault_point(const char* where);
#else
inline void fault_point(const char*) {}
#endif

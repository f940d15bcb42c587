// String hash used to spread resource names over hash tables.
#ifndef COMMON_HASH_H_
#define COMMON_HASH_H_

// Returns a value in 0 to size - 1 (0 for an empty key); size must be at
// least 2.
unsigned long string_hash(const char *key, unsigned long size);

#endif  // COMMON_HASH_H_

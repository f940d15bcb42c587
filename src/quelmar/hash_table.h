// A hash table with a fixed number of buckets, each a list of key/value
// pairs in insertion order. The resource managers keep their textures and
// shaders in it under their file names. Inserting never checks for an
// existing key: a second entry under the same key sits behind the first
// and is never found.
//
// When the table is destroyed, the data destructor (if set) gets every
// distinct value of each bucket once; a value stored in two buckets is
// passed once per bucket.
#ifndef QUELMAR_HASH_TABLE_H_
#define QUELMAR_HASH_TABLE_H_

#include <list>
#include <string>
#include <vector>

#include "common/hash.h"

template <class KeyType, class ValType>
struct Pair {
	KeyType key;
	ValType val;
};

template <class KeyType, class ValType>
class HashTable {
public:
	// Maps a key to a bucket index below size.
	typedef unsigned int (*HashFunc)(const KeyType &key, unsigned long size);
	typedef void (*DataDestructor)(ValType val);

	// size empty buckets (at least one), no hash function, no destructor.
	explicit HashTable(unsigned long size = 101);
	~HashTable();

	HashTable(const HashTable &) = delete;
	HashTable &operator=(const HashTable &) = delete;

	void set_hash_function(HashFunc func) { hash_func = func; }
	// Null means the values are not destroyed with the table.
	void set_data_destructor(DataDestructor func) { data_destructor = func; }

	// Appends the pair to the end of its bucket.
	void insert(const KeyType &key, const ValType &val);
	// The first pair of the key's bucket whose key equals key, or null.
	Pair<KeyType, ValType> *find(const KeyType &key);

	unsigned long get_size() const { return size; }

private:
	unsigned long size;
	std::vector<std::list<Pair<KeyType, ValType> > > table;
	HashFunc hash_func;
	DataDestructor data_destructor;

	// Without a hash function every key lands in bucket 0; an index out of
	// range is wrapped rather than trusted.
	unsigned long bucket(const KeyType &key) const
	{
		return hash_func ? hash_func(key, size) % size : 0;
	}
};

template <class KeyType, class ValType>
HashTable<KeyType, ValType>::HashTable(unsigned long size)
	: size(size ? size : 1), table(this->size), hash_func(0), data_destructor(0)
{
}

template <class KeyType, class ValType>
HashTable<KeyType, ValType>::~HashTable()
{
	for(auto &list : table) {
		if(data_destructor) {
			std::vector<ValType> destroyed;
			for(auto &pair : list) {
				bool seen = false;
				for(const ValType &val : destroyed) {
					if(val == pair.val) {
						seen = true;
						break;
					}
				}
				if(!seen) {
					destroyed.push_back(pair.val);
					data_destructor(pair.val);
				}
			}
		}
		list.clear();
	}
}

template <class KeyType, class ValType>
void HashTable<KeyType, ValType>::insert(const KeyType &key, const ValType &val)
{
	table[bucket(key)].push_back(Pair<KeyType, ValType>{key, val});
}

template <class KeyType, class ValType>
Pair<KeyType, ValType> *HashTable<KeyType, ValType>::find(const KeyType &key)
{
	for(auto &pair : table[bucket(key)]) {
		if(pair.key == key) return &pair;
	}
	return 0;
}

// The hash function of the tables keyed by resource name.
inline unsigned int string_key_hash(const std::string &key, unsigned long size)
{
	return (unsigned int)string_hash(key.c_str(), size);
}

#endif  // QUELMAR_HASH_TABLE_H_

// The resource managers' hash table: lookups by key within and across
// buckets, and which values the data destructor sees.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quelmar/hash_table.h"

namespace {

typedef HashTable<std::string, int> Table;

std::vector<int> destroyed;

void record_destroy(int val)
{
	destroyed.push_back(val);
}

// Everything in one bucket, so that only the key comparison tells keys apart.
unsigned int one_bucket(const std::string &, unsigned long)
{
	return 0;
}

// The key's first character picks the bucket.
unsigned int by_first_char(const std::string &key, unsigned long size)
{
	return key.empty() ? 0 : (unsigned char)key[0] % size;
}

TEST(HashTableTest, FindsByWholeKey)
{
	for(Table::HashFunc func : {one_bucket, by_first_char, string_key_hash}) {
		Table table(101);
		table.set_hash_function(func);
		table.insert("ab", 1);
		table.insert("abc", 2);
		table.insert("b", 3);
		table.insert("ab", 4);  // behind the first "ab": never found

		ASSERT_TRUE(table.find("ab"));
		EXPECT_EQ(table.find("ab")->val, 1);
		EXPECT_EQ(table.find("ab")->key, "ab");
		ASSERT_TRUE(table.find("abc"));
		EXPECT_EQ(table.find("abc")->val, 2);
		ASSERT_TRUE(table.find("b"));
		EXPECT_EQ(table.find("b")->val, 3);
		EXPECT_FALSE(table.find("a"));
		EXPECT_FALSE(table.find("abcd"));
		EXPECT_FALSE(table.find(""));
	}
}

TEST(HashTableTest, OutOfRangeHashStaysInTheTable)
{
	Table table(3);
	table.set_hash_function([](const std::string &, unsigned long) { return 1000u; });
	table.insert("x", 7);
	ASSERT_TRUE(table.find("x"));
	EXPECT_EQ(table.find("x")->val, 7);

	Table unhashed(0);  // no buckets asked for, no hash function
	unhashed.insert("y", 8);
	ASSERT_TRUE(unhashed.find("y"));
	EXPECT_EQ(unhashed.get_size(), 1u);
}

TEST(HashTableTest, DestructorSeesEachValueOncePerBucket)
{
	destroyed.clear();
	{
		Table table(8);
		table.set_hash_function(by_first_char);
		table.set_data_destructor(record_destroy);
		table.insert("a1", 10);
		table.insert("a2", 10);  // same value, same bucket: destroyed once
		table.insert("a3", 11);
		table.insert("b1", 10);  // same value, other bucket: destroyed again
	}
	std::vector<int> expected = {10, 11, 10};
	EXPECT_EQ(destroyed, expected);

	destroyed.clear();
	{
		Table table(8);
		table.set_hash_function(by_first_char);
		table.insert("a", 1);
	}
	EXPECT_TRUE(destroyed.empty());
}

}  // namespace

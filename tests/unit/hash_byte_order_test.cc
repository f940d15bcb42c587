/*
 * Checks string_hash against fixed values and against its bound for several table sizes, then
 * exercises the byte-order helpers. Each integer and float width is written to a temporary file in
 * its plain and _inv form, read back in the same order, and the raw bytes are then inspected to
 * pin down which form is big-endian and which little-endian.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include "common/byte_order.h"
#include "common/hash.h"

namespace {

TEST(StringHash, KnownValues)
{
	EXPECT_EQ(string_hash("", 211), 0u);
	// Values worked out by hand from the hash's definition.
	EXPECT_EQ(string_hash("ab", 1000), 139u);
	EXPECT_EQ(string_hash("hello.png", 211), 137u);
	EXPECT_EQ(string_hash("ab", 1ul << 20), 302025u);
	// Bytes above 127 count as negative.
	EXPECT_EQ(string_hash("\xe9", 1000), 273u);
}

TEST(StringHash, StaysInRange)
{
	// The keys include one made only of bytes above 127, the case the signed-byte rule affects.
	const char *keys[] = {"data/img/logo.png", "sdr/tunnel.glsl", "x", "\xff\xfe\xfd"};
	for(unsigned long size : {2ul, 3ul, 17ul, 211ul, 65536ul}) {
		for(const char *key : keys) {
			// The result must be below the table size for every size, including sizes as small as
			// 2.
			EXPECT_LT(string_hash(key, size), size) << key << " " << size;
		}
	}
}

TEST(ByteOrder, RoundTripsAndLayout)
{
	// tmpfile gives an anonymous file that is removed when it is closed, so nothing is left
	// behind.
	FILE *fp = tmpfile();
	ASSERT_TRUE(fp);
	EXPECT_EQ(write_int8(fp, -5), 1u);
	EXPECT_EQ(write_int16(fp, -12345), 1u);
	EXPECT_EQ(write_int16_inv(fp, 0x1234), 1u);
	EXPECT_EQ(write_int32(fp, -123456789), 1u);
	EXPECT_EQ(write_int32_inv(fp, 0x12345678), 1u);
	EXPECT_EQ(write_float(fp, 3.25f), 1u);
	EXPECT_EQ(write_float_inv(fp, -0.125f), 1u);

	// Reads must follow the exact order of the writes, because each one takes its width from the
	// current position.
	rewind(fp);
	EXPECT_EQ(read_int8(fp), -5);
	EXPECT_EQ(read_int16(fp), -12345);
	EXPECT_EQ(read_int16_inv(fp), 0x1234);
	EXPECT_EQ(read_int32(fp), -123456789);
	EXPECT_EQ(read_int32_inv(fp), 0x12345678);
	EXPECT_EQ(read_float(fp), 3.25f);
	EXPECT_EQ(read_float_inv(fp), -0.125f);

	// The swapped forms are big-endian in the file; the plain ones
	// little-endian (the x86 target).
	unsigned char bytes[21];
	rewind(fp);
	// The file is 21 bytes: 1 for the int8, 2 + 2 for the shorts, and 4 each for the two ints and
	// two floats. That puts the swapped short at offset 3, the swapped int at 9 and the swapped
	// float at 17.
	ASSERT_EQ(fread(bytes, 1, sizeof bytes, fp), sizeof bytes);
	const unsigned char be16[] = {0x12, 0x34};
	const unsigned char be32[] = {0x12, 0x34, 0x56, 0x78};
	const unsigned char be_float[] = {0xbe, 0x00, 0x00, 0x00};  // -0.125f
	EXPECT_EQ(memcmp(bytes + 3, be16, 2), 0);
	EXPECT_EQ(memcmp(bytes + 9, be32, 4), 0);
	EXPECT_EQ(memcmp(bytes + 17, be_float, 4), 0);
	EXPECT_EQ(bytes[1], 0xc7);  // -12345 = 0xcfc7, low byte first
	fclose(fp);
}

}  // namespace

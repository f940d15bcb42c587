#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "common/config_file.h"
#include "scratch_path.h"

namespace {

struct Opt {
	std::string key, value;
	bool numeric;
	int int_value;
	float flt_value;
};

std::string temp_path(const std::string &name)
{
	return scratch_path("config_file_test", name);
}

void write_text(const std::string &path, const std::string &text)
{
	FILE *fp = fopen(path.c_str(), "wb");
	ASSERT_TRUE(fp);
	fwrite(text.data(), 1, text.size(), fp);
	fclose(fp);
}

// Loads the text as a configuration file and collects the options up to the
// first null.
std::vector<Opt> read_options(const std::string &text)
{
	std::string path = temp_path("opts.conf");
	write_text(path, text);
	std::vector<Opt> opts;
	EXPECT_EQ(load_config_file(path.c_str()), 0);
	while(ConfigOption *opt = get_next_option()) {
		opts.push_back({opt->option, opt->str_value, (opt->flags & CFGOPT_INT) != 0,
				opt->int_value, opt->flt_value});
	}
	destroy_config_parser();
	remove(path.c_str());
	return opts;
}

std::string keys_of(const std::vector<Opt> &opts)
{
	std::string keys;
	for(const Opt &o : opts) keys += o.key + "=" + o.value + ";";
	return keys;
}

TEST(ConfigFile, LineHandling)
{
	struct Case {
		const char *text;
		const char *expect;  // key=value; per option read
	} cases[] = {
		// Comments end a line; blanks go everywhere, also inside values.
		{"bpp = 32 ; colour\n", "bpp=32;"},
		{"resolution = 800 x 600\n", "resolution=800x600;"},
		{"\tfull screen\t= 1\n", "fullscreen=1;"},
		// A line starting with the comment symbol and an empty line vanish.
		{"; display\n\nzbuffer = 24\n\nstencil = 8\n", "zbuffer=24;stencil=8;"},
		// The last line needs no line end.
		{"a = 1\nb = 2", "a=1;b=2;"},
		// A line of blanks, or blanks before a comment, leaves an empty
		// logical line that ends the iteration.
		{"a = 1\n   \nb = 2\n", "a=1;"},
		{"a = 1\n  ; note\nb = 2\n", "a=1;"},
		{"a = 1\nno assignment\nb = 2\n", "a=1;"},
		// The value is everything after the first assignment symbol.
		{"expr = a=b\n", "expr=a=b;"},
		{"empty =\nnext = 1\n", "empty=;next=1;"},
		// CR LF line ends read like LF ones.
		{"a = 1\r\nb = 2\r\n", "a=1;b=2;"},
		{"", ""},
	};
	for(const Case &c : cases) {
		EXPECT_EQ(keys_of(read_options(c.text)), c.expect) << "text: " << c.text;
	}
}

TEST(ConfigFile, NumericValues)
{
	std::vector<Opt> opts = read_options(
			"bpp = 32\nscale = 2.5\nneg = -1\nplus = +3\nfrac = .5\nres = 800x600\nname = abc\n");
	ASSERT_EQ(opts.size(), 7u);
	EXPECT_TRUE(opts[0].numeric);
	EXPECT_EQ(opts[0].int_value, 32);
	EXPECT_TRUE(opts[1].numeric);
	EXPECT_EQ(opts[1].int_value, 2);
	EXPECT_FLOAT_EQ(opts[1].flt_value, 2.5f);
	// Only a leading decimal digit makes a value numeric.
	EXPECT_FALSE(opts[2].numeric);
	EXPECT_FALSE(opts[3].numeric);
	EXPECT_FALSE(opts[4].numeric);
	EXPECT_TRUE(opts[5].numeric);
	EXPECT_EQ(opts[5].int_value, 800);
	EXPECT_FALSE(opts[6].numeric);
}

TEST(ConfigFile, LongLinesAreReadWhole)
{
	std::string value(300, 'x');
	std::vector<Opt> opts = read_options("long = " + value + "\nshort = 1\n");
	ASSERT_EQ(opts.size(), 2u);
	EXPECT_EQ(opts[0].value, value);
	EXPECT_EQ(opts[1].key, "short");
}

TEST(ConfigFile, ParserSettings)
{
	// The particle description syntax: "key: value # comment".
	set_parser_state(PS_AssignmentSymbol, ':');
	set_parser_state(PS_CommentSymbol, '#');
	std::vector<Opt> opts = read_options("# particles\nrate: 40 # per second\nsize = 2: 3\n");
	set_parser_state(PS_AssignmentSymbol, '=');
	set_parser_state(PS_CommentSymbol, ';');
	EXPECT_EQ(keys_of(opts), "rate=40;size=2=3;");

	// Separators replaced: blanks stay, only '_' is dropped.
	set_parser_state(PS_Seperators, (long)"_");
	opts = read_options("a_b = c d\n");
	set_parser_state(PS_Seperators, (long)" \t");
	EXPECT_EQ(keys_of(opts), "ab = c d;");
}

TEST(ConfigFile, Failures)
{
	EXPECT_EQ(load_config_file(0), -1);
	EXPECT_EQ(load_config_file(temp_path("missing.conf").c_str()), -1);
	// Nothing loaded, or everything released: iteration yields nothing.
	destroy_config_parser();
	EXPECT_EQ(get_next_option(), nullptr);
}

TEST(ConfigFile, ReloadReplacesTheFile)
{
	std::string first = temp_path("first.conf"), second = temp_path("second.conf");
	write_text(first, "a = 1\nb = 2\n");
	write_text(second, "c = 3\n");
	ASSERT_EQ(load_config_file(first.c_str()), 0);
	ASSERT_NE(get_next_option(), nullptr);
	ASSERT_EQ(load_config_file(second.c_str()), 0);
	ConfigOption *opt = get_next_option();
	ASSERT_NE(opt, nullptr);
	EXPECT_STREQ(opt->option, "c");
	EXPECT_EQ(get_next_option(), nullptr);
	destroy_config_parser();
	remove(first.c_str());
	remove(second.c_str());
}

}  // namespace

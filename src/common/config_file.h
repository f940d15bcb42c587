// Reader of text files of key-and-value lines ("key = value ; comment").
// One file at a time: load_config_file, get_next_option until null, then
// destroy_config_parser. Blanks and tabs (the separators) are dropped from
// every line, also inside values. The settings made with set_parser_state
// are global and stay in force until changed. Not thread-safe.
#ifndef COMMON_CONFIG_FILE_H_
#define COMMON_CONFIG_FILE_H_

#include <stdint.h>

enum {
	PS_AssignmentSymbol = 0,  // value: the character, '=' at start
	PS_CommentSymbol = 1,     // value: the character, ';' at start
	PS_Seperators = 2,        // value: address of a string, " \t" at start
	PS_MaxLineLength = 3      // value: line buffer length, 100 at start
};

// Set when the value begins with a decimal digit; only then are int_value
// and flt_value fresh (otherwise they keep the previous option's values).
const uint16_t CFGOPT_INT = 1;

struct ConfigOption {
	char *option;       // the key; owned by the reader
	char *str_value;    // the text after the assignment symbol; owned
	int32_t int_value;
	float flt_value;
	uint16_t flags;
};

// Loads and cleans up the whole file. Returns 0, or -1 when the name is
// null, the file cannot be opened or memory is short (nothing is logged).
int load_config_file(const char *fname);

// Returns the next option (a record owned and reused by the reader), or
// null at the end or at a line without an assignment symbol, which ends
// the iteration.
ConfigOption *get_next_option();

// Frees the loaded file and the option strings.
void destroy_config_parser();

// Changes one of the PS_* settings; unknown values of what are ignored.
void set_parser_state(int what, long value);

#endif  // COMMON_CONFIG_FILE_H_

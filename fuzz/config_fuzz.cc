// The key-and-value reader with both syntaxes the show uses ("key = value
// ; comment" and "key: value # comment"), then the display configuration
// built on it.
#include <stdint.h>
#include <string.h>

#include "common/config_file.h"
#include "fuzz_input.h"
#include "quelmar/gfx_context.h"

namespace {

void read_all_options(const char *path, char assign, char comment)
{
	set_parser_state(PS_AssignmentSymbol, assign);
	set_parser_state(PS_CommentSymbol, comment);
	set_parser_state(PS_Seperators, (long)" \t");
	if(load_config_file(path) == -1) return;
	while(ConfigOption *opt = get_next_option()) {
		// Touch every byte the reader hands out.
		volatile size_t n = strlen(opt->option) + strlen(opt->str_value);
		(void)n;
	}
	destroy_config_parser();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	fuzz_init();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const char *path = write_input(data, size);
	read_all_options(path, '=', ';');
	read_all_options(path, ':', '#');
	load_graphics_context_config(path);
	return 0;
}

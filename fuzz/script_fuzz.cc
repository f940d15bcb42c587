// The demo script: the line reader, then every command through the
// command table against two registered parts, the time and colour
// arguments, and the effects' argument parsing. An overlay's pixel-shader
// argument is left out: compiling it needs the GL shader entry points.
#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "dsys/cmd.h"
#include "dsys/dsys.h"
#include "dsys/fx.h"
#include "dsys/part.h"
#include "dsys/script.h"
#include "fuzz_input.h"

namespace {

class NullPart : public dsys::Part {
public:
	explicit NullPart(const char *name) : dsys::Part(name) {}

protected:
	void draw_part() override {}
};

NullPart *parts[2];
const char *part_names[2] = {"intro", "box"};

// Every input starts with the same two parts under their own names,
// stopped.
void reset_parts()
{
	for(int i = 0; i < 2; i++) {
		dsys::forget_part(parts[i]);
		parts[i]->set_name(part_names[i]);
		dsys::add_part(parts[i]);
	}
}

void parse_effect(const Command &c)
{
	const char *kind = c.argv[0];
	dsys::ImageFx *fx = 0;
	if(strcmp(kind, "neg") == 0) fx = new dsys::FxNegative;
	if(strcmp(kind, "flash") == 0) fx = new dsys::FxFlash;
	if(strcmp(kind, "overlay") == 0) fx = new dsys::FxOverlay;
	if(strcmp(kind, "fade") == 0) fx = new dsys::FxFade;
	if(!fx) return;

	std::vector<const char*> args(c.argv + 1, c.argv + c.argc);
	if(strcmp(kind, "overlay") == 0 && args.size() > 3) args.resize(3);
	args.push_back(0);
	fx->parse_script_args(args.data());
	delete fx;
}

void run(const Command &c)
{
	for(int i = 0; i < c.argc; i++) {
		str_to_time(c.argv[i]);
		Color col;
		str_to_color(c.argv[i], &col);
	}
	if(c.type == CMD_UNKNOWN) return;
	if(c.type == CMD_FX) {
		if(c.argc > 0) parse_effect(c);
		return;
	}
	const char *name = c.argc > 0 ? c.argv[0] : 0;
	cmd::command(c.type, name, c.argc > 0 ? (const char**)c.argv + 1 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	fuzz_init();
	cmd::register_commands();
	for(int i = 0; i < 2; i++) {
		parts[i] = new NullPart(part_names[i]);
	}
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	reset_parts();
	DemoScript *ds = open_script(write_input(data, size));
	if(!ds) return 0;

	// First as the clock starts, where later lines must wait, then with
	// every line due.
	Command c;
	int res;
	while((res = get_next_command(ds, &c, 0)) == 0) {
		run(c);
		free_command(&c);
	}
	while(res != -1 && (res = get_next_command(ds, &c, ULONG_MAX)) == 0) {
		run(c);
		free_command(&c);
	}
	close_script(ds);
	return 0;
}

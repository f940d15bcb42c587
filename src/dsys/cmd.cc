/*
 * Dispatches script commands through a table of handlers indexed by CommandType, which
 * register_commands fills and command calls. The handlers look parts up by name in dsys and change
 * them there. check_command runs the same validations without touching the demo, tracking part
 * names in a caller's set. FX lines create effect objects that this file owns in script_effects
 * and hands to dsys, and destroy_effects takes them back out and frees them.
 */
#include "dsys/cmd.h"

#include <assert.h>
#include <string.h>

#include <vector>

#include "common/log.h"
#include "dsys/dsys.h"
#include "dsys/fx.h"

namespace cmd {

namespace {

// name is the command's first argument or null; args is null-terminated and never null once
// command has passed it on.
typedef bool (*Handler)(const char *name, const char **args);

const int MAX_COMMANDS = 64;
// Slots of unregistered types stay null, which command asserts against.
Handler ftbl[MAX_COMMANDS];

// An empty null-terminated list, so a handler can read args[0] without checking args itself.
const char *no_args[] = {0};

std::vector<dsys::ImageFx*> script_effects;  // scheduled by FX lines; owned here

bool start_part(const char *name, const char **)
{
	dsys::Part *part = name ? dsys::get_part(name) : 0;
	if(!part) return false;

	info("start_part(%s)", name);
	dsys::start_part(part);
	return true;
}

bool end_part(const char *name, const char **)
{
	dsys::Part *part = name ? dsys::get_part(name) : 0;
	if(!part) return false;

	info("end_part(%s)", name);
	dsys::stop_part(part);
	return true;
}

// The part runs on under the name it was started with; only the part
// table learns the new name.
bool rename_part(const char *name, const char **args)
{
	dsys::Part *part = name ? dsys::get_part(name) : 0;
	if(!part || !args[0]) return false;

	info("rename_part(%s, %s)", name, args[0]);
	// Removed under the old name before set_name, since remove_part erases by the current name;
	// adding it again files it under the new one.
	dsys::remove_part(part);
	part->set_name(args[0]);
	dsys::add_part(part);
	return true;
}

// "fb", or 't' and exactly one digit naming a render-target texture.
bool parse_target(const char *str, dsys::RenderTarget *target)
{
	if(strcmp(str, "fb") == 0) {
		*target = dsys::RT_FB;
		return true;
	}
	// Only "t0" to "t3" pass: "t2" gives RT_TEX0 + 2, while "t4" or "t10" fail.
	if(str[0] == 't' && str[1] >= '0' && str[1] <= '3' && !str[2]) {
		*target = (dsys::RenderTarget)(dsys::RT_TEX0 + str[1] - '0');
		return true;
	}
	return false;
}

bool set_render_target(const char *name, const char **args)
{
	dsys::Part *part = name ? dsys::get_part(name) : 0;
	dsys::RenderTarget target;
	if(!part || !args[0] || !parse_target(args[0], &target)) return false;

	info("set_rtarg(%s, %s)", name, args[0]);
	part->set_target(target);
	return true;
}

bool set_clear(const char *name, const char **args)
{
	dsys::Part *part = name ? dsys::get_part(name) : 0;
	if(!part || !args[0]) return false;

	bool enable;
	if(strcmp(args[0], "true") == 0) {
		enable = true;
	} else if(strcmp(args[0], "false") == 0) {
		enable = false;
	} else {
		return false;
	}

	info("set_clear(%s, %s)", name, enable ? "true" : "false");
	part->set_clear(enable);
	return true;
}

bool end(const char *name, const char **)
{
	// END accepts no argument at all: any name makes it fail.
	if(name) return false;

	info("end");
	dsys::end_demo();
	return true;
}

// Returns a new effect that the caller owns, or null for an unknown kind; both effect and
// check_command build through here.
dsys::ImageFx *create_effect(const char *kind)
{
	if(strcmp(kind, "neg") == 0) return new dsys::FxNegative;
	if(strcmp(kind, "flash") == 0) return new dsys::FxFlash;
	if(strcmp(kind, "overlay") == 0) return new dsys::FxOverlay;
	if(strcmp(kind, "fade") == 0) return new dsys::FxFade;
	return 0;
}

// The demo system applies a scheduled effect for the rest of the run; the
// object stays here until destroy_effects.
bool effect(const char *kind, const char **args)
{
	if(!kind) return false;

	dsys::ImageFx *fx = create_effect(kind);
	if(!fx) {
		error("unknown effect: %s, ignoring", kind);
		return false;
	}
	// Neither list holds the effect yet, so it is freed here.
	if(!fx->parse_script_args(args)) {
		error("fx(%s): invalid syntax", kind);
		delete fx;
		return false;
	}
	info("fx(%s)", kind);
	script_effects.push_back(fx);
	dsys::add_image_fx(fx);
	return true;
}

}  // namespace

void register_commands()
{
	ftbl[CMD_START_PART] = start_part;
	ftbl[CMD_END_PART] = end_part;
	ftbl[CMD_RENAME_PART] = rename_part;
	ftbl[CMD_SET_RTARGET] = set_render_target;
	ftbl[CMD_SET_CLEAR] = set_clear;
	ftbl[CMD_END] = end;
	ftbl[CMD_FX] = effect;
}

bool command(CommandType type, const char *name, const char **args)
{
	int cmd_id = type;
	assert(cmd_id >= 0 && cmd_id < MAX_COMMANDS);
	assert(ftbl[cmd_id]);
	return ftbl[cmd_id](name, args ? args : no_args);
}

bool check_command(CommandType type, const char *name, const char **args,
		std::set<std::string> *names, std::string *why)
{
	if(!args) args = no_args;
	const char *keyword = type >= 0 ? cmd_symb[type] : "?";
	// END is handled before the name check, because it is the one command that needs no name.
	if(type == CMD_END) {
		if(name) *why = "END takes no arguments";
		return !name;
	}
	if(!name) {
		*why = std::string(keyword) + " needs " + (type == CMD_FX ? "an effect" : "a part name");
		return false;
	}
	if(type == CMD_FX) {
		// Built only to test its arguments, then deleted; it never reaches the demo system.
		dsys::ImageFx *fx = create_effect(name);
		if(!fx) {
			*why = std::string("unknown effect ") + name;
			return false;
		}
		bool ok = fx->parse_script_args(args);
		delete fx;
		if(!ok) *why = std::string("invalid arguments to effect ") + name;
		return ok;
	}
	// names grows as RENAME_PART lines are checked, so a later line may use the new name; the old
	// name stays in the set as well.
	if(!names->count(name)) {
		*why = std::string(keyword) + ": no part named " + name;
		return false;
	}
	dsys::RenderTarget target;
	switch(type) {
	case CMD_RENAME_PART:
		if(!args[0]) {
			*why = "RENAME_PART needs a new name";
			return false;
		}
		names->insert(args[0]);
		return true;
	case CMD_SET_RTARGET:
		if(!args[0] || !parse_target(args[0], &target)) {
			*why = "SET_RTARGET needs fb or t0 to t3";
			return false;
		}
		return true;
	case CMD_SET_CLEAR:
		if(!args[0] || (strcmp(args[0], "true") != 0 && strcmp(args[0], "false") != 0)) {
			*why = "SET_CLEAR needs true or false";
			return false;
		}
		return true;
	// START_PART and END_PART need only a known part name.
	default:
		return true;
	}
}

void destroy_effects()
{
	for(dsys::ImageFx *fx : script_effects) {
		// Taken out of the demo system before deletion, so no later frame applies a freed effect.
		dsys::remove_image_fx(fx);
		delete fx;
	}
	// Emptied so that a second call, as from clean_up after a restart, deletes nothing twice.
	script_effects.clear();
}

}  // namespace cmd

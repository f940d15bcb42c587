#include "quelmar/psys_params.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/config_file.h"
#include "common/file_use.h"
#include "common/log.h"
#include "gfx/curve_file.h"
#include "gfx/curves.h"
#include "quelmar/texman.h"

namespace {

// A decimal number with optional sign and point; trailing text after the
// number is ignored, as the configuration reader does. False for text that
// does not start with a finite number.
bool parse_number(const char *str, float *res)
{
	char *end;
	float val = strtof(str, &end);
	if(end == str || !isfinite(val)) return false;
	*res = val;
	return true;
}

// Up to count comma-separated numbers; components the text does not reach
// are 0 and components past count are ignored. False (res untouched) when
// a component is not a number or is followed by something else than a
// comma.
bool parse_components(const char *str, float *res, int count)
{
	float tmp[4] = {0.0f, 0.0f, 0.0f, 0.0f};
	const char *ptr = str;
	for(int i = 0; i < count && *ptr; i++) {
		char *end;
		tmp[i] = strtof(ptr, &end);
		if(end == ptr || !isfinite(tmp[i])) return false;
		if(*end == ',') {
			ptr = end + 1;
		} else if(*end) {
			return false;
		} else {
			ptr = end;
		}
	}
	memcpy(res, tmp, count * sizeof *res);
	return true;
}

// The float that a numeric key sets, or null when the key is not numeric.
float *number_field(const char *key, ParticleSysParams *psp)
{
	struct Entry {
		const char *key;
		float *field;
	} table[] = {
		{"psize", &psp->size.value},
		{"psize-r", &psp->size.range},
		{"psize_end", &psp->size_end},
		{"life", &psp->life.value},
		{"life-r", &psp->life.range},
		{"birth-rate", &psp->birth_rate.value},
		{"birth-rate-r", &psp->birth_rate.range},
		{"friction", &psp->friction},
		{"rot", &psp->rot},
		{"glob_rot", &psp->glob_rot},
		{"halo_size", &psp->halo_size.value},
		{"halo_size-r", &psp->halo_size.range},
		{"halo_rot", &psp->halo_rot}
	};
	for(const Entry &e : table) {
		if(strcmp(key, e.key) == 0) return e.field;
	}
	return 0;
}

bool parse_blend(const char *name, BlendingFactor *res)
{
	static const struct {
		const char *name;
		BlendingFactor factor;
	} table[] = {
		{"0", BLEND_ZERO},
		{"1", BLEND_ONE},
		{"srcc", BLEND_SRC_COLOR},
		{"srca", BLEND_SRC_ALPHA},
		{"1-srcc", BLEND_ONE_MINUS_SRC_COLOR},
		{"1-srca", BLEND_ONE_MINUS_SRC_ALPHA},
		{"1-dstc", BLEND_ONE_MINUS_DST_COLOR}
	};
	for(const auto &e : table) {
		if(strcmp(name, e.name) == 0) {
			*res = e.factor;
			return true;
		}
	}
	return false;
}

void invalid_value(const char *fname, const char *key, const char *value)
{
	warning("psys: %s: invalid value for %s: \"%s\"", fname, key, value);
}

void set_texture_field(Texture **field, const char *name)
{
	Texture *tex = get_texture(name);
	if(!tex) {
		error("Could not load texture: \"%s\"", name);
		return;
	}
	*field = tex;
}

// shoot/spawn_off and their ranges arrive on separate lines and are only
// combined into the record once the whole file has been read.
FuzzyVec3 make_fuzzy_vec(const Vector3 &value, const Vector3 &range)
{
	return FuzzyVec3(Fuzzy(value.x, range.x), Fuzzy(value.y, range.y),
			Fuzzy(value.z, range.z));
}

// The lines of the file that hold a ':' before any '#': the options a
// complete read hands out. The configuration reader ends its iteration
// quietly at the first line without the symbol (blank-only lines and
// indented comments among them), so comparing the two counts is how a
// truncated read is noticed.
int count_option_lines(const char *fname)
{
	FILE *fp = fopen(fname, "r");
	if(!fp) return 0;
	int count = 0;
	bool comment = false, assign = false;
	int c;
	while((c = fgetc(fp)) != EOF) {
		if(c == '\n') {
			count += assign;
			comment = assign = false;
		} else if(c == '#') {
			comment = true;
		} else if(c == ':' && !comment) {
			assign = true;
		}
	}
	count += assign;
	fclose(fp);
	return count;
}

}  // namespace

namespace psys {

bool load_particle_sys_params(const char *fname, ParticleSysParams *psp)
{
	note_file_use(fname);
	set_parser_state(PS_AssignmentSymbol, ':');
	set_parser_state(PS_CommentSymbol, '#');
	if(load_config_file(fname) == -1) {
		return false;
	}

	Vector3 shoot, shoot_range, offset, offset_range;

	int options = 0;
	ConfigOption *opt;
	while((opt = get_next_option())) {
		options++;
		const char *key = opt->option;
		const char *val = opt->str_value;

		if(float *field = number_field(key, psp)) {
			if(!parse_number(val, field)) invalid_value(fname, key, val);
			continue;
		}

		Vector3 *vec = 0;
		if(strcmp(key, "grav") == 0) {
			vec = &psp->gravity;
		} else if(strcmp(key, "shoot") == 0) {
			vec = &shoot;
		} else if(strcmp(key, "shoot-r") == 0) {
			vec = &shoot_range;
		} else if(strcmp(key, "spawn_off") == 0) {
			vec = &offset;
		} else if(strcmp(key, "spawn_off-r") == 0) {
			vec = &offset_range;
		}
		if(vec) {
			float v[3];
			if(parse_components(val, v, 3)) {
				*vec = Vector3(v[0], v[1], v[2]);
			} else {
				invalid_value(fname, key, val);
			}
			continue;
		}

		bool start = strcmp(key, "color_start") == 0;
		bool end = strcmp(key, "color_end") == 0;
		bool both = strcmp(key, "color") == 0;
		bool halo = strcmp(key, "halo_color") == 0;
		if(start || end || both || halo) {
			float c[4];
			if(!parse_components(val, c, 4)) {
				invalid_value(fname, key, val);
				continue;
			}
			Color col(c[0], c[1], c[2], c[3]);
			if(start || both) psp->start_color = col;
			if(end || both) psp->end_color = col;
			if(halo) psp->halo_color = col;
			continue;
		}

		if(strcmp(key, "tex") == 0) {
			set_texture_field(&psp->texture, val);
		} else if(strcmp(key, "halo") == 0) {
			set_texture_field(&psp->halo, val);
		} else if(strcmp(key, "blend_src") == 0 || strcmp(key, "blend_dest") == 0) {
			bool src = strcmp(key, "blend_src") == 0;
			if(!parse_blend(val, src ? &psp->src_blend : &psp->dest_blend)) {
				error("psys: invalid blend specification: %s", val);
			}
		} else if(strcmp(key, "big_particles") == 0) {
			if(strcmp(val, "true") == 0) psp->big_particles = true;
		} else if(strcmp(key, "spawn_offset_curve") == 0) {
			Curve *curve = load_curve(val);
			if(!curve) {
				error("psys: could not load spawn offset curve: %s", val);
				continue;
			}
			psp->spawn_offset_curve.reset(curve);
		}
	}
	destroy_config_parser();

	if(options < count_option_lines(fname)) {
		warning("psys: %s: reading stopped at a line without ':' (a blank or indented "
				"comment line?); the settings after it were ignored", fname);
	}

	psp->shoot = make_fuzzy_vec(shoot, shoot_range);
	psp->spawn_offset = make_fuzzy_vec(offset, offset_range);
	return true;
}

}  // namespace psys

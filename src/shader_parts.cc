/*
 * Builds shader parts from the .glsl files of a folder and passes file changes on to them.
 * add_shader_parts lists and sorts the folder's files and skips any whose path is already loaded.
 * It refuses names the script cannot use or that another part already has, loads the rest with
 * ShaderPart::load and appends them to the caller's list. shader_part_file_changed recognises a
 * part's file by its path and reloads the matching part.
 */
#include "shader_parts.h"

#include <dirent.h>
#include <string.h>

#include <algorithm>

#include "common/log.h"
#include "common/timer.h"
#include "p_shader.h"

const char *const shader_parts_dir = "parts";

namespace {

// Parts without a name never match.
bool name_taken(const std::vector<dsys::Part *> &parts, const std::string &name)
{
	for(const dsys::Part *p : parts) {
		if(p && p->get_name() && name == p->get_name()) return true;
	}
	return false;
}

// Only ShaderPart entries are compared, by the path add_shader_parts built as dir + "/" + file;
// null when none matches.
ShaderPart *shader_part_of(const std::vector<dsys::Part *> &parts, const std::string &path)
{
	for(dsys::Part *p : parts) {
		ShaderPart *s = dynamic_cast<ShaderPart *>(p);
		if(s && s->path() == path) return s;
	}
	return 0;
}

// A name the script can say: one word without blanks or '#'.
bool script_name(const std::string &name)
{
	// Control characters, blanks and DEL are refused, while bytes above 127 pass. For example, "my
	// glow" is refused.
	if(name.empty() || name[0] == '#') return false;
	for(char c : name) {
		if((unsigned char)c <= ' ' || c == 0x7f) return false;
	}
	return true;
}

}  // namespace

std::vector<dsys::Part *> add_shader_parts(const char *dir, std::vector<dsys::Part *> *parts)
{
	std::vector<dsys::Part *> made;
	DIR *d = opendir(dir);
	if(!d) return made;  // a show without shader parts
	std::vector<std::string> files;
	while(struct dirent *e = readdir(d)) {
		// readdir also yields "." and "..", but they have no name before ".glsl" and drop out.
		if(!shader_part_name(e->d_name).empty()) files.push_back(e->d_name);
	}
	closedir(d);
	// Sorting gives a load order that does not depend on the order readdir returns.
	std::sort(files.begin(), files.end());

	for(const std::string &f : files) {
		std::string path = std::string(dir) + "/" + f;
		std::string name = shader_part_name(f);
		// Files already loaded are skipped, so a second call adds only new files.
		if(shader_part_of(*parts, path)) continue;
		if(!script_name(name)) {
			error("%s: \"%s\" cannot be a part's name in the script; the part is left out",
					path.c_str(), name.c_str());
			continue;
		}
		if(name_taken(*parts, name)) {
			error("%s: a built-in part is named %s; the shader part is left out (rename the file)",
					path.c_str(), name.c_str());
			continue;
		}
		double started = monotonic_msec();
		ShaderPart *part = ShaderPart::load(name, path);
		if(!part) {
			error("%s: the show goes on without part %s", path.c_str(), name.c_str());
			continue;
		}
		info("built part %s from %s in %.0f ms", name.c_str(), path.c_str(), monotonic_msec() - started);
		parts->push_back(part);
		made.push_back(part);
	}
	return made;
}

bool shader_part_file_changed(const std::string &path, const std::vector<dsys::Part *> &parts)
{
	std::string prefix = std::string(shader_parts_dir) + "/";
	// The path must start with "parts/" and end in ".glsl". A part loaded with another dir string
	// is not found by shader_part_of.
	if(path.compare(0, prefix.size(), prefix) != 0 || shader_part_name(path).empty()) return false;
	// Only files directly in the folder count, so "parts/sub/x.glsl" gives false.
	if(path.find('/', prefix.size()) != std::string::npos) return false;
	ShaderPart *part = shader_part_of(parts, path);
	if(part) {
		part->reload();
	} else {
		info("%s: a new shader part; it is taken up when the script is reloaded (r)", path.c_str());
	}
	return true;
}
